// A poster's HTML and its picture references from arbitrary bytes through the send package's
// reference rewriting: text that names no reference is left alone, but for what would run.
#include "common/platform/localfile.h"
#include "common/text/codepage.h"
#include "poster/outputs/package.h"

#include <cstdint>
#include <cstdlib>

extern "C" int NvFuzzPackage(const uint8_t *data, size_t size)
{
    const QString all = nv::codepage::fromAnsi(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    // Parts split by U+0001: the HTML, the style sheet, then the references split by U+0002.
    const QStringList parts = all.split(QChar(1));
    const QString html = parts.value(0);
    const QString css = parts.value(1);
    const QStringList references = parts.value(2).split(QChar(2), Qt::SkipEmptyParts);
    const nv::poster::PackagePlan plan = nv::poster::planPackage(html, references, css, QString());
    bool named = !css.isEmpty() && html.contains(css, Qt::CaseInsensitive);
    for (const QString &r : references)
        named = named || html.contains(r, Qt::CaseInsensitive) || html.contains(QStringLiteral("file://"), Qt::CaseInsensitive);
    // (An escaped spelling, "&quot;" and the like, may stand for a reference too.)
    if (!named && !html.contains(u'&') && plan.html != nv::poster::withoutScripts(html))
        std::abort();
    // Dropping what runs never adds text, whatever the markup.
    if (nv::poster::withoutScripts(all).size() > all.size())
        std::abort();
    // The picture check reads any bytes (it sees a file's first ones).
    (void)nv::localfile::looksLikePicture(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
