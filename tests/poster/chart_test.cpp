/*
 * Checks the chart assistant in three layers: the text format of the .tee file, the picture drawn
 * from a chart, and the dialog that edits one. ChartData is the value that passes through all
 * three: a test fills it, saves or draws it, and compares the result with the value it started
 * from. The dialog tests go through EditChart, whose callback receives the built TdlgGrafico,
 * drives its controls and returns the result code that accepts or rejects it. Questions, colours
 * and file names come from a ScriptedPrompts, whose answer has to be queued before the action that
 * asks for it. Files go to a TempTree, so only the golden file is read from the source folder.
 */
#include "common/platform/error.h"
#include "common/platform/paths.h"
#include "poster/outputs/gui/chart.h"
#include "poster/outputs/gui/chartdialog.h"
#include "tests/support/captions.h"
#include "tests/support/fixtures.h"
#include "tests/support/scriptedprompts.h"

#include <QAction>
#include <QButtonGroup>
#include <QChart>
#include <QComboBox>
#include <QFile>
#include <QImageReader>
#include <QLegend>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>


#include <QTest>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::poster;
using nv::test::TempTree;

namespace {

// NV_SOURCE_DIR has to be a string literal from the build, because it is joined to the slash when
// compiling.
QString sourceFile(const char *relative)
{
    return QStringLiteral(NV_SOURCE_DIR "/") + QLatin1String(relative);
}

// The chart the golden file holds.
ChartData goldenChart()
{
    // Fields not set here keep their ChartData defaults, so changing a default also breaks the
    // comparison with the golden file. The file and this function must change together: one test
    // reads the file into this value and writes this value back to the same bytes.
    ChartData d;
    d.title = QStringLiteral(u"Pacientes por año");
    d.bottomAxisTitle = QStringLiteral(u"Año");
    d.leftAxisTitle = QStringLiteral("Pacientes");
    d.leftMinorGrid = true;
    d.legendAlignment = LegendAlignment::Bottom;
    d.view3D = true;
    d.backColor = QColor(255, 250, 230);
    d.series << ChartSeries{QStringLiteral("Serie1"), QStringLiteral("Hospital A"), SeriesType::Bar,
                            QColor(40, 80, 200), {120, 135.5, 160, -4}};
    // Differs from the first series where the format could slip: an empty title, fewer values, and
    // numbers as far apart as 0.001 and 1000000000000.
    d.series << ChartSeries{QStringLiteral("Serie2"), QString(), SeriesType::Line, QColor(220, 40, 40), {90, 1e-3, 1e12}};
    return d;
}

// Pairs a name for the failure trace with one change to a default chart. A new entry must leave
// the chart different from ChartData(), or the round trip test stops at it. A new chart property
// needs an entry here to be covered.
std::vector<std::pair<const char *, std::function<void(ChartData &)>>> properties()
{
    // The half transparent fill (alpha 128) gives the round trip an alpha channel to lose. The
    // lambda below captures the picture by copy, since it runs after this local is gone.
    QImage picture(8, 6, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30, 128));
    return {
        {"title", [](ChartData &d) { d.title = QStringLiteral(u"Título «con» comillas \"y\"\nlíneas"); }},
        {"bottom axis title", [](ChartData &d) { d.bottomAxisTitle = QStringLiteral("Semanas"); }},
        {"left axis title", [](ChartData &d) { d.leftAxisTitle = QStringLiteral("mg/dl"); }},
        {"bottom axis title hidden", [](ChartData &d) { d.bottomAxisTitleVisible = false; }},
        {"left axis title hidden", [](ChartData &d) { d.leftAxisTitleVisible = false; }},
        {"legend hidden", [](ChartData &d) { d.legendVisible = false; }},
        {"left grid off", [](ChartData &d) { d.leftGrid = false; }},
        {"bottom grid off", [](ChartData &d) { d.bottomGrid = false; }},
        {"left minor grid", [](ChartData &d) { d.leftMinorGrid = true; }},
        {"bottom minor grid", [](ChartData &d) { d.bottomMinorGrid = true; }},
        {"legend at the top", [](ChartData &d) { d.legendAlignment = LegendAlignment::Top; }},
        {"3D", [](ChartData &d) { d.view3D = true; }},
        {"depth and rotation", [](ChartData &d) { d.depth = 40, d.rotation = 10; }},
        {"background colour", [](ChartData &d) { d.backColor = QColor(1, 2, 3, 200); }},
        {"background picture", [picture](ChartData &d) { d.backPicture = picture; }},
        {"gradient", [](ChartData &d) {
             d.gradientVisible = true;
             d.gradientStart = Qt::red;
             d.gradientEnd = Qt::blue;
             d.gradientDirection = GradientDirection::Radial;
         }},
        {"series of every type", [](ChartData &d) {
             // Covers the type numbers from 0 to kSeriesTypeCount - 1. Odd ones get a title, such
             // as T1 and T3, and even ones keep an empty one, so both forms are saved. The series
             // is appended only after it is filled, and newSeries is asked again with the earlier
             // ones already in the chart.
             for (int t = 0; t < kSeriesTypeCount; ++t) {
                 ChartSeries s = d.newSeries();
                 s.type = SeriesType(t);
                 s.title = t % 2 ? QStringLiteral("T%1").arg(t) : QString();
                 s.values = {double(t), -0.1, 3.25e-7};
                 d.series << s;
             }
         }},
        {"an empty series", [](ChartData &d) { d.series << d.newSeries(); }},
    };
}

// In a PNG the chunk's data follows its four letter type, so the two bytes after the first IDAT
// are the header of the zlib stream. A file without IDAT, or one that cannot be read, gives an
// empty array, which then fails the comparison in the caller.
QByteArray zlibHeaderOfPng(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    const qsizetype idat = bytes.indexOf("IDAT");
    return idat < 0 ? QByteArray() : bytes.mid(idat + 4, 2);
}

// Returns an int so that it compares directly with the 0 and 1 tables of the tests. A partly
// checked item counts as 0.
int checked(TdlgGrafico &d, int i)
{
    return d.chkOpciones->item(i)->checkState() == Qt::Checked;
}

} // namespace

TEST(ChartFile, EveryPropertySurvivesTheRoundTrip)
{
    TempTree tree;
    for (const auto &[name, change] : properties()) {
        SCOPED_TRACE(name);
        ChartData d;
        change(d);
        // Without this guard a change that does nothing would pass even if the property were never
        // written to the file. ASSERT leaves the whole test, so the later cases do not run after a
        // failure here.
        ASSERT_FALSE(d == ChartData()) << "the case changes nothing";
        const QString file = tree.path(QStringLiteral("g.tee"));
        // The same name is used for each case, so saving must replace the previous file
        // completely.
        saveChartFile(d, file);
        EXPECT_TRUE(loadChartFile(file) == d);
    }
}

// The round trip alone would still pass if reading and writing changed together. Comparing with a
// stored file pins the format itself: the first check covers reading, the second the exact bytes
// written, including layout and number formatting.
TEST(ChartFile, GoldenFileReadsAndWritesTheSameBytes)
{
    const QString golden = sourceFile("tests/data/poster/chart-v1.tee");
    EXPECT_TRUE(loadChartFile(golden) == goldenChart());
    QFile f(golden);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(chartToText(goldenChart()), f.readAll());
}

TEST(ChartFile, BadFilesGiveTheirReason)
{
    // Each text is paired with a fragment its message must contain. They run from text that does
    // not parse, through a wrong format or version, to a single bad field. Two are less plain:
    // depth 500 is a whole number yet gets the "no es un entero" message, so that message also
    // covers the range; and Qt accepts twelve hex digits as a colour, so refusing them takes a
    // stricter check than QColor's own.
    const std::vector<std::pair<QByteArray, const char16_t *>> cases = {
        {"", u"posición"},
        {"{\"format\": \"nv-chart\", \"version\": 1,", u"posición"},
        {"[1, 2]", u"no es un archivo de gráfico"},
        {"{\"format\": \"otro\", \"version\": 1}", u"no es un archivo de gráfico"},
        {"{\"format\": \"nv-chart\", \"version\": 2}", u"la versión 2 no está admitida"},
        {"{\"format\": \"nv-chart\"}", u"versión"},
        {"{\"format\": \"nv-chart\", \"version\": 1, \"title\": 5}", u"«title» no es un texto"},
        {"{\"format\": \"nv-chart\", \"version\": 1, \"depth\": 500}", u"«depth» no es un entero"},
        {"{\"format\": \"nv-chart\", \"version\": 1, \"legend\": {\"alignment\": \"centre\"}}", u"«alignment»"},
        {"{\"format\": \"nv-chart\", \"version\": 1, \"background\": {\"color\": \"azul\"}}", u"«color» no es un color"},
        {"{\"format\": \"nv-chart\", \"version\": 1, \"background\": {\"color\": \"#c0c0c0ffffff\"}}", u"«color» no es un color"},
        {"{\"format\": \"nv-chart\", \"version\": 1, \"background\": {\"picture\": \"AAAA\"}}", u"imagen de fondo"},
        {"{\"format\": \"nv-chart\", \"version\": 1, \"series\": {}}", u"«series» no es una lista"},
        {"{\"format\": \"nv-chart\", \"version\": 1, \"series\": [{\"type\": \"donut\"}]}", u"«type»"},
        {"{\"format\": \"nv-chart\", \"version\": 1, \"series\": [{\"name\": \"S\", \"values\": [1, \"2\"]}]}",
         u"la serie «S» tiene un valor que no es un número"},
    };
    for (const auto &[text, reason] : cases) {
        SCOPED_TRACE(text.toStdString());
        try {
            // The path is expected back in the message as given, backslashes included. ADD_FAILURE
            // is reached only if the bad text is accepted; an exception of another type escapes
            // the catch and fails the test too.
            chartFromText(text, QStringLiteral("C:\\u\\7.tee"));
            ADD_FAILURE() << "read";
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("C:\\u\\7.tee"))) << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromUtf16(reason))) << e.what();
        }
    }
    TempTree tree;
    EXPECT_THROW(loadChartFile(tree.path(QStringLiteral("falta.tee"))), Error);
}

TEST(ChartPicture, EveryTypeDrawsInTwoAndThreeDimensions)
{
    for (int t = 0; t < kSeriesTypeCount; ++t) {
        SCOPED_TRACE(t);
        ChartData d;
        ChartSeries s = d.newSeries();
        s.type = SeriesType(t);
        s.color = QColor(0, 200, 0);
        s.values = {5, 8, 3, 9};
        d.series << s;
        const QImage flat = renderChart(d, QSize(200, 160));
        d.view3D = true;
        // The last argument scales the picture: 200 x 160 at 2 gives 400 x 320.
        const QImage deep = renderChart(d, QSize(200, 160), 2);
        EXPECT_EQ(deep.size(), QSize(400, 320));
        // Counts pixels close to the series' own colour. Pure (0, 200, 0) passes the limits, while
        // white, greys and black fail them, so more than 20 hits means the series was really drawn
        // and not just its frame.
        auto greens = [](const QImage &img) {
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    n += c.green() > 150 && c.red() < 60 && c.blue() < 60;
                }
            return n;
        };
        EXPECT_GT(greens(flat), 20);
        // Drawn again at the size of the flat picture, because the scaled one would differ by its
        // size alone.
        EXPECT_NE(flat, renderChart(d, QSize(200, 160))) << "3D looks the same as 2D";
    }
}

TEST(ChartPicture, APieChartDrawsNoAxisTitles)
{
    // Pies have no axes: titles typed for them must leave no trace on the picture.
    ChartData d;
    ChartSeries s = d.newSeries();
    s.type = SeriesType::Pie;
    s.values = {5, 8, 3, 9};
    d.series << s;
    // Taken before the titles are set and at the same size, so the titles are the only difference
    // between the two pictures. Both axis titles are visible by default, so it is the pie type
    // that must keep them out.
    const QImage bare = renderChart(d, QSize(300, 240));
    d.bottomAxisTitle = QStringLiteral("Wxyz meses");
    d.leftAxisTitle = QStringLiteral("Mmmm casos");
    EXPECT_EQ(renderChart(d, QSize(300, 240)), bare);
}

TEST(ChartAssistant, NewChartShowsTenSampleValuesAndCancelWritesNothing)
{
    TempTree tree;
    const QString base = tree.path(QStringLiteral("Usuario")) + QStringLiteral("\\4711");
    tree.mkdir(QStringLiteral("Usuario"));
    // The expectations live inside the callback; if it were never called they would be skipped in
    // silence, and this flag shows that they ran.
    bool ran = false;
    const QString result = EditChart(base, nullptr, [&](TdlgGrafico &d) {
        ran = true;
        EXPECT_EQ(d.windowTitle(), QStringLiteral(u"Asistente para gráficos"));
        EXPECT_EQ(d.size(), QSize(704, 566));
        EXPECT_EQ(d.grafico->geometry(), QRect(40, 37, 373, 340));
        const ChartData &c = d.grafico->data();
        EXPECT_EQ(c.series.size(), 1);
        EXPECT_EQ(c.series[0].type, SeriesType::Line);
        EXPECT_EQ(c.series[0].values.size(), 10);
        EXPECT_EQ(d.datos->columnCount(), 1);
        // Ten values give eleven rows: the grid keeps one row beyond the last value.
        EXPECT_EQ(d.datos->rowCount(), 11);
        // The options page shows the defaults.
        EXPECT_EQ(d.paginas->currentWidget(), d.tabOpciones);
        EXPECT_FALSE(d.tabTipo->isEnabled());
        EXPECT_FALSE(d.tabColores->isEnabled());
        EXPECT_EQ(d.chkOpciones->count(), 7);
        EXPECT_EQ(d.chkOpciones->item(3)->text(), QStringLiteral(u"Mostrar línea división X"));
        // In the order of the options list. The test of a stored chart below expects a different
        // row 0 and row 5, which follow the hidden bottom axis title and the left minor grid.
        const int expected[] = {1, 1, 1, 1, 1, 0, 0};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(checked(d, i), expected[i]) << i;
        EXPECT_EQ(d.leyendaGrupo->checkedId(), 1);
        EXPECT_EQ(d.estiloGrupo->checkedId(), 0);
        EXPECT_EQ(d.edtTitulo->text(), QString());
        // The tool bar: the edit and 3D buttons are hidden.
        EXPECT_FALSE(d.tbEditar->isVisible());
        EXPECT_FALSE(d.tb3D->isVisible());
        EXPECT_TRUE(d.tbZoom->isVisible());
        // Gives the rejection something to discard: the result must be empty and the folder must
        // hold no file afterwards.
        d.edtTitulo->setText(QStringLiteral("Nada"));
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(result, QString());
    EXPECT_EQ(QDir(tree.path(QStringLiteral("Usuario"))).entryList(QDir::Files), QStringList());
}

TEST(ChartAssistant, ExistingChartShowsItsOptionsAndAcceptWritesBothFiles)
{
    TempTree tree;
    tree.mkdir(QStringLiteral("Usuario"));
    const QString base = tree.path(QStringLiteral("Usuario")) + QStringLiteral("\\88");
    ChartData stored = goldenChart();
    stored.bottomAxisTitleVisible = false;
    // The surrounding spaces must be gone both from the edit box and from the chart's own data
    // once the dialog opens.
    stored.title = QStringLiteral("  Glucemia  ");
    saveChartFile(stored, base + QStringLiteral(".tee"));

    const QString result = EditChart(base, nullptr, [&](TdlgGrafico &d) {
        EXPECT_EQ(d.edtTitulo->text(), QStringLiteral("Glucemia"));
        EXPECT_EQ(d.grafico->data().title, QStringLiteral("Glucemia"));
        EXPECT_EQ(d.edtEjeX->text(), QStringLiteral(u"Año"));
        EXPECT_EQ(d.edtEjeY->text(), QStringLiteral("Pacientes"));
        const int expected[] = {0, 1, 1, 1, 1, 1, 0};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(checked(d, i), expected[i]) << i;
        EXPECT_EQ(d.leyendaGrupo->checkedId(), 3);
        EXPECT_EQ(d.estiloGrupo->checkedId(), 1);
        EXPECT_TRUE(d.grafico->data().view3D);
        EXPECT_TRUE(d.galleryIs3D());
        EXPECT_EQ(d.datos->columnCount(), 2);
        EXPECT_EQ(d.datos->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Hospital A"));
        EXPECT_EQ(d.datos->headerData(1, Qt::Horizontal, ChartGridModel::SeriesColorRole).value<QColor>(), QColor(220, 40, 40));

        // The legend goes at once; back to 2D turns the gallery flat too.
        d.chkOpciones->item(2)->setCheckState(Qt::Unchecked);
        EXPECT_FALSE(d.grafico->chart()->legend()->isVisible());
        d.estiloGrupo->button(0)->click();
        EXPECT_FALSE(d.grafico->data().view3D);
        EXPECT_FALSE(d.galleryIs3D());
        // Ends in 3D, with the legend hidden but aligned left. Reopening the chart below must find
        // that same state.
        d.estiloGrupo->button(1)->click();
        EXPECT_TRUE(d.galleryIs3D());
        d.leyendaGrupo->button(0)->click();
        EXPECT_EQ(d.grafico->chart()->legend()->alignment(), Qt::AlignLeft);
        d.edtEjeY->setText(QStringLiteral("mg/dl"));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(result, base);
    const QString png = paths::resolve(base + QStringLiteral(".PNG"));
    // Three times the chart's 373 x 340 on the dialog: 373 x 3 = 1119 and 340 x 3 = 1020.
    EXPECT_EQ(QImage(png).size(), QSize(1119, 1020));
    // 78 is the usual first byte of a zlib stream, and DA has its two level bits set to the
    // highest value, which marks the strongest compression.
    EXPECT_EQ(zlibHeaderOfPng(png), QByteArray("\x78\xda")) << "not zlib level 9";

    // Opened again, the cleared legend shows cleared.
    EditChart(base, nullptr, [&](TdlgGrafico &d) {
        EXPECT_EQ(checked(d, 2), 0);
        EXPECT_FALSE(d.grafico->chart()->legend()->isVisible());
        // The alignment is stored apart from the visibility, so a hidden legend still remembers
        // that it was on the left.
        EXPECT_EQ(d.leyendaGrupo->checkedId(), 0);
        EXPECT_EQ(d.edtEjeY->text(), QStringLiteral("mg/dl"));
        EXPECT_TRUE(d.galleryIs3D());
        return int(QDialog::Rejected);
    });
}

TEST(ChartAssistant, UnreadableChartFileStopsBeforeTheDialog)
{
    TempTree tree;
    const QString base = tree.path(QStringLiteral("5"));
    tree.write(QStringLiteral("5.tee"), "TPF0\x01garbage");
    bool ran = false;
    // The comma expression sets the flag and then returns Accepted, so if the dialog did open, the
    // run would go on to accept. The checks after it show that no picture was written and that the
    // unreadable file kept its bytes.
    EXPECT_THROW(EditChart(base, nullptr, [&](TdlgGrafico &) { return ran = true, int(QDialog::Accepted); }), Error);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(QFile::exists(tree.path(QStringLiteral("5.PNG"))));
    EXPECT_EQ(tree.read(QStringLiteral("5.tee")), QByteArray("TPF0\x01garbage"));
}

TEST(ChartAssistant, SeriesColumnsTypesAndDeletion)
{
    TempTree tree;
    EditChart(tree.path(QStringLiteral("1")), nullptr, [&](TdlgGrafico &d) {
        // Copied before anything changes, to compare with after the type is switched.
        const QList<double> samples = d.grafico->data().series[0].values;
        d.btnInsertarSerie->click();
        d.btnInsertarSerie->click();
        EXPECT_EQ(d.datos->columnCount(), 3);
        EXPECT_EQ(d.lstbSeries->count(), 3);
        EXPECT_EQ(d.datos->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Serie3"));
        EXPECT_TRUE(d.grafico->data().series[2].values.isEmpty());
        EXPECT_NE(d.grafico->data().series[1].color, d.grafico->data().series[2].color);

        // Values typed into the grid, with either decimal mark; text that is no number is refused.
        EXPECT_TRUE(d.datos->setData(d.datos->index(0, 2), QStringLiteral("3,5"), Qt::EditRole));
        EXPECT_TRUE(d.datos->setData(d.datos->index(2, 2), QStringLiteral("-1.25"), Qt::EditRole));
        EXPECT_FALSE(d.datos->setData(d.datos->index(1, 2), QStringLiteral("mucho"), Qt::EditRole));
        // Row 1 was never given a number, so typing into row 2 fills it with 0, and the refused
        // text leaves it at that.
        EXPECT_EQ(d.grafico->data().series[2].values, (QList<double>{3.5, 0, -1.25}));
        EXPECT_TRUE(d.datos->setData(d.datos->index(2, 2), QString(), Qt::EditRole));
        // Clearing the last cell shortens the list instead of leaving a 0. The 0 in row 1 stays,
        // since it is now the last value.
        EXPECT_EQ(d.grafico->data().series[2].values, (QList<double>{3.5, 0}));

        // The type gallery changes the selected series and keeps its values and colour.
        d.lstbSeries->setCurrentRow(0);
        EXPECT_EQ(d.galeriaGrafico->count(), 8);
        // The gallery's rows follow the numbers of SeriesType, so a row converts to a type by a
        // cast.
        EXPECT_EQ(d.galeriaGrafico->currentRow(), int(SeriesType::Line));
        const QColor colour = d.grafico->data().series[0].color;
        d.galeriaGrafico->setCurrentRow(int(SeriesType::Pie));
        EXPECT_EQ(d.grafico->data().series[0].type, SeriesType::Pie);
        EXPECT_EQ(d.grafico->data().series[0].values, samples);
        EXPECT_EQ(d.grafico->data().series[0].color, colour);
        // Selecting a series moves the gallery to that series' type, which could come back as if
        // the user had picked it. Series 0 is a pie by now, so a stale gallery row would show up
        // as a wrong type on series 1.
        d.lstbSeries->setCurrentRow(1);
        EXPECT_EQ(d.galeriaGrafico->currentRow(), int(SeriesType::Line)) << "selecting a series changed its type";
        EXPECT_EQ(d.grafico->data().series[1].type, SeriesType::Line);

        // Rename: a title equal to the name clears the title.
        nv::test::ScriptedPrompts prompts;
        d.prompts = &prompts;
        prompts.answerText(QStringLiteral("Control"));
        QTest::keyClick(d.lstbSeries, Qt::Key_Return); // by keyboard, as by a double click
        EXPECT_EQ(d.lstbSeries->item(1)->text(), QStringLiteral("Control"));
        // Row 1 is still selected, and its series is named Serie2. Typing that name empties the
        // title, which is why the deletion question below says Serie2 and no longer Control.
        prompts.answerText(QStringLiteral("Serie2"));
        d.lstbSeriesDblClickSeries();
        EXPECT_EQ(d.grafico->data().series[1].title, QString());

        // Deletion asks first.
        prompts.answer(QStringLiteral("No"));
        d.btnBorrarSerie->click();
        EXPECT_EQ(d.grafico->data().series.size(), 3);
        prompts.answer(QStringLiteral(u"Sí"));
        d.btnBorrarSerie->click();
        const QString question = QStringLiteral(u"¿Desea borrar la serie Serie2?");
        // Two clicks asked the same question; only the second answer removed the series.
        EXPECT_EQ(prompts.questions, (QStringList{question, question}));
        EXPECT_EQ(d.datos->columnCount(), 2);
        d.lstbSeries->setCurrentRow(-1);
        d.btnBorrarSerie->click(); // with no series selected: not asked (an unexpected question fails)
        return int(QDialog::Rejected);
    });
}

// Picture, gradient and plain colour exclude each other, and the last one chosen wins. The steps
// depend on their order, as each starts from the background the one before left.
TEST(ChartAssistant, BackgroundColourPictureAndGradient)
{
    TempTree tree;
    QImage photo(30, 20, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    photo.save(tree.path(QStringLiteral("fondo.png")));
    tree.write(QStringLiteral("roto.png"), "no es una imagen");
    EditChart(tree.path(QStringLiteral("1")), nullptr, [&](TdlgGrafico &d) {
        nv::test::ScriptedPrompts prompts;
        d.prompts = &prompts;
        prompts.answerColor(Qt::yellow);
        d.suiButton3Click();
        EXPECT_TRUE(d.grafico->data().gradientVisible);
        EXPECT_EQ(d.grafico->data().gradientStart, QColor(Qt::yellow));
        prompts.answerFile(tree.path(QStringLiteral("fondo.png")));
        d.suiButton2Click();
        EXPECT_EQ(d.grafico->data().backPicture.size(), QSize(30, 20));
        EXPECT_FALSE(d.grafico->data().gradientVisible);
        // The file has a picture's extension but plain text inside, so it fails on loading: one
        // notice is given and the 30 x 20 picture stays.
        prompts.answerFile(tree.path(QStringLiteral("roto.png")));
        d.suiButton2Click();
        EXPECT_EQ(prompts.notices.size(), 1);
        EXPECT_EQ(d.grafico->data().backPicture.size(), QSize(30, 20)) << "a bad picture replaced the good one";
        prompts.answerColor(Qt::green);
        d.suiButton4Click();
        EXPECT_TRUE(d.grafico->data().backPicture.isNull());
        EXPECT_EQ(d.grafico->data().gradientEnd, QColor(Qt::green));
        d.cmbTipoDegradado->setCurrentIndex(7);
        d.cmbTipoDegradadoChange();
        EXPECT_EQ(d.grafico->data().gradientDirection, GradientDirection::Radial);
        // An invalid QColor stands for a cancelled colour dialog. The gradient must survive it,
        // and only the real red that follows turns it off.
        prompts.answerColor(QColor()); // cancelled
        d.suiButton1Click();
        EXPECT_TRUE(d.grafico->data().gradientVisible);
        prompts.answerColor(Qt::red);
        d.suiButton1Click();
        EXPECT_EQ(d.grafico->data().backColor, QColor(Qt::red));
        EXPECT_FALSE(d.grafico->data().gradientVisible);
        return int(QDialog::Rejected);
    });
}

TEST(ChartAssistant, EveryCaptionFitsItsControl)
{
    TempTree tree;
    tree.mkdir(QStringLiteral("Usuario"));
    const QString base = tree.path(QStringLiteral("Usuario")) + QStringLiteral("\\4712");
    EditChart(base, nullptr, [&](TdlgGrafico &d) {
        // Series named as a poster's data often are, long enough to need the room.
        d.datos->setHeaderData(0, Qt::Horizontal, QStringLiteral(u"Intervención"));
        // A new chart opens with these two pages disabled, so they are enabled before the loop
        // visits them.
        d.tabTipo->setEnabled(true);
        d.tabColores->setEnabled(true);
        for (int i = 0; i < d.paginas->count(); ++i) {
            d.paginas->setCurrentIndex(i);
            // Joining the cut captions into one string makes a failure list them by text instead
            // of giving only a count.
            EXPECT_EQ(nv::test::cutCaptions(&d).join(u'\n').toStdString(), "") << "page " << i;
        }
        // The chart types' gallery shows its four by two whole, with no scroll bar.
        d.paginas->setCurrentWidget(d.tabTipo);
        QListWidget *gallery = d.galeriaGrafico;
        EXPECT_FALSE(gallery->verticalScrollBar()->isVisible());
        EXPECT_FALSE(gallery->horizontalScrollBar()->isVisible());
        // Collects the distinct left edges of the items. Eight types over four edges make the two
        // rows of four.
        QSet<int> columns;
        for (int i = 0; i < gallery->count(); ++i) {
            const QRect r = gallery->visualItemRect(gallery->item(i));
            EXPECT_TRUE(gallery->viewport()->rect().contains(r)) << i;
            EXPECT_GE(r.width(), gallery->iconSize().width()) << i;
            EXPECT_GE(r.height(), gallery->iconSize().height()) << i;
            columns << r.left();
        }
        EXPECT_EQ(columns.size(), 4);
        return int(QDialog::Rejected);
    });
}
