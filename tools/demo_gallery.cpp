// The sample book's gallery: three topics, their pictures and thumbnails, a term with its
// definition for every picture, and the screen's background.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QString>

namespace {

// One topic of the gallery, from which writeGallery makes a line in TEMAS.NVT, a folder of
// pictures and one line for each picture in GALERIA.NVT.
struct Topic
{
    QString title; // simple markup allowed
    // Used as it stands for the folder and in lower case for the picture names, so HUE gives
    // HUE/hue01.JPG.
    QString code;
    // The plain word that opens each term; definitions use it too, in lower case, when the title
    // holds markup.
    QString subject;
    int count;
    // An HSV hue in degrees, from 0 to 359, since it goes to fromHsv without being wrapped.
    int hue;
};

// Taken in turn and started again when a topic has more pictures than names: with 14 names,
// picture 15 of the bones is a "fémur" again, and only the number in its term tells it from
// picture 1. The names end up in Latin-1 text, so they must keep to that character set.
const QStringList kParts = {QStringLiteral(u"fémur"),    QStringLiteral(u"tibia"),   QStringLiteral(u"húmero"),
                            QStringLiteral(u"radio"),    QStringLiteral(u"cúbito"),  QStringLiteral(u"clavícula"),
                            QStringLiteral(u"escápula"), QStringLiteral(u"costilla"), QStringLiteral(u"vértebra"),
                            QStringLiteral(u"pelvis"),   QStringLiteral(u"rótula"),  QStringLiteral(u"peroné"),
                            QStringLiteral(u"esternón"), QStringLiteral(u"sacro")};

QImage picture(const Topic &t, int n, const QString &caption)
{
    QImage img(1200, 900, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 1200, 900);
    g.setColorAt(0, QColor::fromHsv(t.hue, 60, 245));
    // The lower corner's hue is 30 degrees further on, wrapped to stay under 360: 200 gives 230,
    // while 340 would give 10.
    g.setColorAt(1, QColor::fromHsv((t.hue + 30) % 360, 140, 150));
    p.fillRect(img.rect(), g);
    // A shape that differs from picture to picture, so each is told apart at a glance.
    QRadialGradient r(QPointF(600, 420), 300);
    r.setColorAt(0, QColor(255, 250, 235));
    r.setColorAt(1, QColor::fromHsv(t.hue, 80, 200));
    p.setBrush(r);
    p.setPen(QPen(QColor(60, 40, 30), 6));
    // From 3 to 8 corners: picture 1 has 4, picture 5 has 8 and picture 6 is back to 3. The turn
    // of 0.3 radians per picture still sets apart two pictures with the same number of corners.
    const int sides = 3 + n % 6;
    QPolygonF shape;
    for (int i = 0; i < sides; ++i) {
        const double a = 2 * M_PI * i / sides + n * 0.3;
        shape << QPointF(600 + 280 * std::cos(a), 420 + 260 * std::sin(a));
    }
    p.drawPolygon(shape);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(64);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(30, 30, 60));
    p.drawText(QRect(0, 740, 1200, 120), Qt::AlignCenter, caption);
    // The painter keeps its own copy of the font, so a new size counts only after setFont is
    // called again.
    f.setPixelSize(40);
    p.setFont(f);
    p.drawText(QRect(40, 30, 400, 60), Qt::AlignLeft | Qt::AlignVCenter, QString::number(n));
    return img;
}

QImage background()
{
    QImage img(800, 600, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 600);
    g.setColorAt(0, QColor(10, 20, 90));
    g.setColorAt(1, QColor(0, 0, 50));
    p.fillRect(img.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(200, 215, 255));
    p.drawText(QRect(40, 20, 700, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral(u"Galería de imágenes"));
    p.setPen(QPen(QColor(126, 156, 253), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(48, 87, 173, 365), 8, 8); // around the topics
    p.drawRoundedRect(QRectF(250, 80, 510, 390), 8, 8); // around the thumbnails
    return img;
}

} // namespace

// Draws and saves the pictures while it gathers the two lists in memory, and writes the lists
// after the last topic. Once a save fails, ok stays false and the later saves are skipped, though
// the loops run on to their end.
bool writeGallery(const QString &root)
{
    const QString gal = root + QStringLiteral("/DAT/GAL");
    const Topic topics[] = {
        {QStringLiteral(u"<b>Huesos</b> del esqueleto"), QStringLiteral("HUE"), QStringLiteral("Hueso"), 28, 30},
        {QStringLiteral(u"Vasos <i>sanguíneos</i>"), QStringLiteral("VAS"), QStringLiteral("Vaso"), 5, 0},
        {QStringLiteral(u"Sistema <u>nervioso</u>"), QStringLiteral("NER"), QStringLiteral("Nervio"), 9, 200},
    };
    // Both lists are Latin-1 with CRLF line ends. A line of galeria holds the lower-case code, a
    // tab, the picture's name, a tab, then "#term@definition#name"; the definition has further "@"
    // marks of its own between its sentences.
    QByteArray temas, galeria;
    bool ok = QDir().mkpath(gal);
    for (const Topic &t : topics) {
        // The "#" parts the title from the code, as in "Vasos <i>sanguíneos</i>#VAS", so a title
        // should not contain one.
        temas += (t.title + u'#' + t.code).toLatin1() + "\r\n";
        QDir().mkpath(gal + u'/' + t.code + QStringLiteral("/THUMBS"));
        for (int n = 1; n <= t.count; ++n) {
            // Padded to two digits, so picture 3 of VAS is "vas03".
            const QString name = t.code.toLower() + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
            const QString part = kParts[(n - 1) % kParts.size()];
            const QString term = t.subject + u' ' + QString::number(n) + QStringLiteral(": ") + part;
            const QString definition = QStringLiteral(u"Vista número %1 de %2.@Muestra la pieza (%3) y su relación con las "
                                                      u"estructuras vecinas.@Obsérvense los relieves y los bordes.")
                                           .arg(n)
                                           .arg(t.title.contains(u'<') ? t.subject.toLower() : t.title)
                                           .arg(part);
            // A topic line, and the term of the picture, in one line.
            galeria += (t.code.toLower() + u'\t' + name + QStringLiteral("\t#") + term + u'@' + definition + u'#' + name)
                           .toLatin1() +
                       "\r\n";
            const QImage full = picture(t, n, term);
            ok = ok && full.save(gal + u'/' + t.code + u'/' + name + QStringLiteral(".JPG"), "JPG", 85);
            // The picture and the 100 by 75 box are both 4:3, so the thumbnail fills the box
            // exactly. Its extension is in lower case and the full picture's in upper case, which
            // matters where file names are case-sensitive.
            ok = ok && full.scaled(100, 75, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                           .save(gal + u'/' + t.code + QStringLiteral("/THUMBS/") + name + QStringLiteral(".jpg"), "JPG", 90);
        }
    }
    for (const auto &[file, bytes] : {std::pair{QStringLiteral("/TEMAS.NVT"), temas}, std::pair{QStringLiteral("/GALERIA.NVT"), galeria}}) {
        QFile f(gal + file);
        // A short write counts as a failure too; the file is closed when f goes out of scope.
        ok = ok && f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    ok = ok && background().save(gal + QStringLiteral("/PGALERIA.BMP"), "BMP");
    return ok;
}
