/*
 * Shows a list of any length through a window of whole rows and moves it by mouse, wheel, keys and
 * scroll bar. Two numbers hold the place: m_top is the item in the first row and m_row the current
 * row, so the current item is their sum. Bar actions, wheel steps and navigation keys meet in
 * Scroll, which changes that pair and hands back a value for the bar. The grid then repaints by
 * calling DrawItem for the rows it needs. Moves of the current row go through setRow, so clicked()
 * also follows keyboard moves, and announce tells screen readers.
 */
#include "player/viewers/virtuallist.h"

#include <QAccessible>
#include <QFontInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace nv::player {

// The inner grid: one column, no lines, no scroll bars; paints the visible rows on demand and
// reports clicks, double clicks and keys to its control.
class VirtualGrid final : public QWidget
{
public:
    explicit VirtualGrid(TVirtualListBox *box) : QWidget(box), m_box(box)
    {
        setFocusPolicy(Qt::StrongFocus);
        // Qt does not erase an opaque widget first, so paintEvent must cover every pixel itself:
        // the rows through DrawItem, the strip below them by a fill.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        const int h = m_box->RowHeight();
        const QRect dirty = event->rect();
        // Below the whole rows: the grid's own colour.
        p.fillRect(QRect(0, m_box->RowCount() * h, width(), height() - m_box->RowCount() * h), m_box->m_color);
        // Only rows touched by the dirty rectangle are drawn. With rows of 20 pixels, a dirty span
        // from y 25 to 70 gives rows 1 to 3.
        const int first = std::max(0, dirty.top() / h);
        const int last = std::min(m_box->RowCount() - 1, dirty.bottom() / h);
        for (int row = first; row <= last; ++row) {
            const QRect rect(0, row * h, m_box->width(), h); // the column is as wide as the control
            TVirtualDrawState state = 0;
            if (row == m_box->m_row)
                state |= vdSelected | (hasFocus() ? vdFocused : 0);
            // Saving and clipping per row keeps an owner's pen, font or overlong drawing from
            // reaching the next row.
            p.save();
            p.setClipRect(rect);
            m_box->DrawItem(p, m_box->m_top + row, rect, state);
            p.restore();
        }
        // Drawn after the rows, which would otherwise paint over the frame.
        if (m_box->m_border == TVirtualListBox::bsSingle) {
            p.setPen(QColor(100, 100, 100));
            p.setBrush(Qt::NoBrush);
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Focus is taken for any button, before the button and the row are tested.
        setFocus();
        const int row = int(event->position().y()) / m_box->RowHeight();
        // A strip lower than a whole row can remain at the bottom. In a grid 100 pixels high with
        // rows of 18 there are 5 rows, so y 95 gives row 5 and is ignored.
        if (event->button() != Qt::LeftButton || row < 0 || row >= m_box->RowCount())
            return;
        if (row == m_box->m_row)
            m_box->click(); // a click on the current row is a click all the same
        else
            m_box->setRow(row);
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            Q_EMIT m_box->doubleClicked();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        m_box->gridKey(event);
        // Kept only to be compared by address in the control's keyPressEvent; the event is never
        // read through it.
        m_box->m_lastKey = event->isAccepted() ? nullptr : event; // goes up to the control next
    }
    void focusInEvent(QFocusEvent *event) override
    {
        QWidget::focusInEvent(event);
        // After the grid itself: the reader goes on to the item the keyboard is on.
        m_box->m_announced = -1;
        // With m_announced at -1 the unchanged current item is told again; an empty list, whose
        // ItemIndex is also -1, stays silent.
        m_box->announce();
    }
    void wheelEvent(QWheelEvent *event) override
    {
        int position = 0;
        // One wheel notch is 120 units, so 240 gives two line steps and 60 gives none.
        const int steps = event->angleDelta().y() / 120;
        for (int i = 0; i < std::abs(steps); ++i)
            m_box->Scroll(steps > 0 ? TVirtualListBox::scLineUp : TVirtualListBox::scLineDown, position);
        if (steps != 0) {
            const QSignalBlocker block(m_box->m_bar);
            m_box->m_bar->setValue(position);
        }
    }

private:
    TVirtualListBox *m_box;
};

// The grid receives a control still under construction, so its constructor may only store the
// pointer. Both children belong to the control through Qt's parent link.
TVirtualListBox::TVirtualListBox(QWidget *parent)
    : QWidget(parent), m_grid(new VirtualGrid(this)), m_bar(new QScrollBar(Qt::Vertical, this)),
      m_selectedFont(font())
{
    m_grid->setObjectName(QStringLiteral("grid"));
    m_bar->setObjectName(QStringLiteral("scrollBar"));
    m_bar->setRange(0, 0);
    // Focus given to the control lands on the grid, where the keys are handled.
    setFocusProxy(m_grid);
    connect(m_bar, &QScrollBar::actionTriggered, this, &TVirtualListBox::barAction);
    // Dragging the thumb moves nothing by itself; the list jumps once, to where the thumb is let
    // go.
    connect(m_bar, &QScrollBar::sliderReleased, this, [this] {
        int position = m_bar->sliderPosition();
        Scroll(scPosition, position);
        m_bar->setSliderPosition(position);
    });
    resize(100, 100);
}

TVirtualListBox::~TVirtualListBox() = default;

QWidget *TVirtualListBox::grid() const
{
    return m_grid;
}

// New items skip the test for an unchanged index, because the same index may now stand for another
// item. The index is recorded even when no reader is active, so that the test stays right once one
// starts.
void TVirtualListBox::announce(bool itemsChanged)
{
    // A move of several rows is told once, at its end, as its click is.
    if (m_suspended || (!itemsChanged && ItemIndex() == m_announced))
        return;
    m_announced = ItemIndex();
    if (!QAccessible::isActive())
        return;
    if (itemsChanged) {
        QAccessibleEvent reorder(m_grid, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reorder);
    }
    const int index = ItemIndex();
    if (index < 0 || !m_grid->hasFocus())
        return;
    QAccessibleEvent focus(m_grid, QAccessible::Focus);
    // The child number is the item's index in the whole list, not its row, as the accessible list
    // counts its children.
    focus.setChild(index);
    QAccessible::updateAccessibility(&focus);
    QAccessibleEvent selection(m_grid, QAccessible::Selection);
    selection.setChild(index);
    QAccessible::updateAccessibility(&selection);
}

// A font of 13 pixels gives rows of 19, so a control 100 pixels high has 5 whole rows.
int TVirtualListBox::RowHeight() const
{
    // 6 pixels more than the font's character height.
    return QFontInfo(m_grid->font()).pixelSize() + 6;
}

// With the bar shown and a single border, one pixel column stays free at the right: width 200 and
// a bar of 16 give a grid of 183, with the bar on 183 to 198.
void TVirtualListBox::layoutParts()
{
    const int barWidth = m_bar->sizeHint().width();
    int gridWidth = width();
    if (m_barVisible)
        gridWidth = width() - barWidth - (m_border == bsSingle ? 1 : 0);
    m_grid->setGeometry(0, 0, gridWidth, height());
    m_bar->setGeometry(gridWidth, 0, barWidth, height());
    m_bar->setVisible(m_barVisible);
    m_grid->update();
}

void TVirtualListBox::resizeEvent(QResizeEvent *)
{
    layoutParts();
}

void TVirtualListBox::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // RowHeight reads the grid's font, so it must be set before the repaint.
        m_grid->setFont(font());
        layoutParts();
    }
}

void TVirtualListBox::setScrollbarVisible(bool on)
{
    m_barVisible = on;
    layoutParts();
}

void TVirtualListBox::paintEvent(QPaintEvent *)
{
    // The erase: the bitmap by its alignment, or the control's colour.
    QPainter p(this);
    // On a scaled desktop the designed bitmaps are enlarged: smoothly, not pixel by pixel.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_background.isNull()) {
        p.fillRect(rect(), m_color);
    } else if (m_align == baNone || m_align == baTop) {
        p.drawPixmap(0, 0, m_background);
    } else if (m_align == baBottom) {
        p.drawPixmap(0, height() - m_background.height(), m_background);
    }
}

// Paints background, selection and content in that order. Rows past the last item still get the
// first two, which is why the index is tested again before any text or owner drawing.
void TVirtualListBox::DrawItem(QPainter &p, int index, const QRect &rect, TVirtualDrawState state)
{
    if (m_background.isNull())
        p.fillRect(rect, m_color);
    else
        p.drawPixmap(rect, m_background, rect);
    if (state & vdSelected) {
        p.setPen(m_selectedPen);
        p.setBrush(m_selectedBrush);
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    if (m_defaultDrawing) {
        const bool selected = state & vdSelected;
        p.setFont(selected ? m_selectedFont : font());
        p.setPen(selected ? m_selectedColor : m_fontColor);
        if (index >= 0 && index < m_list.size())
            p.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_list.at(index));
    } else if (OnDrawItem && index >= 0 && index < m_count) {
        OnDrawItem(p, index, rect, state);
    }
}

int TVirtualListBox::maximum() const
{
    return m_bar->maximum();
}

void TVirtualListBox::setItems(int count)
{
    m_count = count;
    if (!m_defaultDrawing) {
        if (count < 0)
            return;
        // Above 32768 items the bar keeps a fixed range of 1000, and Scroll converts between items
        // and bar values.
        m_bar->setMaximum(count <= 32768 ? count : 1000);
    } else {
        m_bar->setMaximum(std::max(0, count));
    }
    m_grid->update();
    announce(true);
}

void TVirtualListBox::setList(const QStringList &list)
{
    m_list = list;
    if (m_defaultDrawing)
        m_bar->setMaximum(int(m_list.size()));
    m_grid->update();
    announce(true);
}

void TVirtualListBox::updateList(const std::function<void(QStringList &)> &fill)
{
    // The callback works on the live list, so the bar's maximum is read only after it returns.
    fill(m_list);
    if (m_defaultDrawing)
        m_bar->setMaximum(int(m_list.size()));
    m_grid->update();
    announce(true);
}

void TVirtualListBox::setDefaultDrawing(bool on)
{
    m_defaultDrawing = on;
    if (on)
        m_bar->setMaximum(int(m_list.size()));
    m_grid->update();
    announce(true);
}

void TVirtualListBox::setBackground(const QPixmap &bitmap)
{
    m_background = bitmap;
    // Both need repainting: the control paints the bitmap behind, the grid copies it into its
    // rows.
    update();
    m_grid->update();
}

void TVirtualListBox::setBitmapAlign(BitmapAlignment align)
{
    m_align = align;
    update();
}

void TVirtualListBox::setSelectedText(const QFont &font)
{
    m_selectedFont = font;
    m_grid->update();
}

void TVirtualListBox::setSelectedTextColor(const QColor &color)
{
    m_selectedColor = color;
    m_grid->update();
}

void TVirtualListBox::setFontColor(const QColor &color)
{
    m_fontColor = color;
    m_grid->update();
}

void TVirtualListBox::setSelectedBrush(const QBrush &brush)
{
    m_selectedBrush = brush;
    m_grid->update();
}

void TVirtualListBox::setSelectedPen(const QPen &pen)
{
    m_selectedPen = pen;
    m_grid->update();
}

void TVirtualListBox::setColor(const QColor &color)
{
    m_color = color;
    update();
    m_grid->update();
}

void TVirtualListBox::setBorderStyle(BorderStyle style)
{
    m_border = style;
    layoutParts();
}

// The current row can lie beyond a short list, say row 4 of 3 items; no click is sent for it.
void TVirtualListBox::click()
{
    if (!m_suspended && m_top + m_row < Items())
        Q_EMIT clicked();
}

void TVirtualListBox::setRow(int row)
{
    if (row == m_row)
        return;
    // The row changes before the click, so a slot that reads ItemIndex gets the new item.
    m_row = row;
    m_grid->update();
    click();
    announce();
}

// Moves the row down to the last one in the window, then advances the top. With 20 items in 5
// rows, top 0 and row 3, four steps give row 4 and top 3, item 7. For several steps m_suspended
// holds back the clicks and announcements of setRow until the loop is done.
void TVirtualListBox::moveDown(int n)
{
    const bool suspend = n > 1;
    m_suspended = m_suspended || suspend;
    const int topBefore = m_top;
    for (int i = 0; i < n; ++i) {
        if (m_row < RowCount() - 1)
            setRow(m_row + 1);
        else if (m_top + RowCount() - 1 < Items() - 1)
            ++m_top;
    }
    if (suspend)
        m_suspended = false;
    if (m_top != topBefore) {
        m_grid->update();
        click();
    }
    // A list shorter than the window has empty rows to step on: with 3 items in 5 rows, a page
    // down from row 0 reaches row 4 and comes back to 2.
    if (m_row > Items() - 1)
        m_row = std::max(0, Items() - 1);
    announce();
}

// Mirror of moveDown: first the row goes to 0, then the top. From top 3 and row 1, three steps
// give top 1 and row 0, item 1. Both stop at 0, so no correction follows.
void TVirtualListBox::moveUp(int n)
{
    const bool suspend = n > 1;
    m_suspended = m_suspended || suspend;
    const int topBefore = m_top;
    for (int i = 0; i < n; ++i) {
        if (m_row > 0)
            setRow(m_row - 1);
        else if (m_top > 0)
            --m_top;
    }
    if (suspend)
        m_suspended = false;
    if (m_top != topBefore) {
        m_grid->update();
        click();
    }
    announce();
}

// `position` is read only for scPosition; the other moves write it. The early return for an empty
// list also protects the divisions by N.
void TVirtualListBox::Scroll(ScrollCode code, int &position)
{
    const int n = Items();
    if (n < 1)
        return;
    if (m_defaultDrawing)
        m_bar->setMaximum(n);
    // Products in 64 bits: a million items times a maximum of a million overflow 32.
    const qint64 N = n, M = maximum(), R = RowCount();
    // Turns an item number into a bar value: with 50000 items and a maximum of 1000, item 25000
    // gives 500.
    const auto at = [&](qint64 items) { return int(items * M / N); };
    switch (code) {
    case scLineUp:
        moveUp(1);
        position = at(m_top + m_row - 1);
        break;
    case scLineDown:
        if (m_row >= n - 1)
            return;
        moveDown(1);
        position = at(m_top + m_row + 1);
        break;
    case scPageUp:
        moveUp(RowCount() - 1);
        // Near the top this falls below zero; the slider limits what it is given to its own range.
        position = at(m_top + m_row - R - 1);
        break;
    case scPageDown:
        moveDown(RowCount() - 1);
        position = at(m_top + m_row + R - 1);
        break;
    case scPosition:
        if (N < R) {
            setRow(position);
        } else {
            // The reverse of `at`: position 250 of 1000 in 50000 items puts item 12500 at the top.
            // The row stays, so the current item moves along with the top.
            m_top = M > 0 ? int(N * position / M) : 0;
            // With as many items as rows the rule would put the top above the first item.
            if (m_top + R - 1 >= N - 1)
                m_top = int(std::max<qint64>(0, N - R - 1));
        }
        m_grid->update();
        break;
    case scTop:
        // The top is set before the row, so that setRow's click and announcement already name the
        // final item.
        m_top = 0;
        setRow(0);
        position = 0;
        m_grid->update();
        break;
    case scBottom:
        if (N < R) {
            setRow(n - 1);
        } else {
            // 20 items in 5 rows give top 15 and row 4, which is item 19, the last.
            m_top = int(N - R);
            setRow(RowCount() - 1);
        }
        position = int(M);
        m_grid->update();
        break;
    case scTrack:
    case scEndScroll:
        break;
    }
    // Covers moves that changed only the top and so never passed through setRow; an item already
    // told is not repeated.
    announce();
}

void TVirtualListBox::barAction(int action)
{
    ScrollCode code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = scLineDown; break;
    case QAbstractSlider::SliderSingleStepSub: code = scLineUp; break;
    case QAbstractSlider::SliderPageStepAdd: code = scPageDown; break;
    case QAbstractSlider::SliderPageStepSub: code = scPageUp; break;
    case QAbstractSlider::SliderToMinimum: code = scTop; break;
    case QAbstractSlider::SliderToMaximum: code = scBottom; break;
    default: return; // tracking: nothing until the thumb is released
    }
    int position = m_bar->value();
    Scroll(code, position);
    // Qt emits actionTriggered before it copies the slider position into the value, so setting the
    // position here replaces the bar's own step with the list's.
    m_bar->setSliderPosition(position);
}

// Makes the item both the top one and the current one. Unlike setRow, it sends the click even when
// the current item was the same before.
void TVirtualListBox::ShowItemAtTop(int index)
{
    const int n = Items();
    if (index == -1 || index > n || n == 0)
        return;
    m_top = index;
    m_row = 0;
    m_bar->setValue(int(qint64(index) * maximum() / n));
    m_grid->update();
    click();
    announce();
}

// The list moves before OnKeyDown runs, so the owner sees the new item. A navigation key is
// accepted whatever the owner returns; for other keys that answer decides.
void TVirtualListBox::gridKey(QKeyEvent *event)
{
    ScrollCode code;
    bool navigation = true;
    switch (event->key()) {
    case Qt::Key_PageUp: code = scPageUp; break;
    case Qt::Key_PageDown: code = scPageDown; break;
    case Qt::Key_End: code = scBottom; break;
    case Qt::Key_Home: code = scTop; break;
    case Qt::Key_Up: code = scLineUp; break;
    case Qt::Key_Down: code = scLineDown; break;
    default: navigation = false; code = scEndScroll; break;
    }
    if (navigation) {
        int position = m_bar->value();
        Scroll(code, position);
        // Listeners to the bar's value are not told of this change; the list has already moved.
        const QSignalBlocker block(m_bar);
        m_bar->setValue(position);
    }
    const bool swallowed = OnKeyDown && OnKeyDown(event);
    if (navigation || swallowed)
        event->accept();
    else
        event->ignore();
}

void TVirtualListBox::sendKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // The event lives on the stack and is handled before this returns, with no need for the grid
    // to have focus.
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    gridKey(&event);
}

void TVirtualListBox::keyPressEvent(QKeyEvent *event)
{
    // A key the grid left unhandled comes up here too: it has had its turn.
    if (event == m_lastKey) {
        // Forgotten at once, since a later event may get the same address and would be mistaken
        // for this one.
        m_lastKey = nullptr;
        event->ignore();
        return;
    }
    gridKey(event);
}

} // namespace nv::player
