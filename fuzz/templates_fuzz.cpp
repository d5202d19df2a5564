// A template page and its values from arbitrary bytes through the tag expansion and the source
// rewriting: text outside tags is copied, and each source adds at most the template folder once.
#include "common/text/codepage.h"
#include "poster/core/templates.h"

#include <cstdint>
#include <cstdlib>

extern "C" int NvFuzzTemplates(const uint8_t *data, size_t size)
{
    const QString all = nv::codepage::fromAnsi(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    // Parts split by U+0001: the page, the four values, then the sources split by U+0002.
    const QStringList parts = all.split(QChar(1));
    const QString page = parts.value(0);
    const nv::poster::TemplateValues values{parts.value(1), parts.value(2), parts.value(3), parts.value(4)};
    const QStringList sources = parts.value(5).split(QChar(2), Qt::SkipEmptyParts);

    const QString expanded = nv::poster::ExpandTemplateTags(page, values);
    if (!page.contains(u'<') && expanded != page)
        std::abort();
    const QString rendered = nv::poster::ExpandTemplateTags(expanded, values);
    (void)rendered;

    const QString fixed = nv::poster::FixTemplateSources(page, sources, values.path);
    if (fixed.size() < page.size() || fixed.size() > page.size() + sources.size() * values.path.size())
        std::abort();
    (void)nv::poster::ReplaceStyleSheet(page, values.css, values.titulo);
    return 0;
}
