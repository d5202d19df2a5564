#pragma once

#include <QDialog>

#include <array>

class QTimer;

namespace nv {
class BlendTransition;
class TNVButton;
class TNVPanel;
class TNvLabel;
} // namespace nv

namespace nv::launcher {

struct LauncherServices;

// The launch menu: up to nine titles of the disc, up to four other projects, the Flash
// installer and the exit button, each entry a line of the launcher's INI.
class TFrmMenu final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrmMenu)

public:
    TFrmMenu(const QString &appFolder, const LauncherServices &services, QWidget *parent = nullptr);
    ~TFrmMenu() override;

    TNVPanel *fondo;
    TNVButton *NVButton1; // exit
    std::array<TNVButton *, 9> btn{};
    TNVButton *NVButton6; // Flash installer
    QWidget *Shape1;
    std::array<TNVButton *, 4> btnb{};
    TNvLabel *lblOtros;
    BlendTransition *Transitions;
    QTimer *tiemposalir;
    bool AutoExit = false;

    void FormCreate();
    void LoadEntries();
    void btn1Click(TNVButton *button);
    void NVButton6Click();
    void NVButton1Click();
    void tiemposalirTimer();
    // Shows the menu modally through its blend.
    int Execute();

    // The command a button starts (its hint).
    static QString hint(const TNVButton *button);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_appFolder;
    const LauncherServices &m_services;
};

// The menu's background, drawn here: the title over a deep blue field.
QPixmap menuBackground(const QString &title);

} // namespace nv::launcher
