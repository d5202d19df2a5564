/*
 * Turns a statistical chart into indented JSON text and back, and encodes finished pictures as
 * PNG. Loading goes from disk through a size check to the JSON parser, then a small reader class
 * checks each value it fetches and throws an error naming the source at the first bad one. A
 * missing key keeps the default of a freshly made chart, so sparse files load too. Enum values
 * travel as names, looked up in tables that both directions share. Both kinds of output file are
 * written to a temporary file that takes the target's place only once everything has succeeded.
 */
#include "poster/outputs/chartfile.h"

#include "common/platform/error.h"
#include "common/platform/paths.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cmath>

#include <png.h>

namespace nv::poster {

namespace {

constexpr const char *kFormat = "nv-chart";
// Compared for equality on reading, so raising it makes files written with the old number fail to
// load.
constexpr int kVersion = 1;
// Bounds the JSON text in bytes, including the base 64 of the background picture.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;
constexpr int kMaxSeries = 1000;
// Counted over all series together, not for each one.
constexpr qsizetype kMaxValues = 1000000;

// Indexed by SeriesType when writing, and the index found is cast back when reading: the order
// must follow the enum. The words themselves are stored in files, so changing one makes existing
// files fail to load.
const char *const kTypeNames[] = {"area", "bar", "horizArea", "horizBar", "line", "horizLine", "pie", "point"};
// Same rule as kTypeNames, for GradientDirection.
const char *const kGradientNames[] = {"topBottom",  "bottomTop",   "leftRight",      "rightLeft",
                                      "fromCenter", "fromTopLeft", "fromBottomLeft", "radial"};
// Same rule as kTypeNames, for LegendAlignment.
const char *const kLegendNames[] = {"left", "right", "top", "bottom"};

// The array is taken by reference so that N comes from the table itself and the search cannot run
// past its end. The match is case-sensitive; an unknown name gives -1.
template <std::size_t N>
int indexOf(const char *const (&names)[N], const QString &name)
{
    for (std::size_t i = 0; i < N; ++i)
        if (name == QLatin1String(names[i]))
            return int(i);
    return -1;
}

// Opaque colours take the short form: (220, 40, 40) becomes "#dc2828". With alpha 128 the alpha
// goes first, "#80dc2828". Reader::color accepts both lengths.
QString colorText(const QColor &c)
{
    return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

// Reads one chart file; each helper raises the file's error with what it found wrong.
class Reader
{
public:
    // The source only serves to name the file in error messages; nothing is opened through it.
    explicit Reader(QString source) : m_source(std::move(source)) {}

    // Being noreturn lets the readers below test for the bad case, call this, and carry on with a
    // value known to be good.
    [[noreturn]] void fail(const QString &what) const
    {
        throw Error(QStringLiteral(u"El archivo de gráfico %1 no se puede leer: %2").arg(m_source, what));
    }
    // A missing key gives an empty object, so every read inside it finds nothing in turn and takes
    // its fallback. A JSON null is not a missing key: it fails here, as in the other readers.
    QJsonObject object(const QJsonObject &o, const char *key) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return {};
        if (!v.isObject())
            fail(QStringLiteral(u"«%1» no es un objeto").arg(QLatin1String(key)));
        return v.toObject();
    }
    QString text(const QJsonObject &o, const char *key, const QString &fallback = {}) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return fallback;
        if (!v.isString())
            fail(QStringLiteral(u"«%1» no es un texto").arg(QLatin1String(key)));
        return v.toString();
    }
    bool flag(const QJsonObject &o, const char *key, bool fallback) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return fallback;
        if (!v.isBool())
            fail(QStringLiteral(u"«%1» no es verdadero ni falso").arg(QLatin1String(key)));
        return v.toBool();
    }
    // Both bounds are inclusive. With 0 to 90, the number 45 passes while 45.5, 91 and the text
    // "45" all fail.
    int integer(const QJsonObject &o, const char *key, int fallback, int low, int high) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return fallback;
        // Anything but a number becomes NaN here. The range test comes before the cast, so the
        // double always fits an int by then.
        const double d = v.toDouble(std::nan(""));
        if (!v.isDouble() || d != std::floor(d) || d < low || d > high)
            fail(QStringLiteral(u"«%1» no es un entero entre %2 y %3").arg(QLatin1String(key)).arg(low).arg(high));
        return int(d);
    }
    QColor color(const QJsonObject &o, const char *key, const QColor &fallback) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return fallback;
        // "#rgb", "#rrggbb" or "#aarrggbb": the longer forms the toolkit also reads (16 bits a
        // channel) would not come back the same.
        const QColor c = QColor::fromString(v.toString());
        // Length without the "#". A value that is not a string reads as empty text and gives -1,
        // which the test below rejects; a colour name such as "red" fails for want of the "#".
        const qsizetype digits = v.toString().size() - 1;
        if (!v.isString() || !v.toString().startsWith(u'#') || (digits != 3 && digits != 6 && digits != 8) ||
            !c.isValid())
            fail(QStringLiteral(u"«%1» no es un color").arg(QLatin1String(key)));
        return c;
    }
    // Returns the position in the table, which the caller casts to its enum. The fallback comes
    // back as it is, without a look at the table.
    template <std::size_t N>
    int name(const QJsonObject &o, const char *key, int fallback, const char *const (&names)[N]) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return fallback;
        const int i = indexOf(names, v.toString());
        if (!v.isString() || i < 0)
            fail(QStringLiteral(u"«%1» tiene un valor desconocido").arg(QLatin1String(key)));
        return i;
    }

private:
    QString m_source;
};

} // namespace

// Pictures are compared in one common pixel format, because the same pixels may be held in another
// format after a trip through PNG. Two charts without a picture compare equal there.
bool ChartData::operator==(const ChartData &o) const
{
    return title == o.title && bottomAxisTitle == o.bottomAxisTitle && leftAxisTitle == o.leftAxisTitle &&
           bottomAxisTitleVisible == o.bottomAxisTitleVisible && leftAxisTitleVisible == o.leftAxisTitleVisible &&
           legendVisible == o.legendVisible && leftGrid == o.leftGrid && bottomGrid == o.bottomGrid &&
           leftMinorGrid == o.leftMinorGrid && bottomMinorGrid == o.bottomMinorGrid &&
           legendAlignment == o.legendAlignment && view3D == o.view3D && depth == o.depth && rotation == o.rotation &&
           backColor == o.backColor &&
           backPicture.convertToFormat(QImage::Format_ARGB32) == o.backPicture.convertToFormat(QImage::Format_ARGB32) &&
           gradientVisible == o.gradientVisible && gradientStart == o.gradientStart && gradientEnd == o.gradientEnd &&
           gradientDirection == o.gradientDirection && series == o.series;
}

ChartSeries ChartData::newSeries() const
{
    // Highest number in use, not the first gap: with "Serie1" and "Serie4" the new one is
    // "Serie5". A name such as "SerieX" counts as 0, so it does not disturb the numbering.
    int last = 0;
    for (const ChartSeries &s : series)
        if (s.name.startsWith(QStringLiteral("Serie")))
            last = std::max(last, s.name.mid(5).toInt());
    ChartSeries s;
    s.name = QStringLiteral("Serie%1").arg(last + 1);
    // The count of existing series is the 0-based index the new one would get when appended.
    s.color = seriesColor(int(series.size()));
    return s;
}

// Ten colours, then they repeat: index 12 gives the same as 2. The absolute value keeps a negative
// index inside the table.
QColor seriesColor(int index)
{
    static const QColor palette[] = {QColor(220, 40, 40),  QColor(40, 150, 60),  QColor(240, 190, 30),
                                     QColor(40, 80, 200),  QColor(240, 130, 30), QColor(30, 150, 150),
                                     QColor(190, 50, 170), QColor(128, 128, 128), QColor(20, 30, 110),
                                     QColor(128, 20, 20)};
    return palette[std::abs(index) % std::size(palette)];
}

// A random walk: it starts between 200 and 799, moves by -100 to 100 at each step and stops at 0
// on the way down. A count of 0 gives an empty list. The generator belongs to the caller, so a
// fixed seed repeats the values.
QList<double> sampleValues(int count, QRandomGenerator &random)
{
    QList<double> values;
    double v = 200 + random.bounded(600);
    for (int i = 0; i < count; ++i) {
        values << v;
        v = std::max(0.0, v + random.bounded(201) - 100);
    }
    return values;
}

QByteArray chartToText(const ChartData &d)
{
    // Both axes share one layout in the file, so chartFromText reads them with the same four keys.
    auto axis = [](const QString &title, bool titleVisible, bool grid, bool minor) {
        return QJsonObject{{QStringLiteral("title"), title}, {QStringLiteral("titleVisible"), titleVisible}, {QStringLiteral("grid"), grid}, {QStringLiteral("minorGrid"), minor}};
    };
    QJsonObject gradient{{QStringLiteral("visible"), d.gradientVisible},
                         {QStringLiteral("start"), colorText(d.gradientStart)},
                         {QStringLiteral("end"), colorText(d.gradientEnd)},
                         {QStringLiteral("direction"), QLatin1String(kGradientNames[int(d.gradientDirection)])}};
    QJsonObject background{{QStringLiteral("color"), colorText(d.backColor)}, {QStringLiteral("gradient"), gradient}};
    // Without a picture the key is left out; reading then finds empty text and leaves the picture
    // null.
    if (!d.backPicture.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        d.backPicture.save(&buffer, "PNG");
        background.insert(QStringLiteral("picture"), QString::fromLatin1(png.toBase64()));
    }
    QJsonArray series;
    for (const ChartSeries &s : d.series) {
        QJsonArray values;
        for (double v : s.values)
            values.append(v);
        series.append(QJsonObject{{QStringLiteral("name"), s.name},
                                  {QStringLiteral("title"), s.title},
                                  {QStringLiteral("type"), QLatin1String(kTypeNames[int(s.type)])},
                                  {QStringLiteral("color"), colorText(s.color)},
                                  {QStringLiteral("values"), values}});
    }
    // QJsonObject keeps its keys sorted, so the order written here does not show in the file. The
    // keys must match those chartFromText asks for, since a misspelt one would silently load as a
    // default.
    const QJsonObject root{
        {QStringLiteral("format"), QLatin1String(kFormat)},
        {QStringLiteral("version"), kVersion},
        {QStringLiteral("title"), d.title},
        {QStringLiteral("bottomAxis"), axis(d.bottomAxisTitle, d.bottomAxisTitleVisible, d.bottomGrid, d.bottomMinorGrid)},
        {QStringLiteral("leftAxis"), axis(d.leftAxisTitle, d.leftAxisTitleVisible, d.leftGrid, d.leftMinorGrid)},
        {QStringLiteral("legend"), QJsonObject{{QStringLiteral("visible"), d.legendVisible}, {QStringLiteral("alignment"), QLatin1String(kLegendNames[int(d.legendAlignment)])}}},
        {QStringLiteral("view3D"), d.view3D},
        {QStringLiteral("depth"), d.depth},
        {QStringLiteral("rotation"), d.rotation},
        {QStringLiteral("background"), background},
        {QStringLiteral("series"), series}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

ChartData chartFromText(const QByteArray &text, const QString &source)
{
    const Reader r(source);
    // Repeats the limit loadChartFile applies, for text that reaches this function by another way.
    if (text.size() > kMaxFileSize)
        r.fail(QStringLiteral(u"es demasiado grande"));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        r.fail(QStringLiteral(u"%1 (posición %2)").arg(error.errorString()).arg(error.offset));
    // A document that holds an array gives an empty object here; the isObject test below turns
    // that into an error.
    const QJsonObject root = doc.object();
    if (!doc.isObject() || root.value(QStringLiteral("format")).toString() != QLatin1String(kFormat))
        r.fail(QStringLiteral(u"no es un archivo de gráfico"));
    const QJsonValue version = root.value(QStringLiteral("version"));
    if (!version.isDouble() || version.toDouble() != kVersion)
        r.fail(QStringLiteral(u"la versión %1 no está admitida").arg(version.toVariant().toString()));

    // Starts with the defaults of ChartData, and most reads below pass the field's present value
    // as the fallback.
    ChartData d;
    d.title = r.text(root, "title");
    const QJsonObject bottom = r.object(root, "bottomAxis");
    d.bottomAxisTitle = r.text(bottom, "title");
    d.bottomAxisTitleVisible = r.flag(bottom, "titleVisible", d.bottomAxisTitleVisible);
    d.bottomGrid = r.flag(bottom, "grid", d.bottomGrid);
    d.bottomMinorGrid = r.flag(bottom, "minorGrid", d.bottomMinorGrid);
    const QJsonObject left = r.object(root, "leftAxis");
    d.leftAxisTitle = r.text(left, "title");
    d.leftAxisTitleVisible = r.flag(left, "titleVisible", d.leftAxisTitleVisible);
    d.leftGrid = r.flag(left, "grid", d.leftGrid);
    d.leftMinorGrid = r.flag(left, "minorGrid", d.leftMinorGrid);
    const QJsonObject legend = r.object(root, "legend");
    d.legendVisible = r.flag(legend, "visible", d.legendVisible);
    // The cast cannot leave the enum: name() returns either a position in the table or the default
    // passed in.
    d.legendAlignment = LegendAlignment(r.name(legend, "alignment", int(d.legendAlignment), kLegendNames));
    d.view3D = r.flag(root, "view3D", d.view3D);
    // The same limits as TChartView sets when depth and rotation are dragged with the mouse.
    d.depth = r.integer(root, "depth", d.depth, 0, 100);
    d.rotation = r.integer(root, "rotation", d.rotation, 0, 90);
    const QJsonObject background = r.object(root, "background");
    d.backColor = r.color(background, "color", d.backColor);
    // Missing or empty text means no picture. Text that is there must decode to a PNG, or the
    // whole file is refused.
    const QString picture = r.text(background, "picture");
    if (!picture.isEmpty() && !d.backPicture.loadFromData(QByteArray::fromBase64(picture.toLatin1()), "PNG"))
        r.fail(QStringLiteral(u"la imagen de fondo está dañada"));
    const QJsonObject gradient = r.object(background, "gradient");
    d.gradientVisible = r.flag(gradient, "visible", d.gradientVisible);
    d.gradientStart = r.color(gradient, "start", d.gradientStart);
    d.gradientEnd = r.color(gradient, "end", d.gradientEnd);
    d.gradientDirection = GradientDirection(r.name(gradient, "direction", int(d.gradientDirection), kGradientNames));

    const QJsonValue list = root.value(QStringLiteral("series"));
    if (!list.isUndefined() && !list.isArray())
        r.fail(QStringLiteral(u"«series» no es una lista"));
    const QJsonArray series = list.toArray();
    if (series.size() > kMaxSeries)
        r.fail(QStringLiteral(u"tiene más de %1 series").arg(kMaxSeries));
    // Running sum over the series, checked before the values of each one are copied: two series of
    // 600000 values fail at the second.
    qsizetype total = 0;
    for (const QJsonValue &item : series) {
        if (!item.isObject())
            r.fail(QStringLiteral(u"una serie no es un objeto"));
        const QJsonObject o = item.toObject();
        ChartSeries s;
        s.name = r.text(o, "name");
        s.title = r.text(o, "title");
        s.type = SeriesType(r.name(o, "type", int(s.type), kTypeNames));
        // The series is not in the list yet, so the list's size is its own index: the third series
        // without a colour gets palette entry 2.
        s.color = r.color(o, "color", seriesColor(int(d.series.size())));
        const QJsonValue values = o.value(QStringLiteral("values"));
        if (!values.isUndefined() && !values.isArray())
            r.fail(QStringLiteral(u"los valores de la serie «%1» no son una lista").arg(s.name));
        total += values.toArray().size();
        if (total > kMaxValues)
            r.fail(QStringLiteral(u"tiene más de %1 valores").arg(kMaxValues));
        for (const QJsonValue &v : values.toArray()) {
            if (!v.isDouble() || !std::isfinite(v.toDouble()))
                r.fail(QStringLiteral(u"la serie «%1» tiene un valor que no es un número").arg(s.name));
            s.values << v.toDouble();
        }
        // Must come before the append, as newSeries() numbers from the series already in the list.
        // After "Serie3" an unnamed one becomes "Serie4".
        if (s.name.isEmpty())
            s.name = d.newSeries().name;
        d.series << s;
    }
    return d;
}

void saveChartFile(const ChartData &chart, const QString &file)
{
    // QSaveFile replaces the target only at commit(). The chain below stops at the first step that
    // fails, so an earlier file of that name then stays as it was.
    QSaveFile out(paths::resolve(file));
    if (!out.open(QIODevice::WriteOnly) || out.write(chartToText(chart)) < 0 || !out.commit())
        throw Error(QStringLiteral(u"No se puede escribir el archivo de gráfico %1: %2").arg(displayPath(file), spanishErrorText(out.errorString())));
}

ChartData loadChartFile(const QString &file)
{
    QFile in(paths::resolve(file));
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral(u"No se puede abrir el archivo de gráfico %1: %2").arg(displayPath(file), spanishErrorText(in.errorString())));
    // Asked before readAll(), so that an oversized file is refused without being loaded into
    // memory.
    if (in.size() > kMaxFileSize)
        throw Error(QStringLiteral(u"El archivo de gráfico %1 no se puede leer: es demasiado grande").arg(displayPath(file)));
    return chartFromText(in.readAll(), file);
}

namespace {

// Carries the output device through libpng's C callbacks. The device is borrowed, and failed stays
// set once a write falls short.
struct PngSink
{
    QIODevice *device;
    bool failed = false;
};

// Only notes a failure and lets libpng go on; encodePng reports it when the image is done.
void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto *sink = static_cast<PngSink *>(png_get_io_ptr(png));
    if (sink->device->write(reinterpret_cast<const char *>(data), qint64(length)) != qint64(length))
        sink->failed = true;
}

// Nothing to do: savePng commits the device after the encoding.
void pngFlush(png_structp) {}

// Kept free of C++ objects: libpng leaves by longjmp on errors.
bool encodePng(const uchar *pixels, int width, int height, qsizetype stride, bool alpha, PngSink *sink)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // The jump target has to be set before the calls below, any of which may end here on an error.
    // The structures are freed on this path as well as on the normal one.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, pngWrite, pngFlush);
    // zlib level 9. Charts are flat colours that deflate finds as they are; trying the row
    // filters only costs time (more than twice as much here, for a larger file as often).
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are found by stride, not by width, because QImage pads each line to 4 bytes: an RGB row
    // of 5 pixels holds 15 bytes and takes 16.
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels + y * stride));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return !sink->failed;
}

} // namespace

void savePng(const QImage &image, const QString &file)
{
    QSaveFile out(paths::resolve(file));
    if (!out.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral(u"No se puede escribir la imagen %1: %2").arg(displayPath(file), spanishErrorText(out.errorString())));
    const bool alpha = image.hasAlphaChannel();
    // Fixes the byte order to what the header written by encodePng announces: R, G, B and, only
    // with alpha, A. The same flag must go to both.
    const QImage pixels = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    PngSink sink{&out};
    // commit() is reached only after a complete encoding; in every other case the temporary file
    // is dropped and the target is left alone.
    if (pixels.isNull() || !encodePng(pixels.constBits(), pixels.width(), pixels.height(), pixels.bytesPerLine(), alpha, &sink) ||
        !out.commit())
        throw Error(QStringLiteral(u"No se puede escribir la imagen %1: %2").arg(displayPath(file), spanishErrorText(out.errorString())));
}

} // namespace nv::poster
