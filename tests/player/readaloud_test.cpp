/*
 * Tests reading a page aloud and the reader's style laid over it, driving a real html view and
 * judging the outcome from outside: the lines the speech service received, the notices gathered by
 * ScriptedPrompts, the computed style of the page and the pixels of its print. Page loads, speech,
 * restyling and printing may finish after the call that starts them, so results are polled with
 * waitUntil before they are checked. The current style lives in the single TReadingStyles
 * instance, so a test that changes it has to put the book's style back. The environment variables
 * that point to the settings folder and the speech socket are set before the reading tools are
 * created.
 */
#include "common/html/htmlview.h"
#include "player/viewers/readaloud.h"
#include "player/viewers/readingcontrols.h"
#include "player/viewers/readingstyle.h"
#include "tests/support/fixtures.h"
#include "tests/support/scriptedprompts.h"
#include "tests/support/speechservice.h"

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLocalServer>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>
#include <QSettings>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::player;
using nv::test::SpeechService;
using nv::test::waitUntil;

namespace {

// The reader's style kept in a folder of the test's own (each test is a process of its own, and
// this comes before the first setting is read), and back to the book's whatever a test leaves.
struct StyleGuard
{
    // Declared before home because home's initialiser takes its path; destruction runs the other
    // way round, so the folder outlives the variable that points to it.
    nv::test::TempTree config;
    nv::test::ScopedEnv home{"XDG_CONFIG_HOME", config.path()};
    // The body of a destructor runs before the members go, so this reset still happens with the
    // test's own settings folder in place.
    ~StyleGuard() { TReadingStyles::instance().set(ReadingStyle{}); }
};

// Returns once the view has reported 100 percent. The signal is connected before the load starts,
// so a page that finishes early is not missed. A timeout marks the test as failed but lets it go
// on.
void loadAndWait(html::THtmlView &view, const QString &html)
{
    // Stays true once set: a later, lower percentage does not undo it.
    bool laidOut = false;
    const QMetaObject::Connection c =
        QObject::connect(&view, &html::THtmlView::progress, [&](int percent) { laidOut = laidOut || percent == 100; });
    view.LoadFromString(html);
    EXPECT_TRUE(waitUntil([&] { return laidOut; }));
    // The lambda refers to a local variable, so a later load of the same view would write into a
    // finished stack frame if it stayed connected.
    QObject::disconnect(c);
}

QVariant eval(html::THtmlView &view, const QString &script)
{
    return view.evaluate(script);
}

// What the voice said, one line for a failure's message.
std::string said(const SpeechService &speech)
{
    return speech.spoken().join(u'|').toStdString();
}

// Uses the same separator as said(), so expected and spoken lines compare as one string and a
// mismatch prints both in full.
std::string joined(const QStringList &lines)
{
    return lines.join(u'|').toStdString();
}

} // namespace

TEST(ReadAloud, ReadsTheSentencesInOrderMarksThemAndGoesOnToTheNextPage)
{
    SpeechService speech;
    ASSERT_TRUE(speech.running());
    html::THtmlView view;
    view.resize(600, 400);
    view.show();
    // Each piece of markup checks one rule of splitting: a link does not break its sentence,
    // script and hidden text are not said, a br ends a line within a list item, and a line break
    // in the source reads as a space.
    loadAndWait(view, QStringLiteral(
        u"<h1>Huesos</h1><p>El fémur es largo. Su cabeza se une a la <a href='#c'>cadera</a>. ¿Y la tibia?</p>"
        u"<script>var oculto = 'nunca';</script><p style='display:none'>Esto no se ve.</p>"
        u"<ul><li>Uno</li><li>Dos<br>y tres</li></ul><p>Una frase\npartida por el c\u00f3digo.</p>"));
    TReadAloud reader(&view);
    int pages = 0;
    // Returning true means another page follows. The first call sees pages at 0, loads the second
    // page and goes on; the second sees 1 and ends the reading, leaving pages at 2.
    reader.onEnd = [&] {
        if (pages++ > 0)
            return false;
        view.LoadFromString(QStringLiteral(u"<p>Segunda página.</p>"));
        return true;
    };
    reader.readFromTop();
    // Stopped alone would not prove that the second page was read; the count of 2 does.
    ASSERT_TRUE(waitUntil([&] { return reader.state() == TReadAloud::State::Stopped && pages == 2; }, 30000))
        << said(speech);
    EXPECT_EQ(said(speech), joined(QStringList{QStringLiteral(u"Huesos"), QStringLiteral(u"El fémur es largo."), QStringLiteral(u"Su cabeza se une a la cadera."), QStringLiteral(u"¿Y la tibia?"),
                                            QStringLiteral(u"Uno"), QStringLiteral(u"Dos"), QStringLiteral(u"y tres"), QStringLiteral(u"Una frase partida por el código."), QStringLiteral(u"Segunda página.")}));
    // Stopped, nothing is left marked.
    EXPECT_TRUE(waitUntil([&] { return eval(view, QStringLiteral("__nvRead.markRects().length")).toInt() == 0; }));
}

TEST(ReadAloud, PausesResumesStepsAndStartsFromTheFirstLineOnScreen)
{
    SpeechService speech(1);
    ASSERT_TRUE(speech.running());
    html::THtmlView view;
    view.resize(600, 300);
    view.show();
    // Forty paragraphs are far taller than the 300-pixel view, which gives the scrolling part
    // below room to move.
    QString page;
    for (int i = 0; i < 40; ++i)
        page += QStringLiteral("<p>Frase %1.</p>").arg(i);
    loadAndWait(view, page);
    TReadAloud reader(&view);
    // Counts every line said since the start, repeats included, so each step below waits for one
    // more than the step before.
    const auto saidAtLeast = [&](int n) { return waitUntil([&] { return speech.spoken().size() >= n; }, 20000); };

    // The steps trace as follows: 0 and 1 are said, resuming repeats 1, next says 2, previous goes
    // back to 1. That makes five lines.
    reader.readFromTop();
    ASSERT_TRUE(saidAtLeast(2)) << said(speech);
    // The sentence read is marked on the page.
    EXPECT_TRUE(waitUntil([&] { return eval(view, QStringLiteral("__nvRead.markRects().length")).toInt() > 0; }));
    reader.pauseOrResume();
    EXPECT_EQ(reader.state(), TReadAloud::State::Paused);
    reader.pauseOrResume(); // the paused sentence again, from its start
    ASSERT_TRUE(saidAtLeast(3));
    reader.next();
    ASSERT_TRUE(saidAtLeast(4));
    reader.previous();
    ASSERT_TRUE(saidAtLeast(5));
    // Stopping before the comparison keeps further sentences from joining the list.
    reader.stop();
    EXPECT_EQ(said(speech), joined(QStringList{QStringLiteral(u"Frase 0."), QStringLiteral(u"Frase 1."), QStringLiteral(u"Frase 1."), QStringLiteral(u"Frase 2."), QStringLiteral(u"Frase 1.")}));

    // Scrolled down, reading starts at the first sentence with a line in view.
    view.setVScrollBarPosition(view.VScrollBarRange());
    // The scroll has to reach the page itself first, since the reading starts from what is in
    // view.
    ASSERT_TRUE(waitUntil([&] { return eval(view, QStringLiteral("window.scrollY")).toInt() > 0; }));
    reader.readFromScreen();
    ASSERT_TRUE(saidAtLeast(6));
    reader.stop();
    // Takes the number out of the last line: "Frase 31." without its first 6 characters is "31.",
    // and without the final dot 31. The exact sentence depends on the layout, so only a range near
    // the end of the page is asked for.
    const int first = speech.spoken().constLast().mid(6).chopped(1).toInt();
    EXPECT_GT(first, 25);
    EXPECT_LT(first, 40);
}

TEST(ReadAloud, SaysInSpanishWhenNoSpeechServiceRuns)
{
    const nv::test::TempTree tree;
    // Points to a socket path inside a fresh folder where nothing listens, so the connection fails
    // whatever service the machine runs.
    const nv::test::ScopedEnv address("SPEECHD_ADDRESS", QStringLiteral("unix_socket:") + tree.path(QStringLiteral("none.sock")));
    html::THtmlView view;
    loadAndWait(view, QStringLiteral("<p>Algo.</p>"));
    TReadingTools tools(&view, &view);
    nv::test::ScriptedPrompts prompts;
    // Set before the action is triggered, so that the notice lands in the list instead of in a
    // dialog waiting for someone to close it.
    tools.prompts = &prompts;
    // A reference to the live list, so notices added later show up in it.
    const QStringList &messages = prompts.notices;
    tools.actions.read->trigger();
    EXPECT_EQ(tools.reader->state(), TReadAloud::State::Unavailable);
    tools.actions.read->trigger(); // asked again, said again
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].startsWith(u"No se puede leer en voz alta")) << messages[1].toStdString();
    EXPECT_FALSE(tools.bar->isVisible());
}

TEST(ReadingStyle, ThemesAreLegibleAndPrintingKeepsTheBooksDesign)
{
    const QColor navy(0, 0, 128); // the launcher's background
    const struct
    {
        ReadingStyle::Theme theme;
        // The least contrast for body and list text. Links are held to 4.5 in the loop, and to 7
        // for the high contrast theme after it.
        double least;
    } cases[] = {{ReadingStyle::Theme::Sepia, 7}, {ReadingStyle::Theme::Night, 7}, {ReadingStyle::Theme::HighContrast, 7}};
    for (const auto &c : cases) {
        const ReadingStyle::Colors colors = ReadingStyle::colors(c.theme);
        SCOPED_TRACE(int(c.theme));
        EXPECT_GE(contrastRatio(colors.text, colors.background), c.least);
        EXPECT_GE(contrastRatio(colors.link, colors.background), 4.5);
        EXPECT_GE(contrastRatio(colors.listText, colors.listBackground), c.least);
    }
    const ReadingStyle::Colors high = ReadingStyle::colors(ReadingStyle::Theme::HighContrast);
    EXPECT_GE(contrastRatio(high.link, high.background), 7);
    EXPECT_GE(contrastRatio(high.selectedEntry, navy), 7);
    // The book's theme brings no colours of its own, which valid() reports as false.
    EXPECT_FALSE(ReadingStyle::colors(ReadingStyle::Theme::Book).valid());

    // A style with nothing changed must give no css, so an untouched reader leaves the page as the
    // book has it.
    EXPECT_TRUE(ReadingStyle{}.css().isEmpty());
    ReadingStyle s;
    s.theme = ReadingStyle::Theme::Night;
    s.lineHeight = 1.5;
    // The rules open inside a block for screens, which a printed page does not apply.
    EXPECT_TRUE(s.css().startsWith(u"@media screen{")) << s.css().toStdString();
}

TEST(ReadingStyle, IsKeptAndNonsenseReadsAsTheBooks)
{
    StyleGuard guard;
    ReadingStyle s;
    s.theme = ReadingStyle::Theme::Sepia;
    s.typeface = ReadingStyle::Typeface::Serif;
    s.lineHeight = 2;
    s.letterSpacing = 0.12;
    s.wordSpacing = 0.16;
    s.followSentence = false;
    s.voice = QStringLiteral("es");
    s.rate = -0.3;
    s.save();
    EXPECT_EQ(ReadingStyle::load(), s);
    EXPECT_TRUE(QFile::exists(guard.config.path(QStringLiteral("NveBook/NveBook.ini"))));
    {
        // The inner scope matters: QSettings writes its pending changes when destroyed, so the
        // file holds the nonsense before load() reads it.
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("NveBook"), QStringLiteral("NveBook"));
        settings.setValue(QStringLiteral("Lectura/Tema"), QStringLiteral("violeta"));
        settings.setValue(QStringLiteral("Lectura/Interlineado"), QStringLiteral("muchísimo"));
        // A number out of range is brought to the limit, here 0.5, while a word that is no number
        // gives the default.
        settings.setValue(QStringLiteral("Lectura/EspacioLetras"), 40);
        // Text such as "nan" can convert to a double without an error, and comparisons with the
        // result are false, so a plain range check could let it through.
        settings.setValue(QStringLiteral("Lectura/Velocidad"), QStringLiteral("nan"));
    }
    const ReadingStyle read = ReadingStyle::load();
    EXPECT_EQ(read.theme, ReadingStyle::Theme::Book);
    EXPECT_EQ(read.lineHeight, 0);
    EXPECT_EQ(read.letterSpacing, 0.5);
    EXPECT_EQ(read.rate, 0);
    ReadingStyle{}.save();
}

// The panel's choices show at once on the page shown, without loading it again, with the
// contrast measured on the page as laid out.
TEST(ReadingStyle, PanelRestylesThePageInPlace)
{
    StyleGuard guard;
    html::THtmlView view;
    view.resize(600, 400);
    view.show();
    TReadingTools tools(&view, &view);
    loadAndWait(view, QStringLiteral(u"<body bgcolor='#c0c0c0'><p id='p' style='color:#888'>Texto con "
                                     u"<a id='a' href='#x'>enlace</a></p><pre id='pre'>código</pre></body>"));
    // A variable on window lasts as long as its document. Loading the page again would lose it,
    // and the last value of the probe would no longer be 1.
    eval(view, QStringLiteral("window.__sameDocument = 1"));
    tools.panel->open();
    ASSERT_TRUE(tools.panel->isVisible());
    // The entries of the list follow the order of the enum, so the theme's value serves as its
    // index.
    tools.panel->cmbTema->setCurrentIndex(int(ReadingStyle::Theme::HighContrast));
    tools.panel->cmbLetra->setCurrentIndex(int(ReadingStyle::Typeface::Serif));
    tools.panel->cmbInterlineado->setCurrentIndex(1); // 1.5
    tools.panel->cmbLetras->setCurrentIndex(2);       // 0.12 em
    tools.panel->cmbPalabras->setCurrentIndex(2);     // 0.16 em
    EXPECT_EQ(TReadingStyles::instance().current().lineHeight, 1.5);

    // Computed lengths come in pixels, so each is divided by the font size to get back the ratio
    // chosen: 24px of line height over a 16px font is 1.5.
    const QString probe = QStringLiteral(
        "(function(){const p=getComputedStyle(document.getElementById('p')), a=getComputedStyle(document.getElementById('a')),"
        "pre=getComputedStyle(document.getElementById('pre')), b=getComputedStyle(document.body);"
        "return [p.color, b.backgroundColor, a.color, p.fontFamily, pre.fontFamily, parseFloat(p.lineHeight)/parseFloat(p.fontSize),"
        "parseFloat(p.letterSpacing)/parseFloat(p.fontSize), parseFloat(p.wordSpacing)/parseFloat(p.fontSize), window.__sameDocument];})()");
    QVariantList got;
    // The text turning white signals that the new style has arrived. The size is checked first
    // because an evaluation without a result gives an empty list. The last answer stays in got for
    // the checks below.
    ASSERT_TRUE(waitUntil([&] {
        got = eval(view, probe).toList();
        return got.size() == 9 && got[0].toString() == u"rgb(255, 255, 255)";
    })) << got.value(0).toString().toStdString();
    // Turns "rgb(136, 136, 136)" into a colour: the text after the bracket, without the closing
    // one, is split at the commas, and toInt ignores the leading spaces.
    const auto rgb = [](const QVariant &v) {
        const QStringList n = v.toString().mid(v.toString().indexOf(u'(') + 1).chopped(1).split(u',');
        return QColor(n.value(0).toInt(), n.value(1).toInt(), n.value(2).toInt());
    };
    EXPECT_GE(contrastRatio(rgb(got[0]), rgb(got[1])), 7);
    EXPECT_GE(contrastRatio(rgb(got[2]), rgb(got[1])), 7);
    EXPECT_TRUE(got[3].toString().contains(u"DejaVu Serif"));
    EXPECT_FALSE(got[4].toString().contains(u"DejaVu Serif")); // preformatted keeps its face
    EXPECT_NEAR(got[5].toDouble(), 1.5, 0.01);
    EXPECT_NEAR(got[6].toDouble(), 0.12, 0.01);
    EXPECT_NEAR(got[7].toDouble(), 0.16, 0.01);
    EXPECT_EQ(got[8].toInt(), 1);

    // "Restablecer": the book's look again, still the same document.
    tools.panel->btnRestablecer->click();
    EXPECT_EQ(tools.panel->cmbTema->currentIndex(), 0);
    // The paragraph's own #888 is 136 in each channel, so this colour shows that the book's rule
    // is in force again.
    ASSERT_TRUE(waitUntil([&] {
        got = eval(view, probe).toList();
        return got.size() == 9 && got[0].toString() == u"rgb(136, 136, 136)";
    }));
    EXPECT_EQ(got[8].toInt(), 1);
}

// The reader's colours are the screen's: the printed page keeps the book's design.
TEST(ReadingStyle, PrintingKeepsTheBooksDesign)
{
    StyleGuard guard;
    html::THtmlView view;
    view.resize(600, 400);
    view.show();
    TReadingTools tools(&view, &view);
    loadAndWait(view, QStringLiteral("<body style='background:#fff;color:#000'><h1>T\u00edtulo</h1>") +
                          QStringLiteral("<p>Texto de la p\u00e1gina.</p>").repeated(40) + QStringLiteral("</body>"));
    ReadingStyle high;
    high.theme = ReadingStyle::Theme::HighContrast;
    TReadingStyles::instance().set(high);
    // Printing before the dark style is in force would prove nothing, so the black background is
    // awaited first.
    ASSERT_TRUE(waitUntil([&] {
        return eval(view, QStringLiteral("getComputedStyle(document.body).backgroundColor")).toString() == u"rgb(0, 0, 0)";
    }));
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(guard.config.path(QStringLiteral("impreso.pdf")));
    // Starts at -1 so that "not finished yet" differs from a print that ended with 0 pages.
    int pages = -1;
    view.Print(std::make_shared<html::PrinterSink>(printer), html::THtmlView::PrintOptions{}, [&](int n) { pages = n; });
    ASSERT_TRUE(waitUntil([&] { return pages >= 0; }, 30000));
    ASSERT_GT(pages, 0);
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(guard.config.path(QStringLiteral("impreso.pdf"))), QPdfDocument::Error::None);
    // On white paper (the margins are left transparent).
    QImage page(300, 424, QImage::Format_RGB32);
    page.fill(Qt::white);
    // The temporary painter ends with this statement, so the image is complete before its pixels
    // are read.
    QPainter(&page).drawImage(0, 0, pdf.render(0, page.size()));
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 64;
    // Black text on white paper: a few dark pixels, not a black page.
    EXPECT_GT(dark, 0);
    // A fifth of 300 x 424 is 25440 pixels; a page printed with the reader's black background
    // would go far beyond that.
    EXPECT_LT(dark, page.width() * page.height() / 5);
}

// A speech service that takes the connection and answers nothing (as a wedged speech-dispatcher
// does): said in a few seconds, the program never held.
TEST(ReadAloud, SaysWhenTheSpeechServiceAnswersNothing)
{
    const nv::test::TempTree tree;
    QLocalServer wedged;
    ASSERT_TRUE(wedged.listen(tree.path(QStringLiteral("speechd.sock"))));
    // Accepts the connection and then neither reads nor answers, so connecting succeeds and only
    // the wait for a reply can fail.
    QObject::connect(&wedged, &QLocalServer::newConnection, [&] { wedged.nextPendingConnection(); });
    const nv::test::ScopedEnv address("SPEECHD_ADDRESS", QStringLiteral("unix_socket:") + wedged.fullServerName());
    html::THtmlView view;
    loadAndWait(view, QStringLiteral("<p>Algo.</p>"));
    TReadingTools tools(&view, &view);
    nv::test::ScriptedPrompts prompts;
    tools.prompts = &prompts;
    const QStringList &messages = prompts.notices;
    tools.actions.read->trigger();
    // Checked without polling: the reader must have given up by the time trigger() returns.
    EXPECT_EQ(tools.reader->state(), TReadAloud::State::Unavailable);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(u"no responde")) << messages[0].toStdString();
}

// A voice that takes a sentence and never ends it (a speech module without a sound device):
// said once the slowest voice would have said it, not a reading that waits for good.
TEST(ReadAloud, SaysWhenTheVoiceNeverEndsASentence)
{
    SpeechService speech(120);
    ASSERT_TRUE(speech.running());
    html::THtmlView view;
    loadAndWait(view, QStringLiteral("<p>Hola.</p>"));
    TReadingTools tools(&view, &view);
    nv::test::ScriptedPrompts prompts;
    tools.prompts = &prompts;
    const QStringList &messages = prompts.notices;
    tools.actions.read->trigger();
    // The reader has to give up by itself within this minute; nothing in the test stops it.
    ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }, 60000));
    EXPECT_TRUE(messages[0].contains(u"no llega a decir la frase")) << messages[0].toStdString();
    EXPECT_EQ(tools.reader->state(), TReadAloud::State::Unavailable);
    // The sentence did reach the service, and only once: it was not sent again before giving up.
    EXPECT_EQ(said(speech), "Hola.");
}

// What a screen reader hears of the panel: a named pane (a window role made Orca say nothing of
// the controls in it), and each list with its chosen entry.
TEST(ReadingStyle, PanelIsHeardAsAPaneWithItsChoices)
{
    StyleGuard guard;
    html::THtmlView view;
    TReadingTools tools(&view, &view);
    // Qt keeps and frees this interface, so the test must not delete it.
    QAccessibleInterface *pane = QAccessible::queryAccessibleInterface(tools.panel);
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->role(), QAccessible::Pane);
    EXPECT_EQ(pane->text(QAccessible::Name), QStringLiteral("Ajustes de lectura"));
    tools.panel->cmbTema->setCurrentIndex(int(ReadingStyle::Theme::Sepia));
    // The chosen entry is read from the description, which must follow the change of index even
    // though the panel was never opened.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(tools.panel->cmbTema)->text(QAccessible::Description),
              QStringLiteral("Sepia"));
}

// Settings that cannot be written (the settings folder is not a folder): the choice applies for
// the run and the panel says where it could not be kept.
TEST(ReadingStyle, AChoiceThatCannotBeKeptStillAppliesAndIsSaid)
{
    const nv::test::TempTree tree;
    // A plain file where the settings folder should be: no folder can be created beneath it, so
    // saving fails without touching permissions.
    const QString notAFolder = tree.write(QStringLiteral("ocupado"), "x");
    const nv::test::ScopedEnv home("XDG_CONFIG_HOME", notAFolder);
    html::THtmlView view;
    TReadingTools tools(&view, &view);
    tools.panel->open();
    tools.panel->cmbTema->setCurrentIndex(int(ReadingStyle::Theme::Night));
    EXPECT_EQ(TReadingStyles::instance().current().theme, ReadingStyle::Theme::Night);
    // The view is never shown here, so isVisible() would be false in any case; isVisibleTo() asks
    // whether the label would appear along with its panel.
    EXPECT_TRUE(tools.panel->lblAviso->isVisibleTo(tools.panel));
    EXPECT_TRUE(tools.panel->lblAviso->text().startsWith(u"No se pueden guardar los ajustes de lectura en"))
        << tools.panel->lblAviso->text().toStdString();
    // There is no StyleGuard in this test, which needs a settings path of its own, so the style is
    // put back by hand.
    TReadingStyles::instance().set(ReadingStyle{});
}
