#pragma once

#include <QApplication>

#include <functional>

namespace nv {

// The programs' application object. An exception that reaches the event loop is shown in the
// error box (title: the application title, text: the error's message) and the program goes on
// with the next event.
class Application final : public QApplication
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Application)

public:
    using ErrorBox = std::function<void(const QString &title, const QString &message)>;

    Application(int &argc, char **argv);

    // The task bar text of the system (Application.Title).
    static QString title();
    static void setTitle(const QString &title);

    // Replaces the message box, for tests.
    void setErrorBox(ErrorBox box) { m_errorBox = std::move(box); }
    void showError(const QString &message) const;

    bool notify(QObject *receiver, QEvent *event) override;

    // The system's Application.Terminate: the program leaves its event loop as soon as it is
    // in it (at once when it already is); what runs until then still runs.
    void terminate();
    bool terminated() const { return m_terminated; }

private:
    ErrorBox m_errorBox;
    bool m_terminated = false;
};

// Shows an error the way the error box does, with the application title.
void showErrorBox(const QString &message);

} // namespace nv
