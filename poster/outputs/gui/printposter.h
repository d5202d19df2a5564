#pragma once

#include "common/platform/gui/prompts.h"

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QVariant>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QPrinter;
class QPushButton;

namespace nv::poster {

// The poster laid out on its page (810 x 1140 logical pixels, or 1140 x 810) by the web engine,
// as a one-page vector PDF: text stays text, pictures keep their own resolution. Pictures and
// style sheets the HTML names by local paths are read from disk; missing ones are left out.
// Empty when the engine cannot render the document. Waits, with the event loop running.
QByteArray RenderPosterPage(const QString &html, int pageWidth, int pageHeight);
// Runs `script` (in the program's own script world) on the poster's document laid out as the page
// is, and answers its result; null when the document cannot be loaded.
QVariant InspectPosterPage(const QString &html, const QString &script);
// What the poster is called, from its HTML: its first heading, else its title, else "Póster".
QString posterTitle(const QString &html);

// One page per copy, each with the poster page stretched (without keeping its proportions) over
// the printable area of the printer's paper: a PDF ready for a file or a print queue. Blank
// pages when there is no poster page.
QByteArray ComposePrintedPoster(const QByteArray &posterPage, const QPrinter &printer, int copies);

// A sheet for the poster page, in points: the paper, the area the page is stretched over (origin
// at the paper's top left), and for print shops a bleed (the background colour runs that far past
// the paper: TrimBox the paper, BleedBox paper and bleed) and crop marks outside it.
struct PosterSheet
{
    QSizeF paper;
    QRectF area;
    double bleed = 0;
    bool marks = false;
    QColor background = Qt::white;
};
QByteArray ComposePosterSheets(const QByteArray &posterPage, const PosterSheet &sheet, int copies);

// "Imprimir póster": the preview of the page and the one-page print.
class TdlgImprimir final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TdlgImprimir)

public:
    explicit TdlgImprimir(QWidget *parent = nullptr);
    ~TdlgImprimir() override;

    QLabel *buffer;
    QPushButton *btnFinalizar;
    QPushButton *btnCancelar;
    // The print dialog: a configured printer, or null when cancelled; given by tests.
    Prompts *prompts = &Prompts::system();
    // The printing notice, shown while the job is written; may be null.
    QPointer<QWidget> printingNotice;

    void PreparePreview(const QString &html, int height, int width, bool portrait);
    // On a screen lower than the dialog (960 x 540 at 200 %), the preview box gives up height so
    // that the title bar and the buttons stay on it; `available` is the screen's free height.
    void fitHeight(int available);
    void btnFinalizarClick();

    const QByteArray &posterPage() const { return m_page; }
    QPrinter &printer() { return *m_printer; }

private:
    QByteArray m_page;
    QString m_title; // names the print job
    std::shared_ptr<QPrinter> m_printer;
};

// Creates the dialog, prepares the preview, shows it modally and frees it.
void PrintPoster(const QString &html, int height, int width, bool portrait, QWidget *printingNotice = nullptr);

} // namespace nv::poster
