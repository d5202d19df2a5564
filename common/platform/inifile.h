#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace nv {

// The parsed form of a profile file, keeping every byte so that a write changes one line only.
// Sections and keys match without regard to case and the first occurrence wins; values are
// trimmed and lose one pair of enclosing quotes; lines starting with ';' are comments; a line
// without '=' inside a section is a key with an empty value. CR LF, LF and CR all end lines.
class IniDocument
{
public:
    IniDocument() = default;
    // `utf8`: the bytes are UTF-8 (a file that was marked Unicode), else Windows-1252.
    explicit IniDocument(const QByteArray &bytes, bool utf8 = false);

    QByteArray bytes() const;

    // nullptr when the section or key is missing.
    const QByteArray *value(QByteArrayView section, QByteArrayView key) const;
    QList<QByteArray> sections() const;
    QList<QByteArray> keys(QByteArrayView section) const;
    QList<std::pair<QByteArray, QByteArray>> entries(QByteArrayView section) const;
    bool hasSection(QByteArrayView section) const;

    void setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value);
    void removeKey(QByteArrayView section, QByteArrayView key);

private:
    struct Line
    {
        QByteArray text; // without its line end
        QByteArray eol;
    };
    struct Entry
    {
        QString folded;
        QByteArray key;
        QByteArray value;
        qsizetype line;
    };
    struct Section
    {
        QString folded;
        QByteArray name;
        qsizetype header;
        qsizetype last; // last non-blank line of the section (the header when empty)
        std::vector<Entry> entries;
    };

    void index();
    QString fold(QByteArrayView bytes) const; // a name as names are compared
    const Section *findSection(QByteArrayView name) const;
    void insertLine(qsizetype at, QByteArray text);

    std::vector<Line> m_lines;
    std::vector<Section> m_sections;
    bool m_utf8 = false;
};

// A profile (INI) file read and written with the system's profile semantics (see IniDocument).
// A name without a folder lives in the Windows directory. Text is Windows-1252 on disk. Reads
// see the file as it is on disk at the moment of the read; writes replace the file atomically
// (a temporary file beside it, flushed, then renamed) and raise nv::Error when they fail. A file
// that starts with a byte-order mark is UTF-16 (either order) or UTF-8, and stays so.
class IniFile
{
public:
    explicit IniFile(const QString &fileName);

    const QString &fileName() const { return m_fileName; }
    QString nativePath() const;

    QString readString(const QString &section, const QString &key, const QString &def) const;
    // Integer rule: optional blanks and sign, decimal or "$"/"0x" hexadecimal, nothing after.
    int readInteger(const QString &section, const QString &key, int def) const;
    bool readBool(const QString &section, const QString &key, bool def) const;
    // A real number with the given decimal separator (by default the system locale's).
    double readFloat(const QString &section, const QString &key, double def) const;
    double readFloat(const QString &section, const QString &key, double def,
                     QChar decimalSeparator) const;

    QStringList readSections() const;
    QStringList readSection(const QString &section) const; // key names in file order
    QList<std::pair<QString, QString>> readSectionValues(const QString &section) const;
    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    void deleteKey(const QString &section, const QString &key);

private:
    enum class Encoding { Ansi, Utf8, Utf16LE, Utf16BE };
    static Encoding detectEncoding(const QByteArray &bytes);
    // Reads the file and takes note of its encoding, which store() writes back.
    IniDocument load() const;
    void store(const IniDocument &doc);
    QByteArray toFile(const QString &s) const;
    QString fromFile(const QByteArray &b) const;

    QString m_fileName;
    mutable Encoding m_encoding = Encoding::Ansi;
    mutable bool m_unusable = false; // a FIFO, device or oversized file in its place: never written
    static constexpr qint64 kMaxBytes = qint64(16) << 20;
};

// Opens an INI file, reads one string with an empty default, closes it.
QString LeerCadenaIni(const QString &fileName, const QString &section, const QString &key);

// Parses a real number written with `decimalSeparator`; blanks around it are allowed.
std::optional<double> parseReal(QStringView text, QChar decimalSeparator);

} // namespace nv
