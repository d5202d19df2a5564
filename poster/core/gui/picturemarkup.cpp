/*
 * Builds the IMG tags for pictures and charts and rewrites a tag when its picture is swapped.
 * Heights come from the picture file, whose path is resolved first, while the tag carries the path
 * as given. A swap edits the old tag as text, then passes it to the height correction as its last
 * step.
 */
#include "poster/core/gui/picturemarkup.h"

#include "common/platform/paths.h"

#include <QImageReader>
#include <QRegularExpression>

#include <algorithm>

namespace nv::poster {
namespace {

// Squashed into a square, a photograph's people change shape.
int insertedHeight(const QString &path)
{
    // An unreadable file gives a size of -1 x -1 and so the fallback 200. A 400 x 300 picture
    // gives 150, and the floor of 1 keeps a very flat one from rounding to 0.
    const QSize size = QImageReader(paths::resolve(path)).size();
    return size.width() > 0 && size.height() > 0 ? std::max(1, qRound(200.0 * size.height() / size.width())) : 200;
}

} // namespace

QString pictureMarkup(const QString &path)
{
    return QStringLiteral("<IMG class=imagen_tabla width=200 height=%2 src=\"%1\">").arg(path).arg(insertedHeight(path));
}

QString chartMarkup(const QString &png)
{
    return QStringLiteral("<IMG class=imagen_tabla width=200 height=%3 src=\"%1\" id=MUCHART name=%2>")
        .arg(png, paths::extractFileName(png))
        .arg(insertedHeight(png));
}

QString withProportionalHeight(const QString &tag, const QString &picture)
{
    // With width=300 in the tag and a 600 x 400 picture the height becomes 200. Without a numeric
    // width or a readable size the tag comes back unchanged.
    const QSize size = QImageReader(paths::resolve(picture)).size();
    static const QRegularExpression width(QStringLiteral(R"(\bwidth\s*=\s*["']?(\d+))"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression height(QStringLiteral(R"(\bheight\s*=\s*(["']?)\d+\1)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch w = width.match(tag);
    if (!w.hasMatch() || size.width() <= 0 || size.height() <= 0)
        return tag;
    const int h = std::max(1, qRound(w.captured(1).toDouble() * size.height() / size.width()));
    QString out = tag;
    const QRegularExpressionMatch old = height.match(out);
    // A tag without a height gets one before its last character, so the tag must end in '>'.
    if (old.hasMatch())
        out.replace(old.capturedStart(), old.capturedLength(), QStringLiteral("height=%1").arg(h));
    else
        out.insert(out.size() - 1, QStringLiteral(" height=%1").arg(h));
    return out;
}

QString replacedPictureTag(const QString &outer, const QString &oldId, const QString &oldName, const QString &src,
                           const QString &id, const QString &name)
{
    // Positions below are 1-based, as the markup arithmetic counts them.
    const qsizetype p = outer.toUpper().indexOf(QStringLiteral("SRC=\"")) + 1;
    if (p == 0)
        return {};
    const qsizetype q = outer.mid(p + 4).indexOf(u'"') + 1;
    if (q == 0)
        return {}; // no closing quote: no source in double quotes
    const qsizetype tail = p + 4 + q; // the closing quote
    // The final '>' is left off so that an id and name can still be appended inside the tag. For
    // <IMG src="a.png"> p is 6, q is 6 and tail is 16, so just the closing quote follows the new
    // source.
    QString made = outer.left(p + 4) + src + outer.mid(tail - 1, outer.size() - tail);
    if (!oldId.isEmpty() && !id.isEmpty())
        made.replace(oldId, id, Qt::CaseInsensitive);
    else if (!id.isEmpty())
        made += QStringLiteral(" id=") + id;
    if (!oldName.isEmpty() && !name.isEmpty())
        made.replace(oldName, name, Qt::CaseInsensitive);
    else if (!name.isEmpty())
        made += QStringLiteral(" name=") + name;
    made += u'>';
    return withProportionalHeight(made, src);
}

} // namespace nv::poster
