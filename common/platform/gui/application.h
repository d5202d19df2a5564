#pragma once

#include <QApplication>

#include <functional>
#include <vector>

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

    // Loads Qt's Spanish translations, so the toolkit's own dialogs speak as the programs do.
    Application(int &argc, char **argv);
    // Runs the shutdown actions, newest first, while the application is still whole.
    ~Application() override;

    // Something to release before the application goes, whether or not its event loop ran
    // (web pages must go before the web profile the application owns).
    static void atShutdown(std::function<void()> action);
    // Runs them now, newest first (the destructor runs what is left).
    void runShutdownActions();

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
    mutable bool m_boxOpen = false;
    bool m_terminated = false;
    std::vector<std::function<void()>> m_shutdown;
};

// The text an error box shows for a message: cut to a few hundred characters, long runs breakable.
QString shownErrorText(const QString &message);

// Shows an error the way the error box does, with the application title.
void showErrorBox(const QString &message);

} // namespace nv
