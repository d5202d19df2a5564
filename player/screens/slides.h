#pragma once

#include "player/viewers/bookprompts.h"

#include "player/screens/screens.h"

#include <QLabel>
#include <QPixmap>

#include <array>
#include <functional>
#include <memory>

class QFrame;
class QPrinter;
class QPushButton;

namespace nv {
class BlendTransition;
}

namespace nv::player {

// The slide viewer: one series of slide pictures, the current one large on the right, three
// thumbnails with up and down on the left, the command strip movie at the bottom.
class TformPowerPoint final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TformPowerPoint)

public:
    TformPowerPoint(QWidget *parent, ScreenContext &ctx);
    ~TformPowerPoint() override;

    TNVPanel *_fondo;
    QLabel *imgDIapo;
    std::array<QLabel *, 3> btn{}; // btn01..btn03; their tag (place, or 0) is the "tag" property
    std::array<QFrame *, 3> Shape{};
    TNVButton *btnArriba;
    TNVButton *btnAbajo;
    QPushButton *btnImprimir;
    QPushButton *btnVolver;
    TShockNorvaleFlash *flash;
    BlendTransition *transAlfa;

    // The print question, the print dialog and the messages; given by tests.
    Prompts *prompts = &bookPrompts();
    // The desktop's "open" action on a file. Tests replace it.
    std::function<bool(const QString &path)> shellOpen;

    void FormCreate();
    void AbrirPresentacion(const QString &serie);
    void MostrarMiniaturas();
    void btn01Click(QLabel *sender);
    void btnArribaClick();
    void btnAbajoClick();
    void btnImprimirClick();
    void btnVolverClick();
    void flashFSCommand(const QString &command, const QString &args);

    int slideCount() const { return m_count; }
    int firstNumber() const { return m_first; }
    // The selected thumbnail's place (1..3), 0 before a slide was shown.
    int selectedPlace() const;
    static int tag(const QLabel *thumbnail);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ScreenContext &m_ctx;
    QString m_folder; // content folder + DAT\PPT\PRES<series>
    QString m_serie;  // the series shown ("COM"), naming its print jobs
    int m_count = 0;
    int m_first = 1;
    QLabel *m_selected = nullptr;
};

} // namespace nv::player
