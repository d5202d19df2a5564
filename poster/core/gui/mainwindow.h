#pragma once

#include "common/platform/gui/prompts.h"
#include "poster/core/gui/sidechannel.h"
#include "poster/core/posterbinding.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;

namespace nv {
class TNVButton;
}

namespace nv::poster {

class THtmlEditor;
class TMuralisFile;
class TThumbnailList;
class TZoomBox;
class TRecoverySession;
class TKeptPictures;

// Answers of the editor's message box.
enum MensajeResult { mrYes = 6, mrNo = 7, mrCancel = 2 };

// The poster editor's main window: the current poster, its editing area, the toolbar, the tool
// column, the side channel of design panels, and the document lifecycle.
class TfrmMain final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmMain)

public:
    // What the window asks of the outside; tests replace any of them.
    struct Services
    {
        // Its questions and notices, and its file and colour dialogs.
        Prompts *prompts = &Prompts::system();
        std::function<std::unique_ptr<TMuralisFile>(QWidget *parent)> RunNewPosterWizard;
        std::function<void(QWidget *parent)> ShowSplash;
        std::function<void(const QString &file, QWidget *parent)> ShowAbout;
        // The print and send dialogs.
        // The page's height and width in logical pixels (1140 x 810 for a vertical poster).
        std::function<void(const QString &html, int height, int width, bool landscape)> PrintPoster;
        std::function<void(QWidget *parent)> EnviarPoster;
        // "Exportar a PDF...": the document, whether the poster is horizontal, its file's name.
        std::function<void(const QString &html, bool landscape, const QString &posterFile)> ExportarPdf;
        // "Exportar...": the same, for the print shop's PDF and the screens' picture.
        std::function<void(const QString &html, bool landscape, const QString &posterFile)> Exportar;
        // The chart assistant on a base path: the same path when accepted, empty when cancelled.
        std::function<QString(const QString &base, QWidget *parent)> EditChart;
    };

    explicit TfrmMain(Services services, QStringList arguments = {}, QWidget *parent = nullptr);
    ~TfrmMain() override;

    std::unique_ptr<TMuralisFile> Poster;
    bool FirstShow = true;
    bool PanelsResizePending = false;
    THtmlEditor *editor;

    // Toolbar.
    TNVButton *btnNuevo, *btnAbrir, *btnGuardar, *btnImprimir, *btnEnviar, *btnAcerca, *NVButton7;
    QMenu *popGuardar, *popImprimir;
    QAction *Guardar1, *Cuardarcomo1, *Imprimir1, *ExportarPdf1, *Exportar1;
    // Tool column.
    QWidget *pnlIzquierda;
    TNVButton *btnImagen, *btnGrafico, *btnTabla, *NVButton1, *NVButton2, *ToolButtonNumbering,
        *ToolButtonBullets, *toolButtonIncInd, *toolButtonDecInd, *btnAlinear, *NVButton3, *btnRejilla;
    QMenu *popJustificar, *popAlinearVertical;
    QList<QPixmap> bmpLista; // the glyphs of btnAlinear: left, centre, right, full
    // Side channel.
    TSideChannel *pnlDerecho;
    TCollapsiblePanel *pnlEstilos, *pnlFondos, *pnlCliparts, *pnlMisImagenes;
    QListWidget *lstbEstilos;
    TThumbnailList *thbListFondos, *thbListCliparts, *thbListUsuario;
    QPushButton *btnColorSolido, *btnImagenFondo, *btnEliminarFondo;
    QLabel *statusModificado;
    TZoomBox *cmbZoom; // the editing area's zoom, in the status bar

    // Lifecycle.
    void InitializeEditor();
    void PrepareEditor();
    void UpdateControls();
    bool QuerySave();
    void StoreEditorHtml();
    void btnNuevoClick();
    void btnAbrirClick();
    void Guardar1Click();
    bool SaveAsDialog(); // false when cancelled
    void btnEnviarClick();
    void btnImprimirClick();
    void ExportarPdfClick();
    void ExportarClick();
    void btnAcercaClick();
    // Opens a container into the editor; the current poster stays when it cannot be read.
    void openPoster(const QString &file);

    // Templates, styles and backgrounds.
    void fillStyleList();
    void lstbEstilosDblClick(int row);
    void FixTemplatePaths();
    void menuItemBackgroundColorClick();
    void menuBackgroundPictureClick();
    void MenuItemBackgroundClearClick();
    void thbListFondosDblClick(const QString &file);
    void btnRejillaClick();

    // Pictures, charts and formatting.
    void mnuInsertarImagenClick();
    void thbListClipartsDblClick(const QString &file);
    void Grficoestadstico1Click();
    void ReplaceSelectedImage(const QString &src, const QString &id, const QString &name);
    void editorDblClick();
    void editorMouseDown(int x, int y, int button);
    void NVButton1Click();
    void ToolButtonBackColorClick();
    void ToolButtonNumberingClick();
    void ToolButtonBulletsClick();
    void ToolButtonLeftClick(int tag);
    void mnuAlinearVerticalArribaClick(int tag);

    // Accordion of the side panels.
    void pnlEstilosPop(TCollapsiblePanel *popped);
    void pnlDerechoResize();

    bool initialized() const { return m_initialized; }
    TRecoverySession *recoverySession() const { return m_recovery; }
    // The poster's own file: where "Guardar" writes (a recovered poster is edited in a copy).
    QString posterFile() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // "Atención" with "Sí" and "No", and "Cancelar" when `withCancel`: mrYes, mrNo or mrCancel.
    int Mensaje(const QString &text, bool withCancel);
    void Avisar(const QString &text);
    QString dlgAbrirImagen();
    void buildToolbar(QWidget *bar);
    void buildToolColumn(QWidget *column);
    void buildSideChannel();
    // Saves as the path asks ("~": through the save-as dialog); false when that was cancelled.
    bool saveAsTheNameAsks();
    // Writes the poster to `path` (binding it there), or to its own file when empty; false, with
    // the reason shown, when that failed.
    bool writePoster(const QString &path);
    void setCaptionForPoster();
    // Offers the copy a crashed editor left, and opens it when taken.
    void offerRecovery();
    // A recovered poster's work copy goes when the poster is closed or replaced unsaved.
    void dropRecoveredWorkCopy();
    QString renderedWorkFile() const;
    // The document as printing and export lay it out: gone pictures from the poster's copies.
    QString documentForOutput();
    // What runs past the page is cut by printing and export: said, naming it; whether to go on.
    bool acceptCut(const QString &doing);
    // A picture just put in the poster is kept in its container at once.
    void keepPicture(const QString &file);

    Services m_services;
    std::unique_ptr<TKeptPictures> m_kept;
    QStringList m_arguments;
    bool m_initialized = false;
    QColor m_lastColor = Qt::white; // ColorDialog1 opens with the colour last chosen in it
    TRecoverySession *m_recovery;
    TPosterBinding m_binding; // the file "Guardar" writes, and a recovered poster's work copy
};

} // namespace nv::poster
