#pragma once

#include <QDialog>

#include <array>
#include <memory>

class QHBoxLayout;
class QLabel;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace nv {
class TNVButton;
}

namespace nv::poster {

class TMuralisFile;

// The title or authors as a poster stores them: the memo's lines joined by CR LF, the text
// escaped for HTML, then its first line break (only the first) turned into "<br>".
QString WizardHtml(const QString &memoText);

// "Asistente para la creación de Pósters": format, theme, title and authors; "Finalizar" makes
// "Temp\~SinNombre.muf" below AppPath from the chosen theme's template.
class TdlgWizard final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TdlgWizard)

public:
    explicit TdlgWizard(QWidget *parent = nullptr);
    ~TdlgWizard() override;

    QStackedWidget *paginas;
    QLabel *lblPagina; // the current page's caption
    QRadioButton *rdbVertical;
    QRadioButton *rdbHorizontal;
    std::array<TNVButton *, 6> btnTema{};
    QPlainTextEdit *memoTitulo;
    QPlainTextEdit *memoAutores;
    QPushButton *btnCancelar;
    QPushButton *btnAnterior;
    QPushButton *btnSiguiente;
    QPushButton *btnFinalizar;

    QString FormatFolder;
    QString ThemeName;
    std::unique_ptr<TMuralisFile> NewPoster;

    void FormCreate();
    void paginasPageChanged();
    void btnAnteriorClick();
    void btnSiguienteClick();
    void btnTema1Click();
    void btnFinalizarClick();
    void setPage(int index);

private:
    void fillThemes();
};

// Shows the wizard; the new poster when it closed with "Finalizar", otherwise nothing.
std::unique_ptr<TMuralisFile> RunNewPosterWizard(QWidget *parent);

// The picture of the two formats on the first page, drawn here.
QPixmap formatsPicture();
// The row of an assistant's buttons: "Cancelar" on the left, "Anterior", "Siguiente" and
// "Finalizar" on the right, with their designed names and sizes; "Siguiente" is the default.
QHBoxLayout *assistantButtons(QPushButton *cancel, QPushButton *previous, QPushButton *next, QPushButton *finish);
// Return outside the buttons: "Siguiente", and "Finalizar" on the last page.
void setDefaultStep(QPushButton *next, QPushButton *finish, bool last);
// A page shown by "Siguiente" or "Anterior": named by its caption, and the keyboard in its first
// field, so that a screen reader says where the assistant went (only while the keyboard was on the
// assistant's own buttons).
void enterPage(QWidget *page, const QString &caption, const QList<QPushButton *> &steps);

// A poster sheet as the editor's pictures draw it: header bar and lines of text.
void drawPosterSheet(QPainter &painter, const QRect &rect);

} // namespace nv::poster
