/*
 * Lays out the design panels beside the editor and tracks which are open. Clicking a panel's bar
 * toggles its content, and opening it emits popped without changing its height, so the receiver
 * must give it room. The channel starts as a narrow bar with its stack hidden, and a click widens
 * it for good. Its resized signal lets a listener share the height out again.
 */
#include "poster/core/gui/sidechannel.h"

#include "common/widgets/returnpresses.h"
#include "poster/core/gui/navy.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace nv::poster {

TCollapsiblePanel::TCollapsiblePanel(const QString &caption, QWidget *content, QWidget *parent)
    : QWidget(parent), m_bar(new QPushButton(caption, this)), m_content(content)
{
    m_bar->setFixedHeight(closedHeight());
    // The focus shows clearly on the dark bar; open or closed is the button's checked state, which a
    // screen reader says.
    m_bar->setStyleSheet(QStringLiteral(
        "QPushButton { background: %1; color: white; border: 0; text-align: left;"
        " padding-left: 6px; font: bold 11px Tahoma; }"
        "QPushButton:focus { background: rgb(255,204,0); color: %1; }").arg(cssColor(kNavy)));
    // A click flips the checked state by itself; popOpen and pushClosed set it again so that it
    // also agrees with m_open when they are called from code.
    m_bar->setCheckable(true);
    pressedByReturn(m_bar);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_content, 1);
    m_content->hide();
    setFixedHeight(closedHeight());
    connect(m_bar, &QPushButton::clicked, this, [this] {
        if (m_open)
            pushClosed();
        else
            popOpen();
    });
}

int TCollapsiblePanel::closedHeight()
{
    return 22;
}

void TCollapsiblePanel::popOpen()
{
    // The state is set before the signal, so a receiver already sees this panel as open. Calling
    // it on an open panel emits popped again.
    m_open = true;
    m_bar->setChecked(true);
    m_content->show();
    Q_EMIT popped(this);
}

void TCollapsiblePanel::pushClosed()
{
    m_open = false;
    m_bar->setChecked(false);
    m_content->hide();
    // Undoes whatever height the panel was given while open.
    setFixedHeight(closedHeight());
}

TSideChannel::TSideChannel(QWidget *parent)
    : QWidget(parent), m_stack(new QWidget(this)), m_sideBar(new QPushButton(this))
{
    m_sideBar->setObjectName(QStringLiteral("barraLateral"));
    m_sideBar->setFixedWidth(10);
    m_sideBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding); // the whole height
    m_sideBar->setToolTip(QStringLiteral(u"Paneles de diseño"));
    m_sideBar->setAccessibleName(QStringLiteral(u"Paneles de diseño"));
    m_sideBar->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 0; }"
                                            "QPushButton:focus { background: rgb(255,204,0); }").arg(cssColor(kNavy)));
    pressedByReturn(m_sideBar);
    auto *stack = new QVBoxLayout(m_stack);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    // This trailing stretch takes the spare height and keeps the panels packed at the top.
    stack->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sideBar);
    layout->addWidget(m_stack, 1);
    m_stack->hide();
    setFixedWidth(10);
    connect(m_sideBar, &QPushButton::clicked, this, &TSideChannel::open);
}

void TSideChannel::addPanel(TCollapsiblePanel *panel)
{
    // The constructor installed a QVBoxLayout, so the cast holds. Inserting at count - 1 keeps the
    // stretch last: with two panels the count is 3 and the new one goes to index 2.
    auto *stack = static_cast<QVBoxLayout *>(m_stack->layout());
    stack->insertWidget(stack->count() - 1, panel);
    m_panels << panel;
}

void TSideChannel::open()
{
    if (m_open)
        return;
    m_open = true; // and kept open
    m_stack->show();
    // The bar keeps its 10 pixels, which leaves 164 for the stack.
    setFixedWidth(174);
}

int TSideChannel::clientHeight() const
{
    return height();
}

void TSideChannel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Q_EMIT resized();
}

} // namespace nv::poster
