#pragma once

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <functional>

class QKeyEvent;
class QScrollBar;

namespace nv::player {

class VirtualGrid;

enum TVirtualDrawStateFlag { vdSelected = 0x1, vdFocused = 0x2 };
using TVirtualDrawState = int;

// A list that never makes an object per item: a one-column grid of as many whole rows as fit,
// painted row by row on demand from the item at its top, with its own vertical scroll bar. The
// items are the lines of its own list (default drawing) or a bare count the owner paints.
class TVirtualListBox : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TVirtualListBox)

public:
    enum BitmapAlignment { baNone, baTop, baBottom, baLeft, baRight, baClient };
    enum BorderStyle { bsNone, bsSingle };
    // The scroll bar's codes.
    enum ScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };

    explicit TVirtualListBox(QWidget *parent = nullptr);
    ~TVirtualListBox() override;

    // The item count: the list's lines in default drawing, else the value last written.
    int Items() const { return m_defaultDrawing ? int(m_list.size()) : m_count; }
    void setItems(int count);
    const QStringList &List() const { return m_list; }
    void setList(const QStringList &list);
    // Edits the list in place (no copy); `fill` may append or clear. Repaints after.
    void updateList(const std::function<void(QStringList &)> &fill);
    bool DefaultDrawing() const { return m_defaultDrawing; }
    void setDefaultDrawing(bool on);
    bool ScrollbarVisible() const { return m_barVisible; }
    void setScrollbarVisible(bool on);
    void setBackground(const QPixmap &bitmap);
    const QPixmap &Background() const { return m_background; }
    void setBitmapAlign(BitmapAlignment align);
    void setSelectedText(const QFont &font);
    const QFont &SelectedText() const { return m_selectedFont; }
    void setSelectedTextColor(const QColor &color);
    void setFontColor(const QColor &color);
    void setSelectedBrush(const QBrush &brush);
    void setSelectedPen(const QPen &pen);
    void setColor(const QColor &color);
    QColor Color() const { return m_color; }
    void setBorderStyle(BorderStyle style);

    // -1 for an empty list, else the item at the top plus the current row.
    int ItemIndex() const { return Items() <= 0 ? -1 : m_top + m_row; }
    void ShowItemAtTop(int index);

    int TopItem() const { return m_top; }
    int CurrentRow() const { return m_row; }
    // Whole rows only.
    int RowCount() const { return height() / RowHeight(); }
    int RowHeight() const;
    QScrollBar *scrollBar() const { return m_bar; }
    QWidget *grid() const;

    // The scroll bar's event: moves the list and sets `position` for the bar to show.
    void Scroll(ScrollCode code, int &position);
    // A key-down sent to the control goes to the inner grid unchanged.
    void sendKeyDown(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Owner drawing: paints item `index` in `rect` of the grid.
    std::function<void(QPainter &, int index, const QRect &rect, TVirtualDrawState state)> OnDrawItem;
    // The text a screen reader says for item `index` of an owner-drawn list (default drawing: its line).
    std::function<QString(int index)> ItemText;
    // Key-down in the grid (after the navigation keys have moved the list); true swallows the key.
    std::function<bool(QKeyEvent *event)> OnKeyDown;

Q_SIGNALS:
    void clicked();       // OnClick
    void doubleClicked(); // OnDblClick

protected:
    virtual void DrawItem(QPainter &p, int index, const QRect &rect, TVirtualDrawState state);
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class VirtualGrid;
    void layoutParts();
    void moveDown(int n);
    void moveUp(int n);
    void setRow(int row);
    void click();
    void barAction(int action);
    void gridKey(QKeyEvent *event);
    int maximum() const;
    // Screen readers hear of a new current item (or new items).
    void announce(bool itemsChanged = false);

    VirtualGrid *m_grid;
    QScrollBar *m_bar;
    QStringList m_list;
    QPixmap m_background;
    BitmapAlignment m_align = baNone;
    QFont m_selectedFont;
    QColor m_selectedColor{Qt::black};
    QColor m_fontColor{Qt::black};
    QBrush m_selectedBrush{Qt::darkBlue};
    QPen m_selectedPen{Qt::black};
    QColor m_color{Qt::white};
    BorderStyle m_border = bsSingle;
    bool m_defaultDrawing = false;
    bool m_barVisible = true;
    bool m_suspended = false;
    int m_count = 0;
    const QKeyEvent *m_lastKey = nullptr;
    int m_top = 0;
    int m_row = 0;
    int m_announced = -1;
};

} // namespace nv::player
