/*
 * Fills an icon list with small previews of a folder's pictures and reports the chosen one by its
 * full path. The path travels in each item's user data: fill() stores it there, and the signals,
 * files() and fileAt() read it back. Return and Enter are caught by an event filter, so they take
 * the same way as a double click.
 */
#include "poster/core/gui/thumblist.h"

#include "common/platform/paths.h"
#include "poster/core/templates.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QImageReader>

namespace nv::poster {
namespace {

class ReturnFilter final : public QObject
{
public:
    ReturnFilter(QObject *parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_action();
                // The key stops here, so the view does not also run its own activation for it.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

} // namespace

void onReturn(QAbstractItemView *view, std::function<void()> action)
{
    // The view owns the filter, so the action lives as long as the view and may refer to it.
    view->installEventFilter(new ReturnFilter(view, std::move(action)));
}


TThumbnailList::TThumbnailList(QWidget *parent) : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setIconSize(QSize(64, 64));
    setGridSize(QSize(70, 70));
    setSpacing(0);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        Q_EMIT fileDoubleClicked(item->data(Qt::UserRole).toString());
    });
    // Return on the chosen picture does what a double click does (not the desktop's activation,
    // which may be a single click).
    onReturn(this, [this] {
        // An empty list has no current item; Return then does nothing.
        if (QListWidgetItem *item = currentItem())
            Q_EMIT fileDoubleClicked(item->data(Qt::UserRole).toString());
    });
}

void TThumbnailList::fill(const QString &mask)
{
    clear();
    // Only the folder of the mask is used: "FOTOS\*.*" gives "FOTOS\". The resolved form serves to
    // read the disk, while the items keep the mask's own form.
    const QString folder = paths::extractFilePath(mask);
    QDir dir(paths::resolve(folder));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
        if (!IsListedPicture(name))
            continue;
        QImageReader reader(dir.filePath(name));
        const QSize size = reader.size();
        // Set before read(), so the image comes out small at once: 1600 x 1200 becomes 64 x 48. If
        // the size is not known beforehand, the picture is read whole.
        if (size.isValid())
            reader.setScaledSize(size.scaled(64, 64, Qt::KeepAspectRatio));
        const QImage thumb = reader.read();
        // A picture that cannot be read still gets its item, with an empty icon.
        auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(thumb)), QString(), this);
        item->setData(Qt::UserRole, folder + name);
        item->setToolTip(name);
        // A picture with no text: screen readers name it by its file, without the extension.
        item->setData(Qt::AccessibleTextRole, QFileInfo(name).completeBaseName());
    }
}

QStringList TThumbnailList::files() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << item(i)->data(Qt::UserRole).toString();
    return out;
}

QString TThumbnailList::fileAt(int row) const
{
    const QListWidgetItem *it = item(row);
    // A row outside the list has no item and gives an empty string.
    return it ? it->data(Qt::UserRole).toString() : QString();
}

} // namespace nv::poster
