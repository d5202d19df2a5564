#pragma once

#include <functional>

#include <QListWidget>

class QAbstractItemView;

namespace nv::poster {

// Return or Enter on a list runs `action` (what its double click does), whatever the desktop's
// activation is (it may be a single click).
void onReturn(QAbstractItemView *view, std::function<void()> action);

// A list of picture previews, two columns of 64-pixel thumbnails without captions, filled from
// a file mask ("<folder>\*.*"); it keeps only the picture kinds the editor lists and remembers
// each one's full path (the mask's folder + name).
class TThumbnailList final : public QListWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TThumbnailList)

public:
    explicit TThumbnailList(QWidget *parent = nullptr);

    void fill(const QString &mask);
    // Full paths, in list order.
    QStringList files() const;
    QString fileAt(int row) const;

Q_SIGNALS:
    // A thumbnail was double-clicked: its file's full path.
    void fileDoubleClicked(const QString &path);
};

} // namespace nv::poster
