#include "player/viewers/virtuallist.h"
#include "player/viewers/virtuallistaccess.h"

#include <QAccessible>
#include <QImage>
#include <QScrollBar>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace nv::player;

namespace {

// A list of `count` lines in default drawing, with a 12-pixel font (rows of 18) and `rows` rows.
std::unique_ptr<TVirtualListBox> makeList(int count, int rows)
{
    auto list = std::make_unique<TVirtualListBox>();
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    list->setFont(f);
    list->setDefaultDrawing(true);
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("Elemento %1").arg(i);
    list->setList(lines);
    list->resize(200, rows * 18 + 5);
    list->show();
    return list;
}

int scroll(TVirtualListBox &list, TVirtualListBox::ScrollCode code, int position = 0)
{
    list.Scroll(code, position);
    return position;
}

} // namespace

TEST(VirtualList, RowsFromTheFontAndTheHeight)
{
    TVirtualListBox list;
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    list.setFont(f);
    list.resize(399, 230);
    EXPECT_EQ(list.RowHeight(), 18);
    EXPECT_EQ(list.RowCount(), 12);
    EXPECT_EQ(list.ItemIndex(), -1); // nothing in it
    int position = 7;
    list.Scroll(TVirtualListBox::scBottom, position); // an empty list does not move
    EXPECT_EQ(position, 7);
    EXPECT_EQ(TVirtualListBox().size(), QSize(100, 100));
}

TEST(VirtualList, ScrollCodesAndKeys)
{
    const struct
    {
        const char *name;
        int count;
        std::function<int(TVirtualListBox &)> act; // returns the position reported, or -1
        int top, row, position;
    } cases[] = {
        {"End on 100 items in 10 rows", 100, [](TVirtualListBox &l) { return scroll(l, TVirtualListBox::scBottom); }, 90, 9, 100},
        {"thumb to the end", 100, [](TVirtualListBox &l) { return scroll(l, TVirtualListBox::scPosition, 100); }, 89, 0, 100},
        {"thumb on 5 items selects that row", 5, [](TVirtualListBox &l) { return scroll(l, TVirtualListBox::scPosition, 3); }, 0, 3, 3},
        {"page down from the top", 100, [](TVirtualListBox &l) { return scroll(l, TVirtualListBox::scPageDown); }, 0, 9, 18},
        {"two pages down", 100,
         [](TVirtualListBox &l) {
             scroll(l, TVirtualListBox::scPageDown);
             return scroll(l, TVirtualListBox::scPageDown);
         },
         9, 9, 27},
        {"line down on the last item", 5,
         [](TVirtualListBox &l) {
             scroll(l, TVirtualListBox::scBottom);
             return scroll(l, TVirtualListBox::scLineDown, -1);
         },
         0, 4, -1},
        {"line down at the end of 100", 100,
         [](TVirtualListBox &l) {
             scroll(l, TVirtualListBox::scBottom);
             return scroll(l, TVirtualListBox::scLineDown);
         },
         90, 9, 100},
        {"line up from the top", 100, [](TVirtualListBox &l) { return scroll(l, TVirtualListBox::scLineUp); }, 0, 0, -1},
        {"Home after End", 100,
         [](TVirtualListBox &l) {
             scroll(l, TVirtualListBox::scBottom);
             return scroll(l, TVirtualListBox::scTop, 55);
         },
         0, 0, 0},
        {"End key sent to the control", 100,
         [](TVirtualListBox &l) {
             l.sendKeyDown(Qt::Key_End);
             return l.scrollBar()->value();
         },
         90, 9, 100},
        {"Page Down then Up keys", 100,
         [](TVirtualListBox &l) {
             l.sendKeyDown(Qt::Key_PageDown);
             l.sendKeyDown(Qt::Key_PageDown);
             l.sendKeyDown(Qt::Key_PageUp);
             return l.scrollBar()->value();
         },
         9, 0, 0},
    };
    for (const auto &c : cases) {
        auto list = makeList(c.count, 10);
        ASSERT_EQ(list->RowCount(), 10);
        const int position = c.act(*list);
        EXPECT_EQ(list->TopItem(), c.top) << c.name;
        EXPECT_EQ(list->CurrentRow(), c.row) << c.name;
        EXPECT_EQ(list->ItemIndex(), c.top + c.row) << c.name;
        EXPECT_EQ(position, c.position) << c.name;
    }
}

TEST(VirtualList, ClickNotifications)
{
    auto list = makeList(50, 10);
    QSignalSpy clicks(list.get(), &TVirtualListBox::clicked);
    list->ShowItemAtTop(0);
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_EQ(list->ItemIndex(), 0);
    list->ShowItemAtTop(20);
    EXPECT_EQ(list->TopItem(), 20);
    EXPECT_EQ(clicks.size(), 2);
    for (int bad : {-1, 51})
        list->ShowItemAtTop(bad);
    EXPECT_EQ(clicks.size(), 2);
    EXPECT_EQ(list->TopItem(), 20);
    // A line down within the rows is one click; a page down that also moves the top is one.
    scroll(*list, TVirtualListBox::scLineDown);
    EXPECT_EQ(clicks.size(), 3);
    scroll(*list, TVirtualListBox::scPageDown);
    EXPECT_EQ(clicks.size(), 4);
    EXPECT_EQ(list->TopItem(), 21);
    // End from the last row moves only the top: no click; Home moves the row: a click.
    scroll(*list, TVirtualListBox::scBottom);
    EXPECT_EQ(clicks.size(), 4);
    scroll(*list, TVirtualListBox::scTop);
    EXPECT_EQ(clicks.size(), 5);
    // Nothing fires for a row without an item.
    auto shortList = makeList(3, 10);
    QSignalSpy none(shortList.get(), &TVirtualListBox::clicked);
    scroll(*shortList, TVirtualListBox::scPosition, 7);
    EXPECT_EQ(shortList->ItemIndex(), 7);
    shortList->ShowItemAtTop(3);
    EXPECT_EQ(none.size(), 0);
}

TEST(VirtualList, EdgesOfTheArithmetic)
{
    // As many items as rows: the thumb leaves the first item at the top.
    auto full = makeList(10, 10);
    scroll(*full, TVirtualListBox::scPosition, 7);
    EXPECT_EQ(full->TopItem(), 0);
    // The bar's range in owner drawing: the count up to 32768, 1000 above; a negative count
    // changes nothing else.
    TVirtualListBox owner;
    for (const auto &[count, maximum] : {std::pair{500, 500}, std::pair{32768, 32768}, std::pair{32769, 1000}, std::pair{-3, 1000}}) {
        owner.setItems(count);
        EXPECT_EQ(owner.scrollBar()->maximum(), maximum) << count;
    }
    EXPECT_EQ(owner.ItemIndex(), -1);
    // In default drawing the bar follows the list, so it can be used before any key.
    auto list = makeList(300, 10);
    EXPECT_EQ(list->scrollBar()->maximum(), 300);
    // Each key reaches the owner once; the navigation keys are not passed on.
    QList<int> keys;
    list->OnKeyDown = [&](QKeyEvent *e) {
        keys << e->key();
        return false;
    };
    list->grid()->setFocus();
    QTest::keyClick(list->grid(), Qt::Key_A);
    QTest::keyClick(list->grid(), Qt::Key_Down);
    EXPECT_EQ(keys, QList<int>({Qt::Key_A, Qt::Key_Down}));
    EXPECT_EQ(list->ItemIndex(), 1);
}

TEST(VirtualList, PaintsOnlyTheVisibleRows)
{
    // Owner drawing of a million items: the count alone, the bar's range capped at 1000.
    TVirtualListBox list;
    list.resize(200, 10 * 22);
    QList<int> drawn;
    list.OnDrawItem = [&](QPainter &, int index, const QRect &, TVirtualDrawState) { drawn << index; };
    list.setItems(1000000);
    EXPECT_EQ(list.scrollBar()->maximum(), 1000);
    list.show();
    scroll(list, TVirtualListBox::scBottom);
    drawn.clear();
    (void)list.grid()->grab();
    EXPECT_LE(drawn.size(), list.RowCount());
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_EQ(drawn.back(), 999999);
    const int position = scroll(list, TVirtualListBox::scPageUp);
    EXPECT_EQ(position, int(qint64(list.TopItem() + list.CurrentRow() - list.RowCount() - 1) * 1000 / 1000000));

    // Default drawing: the selected row in the selection's colours, the others in the list's.
    auto text = makeList(20, 10);
    text->setColor(QColor(192, 192, 192));
    text->setSelectedBrush(QColor(255, 182, 85));
    text->setSelectedPen(QPen(QColor(0, 0, 128)));
    text->sendKeyDown(Qt::Key_Down);
    text->sendKeyDown(Qt::Key_Down);
    ASSERT_EQ(text->ItemIndex(), 2);
    const QImage shot = text->grid()->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(150, 2 * 18 + 9)), QColor(255, 182, 85));
    EXPECT_EQ(QColor(shot.pixel(150, 2 * 18)), QColor(0, 0, 128)); // its frame
    EXPECT_EQ(QColor(shot.pixel(150, 4 * 18 + 9)), QColor(192, 192, 192));
}

// With the accessibility bridge on (a display and a private accessibility bus: see CMakeLists).
TEST(VirtualList, ScreenReadersHearItsItems)
{
    // The bridge turns on once it has reached the accessibility bus.
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") ||
        !QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000))
        GTEST_SKIP() << "no accessibility bridge: run on a display with the accessibility bus";
    static QList<std::pair<QAccessible::Event, int>> events;
    events.clear();
    QAccessible::installUpdateHandler([](QAccessibleEvent *e) { events.push_back({e->type(), e->child()}); });
    installVirtualListAccessibility();
    auto list = makeList(20, 10);
    list->setAccessibleName(QStringLiteral(u"Índice de términos"));
    list->activateWindow();
    list->grid()->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list.get()));
    ASSERT_TRUE(list->grid()->hasFocus());

    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(list->grid());
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->role(), QAccessible::List);
    EXPECT_EQ(grid->text(QAccessible::Name), QStringLiteral(u"Índice de términos"));
    EXPECT_EQ(grid->childCount(), 20);
    QAccessibleInterface *third = grid->child(3);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->role(), QAccessible::ListItem);
    EXPECT_EQ(third->text(QAccessible::Name), QStringLiteral("Elemento 3"));
    EXPECT_EQ(grid->indexOfChild(third), 3);
    EXPECT_EQ(third->parent(), grid);
    EXPECT_EQ(grid->child(3), third); // made once
    EXPECT_TRUE(grid->child(0)->state().selected);
    EXPECT_TRUE(grid->child(0)->state().focused);
    EXPECT_TRUE(grid->child(15)->state().invisible); // below the ten rows
    const QRect row = third->rect();
    EXPECT_EQ(row.height(), 18);
    EXPECT_EQ(grid->childAt(row.center().x(), row.center().y()), third);

    // A key moves the keyboard to the next item, and the reader is told which.
    events.clear();
    QTest::keyClick(list->grid(), Qt::Key_Down);
    ASSERT_EQ(list->ItemIndex(), 1);
    EXPECT_TRUE(events.contains(std::pair{QAccessible::Focus, 1}));
    EXPECT_TRUE(grid->child(1)->state().focused);
    EXPECT_FALSE(grid->child(0)->state().selected);
    EXPECT_EQ(grid->focusChild(), grid->child(1));

    // Fewer items: those beyond are gone; an owner-drawn list names its items itself.
    QAccessibleInterface *last = grid->child(19);
    list->setList({QStringLiteral("uno"), QStringLiteral("dos")});
    EXPECT_FALSE(last->isValid());
    EXPECT_EQ(grid->childCount(), 2);
    EXPECT_EQ(grid->child(19), nullptr);
    EXPECT_EQ(grid->child(1)->text(QAccessible::Name), QStringLiteral("dos"));
    list->setDefaultDrawing(false);
    list->setItems(5);
    list->ItemText = [](int i) { return QStringLiteral("Foto %1").arg(i + 1); };
    EXPECT_EQ(grid->child(4)->text(QAccessible::Name), QStringLiteral("Foto 5"));

    QAccessible::installUpdateHandler(nullptr);
}
