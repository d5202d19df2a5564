/*
 * Joins the whole-book search and the bookmarks to the screens that show their places. A search
 * hit and a chosen bookmark both end in AbrirLugar, which moves the open chapter screen when it
 * can and otherwise stores the hit and asks for a screen switch through the hooks. The main window
 * collects the stored hit with takePending while it builds the new screen, so the hit must be
 * stored before the switch is asked for.
 */
#include "player/shell/studytools.h"

#include "common/platform/gui/waylandsession.h"

#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "player/screens/bookmarks.h"
#include "player/shell/booksearchdialog.h"
#include "player/screens/chapters.h"
#include "player/viewers/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace nv::player {

// The state's content folder must be set before this runs: the bookmarks' file name is derived
// from it here, once.
TStudyTools::TStudyTools(TPlayerState &state, QWidget *window, Hooks hooks)
    : QObject(window), m_state(state), m_window(window), m_hooks(std::move(hooks)),
      m_bookmarks(std::make_unique<TBookmarks>(TBookmarks::defaultFile(state.contentFolder)))
{
    editarMarcador = [this](TBookmark &mark) { return EditBookmark(m_window, mark, QStringLiteral(u"Añadir marcador")); };
    // Gives the chosen mark's index, or -1 on cancel, which MostrarMarcadores takes as no choice.
    elegirMarcador = [this](TBookmarks &marks) {
        TdlgMarcadores dialog(marks, Application::title(), m_window);
        return dialog.exec() == QDialog::Accepted ? dialog.chosen() : -1;
    };
}

TStudyTools::~TStudyTools() = default;

// Hands the hit over once: the exchange empties it, so a later visit to the screen does not jump
// there again. With a null scroll the stored scroll stays, and AbrirLugar overwrites it before the
// next chapter hit.
std::optional<BookHit> TStudyTools::takePending(double *scroll)
{
    if (scroll)
        *scroll = std::exchange(m_pendingScroll, 0.0);
    return std::exchange(m_pendingHit, std::nullopt);
}

TdlgBuscarLibro *TStudyTools::BuscarEnLibro(const QString &text)
{
    // Built on first use and then kept, so a later change of indexFolder has no effect on it.
    if (!m_bookSearch) {
        QString index = indexFolder.isEmpty() ? TBookIndex::defaultFolder(m_state.contentFolder) : indexFolder;
        // A cache that cannot be written (a locked-down account): the index lives for this run, in a
        // folder of this user's own (a name in the shared temporary folder could be taken by another).
        if (!QDir().mkpath(QFileInfo(index).absolutePath()) || !QFileInfo(QFileInfo(index).absolutePath()).isWritable()) {
            // Held as a member because the folder is deleted with its QTemporaryDir. If it cannot
            // be made either, the first path stays.
            m_runFolder = std::make_unique<QTemporaryDir>();
            if (m_runFolder->isValid())
                index = m_runFolder->filePath(QFileInfo(index).fileName());
        }
        m_bookSearch = new TdlgBuscarLibro(m_state.contentFolder, index, m_window);
        connect(m_bookSearch, &TdlgBuscarLibro::abrir, this, [this](const BookHit &hit) { AbrirLugar(hit); });
        // At the book's top left, where every desktop can put it.
        placeToolWindow(m_bookSearch, (m_hooks.topLeft ? m_hooks.topLeft() : QPoint()) + QPoint(8, 8));
    }
    m_bookSearch->buscar(text);
    return m_bookSearch;
}

void TStudyTools::AbrirLugar(const BookHit &hit, double scroll)
{
    switch (hit.place.kind) {
    case BookPlace::Kind::Index:
        if (m_hooks.popup)
            m_hooks.popup(QStringLiteral("Indice General"), m_state.contentFolder + hit.place.file);
        return;
    case BookPlace::Kind::Term:
        // Screen 5 is the gallery, which takes this hit and lists the term by its title.
        m_pendingHit = hit;
        m_hooks.showScreen(5);
        return;
    case BookPlace::Kind::SubPart:
        break;
    }
    auto *chapters = qobject_cast<TformOpcion2 *>(m_hooks.activeScreen ? m_hooks.activeScreen() : nullptr);
    // Tried only when the open screen already shows the hit's part; a false result falls through
    // to a freshly built chapter screen.
    if (chapters && m_state.partKey == hit.place.part &&
        chapters->AbrirLugar(hit.place.chapter, hit.place.subPart, hit.matched, scroll, hit.occurrence))
        return;
    // Screen 3 opens whatever part partKey names, so it changes before the switch.
    m_state.partKey = hit.place.part;
    m_pendingHit = hit;
    m_pendingScroll = scroll;
    m_hooks.showScreen(3);
}

void TStudyTools::AnadirMarcador(const TBookmark &mark)
{
    TBookmark named = mark;
    // The keyboard goes back where it was (the chapter's text) once the question is answered.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const bool named_ = m_bookmarks && editarMarcador && editarMarcador(named);
    // Null by now if the widget was destroyed while the question was open.
    if (focus) {
        focus->activateWindow();
        focus->setFocus();
    }
    if (!named_)
        return;
    try {
        m_bookmarks->add(named);
    } catch (const Error &e) {
        showErrorBox(e.message());
    }
}

void TStudyTools::MostrarMarcadores()
{
    if (!m_bookmarks || !elegirMarcador)
        return;
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const int chosen = elegirMarcador(*m_bookmarks);
    if (focus) {
        focus->activateWindow();
        focus->setFocus();
    }
    if (chosen < 0 || chosen >= m_bookmarks->items().size())
        return;
    const TBookmark &mark = m_bookmarks->items().at(chosen);
    // A book changed since: said, instead of another place opened in its stead.
    const QList<BookPlace> places = BookPlaces(m_state.contentFolder);
    // Titles are not compared, so a sub-part that was only renamed still opens.
    if (std::none_of(places.cbegin(), places.cend(), [&](const BookPlace &p) {
            return p.kind == BookPlace::Kind::SubPart && p.part == mark.part && p.chapter == mark.chapter &&
                   p.subPart == mark.subPart;
        })) {
        prompts->tell(nullptr, QStringLiteral(u"El marcador «%1» ya no lleva a ninguna parte del libro").arg(mark.title));
        return;
    }
    BookHit hit;
    hit.place.part = mark.part;
    hit.place.chapter = mark.chapter;
    hit.place.subPart = mark.subPart;
    hit.place.title = mark.title;
    AbrirLugar(hit, mark.scroll);
}

} // namespace nv::player
