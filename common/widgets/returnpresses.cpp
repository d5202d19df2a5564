/*
 * Makes Return and Enter click a push button through an event filter installed on that button.
 */
#include "common/widgets/returnpresses.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace nv {
namespace {

class ReturnPresses final : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (auto *b = qobject_cast<QPushButton *>(watched)) {
                    b->click();
                    // Swallows the key, so neither the button nor its parents handle it again.
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void pressedByReturn(QPushButton *button)
{
    // The button is the filter's parent and deletes it.
    button->installEventFilter(new ReturnPresses(button));
}

} // namespace nv
