#pragma once

#include "player/viewers/bookprompts.h"

#include "player/screens/screens.h"

#include <QPointer>

#include <functional>
#include <memory>

class QPrinter;
class QPushButton;
class QScrollArea;
class QScrollBar;

namespace nv {
class IniFile;
class TNvLabel;
class WaterfallTransition;
namespace html {
class THtmlView;
}
} // namespace nv

namespace nv::player {

class TdlgBuscardentro;
class TReadingTools;
struct ReadingStyle;

// The chapter viewer: one part of the book, its chapters and their sub-parts on two drop-down
// panels, the sub-part's HTML text with one skinned scroll bar, the command strip movie.
class TformOpcion2 final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TformOpcion2)

public:
    TformOpcion2(QWidget *parent, ScreenContext &ctx);
    ~TformOpcion2() override;

    TNVPanel *fondo;
    html::THtmlView *htmTexto;
    QScrollBar *scroll;
    TNvLabel *lblTitulo;
    TNvLabel *lblCapitulo;
    TNVButton *btnCapitulos;
    TNVButton *btnVerSubPartes;
    TNVPanel *pnlOpciones;
    TNVPanel *pnlSubOpciones;
    // btnOpc1.. and btnSubOpc1..: 17 and 12 by design, more when a list is longer.
    QList<TNVButton *> btnOpc;
    QList<TNVButton *> btnSubOpc;
    TShockNorvaleFlash *flash;
    QPushButton *btnImprimir;
    QPushButton *btnCopiar;
    QPushButton *btnBuscar;
    QPushButton *btnIndice;
    QPushButton *btnTodo;
    WaterfallTransition *transRoll;
    // Reading aloud and the reader's colours, typeface and spacing.
    TReadingTools *lectura;
    QPushButton *btnLeer;
    QPushButton *btnAjustesLectura;

    // The desktop's "open" action on a file. Tests replace it.
    std::function<bool(const QString &path)> shellOpen;
    // Its messages and its print dialog; given by tests.
    Prompts *prompts = &bookPrompts();
    // Called when a print job has finished (pages per copy), for callers that wait.
    std::function<void(int pages)> onPrinted;
    // Called when a search has been answered (found or not), for callers that wait.
    std::function<void(bool found)> onSearched;

    void FormCreate();
    void AbrirParte(const QString &parte);
    void btnOpc1Click(TNVButton *sender);
    void CargarSubOpciones(const QString &seccion, int elegida);
    void btnSubOpc1Click(TNVButton *sender);
    void btnCapitulosClick();
    void btnVerSubPartesClick();
    void btnImprimirClick();
    void btnBuscarClick();
    void btnIndiceClick();
    void btnCopiarClick();
    void btnVolverClick();
    void AbrirDocumento();
    void BuscarTexto(const QString &texto, bool mayusculas);
    void flashFSCommand(const QString &command, const QString &args);
    // Opens a chapter's sub-part (1-based) and selects the first occurrence of `match` in it, as
    // "Buscar" does; false when the part has no such chapter.
    // `scroll` is how far down the text (0 to 1); `occurrence` which of the page's `match`es.
    bool AbrirLugar(int chapter, int subPart, const QString &match, double scroll = 0, int occurrence = 0);
    // Ctrl+D: marks the place shown.
    void MarcarLugar();
    void scrollChange(int position);
    void htmTextoProgress(int percent);

    // A button's design values: its tag (place) and hint (section or file name).
    static int tag(const TNVButton *button);
    static QString hint(const TNVButton *button);
    // The chapter's folder as the part and chapter number name it.
    QString chapterFolder() const;

private:
    TNVButton *chapterButton(int i);
    TNVButton *subPartButton(int k);
    void togglePanel(TNVPanel *panel);
    void escapePressed();
    void showListColors(const ReadingStyle &style);
    // Reading aloud goes on in the next sub-part; false at the chapter's end.
    bool readNextSubPart();
    TdlgBuscardentro *searchDialog() const;

    ScreenContext &m_ctx;
    std::unique_ptr<IniFile> m_conf;
    QWidget *m_chapters;  // the chapter panel's rows (scrolls when there are more than fit)
    QWidget *m_subParts;  // the sub-part panel's rows
    QScrollArea *m_chapterScroll;
    QScrollArea *m_subPartScroll;
    int m_jobs = 0;
    int m_chapterCount = 0;
    QString m_pendingMatch; // found once the sub-part opened for it is laid out
    double m_pendingScroll = 0; // where the reader left it, once laid out
    int m_pendingOccurrence = 0;
    int m_subPart = 0;       // the sub-part shown (1-based)
};

} // namespace nv::player
