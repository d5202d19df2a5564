#include "common/platform/inifile.h"

#include "common/platform/localfile.h"

#include "common/platform/error.h"
#include "common/platform/paths.h"
#include "common/text/codepage.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QStringConverter>

namespace nv {
namespace {

QByteArray unquote(QByteArray v)
{
    // Only one matching pair is stripped, so an opening quote without its partner stays. The size
    // test keeps a lone quote character from counting as both ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

} // namespace

QString IniDocument::fold(QByteArrayView bytes) const
{
    // Names are decoded before folding, so that letters outside ASCII, such as Ñ and ñ, also match
    // whatever their case.
    return (m_utf8 ? QString::fromUtf8(bytes) : codepage::fromAnsi(bytes)).toCaseFolded();
}

IniDocument::IniDocument(const QByteArray &bytes, bool utf8) : m_utf8(utf8)
{
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        // CR LF is a single line end of two bytes. In "a\r\nb" the CR at 1 closes the line "a", i
        // moves on to 2 and the next line starts at 3.
        const qsizetype eolLen = (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ? 2 : 1;
        m_lines.push_back({bytes.mid(start, i - start), bytes.mid(i, eolLen)});
        i += eolLen - 1;
        start = i + 1;
    }
    // A last line without a line end is stored with an empty one, which insertLine looks for. Text
    // that ends in a line end adds no empty line here.
    if (start < n)
        m_lines.push_back({bytes.mid(start), QByteArray()});
    index();
}

QByteArray IniDocument::bytes() const
{
    QByteArray out;
    qsizetype size = 0;
    for (const Line &l : m_lines)
        size += l.text.size() + l.eol.size();
    out.reserve(size);
    for (const Line &l : m_lines)
        out += l.text + l.eol;
    return out;
}

void IniDocument::index()
{
    m_sections.clear();
    Section *cur = nullptr;
    for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i) {
        const QByteArray t = m_lines[size_t(i)].text.trimmed();
        if (t.isEmpty())
            continue;
        if (t.startsWith('[')) {
            qsizetype close = t.indexOf(']');
            // An unclosed header takes the rest of the line: "[VIDEO" names the section VIDEO.
            if (close < 0)
                close = t.size();
            const QByteArray name = t.mid(1, close - 1).trimmed();
            m_sections.push_back({fold(name), name, i, i, {}});
            // Taken afresh after each push_back, which may move the sections and leave the old
            // pointer dangling.
            cur = &m_sections.back();
            continue;
        }
        // Lines ahead of the first header belong to no section: they are not indexed but stay in
        // the file.
        if (!cur)
            continue;
        // Comments count towards the section's extent and blank lines do not, so setValue adds a
        // key after the last comment but before the blank lines that part it from the next
        // section.
        cur->last = i;
        if (t.startsWith(';'))
            continue;
        const qsizetype eq = t.indexOf('=');
        // A line without an equals sign is a key with an empty value. Otherwise the first sign
        // divides it: "a=b=c" gives a the value "b=c".
        const QByteArray key = (eq < 0 ? t : t.left(eq)).trimmed();
        if (key.isEmpty())
            continue;
        // Trimming comes before unquoting, so spaces inside the quotes survive.
        const QByteArray value = eq < 0 ? QByteArray() : unquote(t.mid(eq + 1).trimmed());
        cur->entries.push_back({fold(key), key, value, i});
    }
}

const IniDocument::Section *IniDocument::findSection(QByteArrayView name) const
{
    const QString f = fold(name);
    // Of several sections with the same name the first one answers; the entries of the others are
    // not reached by name.
    for (const Section &s : m_sections)
        if (s.folded == f)
            return &s;
    return nullptr;
}

const QByteArray *IniDocument::value(QByteArrayView section, QByteArrayView key) const
{
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    const QString f = fold(key);
    for (const Entry &e : s->entries)
        if (e.folded == f)
            return &e.value;
    return nullptr;
}

QList<QByteArray> IniDocument::sections() const
{
    QList<QByteArray> out;
    // Comparing addresses keeps just the first of several sections that share a name.
    for (const Section &s : m_sections)
        if (findSection(s.name) == &s)
            out.append(s.name);
    return out;
}

QList<QByteArray> IniDocument::keys(QByteArrayView section) const
{
    QList<QByteArray> out;
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            out.append(e.key);
    return out;
}

QList<std::pair<QByteArray, QByteArray>> IniDocument::entries(QByteArrayView section) const
{
    QList<std::pair<QByteArray, QByteArray>> out;
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            out.append({e.key, e.value});
    return out;
}

bool IniDocument::hasSection(QByteArrayView section) const
{
    return findSection(section) != nullptr;
}

void IniDocument::insertLine(qsizetype at, QByteArray text)
{
    // The line before the new one may be the last of a file without a final line end.
    if (at > 0 && m_lines[size_t(at - 1)].eol.isEmpty())
        m_lines[size_t(at - 1)].eol = "\r\n";
    // Line numbers in the index are out of date from here on, so the caller must call index()
    // after its last insertion.
    m_lines.insert(m_lines.begin() + at, Line{std::move(text), "\r\n"});
}

void IniDocument::setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    QByteArray line = key.toByteArray() + '=' + value.toByteArray();
    if (const Section *s = findSection(section)) {
        const QString f = fold(key);
        for (const Entry &e : s->entries) {
            if (e.folded == f) {
                // The whole line is replaced: the key takes the caller's spelling, and quotes or
                // spacing around the old value go.
                m_lines[size_t(e.line)].text = line;
                index();
                // index() has rebuilt the sections, so s and e no longer point to anything and the
                // loop must not go on.
                return;
            }
        }
        insertLine(s->last + 1, std::move(line));
    } else {
        qsizetype at = qsizetype(m_lines.size());
        // A blank line sets the new section apart unless the file is empty or already ends in one.
        // After three lines ending in "b=2", the blank goes to index 3, the header to 4 and the
        // key to 5.
        if (at > 0 && !m_lines.back().text.trimmed().isEmpty())
            insertLine(at++, QByteArray());
        insertLine(at, '[' + section.toByteArray() + ']');
        insertLine(at + 1, std::move(line));
    }
    index();
}

void IniDocument::removeKey(QByteArrayView section, QByteArrayView key)
{
    const Section *s = findSection(section);
    if (!s)
        return;
    const QString f = fold(key);
    for (const Entry &e : s->entries) {
        if (e.folded == f) {
            m_lines.erase(m_lines.begin() + e.line);
            index();
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------

namespace {

bool isBareName(const QString &fileName)
{
    // A drive prefix counts as a folder, so "C:x.ini" is not looked up in the Windows directory.
    return !fileName.contains(u'\\') && !fileName.contains(u'/') &&
           !(fileName.size() >= 2 && fileName[1] == u':');
}

QString profilePath(const QString &fileName)
{
    // The system looks for a profile named without a folder in the Windows directory.
    if (isBareName(fileName))
        return paths::resolve(paths::windowsDirectory() + u'/' + fileName);
    return paths::resolve(fileName);
}

} // namespace

// Profile files are Windows-1252 bytes, unless they start with a byte-order mark: Windows' own
// reader takes UTF-16 (either order) and UTF-8 files so marked. Those are parsed as UTF-8 and
// written back in their own encoding, mark included.
IniFile::Encoding IniFile::detectEncoding(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return Encoding::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return Encoding::Utf16BE;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Encoding::Utf8;
    return Encoding::Ansi;
}

QByteArray IniFile::toFile(const QString &s) const
{
    // UTF-16 files are parsed as UTF-8 too, so only the ANSI case needs the code page.
    return m_encoding == Encoding::Ansi ? codepage::toAnsi(s) : s.toUtf8();
}

QString IniFile::fromFile(const QByteArray &b) const
{
    return m_encoding == Encoding::Ansi ? codepage::fromAnsi(b) : QString::fromUtf8(b);
}

IniFile::IniFile(const QString &fileName) : m_fileName(fileName) {}

QString IniFile::nativePath() const
{
    return profilePath(m_fileName);
}

IniDocument IniFile::load() const
{
    // Never blocks on a FIFO or device in the file's place, never reads without end.
    localfile::Refusal why = localfile::Refusal::None;
    const QByteArray bytes = localfile::readRegular(nativePath(), kMaxBytes, &why);
    m_unusable = why == localfile::Refusal::NotRegular || why == localfile::Refusal::TooLarge;
    if (bytes.isNull()) {
        m_encoding = Encoding::Ansi;
        return IniDocument();
    }
    m_encoding = detectEncoding(bytes);
    switch (m_encoding) {
    case Encoding::Ansi:
        return IniDocument(bytes);
    case Encoding::Utf8:
        return IniDocument(bytes.mid(3), true);
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        QStringDecoder decode(m_encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        const QString text = decode(bytes.mid(2));
        return IniDocument(text.toUtf8(), true);
    }
    }
    return IniDocument(bytes);
}

void IniFile::store(const IniDocument &doc)
{
    const QString path = nativePath();
    // What could not be read is not replaced by what was made of nothing.
    if (m_unusable)
        throw Error(QStringLiteral(u"No se puede escribir en %1: no es un archivo de configuración que se pueda leer")
                        .arg(m_fileName));
    if (isBareName(m_fileName))
        QDir().mkpath(paths::windowsDirectory());
    QByteArray bytes = doc.bytes();
    switch (m_encoding) {
    case Encoding::Ansi:
        break;
    case Encoding::Utf8:
        bytes.prepend("\xEF\xBB\xBF");
        break;
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        QStringEncoder encode(m_encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                              QStringConverter::Flag::WriteBom);
        bytes = encode(QString::fromUtf8(bytes));
        break;
    }
    }
    QSaveFile f(path);
    bool ok = f.open(QIODevice::WriteOnly);
    if (ok) {
        ok = f.write(bytes) == bytes.size();
        ok = ok ? f.commit() : (f.cancelWriting(), false);
    }
    if (!ok)
        throw Error(QStringLiteral("No se puede escribir en %1").arg(m_fileName));
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    // Loaded before the names are converted, because toFile() needs the encoding found here.
    const IniDocument doc = load();
    const QByteArray *v = doc.value(toFile(section), toFile(key));
    return v ? fromFile(*v) : def;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    // An absent key reads as empty text, which is no integer and so gives def, as other unreadable
    // text does.
    const QString s = readString(section, key, QString());
    return TryStrToInt(s).value_or(def);
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    // Integers other than 0 are true; a word such as "true" is no integer and gives the default.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString &section, const QString &key, double def) const
{
    // The system's separator applies: where it is a comma, "2,5" reads as 2.5 and "2.5" gives def.
    const QString sep = QLocale::system().decimalPoint();
    return readFloat(section, key, def, sep.isEmpty() ? QChar(u'.') : sep[0]);
}

double IniFile::readFloat(const QString &section, const QString &key, double def,
                          QChar decimalSeparator) const
{
    return parseReal(readString(section, key, QString()), decimalSeparator).value_or(def);
}

QStringList IniFile::readSections() const
{
    const IniDocument doc = load();
    QStringList out;
    for (const QByteArray &s : doc.sections())
        out.append(fromFile(s));
    return out;
}

QStringList IniFile::readSection(const QString &section) const
{
    const IniDocument doc = load();
    QStringList out;
    for (const QByteArray &k : doc.keys(toFile(section)))
        out.append(fromFile(k));
    return out;
}

QList<std::pair<QString, QString>> IniFile::readSectionValues(const QString &section) const
{
    const IniDocument doc = load();
    QList<std::pair<QString, QString>> out;
    for (const auto &[k, v] : doc.entries(toFile(section)))
        out.append({fromFile(k), fromFile(v)});
    return out;
}

bool IniFile::sectionExists(const QString &section) const
{
    const IniDocument doc = load();
    return doc.hasSection(toFile(section));
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    const IniDocument doc = load();
    return doc.value(toFile(section), toFile(key)) != nullptr;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // A line break in a value would start new lines of its own in the file.
    QString oneLine = value;
    oneLine.replace(u'\r', u' ').replace(u'\n', u' ');
    IniDocument doc = load();
    doc.setValue(toFile(section), toFile(key), toFile(oneLine));
    store(doc);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    IniDocument doc = load();
    // Compared as bytes, so that deleting a key that is not there neither rewrites the file nor
    // creates one.
    const QByteArray before = doc.bytes();
    doc.removeKey(toFile(section), toFile(key));
    if (doc.bytes() != before)
        store(doc);
}

QString LeerCadenaIni(const QString &fileName, const QString &section, const QString &key)
{
    return IniFile(fileName).readString(section, key, QString());
}

std::optional<double> parseReal(QStringView text, QChar decimalSeparator)
{
    const QStringView t = text.trimmed();
    QByteArray c;
    c.reserve(t.size());
    qsizetype i = 0;
    // Copies a run of ASCII digits and returns its length; digits of other scripts end the run.
    auto digits = [&] {
        const qsizetype from = i;
        while (i < t.size() && t[i].unicode() >= u'0' && t[i].unicode() <= u'9')
            c.append(char(t[i++].unicode()));
        return i - from;
    };
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        c.append(char(t[i++].unicode()));
    // Digits on both sides of the separator are counted together, so "5," and ",5" are numbers but
    // "," alone is not.
    qsizetype mantissa = digits();
    if (i < t.size() && t[i] == decimalSeparator) {
        ++i;
        c.append('.');
        mantissa += digits();
    }
    if (mantissa == 0)
        return std::nullopt;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        c.append('e');
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            c.append(char(t[i++].unicode()));
        // An exponent needs a digit of its own: "1e" and "1e+" are refused.
        if (digits() == 0)
            return std::nullopt;
    }
    // Anything left over, as in "12 px", makes the whole text invalid.
    if (i != t.size())
        return std::nullopt;
    bool ok = false;
    const double v = c.toDouble(&ok);
    // A value too large for a double, such as 1e999, fails the conversion and gives no number.
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace nv
