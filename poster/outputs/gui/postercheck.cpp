/*
 * Measures a laid-out poster and lists what would look wrong on a given paper or screen.
 * CheckPoster() has the web engine run the kInspect script, which returns as JSON the page's
 * height, its pictures and its texts, in the page's logical pixels. One factor turns those pixels
 * into inches of paper and another into screen pixels, and the findings come from comparing the
 * results with fixed limits. A target with a valid pixel size is judged as a screen, otherwise as
 * paper, and text size is judged on paper only.
 */
#include "poster/outputs/gui/postercheck.h"

#include "common/platform/error.h"
#include "common/platform/paths.h"
#include "poster/outputs/gui/printposter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cmath>

namespace nv::poster {
namespace {

// Lays the document out at the page's width (as printing does) and reports its pictures, its
// height and the size of each run of text.
const char kInspect[] = R"js((function (width, pageHeight) {
    const root = document.documentElement;
    root.style.width = width + 'px';
    const out = { images: [], texts: [], height: 0, beyond: [] };
    for (const img of Array.from(document.images)) {
        const r = img.getBoundingClientRect();
        out.images.push({ src: img.getAttribute('src') || '', natural: img.naturalWidth, shown: r.width });
    }
    // The page's background picture, spread over the whole page (already loaded with it, so a
    // new picture of the same address knows its size at once).
    const body = document.body;
    const url = body ? (getComputedStyle(body).backgroundImage.match(/url\("?(.*?)"?\)/) || [])[1] : null;
    if (url) {
        const picture = new Image();
        picture.src = url;
        out.images.push({ src: body.getAttribute('background') || url, natural: picture.naturalWidth, shown: width,
                          background: true });
    }
    out.height = Math.max(root.scrollHeight, document.body ? document.body.scrollHeight : 0);
    const seen = new Set();
    const walker = document.createTreeWalker(document.body || root, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
        const text = n.textContent.replace(/\s+/g, ' ').trim();
        const el = n.parentElement;
        if (!text || !el || seen.has(el))
            continue;
        seen.add(el);
        out.texts.push({ text: text.slice(0, 50), size: parseFloat(getComputedStyle(el).fontSize) || 0 });
        // What printing cuts: the first texts reaching past the page's end.
        const range = document.createRange();
        range.selectNodeContents(n);
        const r = range.getBoundingClientRect();
        if (out.beyond.length < 5 && r.height > 0 && r.bottom > pageHeight + 1)
            out.beyond.push(text.length > 40 ? text.slice(0, 40) + '…' : text);
    }
    return JSON.stringify(out);
})(%1, %2))js";

QString pictureName(const QString &src)
{
    // Decoded from the URL first, so that an escaped space (%20) reads as a space in the finding.
    // A src that yields no file name is shown by its first 60 characters, enough to recognise it
    // in one line.
    const QString decoded = src.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive) ? QUrl(src).toLocalFile() : src;
    const QString name = paths::extractFileName(decoded);
    return name.isEmpty() ? src.left(60) : name;
}

QString number(double v)
{
    return QString::number(v, 'f', 0);
}

} // namespace

QStringList CheckPoster(const QString &html, bool landscape, const CheckTarget &target)
{
    const QSize page = landscape ? QSize(1140, 810) : QSize(810, 1140);
    // The script sets the root's width itself, so the figures belong to the width that is printed.
    // arg() fills the lowest-numbered marker left, so the script must hold no other percent sign
    // followed by a digit than its two arguments.
    const QVariant result = InspectPosterPage(html, QString::fromLatin1(kInspect).arg(page.width()).arg(page.height()));
    if (!result.isValid())
        throw Error(QStringLiteral(u"El motor web no ha podido componer la página del póster"));
    const QJsonObject layout = QJsonDocument::fromJson(result.toString().toUtf8()).object();
    const bool screen = target.pixels.isValid();
    // Inches on the paper per logical pixel of the page, or screen pixels per logical pixel.
    QSizeF paper = target.paperMm;
    // The target's paper comes in portrait; a landscape poster turns 210 x 297 into 297 x 210, so
    // that widths are compared with widths.
    if (landscape != (paper.width() > paper.height()))
        paper.transpose();
    // For a portrait poster on A4 this is 210 / 25.4 / 810 = 0.0102 inches a pixel, and on A0 841
    // / 25.4 / 810 = 0.0409.
    const double inchesPerPixel = paper.width() / 25.4 / page.width();
    // The page is fitted inside the screen, as PosterPicture() does: 810 x 1140 in 1080 x 1920
    // becomes 1080 x 1520, a scale of 1.33.
    const double screenScale =
        screen ? double(page.scaled(target.pixels, Qt::KeepAspectRatio).width()) / page.width() : 1.0;
    const QString where = screen ? QStringLiteral("%1 x %2 px").arg(target.pixels.width()).arg(target.pixels.height())
                                 : QStringLiteral("%1 x %2 mm").arg(number(paper.width()), number(paper.height()));
    QStringList findings;
    // What printing cuts comes first: the send dialog shows only the first few findings.
    const double height = layout.value(QStringLiteral("height")).toDouble();
    // One pixel of slack for rounding, the same the script allows when it gathers the texts beyond
    // the end.
    if (height > page.height() + 1) {
        QStringList beyond;
        for (const QJsonValue &v : layout.value(QStringLiteral("beyond")).toArray())
            beyond << QStringLiteral(u"«%1»").arg(v.toString());
        // The list of texts can be empty although the page is too long, as when only a picture
        // runs over; the message then gives just the pixels, 50 for a height of 1190 on a portrait
        // page.
        findings.prepend(beyond.isEmpty()
                         ? QStringLiteral(u"El contenido pasa %1 píxeles del final de la página: se cortará al imprimir")
                               .arg(number(height - page.height()))
                         : QStringLiteral(u"El contenido pasa %1 píxeles del final de la página y se cortará al imprimir: %2")
                               .arg(number(height - page.height()), beyond.join(QStringLiteral(", "))));
    }
    for (const QJsonValue &v : layout.value(QStringLiteral("images")).toArray()) {
        const QJsonObject img = v.toObject();
        const QString name = pictureName(img.value(QStringLiteral("src")).toString());
        const double natural = img.value(QStringLiteral("natural")).toDouble();
        const double shown = img.value(QStringLiteral("shown")).toDouble();
        // A picture that did not load has a natural width of 0. It is only reported as missing,
        // since its resolution would mean nothing.
        if (natural <= 0) {
            findings << QStringLiteral(u"Falta la imagen «%1»").arg(name);
            continue;
        }
        // A picture shown with no width takes no room on the page, and would make the division for
        // the paper's resolution one by zero.
        if (shown <= 0)
            continue;
        if (screen) {
            // Shown at 400 pixels with a scale of 1.33, a picture needs 533.3 of its own; the half
            // pixel of slack lets one of 533 pass.
            const double needed = shown * screenScale;
            if (natural + 0.5 < needed)
                findings << QStringLiteral(u"La imagen «%1» tiene %2 píxeles de ancho y en %3 ocupa %4: se verá borrosa")
                                .arg(name, number(natural), where, number(needed));
        } else {
            // A picture 1000 pixels wide, shown at 400, has 245 dpi on A4 (400 x 0.0102 = 4.08
            // inches) but only 61 on A0. The message rounds down, or 149.6 would read as 150 and
            // contradict its own limit.
            const double dpi = natural / (shown * inchesPerPixel);
            if (dpi < 150)
                findings << QStringLiteral(u"La imagen «%1» queda a %2 ppp en %3 (menos de 150: se verá borrosa impresa)")
                                .arg(name, number(std::floor(dpi)), where);
        }
    }
    // Read from a few steps away: on large paper a poster's text needs 24 points.
    if (!screen && std::min(paper.width(), paper.height()) >= 420) {
        // Counts each text that is too small, also past the ten that get a line, so that the
        // closing line can tell how many were left out: 13 give ten lines and "3 textos más".
        int small = 0;
        for (const QJsonValue &v : layout.value(QStringLiteral("texts")).toArray()) {
            const QJsonObject text = v.toObject();
            // Logical pixels to inches to points, 72 to the inch. Text of 12 pixels is 17.6 points
            // on portrait A2 and is reported; on A0 it is 35.3 and passes.
            const double points = text.value(QStringLiteral("size")).toDouble() * inchesPerPixel * 72;
            if (points <= 0 || points >= 24)
                continue;
            if (++small <= 10)
                findings << QStringLiteral(u"El texto «%1» mide %2 pt en %3 (menos de 24 pt: no se leerá a distancia)")
                                .arg(text.value(QStringLiteral("text")).toString(), number(std::floor(points)), where);
        }
        if (small > 10)
            findings << (small == 11 ? QStringLiteral(u"Y 1 texto más mide menos de 24 pt")
                                     : QStringLiteral(u"Y %1 textos más miden menos de 24 pt").arg(small - 10));
    }
    return findings;
}

} // namespace nv::poster
