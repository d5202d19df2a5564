#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace nv::player {

// One place of the book a search can lead to: a sub-part of a chapter, a part's index page, or
// a term of the gallery.
struct BookPlace
{
    enum class Kind { SubPart, Index, Term };
    Kind kind = Kind::SubPart;
    QString part;         // "P1", "P2" (sub-parts and index pages)
    int chapter = 0;      // 1-based
    int subPart = 0;      // 1-based within the chapter
    QString section;      // the chapter's section in conf.ini
    QString chapterTitle; // the chapter's button caption
    QString title;        // the sub-part's caption, "Indice General" or the term
    QString file;         // the file as the player composes its path (a term: GALERIA.NVT)
    // Where it is, as a reader says it: "Primera parte · Huesos · El fémur".
    QString where() const;
};

// Every place of the book below a content folder, in reading order: both parts' sub-parts as
// DAT\MAN\conf.ini lists them, their index pages, the gallery's terms.
QList<BookPlace> BookPlaces(const QString &contentFolder);

// The text of an HTML page as a reader sees it: in its own code page (a meta charset, else
// Windows-1252), without markup, scripts, styles or comments, entities decoded, blanks folded.
QString PageText(const QByteArray &html);

// Lower case without accents, one character for one ("Fémur" -> "femur"), so positions match; an
// "ñ" stays an "ñ" ("año" is not "ano").
QString FoldForSearch(const QString &text);

// A match: the place, a line of context around the first match with the match at
// [matchStart, matchStart + matchLength), and the words as the text spells them.
struct BookHit
{
    BookPlace place;
    QString context;
    int matchStart = 0;
    int matchLength = 0;
    QString matched;
    int occurrence = 0; // how many times `matched` (any letter case) appears in the page before it
};

// The book's full-text index (SQLite's FTS5 with Snowball's Spanish stemmer, accents and case
// ignored), kept in a file of its own. Built once and again whenever the book's files change.
class TBookIndex final
{
public:
    // The file of a book's index: below the user's cache folder, one per book.
    static QString defaultFolder(const QString &contentFolder);

    TBookIndex(QString contentFolder, QString indexFile);
    ~TBookIndex();
    TBookIndex(const TBookIndex &) = delete;
    TBookIndex &operator=(const TBookIndex &) = delete;

    // Whether the index in the folder is the one of the book's files as they are now.
    bool upToDate() const;
    // Builds it anew (in a file beside, put in place when complete); `progress` hears how many
    // of how many places are done, and stops the build by answering false. Safe to run on another
    // thread than the searches. Raises an error in Spanish naming what failed (or that it stopped).
    void build(const std::function<bool(int done, int total)> &progress = {});
    // Words in any order, a phrase in double quotes; the best first. An error in Spanish when the
    // index cannot be read.
    QList<BookHit> search(const QString &query, int maxHits = 50) const;

private:
    QString signature() const;
    QString m_folder;
    QString m_index;
};

} // namespace nv::player
