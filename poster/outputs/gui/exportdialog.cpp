/*
 * Builds the dialog that exports a poster, either as a PDF on a chosen paper or as a picture of
 * exact pixels, and runs it modally. A change of destination, paper or pixel size restarts a short
 * timer, and its timeout redraws the preview and lists what the check finds. Exporting reads the
 * same controls afresh, asks for a file name, renders the poster in memory and then writes it.
 * Findings inform the user but do not block the export. Preview and export both start from the
 * HTML and orientation stored at construction, so later edits to the poster need a new dialog.
 */
#include "poster/outputs/gui/exportdialog.h"

#include "common/platform/error.h"
#include "common/widgets/accessibility.h"
#include "poster/outputs/gui/pdfexport.h"
#include "poster/outputs/gui/postercheck.h"
#include "poster/outputs/gui/posterexport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

namespace nv::poster {
namespace {

// In screen pixels: both the label's fixed size and the box that every preview is scaled to fit.
constexpr QSize kPreview(210, 297);

} // namespace

// Widgets created here without a parent get one when their form or the stack that holds it takes
// them in, so the dialog ends up owning them all.
TdlgExportar::TdlgExportar(const QString &html, bool landscape, const QString &posterFile, QWidget *parent)
    : QDialog(parent), cmbDestino(new QComboBox(this)), opciones(new QStackedWidget(this)), cmbPapel(new QComboBox),
      spnSangrado(new QDoubleSpinBox), chkMarcas(new QCheckBox(QStringLiteral("Marcas de corte"))),
      spnAncho(new QSpinBox), spnAlto(new QSpinBox), spnMaximo(new QDoubleSpinBox), imgVista(new QLabel(this)),
      lstAvisos(new QListWidget(this)), btnExportar(new QPushButton(QStringLiteral("Exportar..."), this)),
      btnCerrar(new QPushButton(QStringLiteral("Cerrar"), this)), m_html(html), m_landscape(landscape),
      m_posterFile(posterFile), m_pending(new QTimer(this))
{
    setObjectName(QStringLiteral("dlgExportar"));
    setWindowTitle(QStringLiteral(u"Exportar el póster"));
    cmbDestino->setObjectName(QStringLiteral("cmbDestino"));
    cmbDestino->addItems({QStringLiteral("PDF para la imprenta"), QStringLiteral(u"Imagen para pantallas")});

    auto *pdf = new QWidget;
    auto *pdfForm = new QFormLayout(pdf);
    cmbPapel->setObjectName(QStringLiteral("cmbPapel"));
    cmbPapel->addItems({QStringLiteral("A0"), QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"),
                        QStringLiteral("A4"), QStringLiteral("90x120cm")});
    // Set before the signals are connected, so it starts no timer.
    cmbPapel->setCurrentText(QStringLiteral("A4")); // as the command line: A4 unless another is chosen
    // Qt 6.4 gives a screen reader no value for a closed list: each says its entry in its description.
    announceComboValue(cmbDestino);
    announceComboValue(cmbPapel);
    // Spanish decimals ("2,5 mm"), whatever the desktop's language.
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    spnSangrado->setLocale(spanish);
    spnMaximo->setLocale(spanish);
    spnSangrado->setObjectName(QStringLiteral("spnSangrado"));
    spnSangrado->setRange(0, 20);
    spnSangrado->setDecimals(1);
    spnSangrado->setSuffix(QStringLiteral(" mm"));
    chkMarcas->setObjectName(QStringLiteral("chkMarcas"));
    pdfForm->addRow(QStringLiteral("&Papel:"), cmbPapel);
    pdfForm->addRow(QStringLiteral("&Sangrado:"), spnSangrado);
    pdfForm->addRow(QString(), chkMarcas);

    auto *image = new QWidget;
    auto *imageForm = new QFormLayout(image);
    // A minimum of 16 keeps both sides above zero, which scaling by aspect ratio in refresh()
    // relies on.
    for (QSpinBox *s : {spnAncho, spnAlto})
        s->setRange(16, 16384);
    spnAncho->setObjectName(QStringLiteral("spnAncho"));
    spnAlto->setObjectName(QStringLiteral("spnAlto"));
    spnAncho->setValue(1080);
    spnAlto->setValue(1920);
    spnAncho->setSuffix(QStringLiteral(" px"));
    spnAlto->setSuffix(QStringLiteral(" px"));
    spnMaximo->setObjectName(QStringLiteral("spnMaximo"));
    spnMaximo->setRange(0, 100);
    spnMaximo->setDecimals(3);
    spnMaximo->setSingleStep(0.5);
    spnMaximo->setSuffix(QStringLiteral(" MB"));
    // Qt shows this text in place of the number at the range's minimum, here 0, the value that
    // means no limit.
    spnMaximo->setSpecialValueText(QStringLiteral(u"sin límite"));
    imageForm->addRow(QStringLiteral("&Ancho:"), spnAncho);
    imageForm->addRow(QStringLiteral("A&lto:"), spnAlto);
    imageForm->addRow(QStringLiteral(u"Tamaño &máximo:"), spnMaximo);
    // The pages go in the order of cmbDestino's entries, because the combo's index is used
    // directly as the page index. A new destination needs its page at the same position.
    opciones->addWidget(pdf);
    opciones->addWidget(image);

    imgVista->setObjectName(QStringLiteral("imgVista"));
    imgVista->setFixedSize(kPreview);
    imgVista->setAlignment(Qt::AlignCenter);
    imgVista->setAccessibleName(QStringLiteral("Vista previa"));
    imgVista->setStyleSheet(QStringLiteral("QLabel { background: rgb(120,130,150); }"));
    lstAvisos->setObjectName(QStringLiteral("lstAvisos"));
    lstAvisos->setAccessibleName(QStringLiteral("Avisos antes de exportar"));
    lstAvisos->setWordWrap(true);

    auto *left = new QVBoxLayout;
    auto *destino = new QFormLayout;
    destino->addRow(QStringLiteral("&Destino:"), cmbDestino);
    left->addLayout(destino);
    left->addWidget(opciones);
    auto *avisos = new QLabel(QStringLiteral("A&visos antes de exportar:"));
    // QFormLayout ties its own labels to their fields, but this label stands in a plain box
    // layout, so its shortcut needs the buddy set by hand.
    avisos->setBuddy(lstAvisos);
    left->addWidget(avisos);
    left->addWidget(lstAvisos, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(imgVista, 0, Qt::AlignTop);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnExportar);
    buttons->addWidget(btnCerrar);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(buttons);
    btnExportar->setDefault(true);
    resize(640, 420);


    // The preview and the check follow the choices, once they have settled.
    m_pending->setSingleShot(true);
    // Each start() begins the 300 ms again, so typing 1920 digit by digit leads to one refresh
    // after the last key, not four.
    m_pending->setInterval(300);
    connect(m_pending, &QTimer::timeout, this, &TdlgExportar::refresh);
    const auto later = [this] { m_pending->start(); };
    connect(cmbDestino, &QComboBox::currentIndexChanged, this, [this, later](int index) {
        opciones->setCurrentIndex(index);
        later();
    });
    // Bleed, crop marks and the size limit are left unconnected: refresh() reads none of them, so
    // they change neither preview nor findings.
    connect(cmbPapel, &QComboBox::currentIndexChanged, this, later);
    connect(spnAncho, &QSpinBox::valueChanged, this, later);
    connect(spnAlto, &QSpinBox::valueChanged, this, later);
    connect(btnExportar, &QPushButton::clicked, this, &TdlgExportar::btnExportarClick);
    connect(btnCerrar, &QPushButton::clicked, this, &QDialog::reject);
    // The first look waits for the event loop, so the constructor returns before any rendering
    // starts.
    QTimer::singleShot(0, this, &TdlgExportar::refresh);
}

void TdlgExportar::refresh()
{
    // Looking lays the page out with the event loop turning: one look at a time.
    if (m_busy) {
        // Tries again 300 ms later instead of dropping the request, so the last choice made during
        // a slow look still gets shown.
        m_pending->start();
        return;
    }
    m_busy = true;
    const bool screen = cmbDestino->currentIndex() == 1;
    CheckTarget target;
    // An unrecognised paper name falls back to A4 in millimetres, as it does when exporting.
    target.paperMm = paperSizeMm(cmbPapel->currentText()).value_or(QSizeF(210, 297));
    if (screen)
        target.pixels = QSize(spnAncho->value(), spnAlto->value());
    lstAvisos->clear();
    try {
        // Fits the shape into the preview box: 1080 x 1920 becomes 167 x 297, and a landscape PDF,
        // 1140 x 810, becomes 210 x 149. For a PDF the shape depends on orientation alone, not on
        // the paper.
        const QSize shown = screen ? target.pixels.scaled(kPreview, Qt::KeepAspectRatio)
                                   : (m_landscape ? QSize(1140, 810) : QSize(810, 1140)).scaled(kPreview, Qt::KeepAspectRatio);
        // Drawn before the check, so if CheckPoster throws, the new preview stays and the list
        // shows the error instead of findings.
        imgVista->setPixmap(QPixmap::fromImage(PosterPicture(m_html, m_landscape, shown)));
        const QStringList findings = CheckPoster(m_html, m_landscape, target);
        lstAvisos->addItems(findings.isEmpty() ? QStringList(QStringLiteral(u"Ningún aviso: el póster está listo para este tamaño."))
                                               : findings);
    } catch (const Error &e) {
        lstAvisos->addItem(e.message());
    }
    m_busy = false;
}

QString TdlgExportar::askFile(const QString &proposed, const QString &filter)
{
    // Splits Qt's usual filter string into a list: the picture filter gives two entries, JPEG and
    // PNG.
    return prompts->file(this, FileQuestion{QStringLiteral(u"Exportar el póster"), proposed, filter.split(QStringLiteral(";;")),
                                            QString(), true});
}

void TdlgExportar::messageBox(const QString &text)
{
    prompts->tell(this, text, windowTitle());
}

bool TdlgExportar::btnExportarClick()
{
    const bool screen = cmbDestino->currentIndex() == 1;
    // completeBaseName() drops only the last suffix, so "a.b.html" proposes "a.b.jpg" or "a.b.pdf"
    // in the export folder.
    const QString base = ExportFolder() + u'/' + QFileInfo(m_posterFile).completeBaseName();
    const QString file = screen ? askFile(base + QStringLiteral(".jpg"), QStringLiteral(u"Imagen JPEG (*.jpg);;Imagen PNG (*.png)"))
                                : askFile(base + QStringLiteral(".pdf"), QStringLiteral("Documento PDF (*.pdf)"));
    if (file.isEmpty())
        return false;
    // Override cursors stack, so this needs exactly one restore. The error text is carried out of
    // the try block so that the normal cursor is back before the message appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    try {
        // Renders at full size, not from the preview. The limit counts decimal megabytes: 2,5 MB
        // gives 2500000 bytes. Everything is encoded before WriteExport is called, so a rendering
        // error leaves the chosen file untouched.
        const QByteArray bytes =
            screen ? encodePosterPicture(PosterPicture(m_html, m_landscape, QSize(spnAncho->value(), spnAlto->value())),
                                         file, qint64(spnMaximo->value() * 1000 * 1000))
                   : PosterPdfOnPaper(m_html, m_landscape, paperSizeMm(cmbPapel->currentText()).value_or(QSizeF(210, 297)),
                                      spnSangrado->value(), chkMarcas->isChecked());
        WriteExport(file, bytes);
    } catch (const Error &e) {
        failure = e.message();
    }
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty()) {
        messageBox(failure);
        return false;
    }
    // Success does not close the dialog, so the same poster can be exported again in another
    // format.
    return true;
}

void ShowExportDialog(QWidget *parent, const QString &html, bool landscape, const QString &posterFile)
{
    TdlgExportar dialog(html, landscape, posterFile, parent);
    // Blocks until the dialog is closed; its result is ignored because any export has already been
    // written by then.
    dialog.exec();
}

} // namespace nv::poster
