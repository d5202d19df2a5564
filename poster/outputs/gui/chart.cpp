/*
 * Draws statistical charts with Qt Charts, adds a 3D look that is painted by hand, and offers them
 * both as a picture and as an interactive view. A scene holds a copy of the chart data and
 * rebuilds every library series from it on each change or resize. A backdrop item below the chart
 * reads that same data at paint time and draws the background, the walls and the depth faces,
 * using the plot area and coordinates of the library so that both layers line up. The view owns a
 * scene, keeps its own data, and turns mouse drags into edits, scrolling or zooming.
 */
#include "poster/outputs/gui/chart.h"

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCoreApplication>
#include <QGraphicsItem>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QRubberBand>
#include <QScatterSeries>
#include <QValueAxis>

#include <cmath>

namespace nv::poster {

namespace {

// --- drawing -----------------------------------------------------------------------------------

constexpr qreal kBarWidth = 0.8; // of a category, shared by the bar series side by side

bool horizontal(SeriesType t)
{
    return t == SeriesType::HorizArea || t == SeriesType::HorizBar || t == SeriesType::HorizLine;
}

// The gradients are set in the coordinates of r, so it must be the very rectangle that gets
// filled. The start colour lies at the edge, corner or centre the direction names.
QBrush chartBackgroundBrush(const ChartData &d, const QRectF &r)
{
    if (!d.gradientVisible)
        return d.backColor;
    const QColor a = d.gradientStart, b = d.gradientEnd;
    auto linear = [&](QPointF from, QPointF to) {
        QLinearGradient g(from, to);
        g.setColorAt(0, a);
        g.setColorAt(1, b);
        return QBrush(g);
    };
    switch (d.gradientDirection) {
    case GradientDirection::TopBottom: return linear(r.topLeft(), r.bottomLeft());
    case GradientDirection::BottomTop: return linear(r.bottomLeft(), r.topLeft());
    case GradientDirection::LeftRight: return linear(r.topLeft(), r.topRight());
    case GradientDirection::RightLeft: return linear(r.topRight(), r.topLeft());
    case GradientDirection::FromTopLeft: return linear(r.topLeft(), r.bottomRight());
    case GradientDirection::FromBottomLeft: return linear(r.bottomLeft(), r.topRight());
    case GradientDirection::FromCenter: {
        // The radius is half the longer side; in a wide chart the corners lie beyond it and simply
        // keep the end colour.
        QRadialGradient g(r.center(), std::max(r.width(), r.height()) / 2);
        g.setColorAt(0, a);
        g.setColorAt(1, b);
        return g;
    }
    case GradientDirection::Radial: {
        // Sweeps round the centre, starting at twelve o'clock. The end colour sits halfway and the
        // start colour comes back at 1, so there is no hard seam where the sweep closes.
        QConicalGradient g(r.center(), 90);
        g.setColorAt(0, a);
        g.setColorAt(0.5, b);
        g.setColorAt(1, a);
        return g;
    }
    }
    return d.backColor;
}

} // namespace

// The scene of one chart: the chart from the chart library, and behind it our backdrop with
// the background and, in 3D, the walls and the depth of every series.
class ChartScene final : public QGraphicsScene
{
public:
    ChartScene();
    void build(const ChartData &data);
    void setSize(QSizeF size);
    QChart *chart() const { return m_chart; }
    const ChartData &data() const { return m_data; }
    // Shift in scene units from the front of a shape to its back: to the right and up, hence x >=
    // 0 and y <= 0 for rotations from 0 to 90. Zero without 3D.
    QPointF depthOffset() const;

private:
    class Backdrop;
    ChartData m_data;
    QChart *m_chart;
    QValueAxis *m_x, *m_y;
    Backdrop *m_backdrop;
    QList<QAbstractSeries *> m_built; // one per data series, in order
};

// Keeps no state but the pointer to its scene, which owns it. Data, size and depth are fetched at
// each paint, so a rebuild needs only an update() to show.
class ChartScene::Backdrop final : public QGraphicsItem
{
public:
    explicit Backdrop(ChartScene *scene) : m_scene(scene) {}
    QRectF boundingRect() const override { return m_scene->chart()->geometry(); }
    // Qt wants this notice before the bounding rectangle changes. That rectangle is the chart's
    // geometry, so setSize calls it ahead of setGeometry.
    void resized() { prepareGeometryChange(); }
    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override;

private:
    void paintDepth(QPainter *p);
    ChartScene *m_scene;
};

ChartScene::ChartScene() : m_chart(new QChart), m_x(new QValueAxis), m_y(new QValueAxis), m_backdrop(new Backdrop(this))
{
    m_chart->addAxis(m_x, Qt::AlignBottom);
    m_chart->addAxis(m_y, Qt::AlignLeft);
    addItem(m_backdrop);
    addItem(m_chart);
    // Puts the backdrop under the chart, so the flat shapes of the library cover the front of the
    // depth faces.
    m_backdrop->setZValue(-1);
    // A build is often rendered at once, as in renderChart; an animation would still be at its
    // start then.
    m_chart->setAnimationOptions(QChart::NoAnimation);
    // The chart's own background and the one of its plot area must be off, or they would hide the
    // backdrop.
    m_chart->setBackgroundVisible(false);
    m_chart->setPlotAreaBackgroundVisible(false);
    m_chart->setBackgroundRoundness(0);
    // The walls and faces are placed by the plot area, so when a later layout moves it they have
    // to be painted again.
    QObject::connect(m_chart, &QChart::plotAreaChanged, m_chart, [this] { m_backdrop->update(); });
}

QPointF ChartScene::depthOffset() const
{
    if (!m_data.view3D)
        return {};
    const QSizeF s = m_chart->size();
    // Depth 100 means 60 % of the chart's shorter side. At 800 x 500 with depth 15 and rotation
    // 45, d is 500 * 0.6 * 0.15 = 45 and the offset is about (31.8, -31.8).
    const qreal d = std::min(s.width(), s.height()) * 0.6 * m_data.depth / 100.0;
    const qreal a = qDegreesToRadians(qreal(m_data.rotation));
    return {d * std::cos(a), -d * std::sin(a)};
}

void ChartScene::setSize(QSizeF size)
{
    setSceneRect(QRectF(QPointF(), size));
    m_backdrop->resized();
    m_chart->setGeometry(QRectF(QPointF(), size));
    build(m_data); // the depth follows the size
}

// Replaces everything rather than updating it. Both axis ranges are set again from the data, so a
// zoomed or scrolled view does not outlast a rebuild.
void ChartScene::build(const ChartData &d)
{
    m_data = d;
    // Also deletes the old series, which belong to the chart; pointers to them are dead from here
    // on.
    m_chart->removeAllSeries();
    m_built.clear();
    const QPointF o = depthOffset();
    // The back of the 3D box sticks out on the right by the offset's x, so the right margin grows
    // by as much.
    m_chart->setMargins(QMargins(8, 8, 8 + int(o.x()), 8));
    m_chart->setTitle(d.title);
    QFont titleFont = m_chart->titleFont();
    titleFont.setBold(true);
    m_chart->setTitleFont(titleFont);
    m_chart->legend()->setVisible(d.legendVisible);
    // Indexed by LegendAlignment; the order must follow the enum.
    static constexpr Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignTop, Qt::AlignBottom};
    m_chart->legend()->setAlignment(kAlign[int(d.legendAlignment)]);

    QValueAxis *x = m_x, *y = m_y;
    // Undoes the index and value roles of the last build, since the two axes may swap them this
    // time.
    for (QValueAxis *a : {x, y}) {
        a->setTickType(QValueAxis::TicksFixed);
        a->setLabelFormat(QString());
    }
    // The ranges start at 0, so they always take in the zero line from which bars and areas grow.
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool anyX = false, anyAxisSeries = false;
    auto extend = [](double &lo, double &hi, double v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    };
    QAbstractBarSeries *bars = nullptr, *hbars = nullptr;
    QList<QAbstractSeries *> added;
    for (const ChartSeries &s : d.series) {
        const qsizetype n = s.values.size();
        for (qsizetype i = 0; i < n; ++i) {
            const double v = s.values[i];
            // Pies have no place on the axes and must not stretch their ranges.
            if (s.type == SeriesType::Pie)
                continue;
            // Values run along x for the horizontal types and along y for the others; the index
            // takes the other axis.
            if (horizontal(s.type)) {
                extend(minX, maxX, v);
                extend(minY, maxY, double(i));
            } else {
                extend(minX, maxX, double(i));
                extend(minY, maxY, v);
            }
            anyX = true;
        }
        QAbstractSeries *made = nullptr;
        switch (s.type) {
        case SeriesType::Line:
        case SeriesType::HorizLine:
        case SeriesType::Point: {
            QXYSeries *xy = s.type == SeriesType::Point ? static_cast<QXYSeries *>(new QScatterSeries)
                                                        : static_cast<QXYSeries *>(new QLineSeries);
            for (qsizetype i = 0; i < n; ++i)
                xy->append(s.type == SeriesType::HorizLine ? QPointF(s.values[i], i) : QPointF(i, s.values[i]));
            if (s.type == SeriesType::Point) {
                auto *sc = static_cast<QScatterSeries *>(xy);
                sc->setMarkerSize(9);
                sc->setColor(s.color);
                sc->setBorderColor(s.color.darker(150));
            } else {
                xy->setPen(QPen(s.color, 2));
            }
            made = xy;
            break;
        }
        case SeriesType::Area:
        case SeriesType::HorizArea: {
            auto *upper = new QLineSeries;
            auto *lower = new QLineSeries;
            for (qsizetype i = 0; i < n; ++i) {
                const bool h = s.type == SeriesType::HorizArea;
                upper->append(h ? QPointF(s.values[i], i) : QPointF(i, s.values[i]));
                lower->append(h ? QPointF(0, i) : QPointF(i, 0));
            }
            auto *area = new QAreaSeries(upper, lower);
            // QAreaSeries does not take ownership of its two lines. As its children they go when
            // the chart deletes the area.
            upper->setParent(area);
            lower->setParent(area);
            area->setColor(s.color);
            area->setBorderColor(s.color.darker(150));
            made = area;
            break;
        }
        case SeriesType::Bar:
        case SeriesType::HorizBar: {
            auto *set = new QBarSet(s.displayName());
            for (double v : s.values)
                set->append(v);
            set->setColor(s.color);
            set->setBorderColor(s.color.darker(150));
            // Bar series side by side share one group per orientation.
            const bool vertical = s.type == SeriesType::Bar;
            // A reference to the pointer, so the group made for the first bar series is found
            // again by the next. Bar, line, bar gives a single QBarSeries with two sets, added at
            // the place of the first bar.
            QAbstractBarSeries *&group = vertical ? bars : hbars;
            if (!group) {
                group = vertical ? static_cast<QAbstractBarSeries *>(new QBarSeries) : new QHorizontalBarSeries;
                group->setBarWidth(kBarWidth);
                added << group;
            }
            group->append(set);
            made = group;
            break;
        }
        case SeriesType::Pie: {
            auto *pie = new QPieSeries;
            // The series' colour first, then the palette without it.
            QList<QColor> sliceColors{s.color};
            // Ten is the size of the palette. A series colour from the palette gives ten slice
            // colours, any other eleven, and further slices start over.
            for (int k = 0; k < 10; ++k)
                if (seriesColor(k) != s.color)
                    sliceColors << seriesColor(k);
            for (qsizetype i = 0; i < n; ++i) {
                // A slice cannot have a negative size, so -5 is drawn as large as 5 while its
                // label keeps the sign.
                QPieSlice *slice = pie->append(QString::number(s.values[i]), std::abs(s.values[i]));
                slice->setColor(sliceColors[i % sliceColors.size()]);
                slice->setBorderColor(Qt::black);
            }
            pie->setPieSize(0.75);
            made = pie;
            break;
        }
        }
        // Bars are left out: their group was added when it was created, and the legend takes their
        // names from the bar sets.
        if (s.type != SeriesType::Bar && s.type != SeriesType::HorizBar) {
            made->setName(s.displayName());
            added << made;
        }
        if (s.type != SeriesType::Pie)
            anyAxisSeries = true;
        m_built << made;
    }

    // A group of bars is centred on its index and needs half a step on either side: four values
    // ask for -0.5 to 3.5.
    if (bars) {
        minX = std::min(minX, -0.5);
        for (QBarSet *set : bars->barSets())
            maxX = std::max(maxX, set->count() - 0.5);
    }
    if (hbars) {
        minY = std::min(minY, -0.5);
        for (QBarSet *set : hbars->barSets())
            maxY = std::max(maxY, set->count() - 0.5);
    }
    // No values on the axes, as in an empty chart: show 0 to 1 both ways.
    if (!anyX) {
        maxX = std::max(maxX, 1.0);
        maxY = std::max(maxY, 1.0);
    }
    // An axis needs some length. A single value at index 0 would leave the index axis at 0 to 0,
    // so it becomes 0 to 1.
    if (maxX == minX)
        maxX = minX + 1;
    if (maxY == minY)
        maxY = minY + 1;
    x->setRange(minX, maxX);
    y->setRange(minY, maxY);
    // The index axis counts whole steps; the value axis gets round numbers.
    const bool indexOnX = !(hbars || std::any_of(d.series.begin(), d.series.end(), [](const ChartSeries &s) {
        return s.type == SeriesType::HorizArea || s.type == SeriesType::HorizLine;
    }));
    QValueAxis *index = indexOnX ? x : y;
    QValueAxis *value = indexOnX ? y : x;
    // Must follow setRange, as it rounds the range that is set at that moment.
    value->applyNiceNumbers();
    value->setLabelFormat(QStringLiteral("%g"));
    index->setTickType(QValueAxis::TicksDynamic);
    index->setTickAnchor(0);
    // About ten labels at most, on whole indices: 25 points span 0 to 24, ceil(2.4) is 3, and the
    // labels read 0, 3, 6 up to 24. Short charts never go below a step of 1.
    index->setTickInterval(std::max(1.0, std::ceil((index->max() - index->min()) / 10)));
    index->setLabelFormat(QStringLiteral("%.0f"));

    x->setTitleText(d.bottomAxisTitle);
    x->setTitleVisible(d.bottomAxisTitleVisible && !d.bottomAxisTitle.isEmpty());
    y->setTitleText(d.leftAxisTitle);
    y->setTitleVisible(d.leftAxisTitleVisible && !d.leftAxisTitle.isEmpty());
    y->setGridLineVisible(d.leftGrid);
    x->setGridLineVisible(d.bottomGrid);
    // One minor tick puts a single fine line halfway between two main ones.
    y->setMinorTickCount(d.leftMinorGrid ? 1 : 0);
    y->setMinorGridLineVisible(d.leftMinorGrid);
    x->setMinorTickCount(d.bottomMinorGrid ? 1 : 0);
    x->setMinorGridLineVisible(d.bottomMinorGrid);
    const QColor gridColor(200, 200, 200);
    for (QValueAxis *a : {x, y}) {
        a->setGridLineColor(gridColor);
        a->setMinorGridLineColor(gridColor.lighter(110));
        QFont f = a->titleFont();
        f.setBold(true);
        a->setTitleFont(f);
    }

    // A chart of pies alone has no axes.
    const bool axes = anyAxisSeries || d.series.isEmpty();
    x->setVisible(axes);
    y->setVisible(axes);
    // A hidden axis still lays out and draws its title: hide the titles with it.
    if (!axes) {
        x->setTitleVisible(false);
        y->setTitleVisible(false);
    }
    // A series must belong to the chart before an axis can be attached to it. From addSeries on,
    // the chart owns it.
    for (QAbstractSeries *s : added) {
        m_chart->addSeries(s);
        if (s->type() != QAbstractSeries::SeriesTypePie) {
            s->attachAxis(x);
            s->attachAxis(y);
        }
    }
    // In 3D the box's back wall needs room between the title and the plot.
    m_chart->setPlotArea(QRectF());
    if (d.view3D && m_chart->layout()) {
        // Runs the layout now; otherwise plotArea() could still give the figures from before this
        // build.
        m_chart->layout()->activate();
        QRectF plot = m_chart->plotArea();
        // Skipped when fewer than about 10 units of plot would remain, as in a very small view.
        // Otherwise only the top edge comes down, by 31.8 for an offset of (31.8, -31.8), and the
        // bottom stays.
        if (plot.height() > -o.y() + 10) {
            plot.setTop(plot.top() - o.y());
            m_chart->setPlotArea(plot);
        }
    }
    m_backdrop->update();
}

void ChartScene::Backdrop::paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *)
{
    const ChartData &d = m_scene->data();
    const QRectF r = boundingRect();
    if (!d.backPicture.isNull())
        p->drawImage(r, d.backPicture);
    else
        p->fillRect(r, chartBackgroundBrush(d, r));
    if (d.view3D)
        paintDepth(p);
}

// Drawn behind the chart: what shows beside its flat shapes is their top and side.
void ChartScene::Backdrop::paintDepth(QPainter *p)
{
    QChart *chart = m_scene->chart();
    const ChartData &d = m_scene->data();
    const QPointF o = m_scene->depthOffset();
    const QRectF plot = chart->plotArea();
    p->setRenderHint(QPainter::Antialiasing);
    // build() shows and hides both axes together, so the first speaks for both. A chart of pies
    // alone gets no box.
    if (chart->axes().constFirst()->isVisible()) {
        p->setPen(QPen(QColor(150, 150, 150), 1));
        p->setBrush(QColor(238, 238, 238, 230));
        // Back wall, then left wall, then floor; the later ones paint over the edges they share.
        p->drawRect(plot.translated(o));
        p->setBrush(QColor(218, 218, 218, 230));
        p->drawPolygon(QPolygonF({plot.topLeft(), plot.topLeft() + o, plot.bottomLeft() + o, plot.bottomLeft()}));
        p->setBrush(QColor(200, 200, 200, 230));
        p->drawPolygon(QPolygonF({plot.bottomLeft(), plot.bottomRight(), plot.bottomRight() + o, plot.bottomLeft() + o}));
    }
    // Keeps the depth of zoomed or scrolled data inside the box: the plot area widened by the
    // offset, with one unit to spare for the outlines.
    p->setClipRect(plot.adjusted(-1, o.y() - 1, o.x() + 1, 1));
    auto face = [&](const QPolygonF &poly, const QColor &c) {
        p->setPen(QPen(c.darker(130), 0.8));
        p->setBrush(c);
        p->drawPolygon(poly);
    };
    // Draws only the top and right faces, the ones this viewpoint shows. Negative values give a
    // rectangle with its corners swapped, which normalized() puts right before the corners are
    // used.
    auto box = [&](QRectF front, const QColor &c) {
        front = front.normalized();
        face({front.topLeft(), front.topRight(), front.topRight() + o, front.topLeft() + o}, c.darker(115));
        face({front.topRight(), front.bottomRight(), front.bottomRight() + o, front.topRight() + o}, c.darker(150));
    };
    // The bars are counted before any is drawn, because each one's width depends on how many
    // series share the group.
    int barIndex = 0, hbarIndex = 0;
    int bars = 0, hbars = 0;
    for (const ChartSeries &s : d.series) {
        bars += s.type == SeriesType::Bar;
        hbars += s.type == SeriesType::HorizBar;
    }
    const QList<QAbstractSeries *> series = chart->series();
    // mapToPosition needs a series to tell which axes apply. All but the pies are attached to the
    // same two, so any of them will do.
    QAbstractSeries *xyAnchor = nullptr;
    for (QAbstractSeries *s : series)
        if (s->type() != QAbstractSeries::SeriesTypePie)
            xyAnchor = s;
    // Pies in the order they were added, which is that of the data; pieIndex below walks both in
    // step.
    QList<QPieSeries *> pies;
    for (QAbstractSeries *s : series)
        if (s->type() == QAbstractSeries::SeriesTypePie)
            pies << static_cast<QPieSeries *>(s);
    int pieIndex = 0;
    for (const ChartSeries &s : d.series) {
        auto at = [&](double px, double py) { return chart->mapToPosition(QPointF(px, py), xyAnchor); };
        switch (s.type) {
        case SeriesType::Bar:
        case SeriesType::HorizBar: {
            const bool h = s.type == SeriesType::HorizBar;
            const int k = h ? hbarIndex++ : barIndex++;
            const int count = h ? hbars : bars;
            const double w = kBarWidth / count;
            for (qsizetype i = 0; i < s.values.size(); ++i) {
                // Repeats the library's placement so that faces and bars meet. With two bar series
                // w is 0.4, and the second one (k = 1) at index 3 runs from 3.0 to 3.4.
                const double from = i - kBarWidth / 2 + k * w, to = from + w;
                box(h ? QRectF(at(0, from), at(s.values[i], to)) : QRectF(at(from, s.values[i]), at(to, 0)), s.color);
            }
            break;
        }
        case SeriesType::Line:
        case SeriesType::HorizLine:
        case SeriesType::Area:
        case SeriesType::HorizArea: {
            const bool h = s.type == SeriesType::HorizLine || s.type == SeriesType::HorizArea;
            QPolygonF line;
            for (qsizetype i = 0; i < s.values.size(); ++i)
                line << (h ? at(s.values[i], i) : at(i, s.values[i]));
            if (s.type == SeriesType::Area || s.type == SeriesType::HorizArea) {
                // Closes the outline by going back along the zero line; moved by the offset, it is
                // the far side of the solid.
                QPolygonF back = line;
                for (qsizetype i = s.values.size() - 1; i >= 0; --i)
                    back << (h ? at(0, i) : at(i, 0));
                face(back.translated(o), s.color.darker(150));
            }
            // A ribbon of one quad per pair of neighbours, from the line to its shifted copy. A
            // series with a single value has none.
            for (qsizetype i = 0; i + 1 < line.size(); ++i)
                face({line[i], line[i + 1], line[i + 1] + o, line[i] + o}, s.color.darker(125));
            break;
        }
        case SeriesType::Point:
            p->setPen(QPen(s.color.darker(170), 0.8));
            p->setBrush(s.color.darker(140));
            for (qsizetype i = 0; i < s.values.size(); ++i)
                p->drawEllipse(at(i, s.values[i]) + o * 0.4, 4.5, 4.5);
            break;
        case SeriesType::Pie: {
            QPieSeries *pie = pies.value(pieIndex++);
            if (!pie)
                break;
            // Works out the same disc the library draws, centred in the plot.
            const qreal side = std::min(plot.width(), plot.height()) * pie->pieSize();
            const QRectF disc(plot.center().x() - side / 2, plot.center().y() - side / 2, side, side);
            const qreal thick = std::max(3.0, -o.y() * 0.6);
            p->setPen(Qt::NoPen);
            // Stacks darker discs from the lowest up to the pie itself, one unit apart, to form
            // the rim. The lowest is darkest; t equals thick exactly only in that first round.
            for (qreal t = thick; t > 0; t -= 1) {
                for (QPieSlice *slice : pie->slices()) {
                    p->setBrush(slice->color().darker(t == thick ? 170 : 140));
                    // The library counts clockwise from twelve o'clock, drawPie counter-clockwise
                    // from three in sixteenths of a degree. A slice from 0 to 90 starts at 90 - 0
                    // - 90 = 0 and fills the upper right quarter.
                    const qreal start = 90 - slice->startAngle() - slice->angleSpan();
                    p->drawPie(disc.translated(0, t), int(start * 16), int(slice->angleSpan() * 16));
                }
            }
            break;
        }
        }
    }
}

// Uses a scene of its own, so no view is needed. The layout is done at size and only the drawing
// is enlarged: 600 x 400 at scale 2 gives 1200 x 800 pixels with the same proportions of text and
// lines.
QImage renderChart(const ChartData &chart, QSize size, int scale)
{
    ChartScene scene;
    scene.setSize(size); // first: the chart's layout depends on its size
    scene.build(chart);
    // The legend lays itself out on a posted event.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QImage image(size * scale, QImage::Format_RGB32); // opaque: the PNG needs no alpha
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    scene.render(&p, QRectF(QPointF(), QSizeF(size * scale)), QRectF(QPointF(), QSizeF(size)));
    p.end();
    return image;
}

// --- the view ----------------------------------------------------------------------------------

TChartView::TChartView(QWidget *parent) : QGraphicsView(parent), m_scene(new ChartScene)
{
    m_scene->setParent(this);
    setScene(m_scene);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // With the scene starting at (0, 0), as large as the viewport and pinned to its top left
    // corner, viewport pixels are also chart coordinates. The mouse code relies on this.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scene->build(m_data);
}

TChartView::~TChartView() = default;

QChart *TChartView::chart() const
{
    return m_scene->chart();
}

// Also emits changed() when the data comes from the program and not from the user.
void TChartView::setData(ChartData data)
{
    m_data = std::move(data);
    m_scene->build(m_data);
    Q_EMIT changed();
}

// The way to alter the data in place: the callback may touch several fields, and the rebuild and
// the signal follow once, after it returns.
void TChartView::edit(const std::function<void(ChartData &)> &change)
{
    change(m_data);
    m_scene->build(m_data);
    Q_EMIT changed();
}

void TChartView::setTool(Tool tool)
{
    m_tool = tool;
    setCursor(tool == Tool::Normal ? Qt::ArrowCursor : tool == Tool::Zoom ? Qt::CrossCursor : Qt::SizeAllCursor);
}

void TChartView::resetZoom()
{
    chart()->zoomReset();
}

// Renders the live scene, so a zoom or scroll on screen appears in the picture as long as the size
// already fits; setSize would rebuild the chart and set the ranges again.
QImage TChartView::picture(int scale) const
{
    // The view's own size: a dialog that never showed has not laid out its viewport.
    const QSize size = this->size();
    if (m_scene->sceneRect().size() != QSizeF(size))
        m_scene->setSize(size);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QImage image(size * scale, QImage::Format_RGB32); // opaque: the PNG needs no alpha
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    m_scene->render(&p, QRectF(QPointF(), QSizeF(size * scale)), QRectF(QPointF(), QSizeF(size)));
    p.end();
    return image;
}

void TChartView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    m_scene->setSize(viewport()->size());
}

void TChartView::mousePressEvent(QMouseEvent *event)
{
    // Without a tool, or with another button, no drag begins and the base class gets the event.
    if (m_tool == Tool::Normal || event->button() != Qt::LeftButton)
        return QGraphicsView::mousePressEvent(event);
    // m_pressed stays at the start for the zoom box, while m_last follows the mouse to give the
    // step of each move.
    m_pressed = m_last = event->position().toPoint();
    m_dragging = true;
    if (m_tool == Tool::Zoom) {
        // Made at the first zoom and used again after that. As a child of the viewport it shares
        // the coordinates of the mouse events.
        if (!m_band)
            m_band = new QRubberBand(QRubberBand::Rectangle, viewport());
        m_band->setGeometry(QRect(m_pressed, QSize()));
        m_band->show();
    }
}

void TChartView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return QGraphicsView::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    const QPoint delta = at - m_last;
    m_last = at;
    switch (m_tool) {
    case Tool::Move:
        // The content follows the pointer: dragging right moves the visible range left. Only y
        // keeps its sign, since the axis grows upwards and pixels downwards.
        chart()->scroll(-delta.x(), delta.y());
        break;
    case Tool::Rotate:
        // One degree per pixel: 10 pixels to the right take 45 to 35. Each step goes through
        // edit(), so the depth is redrawn during the drag.
        edit([&](ChartData &d) { d.rotation = std::clamp(d.rotation - delta.x(), 0, 90); });
        break;
    case Tool::Depth:
        // One percent per pixel, and upwards is deeper: 20 pixels up take 15 to 35.
        edit([&](ChartData &d) { d.depth = std::clamp(d.depth - delta.y(), 0, 100); });
        break;
    case Tool::Zoom:
        // A drag up or to the left gives a negative size, which the band cannot show until it is
        // normalized.
        m_band->setGeometry(QRect(m_pressed, at).normalized());
        break;
    case Tool::Normal:
        break;
    }
}

void TChartView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return QGraphicsView::mouseReleaseEvent(event);
    m_dragging = false;
    if (m_tool == Tool::Zoom) {
        m_band->hide();
        // More than 4 pixels are needed both ways, so a mere click counts as a reset: pressed at
        // (100, 100), a release at (104, 150) resets and one at (105, 105) zooms.
        const QPoint at = event->position().toPoint();
        // Dragged down to the right: zoom into the box; any other way: back to the whole chart.
        if (at.x() > m_pressed.x() + 4 && at.y() > m_pressed.y() + 4)
            chart()->zoomIn(QRectF(m_pressed, at).intersected(chart()->plotArea()));
        else
            chart()->zoomReset();
    }
}

} // namespace nv::poster
