#pragma once

#include "common/platform/gui/prompts.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTimer;

namespace nv::poster {

// "Exportar...": the poster for a print shop (a PDF of a paper, with bleed and crop marks) or for
// a congress's screens (a picture of exact pixels within a size limit), with a preview and what
// would come out badly at that size, checked before anything is written.
class TdlgExportar final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TdlgExportar)

public:
    TdlgExportar(const QString &html, bool landscape, const QString &posterFile, QWidget *parent = nullptr);

    QComboBox *cmbDestino;  // 0 the print shop's PDF, 1 a picture for screens
    QStackedWidget *opciones;
    QComboBox *cmbPapel;
    QDoubleSpinBox *spnSangrado;
    QCheckBox *chkMarcas;
    QSpinBox *spnAncho, *spnAlto;
    QDoubleSpinBox *spnMaximo; // MB; 0 for no limit
    QLabel *imgVista;
    QListWidget *lstAvisos;
    QPushButton *btnExportar, *btnCerrar;

    // Where to write and what to say; given by tests.
    Prompts *prompts = &Prompts::system();

    // Looks at the poster for the choices now made: the preview and the findings.
    void refresh();
    // Writes the export where the author says; true when it was written.
    bool btnExportarClick();

private:
    // Where to write: empty when cancelled.
    QString askFile(const QString &proposed, const QString &filter);
    void messageBox(const QString &text);
    QString m_html;
    bool m_landscape;
    QString m_posterFile;
    QTimer *m_pending;
    bool m_busy = false;
};

// Shows "Exportar..." for the poster being edited.
void ShowExportDialog(QWidget *parent, const QString &html, bool landscape, const QString &posterFile);

} // namespace nv::poster
