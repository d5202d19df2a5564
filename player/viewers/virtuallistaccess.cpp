/*
 * Presents the grid of a virtual list to screen readers as a list with one child per item. The
 * factory recognises the grid and wraps it in a ListAccessible, which makes an ItemAccessible the
 * first time an index is asked for and keeps its id for later requests. Items store only the list
 * and an index, and read text, place and state from the list at each call, so scrolling needs no
 * update here. Both hold the list through a QPointer and answer with empty values once it is gone.
 */
#include "player/viewers/virtuallistaccess.h"

#include "player/viewers/virtuallist.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

#include <mutex>

namespace nv::player {
namespace {

// One item: no object of its own, only the list and its index.
class ItemAccessible final : public QAccessibleInterface
{
public:
    ItemAccessible(TVirtualListBox *list, int index) : m_list(list), m_index(index) {}

    // Tested against the present count at each call: the interface of item 9 turns invalid when
    // the list shrinks to 5 items and valid again when it grows back.
    bool isValid() const override { return m_list && m_index < m_list->Items(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_list ? QAccessible::queryAccessibleInterface(m_list->grid()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    // The name comes from the owner's ItemText if set, then from the list's own line, and last
    // from a number counted from 1, so index 0 is read as "Elemento 1".
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return QString();
        if (m_list->ItemText)
            return m_list->ItemText(m_index);
        if (m_list->DefaultDrawing())
            return m_list->List().value(m_index);
        return QStringLiteral("Elemento %1").arg(m_index + 1);
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!shown())
            return QRect();
        const QWidget *grid = m_list->grid();
        const int h = m_list->RowHeight();
        // The row is relative to the top item: with item 10 at the top and rows of 20 pixels, item
        // 12 starts at y 40 of the grid, then converted to screen coordinates.
        const QRect row(0, (m_index - m_list->TopItem()) * h, grid->width(), h);
        return QRect(grid->mapToGlobal(row.topLeft()), row.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.selectable = true;
        s.focusable = true;
        if (!isValid())
            return s;
        // The current item stays selected without the keyboard, but is focused only while the grid
        // has it.
        const bool current = m_index == m_list->ItemIndex();
        s.selected = current;
        s.focused = current && m_list->grid()->hasFocus();
        s.invisible = !shown();
        s.offscreen = !shown();
        return s;
    }
    int index() const { return m_index; }

private:
    bool shown() const
    {
        // Counts whole rows only: with item 10 at the top and 5 rows, items 10 to 14 are shown.
        return isValid() && m_index >= m_list->TopItem() && m_index < m_list->TopItem() + m_list->RowCount();
    }
    QPointer<TVirtualListBox> m_list;
    int m_index;
};

// The grid, which has the keyboard: a list of as many items as the control has.
class ListAccessible final : public QAccessibleWidget
{
public:
    ListAccessible(QWidget *grid, TVirtualListBox *list) : QAccessibleWidget(grid, QAccessible::List), m_list(list) {}
    ~ListAccessible() override
    {
        // Items have no QObject whose end would release them, so they are removed by id together
        // with their list.
        for (const QAccessible::Id id : std::as_const(m_items))
            QAccessible::deleteAccessibleInterface(id);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && m_list)
            return !m_list->accessibleName().isEmpty() ? m_list->accessibleName() : m_list->toolTip();
        // The tool tip is the description only when the name comes from elsewhere; otherwise it
        // would be read twice.
        if (t == QAccessible::Description && m_list && !m_list->accessibleName().isEmpty())
            return m_list->toolTip();
        return QAccessibleWidget::text(t);
    }
    // Counting makes no items, so a very long list costs nothing until children are asked for.
    int childCount() const override { return m_list ? m_list->Items() : 0; }
    QAccessibleInterface *child(int index) const override
    {
        if (!m_list || index < 0 || index >= m_list->Items())
            return nullptr;
        auto it = m_items.constFind(index);
        if (it != m_items.constEnd())
            return QAccessible::accessibleInterface(*it);
        auto *item = new ItemAccessible(m_list, index);
        // Registering hands the item to Qt's accessibility cache, which owns it from then on; the
        // id kept here brings back the same interface for the same index.
        m_items.insert(index, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *item = dynamic_cast<const ItemAccessible *>(child);
        // Foreign interfaces fail the cast, and items of another list have another parent; both
        // give -1.
        return item && item->parent() == this ? item->index() : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (!m_list)
            return nullptr;
        const QPoint local = m_list->grid()->mapFromGlobal(QPoint(x, y));
        if (!m_list->grid()->rect().contains(local))
            return nullptr;
        const int row = local.y() / m_list->RowHeight();
        // The strip below the last whole row belongs to no item, and child() refuses rows past the
        // end of the list.
        return row < m_list->RowCount() ? child(m_list->TopItem() + row) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        // An empty list has index -1, for which child() returns null.
        return m_list && m_list->grid()->hasFocus() ? child(m_list->ItemIndex()) : nullptr;
    }

private:
    QPointer<TVirtualListBox> m_list;
    mutable QHash<int, QAccessible::Id> m_items;
};

// The class name is ignored because the grid declares no Q_OBJECT and so reports itself as a plain
// QWidget. It is known by its parent instead, and the comparison with grid() leaves out the scroll
// bar, a child of the same control. A null result lets Qt go on to other factories.
QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *list = qobject_cast<TVirtualListBox *>(object->parent());
    if (list && list->grid() == object)
        return new ListAccessible(static_cast<QWidget *>(object), list);
    return nullptr;
}

} // namespace

void installVirtualListAccessibility()
{
    // Further calls do nothing, so each window that shows such lists may call this.
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(factory); });
}

} // namespace nv::player
