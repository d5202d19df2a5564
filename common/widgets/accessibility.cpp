/*
 * Gives Qt's accessibility layer an answer for the painted buttons, panels and labels, and helps
 * with keyboard focus and colour contrast. Qt calls factory() when it first needs an object's
 * interface; the class tests come first there, then the pane marks left by hearAsPane() and
 * hearClassAsPane(). Qt keeps the interface it gets, so a mark must be in place before that first
 * query. The button's interface reads name and state from the live widget and sends presses back
 * through the event queue.
 */
#include "common/widgets/accessibility.h"

#include "common/widgets/nvbutton.h"
#include "common/widgets/nvpanel.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QPainter>
#include <QSet>

#include <cmath>
#include <mutex>

namespace nv {
namespace {

// A name for a control: what the program set, else its caption, else its hint.
QString nameOf(const QWidget *w, const QString &caption)
{
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    // simplified() makes a caption of blanks empty, so the hint steps in; "&Abrir " gives "Abrir".
    const QString plain = TNVButton::stripAccelerator(caption).simplified();
    return plain.isEmpty() ? w->toolTip() : plain;
}

// Set by hearAsPane(), read by factory(); as a dynamic property it goes away with its widget.
constexpr char kPane[] = "nvHeardAsPane";

QSet<QString> &paneClasses()
{
    static QSet<QString> classes;
    return classes;
}

class ButtonAccessible final : public QAccessibleWidget
{
public:
    // The role is fixed here, from GroupIndex at the first query, while state() reads the index
    // anew: give a button its group before it is asked about.
    explicit ButtonAccessible(TNVButton *button)
        : QAccessibleWidget(button, toggles(button) ? QAccessible::CheckBox : QAccessible::Button)
    {
        addControllingSignal(QStringLiteral("clicked()"));
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return nameOf(button(), button()->Caption());
        if (t == QAccessible::Description && !button()->toolTip().isEmpty() &&
            button()->toolTip() != text(QAccessible::Name))
            return button()->toolTip();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // A button not shown (a panel's unused rows) is no place for the keyboard.
        s.focusable = button()->focusPolicy() != Qt::NoFocus && button()->isEnabled() && button()->isVisible();
        s.pressed = button()->isPressed() || button()->Down();
        if (toggles(button())) {
            s.checkable = true;
            s.checked = button()->Down();
        }
        s.hasPopup = button()->DropDownMenu() != nullptr;
        return s;
    }

    QStringList actionNames() const override
    {
        return button()->isEnabled() ? QStringList{pressAction()} : QStringList();
    }

    // The toggle name means the same press. The queued call is dropped if the button is destroyed
    // first, and accelerate() checks enabled and visible when it runs.
    void doAction(const QString &name) override
    {
        // After the reply: a press that opens a modal dialog would keep the screen reader
        // waiting for its answer until the dialog closed.
        if (name == pressAction() || name == toggleAction())
            QMetaObject::invokeMethod(button(), &TNVButton::press, Qt::QueuedConnection);
    }

private:
    TNVButton *button() const { return static_cast<TNVButton *>(widget()); }
    static bool toggles(const TNVButton *b) { return b->GroupIndex() != 0; }
};

class PanelAccessible final : public QAccessibleWidget
{
public:
    explicit PanelAccessible(TNVPanel *panel) : QAccessibleWidget(panel, QAccessible::Pane) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return nameOf(widget(), static_cast<TNVPanel *>(widget())->Caption);
        return QAccessibleWidget::text(t);
    }
};

class LabelAccessible final : public QAccessibleWidget
{
public:
    explicit LabelAccessible(TNvLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return nameOf(widget(), static_cast<TNvLabel *>(widget())->Caption);
        return QAccessibleWidget::text(t);
    }
};

// Qt tries the object's own class name, then those of its base classes, so a listed class can also
// cover its subclasses. Null leaves the object to Qt's other factories.
QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (auto *button = qobject_cast<TNVButton *>(object))
        return new ButtonAccessible(button);
    if (auto *panel = qobject_cast<TNVPanel *>(object))
        return new PanelAccessible(panel);
    if (auto *label = qobject_cast<TNvLabel *>(object))
        return new LabelAccessible(label);
    if (object->property(kPane).toBool() || paneClasses().contains(className))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Pane);
    return nullptr;
}

} // namespace

void hearAsPane(QWidget *container)
{
    installWidgetAccessibility();
    container->setProperty(kPane, true);
}

void hearClassAsPane(const char *className)
{
    installWidgetAccessibility();
    paneClasses().insert(QString::fromLatin1(className));
}

void installWidgetAccessibility()
{
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(factory); });
}

void drawFocusRing(QPainter &painter, const QWidget &widget)
{
    // Two rings, light over dark, so it shows on any of the book's pictures.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    // In a 50 x 40 widget the inner ring runs from (2, 2) to (47, 37) and the outer one from (1,
    // 1) to (48, 38), so the outermost pixel stays free on all sides.
    const QRect r = widget.rect().adjusted(2, 2, -3, -3);
    painter.setPen(QPen(QColor(20, 20, 20), 1, Qt::SolidLine));
    painter.drawRect(r.adjusted(-1, -1, 1, 1));
    painter.setPen(QPen(QColor(255, 220, 90), 1, Qt::DotLine));
    painter.drawRect(r);
    painter.restore();
}

namespace {

// Undoes the sRGB curve: values up to 10 (10 / 255 = 0.039) take the straight part, higher ones
// the power.
double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.red()) + 0.7152 * channel(rgb.green()) + 0.0722 * channel(rgb.blue());
}

} // namespace

void announceComboValue(QComboBox *box)
{
    // The first call covers the entry already chosen, as the signal tells only later changes. The
    // box is also the connection's context, so the lambda ends with it.
    const auto say = [box] { box->setAccessibleDescription(box->currentText()); };
    say();
    QObject::connect(box, &QComboBox::currentTextChanged, box, say);
}

// The lighter colour goes on top, so the order of the two is free: white and black give 1.05 /
// 0.05 = 21, equal colours 1.
double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace nv
