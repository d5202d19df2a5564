/*
 * Edits one chart in a dialog, with a table of values beside the drawing and tabs for titles,
 * legend, series types and background. TChartView owns the data; the controls write to it through
 * edit(), whose changed signal resets the grid model and refills the series list. EditChart runs a
 * session: LoadChart fills the data and the controls, and SaveChart writes the result once the
 * dialog is accepted. Filling the controls in code can fire the signals a user fires, so
 * m_showing, m_own and signal blockers stop those echoes. The series list's current row decides
 * which series is deleted, renamed or retyped.
 */
#include "poster/outputs/gui/chartdialog.h"

#include "poster/core/gui/navy.h"
#include "poster/core/gui/thumblist.h"

#include "common/platform/error.h"
#include "common/platform/paths.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QChart>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

namespace nv::poster {

namespace {

// The position of a text is its meaning: ShowOptions and ApplyOptions address these rows by
// number, 0 to 6. Moving or inserting an item here means changing both methods to match.
const char16_t *const kOptionItems[] = {u"Mostrar Eje X",           u"Mostrar Eje Y",
                                        u"Mostrar leyenda",         u"Mostrar línea división X",
                                        u"Mostrar línea división Y", u"Mostrar sublinea división X",
                                        u"Mostrar sublinea división Y"};
// The index becomes the radio button's id and is cast straight to LegendAlignment, so the order
// here has to follow that enum.
const char16_t *const kLegendItems[] = {u"Izquierda", u"Derecha", u"Arriba", u"Abajo"};
// In GradientDirection order: the combo's index is cast to that enum when picked, and the enum is
// cast back to an index when a chart is shown.
const char16_t *const kGradientItems[] = {u"De abajo a arriba",      u"De arriba a abajo",   u"De derecha a izquierda",
                                          u"De izquierda a derecha", u"Desde el centro",     u"Desde derecha abajo",
                                          u"Desde derecha arriba",   u"Radial"};
// In SeriesType order, with a text for each value below kSeriesTypeCount, since fillGallery
// indexes this array with the loop counter it casts to the type. A type added to the enum needs
// its text here too.
const char16_t *const kTypeItems[] = {u"Área",  u"Barras",         u"Área horizontal", u"Barras horizontales",
                                      u"Línea", u"Línea horizontal", u"Tarta",         u"Puntos"};

// The pictures of the tool bar, drawn here.
QIcon toolIcon(const QString &kind)
{
    // The same 24 x 24 as the bar's icon size, so the pictures are shown unscaled. A kind that
    // matches no branch gives a fully transparent icon.
    QPixmap pix(24, 24);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kNavy, 1.6));
    if (kind == u"normal") {
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(7, 3), QPointF(7, 19), QPointF(11, 15), QPointF(14, 21), QPointF(16, 20),
                                 QPointF(13, 14), QPointF(18, 14)}));
    } else if (kind == u"rotar") {
        // QPainter counts angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The arc starts at 30 degrees and runs 280, to 310, which leaves a gap of 80 degrees; the
        // two lines below put the arrowhead at its start.
        p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 280 * 16);
        p.drawLine(QPointF(18, 4), QPointF(19, 9));
        p.drawLine(QPointF(19, 9), QPointF(14, 9));
    } else if (kind == u"mover") {
        p.drawLine(QPointF(12, 3), QPointF(12, 21));
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        // Each tuple holds the tip of an arm and the ends of its two barbs, so one loop draws the
        // four arrowheads.
        for (const auto &[a, b, c] : {std::tuple{QPointF(12, 3), QPointF(9, 6), QPointF(15, 6)},
                                      std::tuple{QPointF(12, 21), QPointF(9, 18), QPointF(15, 18)},
                                      std::tuple{QPointF(3, 12), QPointF(6, 9), QPointF(6, 15)},
                                      std::tuple{QPointF(21, 12), QPointF(18, 9), QPointF(18, 15)}}) {
            p.drawLine(a, b);
            p.drawLine(a, c);
        }
    } else if (kind == u"zoom") {
        p.drawEllipse(QRectF(4, 4, 11, 11));
        // A thicker pen for the handle; the lens above has been drawn with the thin one.
        p.setPen(QPen(kNavy, 3));
        p.drawLine(QPointF(14, 14), QPointF(20, 20));
    } else if (kind == u"profundidad" || kind == u"3d") {
        // A box in two shades: the front face, then the top and right faces in a darker blue.
        // Their far edges are the front's edges moved 5 right and 5 up, as from (4, 9) to (9, 4).
        p.setBrush(QColor(120, 150, 210));
        p.drawRect(QRectF(4, 9, 11, 11));
        p.setBrush(QColor(80, 110, 180));
        p.drawPolygon(QPolygonF({QPointF(4, 9), QPointF(9, 4), QPointF(20, 4), QPointF(15, 9)}));
        p.drawPolygon(QPolygonF({QPointF(15, 9), QPointF(20, 4), QPointF(20, 15), QPointF(15, 20)}));
    } else if (kind == u"imprimir") {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 3, 10, 6));
        p.setBrush(QColor(170, 170, 185));
        p.drawRect(QRectF(3, 9, 18, 8));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 14, 10, 7));
    } else if (kind == u"copiar") {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 3, 11, 13));
        p.drawRect(QRectF(9, 8, 11, 13));
    } else if (kind == u"guardar") {
        p.setBrush(QColor(70, 100, 170));
        p.drawRect(QRectF(4, 4, 16, 16));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 4, 8, 6));
    } else if (kind == u"editar") {
        p.drawLine(QPointF(5, 19), QPointF(18, 6));
        p.drawLine(QPointF(5, 19), QPointF(5, 15));
    }
    return QIcon(pix);
}

// A gallery picture: a small chart of the type on white, flat or with depth.
QIcon galleryIcon(SeriesType type, bool threeD)
{
    // Legend and grid lines are off so that the little room there is goes to the shape of the
    // series.
    ChartData d;
    d.legendVisible = false;
    d.leftGrid = d.bottomGrid = false;
    d.view3D = threeD;
    d.depth = 25;
    ChartSeries s;
    s.type = type;
    s.color = seriesColor(0);
    // Slices in falling size for a pie, 3 of 7.5 being 40 percent for the first; an uneven rise
    // for the others, so that lines, bars and areas are told apart.
    s.values = type == SeriesType::Pie ? QList<double>{3, 2, 1.5, 1} : QList<double>{3, 5, 4, 7};
    d.series << s;
    // Drawn at three times the size and scaled down: at 72 x 56 the axes' labels have no room
    // and come out as "...", and a pie overflows its plot.
    const QImage big = renderChart(d, QSize(216, 168));
    // 216 x 168 is exactly three times 72 x 56, so ignoring the aspect ratio distorts nothing.
    // Changing one size means changing the other by the same factor, and the gallery's icon size
    // with them.
    return QIcon(QPixmap::fromImage(big.scaled(QSize(72, 56), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

std::optional<double> parseNumber(QString text)
{
    text = text.trimmed();
    text.replace(u',', u'.');
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

// --- the data grid -------------------------------------------------------------------------------

ChartGridModel::ChartGridModel(TChartView *chart, QObject *parent) : QAbstractTableModel(parent), m_chart(chart)
{
    // The changed signal does not say what changed, so an edit made elsewhere, even of a title,
    // resets the whole table. Edits from setData are left out through m_own: it announces its own
    // rows, and a reset in the middle of that would break the begin and end pairing and drop the
    // view's current cell.
    connect(chart, &TChartView::changed, this, [this] {
        if (!m_own) {
            beginResetModel();
            endResetModel();
        }
    });
}

// The longest series sets the height, plus one blank row at the end for typing a new value. Series
// of 3 and 5 values give 6 rows; a chart with no values still gives 1. A valid parent gets 0
// because table cells have no children.
int ChartGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    qsizetype n = 0;
    for (const ChartSeries &s : m_chart->data().series)
        n = std::max(n, s.values.size());
    return int(n) + 1;
}

// One column for each series, in the order the chart keeps them, so a column number is also an
// index into the series list.
int ChartGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_chart->data().series.size());
}

QVariant ChartGridModel::data(const QModelIndex &index, int role) const
{
    const auto &series = m_chart->data().series;
    if (!index.isValid() || index.column() >= series.size())
        return {};
    const ChartSeries &s = series[index.column()];
    // Series may differ in length, so a cell can lie below the end of its own column. Such a cell
    // shows as blank, not as zero.
    const bool has = index.row() < s.values.size();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // 15 significant digits is what a double holds faithfully in decimal: 0.1 shows as 0.1,
        // where 17 digits would show 0.10000000000000001. The decimal sign is the locale's, and
        // parseNumber reads either.
        return has ? QLocale().toString(s.values[index.row()], 'g', 15) : QString();
    case Qt::ToolTipRole:
        return has ? QStringLiteral("%1, valor %2: %3")
                         .arg(s.displayName())
                         .arg(index.row())
                         .arg(QLocale().toString(s.values[index.row()], 'g', 15))
                   : QStringLiteral(u"%1: escriba aquí un valor nuevo").arg(s.displayName());
    case Qt::TextAlignmentRole:
        return int(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ChartGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Rows are numbered from 0, as in the cells' tool tips.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section) : QVariant();
    const auto &series = m_chart->data().series;
    if (section < 0 || section >= series.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return series[section].displayName();
    case Qt::DecorationRole: {
        QPixmap swatch(10, 10);
        swatch.fill(series[section].color);
        return QIcon(swatch);
    }
    // The plain colour, for code that paints the header itself; DecorationRole above gives the
    // same colour as a small icon.
    case SeriesColorRole:
        return series[section].color;
    default:
        return {};
    }
}

Qt::ItemFlags ChartGridModel::flags(const QModelIndex &index) const
{
    // Blank cells below a series' end are editable as well; that is how a series grows.
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

// Writes one typed cell into its series. Returning false leaves the data as it was. The row counts
// are worked out before the edit, because the model must announce new rows before they exist.
bool ChartGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() >= columnCount())
        return false;
    const int column = index.column(), row = index.row();
    const qsizetype size = m_chart->data().series[column].values.size();
    const QString text = value.toString();
    const int rowsBefore = rowCount();
    if (text.trimmed().isEmpty()) {
        // Clearing a cell removes a value just when it is the last of its series; elsewhere the
        // later values would move up a row. In a series of 4, clearing row 3 shortens it to 3 and
        // clearing row 1 is refused. An empty series has size - 1 = -1, which no row equals.
        if (row != size - 1)
            return false;
        m_own = true;
        m_chart->edit([&](ChartData &d) { d.series[column].values.removeLast(); });
        m_own = false;
        beginResetModel(); // the empty row at the end may go
        endResetModel();
        return true;
    }
    const std::optional<double> v = parseNumber(text);
    if (!v)
        return false;
    // A value in this row makes the series row + 1 long, and the blank row adds one more. With
    // series of 3 and 5 values there are 6 rows: typing in row 5 needs 7, so one is inserted,
    // while typing in row 3 needs 5 and the table stays at 6.
    const int rowsAfter = std::max(rowsBefore, row + 2);
    if (rowsAfter > rowsBefore)
        beginInsertRows({}, rowsBefore, rowsAfter - 1);
    m_own = true;
    // A value typed beyond the end fills the gap with zeros. In a series of 3, typing 8 in row 5
    // appends zeros up to a size of 6 and then sets the last one, leaving 0 in rows 3 and 4.
    m_chart->edit([&](ChartData &d) {
        QList<double> &values = d.series[column].values;
        while (values.size() <= row)
            values << 0.0;
        values[row] = *v;
    });
    m_own = false;
    if (rowsAfter > rowsBefore)
        endInsertRows();
    // The whole column is announced, not just the typed cell, since zeros may have filled the
    // cells above it.
    Q_EMIT dataChanged(this->index(0, column), this->index(rowCount() - 1, column));
    return true;
}

// --- the dialog ------------------------------------------------------------------------------

TdlgGrafico::TdlgGrafico(QWidget *parent) : QDialog(parent)
{
    // FormCreate.
    setObjectName(QStringLiteral("dlgGrafico"));
    setWindowTitle(QStringLiteral(u"Asistente para gráficos"));
    // The controls below sit at fixed pixel positions with no layout, so the window must not be
    // resized.
    setFixedSize(704, 566);
    // CustomizeWindowHint drops the default title bar buttons, which leaves a title without a
    // close button; the dialog ends through its own buttons or Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // The chart comes first: the grid model connects to it on creation, and the handlers of the
    // tool bar and the pages call it.
    grafico = new TChartView(this);
    grafico->setObjectName(QStringLiteral("grafico"));
    grafico->setGeometry(40, 37, 373, 340);
    buildToolBar();

    datos = new ChartGridModel(grafico, this);
    tabladatos = new QTableView(this);
    tabladatos->setObjectName(QStringLiteral("tabladatos"));
    tabladatos->setGeometry(416, 64, 281, 313);
    tabladatos->setModel(datos);
    tabladatos->setSelectionMode(QAbstractItemView::ContiguousSelection);
    tabladatos->setTabKeyNavigation(true);
    tabladatos->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    tabladatos->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    tabladatos->horizontalHeader()->setDefaultSectionSize(80);
    tabladatos->verticalHeader()->setDefaultSectionSize(20);
    // These triggers include a change of current cell, so moving to a cell opens its editor at
    // once and values can be typed one after another.
    tabladatos->setEditTriggers(QAbstractItemView::AllEditTriggers);

    btnInsertarSerie = new QPushButton(QStringLiteral("Insertar serie"), this);
    btnInsertarSerie->setGeometry(416, 40, 81, 21);
    btnBorrarSerie = new QPushButton(QStringLiteral("Borrar serie"), this);
    btnBorrarSerie->setGeometry(504, 39, 81, 22);
    btnImportar = new QPushButton(QStringLiteral("Importar..."), this);
    btnImportar->setGeometry(591, 39, 105, 22);
    btnImportar->hide();

    // Must exist before the three builders run, as each adds its page here; the order of the calls
    // is the order of the tabs. The pages are made without a parent because addTab takes ownership
    // of them.
    paginas = new QTabWidget(this);
    paginas->setObjectName(QStringLiteral("paginas"));
    paginas->setGeometry(9, 381, 600, 165);
    buildOptionsPage();
    buildTypePage();
    buildColoursPage();
    paginas->setCurrentWidget(tabOpciones);

    btnFinalizar = new QPushButton(QStringLiteral("Aceptar"), this);
    btnFinalizar->setGeometry(616, 486, 81, 27);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setGeometry(616, 518, 81, 27);
    btnFinalizar->setDefault(true);

    connect(btnInsertarSerie, &QPushButton::clicked, this, &TdlgGrafico::btnInsertarSerieClick);
    connect(btnBorrarSerie, &QPushButton::clicked, this, &TdlgGrafico::btnBorrarSerieClick);
    connect(btnFinalizar, &QPushButton::clicked, this, &TdlgGrafico::btnFinalizarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The list is refilled after each edit, so an added, removed or renamed series shows there
    // without the editing method doing it.
    connect(grafico, &TChartView::changed, this, &TdlgGrafico::refreshSeriesList);
    // Picking a cell picks its series, so "Borrar serie" has one to act on.
    connect(tabladatos->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && current.column() < lstbSeries->count())
                    lstbSeries->setCurrentRow(current.column());
            });
}

TdlgGrafico::~TdlgGrafico() = default;

void TdlgGrafico::buildToolBar()
{
    barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("barra"));
    barra->setOrientation(Qt::Vertical);
    barra->setGeometry(4, 39, 34, 336);
    barra->setIconSize(QSize(24, 24));
    // An action group is exclusive by default, so checking one tool unchecks the one before.
    auto *modes = new QActionGroup(this);
    // Makes one button and stores it in the member passed by reference. Modes are checkable and
    // join the group; commands are plain buttons that act once.
    auto add = [&](QAction *&a, const char *name, const QString &icon, const QString &hint, bool mode) {
        a = barra->addAction(toolIcon(icon), hint);
        a->setObjectName(QLatin1String(name));
        if (mode) {
            a->setCheckable(true);
            modes->addAction(a);
        }
    };
    add(tbNormal, "tbNormal", QStringLiteral("normal"), QStringLiteral("Normal"), true);
    add(tbRotar, "tbRotar", QStringLiteral("rotar"), QStringLiteral("Rotar"), true);
    add(tbMover, "tbMover", QStringLiteral("mover"), QStringLiteral("Mover"), true);
    add(tbZoom, "tbZoom", QStringLiteral("zoom"), QStringLiteral("Zoom"), true);
    add(tbProfundidad, "tbProfundidad", QStringLiteral("profundidad"), QStringLiteral("Profundidad"), true);
    barra->addSeparator();
    add(tbImprimir, "tbImprimir", QStringLiteral("imprimir"), QStringLiteral("Imprimir..."), false);
    add(tbCopiar, "tbCopiar", QStringLiteral("copiar"), QStringLiteral("Copiar"), false);
    add(tbGuardar, "tbGuardar", QStringLiteral("guardar"), QStringLiteral("Guardar..."), false);
    add(tbEditar, "tbEditar", QStringLiteral("editar"), QStringLiteral("Editar..."), false);
    add(tb3D, "tb3D", QStringLiteral("3d"), QStringLiteral("3D"), false);
    tbEditar->setVisible(false);
    tb3D->setVisible(false);
    // Matches the tool TChartView starts with. The connections use triggered, which setChecked
    // does not emit, so checking a button from code never switches the tool.
    tbNormal->setChecked(true);
    connect(tbNormal, &QAction::triggered, this, [this] { grafico->setTool(TChartView::Tool::Normal); });
    connect(tbRotar, &QAction::triggered, this, [this] { grafico->setTool(TChartView::Tool::Rotate); });
    connect(tbMover, &QAction::triggered, this, [this] { grafico->setTool(TChartView::Tool::Move); });
    connect(tbZoom, &QAction::triggered, this, [this] { grafico->setTool(TChartView::Tool::Zoom); });
    connect(tbProfundidad, &QAction::triggered, this, [this] { grafico->setTool(TChartView::Tool::Depth); });
    connect(tbImprimir, &QAction::triggered, this, &TdlgGrafico::printChart);
    // Scale 1 copies the chart at its size on screen; saving and printing ask for larger pictures.
    connect(tbCopiar, &QAction::triggered, this, [this] { QApplication::clipboard()->setImage(grafico->picture(1)); });
    connect(tbGuardar, &QAction::triggered, this, &TdlgGrafico::saveChartAs);
}

void TdlgGrafico::buildOptionsPage()
{
    tabOpciones = new QWidget;
    tabOpciones->setObjectName(QStringLiteral("tabOpciones"));
    auto label = [&](const QString &text, int x, int y) {
        auto *l = new QLabel(text, tabOpciones);
        l->move(x, y);
        l->adjustSize(); // its text's height, so the field below never covers it
    };
    label(QStringLiteral(u"Título del gráfico:"), 8, 6);
    edtTitulo = new QLineEdit(tabOpciones);
    edtTitulo->setObjectName(QStringLiteral("edtTitulo"));
    edtTitulo->setGeometry(8, 22, 180, 21);
    label(QStringLiteral(u"Título de Eje X:"), 8, 46);
    edtEjeX = new QLineEdit(tabOpciones);
    edtEjeX->setObjectName(QStringLiteral("edtEjeX"));
    edtEjeX->setGeometry(8, 62, 180, 21);
    label(QStringLiteral(u"Título de Eje Y:"), 8, 86);
    edtEjeY = new QLineEdit(tabOpciones);
    edtEjeY->setObjectName(QStringLiteral("edtEjeY"));
    edtEjeY->setGeometry(8, 102, 180, 21);

    chkOpciones = new QListWidget(tabOpciones);
    chkOpciones->setObjectName(QStringLiteral("chkOpciones"));
    chkOpciones->setGeometry(194, 6, 188, 124);
    for (const char16_t *item : kOptionItems) {
        auto *i = new QListWidgetItem(QString::fromUtf16(item), chkOpciones);
        // Without ItemIsSelectable a click ticks a box but does not highlight the row. The check
        // state must be set for a box to be drawn at all. The handler is connected further down,
        // so these first settings do not reach the chart.
        i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        i->setCheckState(Qt::Unchecked);
    }

    rdbLeyenda = new QGroupBox(QStringLiteral(u"Posición leyenda:"), tabOpciones);
    rdbLeyenda->setObjectName(QStringLiteral("rdbLeyenda"));
    rdbLeyenda->setGeometry(386, 2, 100, 128);
    leyendaGrupo = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        auto *r = new QRadioButton(QString::fromUtf16(kLegendItems[i]), rdbLeyenda);
        r->setGeometry(8, 20 + i * 25, 88, 20);
        // The id is what checkedId and idClicked report, and is used as the LegendAlignment value.
        leyendaGrupo->addButton(r, i);
    }
    rdgEstilo = new QGroupBox(QStringLiteral(u" Estilo del gráfico: "), tabOpciones);
    rdgEstilo->setObjectName(QStringLiteral("rdgEstilo"));
    rdgEstilo->setGeometry(488, 2, 106, 60);
    estiloGrupo = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        auto *r = new QRadioButton(i ? QStringLiteral("3D") : QStringLiteral("2D"), rdgEstilo);
        r->setGeometry(8 + i * 44, 26, 42, 20);
        // Id 0 is 2D and id 1 is 3D; rdgEstiloClick tests for 1.
        estiloGrupo->addButton(r, i);
    }
    // ShowOptions checks a style button just for a 3D chart, so a flat one relies on this starting
    // state.
    estiloGrupo->button(0)->setChecked(true);
    paginas->addTab(tabOpciones, QStringLiteral(u"Opciones del gráfico"));

    // textChanged also fires when ShowOptions calls setText. That is harmless, because the three
    // handlers compare the text with the chart's before editing.
    connect(edtTitulo, &QLineEdit::textChanged, this, &TdlgGrafico::edtTituloChange);
    connect(edtEjeX, &QLineEdit::textChanged, this, &TdlgGrafico::edtEjeXChange);
    connect(edtEjeY, &QLineEdit::textChanged, this, &TdlgGrafico::edtEjeYChange);
    // itemChanged fires for ticks set in code too. Without the guard, the first tick ShowOptions
    // changes would run ApplyOptions with the legend buttons not yet set, and the chart's loaded
    // legend position would be overwritten.
    connect(chkOpciones, &QListWidget::itemChanged, this, [this] {
        if (!m_showing)
            chkOpcionesClickCheck();
    });
    // idClicked comes from the user's clicks and not from setChecked, so ShowOptions can set the
    // buttons without editing the chart.
    connect(leyendaGrupo, &QButtonGroup::idClicked, this, &TdlgGrafico::rdbLeyendaClick);
    connect(estiloGrupo, &QButtonGroup::idClicked, this, &TdlgGrafico::rdgEstiloClick);
}

void TdlgGrafico::buildTypePage()
{
    tabTipo = new QWidget;
    tabTipo->setObjectName(QStringLiteral("tabTipo"));
    lstbSeries = new QListWidget(tabTipo);
    lstbSeries->setObjectName(QStringLiteral("lstbSeries"));
    lstbSeries->setGeometry(6, 6, 150, 124);
    lstbSeries->setStyleSheet(QStringLiteral("QListWidget::item { height: 24px; }"));
    galeriaGrafico = new QListWidget(tabTipo);
    galeriaGrafico->setObjectName(QStringLiteral("galeriaGrafico"));
    // Four cells of 80 and two of 62, the grid size below, plus a few pixels for the frame: 328 x
    // 130. The scroll bars are off, so a bigger cell or a third row would be cut off unless this
    // grows too.
    galeriaGrafico->setGeometry(162, 4, 4 * 80 + 8, 2 * 62 + 6);
    galeriaGrafico->setViewMode(QListView::IconMode);
    galeriaGrafico->setIconSize(QSize(72, 56));
    galeriaGrafico->setGridSize(QSize(80, 62));
    galeriaGrafico->setMovement(QListView::Static);
    // Four by two, whole: the pictures carry no text, and the grid fills the box exactly.
    galeriaGrafico->setSpacing(0);
    galeriaGrafico->setUniformItemSizes(true);
    galeriaGrafico->setWrapping(true);
    galeriaGrafico->setResizeMode(QListView::Adjust);
    galeriaGrafico->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    galeriaGrafico->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    galeriaGrafico->setStyleSheet(QStringLiteral("QListWidget { background: white; }"));
    fillGallery();
    tabTipo->setEnabled(false); // as the dialog is delivered: the tab shows, its controls do not respond
    paginas->addTab(tabTipo, QStringLiteral(u"Tipo de gráfico"));

    connect(lstbSeries, &QListWidget::currentRowChanged, this, [this] { lstbSeriesClick(); });
    connect(lstbSeries, &QListWidget::itemDoubleClicked, this, [this] { lstbSeriesDblClickSeries(); });
    onReturn(lstbSeries, [this] { lstbSeriesDblClickSeries(); }); // by keyboard too
    // Fires for any move of the current row, by code as well, which is why fillGallery and
    // lstbSeriesClick block the gallery's signals.
    connect(galeriaGrafico, &QListWidget::currentRowChanged, this, &TdlgGrafico::galeriaGraficoChangeChart);
}

void TdlgGrafico::buildColoursPage()
{
    tabColores = new QWidget;
    tabColores->setObjectName(QStringLiteral("tabColores"));
    auto *group = new QGroupBox(QStringLiteral(u" Fondo del gráfico: "), tabColores);
    group->setGeometry(6, 4, 400, 126);
    suiButton1 = new QPushButton(QStringLiteral("Color..."), group);
    suiButton1->setGeometry(10, 24, 90, 24);
    suiButton2 = new QPushButton(QStringLiteral("Imagen..."), group);
    suiButton2->setGeometry(10, 56, 90, 24);
    auto *label = new QLabel(QStringLiteral("Degradado:"), group);
    label->move(120, 22);
    suiButton3 = new QPushButton(QStringLiteral("Desde..."), group);
    suiButton3->setGeometry(120, 40, 90, 24);
    suiButton4 = new QPushButton(QStringLiteral("Hasta..."), group);
    suiButton4->setGeometry(216, 40, 90, 24);
    cmbTipoDegradado = new QComboBox(group);
    cmbTipoDegradado->setObjectName(QStringLiteral("cmbTipoDegradado"));
    cmbTipoDegradado->setGeometry(120, 72, 186, 24);
    for (const char16_t *item : kGradientItems)
        cmbTipoDegradado->addItem(QString::fromUtf16(item));
    tabColores->setEnabled(false);
    paginas->addTab(tabColores, QStringLiteral("Colores y fondos"));

    connect(suiButton1, &QPushButton::clicked, this, &TdlgGrafico::suiButton1Click);
    connect(suiButton2, &QPushButton::clicked, this, &TdlgGrafico::suiButton2Click);
    connect(suiButton3, &QPushButton::clicked, this, &TdlgGrafico::suiButton3Click);
    connect(suiButton4, &QPushButton::clicked, this, &TdlgGrafico::suiButton4Click);
    // activated comes from a choice by the user. With currentIndexChanged, showing a chart would
    // run the handler, which turns the gradient on and drops the background picture.
    connect(cmbTipoDegradado, &QComboBox::activated, this, &TdlgGrafico::cmbTipoDegradadoChange);
}

void TdlgGrafico::fillGallery()
{
    // Clearing and reselecting move the current row, which galeriaGraficoChangeChart would take
    // for a type picked by the user.
    const QSignalBlocker block(galeriaGrafico);
    const int current = galeriaGrafico->currentRow();
    galeriaGrafico->clear();
    for (int t = 0; t < kSeriesTypeCount; ++t) {
        auto *item = new QListWidgetItem(galleryIcon(SeriesType(t), m_gallery3D), QString(), galeriaGrafico);
        item->setToolTip(QString::fromUtf16(kTypeItems[t]));
    }
    // The same picture stays current after the redraw; -1, for none, is passed through unchanged.
    galeriaGrafico->setCurrentRow(current);
}

// Rebuilds the names and keeps the row number, not the series: deleting the last of 3 while row 2
// is current moves to row 1, and an empty list gives -1. Signals are blocked, so m_gallerySeries
// is left alone and the caller has to keep it right.
void TdlgGrafico::refreshSeriesList()
{
    const QSignalBlocker block(lstbSeries);
    const int row = lstbSeries->currentRow();
    lstbSeries->clear();
    for (const ChartSeries &s : grafico->data().series)
        lstbSeries->addItem(s.displayName());
    lstbSeries->setCurrentRow(std::min(row, lstbSeries->count() - 1));
}

// Gives -1 when there is no current row or the list is longer than the chart's series, so callers
// may index the series with any result that is not negative.
int TdlgGrafico::selectedSeries() const
{
    const int row = lstbSeries->currentRow();
    return row >= 0 && row < grafico->data().series.size() ? row : -1;
}

QColor TdlgGrafico::dlgColor(const QColor &initial)
{
    return prompts->color(this, initial);
}

QString TdlgGrafico::dlgAbrirImagen()
{
    return prompts->file(this, FileQuestion{QString(), QString(),
                                            {QStringLiteral("*.jpeg (*.jpg)"), QStringLiteral("*.gif (*.gif)"),
                                             QStringLiteral("*.bmp (*.bmp)"), QStringLiteral("*.png (*.png)"),
                                             QStringLiteral("*.* (*)")},
                                            QString(), false});
}

bool TdlgGrafico::confirmDelete(const QString &series)
{
    // The answer is the index of the button, so just the first one, "Sí", deletes; any other
    // result counts as no.
    return prompts->ask(this, Question{QStringLiteral(u"¿Desea borrar la serie %1?").arg(series), QStringLiteral("Confirmar"),
                                       {QStringLiteral(u"Sí"), QStringLiteral("No")}, Question::Tone::Question, 1, 1}) == 0;
}

std::optional<QString> TdlgGrafico::askTitle(const QString &title)
{
    return prompts->text(this, TextQuestion{QStringLiteral(u"Cambiar título"), QStringLiteral(u"Título de la serie:"), title, false});
}

void TdlgGrafico::showError(const QString &message)
{
    prompts->tell(this, message, QStringLiteral("Error"), Question::Tone::Critical);
}

// SaveChart derives the same .tee name from the same base, so a saved chart is found again here.
// With no such file the chart starts with one series of 10 sample values. An exception from
// reading is not caught here and reaches the caller of EditChart.
void TdlgGrafico::LoadChart(const QString &base)
{
    ChartData chart; // the component's defaults
    const QString file = paths::changeFileExt(base, QStringLiteral(".tee"));
    if (paths::fileExists(file)) {
        chart = loadChartFile(file);
    } else {
        ChartSeries s = chart.newSeries();
        s.values = sampleValues(10, *QRandomGenerator::global());
        chart.series << s;
    }
    grafico->setData(chart);
    refreshSeriesList();
    if (lstbSeries->count() > 0)
        lstbSeries->setCurrentRow(0);
    // Setting row 0 normally runs this through the list's signal. The direct call covers a list
    // whose row did not change and so sent none; after a signal, m_gallerySeries equals the row
    // and the call returns at once.
    lstbSeriesClick();
    ShowOptions();
}

void TdlgGrafico::ShowOptions()
{
    // A copy, because the steps below edit the chart while its original values are still being
    // read.
    const ChartData d = grafico->data();
    {
        m_showing = true;
        // In the order of kOptionItems, and the reverse of ApplyOptions: row 3 stands for leftGrid
        // and row 4 for bottomGrid in both.
        const bool marks[] = {d.bottomAxisTitleVisible, d.leftAxisTitleVisible, d.legendVisible, d.leftGrid,
                              d.bottomGrid,             d.leftMinorGrid,        d.bottomMinorGrid};
        for (int i = 0; i < 7; ++i)
            chkOpciones->item(i)->setCheckState(marks[i] ? Qt::Checked : Qt::Unchecked);
        m_showing = false;
    }
    // The alignment must be one of the ids 0 to 3 given out in buildOptionsPage, since button()
    // returns null for any other.
    leyendaGrupo->button(int(d.legendAlignment))->setChecked(true);
    edtTitulo->setText(d.title.trimmed());
    edtEjeX->setText(d.bottomAxisTitle);
    edtEjeY->setText(d.leftAxisTitle);
    // A long title reads from its start, not from where the caret of setText leaves it.
    for (QLineEdit *e : {edtTitulo, edtEjeX, edtEjeY})
        e->setCursorPosition(0);
    // setText sends no signal when the text stays the same. A title of blanks trims to nothing in
    // a box that is already empty, and it is this direct call that stores the trimmed title.
    edtTituloChange();
    edtEjeXChange();
    edtEjeYChange();
    if (d.view3D) {
        estiloGrupo->button(1)->setChecked(true);
        // Checking the button by code sends no idClicked, so the handler is called here to redraw
        // the gallery with depth.
        rdgEstiloClick();
    }
    cmbTipoDegradado->setCurrentIndex(int(d.gradientDirection));
}

// Reads the seven boxes and the legend buttons in one edit, so a tick costs one redraw and one
// changed signal.
void TdlgGrafico::ApplyOptions()
{
    auto on = [this](int i) { return chkOpciones->item(i)->checkState() == Qt::Checked; };
    // checkedId is -1 while no button is checked, and -1 must not be cast to the enum; it becomes
    // 0, the first position.
    const int legend = std::max(0, leyendaGrupo->checkedId());
    grafico->edit([&](ChartData &d) {
        d.bottomAxisTitleVisible = on(0);
        d.leftAxisTitleVisible = on(1);
        d.legendVisible = on(2);
        d.leftGrid = on(3);
        d.bottomGrid = on(4);
        d.leftMinorGrid = on(5);
        d.bottomMinorGrid = on(6);
        d.legendAlignment = LegendAlignment(legend);
    });
}

void TdlgGrafico::chkOpcionesClickCheck()
{
    ApplyOptions();
}

void TdlgGrafico::rdbLeyendaClick()
{
    const int legend = leyendaGrupo->checkedId();
    if (legend >= 0)
        grafico->edit([&](ChartData &d) { d.legendAlignment = LegendAlignment(legend); });
}

void TdlgGrafico::rdgEstiloClick()
{
    const bool threeD = estiloGrupo->checkedId() == 1;
    grafico->edit([&](ChartData &d) { d.view3D = threeD; });
    // Redrawing the gallery renders a chart for each type, so it is done when the style really
    // switches and not on a repeated click.
    if (m_gallery3D != threeD) {
        m_gallery3D = threeD;
        fillGallery();
    }
}

void TdlgGrafico::edtTituloChange()
{
    const QString text = edtTitulo->text();
    // Equal text makes no edit, which spares a redraw and ends the echo of setText.
    if (grafico->data().title != text)
        grafico->edit([&](ChartData &d) { d.title = text; });
}

void TdlgGrafico::edtEjeXChange()
{
    const QString text = edtEjeX->text();
    if (grafico->data().bottomAxisTitle != text)
        grafico->edit([&](ChartData &d) { d.bottomAxisTitle = text; });
}

void TdlgGrafico::edtEjeYChange()
{
    const QString text = edtEjeY->text();
    if (grafico->data().leftAxisTitle != text)
        grafico->edit([&](ChartData &d) { d.leftAxisTitle = text; });
}

void TdlgGrafico::btnInsertarSerieClick()
{
    // The current row stays where it was: the refill that follows keeps the row number, so the new
    // series is not selected.
    grafico->edit([](ChartData &d) { d.series << d.newSeries(); });
}

void TdlgGrafico::btnBorrarSerieClick()
{
    const int row = selectedSeries();
    // The row is tested first, so the name is never read with -1. The question comes before the
    // edit, and a no leaves the chart untouched.
    if (row < 0 || !confirmDelete(grafico->data().series[row].displayName()))
        return;
    grafico->edit([&](ChartData &d) { d.series.removeAt(row); });
    // Keeps m_gallerySeries on the same series once the later ones have moved down: deleting row 1
    // while it is 3 makes it 2. If its own series went, -1 makes the next click on that row number
    // show the type of the series now there.
    if (m_gallerySeries == row)
        m_gallerySeries = -1;
    else if (m_gallerySeries > row)
        --m_gallerySeries;
}

void TdlgGrafico::btnFinalizarClick()
{
    // Nothing is written here; EditChart saves after it sees the Accepted result.
    accept();
}

void TdlgGrafico::lstbSeriesClick()
{
    const int row = selectedSeries();
    // The gallery already shows this series, so its pictures are not drawn again.
    if (row < 0 || row == m_gallerySeries)
        return;
    m_gallerySeries = row;
    fillGallery();
    // Shows the series' type without changing it.
    const QSignalBlocker block(galeriaGrafico);
    galeriaGrafico->setCurrentRow(int(grafico->data().series[row].type));
}

void TdlgGrafico::lstbSeriesDblClickSeries()
{
    const int row = selectedSeries();
    if (row < 0)
        return;
    // A copy, since the question may stay open for a while and the name is needed again after it.
    const ChartSeries s = grafico->data().series[row];
    const std::optional<QString> title = askTitle(s.displayName());
    if (!title)
        return;
    // A title equal to the series' own name is stored as empty: with the name "A", typing "A"
    // stores nothing and typing "B" stores "B".
    grafico->edit([&](ChartData &d) { d.series[row].title = *title == s.name ? QString() : *title; });
}

void TdlgGrafico::galeriaGraficoChangeChart()
{
    const int type = galeriaGrafico->currentRow();
    const int row = selectedSeries();
    // Picking the type the series already has is no edit, and neither is a pick without a current
    // series.
    if (type < 0 || row < 0 || grafico->data().series[row].type == SeriesType(type))
        return;
    grafico->edit([&](ChartData &d) { d.series[row].type = SeriesType(type); });
    // The gallery already shows this type, so a later click on the same series need not redraw it.
    m_gallerySeries = row;
    lstbSeries->setCurrentRow(row);
}

void TdlgGrafico::suiButton1Click()
{
    const QColor c = dlgColor(grafico->data().backColor);
    // An invalid colour means the question was cancelled. The chosen colour replaces the other
    // backgrounds: the edit switches the gradient off and drops the picture.
    if (!c.isValid())
        return;
    grafico->edit([&](ChartData &d) {
        d.backColor = c;
        d.gradientVisible = false;
        d.backPicture = QImage();
    });
}

void TdlgGrafico::suiButton2Click()
{
    const QString file = dlgAbrirImagen();
    if (file.isEmpty())
        return;
    QImageReader reader(paths::resolve(file));
    // Read before the edit, so a file that cannot be decoded gives an error and the old background
    // stays.
    const QImage picture = reader.read();
    if (picture.isNull()) {
        showError(QStringLiteral("No se puede cargar la imagen %1: %2").arg(displayPath(file), spanishErrorText(reader.errorString())));
        return;
    }
    grafico->edit([&](ChartData &d) {
        d.backPicture = picture;
        d.gradientVisible = false;
    });
}

void TdlgGrafico::suiButton3Click()
{
    chooseGradientColour(&ChartData::gradientStart);
}

void TdlgGrafico::suiButton4Click()
{
    chooseGradientColour(&ChartData::gradientEnd);
}

// One routine for both ends of the gradient: the pointer to member says which colour is offered
// and which is replaced. Picking either end turns the gradient on and drops the picture, and the
// other end keeps its colour.
void TdlgGrafico::chooseGradientColour(QColor ChartData::*end)
{
    const QColor c = dlgColor(grafico->data().*end);
    if (!c.isValid())
        return;
    grafico->edit([&](ChartData &d) {
        d.*end = c;
        d.gradientVisible = true;
        d.backPicture = QImage();
    });
}

void TdlgGrafico::cmbTipoDegradadoChange()
{
    const int i = cmbTipoDegradado->currentIndex();
    if (i < 0)
        return;
    grafico->edit([&](ChartData &d) {
        d.gradientDirection = GradientDirection(i);
        d.gradientVisible = true;
        d.backPicture = QImage();
    });
}

void TdlgGrafico::SaveChart(const QString &base)
{
    // The chart data goes first, for LoadChart to read back, then its picture at three times the
    // screen size. If the first write throws, the picture is not written.
    saveChartFile(grafico->data(), paths::changeFileExt(base, QStringLiteral(".tee")));
    savePng(grafico->picture(3), paths::changeFileExt(base, QStringLiteral(".PNG")));
}

void TdlgGrafico::printChart()
{
    // A null printer means the user cancelled.
    const std::shared_ptr<QPrinter> printer = prompts->printer(this, PrintQuestion{});
    if (!printer)
        return;
    QPainter p(printer.get());
    const QRect page = p.viewport();
    const QImage picture = grafico->picture(4);
    // The largest size that fits the page without distortion: a picture of 1600 x 1200 on a page
    // of 2400 x 3200 becomes 2400 x 1800. It is placed at the top left, leaving the rest of the
    // page blank.
    const QSize size = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
    p.drawImage(QRect(page.topLeft(), size), picture);
}

void TdlgGrafico::saveChartAs()
{
    const QString file = prompts->file(this, FileQuestion{QStringLiteral(u"Guardar gráfico"), QString(),
                                                          {QStringLiteral(u"Gráfico (*.tee)"), QStringLiteral("Imagen PNG (*.png)")},
                                                          QString(), true});
    if (file.isEmpty())
        return;
    // An Error is shown here because this runs as a slot, and an exception must not escape into
    // Qt's event loop. A name that does not end in .png, even one with no extension, is written as
    // chart data.
    try {
        // The picture or the chart, by the name's extension.
        if (file.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
            savePng(grafico->picture(3), file);
        else
            saveChartFile(grafico->data(), file);
    } catch (const Error &e) {
        showError(e.message());
    }
}

QString EditChart(const QString &base, QWidget *parent, const std::function<int(TdlgGrafico &)> &run)
{
    // With no parent given, the active window is used, so the dialog still opens in front of it.
    TdlgGrafico dialog(parent ? parent : QApplication::activeWindow());
    dialog.LoadChart(base);
    // A caller may pass run to drive the dialog in place of exec; it must return QDialog::Accepted
    // for the chart to be saved. The reference it gets ends with this function, so it must not be
    // kept.
    const int result = run ? run(dialog) : dialog.exec();
    // Any other result returns an empty string and writes no file; after a save the base name
    // itself comes back.
    if (result != QDialog::Accepted)
        return {};
    dialog.SaveChart(base);
    return base;
}

} // namespace nv::poster
