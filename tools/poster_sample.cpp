// Makes the sample poster of the poster editor's installation, with two charts and pictures:
//   nv_poster_sample <installation folder>
// The charts go to Usuario\ (chart file and picture) and into the poster's container, as the
// editor puts them; the poster names its pictures by their full paths in an installation elsewhere.
// Its group photograph exists only as the copy the container keeps (the author's file is not here).
#include "common/platform/error.h"
#include "poster/core/keptpictures.h"
#include "poster/core/muralisfile.h"
#include "poster/core/ziparchive.h"
#include "common/platform/paths.h"
#include "poster/outputs/gui/chart.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <cstdio>

using namespace nv::poster;

namespace {

// The results paragraph in main quotes these numbers: the first series falls from 8.4 to 6.9,
// which is 1.5, and the second from 8.5 to 8.0, which is 0.5. Change the series and that text
// together.
ChartData barChart()
{
    ChartData d;
    d.title = QStringLiteral(u"Control glucémico a los 6 meses");
    d.bottomAxisTitle = QStringLiteral("Mes");
    d.leftAxisTitle = QStringLiteral("HbA1c (%)");
    d.legendAlignment = LegendAlignment::Bottom;
    d.view3D = true;
    d.series << ChartSeries{QStringLiteral("Serie1"), QStringLiteral("Intervención"), SeriesType::Bar,
                            seriesColor(3), {8.4, 8.0, 7.6, 7.3, 7.1, 6.9}};
    d.series << ChartSeries{QStringLiteral("Serie2"), QStringLiteral("Control"), SeriesType::Bar, seriesColor(0),
                            {8.5, 8.4, 8.3, 8.1, 8.2, 8.0}};
    return d;
}

// The slices add up to 34 + 58 + 71 + 29 = 192, the number of patients the methods paragraph in
// main gives, so a changed slice needs the text changed too.
ChartData pieChart()
{
    ChartData d;
    d.title = QStringLiteral(u"Pacientes por grupo de edad");
    d.legendAlignment = LegendAlignment::Right;
    d.view3D = true;
    d.gradientVisible = true;
    d.gradientStart = Qt::white;
    d.gradientEnd = QColor(220, 230, 245);
    d.series << ChartSeries{QStringLiteral("Serie1"), QStringLiteral("Edad"), SeriesType::Pie, seriesColor(1),
                            {34, 58, 71, 29}};
    return d;
}

// A group session, drawn: people around a table.
QImage groupPhoto()
{
    // 256 by 192 has the same 4:3 shape as the 128 by 96 at which the page shows it, so the
    // picture is halved without distortion.
    QImage img(256, 192, QImage::Format_RGB32);
    img.fill(QColor(236, 228, 210));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 110, 70));
    p.drawEllipse(QRectF(58, 96, 140, 56));
    const QColor shirts[] = {QColor(40, 90, 160), QColor(180, 60, 60), QColor(60, 140, 90), QColor(200, 150, 40),
                             QColor(110, 70, 150)};
    // Centres fall at x = 34, 81, 128, 175 and 222, symmetric about the middle of the picture. The
    // figures are painted after the table, so the middle shirts, which reach y = 110, overlap its
    // upper edge. The bound must not exceed the number of shirts.
    for (int i = 0; i < 5; ++i) {
        const double x = 34 + i * 47;
        p.setBrush(shirts[i]);
        p.drawRoundedRect(QRectF(x - 16, 70, 32, 40), 10, 10);
        p.setBrush(QColor(230, 190, 160));
        p.drawEllipse(QRectF(x - 11, 44, 22, 24));
    }
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen while QApplication is being built, so the variable has to be
    // set before it. A value set by the caller is kept; otherwise the charts are drawn with no
    // display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Tested after QApplication, which takes the options Qt itself knows out of argc and argv, so
    // they do not count here. Wrong usage exits with 2, a failed step with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: nv_poster_sample <installation folder>\n");
        return 2;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // The installation folder as the editor spells it.
    const QString app_path = root + u'\\';
    try {
        QDir().mkpath(root + QStringLiteral("/Usuario"));
        // The names tie three places together: the files written here, the chart() calls that
        // refer to them in the page and the loop that adds them to the container.
        const std::pair<const char *, ChartData> charts[] = {{"1001", barChart()}, {"1002", pieChart()}};
        for (const auto &[name, chart] : charts) {
            const QString base = app_path + QStringLiteral("Usuario\\") + QLatin1String(name);
            saveChartFile(chart, base + QStringLiteral(".tee"));
            savePng(renderChart(chart, QSize(373, 340), 3), base + QStringLiteral(".PNG"));
        }
        TMuralisFile poster;
        poster.LoadFromTemplate(app_path + QStringLiteral("TEMAS\\VERTICAL\\Clasico\\Clasico.mut"),
                                app_path + QStringLiteral("Ejemplo.muf"));
        poster.Titulo = QStringLiteral(u"Educación grupal y control de la diabetes tipo 2");
        poster.Autores = QStringLiteral(u"L. Ortega, M. Sánchez, J. Pérez<br>Servicio de Endocrinología");
        const QString theme = app_path + QStringLiteral("TEMAS\\VERTICAL\\Clasico\\");
        auto chart = [&](const char *name) {
            return QStringLiteral("<IMG class=imagen_tabla width=200 height=182 src=\"%1Usuario\\%2.png\" id=MUCHART "
                                  "name=%2.png>")
                .arg(app_path, QLatin1String(name));
        };
        auto picture = [&](const QString &path, int size) {
            return QStringLiteral("<IMG class=imagen_tabla width=%2 height=%2 src=\"%1\">").arg(path).arg(size);
        };
        // One arg call fills the six markers, so inserted text is not searched for further markers
        // and a percent sign in the title stays as it is. %4 takes the clip art and the
        // photograph, %5 the pie chart and %6 the bar chart. The photograph is drawn further down;
        // only its name is written here.
        poster.HtmlEditor =
            QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html><head>"
                           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
                           "<title>Póster</title><link rel=\"stylesheet\" type=\"text/css\" href=\"%1estilo.css\">"
                           "</head><body><div class=\"cabecera\"><img src=\"%1logo.jpg\" width=\"90\" height=\"90\">"
                           "<h1>%2</h1><div class=\"autores\">%3</div></div><div class=\"cuerpo\">"
                           "<div class=\"apartado\"><h2>Introducción</h2><p>La educación en grupo mejora el "
                           "autocuidado. Medimos su efecto sobre la HbA1c a los seis meses.</p>%4</div>"
                           "<div class=\"apartado\"><h2>Material y métodos</h2><p>Ensayo con 192 pacientes "
                           "asignados a educación grupal o a la consulta habitual.</p>%5</div>"
                           "<div class=\"apartado\"><h2>Resultados</h2><p>La HbA1c bajó 1,5 puntos con la "
                           "intervención y 0,5 en el grupo control.</p><p>%6</p></div>"
                           "<div class=\"apartado\"><h2>Conclusiones</h2><ul><li>La educación grupal mejora el "
                           "control.</li><li>El efecto se mantiene a los seis meses.</li></ul></div></div>"
                           "</body></html>")
                .arg(theme, poster.Titulo, poster.Autores,
                     picture(app_path + QStringLiteral("CLIPART\\corazon.jpg"), 96) +
                         QStringLiteral("<IMG class=imagen_tabla width=128 height=96 src=\"%1Usuario\\grupo.jpg\">")
                             .arg(app_path),
                     chart("1002"), chart("1001"));
        // Spelled as made on another machine's installation: every editor that opens it moves those
        // paths below its own folder (and the build's folder never travels with the poster).
        const QString elsewhere = QStringLiteral("C:\\Archivos de programa\\Muralis\\");
        poster.Settings.setTemplatePath(elsewhere + poster.Settings.TemplatePath().mid(app_path.size()));
        poster.Settings.setCssPath(elsewhere + poster.Settings.CssPath().mid(app_path.size()));
        // Works on the whole page because its paths were all built from app_path and share its
        // exact spelling, the style sheet and logo included.
        poster.HtmlEditor.replace(app_path, elsewhere);
        // The settings and the page must have their final values by now, as nothing below calls
        // Save again.
        poster.Save();
        for (const char *name : {"1001", "1002"}) {
            const QString base = app_path + QStringLiteral("Usuario\\") + QLatin1String(name);
            // A false result from either call is turned into an exception, which the handler at
            // the end of main reports before it returns 1.
            if (!poster.AddFile(base + QStringLiteral(".tee")) || !poster.AddFile(base + QStringLiteral(".png")))
                throw nv::Error(QStringLiteral("cannot add the chart %1").arg(QLatin1String(name)));
        }
        // The photograph travels in the container, named as on the author's machine.
        const QString photo = nv::paths::resolve(app_path + QStringLiteral("Usuario\\grupo.jpg"));
        // The picture has to be on disk before keep is called, since keep is given only its path.
        // If saving fails, keep is not tried.
        if (!groupPhoto().save(photo, "JPG", 90) || !keptpictures::keep(poster, photo))
            throw nv::Error(QStringLiteral("cannot keep the group photograph"));
        {
            // The index holds the path the photograph had here. It is rewritten to the one the
            // page now names, so that both spell the picture alike. The replacement compares UTF-8
            // bytes and changes nothing when the path does not occur, so photo must be the same
            // string that was passed to keep.
            ZipArchive archive(nv::paths::resolve(poster.FileName()), ZipArchive::Mode::Update);
            const QString index = QLatin1String(keptpictures::kIndex);
            QByteArray text = archive.read(index);
            text.replace(photo.toUtf8(), (elsewhere + QStringLiteral("Usuario\\grupo.jpg")).toUtf8());
            archive.add(index, text);
            archive.close();
        }
        // The file was needed only until the container had its copy.
        QFile::remove(photo);
    } catch (const nv::Error &e) {
        std::fprintf(stderr, "nv_poster_sample: %s\n", e.what());
        return 1;
    }
    return 0;
}
