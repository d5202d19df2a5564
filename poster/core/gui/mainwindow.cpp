/*
 * Builds the poster editor's main window and carries its commands between the widgets, the HTML
 * editor, the current poster and the services passed in. The constructor lays everything out; the
 * editor's OnCreate signal then runs InitializeEditor, which fills the lists and shows a start
 * page in browse mode. That page is itself held in Poster, so a non-null Poster does not mean a
 * poster is being edited, and many commands test browse mode too. New, Open and closing the window
 * go through QuerySave first. Poster, m_binding, m_kept and m_recovery describe the same poster
 * and have to change together.
 */
#include "poster/core/gui/mainwindow.h"

#include "poster/core/gui/navy.h"
#include "poster/core/gui/zoombox.h"

#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/platform/inifile.h"
#include "common/platform/paths.h"
#include "common/text/codepage.h"
#include "common/widgets/nvbutton.h"
#include "poster/core/globals.h"
#include "poster/core/keptpictures.h"
#include "common/widgets/returnpresses.h"
#include "poster/core/gui/htmleditor.h"
#include "poster/core/gui/picturemarkup.h"
#include "poster/core/gui/recoverysession.h"
#include "poster/core/gui/startup.h"
#include "poster/core/gui/thumblist.h"
#include "poster/core/muralisfile.h"
#include "poster/core/templates.h"

#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QShortcut>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QVBoxLayout>

// Resources of a static library are registered by hand.
static void initPictograms()
{
    // The macro declares a function of the global namespace, so it has to be expanded outside
    // nv::poster. Inside the namespace the declaration would name a function that does not exist,
    // and linking would fail.
    Q_INIT_RESOURCE(pictograms);
}

namespace nv::poster {

namespace {

const QColor kPanelBlue(214, 224, 242);

// Toolbar and tool column pictures: the pictograms' drawings at the screens' pixel density.
QPixmap pictogram(const QString &kind, QIcon::Mode mode = QIcon::Normal)
{
    // The static's initialiser runs once, on the first call, so the resources are registered
    // before the first ":/pictograms" path is looked up.
    static const bool registered = [] { return initPictograms(), true; }();
    Q_UNUSED(registered);
    const QIcon icon(QStringLiteral(":/pictograms/%1.svg").arg(kind));
    // The size is in logical pixels and the ratio scales it: at a ratio of 1.5 the 24 x 24 drawing
    // is rendered with 36 x 36 device pixels.
    return icon.pixmap(QSize(24, 24), qApp->devicePixelRatio(), mode);
}

// Makes a square button whose object name the style sheets and lookups can use. An empty picture
// leaves it without bitmaps, as for btnAcerca, which gets its own in InitializeEditor; an empty
// hint leaves it without tooltip and accessible name.
TNVButton *toolButton(QWidget *parent, const QString &name, const QString &hint, const QString &picture, int size)
{
    auto *b = new TNVButton(parent);
    b->setObjectName(name);
    b->setFixedSize(size, size);
    if (!picture.isEmpty()) {
        b->setBitmap(pictogram(picture));
        // Disabled: as the style shows a disabled icon.
        b->setDisabledBitmap(pictogram(picture, QIcon::Disabled));
    }
    if (!hint.isEmpty()) {
        b->setToolTip(hint);
        b->setAccessibleName(hint);
    }
    return b;
}

} // namespace

// --- the window --------------------------------------------------------------------------------

TfrmMain::TfrmMain(Services services, QStringList arguments, QWidget *parent)
    : QMainWindow(parent), editor(new THtmlEditor), m_services(std::move(services)), m_arguments(std::move(arguments))
{
    ProvideDesignedFonts();
    setObjectName(QStringLiteral("frmMain"));
    setMinimumSize(130, 50);
    resize(802, 628);
    // Undoing or redoing a style combination changes the poster's style sheet with it.
    connect(editor, &THtmlEditor::OnStyleSheetChanged, this, [this](const QString &from, const QString &to) {
        // The poster follows only a change that starts from the sheet it uses now. If an undo goes
        // from B to A, the path becomes A only while CssPath is B; the comparison ignores case
        // because these are Windows-style paths.
        if (Poster && Poster->Settings.CssPath().compare(from, Qt::CaseInsensitive) == 0)
            Poster->Settings.setCssPath(to);
    });
    // The editor keeps this callback, so it holds the window through a QPointer, which turns null
    // once the window is destroyed. Until a poster has been created or opened m_kept is null as
    // well, and the answer is an empty string.
    editor->setPictureSubstitute([self = QPointer<TfrmMain>(this)](const QString &missing) {
        return self && self->m_kept ? self->m_kept->copyFor(missing) : QString();
    });
    setStyleSheet(QStringLiteral("QMainWindow { background: %1; }"
                                 "QStatusBar { background: rgb(214,224,242); }"
                                 "#pnlIzquierda, #barra { background: rgb(214,224,242); }").arg(cssColor(kNavy)));
    auto *central = new QWidget(this);
    auto *vertical = new QVBoxLayout(central);
    vertical->setContentsMargins(0, 0, 0, 0);
    vertical->setSpacing(0);
    auto *bar = new QWidget(central);
    bar->setObjectName(QStringLiteral("barra"));
    bar->setFixedHeight(34);
    buildToolbar(bar);
    vertical->addWidget(bar);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    pnlIzquierda = new QWidget(central);
    pnlIzquierda->setObjectName(QStringLiteral("pnlIzquierda"));
    pnlIzquierda->setFixedWidth(35);
    buildToolColumn(pnlIzquierda);
    row->addWidget(pnlIzquierda);
    // The editor was created without a parent in the initialiser list, so that the connections
    // above could be made first. From here central owns it.
    editor->setParent(central);
    row->addWidget(editor, 1);
    // This creates pnlDerecho, so it has to run before the panel is added to the row.
    buildSideChannel();
    row->addWidget(pnlDerecho);
    vertical->addLayout(row, 1);
    setCentralWidget(central);

    statusModificado = new QLabel(this);
    statusModificado->setFixedWidth(75);
    auto *second = new QLabel(this);
    second->setFixedWidth(75);
    statusBar()->addWidget(statusModificado);
    statusBar()->addWidget(second);
    cmbZoom = new TZoomBox(editor, this);
    statusBar()->addPermanentWidget(cmbZoom);
    statusBar()->setSizeGripEnabled(false);

    // Connected only after the layout is built, because InitializeEditor and UpdateControls reach
    // the lists, the tool column and the status label without testing them for null.
    connect(editor, &THtmlEditor::OnCreate, this, &TfrmMain::InitializeEditor);
    connect(editor, &THtmlEditor::OnDisplayChanged, this, &TfrmMain::UpdateControls);
    // The recovery session gets a function instead of a pointer, since Poster is replaced whenever
    // a poster is created or opened. A pointer taken here would be null now and stale later.
    m_recovery = new TRecoverySession(editor, [this] { return Poster.get(); }, this);
    connect(editor, &THtmlEditor::OnDisplayChanged, m_recovery, &TRecoverySession::changed);
    connect(editor, &THtmlEditor::OnDblClick, this, &TfrmMain::editorDblClick);
    connect(editor, &THtmlEditor::OnMouseDown, this, &TfrmMain::editorMouseDown);
    UpdateControls(); // the start page's state from the first frame on
}

// Defined here because unique_ptr needs the complete types of the poster and the kept pictures to
// delete them, and this file includes both.
TfrmMain::~TfrmMain() = default;

// Turns the index of the chosen button into a result: 0 is mrYes, 1 is mrNo, anything else
// mrCancel. That last case can arise even without a Cancelar button, so callers that ask a plain
// yes or no compare with mrYes and not with mrNo.
int TfrmMain::Mensaje(const QString &text, bool withCancel)
{
    QStringList buttons{QStringLiteral(u"Sí"), QStringLiteral("No")};
    if (withCancel)
        buttons << QStringLiteral("Cancelar");
    const int a = m_services.prompts->ask(this, Question{text, QStringLiteral(u"Atención"), buttons});
    return a == 0 ? mrYes : a == 1 ? mrNo : mrCancel;
}

void TfrmMain::Avisar(const QString &text)
{
    m_services.prompts->tell(this, text, QStringLiteral(u"Atención"));
}

QString TfrmMain::dlgAbrirImagen()
{
    // The callers take an empty answer to mean that no picture was chosen, and then change
    // nothing.
    return m_services.prompts->file(
        this, FileQuestion{QString(), QString(), {QStringLiteral("*.jpg;*.png;*.gif (*.jpg *.png *.gif)")}, QString(), false});
}

void TfrmMain::buildToolbar(QWidget *bar)
{
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    btnNuevo = toolButton(bar, QStringLiteral("btnNuevo"), QStringLiteral(u"Nuevo póster"), QStringLiteral("nuevo"), 30);
    btnAbrir = toolButton(bar, QStringLiteral("btnAbrir"), QStringLiteral(u"Abrir un póster"), QStringLiteral("abrir"), 30);
    btnGuardar = toolButton(bar, QStringLiteral("btnGuardar"), QStringLiteral(u"Guardar el póster"), QStringLiteral("guardar"), 30);
    btnGuardar->setFixedWidth(42);
    btnImprimir = toolButton(bar, QStringLiteral("btnImprimir"), QStringLiteral(u"Imprimir el póster"), QStringLiteral("imprimir"), 30);
    btnEnviar = toolButton(bar, QStringLiteral("btnEnviar"), QStringLiteral("Enviar a la imprenta"), QStringLiteral("enviar"), 30);
    btnAcerca = toolButton(bar, QStringLiteral("btnAcerca"), QStringLiteral("Acerca de Muralis"), QString(), 30);
    btnAcerca->setFixedWidth(90);
    NVButton7 = toolButton(bar, QStringLiteral("NVButton7"), QString(), QString(), 30);
    NVButton7->hide();
    // The usual keys for the file's buttons, shown in their hints; each does what the button's
    // click does (Guardar and Imprimir have a menu besides).
    const struct
    {
        TNVButton *button;
        QKeySequence::StandardKey key;
        void (TfrmMain::*handler)();
    } keys[] = {{btnNuevo, QKeySequence::New, &TfrmMain::btnNuevoClick},
                {btnAbrir, QKeySequence::Open, &TfrmMain::btnAbrirClick},
                {btnGuardar, QKeySequence::Save, &TfrmMain::Guardar1Click},
                {btnImprimir, QKeySequence::Print, &TfrmMain::btnImprimirClick}};
    for (const auto &k : keys) {
        auto *shortcut = new QShortcut(k.key, this);
        // The shortcut belongs to the window and would fire whatever the button's state, so it is
        // tested here: while UpdateControls has btnGuardar disabled, its key does nothing either.
        // Button and handler are captured by value because the keys array is gone when
        // buildToolbar returns.
        connect(shortcut, &QShortcut::activated, this, [this, button = k.button, handler = k.handler] {
            if (button->isEnabled() && button->isVisible())
                (this->*handler)();
        });
        // Only the tooltip gains the key, for example "Nuevo póster (Ctrl+N)". The accessible name
        // was set from the plain hint in toolButton and stays without it.
        k.button->setToolTip(
            QStringLiteral("%1 (%2)").arg(k.button->toolTip(), QKeySequence(k.key).toString(QKeySequence::NativeText)));
    }
    popGuardar = new QMenu(this);
    popGuardar->setObjectName(QStringLiteral("popGuardar"));
    Guardar1 = popGuardar->addAction(QStringLiteral("Guardar"));
    Cuardarcomo1 = popGuardar->addAction(QStringLiteral("Guardar como..."));
    btnGuardar->setDropDownMenu(popGuardar);
    btnImprimir->setFixedWidth(42);
    popImprimir = new QMenu(this);
    popImprimir->setObjectName(QStringLiteral("popImprimir"));
    Imprimir1 = popImprimir->addAction(QStringLiteral("Imprimir..."));
    ExportarPdf1 = popImprimir->addAction(QStringLiteral("Exportar a PDF..."));
    Exportar1 = popImprimir->addAction(QStringLiteral("Exportar..."));
    btnImprimir->setDropDownMenu(popImprimir);
    for (TNVButton *b : {btnNuevo, btnAbrir, btnGuardar, btnImprimir, btnEnviar})
        layout->addWidget(b);
    layout->addStretch();
    layout->addWidget(NVButton7);
    layout->addWidget(btnAcerca);

    connect(btnNuevo, &TNVButton::clicked, this, &TfrmMain::btnNuevoClick);
    connect(btnAbrir, &TNVButton::clicked, this, &TfrmMain::btnAbrirClick);
    connect(btnGuardar, &TNVButton::clicked, this, &TfrmMain::Guardar1Click);
    connect(Guardar1, &QAction::triggered, this, &TfrmMain::Guardar1Click);
    connect(Cuardarcomo1, &QAction::triggered, this, [this] { SaveAsDialog(); });
    connect(btnImprimir, &TNVButton::clicked, this, &TfrmMain::btnImprimirClick);
    connect(Imprimir1, &QAction::triggered, this, &TfrmMain::btnImprimirClick);
    connect(ExportarPdf1, &QAction::triggered, this, &TfrmMain::ExportarPdfClick);
    connect(Exportar1, &QAction::triggered, this, &TfrmMain::ExportarClick);
    connect(btnEnviar, &TNVButton::clicked, this, &TfrmMain::btnEnviarClick);
    connect(btnAcerca, &TNVButton::clicked, this, &TfrmMain::btnAcercaClick);
}

void TfrmMain::buildToolColumn(QWidget *column)
{
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(2, 4, 2, 4);
    layout->setSpacing(2);
    btnImagen = toolButton(column, QStringLiteral("btnImagen"), QStringLiteral("Insertar o sustituir una imagen"), QStringLiteral("imagen"), 31);
    btnGrafico = toolButton(column, QStringLiteral("btnGrafico"), QStringLiteral(u"Insertar o modificar un gráfico"), QStringLiteral("grafico"), 31);
    btnTabla = toolButton(column, QStringLiteral("btnTabla"), QStringLiteral("Insertar una tabla de resultados"), QStringLiteral("tabla"), 31);
    btnTabla->hide();
    NVButton1 = toolButton(column, QStringLiteral("NVButton1"), QStringLiteral("Color del texto seleccionado"), QStringLiteral("colortexto"), 31);
    NVButton2 = toolButton(column, QStringLiteral("NVButton2"), QStringLiteral("Color del fondo del texto seleccionado"), QStringLiteral("colorfondo"), 31);
    ToolButtonNumbering = toolButton(column, QStringLiteral("ToolButtonNumbering"), QStringLiteral("Lista numerada"), QStringLiteral("numeros"), 31);
    ToolButtonBullets = toolButton(column, QStringLiteral("ToolButtonBullets"), QStringLiteral(u"Lista con viñetas"), QStringLiteral("vinetas"), 31);
    toolButtonIncInd = toolButton(column, QStringLiteral("toolButtonIncInd"), QStringLiteral(u"Aumentar sangría"), QStringLiteral("sangria"), 31);
    toolButtonDecInd = toolButton(column, QStringLiteral("toolButtonDecInd"), QStringLiteral(u"Disminuir sangría"), QStringLiteral("menossangria"), 31);
    btnAlinear = toolButton(column, QStringLiteral("btnAlinear"), QStringLiteral(u"Alineación"), QStringLiteral("alinear"), 31);
    NVButton3 = toolButton(column, QStringLiteral("NVButton3"), QStringLiteral(u"Alineación"), QStringLiteral("vertical"), 31);
    // Both alignments are "Alineación" to the eye, beside their pictures; a screen reader tells them apart.
    btnAlinear->setAccessibleName(QStringLiteral(u"Alineación del párrafo"));
    NVButton3->setAccessibleName(QStringLiteral(u"Alineación vertical"));
    btnRejilla = toolButton(column, QStringLiteral("btnRejilla"), QStringLiteral(u"Ver rejilla de diseño"), QStringLiteral("rejilla"), 31);
    // Each of the three toggles has a group number of its own, so pressing one does not raise
    // another. Allowing all up lets a group's single button be released again.
    ToolButtonNumbering->setGroupIndex(97);
    ToolButtonNumbering->setAllowAllUp(true);
    ToolButtonBullets->setGroupIndex(98);
    ToolButtonBullets->setAllowAllUp(true);
    btnRejilla->setGroupIndex(99);
    btnRejilla->setAllowAllUp(true);
    btnRejilla->setDown(true);
    popJustificar = new QMenu(this);
    popJustificar->setObjectName(QStringLiteral("popJustificar"));
    // The order is shared by several places: the index names the pictogram, selects the bitmap in
    // bmpLista and reaches ToolButtonLeftClick. "Centrar" is 1, so it shows "alinear1". Reordering
    // the texts means reordering the pictures and checking the numbers Justify receives.
    const char16_t *const alignments[] = {u"Izquierda", u"Centrar", u"Derecha", u"Justificado"};
    for (int i = 0; i < 4; ++i) {
        connect(popJustificar->addAction(QString::fromUtf16(alignments[i])), &QAction::triggered, this,
                [this, i] { ToolButtonLeftClick(i); });
        bmpLista << pictogram(QStringLiteral("alinear%1").arg(i));
    }
    btnAlinear->setBitmap(bmpLista[0]);
    btnAlinear->setDropDownMenu(popJustificar);
    popAlinearVertical = new QMenu(this);
    popAlinearVertical->setObjectName(QStringLiteral("popAlinearVertical"));
    // The index of an entry selects the valign value in mnuAlinearVerticalArribaClick, so this
    // order has to match kAlign there: Arriba is 0 and "top", Centrado 1 and "middle", Abajo 2 and
    // "bottom".
    const char16_t *const vertical[] = {u"Arriba", u"Centrado", u"Abajo"};
    for (int i = 0; i < 3; ++i)
        connect(popAlinearVertical->addAction(QString::fromUtf16(vertical[i])), &QAction::triggered, this,
                [this, i] { mnuAlinearVerticalArribaClick(i); });
    NVButton3->setDropDownMenu(popAlinearVertical);
    for (TNVButton *b : {btnImagen, btnGrafico, btnTabla, NVButton1, NVButton2, ToolButtonNumbering,
                         ToolButtonBullets, toolButtonIncInd, toolButtonDecInd, btnAlinear, NVButton3, btnRejilla})
        layout->addWidget(b);
    layout->addStretch();

    connect(btnImagen, &TNVButton::clicked, this, &TfrmMain::mnuInsertarImagenClick);
    connect(btnGrafico, &TNVButton::clicked, this, &TfrmMain::Grficoestadstico1Click);
    connect(NVButton1, &TNVButton::clicked, this, &TfrmMain::NVButton1Click);
    connect(NVButton2, &TNVButton::clicked, this, &TfrmMain::ToolButtonBackColorClick);
    connect(ToolButtonNumbering, &TNVButton::clicked, this, &TfrmMain::ToolButtonNumberingClick);
    connect(ToolButtonBullets, &TNVButton::clicked, this, &TfrmMain::ToolButtonBulletsClick);
    connect(toolButtonIncInd, &TNVButton::clicked, editor, &THtmlEditor::Indent);
    connect(toolButtonDecInd, &TNVButton::clicked, editor, &THtmlEditor::Outdent);
    connect(btnRejilla, &TNVButton::clicked, this, &TfrmMain::btnRejillaClick);
}

void TfrmMain::buildSideChannel()
{
    pnlDerecho = new TSideChannel(this);
    pnlDerecho->setObjectName(QStringLiteral("pnlDerecho"));
    lstbEstilos = new QListWidget;
    lstbEstilos->setObjectName(QStringLiteral("lstbEstilos"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(13);
    lstbEstilos->setFont(tahoma);
    lstbEstilos->setStyleSheet(QStringLiteral("QListWidget::item { height: 32px; color: black; }"));
    pnlEstilos = new TCollapsiblePanel(QStringLiteral("Combinaciones de estilos"), lstbEstilos);
    pnlEstilos->setObjectName(QStringLiteral("pnlEstilos"));

    auto *fondos = new QWidget;
    auto *fondosLayout = new QVBoxLayout(fondos);
    fondosLayout->setContentsMargins(2, 2, 2, 2);
    btnColorSolido = new QPushButton(QStringLiteral(u"Color sólido..."), fondos);
    btnImagenFondo = new QPushButton(QStringLiteral("Imagen..."), fondos);
    btnEliminarFondo = new QPushButton(QStringLiteral("Eliminar Imagen de fondo"), fondos);
    thbListFondos = new TThumbnailList(fondos);
    thbListFondos->setObjectName(QStringLiteral("thbListFondos"));
    for (QWidget *w : std::initializer_list<QWidget *>{btnColorSolido, btnImagenFondo, btnEliminarFondo, thbListFondos})
        fondosLayout->addWidget(w);
    pnlFondos = new TCollapsiblePanel(QStringLiteral(u"Fondos para el póster"), fondos);
    pnlFondos->setObjectName(QStringLiteral("pnlFondos"));

    thbListCliparts = new TThumbnailList;
    thbListCliparts->setObjectName(QStringLiteral("thbListCliparts"));
    pnlCliparts = new TCollapsiblePanel(QStringLiteral("Cliparts"), thbListCliparts);
    pnlCliparts->setObjectName(QStringLiteral("pnlCliparts"));

    auto *mias = new QWidget;
    auto *miasLayout = new QVBoxLayout(mias);
    miasLayout->addWidget(new QPushButton(QStringLiteral(u"Añadir imágenes..."), mias));
    thbListUsuario = new TThumbnailList(mias);
    thbListUsuario->setObjectName(QStringLiteral("thbListUsuario"));
    miasLayout->addWidget(thbListUsuario);
    pnlMisImagenes = new TCollapsiblePanel(QStringLiteral(u"Mis imágenes"), mias);
    // The lists as screen readers announce them: by their panel's caption.
    lstbEstilos->setAccessibleName(QStringLiteral("Combinaciones de estilos"));
    thbListFondos->setAccessibleName(QStringLiteral(u"Fondos para el póster"));
    thbListCliparts->setAccessibleName(QStringLiteral("Cliparts"));
    thbListUsuario->setAccessibleName(QStringLiteral(u"Mis imágenes"));
    pnlMisImagenes->setObjectName(QStringLiteral("pnlMisImagenes"));
    pnlMisImagenes->hide();

    for (TCollapsiblePanel *p : {pnlEstilos, pnlFondos, pnlCliparts, pnlMisImagenes}) {
        pnlDerecho->addPanel(p);
        connect(p, &TCollapsiblePanel::popped, this, &TfrmMain::pnlEstilosPop);
    }
    connect(pnlDerecho, &TSideChannel::resized, this, &TfrmMain::pnlDerechoResize);
    // The handler works with row numbers, not items, because StyleSheetFor needs the row as well
    // as the text.
    connect(lstbEstilos, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { lstbEstilosDblClick(lstbEstilos->row(item)); });
    // Return does what a double click does. The current row is -1 when no item is current, for
    // instance in an empty list, and then nothing happens.
    onReturn(lstbEstilos, [this] {
        if (lstbEstilos->currentRow() >= 0)
            lstbEstilosDblClick(lstbEstilos->currentRow());
    });
    connect(btnColorSolido, &QPushButton::clicked, this, &TfrmMain::menuItemBackgroundColorClick);
    connect(btnImagenFondo, &QPushButton::clicked, this, &TfrmMain::menuBackgroundPictureClick);
    connect(btnEliminarFondo, &QPushButton::clicked, this, &TfrmMain::MenuItemBackgroundClearClick);
    connect(thbListFondos, &TThumbnailList::fileDoubleClicked, this, &TfrmMain::thbListFondosDblClick);
    connect(thbListCliparts, &TThumbnailList::fileDoubleClicked, this, &TfrmMain::thbListClipartsDblClick);
    // The user's pictures share the cliparts' handler, since both lists insert the file into the
    // poster or put it in place of the selected picture.
    connect(thbListUsuario, &TThumbnailList::fileDoubleClicked, this, &TfrmMain::thbListClipartsDblClick);
}

// --- accordion -----------------------------------------------------------------------------------

void TfrmMain::pnlEstilosPop(TCollapsiblePanel *popped)
{
    // Closing every other panel first leaves the popped one as the only one open, which the height
    // computed below relies on.
    for (TCollapsiblePanel *p : pnlDerecho->panels())
        if (p != popped)
            p->pushClosed();
    const int n = int(pnlDerecho->panels().size());
    const int h = TCollapsiblePanel::closedHeight();
    // The open panel gets what remains after reserving a closed height and 2 pixels for each
    // panel. With 4 panels, a closed height of 24 and a client height of 600 that is 600 - 96 - 8
    // = 496. With a client height of 100 the result would be -4, so the closed height is the lower
    // limit.
    popped->setFixedHeight(std::max(h, pnlDerecho->clientHeight() - n * h - 2 * n));
}

void TfrmMain::pnlDerechoResize()
{
    // Only the first resize of the channel after a resize of the window adjusts the heights. The
    // flag comes from resizeEvent and is cleared before the panels change, so a resize that these
    // changes cause does not start the work again.
    if (!PanelsResizePending)
        return;
    PanelsResizePending = false;
    const int n = int(pnlDerecho->panels().size());
    const int h = TCollapsiblePanel::closedHeight();
    for (TCollapsiblePanel *p : pnlDerecho->panels())
        if (p->isOpen())
            p->setFixedHeight(std::max(h, pnlDerecho->clientHeight() - n * h - 2 * n));
}

// --- events ----------------------------------------------------------------------------------

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!FirstShow)
        return;
    FirstShow = false;
    // Show events arrive each time the window is shown, so FirstShow limits the splash to the
    // first. The queued call runs it from the event loop after this event has returned, so a
    // splash that blocks does not hold up the showing of the window itself.
    if (m_services.ShowSplash)
        QMetaObject::invokeMethod(this, [this] { m_services.ShowSplash(this); }, Qt::QueuedConnection);
}

void TfrmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    PanelsResizePending = true;
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // A save whose dialog is cancelled keeps the window too: closing would lose the changes.
    if (!QuerySave()) {
        event->ignore();
        return;
    }
    // From here the user has saved or declined the changes, so the poster can be closed without
    // another question.
    if (Poster)
        Poster->Close();
    m_recovery->saved(); // a normal close keeps no recovery copy
    dropRecoveredWorkCopy();
    event->accept();
}

// --- lifecycle ---------------------------------------------------------------------------------

void TfrmMain::InitializeEditor()
{
    if (m_initialized)
        return;
    // Set before the work starts, so a second OnCreate, even one that arrives while a step below
    // waits for the editor, returns at once. UpdateControls also reads this flag and keeps editing
    // disabled while it is false.
    m_initialized = true;
    // Nothing is edited until a poster exists, even when a step below fails.
    editor->setBrowseMode(true);
    // Steps run in order; one that fails leaves the rest undone, as the component swallows it.
    try {
        pnlEstilos->popOpen();
        // A path that is already set is kept. This has to come before the steps below, which build
        // their file names by plain concatenation, so the path must end in a separator.
        if (AppPath().isEmpty())
            setAppPath(paths::executableFolder());
        const QString nvi = AppPath() + QStringLiteral("dat\\mu.nvi");
        const QString caption = LeerCadenaIni(nvi, QStringLiteral("GENERAL"), QStringLiteral("Nombre")) + u' ' +
                                LeerCadenaIni(nvi, QStringLiteral("GENERAL"), QStringLiteral("Cliente"));
        setWindowTitle(caption);
        QPixmap about;
        // QPixmap reports a failed load only through its result. The throw ends the set-up here:
        // the lists stay empty, no start page is loaded, the file named in the arguments is not
        // opened and, with Poster still null, no recovery is offered.
        if (!about.load(paths::resolve(AppPath() + QStringLiteral("DAT\\BTN_ACERCA.BMP"))))
            throw Error(QStringLiteral("No se puede cargar DAT\\BTN_ACERCA.BMP"));
        btnAcerca->setBitmap(about);
        thbListFondos->fill(AppPath() + QStringLiteral("FONDOS\\*.*"));
        thbListCliparts->fill(AppPath() + QStringLiteral("CLIPART\\*.*"));
        // The folders have to exist before they are used: the rendered page goes into Temp, while
        // charts and pictures taken out of posters go into Usuario.
        paths::makeDirectories(AppPath() + QStringLiteral("Temp"));
        paths::makeDirectories(AppPath() + QStringLiteral("Usuario"));
        thbListUsuario->fill(AppPath() + QStringLiteral("Usuario\\*.*"));
        fillStyleList();
        // The start page is built from a template like any poster, so Poster is set from here on
        // although nothing can be edited. Browse mode is what tells the two states apart.
        Poster = std::make_unique<TMuralisFile>();
        Poster->LoadFromTemplate(AppPath() + QStringLiteral("DAT\\INICIO.MUT"), QString());
        QFile page(TemplatePagePath(Poster->Settings));
        if (!page.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral(u"No se encuentra la página de inicio"));
        // The page is stored in the ANSI code page and has to be decoded before the poster's
        // values are put in. The returned text is shown directly, while btnNuevoClick loads the
        // file that the same function writes.
        const QString text = RenderTemplate(codepage::fromAnsi(page.readAll()),
                                            {Poster->Settings.CssPath(), Poster->Titulo, Poster->Autores,
                                             Poster->Settings.TemplatePath()},
                                            renderedWorkFile());
        editor->SetDocumentHtml(text);
        editor->setBrowseMode(true);
        // Set before a poster can be opened below, because setCaptionForPoster puts this title in
        // front of the file name.
        Application::setTitle(caption);
        editor->waitUntilLoaded();
        editor->MoveCaret(0);
        // Without arguments value(0) is an empty string and the test fails. The extension is
        // matched in any case and anywhere in the text, so "feria.muf" and "FERIA.MUF" both pass.
        const QString first = m_arguments.value(0);
        if (first.toUpper().contains(QStringLiteral(".MUF"))) {
            try {
                openPoster(first);
            } catch (const Error &e) {
                showErrorBox(e.message()); // the start page stays
            }
        }
    } catch (const Error &) {
        // The window goes on without what the remaining steps provide.
    }
    // Placed after the try block so that the controls also match the state that a failed step
    // leaves behind.
    UpdateControls();
    if (Poster)
        offerRecovery();
}

void TfrmMain::offerRecovery()
{
    // Only the first button, index 0, accepts the recovery; any other answer counts as declining.
    // Since this runs after the poster from the arguments has been opened, an accepted recovery
    // takes that poster's place.
    const TRecoverySession::Recovered r =
        m_recovery->offer(
            [this](const QString &name) {
                return m_services.prompts->ask(
                           this, Question{QStringLiteral(u"Muralis se cerró sin guardar el póster %1. ¿Desea recuperarlo?").arg(name),
                                          Application::title(),
                                          {QStringLiteral("Recuperar"), QStringLiteral("Descartar")},
                                          Question::Tone::Question}) == 0;
            },
            AppPath() + QStringLiteral("Temp"));
    if (r.workCopy.isEmpty())
        return;
    // An empty workCopy has already returned above. If the copy cannot be opened, the error is
    // shown and the poster is neither bound to the original file nor marked as changed.
    try {
        openPoster(r.workCopy);
    } catch (const Error &e) {
        showErrorBox(e.message());
        return;
    }
    // Changed, and bound to its own file: "Guardar" writes there.
    m_binding.recovered(r.original);
    // The binding above has to follow openPoster, which drops any earlier recovered copy on its
    // way. Marking the poster dirty makes QuerySave ask before it is lost, and the caption is set
    // again because openPoster set it before the binding to the original file.
    editor->markDirty();
    setCaptionForPoster();
    UpdateControls();
}

QString TfrmMain::posterFile() const
{
    return m_binding.file(Poster.get());
}

QString TfrmMain::renderedWorkFile() const
{
    // One fixed work file serves the start page and each new poster. Every rendering overwrites
    // it, so it has to be loaded before the next one is made.
    return AppPath() + QStringLiteral("TEMP\\~muf.htm");
}

void TfrmMain::setCaptionForPoster()
{
    // For a title "Muralis" and a file "C:\Ferias\feria.muf" the caption reads "Muralis
    // [feria.muf]".
    setWindowTitle(Application::title() + QStringLiteral(" [") + paths::extractFileName(posterFile()) + u']');
}

void TfrmMain::PrepareEditor()
{
    // The poster on its page, as it prints: 810 x 1140 logical pixels upright, turned otherwise.
    if (Poster)
        editor->setPageSize(Poster->Settings.isVertical() ? QSize(810, 1140) : QSize(1140, 810));
    // Both callers load their document only after this method, so the page size and the editable
    // state are in place when the poster arrives. They wait for the editor once more after
    // loading.
    editor->MoveCaret(0);
    editor->setBrowseMode(false);
    editor->waitUntilLoaded();
    setCaptionForPoster();
}

void TfrmMain::UpdateControls()
{
    // Until the start page is up, nothing can be edited.
    const bool browse = editor->BrowseMode() || !m_initialized;
    // The buttons for a new poster and for opening one are left out, as they are the ways out of
    // the start page. Disabling btnGuardar also blocks the save shortcut, which tests the button.
    for (QWidget *w : std::initializer_list<QWidget *>{lstbEstilos, thbListFondos, thbListCliparts, thbListUsuario,
                                                       btnGuardar, btnEnviar})
        w->setEnabled(!browse);
    // Hiding the whole column is what keeps its buttons out of reach in browse mode. Several of
    // their handlers, such as those for text colour, lists and alignment, have no test of their
    // own.
    pnlIzquierda->setVisible(!browse);
    ToolButtonNumbering->setEnabled(!browse && editor->CanNumber());
    ToolButtonBullets->setEnabled(!browse && editor->CanBullet());
    toolButtonIncInd->setEnabled(!browse && editor->CanIndent());
    toolButtonDecInd->setEnabled(!browse && editor->CanOutdent());
    statusModificado->setText(editor->IsDirty() ? QStringLiteral("Modificado") : QString());
}

void TfrmMain::StoreEditorHtml()
{
    // Poster is used without a test, so whoever leads here has to check it first, as QuerySave,
    // Guardar1Click, SaveAsDialog and btnEnviarClick do.
    Poster->HtmlEditor = editor->GetDocumentHtml();
}

bool TfrmMain::saveAsTheNameAsks()
{
    // Answers true only when the poster has been written. A cancelled file dialog and a failed
    // save both give false; an empty path tells writePoster to use the file the poster is already
    // bound to.
    if (m_binding.asksWhere(Poster.get()))
        return SaveAsDialog();
    return writePoster(QString());
}

bool TfrmMain::writePoster(const QString &path)
{
    // A failed save is reported here and answers false, so that whatever asked for it (closing,
    // a new poster, opening, sending) stops and the changes stay in the window.
    // A recovered poster, with everything its copy holds, goes back to its own file.
    const bool rebound = !path.isEmpty() || m_binding.isRecovered();
    // Whether the caption will change was worked out above, before the save, because afterwards
    // m_binding may no longer count the poster as recovered.
    try {
        // The poster's HTML is refreshed first, otherwise the file would receive the text of the
        // last save or load and not what is on screen.
        StoreEditorHtml();
        if (path.isEmpty())
            m_binding.save(*Poster);
        else
            m_binding.saveAs(*Poster, path);
    } catch (const Error &e) {
        showErrorBox(e.message());
        UpdateControls();
        return false;
    }
    // Reached only after a successful save. On failure the dirty mark and the recovery state stay
    // as they were, so the next QuerySave asks again.
    editor->clearDirty();
    m_recovery->saved();
    if (rebound)
        setCaptionForPoster();
    return true;
}

void TfrmMain::dropRecoveredWorkCopy()
{
    // This is handed the outgoing poster, so code that replaces Poster has to call it before the
    // replacement; otherwise the new poster would be passed in its place.
    m_binding.drop(Poster.get());
}

bool TfrmMain::QuerySave()
{
    // True means the caller may go on and discard what is in the window. Without a poster or
    // without changes there is nothing to ask.
    if (!Poster || !editor->IsDirty())
        return true;
    const int answer = Mensaje(
        QStringLiteral(u"¿Desea guardar los cambios del póster ") + paths::extractFileName(posterFile()) + u'?',
        true);
    if (answer == mrCancel)
        return false;
    if (answer == mrNo)
        return true;
    // "Sí" whose save is then cancelled stops what asked: going on would lose the changes.
    return saveAsTheNameAsks();
}

void TfrmMain::btnNuevoClick()
{
    // The question comes before the wizard, and the current poster is replaced only when the
    // wizard returns a new one. Cancelling the wizard leaves the window as it was, with unsaved
    // changes still marked, even after the answer "No".
    if (!QuerySave())
        return;
    std::unique_ptr<TMuralisFile> made =
        m_services.RunNewPosterWizard ? m_services.RunNewPosterWizard(this) : nullptr;
    if (!made)
        return;
    if (Poster)
        Poster->Close();
    dropRecoveredWorkCopy();
    Poster = std::move(made);
    // A new poster starts with an empty set of copies. Keeping the earlier set would let the
    // editor show the former poster's pictures in place of missing ones.
    m_kept = std::make_unique<TKeptPictures>();
    m_recovery->saved(); // the earlier poster's changes were saved or declined
    // The returned text is not needed here: what counts is the work file written by the call,
    // which LoadDocument reads below.
    RenderTemplate(Poster->HtmlTemplate,
                   {Poster->Settings.CssPath(), Poster->Titulo, Poster->Autores, Poster->Settings.TemplatePath()},
                   renderedWorkFile());
    PrepareEditor();
    editor->LoadDocument(renderedWorkFile());
    editor->waitUntilLoaded();
    // This reads the picture sources from the editor, so the document has to be completely loaded
    // before it runs.
    FixTemplatePaths();
}

void TfrmMain::btnAbrirClick()
{
    // The file is chosen before the question about changes, so cancelling the dialog asks nothing,
    // and cancelling the question opens nothing.
    const QString file = m_services.prompts->file(this, FileQuestion{QStringLiteral("Abrir Archivo Muralis"), QString(),
                                                                 {QStringLiteral("Archivos Muralis (.muf) (*.muf)"),
                                                                  QStringLiteral("Todos los archivos (*)")},
                                                                 QStringLiteral("muf"), false});
    if (file.isEmpty() || !QuerySave())
        return;
    openPoster(file);
}

void TfrmMain::openPoster(const QString &file)
{
    // Read fully before anything is replaced: a container that cannot be read changes nothing.
    auto opened = std::make_unique<TMuralisFile>();
    opened->LoadFromFile(file);
    // An empty file name after loading is how a file that was not found shows itself. This throw,
    // like one from LoadFromFile, happens while the old poster is still in place.
    if (opened->FileName().isEmpty())
        throw Error(QStringLiteral(u"No se encuentra el póster %1").arg(displayPath(file)));
    if (Poster)
        Poster->Close();
    dropRecoveredWorkCopy();
    Poster = std::move(opened);
    m_recovery->saved(); // the earlier poster's changes were saved or declined
    // A poster from another installation (another user's folder, another machine).
    Poster->RelocateToInstallation(AppPath());
    // These are the chart data and pictures, put back in the folder where Grficoestadstico1Click
    // looks for them. Extracting before the kept pictures are built and the page is shown means
    // that files restored here are already present at both steps.
    Poster->ExtractFiles(QStringLiteral("*.tee"), AppPath() + QStringLiteral("usuario"));
    Poster->ExtractFiles(QStringLiteral("*.png"), AppPath() + QStringLiteral("usuario"));
    // Pictures whose files are not here are shown from the poster's own copies.
    m_kept = std::make_unique<TKeptPictures>(*Poster);
    // The kept pictures have to be set before the document is loaded, because the editor asks the
    // window for substitutes through the callback given to it in the constructor.
    PrepareEditor();
    editor->SetDocumentHtml(Poster->HtmlEditor);
    editor->waitUntilLoaded();
    if (const QStringList missing = m_kept->missing(); !missing.isEmpty())
        Avisar(QStringLiteral(u"No se encuentran estas imágenes del póster y el póster no guarda copia de "
                                         u"ellas:\n\n%1\n\nSe verán vacías hasta que las inserte de nuevo.")
                              .arg(missing.join(u'\n')));
}

bool TfrmMain::acceptCut(const QString &doing)
{
    // Shared by printing and both exports. The argument is a Spanish infinitive that completes "se
    // cortará al ...", for example "imprimir". When no text lies beyond the page the answer is
    // true without a question.
    const QStringList beyond = editor->TextsBeyondPage();
    if (beyond.isEmpty())
        return true;
    // The separator closes one quotation and opens the next, so the texts A and B inside «%2» read
    // «A», «B». Both values go into a single arg call, so a "%1" in the poster's own text is not
    // taken for a placeholder.
    return Mensaje(QStringLiteral(u"Parte del póster queda fuera de la página y se cortará al %1: «%2». "
                                             u"¿Desea continuar de todos modos?")
                                  .arg(doing, beyond.join(QStringLiteral(u"», «"))),
                              false) == mrYes;
}

QString TfrmMain::documentForOutput()
{
    // Output uses the live document, unsaved changes included, and not the HTML stored at the last
    // save. With m_kept set, the document is passed through withCopies, so that output can draw on
    // the poster's own copies of its pictures.
    const QString html = editor->GetDocumentHtml();
    return m_kept ? m_kept->withCopies(html) : html;
}

void TfrmMain::keepPicture(const QString &file)
{
    // Saving keeps it as well: a failure here loses nothing.
    if (Poster)
        keptpictures::keep(*Poster, file);
}

void TfrmMain::Guardar1Click()
{
    if (editor->BrowseMode() || !Poster)
        return;
    saveAsTheNameAsks();
    UpdateControls();
}

bool TfrmMain::SaveAsDialog()
{
    if (editor->BrowseMode() || !Poster)
        return false;
    // False covers both a cancelled dialog and a failed save, so callers stop in either case. The
    // editor's state changes only inside writePoster.
    const QString path = m_services.prompts->file(this, FileQuestion{QStringLiteral(u"Guardar póster"), QString(),
                                                                 {QStringLiteral("Archivos Muralis (.muf) (*.muf)")},
                                                                 QStringLiteral("muf"), true});
    return !path.isEmpty() && writePoster(path);
}

void TfrmMain::btnEnviarClick()
{
    if (editor->BrowseMode() || !Poster)
        return;
    // What is sent is a copy of the poster's container, and edits still in the editor are not in
    // it. They have to be saved first, and declining, cancelling or failing to save ends the
    // sending.
    if (editor->IsDirty()) {
        if (Mensaje(QStringLiteral(u"Es necesario guardar los cambios antes de continuar. ¿Desea hacerlo?"),
                               false) != mrYes)
            return;
        if (!saveAsTheNameAsks())
            return;
    }
    // The copy is made under a fixed name before the service is called, since the call itself
    // passes only the window and no file.
    Poster->CopyTo(AppPath() + QStringLiteral("TEMP\\MUF_ENVIO.ZIP"));
    if (m_services.EnviarPoster)
        m_services.EnviarPoster(this);
}

void TfrmMain::btnImprimirClick()
{
    if (!Poster || !m_services.PrintPoster || !acceptCut(QStringLiteral("imprimir")))
        return;
    // The service takes the height before the width, then a flag for landscape. An upright poster
    // gives 1140, 810 and false; a turned one gives 810, 1140 and true, matching the page sizes in
    // PrepareEditor.
    const bool vertical = Poster->Settings.Formato() == 0;
    m_services.PrintPoster(documentForOutput(), vertical ? 1140 : 810, vertical ? 810 : 1140, !vertical);
}

void TfrmMain::ExportarPdfClick()
{
    if (!Poster || !m_services.ExportarPdf || !acceptCut(QStringLiteral("exportar")))
        return;
    // The second argument is true for landscape, hence the negation; ExportarClick passes the same
    // three values.
    m_services.ExportarPdf(documentForOutput(), !Poster->Settings.isVertical(), Poster->FileName());
}

void TfrmMain::ExportarClick()
{
    if (!Poster || !m_services.Exportar || !acceptCut(QStringLiteral("exportar")))
        return;
    m_services.Exportar(documentForOutput(), !Poster->Settings.isVertical(), Poster->FileName());
}

void TfrmMain::btnAcercaClick()
{
    if (m_services.ShowAbout)
        m_services.ShowAbout(AppPath() + QStringLiteral("DAT\\FICHA.HTM"), this);
}

// --- templates, styles and backgrounds ---------------------------------------------------------

void TfrmMain::fillStyleList()
{
    // Cleared first so that filling the list again does not repeat names. The order must stay that
    // of StyleNames, because the row number is handed to StyleSheetFor.
    lstbEstilos->clear();
    lstbEstilos->addItems(StyleNames(AppPath() + QStringLiteral("Estilos\\")));
}

void TfrmMain::lstbEstilosDblClick(int row)
{
    if (editor->BrowseMode() || row < 0 || !Poster)
        return;
    // The old path is needed to find the link in the document, so it is read before anything is
    // changed.
    const QString old = Poster->Settings.CssPath();
    const QString now = StyleSheetFor(row, lstbEstilos->item(row)->text(), AppPath(),
                                      Poster->Settings.TemplatePath() + Poster->Settings.estilo());
    // In place, so that Ctrl+Z takes it back; a document that links the sheet otherwise is rewritten.
    if (!editor->ReplaceStyleSheet(old, now)) {
        editor->SetDocumentHtml(ReplaceStyleSheet(editor->GetDocumentHtml(), old, now));
        editor->waitUntilLoaded();
    }
    // Needed above all after the rewriting branch, which loads a new document instead of making an
    // undoable change. When the editor has already reported the change through
    // OnStyleSheetChanged, this sets the same value again. Marking the document dirty afterwards
    // covers the reload too.
    Poster->Settings.setCssPath(now);
    editor->markDirty();
}

void TfrmMain::FixTemplatePaths()
{
    // Both the sources and the HTML are read before the document is replaced, so they describe the
    // same state.
    const QStringList sources = editor->ImageSources();
    const QString html = editor->GetDocumentHtml();
    editor->SetDocumentHtml(FixTemplateSources(html, sources, Poster->Settings.TemplatePath()));
    editor->waitUntilLoaded();
    // Read after the reload, because the background is set on the document now in the editor. The
    // template's path is simply put in front: "C:\Plantillas\A\" and "fondo.jpg" give
    // "C:\Plantillas\A\fondo.jpg". A second run would add the path again, so this is for a freshly
    // rendered template only.
    const QString background = editor->GetBodyBackground();
    if (!background.isEmpty())
        editor->SetBodyBackground(Poster->Settings.TemplatePath() + background, false);
}

void TfrmMain::menuItemBackgroundColorClick()
{
    if (editor->BrowseMode())
        return;
    // The dialog starts from the current background, and an invalid colour means that it was
    // cancelled. The choice is stored in m_lastColor, where ToolButtonBackColorClick finds it as
    // its starting colour.
    const QColor c = m_services.prompts->color(this, editor->GetBackgroundColor());
    if (!c.isValid())
        return;
    m_lastColor = c;
    editor->SetBackground(c, QString());
}

void TfrmMain::menuBackgroundPictureClick()
{
    if (editor->BrowseMode())
        return;
    const QString file = dlgAbrirImagen();
    if (!file.isEmpty()) {
        // The page refers to the file by its path; keepPicture also puts a copy into the poster,
        // so that it can still be shown where that file is missing.
        editor->SetBodyBackground(file);
        keepPicture(file);
    }
}

void TfrmMain::MenuItemBackgroundClearClick()
{
    if (!editor->BrowseMode())
        editor->SetBodyBackground(QString());
}

void TfrmMain::thbListFondosDblClick(const QString &file)
{
    if (!editor->BrowseMode())
        editor->SetBodyBackground(file);
}

// --- pictures, charts and formatting ------------------------------------------------------------

namespace {

// This element id is what distinguishes a chart from an ordinary picture in the document. It
// decides whether a double click opens the chart editor and whether existing data is reused, so
// changing it would turn the charts of saved posters into plain pictures.
const QString kChartId = QStringLiteral("MUCHART");

} // namespace

void TfrmMain::mnuInsertarImagenClick()
{
    if (editor->BrowseMode())
        return;
    // A selected picture is replaced; otherwise a new one is inserted, provided the editor allows
    // it at the caret. In the second case the test comes before the dialog, so nobody picks a file
    // that cannot be used.
    if (editor->IsImageSelected()) {
        const QString file = dlgAbrirImagen();
        if (!file.isEmpty()) {
            ReplaceSelectedImage(file, QString(), QString());
            keepPicture(file);
        }
    } else if (editor->CanInsertImage()) {
        const QString file = dlgAbrirImagen();
        if (!file.isEmpty()) {
            editor->InsertHtml(pictureMarkup(file));
            keepPicture(file);
        }
    }
}

void TfrmMain::thbListClipartsDblClick(const QString &file)
{
    if (editor->BrowseMode() || file.isEmpty())
        return;
    if (editor->IsImageSelected())
        ReplaceSelectedImage(file, QString(), QString());
    else
        editor->InsertHtml(pictureMarkup(file));
    keepPicture(file);
}

void TfrmMain::Grficoestadstico1Click()
{
    if (editor->BrowseMode() || !Poster || !m_services.EditChart)
        return;
    const QString folder = AppPath() + QStringLiteral("Usuario\\");
    QString base;
    // A new chart gets a random number from 0 to 9999999 and no extension, such as
    // "Usuario\4821907". For a selected chart named "x/4821907.png" the slash becomes a backslash,
    // the folder is cut off and the extension changed, which gives "Usuario\4821907.tee" and opens
    // the data saved for it.
    if (editor->SelectedElementId() != kChartId) {
        // A fresh name: one that is taken would open that chart's data instead.
        do {
            base = folder + QString::number(QRandomGenerator::global()->bounded(10000000));
        } while (paths::exists(base + QStringLiteral(".tee")) || paths::exists(base + QStringLiteral(".png")));
    } else {
        // The name comes from the document: only its file-name part may pick the file.
        base = folder + paths::changeFileExt(paths::extractFileName(editor->SelectedElementName().replace(u'/', u'\\')),
                                             QStringLiteral(".tee"));
    }
    // An empty result leaves the document and the poster untouched, and so does an error, which is
    // shown here.
    QString result;
    try {
        result = m_services.EditChart(base, this);
    } catch (const Error &e) {
        showErrorBox(e.message());
        return;
    }
    if (result.isEmpty())
        return;
    // The chart editor's result stands for two files with the same base name: the .tee data,
    // needed to edit the chart again, and the .png picture shown on the page.
    const QString png = paths::changeFileExt(result, QStringLiteral(".png"));
    // Into the container at once, before any save; a failure does not stop the insertion.
    Poster->AddFile(paths::changeFileExt(result, QStringLiteral(".tee")));
    Poster->AddFile(png);
    // A selected picture that was not a chart is replaced too and becomes one. The file name
    // stored as the element's name is what leads back to the data the next time the chart is
    // edited.
    if (editor->IsImageSelected())
        ReplaceSelectedImage(png, kChartId, paths::extractFileName(png));
    else
        editor->InsertHtml(chartMarkup(png));
}

void TfrmMain::ReplaceSelectedImage(const QString &src, const QString &id, const QString &name)
{
    // The new tag is made from the old one together with the element's current id and name, and an
    // empty result leaves the document alone.
    const QString made = replacedPictureTag(editor->GetSelectedOuterHtml(), editor->SelectedElementId(),
                                            editor->SelectedElementName(), src, id, name);
    if (made.isEmpty())
        return;
    editor->SetSelectedOuterHtml(made);
    editor->Refresh(); // a chart's picture may have been rewritten under the same name
    // The refresh is a new load; the poster has changed all the same.
    editor->markDirty();
}

void TfrmMain::editorDblClick()
{
    // A chart goes to the chart editor and any other picture to the file dialog. As a picture is
    // selected at this point, mnuInsertarImagenClick takes its replacing branch.
    if (!editor->IsImageSelected())
        return;
    if (editor->SelectedElementId() != kChartId)
        mnuInsertarImagenClick();
    else
        Grficoestadstico1Click();
}

void TfrmMain::editorMouseDown(int, int, int)
{
    // The editing area shows its own menu on the right button, with the spelling of the word.
}

void TfrmMain::NVButton1Click()
{
    editor->ShowFontDialog();
}

void TfrmMain::ToolButtonBackColorClick()
{
    // The dialog opens on the colour last chosen here or for the page background, and cancelling
    // it keeps that colour.
    const QColor c = m_services.prompts->color(this, m_lastColor);
    if (!c.isValid())
        return;
    m_lastColor = c;
    editor->SetTextBackColor(c);
}

// The click itself has set the button's down state (each list button is its own group).
void TfrmMain::ToolButtonNumberingClick()
{
    editor->ToggleNumbering();
}

void TfrmMain::ToolButtonBulletsClick()
{
    editor->ToggleBullets();
}

void TfrmMain::ToolButtonLeftClick(int tag)
{
    // The limit is the number of bitmaps loaded in buildToolColumn, so the index below stays in
    // range. The menu counts from 0 and Justify from 1: "Izquierda" sends 1 and "Justificado"
    // sends 4. The button's picture shows the alignment last chosen from the menu.
    if (tag < 0 || tag >= bmpLista.size())
        return;
    btnAlinear->setBitmap(bmpLista[tag]);
    editor->Justify(tag + 1);
}

void TfrmMain::mnuAlinearVerticalArribaClick(int tag)
{
    static const char *const kAlign[] = {"top", "middle", "bottom", "baseline"};
    QVariantMap cell;
    // The range is tested before the attributes are read, and without cell attributes to read
    // nothing happens. The full set is fetched, one value changed and the set written back, so the
    // cell's other attributes are kept.
    if (tag < 0 || tag > 3 || !editor->GetCellAttributes(cell))
        return;
    cell.insert(QStringLiteral("valign"), QLatin1String(kAlign[tag]));
    editor->SetCellAttributes(cell);
}

void TfrmMain::btnRejillaClick()
{
    // The click has already changed the button, so Down gives the new state, and the grid follows
    // it.
    editor->setShowBorders(btnRejilla->Down());
}

} // namespace nv::poster
