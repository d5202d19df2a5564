#include "common/platform/gui/application.h"

#include "common/platform/error.h"

#include <QMessageBox>

namespace nv {

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

QString Application::title()
{
    return QGuiApplication::applicationDisplayName();
}

void Application::setTitle(const QString &title)
{
    QGuiApplication::setApplicationDisplayName(title);
}

void Application::showError(const QString &message) const
{
    if (m_errorBox) {
        m_errorBox(title(), message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, title(), message, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const Error &e) {
        showError(e.message());
    } catch (const std::exception &e) {
        showError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void Application::terminate()
{
    m_terminated = true;
    QMetaObject::invokeMethod(this, &QCoreApplication::quit, Qt::QueuedConnection);
}

void showErrorBox(const QString &message)
{
    if (auto *app = qobject_cast<Application *>(QCoreApplication::instance()))
        app->showError(message);
    else
        QMessageBox::critical(QApplication::activeWindow(), QGuiApplication::applicationDisplayName(),
                              message);
}

} // namespace nv
