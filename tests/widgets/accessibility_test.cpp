/*
 * Checks the widgets as assistive tools and keyboard users meet them. The first test reads names,
 * roles and states through Qt's accessibility interfaces and presses buttons through their action
 * interface. The second sends real key and mouse events and follows the focus and the click
 * signals. Within each test the steps build on one another, so click counts and focus carry over
 * from earlier lines.
 */
#include "common/widgets/nvbutton.h"
#include "common/widgets/nvpanel.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace nv;

namespace {

QAccessibleInterface *accessible(QObject *o)
{
    // Qt keeps and owns the interface, so callers must not delete it.
    return QAccessible::queryAccessibleInterface(o);
}

} // namespace

TEST(WidgetAccessibility, NamesRolesStatesAndThePressAction)
{
    QWidget window;
    auto *yes = new TNVButton(&window);
    // The ampersand marks the accelerator key and must not show up in the accessible name, which
    // is expected to be "Sí".
    yes->setCaption(QStringLiteral("&Sí"));
    auto *back = new TNVButton(&window); // a picture with no text: named by its hint
    back->setOptions(back->options() | TNVButton::boIconOnly);
    back->setToolTip(QStringLiteral("Volver"));
    auto *toggle = new TNVButton(&window);
    toggle->setCaption(QStringLiteral("Negrita"));
    // A group index together with AllowAllUp makes a group of one that can go down and up again,
    // hence the check box role expected below.
    toggle->setGroupIndex(1);
    toggle->setAllowAllUp(true);
    auto *label = new TNvLabel(&window);
    label->Caption = QStringLiteral(u"¿Desea salir?");
    auto *panel = new TNVPanel(&window);
    panel->Caption = QStringLiteral("Índice");
    window.show();

    const struct
    {
        QObject *object;
        QAccessible::Role role;
        QString name;
    } cases[] = {{yes, QAccessible::Button, QStringLiteral(u"Sí")},
                 {back, QAccessible::Button, QStringLiteral("Volver")},
                 {toggle, QAccessible::CheckBox, QStringLiteral("Negrita")},
                 {label, QAccessible::StaticText, QStringLiteral(u"¿Desea salir?")},
                 {panel, QAccessible::Pane, QStringLiteral(u"Índice")}};
    for (const auto &c : cases) {
        QAccessibleInterface *a = accessible(c.object);
        // Stops the test here, as the next lines would dereference a null pointer.
        ASSERT_NE(a, nullptr) << qPrintable(c.name);
        EXPECT_EQ(a->role(), c.role) << qPrintable(c.name);
        EXPECT_EQ(a->text(QAccessible::Name), c.name);
    }

    // The press action clicks; a toggle's state follows it; a disabled button offers none.
    QSignalSpy clicks(yes, &TNVButton::clicked);
    QAccessibleActionInterface *action = accessible(yes)->actionInterface();
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
    action->doAction(QAccessibleActionInterface::pressAction());
    // Waiting with the event loop running accepts a click that comes after doAction() has
    // returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks.count() == 1; }));
    accessible(toggle)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return toggle->Down(); }));
    EXPECT_TRUE(accessible(toggle)->state().checked);
    yes->setEnabled(false);
    EXPECT_TRUE(accessible(yes)->state().disabled);
    EXPECT_TRUE(accessible(yes)->actionInterface()->actionNames().isEmpty());
    // One not shown (a panel's unused row) is no place for the keyboard.
    EXPECT_TRUE(accessible(back)->state().focusable || back->focusPolicy() == Qt::NoFocus);
    // Hiding the button must take away its focusable state, whatever its focus policy is.
    back->hide();
    EXPECT_FALSE(accessible(back)->state().focusable);
}

TEST(WidgetAccessibility, TabReachesTheButtonsAndReturnOrSpacePressesThem)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit;
    auto *first = new TNVButton;
    first->setCaption(QStringLiteral("Primera"));
    auto *second = new TNVButton;
    second->setCaption(QStringLiteral("Segunda"));
    // The list type is spelled out because the pointers have different types. The order of adding
    // is also the Tab order the test relies on.
    for (QWidget *w : std::initializer_list<QWidget *>{field, first, second})
        layout->addWidget(w);
    window.show();
    // hasFocus() is true only in the active window, so the checks below depend on this.
    QApplication::setActiveWindow(&window);
    field->setFocus();
    QSignalSpy firstClicks(first, &TNVButton::clicked), secondClicks(second, &TNVButton::clicked);

    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_TRUE(first->hasFocus());
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(firstClicks.count(), 1);
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Space);
    EXPECT_EQ(secondClicks.count(), 1);
    QTest::keyClick(second, Qt::Key_Backtab);
    EXPECT_TRUE(first->hasFocus());

    // A click leaves the focus where it was (the editing area, the movie).
    field->setFocus();
    // The focus was on the first button and has just been put back in the field, so a button that
    // took it on a click would be noticed. The count reaches 2 because Space already pressed this
    // button once.
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(secondClicks.count(), 2);
}
