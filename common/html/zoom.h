#pragma once

#include <QObject>

class QWebEngineView;
class QWidget;

namespace nv::html {

// The size a web view shows its page at, in per cent: Ctrl+wheel, Ctrl+plus, Ctrl+minus and
// Ctrl+0 within `scope`, in the usual steps between the limits. Only the view changes: the
// document, its printing and its search are untouched.
class TZoom final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZoom)

public:
    TZoom(QWebEngineView *view, int minPercent, int maxPercent, QWidget *scope);

    int percent() const { return m_percent; }
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    void setPercent(int percent);
    void zoomIn();
    void zoomOut();
    void reset() { setPercent(100); }

Q_SIGNALS:
    void changed(int percent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *object);
    QWebEngineView *m_view;
    int m_min, m_max;
    int m_percent = 100;
    int m_wheel = 0; // the wheel's turn not yet made a step, in eighths of a degree
};

} // namespace nv::html
