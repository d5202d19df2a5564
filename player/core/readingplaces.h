#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace nv::player {

// Where the reader left each part of a book: the chapter, sub-part and scroll position of each
// part, the slide of each series, the gallery's topic and page. Kept per user and book in the
// user's state folder, written shortly after each change (so a crash loses at most that moment),
// forgotten when the book's lists have changed since.
class TReadingPlaces final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TReadingPlaces)

public:
    // The file for a book: below $XDG_STATE_HOME (~/.local/state), one per book.
    static QString defaultFile(const QString &contentFolder);

    TReadingPlaces(QString contentFolder, QString file, QObject *parent = nullptr);
    ~TReadingPlaces() override; // writes what is pending

    struct Chapter
    {
        int chapter = 1;
        int subPart = 1;
        double scroll = 0; // how far down the text, 0 to 1: the same place at any text size
    };
    std::optional<Chapter> chapterPlace(const QString &part) const;
    void setChapterPlace(const QString &part, const Chapter &place);
    void setChapterScroll(const QString &part, double scroll);
    // 0 when none is kept.
    int slide(const QString &series) const;
    void setSlide(const QString &series, int slide);
    struct Gallery
    {
        QString topic;
        int offset = 0;
    };
    std::optional<Gallery> galleryPlace() const;
    void setGalleryPlace(const Gallery &place);

    // Writes now what is pending.
    void flush();

private:
    QString signature() const;
    void changed();

    QString m_folder;
    QString m_file;
    QJsonObject m_data;
    QTimer m_write;
};

} // namespace nv::player
