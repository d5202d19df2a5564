// The sample book's two parts: their chapter lists, sub-part pages with figures, tables, anchors
// and links, the general indexes, the parts' documents and the screens' backgrounds.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

#include <vector>

namespace {

// One page of a chapter. Its place in the chapter's list gives its number in conf.ini, the name of
// its figure and the page that its "Siguiente" link leads to.
struct SubPart
{
    QString title;
    // A bare file name within the chapter's folder. It goes into links and conf.ini unchanged, and
    // two pages of one chapter must not share it, or the second would overwrite the first.
    QString file;
};

// A chapter has no number of its own: its place in the part's vector gives it, so the first
// becomes folder "01" and section "P1CAP01". Moving a chapter renames its folder and changes the
// links to it.
struct Chapter
{
    QString title;
    std::vector<SubPart> subParts;
};

// One byte per character, for the pages, conf.ini and the documents alike. A character outside
// Latin-1, such as a long dash or a curly quote, would be lost here.
QByteArray ansi(const QString &s)
{
    return s.toLatin1();
}

// Makes the folder first, from what stands before the last "/", so the path must contain one. An
// existing file is replaced, and a short write returns false.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

const QStringList kSentences = {
    QStringLiteral(u"La exploración comienza siempre por la inspección de la región y su comparación con el lado opuesto."),
    QStringLiteral(u"Los relieves óseos sirven de referencia para localizar los músculos, los vasos y los nervios."),
    QStringLiteral(u"En la práctica clínica conviene recordar las variantes anatómicas más frecuentes."),
    QStringLiteral(u"La palpación ordenada permite reconocer los puntos dolorosos y las alteraciones del contorno."),
    QStringLiteral(u"Cada estructura se describe por su situación, su forma, sus relaciones y su función."),
    QStringLiteral(u"Las imágenes de este apartado muestran la región en sus planos habituales."),
};

// Each paragraph takes three sentences in a row from kSentences, going round at the end. With six
// sentences and seed 4, the first paragraph uses numbers 4, 5 and 0 and the second 1, 2 and 3; the
// third repeats the first. The same seed gives the same text on each run, and it must not be
// negative.
QString paragraphs(int seed, int count)
{
    QString out;
    for (int i = 0; i < count; ++i) {
        QString p;
        for (int j = 0; j < 3; ++j)
            p += kSentences[(seed + i * 3 + j) % kSentences.size()] + u' ';
        out += QStringLiteral("<p>") + p.trimmed() + QStringLiteral("</p>\n");
    }
    return out;
}

// A figure: an outline of a bone-like shape over a tinted field, with its caption.
QImage figure(const QString &caption, int seed)
{
    QImage img(360, 220, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 220);
    // Neighbouring seeds are 37 degrees of hue apart, so the figures of one chapter differ in
    // colour; seed 10 gives 370, which wraps to 10.
    g.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 40, 250));
    g.setColorAt(1, QColor::fromHsv((seed * 37) % 360, 90, 210));
    p.fillRect(img.rect(), g);
    p.setPen(QPen(QColor(90, 60, 40), 3));
    p.setBrush(QColor(245, 235, 210));
    // 40, 50, 60 or 70. Only half of it is drawn, so the shaft is 20 to 35 pixels thick, centred
    // on y = 110 like the two ends.
    const int shaft = 40 + (seed % 4) * 10;
    p.drawRoundedRect(QRectF(90, 110 - shaft / 4.0, 180, shaft / 2.0), 10, 10);
    // The ends are filled and drawn after the shaft, so they cover its corners.
    p.drawEllipse(QPointF(90, 110), 34, 30);
    p.drawEllipse(QPointF(270, 110), 30, 34);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(40, 30, 20));
    p.drawText(QRect(0, 180, 360, 36), Qt::AlignCenter, caption);
    return img;
}

QImage background(const QString &part, const QColor &tint)
{
    QImage img(800, 600, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 600);
    g.setColorAt(0, tint.darker(160));
    // This stop falls at y = 48, just below the title's box, which ends at 44: the title sits on
    // the dark band that fades into the tint.
    g.setColorAt(0.08, tint);
    g.setColorAt(1, tint.darker(220));
    p.fillRect(img.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 220));
    p.drawText(QRect(12, 4, 270, 40), Qt::AlignLeft | Qt::AlignVCenter, part);
    return img;
}

// Builds the whole page as one string. The chapter number counts from 1 but k from 0, and k must
// be a valid index into c.subParts. The page expects its figure beside it under the name that
// writePart saves.
QString subPartPage(const QString &part, int chapter, const Chapter &c, size_t k, int seed)
{
    const SubPart &s = c.subParts[k];
    QString html = QStringLiteral("<html><head><title>") + s.title +
                   QStringLiteral("</title>\n<style>body{font-family:Arial;margin:18px 24px;color:#1a1a1a}"
                                  "h1{color:#1c3f7a;font-size:22px}h2{color:#2d5aa0;font-size:17px}"
                                  "table{border-collapse:collapse;margin:10px 0}td,th{border:1px solid #6a7fa8;padding:4px 10px}"
                                  "th{background:#d8e2f4}a{color:#1c3f7a}.nav{margin-top:24px;padding-top:8px;border-top:1px solid #888}"
                                  "</style></head>\n<body>\n");
    html += QStringLiteral("<h1>") + s.title + QStringLiteral("</h1>\n");
    // These three links work only while the anchors further down keep the names figura, tabla and
    // resumen. The general index also links to "#tabla" on each page.
    html += QStringLiteral("<p><i>") + c.title + QStringLiteral(u"</i>. Ir a: <a href=\"#figura\">figura</a> · "
                                                                 u"<a href=\"#tabla\">tabla</a> · "
                                                                 u"<a href=\"#resumen\">resumen</a></p>\n");
    // The four blocks of text use seed to seed + 3, so each starts one sentence later than the
    // block before it.
    html += paragraphs(seed, 4);
    // Must match the name in writePart, which also counts from 1: the page with k = 0 shows
    // fig1.png.
    const QString picture = QStringLiteral("fig%1.png").arg(k + 1);
    html += QStringLiteral("<h2><a name=\"figura\">Figura</a></h2>\n<p><img src=\"") + picture +
            QStringLiteral("\" width=\"360\" height=\"220\" alt=\"") + s.title + QStringLiteral("\"></p>\n");
    html += paragraphs(seed + 1, 5);
    html += QStringLiteral(u"<h2><a name=\"tabla\">Tabla</a></h2>\n<table><tr><th>Estructura</th><th>Situación</th><th>Función</th></tr>\n");
    // Each row needs two bars, since its three cells are read by index without a check.
    const QStringList rows = {QStringLiteral(u"Hueso|Profunda|Sostén"), QStringLiteral(u"Músculo|Media|Movimiento"),
                              QStringLiteral(u"Arteria|Media|Riego"), QStringLiteral(u"Nervio|Profunda|Inervación")};
    for (const QString &row : rows) {
        const QStringList cells = row.split(u'|');
        html += QStringLiteral("<tr><td>") + cells[0] + QStringLiteral("</td><td>") + cells[1] +
                QStringLiteral("</td><td>") + cells[2] + QStringLiteral("</td></tr>\n");
    }
    html += QStringLiteral("</table>\n");
    html += paragraphs(seed + 2, 6);
    html += QStringLiteral("<h2><a name=\"resumen\">Resumen</a></h2>\n") + paragraphs(seed + 3, 2);
    html += QStringLiteral("<p class=\"nav\">");
    // The chapter's last page gets no such link. The file name is enough as the target because
    // both pages are in the same folder.
    if (k + 1 < c.subParts.size())
        html += QStringLiteral(u"Siguiente: <a href=\"") + c.subParts[k + 1].file + QStringLiteral("\">") +
                c.subParts[k + 1].title + QStringLiteral("</a>. ");
    // Relies on the first chapter of both parts having a page called intro.htm, in folder 01. The
    // first chapter itself leaves the link out, so if it has a single page this paragraph stays
    // empty.
    if (chapter > 1)
        html += QStringLiteral(u"Véase también el <a href=\"../01/") + QStringLiteral("intro.htm") +
                QStringLiteral(u"\">primer capítulo</a>.");
    html += QStringLiteral("</p>\n");
    html += QStringLiteral("<p style=\"color:#666;font-size:11px\">") + part + QStringLiteral(u", capítulo ") +
            QString::number(chapter) + QStringLiteral("</p>\n</body></html>\n");
    return html;
}

std::vector<Chapter> partOne()
{
    const QStringList titles = {QStringLiteral("Generalidades"),
                                QStringLiteral(u"Huesos del cráneo"),
                                QStringLiteral("Columna vertebral"),
                                QStringLiteral(u"Tórax"),
                                QStringLiteral("Miembro superior"),
                                QStringLiteral("Miembro inferior"),
                                QStringLiteral(u"Músculos de la cabeza"),
                                QStringLiteral(u"Corazón"),
                                QStringLiteral("Grandes vasos"),
                                QStringLiteral("Sistema nervioso"),
                                QStringLiteral(u"Órganos de los sentidos")};
    // Pages per chapter, in the order of the titles; a new title needs a new number at the same
    // place.
    const int counts[] = {1, 3, 2, 4, 6, 3, 2, 3, 2, 5, 3};
    std::vector<Chapter> chapters;
    for (int i = 0; i < titles.size(); ++i) {
        Chapter c{titles[i], {}};
        // The first chapter gets its single page by hand, because the later chapters link to it as
        // intro.htm.
        if (i == 0) {
            c.subParts.push_back({QStringLiteral(u"Introducción a la anatomía"), QStringLiteral("intro.htm")});
        } else {
            // The third chapter, with a count of 2, gets "Columna vertebral: sección 1" in
            // sec1.htm and "sección 2" in sec2.htm.
            for (int k = 1; k <= counts[i]; ++k)
                c.subParts.push_back({titles[i] + QStringLiteral(u": sección ") + QString::number(k),
                                      QStringLiteral("sec%1.htm").arg(k)});
        }
        chapters.push_back(c);
    }
    return chapters;
}

std::vector<Chapter> partTwo()
{
    return {{QStringLiteral(u"Exploración clínica"), {{QStringLiteral("Anamnesis"), QStringLiteral("intro.htm")},
                                                       {QStringLiteral(u"Exploración física"), QStringLiteral("fisica.htm")}}},
            {QStringLiteral(u"Diagnóstico por imagen"), {{QStringLiteral(u"Radiología simple"), QStringLiteral("rx.htm")},
                                                          {QStringLiteral(u"Ecografía"), QStringLiteral("eco.htm")},
                                                          {QStringLiteral(u"Tomografía"), QStringLiteral("tc.htm")}}},
            {QStringLiteral(u"Casos clínicos"), {{QStringLiteral(u"Caso del dolor torácico"), QStringLiteral("caso1.htm")}}}};
}

// Writes the part's pages, figures, index and document under man, but only appends to ini: both
// parts share that text, and writeManual saves it once at the end. After a failure the remaining
// writes are skipped and the result is false.
bool writePart(const QString &man, const QString &part, const std::vector<Chapter> &chapters, QByteArray &ini)
{
    bool ok = true;
    ini += "[" + ansi(part) + "]\r\n";
    // The part's section lists its chapters, each pointing to a section of its own, as in
    // "2=Huesos del cráneo#[P1CAP02]".
    for (size_t i = 0; i < chapters.size(); ++i)
        ini += QByteArray::number(qulonglong(i + 1)) + "=" + ansi(chapters[i].title) + "#[" + ansi(part) + "CAP" +
               QByteArray::number(qulonglong(i + 1)).rightJustified(2, '0') + "]\r\n";
    QString index = QStringLiteral("<html><head><title>Indice General</title><style>body{font-family:Arial;margin:16px}"
                                   "h1{color:#125b7f;font-size:20px}li{margin:3px 0}a{color:#125b7f}</style></head><body>\n"
                                   u"<h1>Índice general</h1>\n<ol>\n");
    for (size_t i = 0; i < chapters.size(); ++i) {
        const Chapter &c = chapters[i];
        // Two digits, both as the folder's name and in the section header below. The chapter list
        // above pads its numbers the same way, and the two must agree for the reference to be
        // found.
        const QString folder = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        ini += "\r\n[" + ansi(part) + "CAP" + ansi(folder) + "]\r\n";
        index += QStringLiteral("<li>") + c.title + QStringLiteral("<ul>\n");
        for (size_t k = 0; k < c.subParts.size(); ++k) {
            const SubPart &s = c.subParts[k];
            ini += QByteArray::number(qulonglong(k + 1)) + "=" + ansi(s.title) + "#" + ansi(s.file) + "\r\n";
            // Seven apart per chapter, so pages of one part have different seeds as long as no
            // chapter has more than seven. The longest here has six: the fifth chapter uses 28 to
            // 33 and the sixth starts at 35.
            const int seed = int(i * 7 + k);
            const QString dir = man + u'/' + part + u'/' + folder;
            ok = ok && writeBytes(dir + u'/' + s.file, ansi(subPartPage(part, int(i + 1), c, k, seed)));
            QDir().mkpath(dir);
            ok = ok && figure(s.title, seed).save(dir + QStringLiteral("/fig%1.png").arg(k + 1), "PNG");
            // The index lies in the part's folder, one level above the pages, so its links start
            // with the chapter's folder, as in "02/sec1.htm".
            index += QStringLiteral("<li><a href=\"") + folder + u'/' + s.file + QStringLiteral("\">") + s.title +
                     QStringLiteral("</a> (<a href=\"") + folder + u'/' + s.file +
                     QStringLiteral(u"#tabla\">tabla</a>)</li>\n");
        }
        index += QStringLiteral("</ul></li>\n");
    }
    index += QStringLiteral("</ol></body></html>\n");
    // Keeps an empty line between this part's last section and the header of the part that
    // follows.
    ini += "\r\n";
    ok = ok && writeBytes(man + u'/' + part + QStringLiteral("/INDICE.HTML"), ansi(index));
    // The part's document: rich text, which word processors open under the ".doc" name too.
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 {\\b\\fs32 " +
                     ansi(part == u"P1" ? QStringLiteral("Primera parte") : QStringLiteral("Segunda parte")) + "}\\par\\par ";
    // Each chapter gets its title in bold and one paragraph, with the HTML tags taken out because
    // they would show as text in RTF. The title's length is the seed: "Generalidades" has 13
    // letters, so its text starts at sentence 1 of kSentences. A brace or backslash in a title
    // would be read as RTF control.
    for (const Chapter &c : chapters)
        rtf += "{\\b " + ansi(c.title) + "}\\par " + ansi(paragraphs(int(c.title.size()), 1).remove(QStringLiteral("<p>")).remove(QStringLiteral("</p>\n"))) + "\\par\\par ";
    rtf += "}";
    ok = ok && writeBytes(man + u'/' + part + QStringLiteral(".doc"), rtf);
    return ok;
}

} // namespace

// P1 goes first so that its sections lead conf.ini. If a part fails, what follows is skipped, and
// conf.ini is not written unless both parts succeeded.
bool writeManual(const QString &root)
{
    const QString man = root + QStringLiteral("/DAT/MAN");
    QByteArray ini;
    bool ok = writePart(man, QStringLiteral("P1"), partOne(), ini) && writePart(man, QStringLiteral("P2"), partTwo(), ini);
    ok = ok && writeBytes(man + QStringLiteral("/conf.ini"), ini);
    ok = ok && background(QStringLiteral("Primera parte"), QColor(46, 84, 150)).save(man + QStringLiteral("/PMANUALP1.BMP"), "BMP");
    ok = ok && background(QStringLiteral("Segunda parte"), QColor(40, 120, 110)).save(man + QStringLiteral("/PMANUALP2.BMP"), "BMP");
    return ok;
}
