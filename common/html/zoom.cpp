/*
 * Turns shortcuts and Ctrl+wheel into the zoom factor of a web view. Keys, wheel and callers all
 * end in setPercent(), which clamps, applies and announces a change. The wheel is caught by an
 * event filter on the view and the widgets below it, extended as new ones are added. The object is
 * the view's child and goes with it.
 */
#include "common/html/zoom.h"

#include <QChildEvent>
#include <QShortcut>
#include <QWebEngineView>
#include <QWheelEvent>

#include <algorithm>
#include <array>

namespace nv::html {
namespace {

// The steps of the usual browsers.
constexpr std::array kSteps{25, 33, 50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300, 400};

} // namespace

TZoom::TZoom(QWebEngineView *view, int minPercent, int maxPercent, QWidget *scope)
    : QObject(view), m_view(view), m_min(minPercent), m_max(maxPercent)
{
    // The shortcuts belong to `scope` and act while it or a widget inside it has the focus.
    const auto shortcut = [&](const QKeySequence &keys, void (TZoom::*slot)()) {
        auto *s = new QShortcut(keys, scope);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence::ZoomIn, &TZoom::zoomIn);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), &TZoom::zoomIn); // "+" without Shift
    shortcut(QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus)), &TZoom::zoomIn);
    shortcut(QKeySequence::ZoomOut, &TZoom::zoomOut);
    shortcut(QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus)), &TZoom::zoomOut);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_0), &TZoom::reset);
    shortcut(QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_0)), &TZoom::reset);
    // The wheel reaches the widget the engine draws in, made after the view.
    watch(view);
}

// Goes down the whole subtree, as a widget may arrive with children. Watching one twice is
// harmless: Qt moves an installed filter instead of adding it again.
void TZoom::watch(QObject *object)
{
    object->installEventFilter(this);
    for (QObject *child : object->children())
        if (child->isWidgetType())
            watch(child);
}

void TZoom::setPercent(int percent)
{
    percent = std::clamp(percent, m_min, m_max);
    // Without a change nothing is emitted, so a slot that sets the same value back causes no loop.
    if (percent == m_percent)
        return;
    m_percent = percent;
    m_view->setZoomFactor(percent / 100.0);
    Q_EMIT changed(percent);
}

void TZoom::zoomIn()
{
    // First step strictly above: 100 and 105 both go to 110; from 400 on, to the maximum.
    const auto next = std::upper_bound(kSteps.begin(), kSteps.end(), m_percent);
    setPercent(next == kSteps.end() ? m_max : *next);
}

void TZoom::zoomOut()
{
    // The step before the first one not below: 100 goes to 90, 105 to 100; at 25 or less, the
    // minimum.
    const auto below = std::lower_bound(kSteps.begin(), kSteps.end(), m_percent);
    setPercent(below == kSteps.begin() ? m_min : *(below - 1));
}

bool TZoom::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            watch(child);
    } else if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // A step per notch: the small turns of touchpads and fine wheels add up to one.
            if ((m_wheel > 0) != (wheel->angleDelta().y() > 0))
                m_wheel = 0;
            m_wheel += wheel->angleDelta().y();
            // Turns of 50, 50 and 50 add up to 150: one step, and 30 is kept. A turn of -40 after
            // that drops the 30 first and leaves -40.
            for (; m_wheel >= 120; m_wheel -= 120)
                zoomIn();
            for (; m_wheel <= -120; m_wheel += 120)
                zoomOut();
            // Consumed, so the engine does not handle the same turn too; a wheel without Ctrl goes
            // on to the page.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace nv::html
