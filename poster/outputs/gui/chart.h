#pragma once

#include "poster/outputs/chartfile.h"

#include <QGraphicsView>

#include <functional>

class QChart;
class QGraphicsScene;
class QRubberBand;

namespace nv::poster {

// The picture of a chart of `size` logical pixels, drawn `scale` times larger.
QImage renderChart(const ChartData &chart, QSize size, int scale = 1);

class ChartScene;

// A chart on screen, drawn from its data; every change goes through edit().
class TChartView final : public QGraphicsView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TChartView)

public:
    enum class Tool { Normal, Rotate, Move, Zoom, Depth };

    explicit TChartView(QWidget *parent = nullptr);
    ~TChartView() override;

    const ChartData &data() const { return m_data; }
    void setData(ChartData data);
    // Changes the data and redraws; emits changed.
    void edit(const std::function<void(ChartData &)> &change);

    Tool tool() const { return m_tool; }
    void setTool(Tool tool);
    void resetZoom();
    QChart *chart() const;

    // The chart as shown, `scale` times larger.
    QImage picture(int scale) const;

Q_SIGNALS:
    void changed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ChartData m_data;
    ChartScene *m_scene;
    Tool m_tool = Tool::Normal;
    QPoint m_pressed, m_last;
    bool m_dragging = false;
    QRubberBand *m_band = nullptr;
};

} // namespace nv::poster
