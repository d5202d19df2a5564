/*
 * Builds and searches a full-text index of a book's pages and gallery terms, kept in one SQLite
 * file with an FTS5 table. BookPlaces lists what can be found; build stores each place as JSON
 * beside its plain text, and search turns the reader's words into a query and cuts a context
 * around the first match. Pages, queries and the locating of the match share stemOf, so they must
 * split and stem words alike. signature ties an index to its source files and stemmer; upToDate
 * compares it, but search does not, so a caller wanting current results asks upToDate first and
 * builds if needed.
 */
#include "player/core/bookindex.h"

#include "common/platform/error.h"
#include "common/platform/inifile.h"
#include "common/platform/paths.h"
#include "common/text/codepage.h"
#include "common/text/htmlentities.h"
#include "common/text/words.h"
#include "player/core/gallerylists.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cstdio>
#include <libstemmer.h>
#include <sqlite3.h>

namespace nv::player {
namespace {

const CharSet kHash{'#'};
// Part of the signature: changing it makes upToDate reject the indexes built before. Change it
// whenever the table, the JSON keys, the stemming or the text extraction changes.
constexpr char kVersion[] = "nv-book-index 2";
constexpr qint64 kMaxPage = qint64(64) << 20; // a page larger than this is not read for the index

// A file that is missing, cannot be opened or is too large reads like an empty one. The build then
// goes on, and such a page can still be found by its title.
QByteArray readBounded(const QString &path)
{
    QFile f(paths::resolve(path));
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxPage)
        return QByteArray();
    return f.readAll();
}

// 3 gives "03" and 12 gives "12", as the chapter folders are named; a number of three digits is
// kept whole.
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString partName(const QString &part)
{
    if (part.compare(QStringLiteral("P1"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Primera parte");
    if (part.compare(QStringLiteral("P2"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Segunda parte");
    return part;
}

QString placeText(const BookPlace &place, const QString &contentFolder)
{
    if (place.kind == BookPlace::Kind::Term)
        return place.title; // the term's line holds its definition: filled by the caller
    return PageText(readBounded(contentFolder + place.file));
}

// These keys and the numbers of the kinds are stored in index files, and fromJson must read the
// same ones. Changing either side calls for a new kVersion.
QJsonObject toJson(const BookPlace &p)
{
    return QJsonObject{{QStringLiteral("k"), int(p.kind)},          {QStringLiteral("p"), p.part},
                       {QStringLiteral("c"), p.chapter},            {QStringLiteral("s"), p.subPart},
                       {QStringLiteral("sec"), p.section},          {QStringLiteral("ct"), p.chapterTitle},
                       {QStringLiteral("t"), p.title},              {QStringLiteral("f"), p.file}};
}

// A key that is absent reads as 0 or as an empty string, with no error.
BookPlace fromJson(const QJsonObject &o)
{
    BookPlace p;
    p.kind = BookPlace::Kind(o.value(QStringLiteral("k")).toInt());
    p.part = o.value(QStringLiteral("p")).toString();
    p.chapter = o.value(QStringLiteral("c")).toInt();
    p.subPart = o.value(QStringLiteral("s")).toInt();
    p.section = o.value(QStringLiteral("sec")).toString();
    p.chapterTitle = o.value(QStringLiteral("ct")).toString();
    p.title = o.value(QStringLiteral("t")).toString();
    p.file = o.value(QStringLiteral("f")).toString();
    return p;
}

// The words of a text with their places, for finding what matched.
struct Word
{
    qsizetype start;
    qsizetype length;
};
// Places are counted in QChars: "f-12 a" gives (0, 1), (2, 2) and (5, 1). The rule for a word, a
// run of letters and digits, must stay that of tokenizerTokenize, or search would look for words
// the index does not hold.
QList<Word> wordsOf(const QString &text)
{
    QList<Word> words;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && !text[i].isLetterOrNumber())
            ++i;
        const qsizetype start = i;
        while (i < n && text[i].isLetterOrNumber())
            ++i;
        if (i > start)
            words.append({start, i - start});
    }
    return words;
}

// --- the index's words ---------------------------------------------------------------------
// A word as the index keeps it: lower case, without accents, reduced to its Spanish stem by
// Snowball ("Huesos" and "hueso" -> "hues", "fémur" -> "femur"). One stemmer per thread.
QByteArray stemOf(const QString &word)
{
    // A stemmer keeps its result in a buffer of its own, so threads must not share one.
    thread_local std::unique_ptr<sb_stemmer, void (*)(sb_stemmer *)> stemmer(sb_stemmer_new("spanish", "UTF_8"),
                                                                           &sb_stemmer_delete);
    const QByteArray folded = FoldForSearch(word).toUtf8();
    // Without a Spanish stemmer the folded word itself is used. The signature contains two stems,
    // so an index made in this state does not pass for one made with the stemmer.
    if (!stemmer)
        return folded;
    const sb_symbol *out = sb_stemmer_stem(stemmer.get(), reinterpret_cast<const sb_symbol *>(folded.constData()),
                                           int(folded.size()));
    // Copied, because the returned text belongs to the stemmer and the next call overwrites it.
    return out ? QByteArray(reinterpret_cast<const char *>(out), sb_stemmer_length(stemmer.get())) : folded;
}

// The tokenizer the full-text table uses for the pages and for the queries alike: words of letters
// and digits, their stems, with their byte offsets in the UTF-8 text.
struct Tokenizer
{
};

// The tokenizer has no state; the object exists only because FTS5 wants a handle to pass around
// and to delete through tokenizerDelete.
int tokenizerCreate(void *, const char **, int, Fts5Tokenizer **out)
{
    *out = reinterpret_cast<Fts5Tokenizer *>(new Tokenizer);
    return SQLITE_OK;
}

void tokenizerDelete(Fts5Tokenizer *t)
{
    delete reinterpret_cast<Tokenizer *>(t);
}

// FTS5 wants offsets in the UTF-8 bytes while the text is walked as UTF-16, so byte advances along
// with i. In "fémur a" the first word covers bytes 0 to 6, as "é" takes two, and "a" covers 7 to
// 8. The flags that tell a page from a query are ignored, so both give the same tokens.
int tokenizerTokenize(Fts5Tokenizer *, void *context, int, const char *text, int length,
                      int (*token)(void *, int, const char *, int, int, int))
{
    const QString s = QString::fromUtf8(text, length);
    qsizetype i = 0;
    int byte = 0; // the UTF-8 offset of s[i]
    // Half a surrogate pair counts 2, so that the pair adds up to the four bytes it takes in
    // UTF-8.
    const auto bytesOf = [](QChar c) { return c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : c.isSurrogate() ? 2 : 3; };
    while (i < s.size()) {
        if (!s[i].isLetterOrNumber()) {
            byte += bytesOf(s[i]);
            ++i;
            continue;
        }
        const qsizetype start = i;
        const int startByte = byte;
        while (i < s.size() && s[i].isLetterOrNumber()) {
            byte += bytesOf(s[i]);
            ++i;
        }
        const QByteArray stem = stemOf(s.mid(start, i - start));
        // Nothing is reported for an empty stem, but byte has already moved past the word, so
        // later offsets stay right.
        if (stem.isEmpty())
            continue;
        // Any code but SQLITE_OK from the callback ends the walk and goes back to FTS5 as it is.
        if (const int rc = token(context, 0, stem.constData(), int(stem.size()), startByte, byte); rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

// FTS5 hands out its interface only through SQL: the address of api is bound as a pointer, and the
// query fills it in. The type name "fts5_api_ptr" must match exactly. The result stays null when
// this SQLite has no FTS5.
fts5_api *fts5Of(sqlite3 *db)
{
    fts5_api *api = nullptr;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_pointer(stmt, 1, reinterpret_cast<void *>(&api), "fts5_api_ptr", nullptr);
        sqlite3_step(stmt);
    }
    sqlite3_finalize(stmt);
    return api;
}

// One connection to an index file, with the book's tokenizer; errors in Spanish.
class Database
{
public:
    Database(const QString &file, bool write, const QString &failure) : m_failure(failure)
    {
        // Reading never creates a file, so looking at an index that is not there leaves no empty
        // database behind.
        const int flags = write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, flags, nullptr) != SQLITE_OK)
            fail();
        static fts5_tokenizer tokenizer{&tokenizerCreate, &tokenizerDelete, &tokenizerTokenize};
        fts5_api *api = fts5Of(m_db);
        // A tokenizer belongs to the connection, not to the file, so it is registered again at
        // each opening. Without it SQLite could not use the pages table, whose definition names
        // nvespanol.
        if (!api || api->xCreateTokenizer(api, "nvespanol", nullptr, &tokenizer, nullptr) != SQLITE_OK)
            fail();
    }
    // SQLite refuses to close a connection that still has statements. A Statement must therefore
    // be declared after its Database, so that it is destroyed first.
    ~Database() { sqlite3_close(m_db); }
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // The text may hold several statements; SQLite runs them in order and stops at the first that
    // fails.
    void exec(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }
    // The caller owns the result and puts it into a Statement, which finalizes it.
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            fail();
        return stmt;
    }
    // The same message serves for whatever goes wrong on this connection; the caller chose it when
    // opening.
    [[noreturn]] void fail() const { throw Error(m_failure); }

private:
    sqlite3 *m_db = nullptr;
    QString m_failure;
};

struct Statement
{
    sqlite3_stmt *stmt;
    ~Statement() { sqlite3_finalize(stmt); }
    // Parameters count from 1. SQLITE_TRANSIENT makes SQLite take its own copy, which is needed
    // because callers pass temporaries that are gone before the statement runs.
    void bind(int i, const QByteArray &text) { sqlite3_bind_text(stmt, i, text.constData(), int(text.size()), SQLITE_TRANSIENT); }
};

// Columns count from 0, unlike the parameters of Statement::bind.
QString columnText(sqlite3_stmt *stmt, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)), sqlite3_column_bytes(stmt, i));
}

// The reader's words as a full-text query: each word, and each phrase in double quotes, as a
// quoted string (so nothing typed is read as an operator), all of them wanted.
QByteArray matchQuery(const QString &typed, QList<QByteArray> *stems)
{
    QString text = typed;
    // Angle and curly quotes become plain ones first, so that a phrase can be typed with any of
    // them.
    for (const QChar quote : {QChar(0xAB), QChar(0xBB), QChar(0x201C), QChar(0x201D), QChar(0x201E)})
        text.replace(quote, u'"');
    QStringList parts;
    // Pieces with an odd index lie inside quotes. Typing hueso "cabeza del fémur" gives the pieces
    // [hueso ], [cabeza del fémur] and an empty one, and the query "hueso" "cabeza del fémur". A
    // quote that is never closed makes a phrase of all that follows it.
    const QStringList pieces = text.split(u'"');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        QStringList words;
        for (const Word &w : wordsOf(pieces[i]))
            words << pieces[i].mid(w.start, w.length);
        // The stems of phrase words are collected one by one too; search uses them to find the
        // place to show.
        for (const QString &word : std::as_const(words))
            stems->append(stemOf(word));
        if (words.isEmpty())
            continue;
        if (i % 2 == 1) // inside quotes: one phrase
            parts << u'"' + words.join(u' ') + u'"';
        else
            for (const QString &word : std::as_const(words))
                parts << u'"' + word + u'"';
    }
    // FTS5 reads strings with only a space between them as joined by AND. Text without a letter or
    // digit leaves the query empty.
    return parts.join(u' ').toUtf8();
}

} // namespace

// With chapter "Huesos" and title "Fémur" in part P1, a sub-part reads "Primera parte · Huesos ·
// Fémur".
QString BookPlace::where() const
{
    switch (kind) {
    case Kind::SubPart:
        return QStringLiteral(u"%1 · %2 · %3").arg(partName(part), chapterTitle, title);
    case Kind::Index:
        return QStringLiteral(u"%1 · Índice general").arg(partName(part));
    case Kind::Term:
        return QStringLiteral(u"Galería · %1").arg(title);
    }
    return title;
}

// The order is that of the book: for each part its chapters' pages and then its index page, and
// the gallery's terms last. Pages named in conf.ini are listed without a look at the disc, while
// the index pages and the gallery must exist.
QList<BookPlace> BookPlaces(const QString &contentFolder)
{
    QList<BookPlace> places;
    const IniFile conf(contentFolder + QStringLiteral("DAT\\MAN\\conf.ini"));
    for (const QString &part : {QStringLiteral("P1"), QStringLiteral("P2")}) {
        int chapter = 0;
        for (const auto &[key, value] : conf.readSectionValues(part)) {
            // Chapters are numbered by their position in the section, not by their key, and one
            // without pages counts too, since the number names the folder.
            ++chapter;
            const QString chapterTitle = NthWord(1, value, kHash);
            const QString section = DeleteChars(NthWord(2, value, kHash), CharSet{'[', ']'});
            int sub = 0;
            for (const auto &[subKey, subValue] : conf.readSectionValues(section)) {
                ++sub;
                BookPlace p;
                p.part = part;
                p.chapter = chapter;
                p.subPart = sub;
                p.section = section;
                p.chapterTitle = chapterTitle;
                p.title = NthWord(1, subValue, kHash);
                // The page "FEMUR.HTM" in the third chapter of P1 is DAT\MAN\P1\03\FEMUR.HTM.
                p.file = QStringLiteral("DAT\\MAN\\") + part + u'\\' + twoDigits(chapter) + u'\\' + NthWord(2, subValue, kHash);
                places.append(p);
            }
        }
        const QString index = QStringLiteral("DAT\\MAN\\") + part + QStringLiteral("\\INDICE.HTML");
        if (paths::fileExists(contentFolder + index)) {
            BookPlace p;
            p.kind = BookPlace::Kind::Index;
            p.part = part;
            p.title = QStringLiteral("Indice General");
            p.file = index;
            places.append(p);
        }
    }
    const QString gallery = QStringLiteral("DAT\\GAL\\GALERIA.NVT");
    if (paths::fileExists(contentFolder + gallery)) {
        QSet<QString> seen;
        for (const QString &line : textLines(readBounded(contentFolder + gallery))) {
            const QString term = trimBlanks(termOf(line));
            // Terms that differ only in case are one place, and the first line wins. build picks
            // the definitions by the same rule, so term and definition come from the same line.
            if (term.isEmpty() || seen.contains(term.toCaseFolded()))
                continue;
            seen.insert(term.toCaseFolded());
            BookPlace p;
            p.kind = BookPlace::Kind::Term;
            p.title = term;
            p.file = gallery;
            places.append(p);
        }
    }
    return places;
}

QString PageText(const QByteArray &html)
{
    // The page's own code page, when it names one.
    static const QRegularExpression charset(QStringLiteral(R"(<meta[^>]+charset\s*=\s*["']?\s*([A-Za-z0-9_\-]+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The code page is not known yet. Latin-1 gives a character for any byte, so the pattern can
    // run on the raw start of the page, here the first 4096 bytes.
    const QRegularExpressionMatch m = charset.match(QString::fromLatin1(html.left(4096)));
    QString text;
    const QString name = m.hasMatch() ? m.captured(1).toLower() : QString();
    if (name == u"utf-8" || name == u"utf8") {
        text = QString::fromUtf8(html);
    } else if (!name.isEmpty() && name != u"windows-1252" && name != u"iso-8859-1" && name != u"latin1") {
        QStringDecoder decoder(name.toLatin1().constData());
        // A name that Qt has no decoder for falls back to the ANSI code page, like a page that
        // names none.
        text = decoder.isValid() ? decoder.decode(html) : codepage::fromAnsi(html);
    } else {
        text = codepage::fromAnsi(html);
    }
    static const QRegularExpression hidden(QStringLiteral(R"(<!--.*?-->|<(script|style|head|title)\b.*?</\1\s*>)"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    // Must come before the tags are removed: taking away only the tags would leave scripts, styles
    // and comments as text. The page's title goes too; build stores the one from conf.ini.
    text.remove(hidden);
    // Inline elements join their neighbours ("f<b>é</b>mur"); any other tag parts words.
    static const QRegularExpression inlineTags(
        QStringLiteral(R"(</?(b|i|u|em|strong|span|sub|sup|a|font|small|big|abbr|s|strike|tt|code|mark)\b[^>]*>)"),
        QRegularExpression::CaseInsensitiveOption);
    text.remove(inlineTags);
    static const QRegularExpression tags(QStringLiteral(R"(<[^>]*>)"));
    // A space and not nothing, so "<p>uno</p><p>dos</p>" ends as "uno dos" and not "unodos". The
    // surplus spaces fall away at the end.
    text.replace(tags, QStringLiteral(" "));
    // Only after the tags are gone: a written "&lt;b&gt;" becomes the visible text "<b>" and must
    // not be taken for a tag.
    text = DecodeHtmlEntities(text);
    // Done after the decoding, so that soft hyphens written as entities go as well; otherwise they
    // would split a word in two.
    text.remove(QChar(0xAD)); // soft hyphens
    // Accents written as marks of their own join their letters.
    return text.normalized(QString::NormalizationForm_C).simplified();
}

// Each character is replaced by exactly one, so length and positions stay those of the original
// text.
QString FoldForSearch(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() < 0x80) {
            c = c.toLower();
            continue;
        }
        // Decomposed, "é" is "e" followed by its accent, and the first character alone is kept.
        // "Ñ" becomes "ñ" and not "n", so "caño" and "cano" remain different words.
        const QString d = QString(c).normalized(QString::NormalizationForm_D);
        // The tilde of "ñ" makes another letter; other marks are accents.
        if (d.size() > 1 && d.at(1).unicode() == 0x0303 && (d.front() == u'n' || d.front() == u'N'))
            c = QChar(0xF1);
        else
            c = (d.isEmpty() ? c : d.front()).toLower();
    }
    return out;
}

// The result is the path of the index file, not of a folder. The canonical path is hashed, so
// links to the same book share one index; it is empty for a folder that does not exist, and the
// given path is used then. The name takes the first 16 hex digits of the hash.
QString TBookIndex::defaultFolder(const QString &contentFolder)
{
    const QString real = QFileInfo(paths::resolve(contentFolder)).canonicalFilePath();
    const QByteArray id =
        QCryptographicHash::hash((real.isEmpty() ? contentFolder : real).toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/nvsuite/NveBook/") +
           QString::fromLatin1(id) + QStringLiteral(".indice");
}

TBookIndex::TBookIndex(QString contentFolder, QString indexFolder)
    : m_folder(std::move(contentFolder)), m_index(std::move(indexFolder))
{
}

TBookIndex::~TBookIndex() = default;

QString TBookIndex::signature() const
{
    // The files the index is made of, as they are now: names, sizes and times.
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(QByteArrayView(kVersion));
    // Another stemmer would find other words in the same index.
    h.addData(stemOf(QStringLiteral("articulaciones")) + stemOf(QStringLiteral("huesos")));
    const auto add = [&](const QString &file) {
        const QFileInfo info(paths::resolve(m_folder + file));
        h.addData(file.toUtf8());
        // A missing file enters as -1 and time 0, so its later appearance changes the signature
        // even if it is empty.
        h.addData(QByteArray::number(info.exists() ? info.size() : -1));
        h.addData(QByteArray::number(info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0));
    };
    add(QStringLiteral("DAT\\MAN\\conf.ini"));
    add(QStringLiteral("DAT\\GAL\\GALERIA.NVT"));
    // Terms are left out because they all lie in the gallery file, which has been added above.
    for (const BookPlace &p : BookPlaces(m_folder))
        if (p.kind != BookPlace::Kind::Term)
            add(p.file);
    return QString::fromLatin1(h.result().toHex());
}

bool TBookIndex::upToDate() const
{
    if (!QFileInfo(m_index).isFile())
        return false;
    try {
        // The message is empty because the error never leaves this method: an index that cannot be
        // opened or read simply counts as out of date.
        Database db(m_index, false, QString());
        Statement st{db.prepare("SELECT value FROM meta WHERE key = 'firma'")};
        // signature() looks at each file of the book, so it is worked out only when a stored one
        // was found.
        return sqlite3_step(st.stmt) == SQLITE_ROW && columnText(st.stmt, 0) == signature();
    } catch (const Error &) {
        return false;
    }
}

void TBookIndex::build(const std::function<bool(int, int)> &progress)
{
    const QList<BookPlace> places = BookPlaces(m_folder);
    // Taken before the pages are read. If a file changes during the build, the index carries the
    // old signature and upToDate asks for another build.
    const QString sig = signature();
    // The gallery's definitions, by term.
    QHash<QString, QString> definitions;
    if (paths::fileExists(m_folder + QStringLiteral("DAT\\GAL\\GALERIA.NVT")))
        for (const QString &line : textLines(readBounded(m_folder + QStringLiteral("DAT\\GAL\\GALERIA.NVT")))) {
            const QString term = trimBlanks(termOf(line)).toCaseFolded();
            if (!term.isEmpty() && !definitions.contains(term))
                definitions.insert(term, definitionOf(line).simplified());
        }
    // Built beside the final file, so the rename stays within one folder. A remainder of an
    // interrupted build is removed first, as its tables would make CREATE TABLE fail.
    const QString fresh = m_index + QStringLiteral(".nuevo");
    QFile::remove(fresh);
    if (!QDir().mkpath(QFileInfo(m_index).absolutePath()))
        throw Error(QStringLiteral(u"No se puede crear la carpeta del índice del libro %1")
                        .arg(displayPath(QFileInfo(m_index).absolutePath())));
    try {
        Database db(fresh, true, QStringLiteral(u"No se puede crear el índice del libro en %1").arg(displayPath(fresh)));
        // Without a journal SQLite cannot roll back, which is acceptable here: the file is of no
        // use to anyone until it is renamed, and a failed build deletes it. One transaction around
        // all the inserts spares a commit for each page.
        db.exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
                "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);"
                "CREATE VIRTUAL TABLE pages USING fts5(title, body, data UNINDEXED, kind UNINDEXED, tokenize = 'nvespanol');"
                "BEGIN;");
        Statement insert{db.prepare("INSERT INTO pages(title, body, data, kind) VALUES (?1, ?2, ?3, ?4)")};
        int done = 0;
        for (const BookPlace &place : places) {
            QString text = placeText(place, m_folder);
            // A term is stored as "Fémur. " followed by its definition, so it is found by either.
            if (place.kind == BookPlace::Kind::Term)
                text += QStringLiteral(". ") + definitions.value(place.title.toCaseFolded());
            // The chapter's title shares the heavier title column, so its words lift the pages of
            // that chapter as well.
            insert.bind(1, (place.title + u' ' + place.chapterTitle).toUtf8());
            insert.bind(2, text.toUtf8());
            insert.bind(3, QJsonDocument(toJson(place)).toJson(QJsonDocument::Compact));
            sqlite3_bind_int(insert.stmt, 4, int(place.kind));
            if (sqlite3_step(insert.stmt) != SQLITE_DONE)
                db.fail();
            // A statement that has run must be reset before new values can be bound to it.
            sqlite3_reset(insert.stmt);
            // progress gets the number done and the total. Its false stops the build by an
            // exception, so that the cleanup below serves for this case too.
            if (progress && !progress(++done, int(places.size())))
                throw Error(QStringLiteral(u"Se ha dejado de preparar el índice del libro"));
        }
        Statement meta{db.prepare("INSERT INTO meta(key, value) VALUES ('firma', ?1)")};
        meta.bind(1, sig.toUtf8());
        if (sqlite3_step(meta.stmt) != SQLITE_DONE)
            db.fail();
        db.exec("COMMIT; INSERT INTO pages(pages) VALUES ('optimize');");
    } catch (const Error &) {
        // The database and its statements are local to the try block and so already closed when
        // the file is removed, or renamed further down.
        QFile::remove(fresh);
        throw;
    }
    // Put in place whole: a search never sees half an index.
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(m_index).constData()) != 0) {
        QFile::remove(fresh);
        throw Error(QStringLiteral(u"No se puede guardar el índice del libro en %1").arg(displayPath(m_index)));
    }
}

QList<BookHit> TBookIndex::search(const QString &query, int maxHits) const
{
    QList<BookHit> hits;
    QList<QByteArray> wanted;
    const QByteArray match = matchQuery(query, &wanted);
    // A query without words finds nothing and is no error, even when there is no index.
    if (match.isEmpty())
        return hits;
    const QString failure = QStringLiteral(u"No se puede leer el índice del libro en %1").arg(displayPath(m_index));
    if (!QFileInfo(m_index).isFile())
        throw Error(failure);
    Database db(m_index, false, failure);
    // Titles weigh ten times the text; an index page, which names everything, half as much as a
    // page of its own (the scores are negative: nearer zero is worse).
    Statement st{db.prepare("SELECT data, body FROM pages WHERE pages MATCH ?1 "
                            "ORDER BY bm25(pages, 10.0, 1.0, 0.0, 0.0) * (CASE kind WHEN 1 THEN 0.5 ELSE 1.0 END) LIMIT ?2")};
    // The order is ascending, best first: an index page scored -8 counts as -4 and comes after a
    // page scored -5.
    st.bind(1, match);
    // At least 1, because SQLite takes a negative LIMIT as no limit at all.
    sqlite3_bind_int(st.stmt, 2, std::max(1, maxHits));
    int rc;
    while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
        BookHit hit;
        hit.place = fromJson(QJsonDocument::fromJson(columnText(st.stmt, 0).toUtf8()).object());
        const QString text = columnText(st.stmt, 1);
        // The first word of the text that the query asked for, with some text around it.
        qsizetype at = -1, length = 0;
        for (const Word &w : wordsOf(text)) {
            // The text is split and stemmed again, as the stored stems do not show which spelling
            // matched. The first word with any wanted stem is taken, so for a phrase it may lie
            // outside the phrase itself.
            if (wanted.contains(stemOf(text.mid(w.start, w.length)))) {
                at = w.start;
                length = w.length;
                break;
            }
        }
        // The match was in the title alone, so the start of the text is shown with no word marked.
        if (at < 0) {
            hit.context = text.left(120);
        } else {
            // From 50 characters before the word to 70 after it, widened outwards to whole words.
            // For a word of 5 at 200 that is 150 to 275 before the widening.
            qsizetype from = std::max<qsizetype>(0, at - 50);
            while (from > 0 && !text[from - 1].isSpace())
                --from;
            qsizetype to = std::min<qsizetype>(text.size(), at + length + 70);
            while (to < text.size() && !text[to].isSpace())
                ++to;
            hit.context = (from > 0 ? QStringLiteral(u"…") : QString()) + text.mid(from, to - from) +
                          (to < text.size() ? QStringLiteral(u"…") : QString());
            // The ellipsis in front shifts the word by one: with at 200 and from 148 the match
            // starts at 53 of the context.
            hit.matchStart = int(at - from + (from > 0 ? 1 : 0));
            hit.matchLength = int(length);
            // Kept as the text spells it, since the count below compares letters and not stems. It
            // therefore also counts the same letters inside longer words.
            hit.matched = text.mid(at, length);
            // Which of the page's occurrences it is: the page's own find counts them the same way.
            for (qsizetype from = 0; (from = text.indexOf(hit.matched, from, Qt::CaseInsensitive)) >= 0 && from < at; ++from)
                ++hit.occurrence;
        }
        hits.append(hit);
    }
    // The loop ends at the last row or at an error; after an error the hits gathered so far are
    // dropped rather than shown as the full result.
    if (rc != SQLITE_DONE)
        throw Error(failure);
    return hits;
}

} // namespace nv::player
