#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

namespace nv::poster {

// What a command line without a window asks for:
//   --export-pdf POSTER OUT.pdf [--paper A4|A3|A2|A1|A0|WxHcm|WxHmm] [--bleed MM] [--marks]
//   --export-image POSTER OUT.png|OUT.jpg --pixels WxH [--max-bytes N]
//   --check POSTER [--paper ...|--pixels WxH]
struct ExportRequest
{
    enum class Kind { Pdf, Image, Check } kind = Kind::Pdf;
    QString poster;
    QString out;
    QSizeF paperMm{210, 297}; // portrait; turned to the poster's orientation
    bool paperGiven = false;
    double bleedMm = 0;
    bool marks = false;
    QSize pixels;
    qint64 maxBytes = 0;
};

// The request, or the reason in Spanish why the arguments (after the program's name) are not one.
struct ParsedExport
{
    std::optional<ExportRequest> request;
    QString error;
};
ParsedExport parseExportArguments(const QStringList &arguments);

// A paper by its name (A0 to A4) or its size ("90x120cm", "841x1189mm"), portrait, in millimetres.
std::optional<QSizeF> paperSizeMm(const QString &text);

// The poster as one vector page of exactly the paper given (its sides turned to the poster's
// orientation), laid out as printing lays it out and stretched over it; text stays text and
// pictures keep their resolution. With a bleed, the page's background runs that far past the trim
// (TrimBox the paper, BleedBox the paper and the bleed); marks add crop marks outside the bleed.
QByteArray PosterPdfOnPaper(const QString &html, bool landscape, QSizeF paperMm, double bleedMm, bool marks);

// The poster as a picture of exactly `pixels`: its page fitted inside and centred, the rest in the
// page's background colour.
QImage PosterPicture(const QString &html, bool landscape, QSize pixels);

// The picture as PNG or JPEG, by the file's extension. With `maxBytes`, a JPEG's quality is
// lowered (never its size) until it fits; an error in Spanish when even the lowest acceptable
// quality does not, or for another extension.
QByteArray encodePosterPicture(const QImage &picture, const QString &fileName, qint64 maxBytes);

// Writes an export whole or not at all (a file of that name is replaced only once the new one is
// complete); an error naming the file otherwise.
void WriteExport(const QString &path, const QByteArray &bytes);

// Runs the request: writes the output and answers 0, or 1 with the reason in Spanish on `errors`
// and nothing written. A check writes its findings on `report`, one a line, and answers 0 without
// any, 4 with some. The poster file is only read.
int RunExport(const ExportRequest &request, QTextStream &errors, QTextStream *report = nullptr);

} // namespace nv::poster
