#pragma once

#include "player/screens/screens.h"

#include <QStringList>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;

namespace nv {
class BlendTransition;
}

namespace nv::player {

class TVirtualListBox;

// The gallery: the topic list on the left, a page of twelve thumbnails of the chosen topic with
// previous and next, the full picture in the image viewer; a term index panel, hidden.
class TformGaleria final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TformGaleria)

public:
    // Raises nv::Error when the topic or picture list cannot be read.
    TformGaleria(QWidget *parent, ScreenContext &ctx);
    ~TformGaleria() override;

    TNVPanel *_fondo;
    QListWidget *Temas;
    std::array<QLabel *, 12> imgGenPer{};
    TNVButton *btnOpc2; // previous page
    TNVButton *btnOpc3; // next page
    TNVButton *btnVolver;
    TShockNorvaleFlash *flash;
    QSlider *barra;
    QPushButton *btnOpc1;
    TNVPanel *pnlIndice;
    QLineEdit *edtBuscar;
    QPushButton *btnBuscar;
    QPushButton *NVButton2;
    QLabel *lblFiltro;
    QPushButton *btnCompleta;
    TVirtualListBox *lista;
    BlendTransition *transAlfa;

    // The image viewer. Tests replace it.
    std::function<void(const QString &path)> mostrarImagen;
    // The term's window: its title, definition (line breaks where the list had '@') and picture.
    std::function<void(const QString &term, const QString &definition, const QString &picture)> mostrarDefinicion;

    void FormCreate();
    void TemasClick();
    void MostrarPagina();
    void btnOpc2Click();
    void btnOpc3Click();
    void barraChange(int position);
    void imgGenPer01Click(QLabel *sender);
    void btnVolverClick();
    void btnOpc1Click();
    void NVButton2Click();
    void btnBuscarClick();
    void btnCompletaClick();
    void listaDblClick();
    // The term index open on a term (a search result): listed by it, chosen, ready for its definition.
    void MostrarTermino(const QString &term);
    void flashFSCommand(const QString &command, const QString &args);

    QString topic() const { return m_topic; }
    int offset() const { return m_offset; }
    // The line of the picture list behind each term shown, in the list's order.
    const QList<int> &termLines() const { return m_termLines; }
    static int tag(const QLabel *thumbnail);
    static QString hint(const QLabel *thumbnail);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString galleryFolder() const;

    ScreenContext &m_ctx;
    QStringList m_pictures; // GALERIA.NVT
    QStringList m_topics;   // TEMAS.NVT
    QList<int> m_termLines;
    QString m_topic;
    int m_offset = 0;
};

} // namespace nv::player
