#include "common/html/toolkitscale.h"

#include <QApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QWebEngineView>
#include <QWidget>

// The toolkit's global scale can only be set through its private interface: the public one
// (QT_SCALE_FACTOR) is read once at start.
#include <QtGui/private/qhighdpiscaling_p.h>

#include <cstdio>

namespace nv::html {
namespace {

double g_factor = 1.0;
QtMessageHandler g_previous = nullptr;

// The toolkit warns when windows exist: every one of them is laid out again below.
void withoutScaleWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QHighDpiScaling::setFactor")))
        return;
    if (g_previous)
        g_previous(type, context, message);
    else
        std::fputs(qPrintable(qFormatLogMessage(type, context, message) + u'\n'), stderr);
}

} // namespace

double desktopToolkitScale()
{
    bool ok = false;
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok && scale > 0 ? scale : 1.0;
}

double toolkitScale()
{
    return g_factor;
}

void setToolkitScale(double factor)
{
    if (factor <= 0 || qFuzzyCompare(factor, g_factor))
        return;
    g_factor = factor;
    // Which windows cover their screen, judged in the old unit.
    QList<QWidget *> windows, covering;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        windows << window;
        if (window->isFullScreen() || window->geometry() == window->screen()->geometry())
            covering << window;
    }
    g_previous = qInstallMessageHandler(withoutScaleWarning);
    QHighDpiScaling::setGlobalFactor(desktopToolkitScale() * factor);
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;

    for (QWidget *window : windows) {
        // The widget still holds its geometry in the old unit: a window that covered the screen
        // covers it again, the others keep their logical size and place.
        if (covering.contains(window)) {
            window->setGeometry(window->screen()->geometry());
        } else {
            const QRect old = window->geometry();
            window->setGeometry(old.adjusted(0, 0, 1, 0));
            window->setGeometry(old);
        }
        window->update();
    }
    // The engine learns the new resolution when the widget it draws in is told of a resize; a
    // hidden one (a movie made ahead) when it is shown.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        QList<QWebEngineView *> views = window->findChildren<QWebEngineView *>();
        if (auto *view = qobject_cast<QWebEngineView *>(window))
            views << view;
        for (QWebEngineView *view : views) {
            if (QWidget *canvas = view->focusProxy()) {
                QResizeEvent resize(canvas->size(), canvas->size());
                QCoreApplication::sendEvent(canvas, &resize);
            }
        }
    }
}

} // namespace nv::html
