#pragma once

#include "common/platform/gui/prompts.h"

#include "poster/outputs/gui/chart.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>
#include <optional>

class QAction;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QToolBar;

namespace nv::poster {

// The data grid's model: a column per series, a row per value, and one empty row to add to.
class ChartGridModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChartGridModel)

public:
    // The series' colour, in the column headers.
    static constexpr int SeriesColorRole = Qt::UserRole + 1;

    explicit ChartGridModel(TChartView *chart, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A number with "," or "." as decimal mark; an empty last value removes it.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    TChartView *m_chart;
    bool m_own = false;
};

// The chart assistant.
class TdlgGrafico final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TdlgGrafico)

public:
    explicit TdlgGrafico(QWidget *parent = nullptr);
    ~TdlgGrafico() override;

    TChartView *grafico;
    QToolBar *barra;
    QAction *tbNormal, *tbRotar, *tbMover, *tbZoom, *tbProfundidad, *tbImprimir, *tbCopiar, *tbGuardar, *tbEditar,
        *tb3D;
    QTableView *tabladatos;
    ChartGridModel *datos;
    QPushButton *btnInsertarSerie, *btnBorrarSerie, *btnImportar, *btnFinalizar, *btnCancelar;
    QTabWidget *paginas;
    QWidget *tabOpciones, *tabTipo, *tabColores;
    QLineEdit *edtTitulo, *edtEjeX, *edtEjeY;
    QListWidget *chkOpciones;
    QGroupBox *rdbLeyenda, *rdgEstilo;
    QButtonGroup *leyendaGrupo, *estiloGrupo;
    QListWidget *lstbSeries, *galeriaGrafico;
    QPushButton *suiButton1, *suiButton2, *suiButton3, *suiButton4;
    QComboBox *cmbTipoDegradado;

    // What the dialog asks of the user; given by tests.
    Prompts *prompts = &Prompts::system();

    void LoadChart(const QString &base);
    void ShowOptions();
    void ApplyOptions();
    // Writes the chart file and its picture at three times the size on screen.
    void SaveChart(const QString &base);

    void rdgEstiloClick();
    void edtTituloChange();
    void edtEjeXChange();
    void edtEjeYChange();
    void chkOpcionesClickCheck();
    void rdbLeyendaClick();
    void btnInsertarSerieClick();
    void btnBorrarSerieClick();
    void btnFinalizarClick();
    void lstbSeriesClick();
    void lstbSeriesDblClickSeries();
    void galeriaGraficoChangeChart();
    void suiButton1Click();
    void suiButton2Click();
    void suiButton3Click();
    void suiButton4Click();
    void cmbTipoDegradadoChange();

    bool galleryIs3D() const { return m_gallery3D; }
    int gallerySeries() const { return m_gallerySeries; }
    // The row of the series list that is selected, -1 for none.
    int selectedSeries() const;

private:
    QColor dlgColor(const QColor &initial);            // invalid when cancelled
    QString dlgAbrirImagen();                          // empty when cancelled
    bool confirmDelete(const QString &series);         // the series list's question
    std::optional<QString> askTitle(const QString &title); // the rename prompt
    void showError(const QString &message);
    void buildOptionsPage();
    void buildTypePage();
    void buildColoursPage();
    void buildToolBar();
    void fillGallery();
    // "Desde..." and "Hasta...": one end of the gradient, which then shows instead of a picture.
    void chooseGradientColour(QColor ChartData::*end);
    void refreshSeriesList();
    void printChart();
    void saveChartAs();

    bool m_gallery3D = false;
    int m_gallerySeries = -1;
    bool m_showing = false;
};

// Opens the chart assistant on `base` (its ".tee", when there is one). On "Aceptar" writes
// base.tee and base.PNG and answers base; on "Cancelar" writes nothing and answers empty.
// A chart file that cannot be read raises nv::Error before the dialog shows.
// `run` shows the dialog; by default modally.
QString EditChart(const QString &base, QWidget *parent = nullptr,
                  const std::function<int(TdlgGrafico &)> &run = {});

} // namespace nv::poster
