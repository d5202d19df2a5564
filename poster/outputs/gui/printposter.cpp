/*
 * Turns a poster's HTML into a one-page PDF with the web engine, lays that PDF on sheets of paper
 * with qpdf, and previews and prints it from a dialog. Each document is loaded into a page of its
 * own under a fresh root; then a script is run on it or it is printed, and the caller waits in a
 * local event loop. In the dialog the preview has to be prepared before printing, because the
 * print button reuses the page and title kept then. A page that cannot be rendered comes back
 * empty, while a sheet that cannot be composed throws an Error.
 */
#include "poster/outputs/gui/printposter.h"

#include "common/platform/eventwait.h"
#include "common/html/contentscheme.h"
#include "common/html/printing.h"
#include "common/html/webprofile.h"
#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/text/codepage.h"
#include "poster/core/apppath.h"

#include <QApplication>
#include <QBuffer>
#include <QWebEngineScript>
#include <QLabel>
#include <QRegularExpression>
#include <QPdfDocument>
#include <QScreen>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <sstream>

namespace nv::poster {

namespace {

// The program's printer: its orientation, once set for a poster, stays for the run.
std::shared_ptr<QPrinter> programPrinter()
{
    // Made on the first call and not at program start, since a QPrinter needs the application
    // object. The dialogs share this one object, so whatever is set on it outlives the dialog that
    // set it.
    static std::shared_ptr<QPrinter> printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    return printer;
}

// Raised before each load to give it a root of its own (print1, print2, ...). Waiting runs the
// event loop, so a second load may begin while the first is still alive; with one common root they
// would overwrite each other's document.
int g_renders = 0;

// Fixed notation with a decimal point in any locale, as PDF content needs: it knows no exponents.
// One millimetre, 72 / 25.4 points, comes out as 2.8346.
QString number(double v)
{
    return QString::number(v, 'f', 4);
}

} // namespace

QString posterTitle(const QString &html)
{
    // The first heading, else the document's title: what the author called the poster (a
    // template's own title is only "Póster").
    for (const char *element : {"h1", "h2", "title"}) {
        // The word boundary lets attributes follow the element's name, the lazy group stops at the
        // first closing tag, and the dot also matches line breaks, as a heading may span several
        // lines.
        const QRegularExpression re(QStringLiteral("<%1\\b[^>]*>(.*?)</%1>").arg(QLatin1String(element)),
                                    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = re.match(html);
        if (!m.hasMatch())
            continue;
        QString text = m.captured(1);
        text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        // The order matters: with the ampersand decoded first, an escaped ampersand followed by
        // the letters nbsp; would be decoded twice and lose its text. Other entities stay as
        // written.
        text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" ")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        text = text.simplified();
        // A heading without text, such as one holding just a picture, passes the search on to the
        // next element name; a second heading of the same name is not tried.
        if (!text.isEmpty())
            return text.left(200);
    }
    return QStringLiteral(u"Póster");
}

namespace {

// How long the engine may take to load the poster's page, run a script on it or print it.
constexpr int kWaitMs = 30000;

// The poster's document loaded in a page of its own: the document's scripts never run, nothing
// leaves the machine, and local paths resolve below "/" through the content scheme (pictures only,
// besides the installation's style sheets). Waits, with the event loop running.
class LoadedPosterPage
{
public:
    explicit LoadedPosterPage(const QString &html)
        : m_scheme(html::ContentProfile::shared().scheme()), m_root(QStringLiteral("print%1").arg(++g_renders)),
          m_page(html::ContentProfile::shared().profile())
    {
        // The root and the document are registered before the load, because the page's requests
        // are answered from them.
        m_scheme.setPictureRoot(m_root, QStringLiteral("/"), IsInstallationFile);
        m_scheme.setMemoryFile(m_root, kName, codepage::toAsciiHtml(html));
        // Switched off before the load begins, or the document's scripts could run during it.
        m_page.settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        EventWait wait;
        // Connected before the load is started. The receiver is the wait's own context, as the
        // lambda refers to the wait, which lives no longer than this constructor.
        QObject::connect(&m_page, &QWebEnginePage::loadFinished, wait.context(), [&](bool success) {
            m_ok = success;
            wait.end();
        });
        m_page.load(html::contentUrl(m_root, kName));
        // When the time runs out m_ok is still false, so a page that is too slow counts as one
        // that failed.
        wait.run(kWaitMs);
    }
    ~LoadedPosterPage() { m_scheme.removeMemoryFile(m_root, kName); }
    // A copy would remove the same memory file a second time.
    LoadedPosterPage(const LoadedPosterPage &) = delete;
    LoadedPosterPage &operator=(const LoadedPosterPage &) = delete;

    bool ok() const { return m_ok; }
    html::ContentPage &page() { return m_page; }

private:
    // The same for each load, since the root tells them apart. Registration, address and removal
    // have to use this one name.
    static inline const QString kName = QStringLiteral("__nvposter/pagina.htm");
    html::ContentSchemeHandler &m_scheme;
    QString m_root;
    html::ContentPage m_page;
    bool m_ok = false;
};

} // namespace

// A null answer may mean a failed load, a script that did not finish in time, or a script whose
// own result is null; the caller cannot tell them apart.
QVariant InspectPosterPage(const QString &html, const QString &script)
{
    LoadedPosterPage loaded(html);
    if (!loaded.ok())
        return QVariant();
    QVariant result;
    EventWait wait;
    // The program's own world: it runs while the document's scripts stay off.
    loaded.page().runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                wait.finishing([&](const QVariant &value) { result = value; }));
    wait.run(kWaitMs);
    return result;
}

QByteArray RenderPosterPage(const QString &html, int pageWidth, int pageHeight)
{
    LoadedPosterPage loaded(html);
    html::ContentPage &page = loaded.page();
    const bool ok = loaded.ok();
    QByteArray pdf;
    // A page of 810 x 1140 pixels becomes 607.5 x 855 points (times 72 / 96). The size already
    // carries the orientation, so the layout is Portrait for a wide page too, and the margins are
    // zero.
    if (ok) {
        // Logical pixels at 96 per inch: the layout width is the page width.
        const QPageLayout layout(QPageSize(QSizeF(pageWidth * 72.0 / 96.0, pageHeight * 72.0 / 96.0), QPageSize::Point),
                                 QPageLayout::Portrait, QMarginsF());
        EventWait wait;
        // The result arrives through the callback while the loop runs; after a timeout the PDF is
        // still empty, which is the answer for failure.
        page.printToPdf(wait.finishing([&](const QByteArray &result) { pdf = result; }), layout);
        wait.run(kWaitMs);
    }
    // Only the top page of the layout is the poster.
    try {
        if (!pdf.isEmpty() && html::pdfPageCount(pdf) > 1) {
            QPDF doc;
            // qpdf reads from these bytes without copying them, so they must stay unchanged until
            // the writer is done; the result replaces them after that.
            doc.processMemoryFile("poster", pdf.constData(), size_t(pdf.size()));
            auto pages = QPDFPageDocumentHelper(doc).getAllPages();
            // From the last page down to the second: of three pages, indexes 2 and 1 go and index
            // 0 stays.
            for (size_t i = pages.size(); i > 1; --i)
                QPDFPageDocumentHelper(doc).removePage(pages[i - 1]);
            QPDFWriter writer(doc);
            writer.setOutputMemory();
            writer.write();
            const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
            pdf = QByteArray(reinterpret_cast<const char *>(out->getBuffer()), qsizetype(out->getSize()));
        }
    } catch (const std::exception &) {
        pdf.clear(); // a page the engine made but cannot be read: no picture
    }
    return pdf;
}

// Shifts the printable area so that it counts from the paper's top left, as PosterSheet expects,
// whatever origin the printer reports. There is neither bleed nor marks, so the sheet is exactly
// the paper.
QByteArray ComposePrintedPoster(const QByteArray &posterPage, const QPrinter &printer, int copies)
{
    const QRectF paper = printer.paperRect(QPrinter::Point);
    const QRectF area = printer.pageRect(QPrinter::Point);
    return ComposePosterSheets(posterPage, PosterSheet{paper.size(), area.translated(-paper.topLeft()), 0, false, Qt::white},
                               copies);
}

namespace {

// Crop marks: at each corner of the paper, a short line along each edge, beyond the bleed.
std::string cropMarks(const QSizeF &paper, double bleed)
{
    // In points: the marks start 2 mm beyond the bleed and are 5 mm long. They end 7 mm past it,
    // inside the 10 mm that ComposePosterSheets adds around the bleed; longer marks need a wider
    // margin there.
    const double gap = bleed + 2 * 72 / 25.4, length = 5 * 72 / 25.4;
    std::ostringstream out;
    out << "q 0 0 0 RG 0.25 w\n";
    for (const double x : {0.0, paper.width()})
        for (const double y : {0.0, paper.height()}) {
            // The signs point away from the paper. Without bleed, the mark at the left edge runs
            // from x = -5.6693 to -19.8425.
            const double sx = x == 0 ? -1 : 1, sy = y == 0 ? -1 : 1;
            // Along the bottom or top edge, beside the corner; then along the side edge.
            out << number(x + sx * gap).toStdString() << ' ' << number(y).toStdString() << " m "
                << number(x + sx * (gap + length)).toStdString() << ' ' << number(y).toStdString() << " l S\n";
            out << number(x).toStdString() << ' ' << number(y + sy * gap).toStdString() << " m "
                << number(x).toStdString() << ' ' << number(y + sy * (gap + length)).toStdString() << " l S\n";
        }
    out << "Q\n";
    return out.str();
}

} // namespace

// Everything is in points with the origin at the bottom left of the trimmed paper, so bleed and
// marks fall on negative coordinates or past the paper's size. The poster page becomes one form
// object that each copy's page refers to, so its data is stored once however many copies are asked
// for.
QByteArray ComposePosterSheets(const QByteArray &posterPage, const PosterSheet &sheet, int copies)
{
    const QRectF paper(QPointF(0, 0), sheet.paper);
    const QRectF area = sheet.area;
    const double bleed = std::max(0.0, sheet.bleed);
    // How far the sheet reaches past the paper on each side. A 3 mm bleed with marks gives 8.5039
    // + 28.3465 = 36.8504 points.
    const double slug = sheet.marks ? bleed + 10 * 72 / 25.4 : bleed;
    try {
        QPDF out;
        out.emptyPDF();
        QPDFObjectHandle form;
        double sourceWidth = 0, sourceHeight = 0;
        // Copied streams are read from the source when the result is written: it lives till then.
        QPDF source;
        // Without a poster page the form stays uninitialised and the sheets come out blank. A PDF
        // without pages makes at(0) throw, which ends as the Error below.
        if (!posterPage.isEmpty()) {
            source.processMemoryFile("poster", posterPage.constData(), size_t(posterPage.size()));
            QPDFPageObjectHelper page = QPDFPageDocumentHelper(source).getAllPages().at(0);
            const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
            sourceWidth = box.urx - box.llx;
            sourceHeight = box.ury - box.lly;
            form = out.copyForeignObject(page.getFormXObjectForPage());
        }
        // The printable area in the page's coordinates (origin at the bottom left).
        const double x = area.left() - paper.left();
        // The area is measured down from the top and PDF counts up from the bottom: on paper 842
        // high, an area from 20 to 820 gets y = 22.
        const double y = paper.bottom() - area.bottom();
        for (int copy = 0; copy < std::max(1, copies); ++copy) {
            // Painted in this order, later parts over earlier ones: background, poster, crop
            // marks.
            std::ostringstream content;
            if (bleed > 0)
                content << "q " << number(sheet.background.redF()).toStdString() << ' '
                        << number(sheet.background.greenF()).toStdString() << ' '
                        << number(sheet.background.blueF()).toStdString() << " rg " << number(-bleed).toStdString() << ' '
                        << number(-bleed).toStdString() << ' ' << number(paper.width() + 2 * bleed).toStdString() << ' '
                        << number(paper.height() + 2 * bleed).toStdString() << " re f Q\n";
            QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
            if (form.isInitialized() && sourceWidth > 0 && sourceHeight > 0) {
                // Stretched over the printable area, proportions not kept.
                content << "q " << number(area.width() / sourceWidth).toStdString() << " 0 0 "
                        << number(area.height() / sourceHeight).toStdString() << ' '
                        << number(x).toStdString() << ' ' << number(y).toStdString() << " cm /Poster Do Q\n";
                QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
                xobjects.replaceKey("/Poster", form);
                resources.replaceKey("/XObject", xobjects);
            }
            if (sheet.marks)
                content << cropMarks(sheet.paper, bleed);
            QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
            page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
            page.replaceKey("/MediaBox", QPDFObjectHandle::newFromRectangle(QPDFObjectHandle::Rectangle(
                                             -slug, -slug, paper.width() + slug, paper.height() + slug)));
            // Without a margin both boxes would equal the MediaBox, which is what a reader assumes
            // when they are absent.
            if (slug > 0) {
                page.replaceKey("/TrimBox", QPDFObjectHandle::newFromRectangle(
                                                QPDFObjectHandle::Rectangle(0, 0, paper.width(), paper.height())));
                page.replaceKey("/BleedBox", QPDFObjectHandle::newFromRectangle(QPDFObjectHandle::Rectangle(
                                                 -bleed, -bleed, paper.width() + bleed, paper.height() + bleed)));
            }
            page.replaceKey("/Resources", resources);
            page.replaceKey("/Contents", QPDFObjectHandle::newStream(&out, content.str()));
            QPDFPageDocumentHelper(out).addPage(QPDFPageObjectHelper(out.makeIndirectObject(page)), false);
        }
        QPDFWriter writer(out);
        writer.setOutputMemory();
        writer.write();
        const std::shared_ptr<Buffer> result = writer.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char *>(result->getBuffer()), qsizetype(result->getSize()));
    } catch (const std::exception &e) {
        throw Error(QStringLiteral(u"No se pudo preparar la página impresa: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

// The places are fixed coordinates. fitHeight repeats them counted from the bottom edge (551 - 71
// = 480 and 551 - 39 = 512 for the buttons), so a change here needs the same change there.
TdlgImprimir::TdlgImprimir(QWidget *parent)
    : QDialog(parent), buffer(new QLabel(this)), btnFinalizar(new QPushButton(QStringLiteral("Imprimir"), this)),
      btnCancelar(new QPushButton(QStringLiteral("Cancelar"), this)), m_printer(programPrinter())
{
    setObjectName(QStringLiteral("dlgImprimir"));
    setWindowTitle(QStringLiteral(u"Imprimir póster"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(641, 551);
    setStyleSheet(QStringLiteral("QDialog { background: rgb(214,224,242); }"));
    buffer->setObjectName(QStringLiteral("buffer"));
    buffer->setGeometry(6, 32, 540, 514);
    buffer->setAlignment(Qt::AlignCenter);
    buffer->setStyleSheet(QStringLiteral("QLabel { background: rgb(120,130,150); }"));
    btnFinalizar->setObjectName(QStringLiteral("btnFinalizar"));
    btnFinalizar->setGeometry(552, 480, 80, 27);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setGeometry(552, 512, 80, 27);
    connect(btnFinalizar, &QPushButton::clicked, this, &TdlgImprimir::btnFinalizarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TdlgImprimir::~TdlgImprimir() = default;

void TdlgImprimir::fitHeight(int available)
{
    // The title bar and the frame, which the window manager adds, need room too.
    constexpr int kDesigned = 551, kFrame = 40, kLeast = 300;
    // A free height of 1040 keeps the designed 551. With 540 the dialog is 500 high, the box 463,
    // and the buttons sit at 429 and 461. Below 340 the height stays at 300.
    const int h = std::clamp(available - kFrame, kLeast, kDesigned);
    setFixedSize(641, h);
    buffer->setGeometry(6, 32, 540, h - 37);
    btnFinalizar->move(552, h - 71);
    btnCancelar->move(552, h - 39);
}

void TdlgImprimir::PreparePreview(const QString &html, int height, int width, bool portrait)
{
    // The dialog is not shown yet, so the parent's screen tells better where it will appear.
    const QWidget *over = parentWidget() ? parentWidget() : this;
    if (const QScreen *screen = over->screen())
        fitHeight(screen->availableGeometry().height());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Gives the pointer back on each way out, the early returns and exceptions included.
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    m_printer->setPageOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    m_title = posterTitle(html);
    // Kept for btnFinalizarClick, which prints this same page. Mind the order: this method takes
    // the height first, RenderPosterPage the width.
    m_page = RenderPosterPage(html, width, height);
    // The preview: the page drawn to fit the box, proportions kept (on screen only).
    buffer->clear();
    if (m_page.isEmpty())
        return;
    // Reads m_page in place. Declared before the document, so that it is destroyed after it.
    QBuffer bytes(&m_page);
    bytes.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&bytes);
    if (doc.pageCount() < 1)
        return;
    // A page of 810 x 1140 in the 540 x 514 box is limited by its height and becomes 365 x 514.
    const QSize fit = QSizeF(width, height).scaled(buffer->size(), Qt::KeepAspectRatio).toSize();
    // Drawn at the screen's own pixels, so that it is sharp on a scaled desktop.
    const qreal ratio = buffer->devicePixelRatioF();
    QImage picture = doc.render(0, (QSizeF(fit) * ratio).toSize());
    // At a ratio of 2 the picture has 730 x 1028 pixels; with the ratio set it still takes 365 x
    // 514 on screen.
    picture.setDevicePixelRatio(ratio);
    buffer->setPixmap(QPixmap::fromImage(picture));
}

void TdlgImprimir::btnFinalizarClick()
{
    const std::shared_ptr<QPrinter> printer = prompts->printer(this, PrintQuestion{1, 1, false, m_printer});
    if (!printer)
        return;
    if (printingNotice) {
        printingNotice->show();
        // Lets the notice paint itself before the work below holds up the event loop.
        QCoreApplication::processEvents();
    }
    // Hides the notice also when composing or printing throws; the guarded pointer is null if the
    // notice was deleted meanwhile.
    struct CloseNotice
    {
        QPointer<QWidget> notice;
        ~CloseNotice()
        {
            if (notice)
                notice->hide();
        }
    } closeNotice{printingNotice};
    // Read before the count is reset: three copies become three pages of the PDF, and a printer
    // still set to three would be asked for them twice.
    const int copies = std::max(1, printer->copyCount());
    // Only the orientation stays for the run: the next print asks for one copy again.
    printer->setCopyCount(1);
    printer->setDocName(m_title);
    html::PrinterSink(printer).deliver(ComposePrintedPoster(m_page, *printer, copies), 0);
}

// The page is rendered before the dialog is shown, so the wait comes first. With no active window
// the dialog has no parent and measures its own screen.
void PrintPoster(const QString &html, int height, int width, bool portrait, QWidget *printingNotice)
{
    auto dialog = std::make_unique<TdlgImprimir>(QApplication::activeWindow());
    dialog->printingNotice = printingNotice;
    dialog->PreparePreview(html, height, width, portrait);
    dialog->exec();
}

} // namespace nv::poster
