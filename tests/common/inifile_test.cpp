/*
 * Pins down how profile files are read and written: lookups, typed values, listings, and writes
 * that change one line and keep the other bytes. Two tables of cases drive IniDocument in memory
 * and IniFile on disk; the remaining tests build files in a temporary folder and use them through
 * IniFile or LeerCadenaIni. Several write and then compare the raw file, so both the result and
 * its encoding are checked. Paths that hold no ordinary file, and writes that cannot succeed, are
 * covered too.
 */
#include "common/platform/error.h"
#include "common/platform/inifile.h"
#include "tests/support/fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QStringConverter>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace nv;
using nv::test::ScopedEnv;
using nv::test::TempTree;

struct ReadCase
{
    // Also names the test, so it must be unique in the table and hold only letters, digits and
    // underscores.
    const char *name;
    QByteArray file;
    const char *section;
    const char *key;
    std::optional<QByteArray> value; // nullopt: missing
    friend void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }
};

class IniReadTest : public testing::TestWithParam<ReadCase>
{
};

TEST_P(IniReadTest, FindsValuesAsTheSystemDoes)
{
    const auto &c = GetParam();
    const IniDocument doc(c.file);
    // A null pointer means a missing key; a key with nothing after the equals sign, or with no
    // equals sign at all, gives an empty value instead.
    const QByteArray *v = doc.value(c.section, c.key);
    if (!c.value)
        EXPECT_EQ(v, nullptr);
    else if (!v)
        ADD_FAILURE() << "missing";
    else
        EXPECT_EQ(*v, *c.value);
}

// Makes a line of over 100,000 bytes; the key on the line after it must still be found.
const QByteArray kLongValue(100000, 'x');

// Names match without regard to case, accented Windows-1252 letters included (F3 and D3 are ó and
// Ó). Spaces around keys and values go, then one pair of equal quotes, so " a b " keeps its inner
// spaces while a lone or mixed quote stays. When a section appears twice only the first counts:
// with j=3 in the second [s], j is missing. CR, LF or both end a line. The binary case gives its
// length because a zero byte would cut the literal short.
INSTANTIATE_TEST_SUITE_P(
    Profiles, IniReadTest,
    testing::Values(
        ReadCase{"plain", "[QTR]\r\nDIR=D:\\LIBRO\\\r\n", "QTR", "DIR", "D:\\LIBRO\\"},
        ReadCase{"case", "[qtr]\r\ndir=x\r\n", "QTR", "Dir", "x"},
        ReadCase{"accented_case", "[Secci\xF3n]\r\nA\xD1O=1\r\n", "SECCI\xD3N", "a\xF1o", "1"},
        ReadCase{"trimmed", "[S]\r\n  key \t=  some value \t\r\n", "S", "key", "some value"},
        ReadCase{"double_quotes", "[S]\r\nk=\" a b \"\r\n", "S", "k", " a b "},
        ReadCase{"single_quotes", "[S]\r\nk='x'\r\n", "S", "k", "x"},
        ReadCase{"one_quote_kept", "[S]\r\nk=\"a\r\n", "S", "k", "\"a"},
        ReadCase{"mixed_quotes_kept", "[S]\r\nk=\"a'\r\n", "S", "k", "\"a'"},
        ReadCase{"empty_value", "[S]\r\nk=\r\n", "S", "k", ""},
        ReadCase{"no_equals", "[S]\r\ntema1.mid\r\n", "S", "tema1.mid", ""},
        ReadCase{"equals_in_value", "[S]\r\nk=a=b\r\n", "S", "k", "a=b"},
        ReadCase{"comment", "[S]\r\n;k=v\r\n", "S", ";k", std::nullopt},
        ReadCase{"first_key_wins", "[S]\r\nk=1\r\nk=2\r\n", "S", "k", "1"},
        ReadCase{"first_section_wins", "[S]\r\nk=1\r\n[s]\r\nk=2\r\nj=3\r\n", "S", "k", "1"},
        ReadCase{"duplicate_section_hidden", "[S]\r\nk=1\r\n[s]\r\nj=3\r\n", "S", "j", std::nullopt},
        ReadCase{"before_any_section", "k=1\r\n[S]\r\n", "S", "k", std::nullopt},
        ReadCase{"cr_only", "[S]\rk=v\rj=w", "S", "j", "w"},
        ReadCase{"lf_only", "[S]\nk=v\n", "S", "k", "v"},
        ReadCase{"no_final_newline", "[S]\r\nk=v", "S", "k", "v"},
        ReadCase{"spaced_header", "  [ S ]  \r\nk=v\r\n", "S", "k", "v"},
        ReadCase{"unclosed_header", "[S\r\nk=v\r\n", "S", "k", "v"},
        ReadCase{"binary", QByteArray("[S]\r\nk=\x01\xFF\x00z\r\n", 12), "S", "k",
                 QByteArray("\x01\xFF\x00z", 4)},
        ReadCase{"long_line", "[S]\r\nk=" + kLongValue + "\r\nj=1\r\n", "S", "j", "1"},
        ReadCase{"missing_section", "[S]\r\nk=v\r\n", "T", "k", std::nullopt},
        ReadCase{"empty_file", "", "S", "k", std::nullopt}),
    [](const testing::TestParamInfo<ReadCase> &info) { return info.param.name; });

TEST(IniFile, TypedReadsFollowTheReadersRules)
{
    TempTree tree;
    const QString path = tree.writeIni(QStringLiteral("r.ini"),
                                       {"[R]", "n=42", "neg= -3", "hex=$1F", "hex2=0x10", "bad=5a",
                                        "blank=", "on=7", "off=0", "yes=true", "real=2,5",
                                        "realdot=2.5", "exp=1,5E2", "junk=1,5x", "t=Texto \xE1"});
    const IniFile ini(path);
    EXPECT_EQ(ini.readInteger(QStringLiteral("r"), QStringLiteral("N"), 0), 42);
    EXPECT_EQ(ini.readInteger(QStringLiteral("R"), QStringLiteral("neg"), 0), -3);
    EXPECT_EQ(ini.readInteger(QStringLiteral("R"), QStringLiteral("hex"), 0), 31);
    EXPECT_EQ(ini.readInteger(QStringLiteral("R"), QStringLiteral("hex2"), 0), 16);
    // "5a" is not read as 5: text that is not a number as a whole gives the default, as a blank or
    // missing value does.
    EXPECT_EQ(ini.readInteger(QStringLiteral("R"), QStringLiteral("bad"), 9), 9);
    EXPECT_EQ(ini.readInteger(QStringLiteral("R"), QStringLiteral("blank"), 9), 9);
    EXPECT_EQ(ini.readInteger(QStringLiteral("R"), QStringLiteral("missing"), 95), 95);
    EXPECT_TRUE(ini.readBool(QStringLiteral("R"), QStringLiteral("on"), false));
    EXPECT_FALSE(ini.readBool(QStringLiteral("R"), QStringLiteral("off"), true));
    EXPECT_TRUE(ini.readBool(QStringLiteral("R"), QStringLiteral("yes"), true)); // not a number
    EXPECT_FALSE(ini.readBool(QStringLiteral("R"), QStringLiteral("missing"), false));
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("R"), QStringLiteral("real"), 0, u','), 2.5);
    // With a comma as separator the dot makes "2.5" no number, so the default 0 comes back rather
    // than 2 or 25.
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("R"), QStringLiteral("realdot"), 0, u','), 0);
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("R"), QStringLiteral("realdot"), 0, u'.'), 2.5);
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("R"), QStringLiteral("exp"), 0, u','), 150);
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("R"), QStringLiteral("junk"), 7, u','), 7);
    // The test environment's locale uses a dot.
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("R"), QStringLiteral("realdot"), 0), 2.5);
    EXPECT_EQ(ini.readString(QStringLiteral("R"), QStringLiteral("t"), QString()), QStringLiteral(u"Texto á"));
    EXPECT_EQ(ini.readString(QStringLiteral("R"), QStringLiteral("none"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(IniFile, ListingsKeepFileOrder)
{
    TempTree tree;
    // `late` sits in a second [archivos] section, so neither the section list nor the key list may
    // show it. The key tema1.mid is also the name of a section, and the two must not be confused.
    const QString path = tree.writeIni(
        QStringLiteral("JUKEBOX.INI"),
        {"[ARCHIVOS]", "tema2.mid=", "; comment", "tema1.mid", "", "Tema3.MID=x", "[tema1.mid]",
         "Titulo=Primer tema", "[Otra]", "a=1", "[archivos]", "late=1"});
    const IniFile ini(path);
    EXPECT_EQ(ini.readSection(QStringLiteral("archivos")),
              QStringList({QStringLiteral("tema2.mid"), QStringLiteral("tema1.mid"), QStringLiteral("Tema3.MID")}));
    EXPECT_EQ(ini.readSections(),
              QStringList({QStringLiteral("ARCHIVOS"), QStringLiteral("tema1.mid"), QStringLiteral("Otra")}));
    const auto values = ini.readSectionValues(QStringLiteral("ARCHIVOS"));
    // The index 2 below is valid only with all three entries, so a wrong size ends the test.
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[2], std::make_pair(QStringLiteral("Tema3.MID"), QStringLiteral("x")));
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("OTRA")));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("nada")));
    EXPECT_TRUE(ini.valueExists(QStringLiteral("Tema1.mid"), QStringLiteral("TITULO")));
    EXPECT_TRUE(ini.readSection(QStringLiteral("nada")).isEmpty());
}

TEST(IniFile, MissingFileReadsDefaults)
{
    TempTree tree;
    // The constructor accepts a path with no file behind it; reads then give the caller's default,
    // and the section list is empty.
    const IniFile ini(tree.path(QStringLiteral("none.ini")));
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("S"), QStringLiteral("k"), 16), 16);
    EXPECT_TRUE(ini.readSections().isEmpty());
}

struct WriteCase
{
    const char *name;
    // The whole file before the write; `after` is the whole file that must result, down to the
    // line ends.
    QByteArray before;
    const char *section, *key, *value;
    QByteArray after;
    friend void PrintTo(const WriteCase &c, std::ostream *os) { *os << c.name; }
};

class IniWriteTest : public testing::TestWithParam<WriteCase>
{
};

TEST_P(IniWriteTest, ChangesOnlyWhatItWrites)
{
    const auto &c = GetParam();
    TempTree tree;
    const QString path = tree.write(QStringLiteral("w.ini"), c.before);
    IniFile ini(path);
    ini.writeString(QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                    QString::fromLatin1(c.value));
    EXPECT_EQ(tree.read(QStringLiteral("w.ini")), c.after);
}

// A replaced line takes the key as the caller spells it and loses its indentation, but keeps its
// own line end: "  NOMBRE = old  " becomes "nombre=Nuevo". A new key goes after the section's last
// line with text, ahead of the blank line before [mci]. A last line without an end gets CR LF
// first, and a new section is set off by a blank line unless the file was empty. In the last case
// CR and LF each turn into a space, so the [X] inside the value cannot open a section.
INSTANTIATE_TEST_SUITE_P(
    Profiles, IniWriteTest,
    testing::Values(
        WriteCase{"replace_keeps_rest",
                  "; top comment\n[ENVIO]\n  NOMBRE = old  \nEMAIL=a@b\n\n[Otro]\r\nx=1",
                  "envio", "nombre", "Nuevo",
                  "; top comment\n[ENVIO]\nnombre=Nuevo\nEMAIL=a@b\n\n[Otro]\r\nx=1"},
        WriteCase{"insert_after_last_line_of_section",
                  "[drivers32]\r\nmsacm=x\r\n\r\n[mci]\r\ncd=y\r\n", "DRIVERS32", "VIDC.IV50",
                  "ir50_32.dll",
                  "[drivers32]\r\nmsacm=x\r\nVIDC.IV50=ir50_32.dll\r\n\r\n[mci]\r\ncd=y\r\n"},
        WriteCase{"insert_into_last_section_without_newline", "[S]\r\na=1", "S", "b", "2",
                  "[S]\r\na=1\r\nb=2\r\n"},
        WriteCase{"append_section", "[S]\r\na=1\r\n", "T", "b", "2",
                  "[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n"},
        WriteCase{"empty_file", "", "ENVIO", "HOST", "smtp", "[ENVIO]\r\nHOST=smtp\r\n"},
        WriteCase{"cr_only_kept", "[S]\ra=1\rb=2\r", "S", "a", "9", "[S]\ra=9\rb=2\r"},
        WriteCase{"duplicate_key_first_replaced", "[S]\r\nk=1\r\nk=2\r\n", "S", "k", "3",
                  "[S]\r\nk=3\r\nk=2\r\n"},
        WriteCase{"binary_bytes_elsewhere_kept", QByteArray("[B]\r\nx=\x00\xFF\r\n[S]\r\nk=1\r\n", 20),
                  "S", "k", "2", QByteArray("[B]\r\nx=\x00\xFF\r\n[S]\r\nk=2\r\n", 20)},
        WriteCase{"line_break_in_value_stays_on_its_line", "[S]\r\n", "S", "k", "a\r\n[X]\r\nb",
                  "[S]\r\nk=a  [X]  b\r\n"}),
    [](const testing::TestParamInfo<WriteCase> &info) { return info.param.name; });

TEST(IniFile, WritesCreateTheFileEncodeAnsiAndReplaceAtomically)
{
    TempTree tree;
    const QString path = tree.path(QStringLiteral("SETTINGS.INI"));
    IniFile ini(path);
    ini.writeString(QStringLiteral("ENVIO"), QStringLiteral("NOMBRE"), QStringLiteral(u"Imprenta Núñez €"));
    ini.writeInteger(QStringLiteral("ENVIO"), QStringLiteral("tipo"), 2);
    ini.writeBool(QStringLiteral("ENVIO"), QStringLiteral("ok"), true);
    // ú, ñ and € are the single bytes FA, F1 and 80, and true is stored as 1. The literal is split
    // before "ez" because e is a hex digit and would be taken into the escape for F1.
    EXPECT_EQ(tree.read(QStringLiteral("SETTINGS.INI")),
              QByteArray("[ENVIO]\r\nNOMBRE=Imprenta N\xFA\xF1" "ez \x80\r\ntipo=2\r\nok=1\r\n"));
    EXPECT_EQ(ini.readString(QStringLiteral("envio"), QStringLiteral("nombre"), QString()),
              QStringLiteral(u"Imprenta Núñez €"));

    // A write goes to a new file renamed over the old one; nothing is left beside it.
    struct stat before, after;
    // The inode number tells the two ways of writing apart: a rewrite in place would keep it.
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    ini.writeString(QStringLiteral("ENVIO"), QStringLiteral("HOST"), QStringLiteral("mail"));
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
    EXPECT_EQ(QDir(tree.path()).entryList(QDir::Files | QDir::Hidden), QStringList(QStringLiteral("SETTINGS.INI")));

    ini.deleteKey(QStringLiteral("envio"), QStringLiteral("TIPO"));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("ENVIO"), QStringLiteral("tipo")));
    EXPECT_EQ(ini.readString(QStringLiteral("ENVIO"), QStringLiteral("HOST"), QString()), QStringLiteral("mail"));
}

TEST(IniFile, FailedWriteRaisesAndLosesNothing)
{
    TempTree tree;
    // The target is a folder: the file cannot be replaced.
    tree.mkdir(QStringLiteral("busy.ini"));
    IniFile ini(tree.path(QStringLiteral("busy.ini")));
    EXPECT_THROW(ini.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")), Error);
    EXPECT_TRUE(QFileInfo(tree.path(QStringLiteral("busy.ini"))).isDir());

    // The parent folders do not exist, and a write does not create them.
    IniFile nowhere(tree.path(QStringLiteral("no/such/folder/x.ini")));
    try {
        nowhere.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("x.ini")));
    }
    // After both failures only the folder made above is left: no temporary file, and no part of
    // the missing path.
    EXPECT_EQ(QDir(tree.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList(QStringLiteral("busy.ini")));
}

// A FIFO, a device or a file past any profile's size in a profile's place: read as empty at once,
// and never replaced by what was made of nothing.
TEST(IniFile, WhatIsNoProfileFileReadsEmptyAtOnceAndIsNotReplaced)
{
    TempTree tree;
    const QString fifo = tree.path(QStringLiteral("CONF.INI"));
    // Opening a FIFO to read normally waits for a writer, and none ever comes, so a plain open
    // would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = tree.path(QStringLiteral("enorme.ini"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file starts with a valid section and key, so getting "def" below shows that its
        // size, not its content, ruled it out.
        ASSERT_TRUE(f.write("[S]\r\nk=guardado\r\n") > 0);
        ASSERT_TRUE(f.resize(qint64(64) << 20)); // sparse: costs no disk
    }
    // /dev/zero never ends, so reading it whole would not return either.
    for (const QString &path : {fifo, huge, QStringLiteral("/dev/zero")}) {
        IniFile ini(path);
        EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("def")), QStringLiteral("def"))
            << qPrintable(path);
        EXPECT_THROW(ini.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")), Error)
            << qPrintable(path);
    }
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(QFileInfo(huge).size(), qint64(64) << 20);
}

TEST(IniFile, BareNamesLiveInTheWindowsDirectory)
{
    TempTree windir;
    // A bare name is resolved against WINDIR, so the test works on the files in this folder.
    ScopedEnv env("WINDIR", windir.path());
    windir.writeIni(QStringLiteral("norvale.ini"), {"[QTR]", "DIR=D:\\LIBRO\\"});
    // The file was written as norvale.ini; the name in capitals has to find it even where the file
    // system tells case apart.
    EXPECT_EQ(LeerCadenaIni(QStringLiteral("NORVALE.INI"), QStringLiteral("QTR"), QStringLiteral("DIR")),
              QStringLiteral("D:\\LIBRO\\"));
    EXPECT_EQ(LeerCadenaIni(QStringLiteral("NORVALE.INI"), QStringLiteral("QTR"), QStringLiteral("X")), QString());

    IniFile sys(QStringLiteral("System.ini"));
    sys.writeString(QStringLiteral("drivers32"), QStringLiteral("VIDC.IV50"), QStringLiteral("ir50_32.dll"));
    EXPECT_EQ(windir.read(QStringLiteral("System.ini")), QByteArray("[drivers32]\r\nVIDC.IV50=ir50_32.dll\r\n"));
}

TEST(IniFile, SeesChangesMadeByAnotherWriter)
{
    TempTree tree;
    const QString path = tree.writeIni(QStringLiteral("a.ini"), {"[S]", "k=1"});
    const IniFile reader(path);
    // This first read matters: a reader that kept the contents from here on would give 1 again
    // below.
    EXPECT_EQ(reader.readInteger(QStringLiteral("S"), QStringLiteral("k"), 0), 1);
    IniFile(path).writeInteger(QStringLiteral("S"), QStringLiteral("k"), 2);
    EXPECT_EQ(reader.readInteger(QStringLiteral("S"), QStringLiteral("k"), 0), 2);
}

TEST(IniFile, UnicodeFilesWithAMarkAreReadAndKeepTheirEncoding)
{
    // As Notepad saves them: "Unicode" (UTF-16LE), "Unicode big endian" and "UTF-8", each marked.
    const QString text =
        QStringLiteral(u"; libro\r\n[QTR]\r\nDIR=C:\\Libros\\Atlas ñ Ω\\\r\n[OTRA]\r\nX=1\r\n[Año]\r\nÑandú=sí\r\n");
    const struct
    {
        const char *name;
        QStringConverter::Encoding encoding;
    } cases[] = {{"utf-16le", QStringConverter::Utf16LE}, {"utf-16be", QStringConverter::Utf16BE},
                 {"utf-8", QStringConverter::Utf8}};
    for (const auto &c : cases) {
        TempTree tree;
        const auto encode = [&](const QString &t) {
            // A new encoder for each text, since it writes the mark only at the start of its
            // output; a shared one would leave it out the second time.
            QStringEncoder e(c.encoding, QStringConverter::Flag::WriteBom);
            // The encoder's result does its work only when converted, so the conversion has to
            // happen while `e` is alive.
            return QByteArray(e(t));
        };
        const QString path = tree.write(QStringLiteral("NORVALE.INI"), encode(text));
        IniFile ini(path);
        // Ω is not in Windows-1252, so this value comes out right only if the file is decoded by
        // its mark.
        EXPECT_EQ(ini.readString(QStringLiteral("qtr"), QStringLiteral("dir"), QString()),
                  QStringLiteral(u"C:\\Libros\\Atlas ñ Ω\\"))
            << c.name;
        EXPECT_EQ(ini.readSections(), QStringList({QStringLiteral("QTR"), QStringLiteral("OTRA"), QStringLiteral(u"Año")}))
            << c.name;
        // Names beyond ASCII match without regard to case, as in Windows-1252 files.
        EXPECT_EQ(ini.readString(QStringLiteral(u"AÑO"), QStringLiteral(u"ñandú"), QString()), QStringLiteral(u"sí")) << c.name;
        // A write changes its line and keeps the rest, the encoding and the mark.
        ini.writeString(QStringLiteral("OTRA"), QStringLiteral("X"), QStringLiteral(u"dos €"));
        // The expected file is the starting text with one line swapped, encoded the same way, so a
        // lost mark or a change anywhere else fails the comparison.
        EXPECT_EQ(tree.read(QStringLiteral("NORVALE.INI")),
                  encode(QString(text).replace(QStringLiteral("X=1"), QStringLiteral(u"X=dos €"))))
            << c.name;
    }
}
