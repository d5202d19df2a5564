#pragma once

#include "player/viewers/bookprompts.h"

#include "player/core/bookindex.h"
#include "player/core/playerstate.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QTemporaryDir;
class QWidget;

namespace nv::player {

class TBookmarks;
class TdlgBuscarLibro;
struct TBookmark;

// What a student reaches from the book: the whole-book search and the bookmarks, and the way to
// the places they lead to. The main window calls it and opens the screens it asks for.
class TStudyTools final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TStudyTools)

public:
    struct Hooks
    {
        std::function<QWidget *()> activeScreen;                              // the screen shown now
        std::function<void(int code)> showScreen;                            // asks the navigator for one
        std::function<void(const QString &title, const QString &file)> popup; // the HTML pop-up
        std::function<QPoint()> topLeft;                                     // the book's, on the screen
    };
    TStudyTools(TPlayerState &state, QWidget *window, Hooks hooks);
    ~TStudyTools() override;

    // Where the book's search index lives; empty: below the user's cache folder.
    QString indexFolder;
    // The dialogs; tests replace them.
    std::function<bool(TBookmark &mark)> editarMarcador;
    std::function<int(TBookmarks &marks)> elegirMarcador; // the one to open, or -1
    Prompts *prompts = &bookPrompts();                   // the player's message box

    // "Buscar en todo el libro" (made on first use, kept for the run), with a text to look for.
    TdlgBuscarLibro *BuscarEnLibro(const QString &text);
    // Goes where a search result is: its sub-part with the match selected, its index page, or the
    // gallery listing its term.
    void AbrirLugar(const BookHit &hit, double scroll = 0);
    // Ctrl+D and Ctrl+B: a bookmark named and noted by the reader; the list of them.
    void AnadirMarcador(const TBookmark &mark);
    void MostrarMarcadores();

    // The place the chapter or gallery screen being made is to open, once; and how far down.
    std::optional<BookHit> takePending(double *scroll);

private:
    TPlayerState &m_state;
    QWidget *m_window;
    Hooks m_hooks;
    QPointer<TdlgBuscarLibro> m_bookSearch;
    std::unique_ptr<TBookmarks> m_bookmarks;
    std::unique_ptr<QTemporaryDir> m_runFolder; // the index's, when the cache cannot take it
    std::optional<BookHit> m_pendingHit;
    double m_pendingScroll = 0;
};

} // namespace nv::player
