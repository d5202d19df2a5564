#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

class QRandomGenerator;

namespace nv::poster {

// Series types in the order the type gallery shows them.
enum class SeriesType { Area, Bar, HorizArea, HorizBar, Line, HorizLine, Pie, Point };
inline constexpr int kSeriesTypeCount = 8;

// Gradient directions in the order the gradient list shows them.
enum class GradientDirection { TopBottom, BottomTop, LeftRight, RightLeft, FromCenter, FromTopLeft, FromBottomLeft, Radial };
inline constexpr int kGradientDirectionCount = 8;

enum class LegendAlignment { Left, Right, Top, Bottom };

struct ChartSeries
{
    QString name;  // "Serie1": identifies the series, shown when it has no title
    QString title;
    SeriesType type = SeriesType::Line;
    QColor color;
    QList<double> values;
    QString displayName() const { return title.isEmpty() ? name : title; }
    bool operator==(const ChartSeries &) const = default;
};

// A statistical chart: everything the chart assistant shows or sets, and its data.
struct ChartData
{
    QString title;
    QString bottomAxisTitle, leftAxisTitle;
    bool bottomAxisTitleVisible = true;
    bool leftAxisTitleVisible = true;
    bool legendVisible = true;
    bool leftGrid = true, bottomGrid = true;
    bool leftMinorGrid = false, bottomMinorGrid = false;
    LegendAlignment legendAlignment = LegendAlignment::Right;
    bool view3D = false;
    int depth = 15;    // percent of the plot's smaller side, for the 3D look
    int rotation = 45; // degrees of the depth direction, for the 3D look
    QColor backColor = Qt::white;
    QImage backPicture; // stretched over the chart; wins over colour and gradient
    bool gradientVisible = false;
    QColor gradientStart = Qt::white;
    QColor gradientEnd = QColor(192, 192, 192);
    GradientDirection gradientDirection = GradientDirection::TopBottom;
    QList<ChartSeries> series;

    bool operator==(const ChartData &other) const;

    // A new line series with the next free name and colour; not added.
    ChartSeries newSeries() const;
};

// The colour of the n-th series (0-based) of a chart.
QColor seriesColor(int index);
// n sample values, as a new chart shows them.
QList<double> sampleValues(int count, QRandomGenerator &random);

// The chart file: UTF-8 JSON with "format" "nv-chart" and "version" 1; the background picture
// travels inside it as PNG in base 64. Reading raises nv::Error naming the file and what is wrong.
QByteArray chartToText(const ChartData &chart);
ChartData chartFromText(const QByteArray &text, const QString &source);
void saveChartFile(const ChartData &chart, const QString &file);
ChartData loadChartFile(const QString &file);

// Writes a PNG with the highest compression; raises nv::Error when it cannot.
void savePng(const QImage &image, const QString &file);

} // namespace nv::poster
