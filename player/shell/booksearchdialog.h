#pragma once

#include "player/core/bookindex.h"

#include <QDialog>

#include <atomic>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QThread;

namespace nv::player {

// "Buscar en todo el libro": a query, a line that says how the index is coming along (built in
// the background the first time and whenever the book changed), and the results, best first,
// each with its place and a line of context with the match marked. Choosing one asks for it to be
// opened (`abrir`). All by keyboard: Return searches in the box and opens in the list.
class TdlgBuscarLibro final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TdlgBuscarLibro)

public:
    TdlgBuscarLibro(const QString &contentFolder, const QString &indexFolder, QWidget *parent = nullptr);
    ~TdlgBuscarLibro() override;

    QLineEdit *edtBuscar;
    QPushButton *btnBuscar;
    QLabel *lblEstado;
    QListWidget *lstResultados;
    QPushButton *btnAbrir;
    QPushButton *btnCerrar;

    // Shows the window with a query (searched at once when not empty).
    void buscar(const QString &text);
    void btnBuscarClick();
    void btnAbrirClick();
    const QList<BookHit> &hits() const { return m_hits; }
    // Whether the index is being built now.
    bool building() const { return m_builder != nullptr; }

Q_SIGNALS:
    void abrir(const nv::player::BookHit &hit);
    // The index is ready (built or found up to date), or could not be made (`ok` false).
    void indexReady(bool ok);

private:
    void prepareIndex();
    void showHits();

    QString m_contentFolder;
    QString m_indexFolder;
    std::unique_ptr<TBookIndex> m_index;
    QThread *m_builder = nullptr;
    std::shared_ptr<std::atomic_bool> m_stop = std::make_shared<std::atomic_bool>(false);
    bool m_ready = false;
    QString m_pending; // searched once the index is ready
    QList<BookHit> m_hits;
};

} // namespace nv::player
