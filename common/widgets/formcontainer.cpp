#include "common/widgets/formcontainer.h"

namespace nv {

TFormContainer::TFormContainer(QWidget *parent) : QWidget(parent) {}

void TFormContainer::embed(QWidget *form)
{
    form->setWindowFlags(Qt::Widget);
    form->setParent(this);
    form->hide();
}

void TFormContainer::ShowForm(QWidget *form, Transition *transition)
{
    // A switch during a running transition first ends that one.
    if (m_running)
        m_running->finishNow();
    const QImage before = transition ? grabImage(this) : QImage();

    QWidget *old = m_active;
    if (form->parentWidget() != this)
        embed(form);
    form->setGeometry(rect());
    form->show();
    form->raise();
    m_active = form;
    // The keyboard goes to the screen's own first control (its movie, the safe answer): Tab and
    // Return work without a click first.
    if (form->focusProxy())
        form->setFocus(Qt::OtherFocusReason);
    if (old && old != form) {
        old->hide();
        old->deleteLater();
    }
    if (transition) {
        m_running = transition;
        transition->run(this, rect(), before, grabImage(this));
    }
}

void TFormContainer::resizeEvent(QResizeEvent *event)
{
    if (m_active)
        m_active->setGeometry(rect());
    QWidget::resizeEvent(event);
}

} // namespace nv
