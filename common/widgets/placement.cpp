/*
 * Centres a widget on the primary screen using its current size, so size it first.
 */
#include "common/widgets/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace nv {

void centreOnScreen(QWidget *w)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        w->move(screen->geometry().center() - QPoint(w->width() / 2, w->height() / 2));
}

} // namespace nv
