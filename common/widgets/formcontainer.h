#pragma once

#include "common/widgets/transitions.h"

#include <QPointer>
#include <QWidget>

namespace nv {

// Holds one embedded form at a time over its whole client area. A new form is created inside
// it (not shown), then shown with a transition that uncovers it over the old one; the old form
// is destroyed at once, so two forms never outlive a switch.
class TFormContainer final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormContainer)

public:
    explicit TFormContainer(QWidget *parent = nullptr);

    // Creates a form of class F inside the container, hidden.
    template <class F, class... Args>
    F *CreateForm(Args &&...args)
    {
        auto *form = new F(this, std::forward<Args>(args)...);
        embed(form);
        return form;
    }

    // Shows an embedded form with the transition (none: at once) and destroys the previous one.
    void ShowForm(QWidget *form, Transition *transition);
    QWidget *ActiveForm() const { return m_active; }
    bool isTransitionRunning() const { return m_running && m_running->isRunning(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void embed(QWidget *form);

    QPointer<QWidget> m_active;
    QPointer<Transition> m_running;
};

} // namespace nv
