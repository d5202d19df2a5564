/*
 * Keeps the reader's places as one JSON object in memory, mirrored to a small file per book. The
 * constructor loads that object and keeps it only if its stored signature matches the book's list
 * files as they are now. Getters check what they read, since the file may hold anything; setters
 * replace one branch of the object and call changed(), which starts a timer that ends in flush().
 * Part and series keys are upper-cased both ways, so "p1" and "P1" share one place.
 */
#include "player/core/readingplaces.h"

#include "common/platform/paths.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace nv::player {
namespace {

// These keys are the file's format: with another signature key, files already written would no
// longer match and their places would be dropped.
const QString kSignature = QStringLiteral("firma");
const QString kParts = QStringLiteral("partes");
const QString kSlides = QStringLiteral("series");
const QString kGallery = QStringLiteral("galeria");

QString bookId(const QString &contentFolder)
{
    // The canonical path gives a book reached through a symbolic link the same id. It is empty
    // when the folder does not exist, and then the text as given is hashed.
    const QString real = QFileInfo(paths::resolve(contentFolder)).canonicalFilePath();
    return QString::fromLatin1(
        QCryptographicHash::hash((real.isEmpty() ? contentFolder : real).toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

} // namespace

QString TReadingPlaces::defaultFile(const QString &contentFolder)
{
    // Qt 6.4 names no state folder: the XDG rule, by hand.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG rule counts only absolute paths; a relative one would depend on the working
    // directory.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/nvsuite/NveBook/") + bookId(contentFolder) + QStringLiteral(".json");
}

TReadingPlaces::TReadingPlaces(QString contentFolder, QString file, QObject *parent)
    : QObject(parent), m_folder(std::move(contentFolder)), m_file(std::move(file))
{
    m_write.setSingleShot(true);
    m_write.setInterval(400);
    connect(&m_write, &QTimer::timeout, this, &TReadingPlaces::flush);
    QFile f(m_file);
    // A missing, damaged or oversized file (1 MiB or more) leaves the object empty, so the
    // signature test below fails and a fresh one begins.
    if (f.size() < (1 << 20) && f.open(QIODevice::ReadOnly))
        m_data = QJsonDocument::fromJson(f.readAll()).object();
    // A book whose lists changed: its places may name what is no longer there; start afresh.
    if (m_data.value(kSignature).toString() != signature())
        m_data = QJsonObject{{kSignature, signature()}};
}

TReadingPlaces::~TReadingPlaces()
{
    if (m_write.isActive())
        flush();
}

QString TReadingPlaces::signature() const
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const char *file : {"DAT\\MAN\\conf.ini", "DAT\\CONF.INI", "DAT\\GAL\\GALERIA.NVT", "DAT\\GAL\\TEMAS.NVT"}) {
        // Size and modification time stand for the contents, which are not read. A missing file
        // counts as -1 and 0, as in "DAT\CONF.INI:-1:0", so its appearing later also changes the
        // signature.
        const QFileInfo info(paths::resolve(m_folder + QLatin1String(file)));
        h.addData(QByteArray(file) + ':' + QByteArray::number(info.exists() ? info.size() : -1) + ':' +
                  QByteArray::number(info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0));
    }
    return QString::fromLatin1(h.result().toHex());
}

std::optional<TReadingPlaces::Chapter> TReadingPlaces::chapterPlace(const QString &part) const
{
    const QJsonObject o = m_data.value(kParts).toObject().value(part.toUpper()).toObject();
    if (o.isEmpty())
        return std::nullopt;
    Chapter c{o.value(QStringLiteral("capitulo")).toInt(), o.value(QStringLiteral("subparte")).toInt(),
              o.value(QStringLiteral("desplazamiento")).toDouble()};
    // A missing or non-numeric value reads as 0, so this also rejects incomplete entries.
    if (c.chapter < 1 || c.subPart < 1)
        return std::nullopt;
    c.scroll = std::clamp(c.scroll, 0.0, 1.0);
    return c;
}

void TReadingPlaces::setChapterPlace(const QString &part, const Chapter &place)
{
    // value() returns a copy, so the changed branch has to be inserted back into m_data.
    QJsonObject parts = m_data.value(kParts).toObject();
    parts.insert(part.toUpper(), QJsonObject{{QStringLiteral("capitulo"), place.chapter},
                                             {QStringLiteral("subparte"), place.subPart},
                                             {QStringLiteral("desplazamiento"), place.scroll}});
    m_data.insert(kParts, parts);
    changed();
}

void TReadingPlaces::setChapterScroll(const QString &part, double scroll)
{
    std::optional<Chapter> c = chapterPlace(part);
    // Without a chapter place there is nothing to attach a scroll to. The 1 is added because
    // qFuzzyCompare is relative and useless near 0: 0 against 1e-15 would count as a change.
    if (!c || qFuzzyCompare(1 + c->scroll, 1 + scroll))
        return;
    c->scroll = scroll;
    setChapterPlace(part, *c);
}

int TReadingPlaces::slide(const QString &series) const
{
    return std::max(0, m_data.value(kSlides).toObject().value(series.toUpper()).toInt());
}

void TReadingPlaces::setSlide(const QString &series, int slide)
{
    QJsonObject slides = m_data.value(kSlides).toObject();
    // An unknown series reads as 0, so setting 0 for it writes nothing, and slide() still answers
    // 0.
    if (slides.value(series.toUpper()).toInt() == slide)
        return;
    slides.insert(series.toUpper(), slide);
    m_data.insert(kSlides, slides);
    changed();
}

std::optional<TReadingPlaces::Gallery> TReadingPlaces::galleryPlace() const
{
    const QJsonObject o = m_data.value(kGallery).toObject();
    const QString topic = o.value(QStringLiteral("tema")).toString();
    if (topic.isEmpty())
        return std::nullopt;
    return Gallery{topic, std::max(0, o.value(QStringLiteral("desde")).toInt())};
}

void TReadingPlaces::setGalleryPlace(const Gallery &place)
{
    const QJsonObject o{{QStringLiteral("tema"), place.topic}, {QStringLiteral("desde"), place.offset}};
    if (m_data.value(kGallery).toObject() == o)
        return;
    m_data.insert(kGallery, o);
    changed();
}

void TReadingPlaces::changed()
{
    // Starting a running timer restarts it: changes at 0, 100 and 200 ms give one write at about
    // 600 ms.
    m_write.start();
}

void TReadingPlaces::flush()
{
    // Stopped first, so that a direct call leaves no second write for the timer or the destructor.
    m_write.stop();
    // Whole or not at all: a crash while writing leaves the last complete places.
    if (!QDir().mkpath(QFileInfo(m_file).absolutePath()))
        return;
    QSaveFile f(m_file);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QJsonDocument(m_data).toJson(QJsonDocument::Compact));
        f.commit();
    }
}

} // namespace nv::player
