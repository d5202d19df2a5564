/*
 * Runs the export and check commands, from the arguments typed to the file written.
 * parseExportArguments() turns the arguments into an ExportRequest, and RunExport() loads the
 * poster, makes its pictures reachable and sends the HTML to one of three ends: a PDF on the
 * chosen paper, a PNG or JPEG of a size in pixels, or the list of findings of CheckPoster(). The
 * steps in between throw Error, and RunExport() alone turns it into a message and an exit code.
 * The output goes through WriteExport() once all of its bytes are ready.
 */
#include "poster/outputs/gui/posterexport.h"

#include "common/platform/error.h"
#include "common/platform/paths.h"
#include "poster/core/globals.h"
#include "poster/core/keptpictures.h"
#include "poster/core/muralisfile.h"
#include "poster/outputs/gui/pdfexport.h"
#include "poster/outputs/gui/postercheck.h"
#include "poster/outputs/gui/printposter.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace nv::poster {
namespace {

// PDF sizes are in points, 72 to the inch: A4's 210 mm come to 595.3.
constexpr double kPointsPerMm = 72 / 25.4;

// The page's layout size in logical pixels. CheckPoster() and PosterPdf() use the same two
// figures; if one of them changed alone, a check would measure another layout than the one
// exported.
QSize posterPixels(bool landscape)
{
    return landscape ? QSize(1140, 810) : QSize(810, 1140);
}

QByteArray renderedPage(const QString &html, bool landscape)
{
    const QSize size = posterPixels(landscape);
    const QByteArray page = RenderPosterPage(html, size.width(), size.height());
    // An empty array is the engine's only sign of failure here, and it becomes an Error so that
    // the callers below need not test for it.
    if (page.isEmpty())
        throw Error(QStringLiteral(u"El motor web no ha podido componer la página del póster"));
    return page;
}

// The engine's page as a picture of `size` (the page stretched to it).
QImage pagePicture(const QByteArray &page, QSize size)
{
    // A copy, because QBuffer wants an array it may change. Array and buffer are declared before
    // the document, so they outlive it: the document reads from the buffer while it renders, not
    // only on load.
    QByteArray bytes = page;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    if (doc.pageCount() < 1)
        throw Error(QStringLiteral(u"El motor web no ha podido componer la página del póster"));
    return doc.render(0, size).convertToFormat(QImage::Format_RGB32);
}

// The page's own background colour, as the document sets it (the body's, else the page's; white
// when neither sets one). Asked of the laid-out document: rendering the page to look at it would
// decode every picture on it.
QColor backgroundOf(const QString &html)
{
    const QString colour = InspectPosterPage(html, QStringLiteral(
        "(function () { const clear = c => !c || c === 'transparent' || /rgba\\(.*, 0\\)$/.test(c);"
        " const body = document.body ? getComputedStyle(document.body).backgroundColor : '';"
        " const page = getComputedStyle(document.documentElement).backgroundColor;"
        " return clear(body) ? (clear(page) ? '' : page) : body; })()")).toString();
    // Takes the three numbers out of a computed colour such as "rgb(12, 34, 56)". The script
    // answers an empty text when neither the body nor the page has a colour, which does not match
    // and so gives white; a partly transparent colour loses its alpha.
    static const QRegularExpression rgb(QStringLiteral(R"(rgba?\((\d+),\s*(\d+),\s*(\d+))"));
    const QRegularExpressionMatch m = rgb.match(colour);
    return m.hasMatch() ? QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QColor(Qt::white);
}

std::optional<QSize> parsePixels(const QString &text)
{
    // Five digits at most keep toInt() from overflowing. The limits below do the rest: at 4 bytes
    // a pixel, 16384 x 16384 already takes 1 GiB.
    static const QRegularExpression form(QStringLiteral(R"(^(\d{1,5})[xX](\d{1,5})$)"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QSize size(m.captured(1).toInt(), m.captured(2).toInt());
    // A picture a screen shows, and one the machine can hold.
    if (size.width() < 16 || size.height() < 16 || size.width() > 16384 || size.height() > 16384)
        return std::nullopt;
    return size;
}

} // namespace

void WriteExport(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and puts it in place on commit(), which is reached only
    // after a full write. On any failure before that, the file that was there stays whole.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw Error(QStringLiteral("No se puede escribir %1: %2").arg(displayPath(path), spanishErrorText(out.errorString())));
}

std::optional<QSizeF> paperSizeMm(const QString &text)
{
    static const struct
    {
        const char *name;
        double w, h;
    } series[] = {{"A0", 841, 1189}, {"A1", 594, 841}, {"A2", 420, 594}, {"A3", 297, 420}, {"A4", 210, 297}};
    for (const auto &s : series)
        if (text.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0)
            return QSizeF(s.w, s.h);
    // The unit is required and holds for both numbers, and the decimals take a comma or a point:
    // "84,1x118,9cm" gives 841 x 1189 mm, the same as A0.
    static const QRegularExpression custom(QStringLiteral(R"(^(\d+(?:[.,]\d+)?)[xX](\d+(?:[.,]\d+)?)(cm|mm)$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = custom.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const double unit = m.captured(3).compare(QStringLiteral("cm"), Qt::CaseInsensitive) == 0 ? 10 : 1;
    double w = QString(m.captured(1)).replace(u',', u'.').toDouble() * unit;
    double h = QString(m.captured(2)).replace(u',', u'.').toDouble() * unit;
    // A label, up to a wall (5 m): anything else is a typing slip.
    if (w < 50 || h < 50 || w > 5000 || h > 5000)
        return std::nullopt;
    // Always returned in portrait, so "120x90cm" and "90x120cm" are the same paper; those who use
    // it turn it to the poster's orientation.
    if (w > h)
        std::swap(w, h);
    return QSizeF(w, h);
}

ParsedExport parseExportArguments(const QStringList &arguments)
{
    ParsedExport result;
    // The way out for each error: the request is cleared and the reason set, so a caller never
    // gets both. On success the request is filled just before returning.
    const auto fail = [&](const QString &why) {
        result.request.reset();
        result.error = why;
        return result;
    };
    if (arguments.isEmpty())
        return fail(QStringLiteral(u"falta la orden"));
    ExportRequest r;
    const QString command = arguments.first();
    if (command == u"--export-pdf")
        r.kind = ExportRequest::Kind::Pdf;
    else if (command == u"--export-image")
        r.kind = ExportRequest::Kind::Image;
    else if (command == u"--check")
        r.kind = ExportRequest::Kind::Check;
    else
        return fail(QStringLiteral(u"orden desconocida: %1").arg(command));
    QStringList operands;
    bool pixels = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        // Anything not starting with two dashes is a file name, wherever it stands among the
        // options. The number of names is checked after the loop, since it depends on the command.
        if (!a.startsWith(QStringLiteral("--"))) {
            operands << a;
            continue;
        }
        const bool takesValue = a == u"--paper" || a == u"--bleed" || a == u"--pixels" || a == u"--max-bytes";
        if (takesValue && i + 1 >= arguments.size())
            return fail(QStringLiteral(u"falta el valor de %1").arg(a));
        // The argument that follows is taken whatever it looks like: in "--paper --marks" the
        // paper is "--marks", which then fails as a size.
        const QString value = takesValue ? arguments.at(++i) : QString();
        const bool pdf = r.kind == ExportRequest::Kind::Pdf;
        const bool check = r.kind == ExportRequest::Kind::Check;
        // A check is for paper or for a screen, not both. This test refuses --paper after
        // --pixels, and the one for --pixels refuses the other order; either falls through to the
        // error for an option that does not fit the command.
        if (a == u"--paper" && (pdf || (check && !pixels))) {
            const std::optional<QSizeF> paper = paperSizeMm(value);
            if (!paper)
                return fail(QStringLiteral(u"tamaño de papel no válido: «%1» (A4, A3, A2, A1, A0 o un tamaño como "
                                           u"90x120cm o 841x1189mm)")
                                .arg(value));
            r.paperMm = *paper;
            r.paperGiven = true;
        } else if (a == u"--bleed" && pdf) {
            bool ok = false;
            const double mm = QString(value).replace(u',', u'.').toDouble(&ok);
            if (!ok || mm < 0 || mm > 20)
                return fail(QStringLiteral(u"sangrado no válido: «%1» (milímetros, de 0 a 20)").arg(value));
            r.bleedMm = mm;
        } else if (a == u"--marks" && pdf) {
            r.marks = true;
        } else if (a == u"--pixels" && !pdf && !(check && r.paperGiven)) {
            const std::optional<QSize> size = parsePixels(value);
            if (!size)
                return fail(QStringLiteral(u"tamaño en píxeles no válido: «%1» (como 1080x1920)").arg(value));
            r.pixels = *size;
            pixels = true;
        } else if (a == u"--max-bytes" && r.kind == ExportRequest::Kind::Image) {
            bool ok = false;
            // toLongLong() gives 0 for text that is no number; a limit of 0 is refused as well,
            // since encodePosterPicture() would take it for no limit at all.
            r.maxBytes = value.toLongLong(&ok);
            if (!ok || r.maxBytes <= 0)
                return fail(QStringLiteral(u"tamaño máximo no válido: «%1» (en bytes)").arg(value));
        } else {
            return fail(QStringLiteral(u"opción no válida con %1: %2").arg(command, a));
        }
    }
    // A check writes no file, so it takes the poster alone; a second name is an error, not
    // ignored.
    if (r.kind == ExportRequest::Kind::Check) {
        if (operands.size() != 1)
            return fail(QStringLiteral(u"indique el póster que comprobar"));
        r.poster = operands.at(0);
        result.request = r;
        return result;
    }
    if (operands.size() != 2)
        return fail(QStringLiteral(u"indique el póster y el archivo de salida"));
    r.poster = operands.at(0);
    r.out = operands.at(1);
    if (r.kind == ExportRequest::Kind::Image) {
        if (!pixels)
            return fail(QStringLiteral(u"indique el tamaño de la imagen con --pixels (como 1080x1920)"));
        // The ending chooses the format later, in encodePosterPicture(). Tested here too, so that
        // a wrong name is told before the poster is loaded and rendered.
        const QString ext = QFileInfo(r.out).suffix().toLower();
        if (ext != u"png" && ext != u"jpg" && ext != u"jpeg")
            return fail(QStringLiteral(u"la imagen debe llamarse .png, .jpg o .jpeg: %1").arg(r.out));
    }
    result.request = r;
    return result;
}

QByteArray PosterPdfOnPaper(const QString &html, bool landscape, QSizeF paperMm, double bleedMm, bool marks)
{
    const QByteArray page = renderedPage(html, landscape);
    // Points from here on. The paper arrives in portrait and is turned when the poster is
    // landscape: A4 then measures 841.9 x 595.3, and a bleed of 3 mm is 8.5.
    QSizeF paper = paperMm * kPointsPerMm;
    if (landscape != (paper.width() > paper.height()))
        paper.transpose();
    PosterSheet sheet;
    sheet.paper = paper;
    sheet.area = QRectF(QPointF(0, 0), paper);
    sheet.bleed = bleedMm * kPointsPerMm;
    sheet.marks = marks;
    // Only a bleed needs the colour; without one, the document is not inspected.
    if (sheet.bleed > 0)
        sheet.background = backgroundOf(html);
    return ComposePosterSheets(page, sheet, 1);
}

QImage PosterPicture(const QString &html, bool landscape, QSize pixels)
{
    const QByteArray page = renderedPage(html, landscape);
    // Fitted whole, with its proportion kept, and centred: a portrait poster in 1080 x 1920 takes
    // 1080 x 1520 and leaves 200 pixels above and below. Those bands keep the page's own
    // background, with which the picture was filled first.
    const QSize fitted = posterPixels(landscape).scaled(pixels, Qt::KeepAspectRatio);
    QImage out(pixels, QImage::Format_RGB32);
    out.fill(backgroundOf(html));
    QPainter painter(&out);
    painter.drawImage(QPoint((pixels.width() - fitted.width()) / 2, (pixels.height() - fitted.height()) / 2),
                      pagePicture(page, fitted));
    return out;
}

QByteArray encodePosterPicture(const QImage &picture, const QString &fileName, qint64 maxBytes)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    const auto encode = [&](const char *format, int quality) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.save(&buffer, format, quality))
            throw Error(QStringLiteral(u"No se puede codificar la imagen %1").arg(displayPath(fileName)));
        return bytes;
    };
    if (ext == u"png") {
        // PNG loses nothing and so has no quality to lower: one that is over the limit fails at
        // once, and the message points to JPEG.
        const QByteArray png = encode("PNG", -1);
        if (maxBytes > 0 && png.size() > maxBytes)
            throw Error(QStringLiteral(u"La imagen PNG mide %1 bytes, más de los %2 permitidos; una imagen JPEG "
                                       u"(.jpg) ocupa menos")
                            .arg(png.size())
                            .arg(maxBytes));
        return png;
    }
    if (ext != u"jpg" && ext != u"jpeg")
        throw Error(QStringLiteral(u"La imagen debe llamarse .png, .jpg o .jpeg: %1").arg(displayPath(fileName)));
    // Below this, text on a screen shows the blocks of the compression.
    constexpr int kBest = 92, kLowest = 50;
    QByteArray jpeg;
    // Goes down from 92 in steps of 6 and ends exactly at 50, eight tries at most, and returns the
    // first that fits, which is the best of those tried. Without a limit the first try is
    // returned.
    for (int quality = kBest; quality >= kLowest; quality -= 6) {
        jpeg = encode("JPG", quality);
        if (maxBytes <= 0 || jpeg.size() <= maxBytes)
            return jpeg;
    }
    // `jpeg` still holds the last try, at quality 50, so the size told is what the lowest quality
    // came to.
    throw Error(QStringLiteral(u"La imagen no cabe en %1 bytes ni con la menor calidad aceptable (mide %2 bytes): "
                               u"elija menos píxeles o un límite mayor")
                    .arg(maxBytes)
                    .arg(jpeg.size()));
}

int RunExport(const ExportRequest &request, QTextStream &errors, QTextStream *report)
{
    const bool pdf = request.kind == ExportRequest::Kind::Pdf;
    const bool check = request.kind == ExportRequest::Kind::Check;
    try {
        // Has to come before the comparison with the output: canonicalFilePath() is empty for a
        // file that is not there. It also resolves links and relative parts, so the poster is
        // recognised under another spelling of its path.
        if (!QFileInfo(request.poster).isFile())
            throw Error(QStringLiteral(u"No se encuentra el póster %1").arg(displayPath(request.poster)));
        // The poster is only read: never written over by its own export.
        if (!check && QFileInfo(request.out).exists() &&
            QFileInfo(request.out).canonicalFilePath() == QFileInfo(request.poster).canonicalFilePath())
            throw Error(QStringLiteral(u"el archivo de salida es el propio póster"));
        TMuralisFile file;
        file.LoadFromFile(request.poster);
        // Paths made in another installation, as opening it would mend them.
        file.RelocateToInstallation(AppPath());
        // The charts' pictures are shown from a folder of the export's own: it writes nothing but
        // its output (opening the poster would put them in the user's folder).
        QTemporaryDir pictures;
        // The HTML will point into this folder, so it has to last until the page is rendered; it
        // is deleted with its contents when the block ends, also after an error.
        if (!pictures.isValid())
            throw Error(QStringLiteral(u"No se puede crear una carpeta temporal: %1")
                            .arg(spanishErrorText(pictures.errorString())));
        file.ExtractFiles(QStringLiteral("*.png"), pictures.path());
        // Pictures whose files are not here, from the poster's own copies.
        const TKeptPictures kept(file);
        // The inner call goes first and lists the folder, so the pictures must have been extracted
        // by now. Only references to files found there are changed; the others keep their path,
        // and the poster's own copies are tried for them.
        const QString html =
            kept.withCopies(ShownFromFolder(file.HtmlEditor, AppPath() + QStringLiteral("Usuario"), pictures.path()));
        const bool landscape = !file.Settings.isVertical();
        // Exported all the same, as printing does; said, so that nobody is surprised by an empty box.
        if (!check && !kept.missing().isEmpty())
            errors << QStringLiteral(u"Muralis: aviso: no se encuentran estas imágenes de %1: %2")
                          .arg(displayPath(request.poster), kept.missing().join(QStringLiteral(", ")))
                   << Qt::endl;
        // No warning about missing pictures was given above for a check, because CheckPoster()
        // reports those that do not load among its findings.
        if (check) {
            CheckTarget target;
            target.paperMm = request.paperMm;
            target.pixels = request.pixels;
            const QStringList findings = CheckPoster(html, landscape, target);
            // The report is optional: without one the findings are not shown, but the exit code
            // still tells of them. It is 0 for none, 4 for some and 1 for a check that could not
            // be made.
            if (report)
                for (const QString &line : findings)
                    *report << line << Qt::endl;
            return findings.isEmpty() ? 0 : 4;
        }
        // The poster is rendered and encoded before WriteExport() starts, so a failure in any of
        // that leaves the output file untouched.
        WriteExport(request.out, pdf ? PosterPdfOnPaper(html, landscape, request.paperMm, request.bleedMm, request.marks)
                                    : encodePosterPicture(PosterPicture(html, landscape, request.pixels), request.out,
                                                          request.maxBytes));
        return 0;
    } catch (const Error &e) {
        // The reason is the same text in both cases; only the opening differs, as a check has no
        // output format to name.
        if (check)
            errors << QStringLiteral(u"Muralis: no se ha comprobado %1: %2").arg(displayPath(request.poster), e.message())
                   << Qt::endl;
        else
            errors << QStringLiteral(u"Muralis: no se ha exportado %1 a %2: %3")
                          .arg(displayPath(request.poster), pdf ? QStringLiteral("PDF") : QStringLiteral("imagen"),
                               e.message())
                   << Qt::endl;
        return 1;
    }
}

} // namespace nv::poster
