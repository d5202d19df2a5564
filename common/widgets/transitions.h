#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace nv {

// A transition uncovers what a widget shows after a change over what it showed before, over
// its duration, at the display's frame rate, without blocking the event loop. When it ends the
// overlay is gone and AfterTransition fires.
class Transition : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Transition)

public:
    explicit Transition(int durationMs, QObject *parent = nullptr);
    ~Transition() override;

    int Duration;

    // Paints the frame at progress t (0 shows `before`, 1 shows `after`) into `area` of `p`.
    virtual void paint(QPainter &p, const QRect &area, const QImage &before, const QImage &after,
                       qreal t) = 0;

    // Runs over `area` of `host`: `before` is what was shown, `after` what is shown now.
    void run(QWidget *host, const QRect &area, const QImage &before, const QImage &after);
    bool isRunning() const { return !m_overlay.isNull(); }
    // Jumps to the end of a running transition.
    void finishNow();

Q_SIGNALS:
    void AfterTransition();

private:
    void finished();
    QPointer<QWidget> m_overlay;
    QPointer<QVariantAnimation> m_animation;
};

class BlendTransition final : public Transition
{
    Q_OBJECT
public:
    using Transition::Transition;
    void paint(QPainter &p, const QRect &area, const QImage &before, const QImage &after,
               qreal t) override;
};

// A circle that grows from the centre; SmoothingLevel softens its edge.
class CircleTransition final : public Transition
{
    Q_OBJECT
public:
    using Transition::Transition;
    bool SecondPass = false; // the edge's softness fades over the last part of the time
    int SmoothingLevel = 0;
    void paint(QPainter &p, const QRect &area, const QImage &before, const QImage &after,
               qreal t) override;

private:
    QImage m_layer;
};

// A grey mask: darker pixels uncover first. Zoom stretches the mask over the area.
class MaskTransition final : public Transition
{
    Q_OBJECT
public:
    using Transition::Transition;
    void setMask(const QImage &mask);
    bool Zoom = true;
    int SmoothingLevel = 0;
    void paint(QPainter &p, const QRect &area, const QImage &before, const QImage &after,
               qreal t) override;

private:
    QImage m_mask;
    QImage m_scaled; // the mask at the area's size, 8-bit grey
    qreal m_scaledRatio = 1; // the device pixel ratio it was made for
    QImage m_frame;
};

// A top-down reveal.
class WaterfallTransition final : public Transition
{
    Q_OBJECT
public:
    using Transition::Transition;
    void paint(QPainter &p, const QRect &area, const QImage &before, const QImage &after,
               qreal t) override;
};

// The new picture slides over the old one (In), or the old one slides away (Out).
class SlideTransition final : public Transition
{
    Q_OBJECT
public:
    enum Direction { tedIn, tedOut };
    using Transition::Transition;
    Direction direction = tedIn;
    void paint(QPainter &p, const QRect &area, const QImage &before, const QImage &after,
               qreal t) override;
};

// Prepare, change, execute: captures `area` of `host` now, and after the change runs the
// transition from that picture to the new one (a panel shown or hidden on a background).
class TransitionScope
{
public:
    TransitionScope(Transition &transition, QWidget *host, const QRect &area);
    void execute();

private:
    Transition &m_transition;
    QPointer<QWidget> m_host;
    QRect m_area;
    QImage m_before;
};

// Shows a top-level window through a transition from a plain colour; full screen covers every
// panel of the desktop, as a borderless maximised window did on the system.
void showWithTransition(QWidget *window, Transition &transition, const QColor &from = Qt::black,
                        bool fullScreen = false);

QImage grabImage(QWidget *widget, const QRect &area = QRect());

} // namespace nv
