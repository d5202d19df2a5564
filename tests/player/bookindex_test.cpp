/*
 * Exercises the search over a book's pages, from the list of places through text extraction to the
 * stored index. SmallBook writes a book to a temporary folder; BookPlaces lists what it holds,
 * build() puts the text into one index file, and search() answers from that file. The tests check
 * upToDate() around each build, because a changed page only becomes findable after a new one.
 */
#include "player/core/bookindex.h"
#include "common/platform/error.h"
#include "tests/support/fixtures.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::player;
using nv::test::TempTree;

namespace {

// A small book whose file names differ in letter case from what its INI names, with pages in
// Windows-1252 and one in UTF-8.
struct SmallBook
{
    TempTree tree;
    SmallBook()
    {
        // A part lists its chapters as title#[section], and that section lists the pages as
        // title#file. Part and chapter give the folder: arterias.htm under [P1CAP02] lies in
        // p1/02.
        tree.write(QStringLiteral("dat/man/CONF.INI"),
                   "[P1]\r\n1=Huesos#[P1CAP01]\r\n2=Vasos#[P1CAP02]\r\n[P1CAP01]\r\n1=El f\xe9mur#FEMUR.HTM\r\n"
                   "2=La columna#columna.htm\r\n[P1CAP02]\r\n1=Arterias#arterias.htm\r\n"
                   "[P2]\r\n1=Nervios#[P2CAP01]\r\n[P2CAP01]\r\n1=Plexo braquial#plexo.htm\r\n");
        // The title element and the script hold words, "nada" and "secreto", that appear nowhere
        // in the visible text, so a search that finds them has read too much.
        tree.write(QStringLiteral("dat/man/p1/01/femur.htm"),
                   "<html><head><title>nada</title><script>var secreto = 1;</script></head><body>"
                   "<h1>El f&eacute;mur</h1><p>El f\xe9mur es el hueso m\xe1s largo del cuerpo humano.</p></body></html>");
        tree.write(QStringLiteral("dat/man/p1/01/columna.htm"),
                   "<p>La columna tiene treinta y tres huesos <!-- comentario oculto --> llamados v\xe9rtebras.</p>");
        // The literal is split after \xad because the letters of "aca" are hexadecimal digits and
        // would otherwise be taken into the escape.
        tree.write(QStringLiteral("dat/man/p1/02/arterias.htm"),
                   "<meta charset=\"utf-8\"><p>La arteria femoral irriga el muslo; \xc3\xa9sta nace de la il\xc3\xad" "aca.</p>");
        tree.write(QStringLiteral("dat/man/p2/01/plexo.htm"), "<p>El plexo braquial inerva el brazo.</p>");
        tree.write(QStringLiteral("dat/man/p1/INDICE.HTML"), "<p>\xcdndice: f\xe9mur, columna, arterias.</p>");
        tree.write(QStringLiteral("dat/gal/galeria.nvt"),
                   "HUE01\tHueso\t#Ep\xed" "fisis@Extremo de un hueso largo#hue01.jpg\r\n");
    }
    QString folder() const { return tree.path() + u'\\'; }
    // Nothing exists at this path until a build writes it, or a test puts its own file there.
    QString index() const { return tree.path(QStringLiteral("indice")); }
};

// Keeps the order of the hits, so callers that care only about which pages were found sort the
// result themselves.
QStringList titles(const QList<BookHit> &hits)
{
    QStringList out;
    for (const BookHit &h : hits)
        out << h.place.title;
    return out;
}

} // namespace

TEST(BookIndex, ListsEveryPlaceAndReadsPagesInTheirCodePage)
{
    SmallBook book;
    const QList<BookPlace> places = BookPlaces(book.folder());
    QStringList where;
    for (const BookPlace &p : places)
        where << p.where();
    // Chapters come in the INI's order, the part's general index after them, and the gallery's
    // terms last.
    EXPECT_EQ(where, (QStringList{QStringLiteral(u"Primera parte · Huesos · El fémur"),
                                  QStringLiteral(u"Primera parte · Huesos · La columna"),
                                  QStringLiteral(u"Primera parte · Vasos · Arterias"),
                                  QStringLiteral(u"Primera parte · Índice general"),
                                  QStringLiteral(u"Segunda parte · Nervios · Plexo braquial"),
                                  QStringLiteral(u"Galería · Epífisis")}));
    EXPECT_EQ(places[2].chapter, 2);
    EXPECT_EQ(places[1].subPart, 2);
    // The script goes without leaving a space behind, so "c" and the decoded "ñ" end up side by
    // side.
    EXPECT_EQ(PageText("<p>a&amp;b <b>c</b><script>x()</script>&ntilde;&#233;&#xE1;</p>"), QStringLiteral(u"a&b cñéá"));
    // Accents and case are dropped, but ñ stays a letter of its own.
    EXPECT_EQ(FoldForSearch(QStringLiteral(u"Fémur ÁRBOL Ñandú año")), QStringLiteral(u"femur arbol ñandu año"));
    // Inline markup joins its word; entities and accents written as marks read as letters.
    EXPECT_EQ(PageText("<p>f<b>\xe9</b>mur H<sub>2</sub>O&nbsp;y&rsquo;s an&shy;c\xf3n</p>"), QStringLiteral(u"fémur H2O y’s ancón"));
    // The bytes cc 81 are a combining accent after a plain e; the result must hold the single
    // letter é, or the same word would compare as different.
    EXPECT_EQ(PageText("<meta charset=\"utf-8\"><p>fe\xcc\x81mur</p>"), QStringLiteral(u"fémur"));
}

TEST(BookIndex, FindsAsASpanishReaderExpects)
{
    SmallBook book;
    TBookIndex index(book.folder(), book.index());
    EXPECT_FALSE(index.upToDate());
    int reported = 0;
    // Returning true lets the build go on. The total is 6: five pages and one gallery term, the
    // same places BookPlaces lists.
    index.build([&](int done, int total) {
        reported = done;
        EXPECT_EQ(total, 6);
        return true;
    });
    EXPECT_EQ(reported, 6);
    EXPECT_TRUE(index.upToDate());

    // All words must occur: "FÉMUR largo" leaves out the general index, which has no "largo". A
    // phrase needs its words next to each other, so "hueso largo" misses the femur page, where
    // "más" stands between them. That general index is titled "Indice General" in a hit, unlike in
    // where().
    const struct {
        const char *query;
        QStringList titles;
    } cases[] = {
        {"femur", {QStringLiteral(u"El fémur"), QStringLiteral("Indice General")}},       // accents ignored
        {"FÉMUR largo", {QStringLiteral(u"El fémur")}},                                    // case, two words
        {"largo fémur", {QStringLiteral(u"El fémur")}},                                    // any order
        {"\"hueso mas largo\"", {QStringLiteral(u"El fémur")}},                         // a phrase
        {"\"hueso largo\"", {QStringLiteral(u"Epífisis")}},                              // a gallery term
        {"\"largo hueso\"", {}},
        {"hueso columna", {QStringLiteral("La columna")}},                                 // "hueso" finds "huesos"
        {"esta iliaca", {QStringLiteral("Arterias")}},                                     // UTF-8 page
        {"secreto", {}},                                                                   // scripts are not text
        {"comentario", {}},
        {"nada", {}},                                                                      // nor the title element
        {"braquial", {QStringLiteral("Plexo braquial")}},
        {"f\xc3\xa9mur*) -(: ^", {QStringLiteral(u"El fémur"), QStringLiteral("Indice General")}}, // typed signs are no operators
        {"\"", {}},
    };
    for (const auto &c : cases) {
        QStringList got = titles(index.search(QString::fromUtf8(c.query)));
        QStringList want = c.titles;
        // Sorted on both sides, since these cases fix which pages are found and not their rank.
        got.sort();
        want.sort();
        EXPECT_EQ(got, want) << c.query;
    }
    // A page of its own before the index page that names it.
    EXPECT_EQ(index.search(QStringLiteral("femur")).value(0).place.title, QStringLiteral(u"El fémur"));
    // The line of context marks the word as the text spells it.
    const QList<BookHit> hits = index.search(QStringLiteral("huesos"));
    // With no hits the loop below would pass without checking anything.
    ASSERT_FALSE(hits.isEmpty());
    for (const BookHit &h : hits) {
        EXPECT_EQ(h.context.mid(h.matchStart, h.matchLength), h.matched) << qPrintable(h.context);
        EXPECT_TRUE(h.matched.startsWith(QStringLiteral("hueso"), Qt::CaseInsensitive)) << qPrintable(h.matched);
    }

    // A page changed since: the index is out of date until built again.
    book.tree.write(QStringLiteral("dat/man/p2/01/plexo.htm"), "<p>El plexo cervical inerva el cuello.</p>");
    // Moves the file's time clearly ahead, because the build and the rewrite may fall within the
    // same tick of the clock.
    QFile(book.tree.path(QStringLiteral("dat/man/p2/01/plexo.htm")))
        .setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    EXPECT_FALSE(index.upToDate());
    index.build();
    // "inerva" is still on the page but "brazo" is gone, so a hit would mean that the old text
    // survived the rebuild.
    EXPECT_TRUE(index.search(QStringLiteral("inerva brazo")).isEmpty());
    EXPECT_EQ(titles(index.search(QStringLiteral("cervical"))), QStringList(QStringLiteral("Plexo braquial")));
}

TEST(BookIndex, AStoppedBuildLeavesNoIndexAndAnAnoIsNoAno)
{
    SmallBook book;
    book.tree.write(QStringLiteral("dat/man/p2/01/plexo.htm"), "<p>La mano, otro a\xf1o, y el ano.</p>");
    TBookIndex index(book.folder(), book.index());
    // The callback refuses at the second place, which makes build() throw part of the way through.
    EXPECT_THROW(index.build([](int done, int) { return done < 2; }), Error);
    // Neither the index nor its ".nuevo" companion may remain, or a half-built file could later
    // pass for a whole one.
    EXPECT_FALSE(QFile::exists(book.index()));
    EXPECT_FALSE(QFile::exists(book.index() + QStringLiteral(".nuevo")));
    index.build();
    // "año" and "ano" are two words; the match knows which of the page's "ano"s it is ("mano" first).
    const QList<BookHit> ano = index.search(QStringLiteral("ano"));
    ASSERT_EQ(ano.size(), 1);
    EXPECT_EQ(ano.first().matched, QStringLiteral("ano"));
    // Occurrences count from 0 over plain letters: the "ano" inside "mano" is 0 and the word
    // itself is 1, while "año" does not count.
    EXPECT_EQ(ano.first().occurrence, 1);
    EXPECT_EQ(titles(index.search(QStringLiteral(u"año"))), QStringList(QStringLiteral("Plexo braquial")));
    // Spanish quotation marks are accepted around a phrase too.
    EXPECT_EQ(titles(index.search(QStringLiteral(u"«otro año»"))), QStringList(QStringLiteral("Plexo braquial")));
}

TEST(BookIndex, AnIndexThatCannotBeReadSaysSo)
{
    SmallBook book;
    book.tree.write(QStringLiteral("indice"), "no es un índice");
    TBookIndex index(book.folder(), book.index());
    // Neither the constructor nor upToDate() throws on a file that is no index; it simply counts
    // as out of date. The error comes when a search needs its content.
    EXPECT_FALSE(index.upToDate());
    try {
        index.search(QStringLiteral("femur"));
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral(u"No se puede leer el índice del libro"))) << qPrintable(e.message());
    }
}
