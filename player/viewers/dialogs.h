#pragma once

#include "common/platform/gui/prompts.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPrinter;

namespace nv {
class TNVButton;
class TNVPanel;
} // namespace nv

namespace nv::player {

// The in-chapter search dialog: stays on top, modeless, lives for the whole run; each search
// press asks the chapter viewer's callback for the next occurrence.
class TdlgBuscardentro final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TdlgBuscardentro)
public:
    explicit TdlgBuscardentro(QWidget *parent = nullptr);
    QLabel *imgFondo;
    QLineEdit *edtTitulo;
    TNVButton *btnMayusculas;
    TNVButton *btnAceptar;
    TNVButton *btnCancelar;
    TNVButton *btnTodoElLibro; // "Buscar en todo el libro"
    // The player's search callback (set by the chapter viewer): text and match case.
    std::function<void(const QString &text, bool matchCase)> onSearch;
    // The screen that registered it, so that screen can withdraw it when it goes.
    const QObject *searchOwner = nullptr;

    void FormCreate();
    void btnAceptarClick();
    void NVExplorerButton7Click();
    void imgFondoMouseDown();

Q_SIGNALS:
    // The whole book is to be searched for the text typed.
    void todoElLibro(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The message dialog: a text and an accept button.
class TdlgMensajeSINO final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TdlgMensajeSINO)
public:
    explicit TdlgMensajeSINO(QWidget *parent = nullptr);
    TNVPanel *panel;
    QLabel *imgFondo;
    QLabel *texto;
    TNVButton *NVButton2; // accept
    TNVButton *NVButton1; // hidden; nothing shows it
    void btnSiClick() { accept(); }
    void btnNoClick() { reject(); }
};

// Shows a message modally; true when the reader accepted it.
bool MostrarMensaje(const QString &message);

// The print question of the slide viewer.
class TdlgPregunta final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TdlgPregunta)
public:
    explicit TdlgPregunta(QWidget *parent = nullptr);
    TNVPanel *fondo;
    QLabel *texto;
    TNVButton *btnGuardar; // current slide: 1
    TNVButton *NVButton1;  // whole series: 2
    TNVButton *btnCancelar; // 0
    enum Answer { Cancel = 0, CurrentSlide = 1, WholeSeries = 2 };
};

// 1 for the current slide, 2 for the whole series, 0 for cancel or any other way of closing.
int PreguntarImpresion();
// The same question as the prompt service puts it: its text, caption and buttons, in that order.
Question slidePrintQuestion();

// The system's print dialog for pages min..max (printing to a file allowed): a configured
// printer, or null when the reader cancels.
std::shared_ptr<QPrinter> askPrinter(QWidget *parent, int minPage, int maxPage, bool collate = false);

// The pages and copies a print dialog's answer asks for: 1..last when no range was chosen. The
// printer is left at one copy: the caller draws each copy on pages of its own.
struct PrintPages
{
    int from;
    int to;
    int copies;
};
PrintPages takePrintPages(QPrinter &printer, int last);

// The printing notice, shown while slides or pictures print.
class TfrmImprimiendo final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmImprimiendo)
public:
    explicit TfrmImprimiendo(QWidget *parent = nullptr);
    TNVPanel *panel;
};

} // namespace nv::player
