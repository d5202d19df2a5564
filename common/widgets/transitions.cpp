/*
 * Animates the change from one picture of a widget to another. Transition::run() lays an overlay
 * with both pictures over the host, and an animation moves progress from 0 to 1, repainting the
 * overlay through the paint() of the chosen effect. TransitionScope grabs the first picture when
 * constructed and the second in execute(), so the host has to be changed between the two. A
 * transition runs once at a time: run() first finishes a running one, which removes its overlay
 * and emits AfterTransition.
 */
#include "common/widgets/transitions.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVariantAnimation>

#include <cmath>

namespace nv {

namespace {

// The picture of a transition in progress, over the widget it covers.
class Overlay final : public QWidget
{
public:
    Overlay(QWidget *host, const QRect &area, Transition *t, QImage before, QImage after)
        : QWidget(host), m_transition(t), m_before(std::move(before)), m_after(std::move(after))
    {
        setGeometry(area);
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Clicks pass through to the host while the picture covers it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        raise();
        // A child added to a parent that is already visible stays hidden until it is shown.
        show();
    }
    qreal progress = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        m_transition->paint(p, rect(), m_before, m_after, progress);
    }

private:
    Transition *m_transition;
    QImage m_before, m_after;
};

} // namespace

QImage grabImage(QWidget *widget, const QRect &area)
{
    // A null area means the whole widget. The image is in device pixels: at a ratio of 2, a 100x50
    // widget gives 200x100.
    const QRect r = area.isNull() ? widget->rect() : area;
    return widget->grab(r).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

Transition::Transition(int durationMs, QObject *parent) : QObject(parent), Duration(durationMs) {}

Transition::~Transition()
{
    // The overlay is the host's child but paints through a pointer to this object, so it must not
    // outlive it.
    delete m_overlay.data();
}

void Transition::run(QWidget *host, const QRect &area, const QImage &before, const QImage &after)
{
    finishNow();
    auto *overlay = new Overlay(host, area, this, before, after);
    m_overlay = overlay;
    auto *anim = new QVariantAnimation(this);
    m_animation = anim;
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    // Zero and negative durations become 1 ms, as setDuration() accepts no negative value.
    anim->setDuration(std::max(Duration, 1));
    // With the overlay as context, the connection ends when the overlay is deleted, so the lambda
    // cannot touch a dead one if the host goes away during a run.
    connect(anim, &QVariantAnimation::valueChanged, overlay, [overlay](const QVariant &v) {
        overlay->progress = v.toReal();
        overlay->update();
    });
    connect(anim, &QVariantAnimation::finished, this, &Transition::finished);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void Transition::finishNow()
{
    if (m_animation) {
        m_animation->stop(); // deletes it; finished() is not emitted by stop()
        finished();
    }
}

void Transition::finished()
{
    // The overlay is already gone if the host was destroyed or the run has ended before; the
    // signal is then not sent again.
    if (!m_overlay)
        return;
    // Removed before the signal, so a slot finds the host uncovered and can start another run.
    delete m_overlay.data();
    Q_EMIT AfterTransition();
}

void BlendTransition::paint(QPainter &p, const QRect &area, const QImage &before,
                            const QImage &after, qreal t)
{
    p.drawImage(area, before);
    p.setOpacity(t);
    p.drawImage(area, after);
    p.setOpacity(1);
}

void CircleTransition::paint(QPainter &p, const QRect &area, const QImage &before,
                             const QImage &after, qreal t)
{
    p.drawImage(area, before);
    const QPointF c = QRectF(area).center();
    // The distance from the centre to a corner, so the circle can cover the whole area: 300x400
    // gives 250.
    const qreal full = std::hypot(area.width() / 2.0, area.height() / 2.0);
    qreal edge = SmoothingLevel * 6.0;
    qreal grow = t;
    if (SecondPass) {
        // First pass: the soft circle opens; second pass: its edge hardens.
        grow = std::min(1.0, t / 0.75);
        // With SmoothingLevel 2 the edge is 12 wide until t = 0.75, 6 at t = 0.875 and 0 at the
        // end.
        edge *= t < 0.75 ? 1.0 : (1.0 - t) / 0.25;
    }
    // Adding the edge makes the solid part, radius - edge, reach the corners when grow is 1.
    const qreal radius = grow * (full + edge);
    if (radius < 0.5)
        return;
    if (edge < 0.5) {
        QPainterPath path;
        path.addEllipse(c, radius, radius);
        p.save();
        p.setClipPath(path);
        p.drawImage(area, after);
        p.restore();
        return;
    }
    // At the pictures' own resolution (a scaled desktop's device pixels), drawn in logical ones.
    if (m_layer.size() != after.size() || m_layer.devicePixelRatio() != after.devicePixelRatio()) {
        m_layer = QImage(after.size(), QImage::Format_ARGB32_Premultiplied);
        m_layer.setDevicePixelRatio(after.devicePixelRatio());
    }
    // The layer is reused between frames, so the last one has to be wiped.
    m_layer.fill(Qt::transparent);
    QPainter lp(&m_layer);
    lp.drawImage(0, 0, after);
    // Keeps the after picture only as far as the gradient drawn next is opaque.
    lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    // The layer starts at its own 0,0, so the centre is moved by the area's corner.
    QRadialGradient g(c - QPointF(area.topLeft()), std::max<qreal>(radius, 1));
    const qreal inner = std::clamp((radius - edge) / std::max<qreal>(radius, 1), 0.0, 1.0);
    g.setColorAt(0, Qt::black);
    g.setColorAt(inner, Qt::black);
    g.setColorAt(1, Qt::transparent);
    lp.fillRect(m_layer.rect(), g);
    // Painting on the layer has to end before it is drawn as an image.
    lp.end();
    p.drawImage(area, m_layer);
}

void MaskTransition::setMask(const QImage &mask)
{
    m_mask = mask.convertToFormat(QImage::Format_Grayscale8);
    // An empty cache makes the next paint() scale the new mask.
    m_scaled = QImage();
}

void MaskTransition::paint(QPainter &p, const QRect &area, const QImage &before,
                           const QImage &after, qreal t)
{
    if (m_mask.isNull()) {
        p.drawImage(area, t < 1 ? before : after);
        return;
    }
    const QSize size = before.size();
    if (m_scaled.size() != size || m_scaledRatio != after.devicePixelRatio()) {
        m_scaledRatio = after.devicePixelRatio();
        if (Zoom) {
            m_scaled = m_mask.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        } else {
            // The mask is drawn in logical pixels: on a scaled desktop it grows with the pictures.
            const QSize grown = (QSizeF(m_mask.size()) * m_scaledRatio).toSize();
            const QImage mask = grown == m_mask.size()
                                    ? m_mask
                                    : m_mask.scaled(grown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // A larger mask is cut; a smaller one is padded with 0, so the part beyond it uncovers
            // first.
            m_scaled = mask.copy(QRect(QPoint(0, 0), size));
        }
        m_frame = QImage(size, QImage::Format_ARGB32_Premultiplied);
    }
    // A pixel uncovers as the level passes its grey; smoothing widens the band that blends.
    const int band = 1 + SmoothingLevel * 16;
    // Adding the band lets the lightest pixels finish at t = 1. With SmoothingLevel 1 the band is
    // 17 and the level ends at 272, so grey 255 gets 17 * 256 / 17 = 256, all after; at t = 0.5
    // the level is 136 and grey 128 gets 120 of 256.
    const int level = int(t * (255 + band));
    const QImage b = before.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage a = after.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        const uchar *m = m_scaled.constScanLine(y);
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        // Rows are read by the size of the before picture, so the after picture must be at least
        // as large.
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(m_frame.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int alpha = std::clamp((level - m[x]) * 256 / band, 0, 256);
            if (alpha == 0)
                out[x] = pb[x];
            else if (alpha == 256)
                out[x] = pa[x];
            else
                out[x] = qRgba((qRed(pa[x]) * alpha + qRed(pb[x]) * (256 - alpha)) >> 8,
                               (qGreen(pa[x]) * alpha + qGreen(pb[x]) * (256 - alpha)) >> 8,
                               (qBlue(pa[x]) * alpha + qBlue(pb[x]) * (256 - alpha)) >> 8,
                               (qAlpha(pa[x]) * alpha + qAlpha(pb[x]) * (256 - alpha)) >> 8);
        }
    }
    p.drawImage(area, m_frame);
}

void WaterfallTransition::paint(QPainter &p, const QRect &area, const QImage &before,
                                const QImage &after, qreal t)
{
    p.drawImage(area, before);
    const int h = int(std::round(t * area.height()));
    // The picture's rows are device pixels, the area's logical ones.
    p.drawImage(QRectF(area.topLeft(), QSizeF(area.width(), h)), after,
                QRectF(0, 0, after.width(), h * after.devicePixelRatio()));
}

void SlideTransition::paint(QPainter &p, const QRect &area, const QImage &before,
                            const QImage &after, qreal t)
{
    const int w = area.width();
    // For a width of 200 and t = 0.25 the offset is 50: tedIn draws the after picture from x =
    // 150, otherwise the before picture moves to x = -50.
    const int offset = int(std::round(t * w));
    if (direction == tedIn) {
        p.drawImage(area, before);
        p.drawImage(area.translated(w - offset, 0), after);
    } else {
        p.drawImage(area, after);
        p.drawImage(area.translated(-offset, 0), before);
    }
}

TransitionScope::TransitionScope(Transition &transition, QWidget *host, const QRect &area)
    : m_transition(transition), m_host(host), m_area(area)
{
    // A running overlay is a child of its host and would be grabbed along with it.
    m_transition.finishNow();
    m_before = grabImage(host, area);
}

void TransitionScope::execute()
{
    if (!m_host)
        return;
    m_transition.run(m_host, m_area, m_before, grabImage(m_host, m_area));
}

void showWithTransition(QWidget *window, Transition &transition, const QColor &from, bool fullScreen)
{
    if (fullScreen)
        window->showFullScreen();
    else
        window->show();
    // Grabbed after showing, so the window has its final size; the plain before picture copies
    // that size and pixel ratio.
    const QImage after = grabImage(window);
    QImage before(after.size(), QImage::Format_ARGB32_Premultiplied);
    before.setDevicePixelRatio(after.devicePixelRatio());
    before.fill(from);
    transition.run(window, window->rect(), before, after);
}

} // namespace nv
