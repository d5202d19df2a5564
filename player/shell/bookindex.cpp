// Before any Qt header: Xapian names a member "slots".
#include <xapian.h>

#include "player/shell/bookindex.h"

#include "common/platform/error.h"
#include "common/platform/inifile.h"
#include "common/platform/paths.h"
#include "common/text/codepage.h"
#include "common/text/words.h"
#include "player/shell/gallerylists.h"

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

namespace nv::player {
namespace {

// It separates the fields of an entry in conf.ini: the title comes first, then a section name or a
// file name.
const CharSet kHash{'#'};
// This text goes into the signature, so changing it makes stored indexes out of date. Change it
// whenever the stored fields, the folding or the stemming change.
constexpr char kVersion[] = "nv-book-index 1";
constexpr qint64 kMaxPage = qint64(64) << 20; // a page larger than this is not read for the index

// A file that cannot be opened or is too large gives empty bytes, the same as an empty file. Its
// page is then still indexed, but under its titles alone.
QByteArray readBounded(const QString &path)
{
    QFile f(paths::resolve(path));
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxPage)
        return QByteArray();
    return f.readAll();
}

// Expects the name without the ampersand and the semicolon. An empty result means the name is
// unknown, and decodeEntities then leaves the source text as it was. Case counts in named
// entities, since "Aacute" and "aacute" are different letters.
QString decodeEntity(const QString &name)
{
    if (name.startsWith(u'#')) {
        bool ok = false;
        // "#xE1" loses two characters and is read as hexadecimal, "#225" loses one and is read as
        // decimal; both give 225, which is á.
        const uint code = name.startsWith(QStringLiteral("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                      : name.mid(1).toUInt(&ok, 10);
        // Zero, numbers above the last Unicode code point and numbers too large for a uint give an
        // empty string. Code points above 0xFFFF become two QChars.
        return ok && code > 0 && code < 0x110000 ? QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1)
                                                 : QString();
    }
    // The table is built once, at the first named entity, and shared by later calls.
    static const QHash<QString, QString> named = [] {
        QHash<QString, QString> h;
        const std::pair<const char *, char16_t> table[] = {
            {"amp", u'&'},     {"lt", u'<'},      {"gt", u'>'},      {"quot", u'"'},    {"apos", u'\''},
            {"nbsp", u' '},    {"aacute", u'á'},  {"eacute", u'é'},  {"iacute", u'í'},  {"oacute", u'ó'},
            {"uacute", u'ú'},  {"Aacute", u'Á'},  {"Eacute", u'É'},  {"Iacute", u'Í'},  {"Oacute", u'Ó'},
            {"Uacute", u'Ú'},  {"ntilde", u'ñ'},  {"Ntilde", u'Ñ'},  {"uuml", u'ü'},    {"Uuml", u'Ü'},
            {"iexcl", u'¡'},   {"iquest", u'¿'},  {"ordf", u'ª'},    {"ordm", u'º'},    {"laquo", u'«'},
            {"raquo", u'»'},   {"deg", u'°'},     {"middot", u'·'},  {"copy", u'©'},    {"reg", u'®'},
            {"ccedil", u'ç'},  {"Ccedil", u'Ç'},  {"agrave", u'à'},  {"egrave", u'è'},  {"ograve", u'ò'},
            {"mdash", u'—'},   {"ndash", u'–'},   {"hellip", u'…'},  {"micro", u'µ'},   {"plusmn", u'±'}};
        for (const auto &[n, c] : table)
            h.insert(QString::fromLatin1(n), QString(QChar(c)));
        return h;
    }();
    return named.value(name);
}

QString decodeEntities(const QString &text)
{
    // The semicolon is optional, so "&amp" without one is decoded too.
    static const QRegularExpression entity(QStringLiteral("&(#[xX][0-9a-fA-F]+|#[0-9]+|[A-Za-z]+);?"));
    QString out;
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = entity.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString decoded = decodeEntity(m.captured(1));
        // Skipping leaves "last" where it was, so the unknown entity is copied with the next
        // piece: "a &foo; &amp; b" becomes "a &foo; & b". The output is not scanned again, so
        // "&amp;lt;" ends as "&lt;" and not as "<".
        if (decoded.isEmpty())
            continue;
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += decoded;
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// Two is the least width, not a limit: 3 gives "03" and 100 stays "100".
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

// These keys are what fromJson reads back, so both functions must change together. The build adds
// the place's text to the same object under "x", which no key here may take.
QJsonObject toJson(const BookPlace &p)
{
    return QJsonObject{{QStringLiteral("k"), int(p.kind)},          {QStringLiteral("p"), p.part},
                       {QStringLiteral("c"), p.chapter},            {QStringLiteral("s"), p.subPart},
                       {QStringLiteral("sec"), p.section},          {QStringLiteral("ct"), p.chapterTitle},
                       {QStringLiteral("t"), p.title},              {QStringLiteral("f"), p.file}};
}

// A missing key gives 0 or an empty string instead of an error. The kind is stored as a number, so
// reordering the enum changes the meaning of indexes already written unless kVersion changes too.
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

std::string utf8(const QString &s)
{
    return s.toStdString();
}

// Build and search both take their stemmer from here, because stems made by different rules would
// not meet.
Xapian::Stem spanish()
{
    return Xapian::Stem("spanish");
}

QString xapianFailure(const QString &what, const Xapian::Error &e)
{
    Q_UNUSED(e)
    return what;
}

// The words of a text with their places, for finding what matched.
struct Word
{
    // Positions count QChars, so a word found in the folded text can be cut from the original at
    // the same place.
    qsizetype start;
    qsizetype length;
};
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
        // This fails only when the text ends in separators, or is empty, and the last pass finds
        // no word.
        if (i > start)
            words.append({start, i - start});
    }
    return words;
}

} // namespace

// The switch has no default, so a kind read from the index that the enum does not know ends at the
// bare title.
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

QList<BookPlace> BookPlaces(const QString &contentFolder)
{
    QList<BookPlace> places;
    const IniFile conf(contentFolder + QStringLiteral("DAT\\MAN\\conf.ini"));
    for (const QString &part : {QStringLiteral("P1"), QStringLiteral("P2")}) {
        // Chapters are numbered by counting the part's entries, and the key itself is not used.
        // The number also names the chapter's folder, so adding an entry in the middle shifts the
        // folders of those after it.
        int chapter = 0;
        for (const auto &[key, value] : conf.readSectionValues(part)) {
            ++chapter;
            const QString chapterTitle = NthWord(1, value, kHash);
            // An entry such as "Title#[SEC]" gives the chapter title "Title" and the section name
            // "SEC", whose entries are the chapter's pages.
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
                // Chapter 3 of P1 with the file A.HTML gives DAT\MAN\P1\03\A.HTML. The path stays
                // relative to the content folder. Whether the page exists is not checked here, and
                // a missing one ends up with empty text.
                p.file = QStringLiteral("DAT\\MAN\\") + part + u'\\' + twoDigits(chapter) + u'\\' + NthWord(2, subValue, kHash);
                places.append(p);
            }
        }
        const QString index = QStringLiteral("DAT\\MAN\\") + part + QStringLiteral("\\INDICE.HTML");
        // Unlike the pages above, the general index is listed only when its file is there.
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
            // The first line of a term wins, whatever the case of later ones. The build keeps its
            // definitions by the same rule, so that title and definition come from the same line.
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
    // Only the first 4096 bytes are searched for the name. Latin-1 turns each byte into one
    // character, so this look works before the real code page is known.
    const QRegularExpressionMatch m = charset.match(QString::fromLatin1(html.left(4096)));
    QString text;
    const QString name = m.hasMatch() ? m.captured(1).toLower() : QString();
    if (name == u"utf-8" || name == u"utf8") {
        text = QString::fromUtf8(html);
    } else if (!name.isEmpty() && name != u"windows-1252" && name != u"iso-8859-1" && name != u"latin1") {
        // A name the decoder does not know falls back to the ANSI code page, as a page without a
        // name does. The two Latin-1 names took that way already, without a decoder.
        QStringDecoder decoder(name.toLatin1().constData());
        text = decoder.isValid() ? decoder.decode(html) : codepage::fromAnsi(html);
    } else {
        text = codepage::fromAnsi(html);
    }
    // These elements go together with their contents, so they have to go before the plain tags:
    // removing only the tags would leave scripts and styles as text. The \1 makes the closing name
    // match the opening one.
    static const QRegularExpression hidden(QStringLiteral(R"(<!--.*?-->|<(script|style|head|title)\b.*?</\1\s*>)"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    text.remove(hidden);
    static const QRegularExpression tags(QStringLiteral(R"(<[^>]*>)"));
    // A space takes the tag's place, otherwise "uno</td><td>dos" would become the single word
    // "unodos".
    text.replace(tags, QStringLiteral(" "));
    // Entities are decoded after the tags are gone, so an escaped "&lt;b&gt;" stays in the text as
    // "<b>" instead of being removed as a tag.
    text = decodeEntities(text);
    return text.simplified();
}

// The length never changes: one QChar goes in and one comes out. The search depends on this when
// it applies positions found in the folded text to the original.
QString FoldForSearch(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() < 0x80) {
            c = c.toLower();
            continue;
        }
        // The decomposed form puts the base letter first and the accent after it, and keeping only
        // the first character drops the accent. So "á" becomes "a" and "ñ" becomes "n", in the
        // index and in the query alike.
        const QString d = QString(c).normalized(QString::NormalizationForm_D);
        c = (d.isEmpty() ? c : d.front()).toLower();
    }
    return out;
}

QString TBookIndex::defaultFolder(const QString &contentFolder)
{
    // The real path is used so that a book reached through a link shares its index with the same
    // book opened directly. It is empty when the folder does not exist, and then the path as given
    // is hashed.
    const QString real = QFileInfo(paths::resolve(contentFolder)).canonicalFilePath();
    const QByteArray id =
        QCryptographicHash::hash((real.isEmpty() ? contentFolder : real).toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/nvsuite/NveBook/") +
           QString::fromLatin1(id);
}

// Nothing is read or created here. The content folder has to end with a separator, and the index
// folder must not, because ".nuevo" and ".viejo" are appended to its name.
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
    const auto add = [&](const QString &file) {
        const QFileInfo info(paths::resolve(m_folder + file));
        h.addData(file.toUtf8());
        // A missing file counts as size -1 and so differs from an empty one; creating or deleting
        // a file changes the signature.
        h.addData(QByteArray::number(info.exists() ? info.size() : -1));
        h.addData(QByteArray::number(info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0));
    };
    add(QStringLiteral("DAT\\MAN\\conf.ini"));
    add(QStringLiteral("DAT\\GAL\\GALERIA.NVT"));
    // Terms are left out because they share the gallery list, which was added once above.
    for (const BookPlace &p : BookPlaces(m_folder))
        if (p.kind != BookPlace::Kind::Term)
            add(p.file);
    return QString::fromLatin1(h.result().toHex());
}

// A missing or damaged index makes Xapian throw, and that counts as out of date. An index without
// the "firma" entry gives an empty string, which cannot equal a signature.
bool TBookIndex::upToDate() const
{
    try {
        const Xapian::Database db(utf8(m_index));
        return QString::fromStdString(db.get_metadata("firma")) == signature();
    } catch (const Xapian::Error &) {
        return false;
    }
}

void TBookIndex::build(const std::function<void(int, int)> &progress)
{
    const QList<BookPlace> places = BookPlaces(m_folder);
    // The signature is taken before the pages are read. If a file changes during the build, the
    // stored value no longer matches and the next check reports the index as out of date.
    const QString sig = signature();
    // The gallery's definitions, by term.
    QHash<QString, QString> definitions;
    if (paths::fileExists(m_folder + QStringLiteral("DAT\\GAL\\GALERIA.NVT")))
        for (const QString &line : textLines(readBounded(m_folder + QStringLiteral("DAT\\GAL\\GALERIA.NVT")))) {
            const QString term = trimBlanks(termOf(line)).toCaseFolded();
            if (!term.isEmpty() && !definitions.contains(term))
                definitions.insert(term, definitionOf(line).simplified());
        }
    // The new index grows beside the old one, in the same parent folder, so that putting it in
    // place is a plain rename. Remains of an interrupted build are removed first.
    const QString fresh = m_index + QStringLiteral(".nuevo");
    QDir(fresh).removeRecursively();
    if (!QDir().mkpath(fresh))
        throw Error(QStringLiteral(u"No se puede crear la carpeta del índice del libro %1").arg(displayPath(fresh)));
    try {
        Xapian::WritableDatabase db(utf8(fresh), Xapian::DB_CREATE_OR_OVERWRITE);
        Xapian::TermGenerator terms;
        terms.set_stemmer(spanish());
        // With this strategy a word is stored as written, with its position, and again as a stem
        // with a "Z" before it. The query parser in search has to use the same strategy.
        terms.set_stemming_strategy(Xapian::TermGenerator::STEM_SOME);
        int done = 0;
        for (const BookPlace &place : places) {
            QString text = placeText(place, m_folder);
            if (place.kind == BookPlace::Kind::Term)
                text += QStringLiteral(". ") + definitions.value(place.title.toCaseFolded());
            Xapian::Document doc;
            terms.set_document(doc);
            // The titles weigh more than the text.
            terms.index_text(utf8(FoldForSearch(place.title + u' ' + place.chapterTitle)), 3);
            // The gap in positions keeps a phrase from matching across the end of the titles and
            // the start of the text.
            terms.increase_termpos();
            terms.index_text(utf8(FoldForSearch(text)));
            QJsonObject data = toJson(place);
            // The text is stored unfolded, with its accents and capitals, because search cuts the
            // context shown to the reader from it.
            data.insert(QStringLiteral("x"), text);
            doc.set_data(QJsonDocument(data).toJson(QJsonDocument::Compact).toStdString());
            db.add_document(doc);
            if (progress)
                progress(++done, int(places.size()));
        }
        db.set_metadata("firma", utf8(sig));
        db.commit();
        // The database is closed before its folder is renamed, so that no open file holds the
        // folder.
        db.close();
    } catch (const Xapian::Error &e) {
        QDir(fresh).removeRecursively();
        throw Error(QStringLiteral(u"No se puede crear el índice del libro en %1: %2")
                        .arg(displayPath(fresh), xapianFailure(QStringLiteral("error del motor de búsqueda"), e)));
    }
    // Put in place whole: a search never sees half an index.
    const QString old = m_index + QStringLiteral(".viejo");
    // A folder cannot be renamed onto one that holds files, so the old index first steps aside
    // under this name. It is deleted only once the new one has taken its place.
    QDir(old).removeRecursively();
    if (QFileInfo::exists(m_index) && !QDir().rename(m_index, old))
        throw Error(QStringLiteral(u"No se puede sustituir el índice del libro en %1").arg(displayPath(m_index)));
    if (!QDir().rename(fresh, m_index))
        throw Error(QStringLiteral(u"No se puede guardar el índice del libro en %1").arg(displayPath(m_index)));
    QDir(old).removeRecursively();
}

QList<BookHit> TBookIndex::search(const QString &query, int maxHits) const
{
    QList<BookHit> hits;
    // The query gets the same folding as the indexed text, otherwise "Fémur" would not find
    // "femur". A query of blanks alone gives no hits and does not open the index.
    const QString folded = FoldForSearch(query).simplified();
    if (folded.isEmpty())
        return hits;
    try {
        Xapian::Database db(utf8(m_index));
        Xapian::QueryParser parser;
        parser.set_stemmer(spanish());
        parser.set_stemming_strategy(Xapian::QueryParser::STEM_SOME);
        // Words must all be present unless the query says otherwise. The flags below allow phrases
        // in quotes and the signs + and - before a word.
        parser.set_default_op(Xapian::Query::OP_AND);
        parser.set_database(db);
        const Xapian::Query q = parser.parse_query(utf8(folded), Xapian::QueryParser::FLAG_PHRASE |
                                                                     Xapian::QueryParser::FLAG_LOVEHATE);
        // The query's words as the index holds them ("Zhues" stemmed, "femur" as written).
        QSet<QString> wanted;
        for (auto t = q.get_unique_terms_begin(); t != q.get_unique_terms_end(); ++t) {
            QString term = QString::fromStdString(*t);
            // A capital Z can only be the stem mark, because folding has already made the query's
            // own letters lower case.
            if (term.startsWith(u'Z'))
                term.remove(0, 1);
            wanted.insert(term);
        }
        Xapian::Enquire enquire(db);
        enquire.set_query(q);
        // A limit of zero or less still asks for one hit.
        const Xapian::MSet found = enquire.get_mset(0, Xapian::doccount(std::max(1, maxHits)));
        const Xapian::Stem stem = spanish();
        for (auto it = found.begin(); it != found.end(); ++it) {
            const QJsonObject data = QJsonDocument::fromJson(QByteArray::fromStdString(it.get_document().get_data())).object();
            BookHit hit;
            hit.place = fromJson(data);
            const QString text = data.value(QStringLiteral("x")).toString();
            const QString foldedText = FoldForSearch(text);
            // The first word of the text that the query asked for, with some text around it.
            qsizetype at = -1, length = 0;
            for (const Word &w : wordsOf(foldedText)) {
                const QString word = foldedText.mid(w.start, w.length);
                // A word counts when it was asked for as written or when its stem was, so another
                // form of the query's word is marked as well.
                if (wanted.contains(word) || wanted.contains(QString::fromStdString(stem(utf8(word))))) {
                    at = w.start;
                    length = w.length;
                    break;
                }
            }
            // The match may lie only in the chapter title, which is indexed but is not part of the
            // stored text. The context is then the start of the text, with no word marked.
            if (at < 0) {
                hit.context = text.left(120);
            } else {
                // The window reaches 50 characters back and 70 past the word, then widens to whole
                // words. A word of 5 at position 100 starts with 50 to 175; if a word begins at
                // 46, the window begins there too.
                qsizetype from = std::max<qsizetype>(0, at - 50);
                while (from > 0 && !text[from - 1].isSpace())
                    --from;
                qsizetype to = std::min<qsizetype>(text.size(), at + length + 70);
                while (to < text.size() && !text[to].isSpace())
                    ++to;
                hit.context = (from > 0 ? QStringLiteral(u"…") : QString()) + text.mid(from, to - from) +
                              (to < text.size() ? QStringLiteral(u"…") : QString());
                // The ellipsis in front moves the match by one: with the word at 100 and the
                // window from 46, the match starts at 54 + 1 = 55 in the context.
                hit.matchStart = int(at - from + (from > 0 ? 1 : 0));
                hit.matchLength = int(length);
                hit.matched = text.mid(at, length);
            }
            hits.append(hit);
        }
    } catch (const Xapian::Error &) {
        throw Error(QStringLiteral(u"No se puede leer el índice del libro en %1").arg(displayPath(m_index)));
    }
    return hits;
}

} // namespace nv::player
