#pragma once

#include "player/viewers/bookprompts.h"

#include "common/html/htmlview.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QPrinter;
class QScrollBar;

namespace nv {
class TNVButton;
class TNVPanel;
class SlideTransition;
class WorkbookOpener;
namespace html {
class THtmlView;
}
} // namespace nv

namespace nv::player {

class TReadingTools;

// The HTML pop-up window: one document over the current screen, with its title, printing,
// a back button for followed links and its own scroll bar; links to ".XLS" workbooks open them
// in the spreadsheet application.
class TdlgTextoHtml final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TdlgTextoHtml)

public:
    TdlgTextoHtml(QWidget *parent, QString contentFolder, WorkbookOpener &workbooks);
    ~TdlgTextoHtml() override;

    TNVPanel *fondo;
    QLabel *lblTitulo;
    TNVButton *btnImprimir;
    TNVButton *btnVolver;
    TNVButton *btnTodo;
    html::THtmlView *htmTexto;
    QScrollBar *scroll;
    // Reading aloud and the reader's style; "Aa" opens its panel.
    TReadingTools *lectura;
    TNVButton *btnAjustesLectura;

    // The print dialog (each job keeps its own printer until it is done) and the messages ("MS
    // Excel no está instalado"); given by tests.
    Prompts *prompts = &bookPrompts();
    // The printing notice, shown while a job is prepared; may be null.
    QPointer<QWidget> printingNotice;

    void FormCreate();
    void NVButton3Click();
    bool htmTextoHotSpotTargetClick(const QString &target, const QString &url);
    void btnVolverClick();
    void btnTodoClick();
    void suiScrollBar1Change(int position);
    void htmTextoProgress(int percent);
    // Called when printing has finished (pages per copy), for callers that wait.
    std::function<void(int)> onPrinted;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_contentFolder;
    WorkbookOpener &m_workbooks;
    std::unique_ptr<SlideTransition> m_transition;
    int m_jobs = 0; // print jobs in flight
    bool m_shown = false;
};

// Shows an HTML file in the pop-up window, modally; the window is freed when closed. A missing
// file raises the view's error and the window is never shown.
void MostrarTextoHtml(const QString &title, const QString &file, const QString &contentFolder,
                      WorkbookOpener &workbooks, QWidget *printingNotice = nullptr);

// Print options for an HTML view's document as the print dialog left the printer: its page
// range, one job per copy (the printer itself set to one copy), `header` word-wrapped from
// (50, 40) in Arial bold 16 pt, and "Página n" in Arial 8 pt at the bottom right.
html::THtmlView::PrintOptions headerFooterPrint(QPrinter &printer, const QString &header,
                                                Qt::Alignment headerAlignment);

// The window's built-in background picture.
QPixmap popupBackground();

} // namespace nv::player
