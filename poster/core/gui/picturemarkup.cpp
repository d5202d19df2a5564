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
    const QSize size = QImageReader(paths::resolve(picture)).size();
    static const QRegularExpression width(QStringLiteral(R"(\bwidth\s*=\s*["']?(\d+))"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression height(QStringLiteral(R"(\bheight\s*=\s*(["']?)\d+\1)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch w = width.match(tag);
    if (!w.hasMatch() || size.width() <= 0 || size.height() <= 0)
        return tag;
    const int h = std::max(1, qRound(w.captured(1).toDouble() * size.height() / size.width()));
    QString out = tag;
    const QRegularExpressionMatch old = height.match(out);
    if (old.hasMatch())
        out.replace(old.capturedStart(), old.capturedLength(), QStringLiteral("height=%1").arg(h));
    else
        out.insert(out.size() - 1, QStringLiteral(" height=%1").arg(h));
    return out;
}

} // namespace nv::poster
