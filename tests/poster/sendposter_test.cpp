#include "common/platform/inifile.h"
#include "common/platform/paths.h"
#include "poster/core/globals.h"
#include "poster/core/muralisfile.h"
#include "poster/core/ziparchive.h"
#include "poster/outputs/gui/sendposter.h"
#include "poster/outputs/smtpmail.h"
#include "tests/support/captions.h"
#include "tests/support/fixtures.h"
#include "tests/support/scriptedprompts.h"
#include "tests/support/smtpserver.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QBuffer>
#include <QPdfDocument>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>

using namespace nv;
using namespace nv::poster;
using nv::test::SmtpServer;
using nv::test::TempTree;

namespace {

// Section of SETTINGS.INI where the dialog keeps its fields between sessions.
const QString kEnvio = QStringLiteral("ENVIO");

// A file that cannot be opened reads as empty bytes, just like an empty file.
QByteArray readFile(const QString &path)
{
    QFile f(paths::resolve(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The assertion returns from this helper only. The calling test goes on, with the failure
// recorded.
void picture(TempTree &tree, const QString &relative, QColor color)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(color);
    // QImage::save() creates no folders, so the picture's folder has to be there first.
    tree.mkdir(paths::extractFilePath(relative));
    ASSERT_TRUE(img.save(tree.path(relative)));
}

// An installation with its print-service settings, pictures and a send package.
struct Shop
{
    TempTree tree;
    // Both values go into the [envio] section exactly as given, so a test can also write a bad
    // type such as "x" or an oddly spaced " 2". The defaults mean type 0 and no mail server of the
    // installation's own.
    explicit Shop(const QByteArray &tipo = "0", const QByteArray &hostdef = "")
    {
        tree.write(QStringLiteral("dat/mu.nvi"), "[GENERAL]\r\nNombre=Muralis 1.0\r\n\r\n[envio]\r\ntipo=" + tipo +
                                                     "\r\nNombre=Imprenta Central\r\nemail=taller@imprenta.example\r\n"
                                                     "hostdef=" + hostdef + "\r\n");
        tree.write(QStringLiteral("DAT/INSTRUCCIONES.TXT"), "Imprimir a 90 x 120 cm\r\n");
        tree.write(QStringLiteral("Estilos/Verde quirófano.css"), "h1 { color: green; }");
        tree.mkdir(QStringLiteral("Temp"));
        // The application path is global and ends in a backslash. With two Shops alive, the one
        // built last decides where a new dialog looks.
        setAppPath(tree.path() + u'\\');
    }
    // Runs before the tree is destroyed, so the global path never points at a deleted folder.
    ~Shop() { setAppPath(QString()); }
    QString package() const { return tree.path(QStringLiteral("Temp/MUF_ENVIO.ZIP")); }
    // Spelled with backslashes, unlike package(), so the tests that pack the style sheet also
    // exercise this form of path.
    QString css() const { return tree.path() + QStringLiteral("\\Estilos\\Verde quirófano.css"); }

    // The send package as the editor's send command leaves it: a copy of the saved poster.
    void makePackage(const QString &editorHtml)
    {
        TMuralisFile poster;
        // The second path is where Save() writes, which is the place the dialog expects its
        // package.
        poster.LoadFromTemplate(nv::test::dataPath(QStringLiteral("poster/template/vertical.mut")), package());
        poster.Settings.setCssPath(css());
        poster.HtmlEditor = editorHtml;
        poster.Save();
    }
    // A package with one picture, for the sending tests.
    void makeSimplePackage()
    {
        // The picture has to exist on disk, or every compile of the simple package would ask about
        // a missing image.
        picture(tree, QStringLiteral("Usuario/1001.png"), Qt::red);
        makePackage(QStringLiteral("<html><body><p>Hola</p><img src=\"%1\"></body></html>")
                        .arg(tree.path() + QStringLiteral("\\Usuario\\1001.png")));
    }
};

// The dialog with its message boxes recorded.
struct Dialog
{
    nv::test::ScriptedPrompts prompts;
    QStringList &shown = prompts.captionedNotices; // "caption: text"
    QStringList &asked = prompts.questions;
    TdlgEnvioPoster dlg;
    Dialog() { dlg.prompts = &prompts; }
    void fill(const QString &name, const QString &mail, const QString &destination = QString())
    {
        dlg.edtNombre->setText(name);
        dlg.edtemail->setText(mail);
        if (dlg.cmbTipo->currentIndex() == 0)
            dlg.edtDestino->setText(destination);
    }
    void compile()
    {
        dlg.setPage(2);
        dlg.btnCompilarClick();
    }
};

// Sends the message to the server and waits for the end; whether it went.
bool sendAndWait(SmtpSend &send)
{
    // Empty until the signal comes, which tells a send still running from one that ended in
    // failure. The connection is made before start(), so even an immediate end is noticed. A
    // time-out and a failed send both return false.
    std::optional<bool> ok;
    QObject::connect(&send, &SmtpSend::finished, &send, [&](bool result, const QString &) { ok = result; });
    send.start();
    return nv::test::waitUntil([&] { return ok.has_value(); }, 30000) && *ok;
}

// The one message a failed send shows: "Imposible enviar" and why.
bool saysImpossible(const QStringList &shown, const QString &why)
{
    // Exactly one box is allowed: a second message fails the check even if the first is the right
    // one.
    return shown.size() == 1 && shown.first().startsWith(QStringLiteral("Error: Imposible enviar: ")) &&
           shown.first().contains(why);
}

} // namespace

TEST(SendPackage, EveryReferenceFormBecomesTheBareName)
{
    TempTree tree;
    picture(tree, QStringLiteral("Fotos/foto.jpg"), Qt::blue);
    picture(tree, QStringLiteral("Fotos/a b.png"), Qt::green);
    picture(tree, QStringLiteral("Fotos/R&D.png"), Qt::gray);
    const QString native = tree.path(QStringLiteral("Fotos/foto.jpg"));
    const QString spaced = tree.path(QStringLiteral("Fotos/a b.png"));
    const struct
    {
        const char *name;
        QString reference;  // as the document's attribute holds it
        // Differs from the reference only in the ampersand case: the document holds R&D.png while
        // its HTML spells R&amp;D.png. The escaped spelling has to be found, and the bare name put
        // in its place has to be escaped as well.
        QString attribute;  // as the document's HTML spells it
        QString bare;       // what the HTML must say instead
        // Keeps the spelling of the reference, as in \FOTOS\Foto.JPG, but with percent escapes
        // decoded. Two cases pack nothing: a missing file still loses its folder in the HTML,
        // while a web address stays whole.
        QString packed;     // the file packed, empty for none
    } cases[] = {
        {"native path", native, native, QStringLiteral("foto.jpg"), native},
        {"system spelling, other case", tree.path() + QStringLiteral("\\FOTOS\\Foto.JPG"),
         tree.path() + QStringLiteral("\\FOTOS\\Foto.JPG"), QStringLiteral("Foto.JPG"),
         tree.path() + QStringLiteral("\\FOTOS\\Foto.JPG")},
        {"file URL", QUrl::fromLocalFile(spaced).toString(QUrl::FullyEncoded),
         QUrl::fromLocalFile(spaced).toString(QUrl::FullyEncoded), QStringLiteral("a b.png"), spaced},
        {"percent-escaped path", QString(spaced).replace(u' ', QStringLiteral("%20")),
         QString(spaced).replace(u' ', QStringLiteral("%20")), QStringLiteral("a b.png"), spaced},
        {"ampersand", tree.path(QStringLiteral("Fotos/R&D.png")),
         tree.path(QStringLiteral("Fotos/R&amp;D.png")), QStringLiteral("R&amp;D.png"),
         tree.path(QStringLiteral("Fotos/R&D.png"))},
        {"missing file", tree.path(QStringLiteral("Fotos/nada.png")), tree.path(QStringLiteral("Fotos/nada.png")),
         QStringLiteral("nada.png"), QString()},
        {"web address", QStringLiteral("http://example.org/x.png"), QStringLiteral("http://example.org/x.png"),
         QStringLiteral("http://example.org/x.png"), QString()},
    };
    for (const auto &c : cases) {
        // Named once in an image, once more in the text: only the image's reference changes.
        const QString html = QStringLiteral("<html><body><img src=\"%1\"><p>Ver %1</p></body></html>").arg(c.attribute);
        const PackagePlan plan = planPackage(html, {c.reference}, QString(), QString());
        // The two-argument arg() fills both markers in one pass, so a %20 inside a path is not
        // taken for a marker.
        EXPECT_EQ(plan.html, QStringLiteral("<html><body><img src=\"%1\"><p>Ver %2</p></body></html>").arg(c.bare, c.attribute))
            << c.name;
        EXPECT_EQ(plan.files, c.packed.isEmpty() ? QStringList() : QStringList{c.packed}) << c.name;
    }

    // Two images of one file: both references change, in order; the style sheet follows.
    tree.write(QStringLiteral("Estilos/e.css"), "p{}");
    const QString css = tree.path() + QStringLiteral("\\Estilos\\e.css");
    const QString html = QStringLiteral("<link href=\"%1\"><img src=\"%2\"><img src=\"%2\">").arg(css, native);
    // The last argument names a file that does not exist, and the plan must leave it out.
    const PackagePlan plan = planPackage(html, {native, native}, css, tree.path(QStringLiteral("none.txt")));
    EXPECT_EQ(plan.html, QStringLiteral("<link href=\"e.css\"><img src=\"foto.jpg\"><img src=\"foto.jpg\">"));
    // The plan has one entry for each reference, so a picture used twice is listed twice. It is
    // the packing that stores it once.
    EXPECT_EQ(plan.files, (QStringList{native, native, css}));
}

TEST(SendPackage, OnlyPicturesArePackedWhateverThePosterNames)
{
    TempTree tree;
    picture(tree, QStringLiteral("Fotos/foto.jpg"), Qt::blue);
    const QString photo = tree.path(QStringLiteral("Fotos/foto.jpg"));
    // A private file dressed as a picture, a FIFO, the machine's own files in every spelling.
    const QString key = tree.write(QStringLiteral(".ssh/id_rsa.png"), "-----BEGIN OPENSSH PRIVATE KEY-----\n");
    const QString fifo = tree.path(QStringLiteral("Fotos/tuberia.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString climb = QDir(QDir::currentPath()).relativeFilePath(QStringLiteral("/etc/hostname"));
    const QStringList hostile{QStringLiteral("/etc/passwd"), QStringLiteral("C:\\etc\\passwd"),
                              QStringLiteral("/proc/self/environ"), QStringLiteral("file:///proc/self/pagemap"),
                              key, fifo, climb, QStringLiteral("/dev/zero")};
    QString html = QStringLiteral("<html><body><img src=\"%1\">").arg(photo);
    for (const QString &ref : hostile)
        html += QStringLiteral("<img src=\"%1\">").arg(ref);
    html += QStringLiteral("</body></html>");
    const PackagePlan plan = planPackage(html, QStringList{photo} + hostile, QStringLiteral("/etc/shadow"), QString());
    EXPECT_EQ(plan.files, QStringList{photo});
    EXPECT_EQ(plan.missing, QStringList());
    ASSERT_EQ(plan.refused.size(), hostile.size() + 1);
    for (const RefusedFile &r : plan.refused)
        EXPECT_EQ(r.why, r.file == fifo || r.file == QStringLiteral("/dev/zero") || r.file.startsWith(QStringLiteral("/proc/"))
                             ? QStringLiteral("no es un archivo normal")
                         : r.file == QStringLiteral("/etc/shadow") ? QStringLiteral("no es una hoja de estilo")
                                                                   : QStringLiteral("no es una imagen"))
            << qPrintable(r.file);
}

TEST(SendPackage, ThePackagedPageRunsNothing)
{
    const struct
    {
        const char *name, *html, *clean;
    } cases[] = {
        {"script element", "<p>a</p><script>fetch('x')</script><p>b</p>", "<p>a</p><p>b</p>"},
        {"script with attributes, any case", "<SCRIPT type=\"text/javascript\" src=\"x.js\"></SCRIPT>x", "x"},
        {"handlers, quoted either way or not", "<img src=\"a.png\" onerror=\"alert(1)\" ONLOAD='x()' onclick=y alt=\"b\">",
         "<img src=\"a.png\" alt=\"b\">"},
        {"a value that looks like a tag", "<p title=\"<script>x</script>\" onmouseover=\"z\">t</p>",
         "<p title=\"<script>x</script>\">t</p>"},
        {"text and comments untouched", "<!-- <script>no</script> --><p>onload=1 &lt;script&gt;</p>",
         "<!-- <script>no</script> --><p>onload=1 &lt;script&gt;</p>"},
        {"an unclosed script ends the page", "<p>a</p><script>while(1){}", "<p>a</p>"},
        {"a comment inside raw text ends nothing", "<style><!--</style><script>x()</script><p>a</p>",
         "<style><!--</style><p>a</p>"},
        {"an unclosed comment takes the rest", "<p>a</p><!-- <script>x()</script>", "<p>a</p>"},
        {"script inside a style is its text", "<style>p{} <script>x</script></style>", "<style>p{} <script>x</script></style>"},
        {"documents in documents", "<iframe srcdoc=\"<script>x()</script>\"></iframe><object data=\"a.swf\"></object>"
         "<embed src=\"b.swf\"><p>c</p>", "<p>c</p>"},
        {"addresses that run", "<a href=\"javascript:x()\">a</a><a href=\" &#106;ava&#x53;cript&colon;x()\">b</a>"
         "<a href='vbscript:x'>c</a><a href=\"data:text/html,<script>x()</script>\">d</a>",
         "<a>a</a><a>b</a><a>c</a><a>d</a>"},
        {"picture data kept", "<img src=\"data:image/png;base64,iVBOR\">", "<img src=\"data:image/png;base64,iVBOR\">"},
        {"redirects and bases go", "<meta http-equiv=\"Refresh\" content=\"0;url=x\"><base href=\"http://x/\">"
         "<meta charset=\"windows-1252\">", "<meta charset=\"windows-1252\">"},
        {"other attributes kept", "<body background=\"papel.jpg\" bgcolor=\"#fff\"><font color=red>x</font></body>",
         "<body background=\"papel.jpg\" bgcolor=\"#fff\"><font color=red>x</font></body>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withoutScripts(QString::fromLatin1(c.html)), QString::fromLatin1(c.clean)) << c.name;
}

TEST(SendDialog, EachTypeShowsItsFieldsAndGatesSiguiente)
{
    Shop shop;
    const struct
    {
        int type;
        bool names, destination; // shown
        // What has to be filled in before "Siguiente" opens. Type 1 needs nothing, type 2 the
        // sender's name and address, type 0 the destination too.
        bool needsNames, needsDestination;
    } cases[] = {{0, true, true, true, true}, {1, false, false, false, false}, {2, true, false, true, false}};
    for (const auto &c : cases) {
        Dialog d;
        d.dlg.show();
        EXPECT_EQ(d.dlg.paginas->currentIndex(), 0);
        EXPECT_FALSE(d.dlg.btnAnterior->isEnabled());
        EXPECT_TRUE(d.dlg.btnSiguiente->isEnabled());
        EXPECT_FALSE(d.dlg.btnFinalizar->isEnabled());
        // Leads from the first page to "Datos", where the type is chosen.
        d.dlg.btnSiguienteClick();
        d.dlg.cmbTipo->setCurrentIndex(c.type);
        EXPECT_EQ(d.dlg.grpNombre->isVisible(), c.names) << c.type;
        EXPECT_EQ(d.dlg.edtDestino->isVisible(), c.destination) << c.type;
        // Types 1 and 2 take the address from the installation's settings even though the field is
        // hidden. Only type 0 leaves it for the user to type.
        EXPECT_EQ(d.dlg.edtDestino->text(), c.type == 0 ? QString() : QStringLiteral("taller@imprenta.example"));
        // This Shop has no saved fields yet, so the name and address are empty and any type that
        // needs them is blocked.
        EXPECT_EQ(d.dlg.btnSiguiente->isEnabled(), !c.needsNames) << c.type;
        d.fill(QStringLiteral("Ana Ruiz"), QStringLiteral("ana@hospital.example"), QStringLiteral("imprenta@x.example"));
        EXPECT_TRUE(d.dlg.btnSiguiente->isEnabled()) << c.type;
        // Emptying any field the type needs closes the way again.
        for (QLineEdit *e : {d.dlg.edtNombre, d.dlg.edtemail, d.dlg.edtDestino}) {
            // With types 1 and 2 the field is hidden and preset, so the user cannot empty it.
            if (e == d.dlg.edtDestino && c.type != 0)
                continue;
            const QString kept = e->text();
            e->clear();
            // The destination is judged by needsDestination, the other two by needsNames. Clearing
            // the name closes the way for types 0 and 2 but leaves it open for type 1.
            EXPECT_EQ(d.dlg.btnSiguiente->isEnabled(), !(e == d.dlg.edtDestino ? c.needsDestination : c.needsNames))
                << c.type << " " << qPrintable(e->objectName());
            // Put back so that the next field is the only empty one when its turn comes.
            e->setText(kept);
        }
        d.dlg.btnSiguienteClick();
        EXPECT_EQ(d.dlg.paginas->currentIndex(), 2);
        EXPECT_FALSE(d.dlg.btnSiguiente->isEnabled());
        EXPECT_TRUE(d.dlg.btnFinalizar->isEnabled());
        // Saving and sending both wait for a compile, which has not happened here.
        EXPECT_FALSE(d.dlg.btnEnviar->isEnabled());
        EXPECT_FALSE(d.dlg.btnGuardar->isEnabled());
        // Fields typed on another page do not touch the rule of "Datos".
        d.dlg.edtNombre->clear();
        EXPECT_FALSE(d.dlg.btnSiguiente->isEnabled());
        d.dlg.btnAnteriorClick();
        // Back on "Datos" the rule applies again: the name cleared on the last page now blocks
        // types 0 and 2.
        EXPECT_EQ(d.dlg.btnSiguiente->isEnabled(), !c.needsNames) << c.type;
    }
}

TEST(SendDialog, StartsWithTheInstallationsTypeAndRemembersTheFieldsOnFinalizar)
{
    // A value that is empty, not a number or outside 0 to 2 falls back to type 0. A leading blank
    // does no harm: " 2" is type 2.
    const struct
    {
        QByteArray tipo;
        int expected;
    } types[] = {{"", 0}, {"x", 0}, {"7", 0}, {"-1", 0}, {"1", 1}, {" 2", 2}};
    for (const auto &t : types) {
        Shop shop(t.tipo);
        Dialog d;
        EXPECT_EQ(d.dlg.cmbTipo->currentIndex(), t.expected) << t.tipo.constData();
    }

    Shop shop("2");
    {
        Dialog d;
        EXPECT_EQ(d.dlg.edtNombre->text(), QString());
        d.dlg.edtNombre->setText(QStringLiteral(u"Íñigo Peña"));
        d.dlg.edtemail->setText(QStringLiteral("inigo@hospital.example"));
        d.dlg.edtHost->setText(QStringLiteral("correo.hospital.example:587"));
        // The hidden destination holds the preset address once the type is chosen.
        d.dlg.setPage(1);
        // The dialog already starts at type 2, and a combo box signals only a change of index.
        // Going to 0 and back makes the choice of type 2 take effect and fill in the preset
        // address.
        d.dlg.cmbTipo->setCurrentIndex(0);
        d.dlg.cmbTipo->setCurrentIndex(2);
        d.dlg.setPage(2);
        // click() does nothing on a disabled button, and "Finalizar" is enabled on the last page,
        // hence the setPage(2) before it.
        d.dlg.btnFinalizar->click();
        EXPECT_EQ(d.dlg.result(), QDialog::Accepted);
    }
    const IniFile settings(shop.tree.path(QStringLiteral("SETTINGS.INI")));
    // The destination is saved although type 2 never showed it.
    EXPECT_EQ(settings.readString(kEnvio, QStringLiteral("DESTINO"), QString()), QStringLiteral("taller@imprenta.example"));
    {
        Dialog d;
        EXPECT_EQ(d.dlg.edtNombre->text(), QStringLiteral(u"Íñigo Peña"));
        EXPECT_EQ(d.dlg.edtemail->text(), QStringLiteral("inigo@hospital.example"));
        EXPECT_EQ(d.dlg.edtDestino->text(), QStringLiteral("taller@imprenta.example"));
        EXPECT_EQ(d.dlg.edtHost->text(), QStringLiteral("correo.hospital.example:587"));
        // Cancelling writes nothing.
        d.dlg.edtNombre->setText(QStringLiteral("Otro"));
        d.dlg.btnCancelar->click();
        EXPECT_EQ(d.dlg.result(), QDialog::Rejected);
    }
    // Still the name of the first dialog: the "Otro" typed before cancelling must not reach the
    // file.
    EXPECT_EQ(settings.readString(kEnvio, QStringLiteral("NOMBRE"), QString()), QStringLiteral(u"Íñigo Peña"));
}

TEST(SendDialog, CompilingPacksEveryPictureOnceUnderItsBareName)
{
    Shop shop;
    TempTree &tree = shop.tree;
    picture(tree, QStringLiteral("Usuario/1001.png"), Qt::red);
    picture(tree, QStringLiteral("CLIPART/corazon.jpg"), Qt::darkRed);
    picture(tree, QStringLiteral("Otra/corazon.jpg"), Qt::yellow); // same name, other folder
    picture(tree, QStringLiteral("FONDOS/papel.jpg"), Qt::white);
    const QString root = tree.path();
    shop.makePackage(QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"%1\"></head>"
                                    "<body background=\"%2\"><h1>Resultados</h1>"
                                    "<img src=\"%3\"><img src=\"%3\"><img src=\"%4\"><img src=\"%5\"><img src=\"%6\">"
                                    "</body></html>")
                         .arg(shop.css(), root + QStringLiteral("\\FONDOS\\papel.jpg"),
                              root + QStringLiteral("\\Usuario\\1001.png"), root + QStringLiteral("\\CLIPART\\corazon.jpg"),
                              tree.path(QStringLiteral("Otra/corazon.jpg")), root + QStringLiteral("\\Usuario\\borrada.png")));
    // The poster's own copies of its pictures leave the package: it carries them by their names.
    QStringList before = ZipArchive(shop.package(), ZipArchive::Mode::Read).names();
    before.removeIf([](const QString &n) { return n.startsWith(QStringLiteral("mufImagen")); });

    Dialog d;
    d.prompts.answer(QStringLiteral(u"Sí")); // compiled without the picture that is gone
    d.compile();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(d.dlg.btnGuardar->isEnabled());
    EXPECT_TRUE(d.dlg.btnEnviar->isEnabled());
    EXPECT_TRUE(d.dlg.edtHost->isEnabled());

    ZipArchive zip(shop.package(), ZipArchive::Mode::Read);
    QStringList expected = before;
    expected << QStringLiteral("1001.png") << QStringLiteral("papel.jpg") << QStringLiteral("corazon.jpg")
             << QStringLiteral(u"Verde quirófano.css") << QStringLiteral("INSTRUCCIONES.TXT") << QStringLiteral("poster.htm")
             << QStringLiteral("poster.pdf");
    QStringList names = zip.names();
    EXPECT_EQ(QStringList(names).size(), expected.size());
    names.sort();
    expected.sort();
    EXPECT_EQ(names, expected);
    // The later of two files of one name is the one packed.
    EXPECT_EQ(zip.read(QStringLiteral("corazon.jpg")), readFile(tree.path(QStringLiteral("Otra/corazon.jpg"))));
    EXPECT_EQ(zip.read(QStringLiteral("INSTRUCCIONES.TXT")), QByteArray("Imprimir a 90 x 120 cm\r\n"));
    const QString page = QString::fromLatin1(zip.read(QStringLiteral("poster.htm")));
    EXPECT_FALSE(page.contains(root)) << qPrintable(page);
    for (const char *ref : {"src=\"1001.png\"", "src=\"corazon.jpg\"", "src=\"borrada.png\"", "background=\"papel.jpg\"",
                            "href=\"Verde quir\xf3" "fano.css\""})
        EXPECT_TRUE(page.contains(QString::fromLatin1(ref))) << ref << "\n" << qPrintable(page);
    EXPECT_EQ(page.count(QStringLiteral("src=\"1001.png\"")), 2);
    // Beside the page, the poster on the paper chosen (A0 unless another): one page of exactly it.
    {
        const QByteArray pdf = zip.read(QStringLiteral("poster.pdf"));
        QBuffer buffer;
        buffer.setData(pdf);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument doc;
        doc.load(&buffer);
        ASSERT_EQ(doc.pageCount(), 1);
        const QSizeF mm = doc.pagePointSize(0) * 25.4 / 72;
        EXPECT_NEAR(mm.width(), 841, 0.5);
        EXPECT_NEAR(mm.height(), 1189, 0.5);
    }
    ASSERT_EQ(d.asked.size(), 1);
    EXPECT_TRUE(d.asked.first().contains(QStringLiteral("\nborrada.png\n"))) << qPrintable(d.asked.first());

    // The type decides whether sending is offered; compiling again adds nothing new.
    Shop manual("1");
    manual.makePackage(QStringLiteral("<html><body><p>Sin fotos</p></body></html>"));
    Dialog m;
    m.compile();
    m.compile();
    EXPECT_TRUE(m.dlg.btnGuardar->isEnabled());
    EXPECT_FALSE(m.dlg.btnEnviar->isEnabled());
    EXPECT_FALSE(m.dlg.edtHost->isEnabled());
    EXPECT_FALSE(m.dlg.lblHost->isEnabled());
    EXPECT_EQ(ZipArchive(manual.package(), ZipArchive::Mode::Read).names().size(), before.size() + 4);
}

TEST(SendDialog, APictureWhoseFileIsGoneIsPackedFromThePostersCopy)
{
    Shop shop;
    picture(shop.tree, QStringLiteral("Fotos/rayos.jpg"), Qt::darkGreen);
    const QString photo = shop.tree.path(QStringLiteral("Fotos/rayos.jpg"));
    const QByteArray bytes = readFile(photo);
    shop.makePackage(QStringLiteral("<html><body><img src=\"%1\"></body></html>").arg(photo));
    ASSERT_TRUE(QFile::remove(photo));
    Dialog d;
    d.compile();
    EXPECT_TRUE(d.asked.isEmpty()) << qPrintable(d.asked.join(u'\n'));
    ZipArchive zip(shop.package(), ZipArchive::Mode::Read);
    EXPECT_EQ(zip.read(QStringLiteral("rayos.jpg")), bytes);
    EXPECT_TRUE(QString::fromLatin1(zip.read(QStringLiteral("poster.htm"))).contains(QStringLiteral("src=\"rayos.jpg\"")));
    for (const QString &name : zip.names())
        EXPECT_FALSE(name.startsWith(QStringLiteral("mufImagen"))) << qPrintable(name);
}

TEST(SendDialog, ReturnPressesTheFocusedButtonWhichKeepsTheKeyboard)
{
    Shop shop;
    shop.makeSimplePackage();
    Dialog d;
    d.dlg.show();
    QApplication::setActiveWindow(&d.dlg);
    d.dlg.setPage(d.dlg.paginas->count() - 1);
    EXPECT_TRUE(d.dlg.btnFinalizar->isDefault());
    d.dlg.btnCompilar->setFocus();
    ASSERT_TRUE(nv::test::waitUntil([&] { return d.dlg.btnCompilar->hasFocus(); }));
    QTest::keyClick(d.dlg.btnCompilar, Qt::Key_Return);
    EXPECT_TRUE(ZipArchive(shop.package(), ZipArchive::Mode::Read).contains(QStringLiteral("poster.htm")));
    // Disabled while it worked, it has the keyboard back, not "Cancelar".
    EXPECT_TRUE(d.dlg.btnCompilar->hasFocus()) << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
}

TEST(SendDialog, MissingPicturesAreNamedAndNeedAYesToCompileAndToSend)
{
    TempTree mail;
    SmtpServer server(mail.path());
    ASSERT_GT(server.port(), 0);
    Shop shop;
    picture(shop.tree, QStringLiteral("Usuario/1001.png"), Qt::red);
    const QString root = shop.tree.path();
    shop.makePackage(QStringLiteral("<html><body><img src=\"%1\"><img src=\"%2\"><img src=\"%2\">"
                                    "<img src=\"http://fotos.example/remota.png\"></body></html>")
                         .arg(root + QStringLiteral("\\Usuario\\1001.png"), root + QStringLiteral("\\Usuario\\Borrada.PNG")));
    const QStringList before = ZipArchive(shop.package(), ZipArchive::Mode::Read).names();

    Dialog d;
    d.fill(QStringLiteral("Ana"), QStringLiteral("ana@hospital.example"), QStringLiteral("imprenta@copias.example"));
    d.dlg.edtHost->setText(server.address());
    // "No": nothing is packed and nothing can be sent.
    d.prompts.answer(QStringLiteral("No"));
    d.compile();
    ASSERT_EQ(d.asked.size(), 1);
    EXPECT_EQ(d.asked.first(), QStringLiteral(u"No se encuentran estas imágenes del póster:\n\nBorrada.PNG\n\n"
                                              u"El póster se compilará sin ellas. ¿Desea continuar?"));
    EXPECT_EQ(ZipArchive(shop.package(), ZipArchive::Mode::Read).names(), before);
    EXPECT_FALSE(d.dlg.btnEnviar->isEnabled());
    EXPECT_FALSE(d.dlg.btnGuardar->isEnabled());

    // "Sí": packed without it, and the page says what is missing.
    d.prompts.answer(QStringLiteral(u"Sí"));
    d.compile();
    EXPECT_TRUE(ZipArchive(shop.package(), ZipArchive::Mode::Read).contains(QStringLiteral("poster.htm")));
    EXPECT_TRUE(d.dlg.btnEnviar->isEnabled());
    EXPECT_FALSE(d.dlg.lblFaltan->isHidden());
    EXPECT_EQ(d.dlg.lblFaltan->text(), QStringLiteral("Faltan en el paquete: Borrada.PNG"));

    // Sending asks again: "No" sends nothing, "Sí" sends.
    d.prompts.answer(QStringLiteral("No"));
    d.dlg.btnEnviarClick();
    ASSERT_EQ(d.asked.size(), 3);
    EXPECT_TRUE(d.asked.last().endsWith(QStringLiteral(u"¿Desea enviarlo de todos modos?")));
    d.prompts.answer(QStringLiteral(u"Sí"));
    d.dlg.btnEnviarClick();
    EXPECT_TRUE(d.shown.isEmpty()) << qPrintable(d.shown.join(u'\n'));
    ASSERT_TRUE(server.waitForMessages(1));
    EXPECT_EQ(server.count(), 1);
}

// Before compiling, the page says what would print badly on the paper chosen for the PDF.
TEST(SendDialog, ThePaperChosenIsCheckedBeforeCompiling)
{
    Shop shop;
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    shop.tree.mkdir(QStringLiteral("Fotos"));
    ASSERT_TRUE(photo.save(shop.tree.path(QStringLiteral("Fotos/foto.jpg")), "JPG"));
    shop.makePackage(QStringLiteral("<html><body><h1>Resultados</h1><img src=\"%1\" width=\"200\"></body></html>")
                         .arg(shop.tree.path(QStringLiteral("Fotos/foto.jpg"))));
    Dialog d;
    d.dlg.show();
    d.dlg.setPage(2);
    ASSERT_TRUE(nv::test::waitUntil([&] { return d.dlg.lblAvisos->isVisible(); }, 20000));
    EXPECT_TRUE(d.dlg.lblAvisos->text().startsWith(QStringLiteral("Para A0: "))) << qPrintable(d.dlg.lblAvisos->text());
    EXPECT_TRUE(d.dlg.lblAvisos->text().contains(QStringLiteral(u"«foto.jpg» queda a 48 ppp")));
    d.dlg.cmbPapelPdf->setCurrentText(QStringLiteral("A4"));
    ASSERT_TRUE(nv::test::waitUntil([&] { return !d.dlg.lblAvisos->isVisible(); }, 20000));
    EXPECT_EQ(nv::test::cutCaptions(&d.dlg).join(u'\n').toStdString(), "");
}

TEST(SendDialog, CompilingWithoutAPackageProducesNothing)
{
    Shop shop;
    Dialog d;
    // With no ZIP to work on, compiling must neither create one nor leave the wait cursor on.
    d.compile();
    EXPECT_FALSE(paths::exists(shop.package()));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(SendDialog, SaveCopiesThePackageOrSaysWhyNot)
{
    Shop shop;
    shop.makeSimplePackage();
    Dialog d;
    d.compile();
    d.prompts.answerFile(QString());
    d.dlg.btnGuardarClick(); // cancelled
    EXPECT_EQ(d.prompts.files.size(), 1);
    EXPECT_TRUE(d.shown.isEmpty());

    QString answer = shop.tree.write(QStringLiteral("Entregas/poster.zip"), "old");
    d.prompts.answerFile(answer);
    d.dlg.btnGuardarClick();
    EXPECT_EQ(readFile(answer), readFile(shop.package()));
    EXPECT_TRUE(d.shown.isEmpty());
    // The name chosen is the name written: another file differing in case stays as it was.
    const QString other = shop.tree.write(QStringLiteral("Entregas/otro.zip"), "other");
    answer = shop.tree.path(QStringLiteral("Entregas/OTRO.zip"));
    d.prompts.answerFile(answer);
    d.dlg.btnGuardarClick();
    EXPECT_EQ(QFile(answer).size(), QFile(shop.package()).size());
    EXPECT_EQ(readFile(other), QByteArray("other"));

    answer = shop.tree.mkdir(QStringLiteral("Carpeta.zip")); // a folder cannot be replaced by the package
    d.prompts.answerFile(answer);
    d.dlg.btnGuardarClick();
    ASSERT_EQ(d.shown.size(), 1);
    EXPECT_TRUE(d.shown.first().startsWith(QStringLiteral("Error: No se ha podido guardar"))) << qPrintable(d.shown.first());
    EXPECT_TRUE(paths::fileExists(shop.package()));
}

TEST(SmtpText, ServersAddressesAndEncodedHeaders)
{
    const struct
    {
        const char *text;
        // Null where the text must be refused: nothing typed, a port outside 1 to 65535, a URL,
        // blanks or slashes. Without a port it is 25, blanks around the text are dropped, and an
        // IPv6 address keeps its brackets.
        const char *host;
        int port;
    } servers[] = {{"smtp.example.org", "smtp.example.org", 25}, {" 127.0.0.1:2525 ", "127.0.0.1", 2525},
                   {"[::1]:587", "[::1]", 587},            {"localhost", "localhost", 25},
                   {"", nullptr, 0},                        {"host:0", nullptr, 0},
                   {"host:70000", nullptr, 0},              {"smtp://x", nullptr, 0},
                   {"a b", nullptr, 0},                     {"x/../y", nullptr, 0}};
    for (const auto &s : servers) {
        const auto server = parseMailServer(QString::fromLatin1(s.text));
        ASSERT_EQ(server.has_value(), s.host != nullptr) << s.text;
        if (server) {
            EXPECT_EQ(server->host, QString::fromLatin1(s.host)) << s.text;
            EXPECT_EQ(server->port, s.port) << s.text;
        }
    }

    // Without a name only the bracketed address is left. A comma or a quote puts the name in
    // quotes, with the inner quotes escaped, and a name with accents becomes a Base64 encoded
    // word.
    const struct
    {
        QString name;
        QByteArray formatted;
    } names[] = {
        {QString(), "<a@b.example>"},
        {QStringLiteral("Ana Ruiz"), "Ana Ruiz <a@b.example>"},
        {QStringLiteral("Ruiz, Ana \"Dra.\""), "\"Ruiz, Ana \\\"Dra.\\\"\" <a@b.example>"},
        {QStringLiteral(u"Impresión de póster"), "=?UTF-8?B?SW1wcmVzacOzbiBkZSBww7NzdGVy?= <a@b.example>"},
    };
    for (const auto &n : names)
        EXPECT_EQ(formatAddress({n.name, QStringLiteral("a@b.example")}), n.formatted) << qPrintable(n.name);

    // Long subjects, in Spanish or plain ASCII: several encoded words, no line over 76
    // characters, nothing lost.
    for (const QString &longText : {QString(QStringLiteral(u"Impresión de póster científico — ")).repeated(4),
                                    QString(QStringLiteral("Scientific poster print order ")).repeated(40)}) {
        const QByteArray encoded = encodeHeaderText(longText);
        QString decoded;
        for (const QByteArray &line : encoded.split('\n')) {
            // Measured before trimming, so the blank that begins a continuation line counts
            // towards the limit.
            EXPECT_LE(line.size(), 76);
            const QByteArray word = line.trimmed();
            ASSERT_TRUE(word.startsWith("=?UTF-8?B?") && word.endsWith("?=")) << word.constData();
            // The opening mark takes 10 characters and the closing one 2, hence mid(10, size -
            // 12). Each word is decoded by itself, so a letter whose UTF-8 bytes were divided
            // between two words would come out broken and fail the comparison below.
            decoded += QString::fromUtf8(QByteArray::fromBase64(word.mid(10, word.size() - 12)));
        }
        EXPECT_EQ(decoded, longText);
    }
    // A long ASCII name is folded too; an address of more than 254 characters is refused.
    for (const QByteArray &line : formatAddress({QString(200, u'a'), QStringLiteral("a@b.example")}).split('\n'))
        EXPECT_LE(line.size(), 76);
    MailMessage m;
    // 250 characters and the 10 of "@b.example" make 260, over the limit of 254. checkMessage()
    // answers with the reason, or with an empty text for a message it accepts.
    m.from = {QStringLiteral("Ana"), QString(250, u'x') + QStringLiteral("@b.example")};
    m.to = {QString(), QStringLiteral("c@d.example")};
    EXPECT_FALSE(checkMessage(m).isEmpty());
}

TEST(SendMail, TheMessageArrivesWhole)
{
    TempTree mail;
    SmtpServer server(mail.path());
    ASSERT_GT(server.port(), 0);
    const struct
    {
        const char *name;
        int type;
        QString host;    // typed in the dialog
        QString hostdef; // the installation's
        // A sender called "." puts a line with a lone dot in the body. SMTP takes such a line for
        // the end of the message unless the client doubles the dot or encodes the text.
        QString sender;
        QString to, toName;
    } cases[] = {
        {"type 0, typed server", 0, server.address(), QString(), QStringLiteral(u"José Núñez"),
         QStringLiteral("imprenta@copias.example"), QStringLiteral(u"Impresión de póster")},
        {"type 2, default server", 2, QString(), server.address(), QStringLiteral("."),
         QStringLiteral("taller@imprenta.example"), QStringLiteral("Imprenta Central")},
    };
    // Both cases share one server, whose messages are numbered from 1, so the count runs on from
    // case to case.
    int n = 0;
    for (const auto &c : cases) {
        Shop shop("0", c.hostdef.toLatin1());
        shop.makeSimplePackage();
        Dialog d;
        d.dlg.cmbTipo->setCurrentIndex(c.type);
        d.fill(c.sender, QStringLiteral("jose@hospital.example"), QStringLiteral("imprenta@copias.example"));
        d.dlg.edtHost->setText(c.host);
        d.compile();
        d.dlg.btnEnviarClick();
        EXPECT_TRUE(d.shown.isEmpty()) << c.name << qPrintable(d.shown.join(u'\n'));
        ASSERT_TRUE(server.waitForMessages(++n)) << c.name;
        const SmtpServer::Message m = server.message(n);
        EXPECT_EQ(m.mailFrom, QStringLiteral("jose@hospital.example")) << c.name;
        // The addresses of the SMTP commands are checked apart from the From and To headers, since
        // the two are sent separately and could differ.
        EXPECT_EQ(m.rcptTos, QStringList{c.to}) << c.name;
        ASSERT_EQ(m.from.size(), 1);
        EXPECT_EQ(m.from.first(), std::make_pair(c.sender, QStringLiteral("jose@hospital.example"))) << c.name;
        ASSERT_EQ(m.to.size(), 1);
        EXPECT_EQ(m.to.first(), std::make_pair(c.toName, c.to)) << c.name;
        EXPECT_EQ(m.headers.value(QStringLiteral("Subject")), QStringLiteral(u"Impresión de póster científico"));
        EXPECT_TRUE(m.headers.contains(QStringLiteral("Date")));
        ASSERT_EQ(m.parts.size(), 2) << c.name;
        EXPECT_EQ(m.parts[0].type, QStringLiteral("text/plain"));
        EXPECT_EQ(m.parts[0].charset.toLower(), QStringLiteral("utf-8"));
        // Compared byte for byte, line ends included: every line of the text must arrive with CR
        // LF.
        EXPECT_EQ(QString::fromUtf8(m.parts[0].data),
                  QStringLiteral(u"Estimados señores:\r\nPor favor, sírvanse imprimir el póster adjunto según las "
                                 u"especificaciones estándar de impresión de pósters médicos\r\n\r\n%1\r\n"
                                 u"jose@hospital.example\r\n\r\nGenerado con Muralis 1.0\r\n\r\n")
                      .arg(c.sender))
            << c.name;
        EXPECT_EQ(m.parts[1].filename, QStringLiteral("MUF_ENVIO.ZIP"));
        EXPECT_EQ(m.parts[1].encoding.toLower(), QStringLiteral("base64"));
        EXPECT_EQ(m.parts[1].data, readFile(shop.package())) << c.name;
    }
}

TEST(SendMail, EveryFailureSaysImposibleEnviarAndKeepsThePackage)
{
    TempTree mail;
    SmtpServer rejecting(mail.path(QStringLiteral("r")), SmtpServer::Mode::Reject);
    SmtpServer silent(mail.path(QStringLiteral("s")), SmtpServer::Mode::Silent);
    ASSERT_GT(rejecting.port(), 0);
    ASSERT_GT(silent.port(), 0);
    // listen() without a port number takes a free one. Once closed, that port refuses connections
    // at once, which gives the "refused" case without a fixed number.
    QTcpServer closed; // a port nobody listens on any more
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refused = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    const struct
    {
        const char *name;
        QString host;
        QString why;
    } cases[] = {{"refused", refused, QStringLiteral("no se puede conectar con el servidor de correo")},
                 {"recipient rejected", rejecting.address(), QStringLiteral("ha rechazado el mensaje (respuesta 550)")},
                 {"never answers", silent.address(), QStringLiteral("no responde")},
                 {"not a server name", QStringLiteral("smtp://x/"), QStringLiteral("no es un nombre de servidor")},
                 {"no server at all", QString(), QStringLiteral("indique el servidor de correo")}};
    for (const auto &c : cases) {
        // No default server here, so the case with an empty host has none to fall back on.
        Shop shop;
        shop.makeSimplePackage();
        Dialog d;
        // Shortens the wait for the server that never answers, so that this case ends well within
        // the 8 seconds allowed below.
        d.dlg.ConnectTimeoutMs = 1500;
        d.fill(QStringLiteral("Ana"), QStringLiteral("ana@hospital.example"), QStringLiteral("imprenta@copias.example"));
        d.dlg.edtHost->setText(c.host);
        d.compile();
        // Read after the compile, which changes the archive, so that any later difference comes
        // from the failed send.
        const QByteArray package = readFile(shop.package());
        QElapsedTimer clock;
        clock.start();
        d.dlg.btnEnviarClick();
        EXPECT_LT(clock.elapsed(), 8000) << c.name; // the time-out holds
        EXPECT_TRUE(saysImpossible(d.shown, c.why)) << c.name << qPrintable(d.shown.join(u'\n'));
        EXPECT_EQ(readFile(shop.package()), package) << c.name;
        EXPECT_TRUE(d.dlg.btnEnviar->isEnabled()) << c.name; // a new try is possible
    }
    // The server that answered 550 must not have taken any message.
    EXPECT_EQ(rejecting.count(), 0);
}

// The certificate is made out to "localhost" unless told otherwise, because that is the name the
// dialog connects to. The user and password are empty for the servers tested without a login.
SmtpServer::Options serverOptions(SmtpServer::Tls tls, const QString &certName = QStringLiteral("localhost"),
                                  const QString &user = QString(), const QString &password = QString())
{
    SmtpServer::Options o;
    o.tls = tls;
    o.certName = certName;
    o.user = user;
    o.password = password;
    return o;
}

TEST(SendMail, SecureServersLoginsAndCertificates)
{
    using Tls = SmtpServer::Tls;
    const QString user = QStringLiteral("ana"), password = QStringLiteral(u"contraseña 1");
    const struct
    {
        const char *name;
        SmtpServer::Options server;
        MailSecurity security;
        QString login, typed; // the login asked for, the password given
        bool trustTestAuthority;
        QString why; // empty: the message arrives
    } cases[] = {
        {"STARTTLS offered is used unasked", serverOptions(Tls::StartTls), MailSecurity::None, {}, {}, true, {}},
        {"STARTTLS with a login", serverOptions(Tls::StartTls, QStringLiteral("localhost"), user, password), MailSecurity::StartTls,
         user, password, true, {}},
        {"TLS from the start with a login", serverOptions(Tls::Implicit, QStringLiteral("localhost"), user, password),
         MailSecurity::Tls, user, password, true, {}},
        {"wrong password", serverOptions(Tls::StartTls, QStringLiteral("localhost"), user, password), MailSecurity::StartTls, user,
         QStringLiteral("otra"), true, QStringLiteral("ha rechazado el usuario o la contraseña")},
        {"security asked, not offered", serverOptions(Tls::None), MailSecurity::StartTls, {}, {}, true,
         QStringLiteral("no ofrece una conexión segura")},
        {"a login never goes in clear", serverOptions(Tls::None), MailSecurity::None, user, password, true,
         QStringLiteral("no ofrece una conexión segura")},
        {"certificate for another name", serverOptions(Tls::StartTls, QStringLiteral("otro.example")), MailSecurity::StartTls, {}, {},
         true, QStringLiteral("no es de «localhost»")},
        {"authority not trusted", serverOptions(Tls::StartTls), MailSecurity::StartTls, {}, {}, false,
         QStringLiteral("ninguna autoridad de certificación")},
        {"STARTTLS unasked hides the message whoever signed", serverOptions(Tls::StartTls), MailSecurity::None, {},
         {}, false, {}},
    };
    for (const auto &c : cases) {
        TempTree mail;
        SmtpServer server(mail.path(), SmtpServer::Mode::Accept, c.server);
        ASSERT_GT(server.port(), 0) << c.name;
        Shop shop;
        shop.makeSimplePackage();
        Dialog d;
        d.fill(QStringLiteral("Ana"), QStringLiteral("ana@hospital.example"), QStringLiteral("imprenta@copias.example"));
        // As the user sets it in "Servidor de correo...", the password kept for this session only.
        d.dlg.execServidor = [&](TdlgServidorCorreo &dialog) {
            dialog.edtServidor->setText(QStringLiteral("localhost"));
            dialog.cmbSeguridad->setCurrentIndex(int(c.security));
            dialog.cmbPuerto->setCurrentText(QString::number(server.port()));
            dialog.edtUsuario->setText(c.login);
            dialog.edtContrasena->setText(c.typed);
            dialog.chkGuardar->setChecked(false);
            dialog.accept();
            return dialog.result() == QDialog::Accepted;
        };
        d.prompts.answerTextAlways(c.typed);
        d.compile();
        ASSERT_TRUE(d.dlg.btnServidor->isEnabled()) << c.name;
        d.dlg.btnServidorClick();
        // No keyring here: the server dialog says so (for a login), and the password is asked at each send.
        d.shown.removeIf([](const QString &n) { return n.contains(QStringLiteral(u"No hay ningún depósito de contraseñas")); });
        EXPECT_EQ(d.dlg.edtHost->text(), QStringLiteral("localhost")) << c.name;
        if (c.trustTestAuthority)
            d.dlg.CaFile = server.caFile();
        d.dlg.btnEnviarClick();
        if (c.why.isEmpty()) {
            EXPECT_TRUE(d.shown.isEmpty()) << c.name << qPrintable(d.shown.join(u'\n'));
            ASSERT_TRUE(server.waitForMessages(1)) << c.name;
            const SmtpServer::Message m = server.message(1);
            EXPECT_TRUE(m.secure) << c.name;
            EXPECT_EQ(m.login, c.login) << c.name;
            ASSERT_EQ(m.parts.size(), 2) << c.name;
            EXPECT_TRUE(QString::fromUtf8(m.parts[0].data).startsWith(QStringLiteral(u"Estimados señores:\r\n")))
                << c.name;
            EXPECT_EQ(m.parts[1].data, readFile(shop.package())) << c.name;
        } else {
            EXPECT_TRUE(saysImpossible(d.shown, c.why)) << c.name << qPrintable(d.shown.join(u'\n'));
            EXPECT_EQ(server.count(), 0) << c.name;
        }
        // Nothing of the password in the settings the dialog keeps.
        d.dlg.btnFinalizarClick();
        const QByteArray settings = readFile(shop.tree.path(QStringLiteral("SETTINGS.INI")));
        EXPECT_TRUE(settings.contains("SEGURIDAD=" + QByteArray::number(int(c.security)))) << c.name;
        if (!c.typed.isEmpty()) {
            EXPECT_FALSE(settings.contains(c.typed.toUtf8())) << c.name;
        }
    }
}

TEST(SendMail, NamesAndAddressesThatWouldAddHeadersAreRefusedBeforeSending)
{
    TempTree mail;
    SmtpServer server(mail.path());
    ASSERT_GT(server.port(), 0);
    // A line break in a name would begin a new header, and one in an address a new SMTP command.
    // An angle bracket would close the address early and turn the rest into parameters.
    const struct
    {
        const char *name;
        QString sender, mail, destination;
        const char *says;
    } cases[] = {
        {"line break in the name", QStringLiteral("Ana\r\nBcc: todos@example.org"), QStringLiteral("ana@h.example"),
         QStringLiteral("i@c.example"), "Error: El nombre"},
        {"tab in the name", QStringLiteral("Ana\tRuiz"), QStringLiteral("ana@h.example"), QStringLiteral("i@c.example"),
         "Error: El nombre"},
        {"line break in the address", QStringLiteral("Ana"), QStringLiteral("ana@h.example\r\nRCPT TO:<x@y.example>"),
         QStringLiteral("i@c.example"), "Error: La direcci"},
        {"angle bracket in the destination", QStringLiteral("Ana"), QStringLiteral("ana@h.example"),
         QStringLiteral("i@c.example> NOTIFY=NEVER"), "Error: La direcci"},
    };
    for (const auto &c : cases) {
        Shop shop;
        shop.makeSimplePackage();
        Dialog d;
        d.fill(c.sender, c.mail, c.destination);
        d.dlg.edtHost->setText(server.address());
        d.compile();
        d.dlg.btnEnviarClick();
        ASSERT_EQ(d.shown.size(), 1) << c.name;
        EXPECT_TRUE(d.shown.first().startsWith(QString::fromUtf8(c.says))) << c.name << qPrintable(d.shown.first());
        // The message must not repeat the line break of the field it complains about.
        EXPECT_FALSE(d.shown.first().contains(u'\n')) << c.name;
    }
    // The cases share the server, so a single zero shows that none of them got a message through.
    EXPECT_EQ(server.count(), 0);
}

TEST(SendMail, TheDialogAnswersDuringASlowSendAndCanStopIt)
{
    for (const bool cancel : {false, true}) {
        TempTree mail;
        // In this mode the server keeps back its answer until release(), so the send lasts as long
        // as the test wants.
        SmtpServer server(mail.path(), SmtpServer::Mode::Hold);
        ASSERT_GT(server.port(), 0);
        Shop shop;
        shop.makeSimplePackage();
        Dialog d;
        d.dlg.show();
        d.fill(QStringLiteral("Ana"), QStringLiteral("ana@hospital.example"), QStringLiteral("imprenta@copias.example"));
        d.dlg.edtHost->setText(server.address());
        d.compile();
        // While the server holds its answer, the dialog's timers fire and its state shows the send.
        int ticks = 0;
        bool sawSending = false;
        QTimer tick;
        // btnEnviarClick() returns only when the send is over, so the state during it has to be
        // looked at from a timer that fires inside the call. This also proves that events are
        // still handled.
        QObject::connect(&tick, &QTimer::timeout, &d.dlg, [&] {
            if (!d.dlg.isSending())
                return;
            // The first two ticks of a send are only counted. The third, some 60 ms into it, takes
            // the sample.
            if (++ticks < 3)
                return;
            sawSending = d.dlg.barEnvio->isVisible() && !d.dlg.btnEnviar->isEnabled() && d.dlg.btnCancelar->isEnabled();
            // Stopped before acting, so that the cancel or the release happens once.
            tick.stop();
            if (cancel)
                d.dlg.btnCancelar->click();
            else
                server.release();
        });
        tick.start(20);
        d.dlg.btnEnviarClick();
        // Stays false as well if the timer never fired during the send, that is, if the dialog was
        // blocked.
        EXPECT_TRUE(sawSending) << cancel;
        EXPECT_FALSE(d.dlg.barEnvio->isVisible());
        EXPECT_TRUE(d.shown.isEmpty()) << cancel << qPrintable(d.shown.join(u'\n'));
        // Cancelling closes the dialog without an error box, whereas a finished send leaves it
        // open and ready for another.
        if (cancel) {
            EXPECT_FALSE(d.dlg.isVisible());
            EXPECT_EQ(d.dlg.result(), QDialog::Rejected);
        } else {
            EXPECT_TRUE(d.dlg.isVisible());
            EXPECT_TRUE(d.dlg.btnEnviar->isEnabled());
            EXPECT_TRUE(server.waitForMessages(1));
        }
    }
}

TEST(SendMail, BodyLinesTheProtocolTreatsSpeciallyArriveIntact)
{
    TempTree mail;
    SmtpServer server(mail.path(QStringLiteral("in")));
    ASSERT_GT(server.port(), 0);
    MailMessage m;
    m.from = {QStringLiteral("A"), QStringLiteral("a@h.example")};
    m.to = {QStringLiteral("B"), QStringLiteral("b@c.example")};
    m.subject = QStringLiteral("Prueba");
    // Lines that begin with a dot, a lone line feed, a "From " that some mail stores alter, and
    // 4000 characters where SMTP allows 998 in a line.
    m.bodyLines = {QStringLiteral("."), QStringLiteral(".."), QStringLiteral(".oculto"), QStringLiteral("a\nb"),
                   QStringLiteral("From inicio"), QString(4000, u'x')};
    // The attachment also has a line with nothing but a dot. The length is given so that the
    // literal's closing zero stays out.
    m.attachmentFile = mail.write(QStringLiteral("adjunto.zip"), QByteArray("PK\x03\x04\r\n.\r\n", 9));
    m.attachmentName = QStringLiteral("MUF_ENVIO.ZIP");
    SmtpSend send(*parseMailServer(server.address()), m, 5000);
    ASSERT_TRUE(sendAndWait(send));
    ASSERT_TRUE(server.waitForMessages(1));
    const SmtpServer::Message got = server.message(1);
    ASSERT_EQ(got.parts.size(), 2);
    // The text keeps its lines, the lone line feed included (it travels encoded).
    EXPECT_EQ(got.parts[0].data, messageBody(m));
    EXPECT_EQ(got.parts[1].data, readFile(m.attachmentFile));
}

// Servers as providers run them: one that refuses the message after it has it, one that
// declares a size limit, one that refuses a bare machine name as greeting.
TEST(SendMail, RefusalsAreTheServersOwnAndSayItsWords)
{
    TempTree mail;
    MailMessage m;
    m.from = {QStringLiteral("A"), QStringLiteral("a@h.example")};
    m.to = {QStringLiteral("B"), QStringLiteral("b@c.example")};
    m.subject = QStringLiteral("Prueba");
    m.bodyLines = {QStringLiteral(u"Estimados señores:")};
    m.attachmentFile = mail.write(QStringLiteral("adjunto.zip"), QByteArray(50 * 1024, 'z'));
    m.attachmentName = QStringLiteral("MUF_ENVIO.ZIP");
    const auto sendTo = [&](const SmtpServer &server, QString *why, qint64 *sent = nullptr) {
        SmtpSend send(*parseMailServer(server.address()), m, 5000);
        std::optional<bool> ok;
        QObject::connect(&send, &SmtpSend::finished, &send, [&](bool result, const QString &text) {
            ok = result;
            *why = text;
        });
        send.start();
        EXPECT_TRUE(nv::test::waitUntil([&] { return ok.has_value(); }, 30000));
        if (sent)
            *sent = send.sentBytes();
        return ok.value_or(false);
    };

    SmtpServer tooBig(mail.path(QStringLiteral("grande")), SmtpServer::Mode::TooBig);
    ASSERT_GT(tooBig.port(), 0);
    QString why;
    EXPECT_FALSE(sendTo(tooBig, &why));
    EXPECT_EQ(why, QStringLiteral(u"el servidor de correo no admite un mensaje tan grande (respuesta 552) "
                                  u"(«5.3.4 message file too big»)"));

    // Declared with the sender, so the server refuses it before any of it is sent.
    SmtpServer::Options limited;
    limited.sizeLimit = 10000;
    SmtpServer small(mail.path(QStringLiteral("limite")), SmtpServer::Mode::Accept, limited);
    ASSERT_GT(small.port(), 0);
    qint64 sent = -1;
    EXPECT_FALSE(sendTo(small, &why, &sent));
    EXPECT_TRUE(why.startsWith(QStringLiteral(u"el servidor de correo no admite un mensaje tan grande (respuesta 552)")))
        << qPrintable(why);
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(small.count(), 0);

    // Greeted by a full name or the address it is reached from, never a bare machine name.
    SmtpServer::Options strict;
    strict.fullGreeting = true;
    SmtpServer fussy(mail.path(QStringLiteral("fqdn")), SmtpServer::Mode::Accept, strict);
    ASSERT_GT(fussy.port(), 0);
    EXPECT_TRUE(sendTo(fussy, &why)) << qPrintable(why);
    ASSERT_FALSE(fussy.greetings().isEmpty());
    for (const QString &name : fussy.greetings())
        EXPECT_TRUE(name.contains(u'.') || name == QStringLiteral("[127.0.0.1]")) << qPrintable(name);
}

TEST(SendMail, TheProgressKnowsTheWholeSize)
{
    TempTree mail;
    SmtpServer server(mail.path(QStringLiteral("in")));
    ASSERT_GT(server.port(), 0);
    MailMessage m;
    m.from = {QStringLiteral(u"José"), QStringLiteral("a@h.example")};
    m.to = {QStringLiteral("B"), QStringLiteral("b@c.example")};
    m.subject = QStringLiteral("Prueba");
    m.bodyLines = {QStringLiteral(u"Estimados señores:"), QString(300, u'x')};
    // Random bytes, 174080 of them. Base64 turns every 3 into 4, so the message takes some 232000
    // bytes, and a total based on the file alone would be far too small.
    QByteArray attachment(170 * 1024, '\0');
    for (qsizetype i = 0; i < attachment.size(); ++i)
        attachment[i] = char(QRandomGenerator::global()->bounded(256));
    m.attachmentFile = mail.write(QStringLiteral("adjunto.zip"), attachment);
    m.attachmentName = QStringLiteral("MUF_ENVIO.ZIP");
    SmtpSend send(*parseMailServer(server.address()), m, 5000);
    ASSERT_TRUE(sendAndWait(send));
    // The bar is sent * 100 / total: it must move through the send and end near 100 %.
    ASSERT_GT(send.totalBytes(), attachment.size());
    EXPECT_LE(send.sentBytes(), send.totalBytes());
    // The division is between integers and rounds down. The total may be slightly over what is
    // really sent, but by no more than about 3 %.
    EXPECT_GE(send.sentBytes() * 100 / send.totalBytes(), 97);
}

TEST(SendDialog, EveryCaptionFitsItsControl)
{
    Shop shop;
    shop.makeSimplePackage();
    Dialog d;
    d.dlg.show();
    // The type decides which fields are shown, so every page is looked at once for each of the
    // three types.
    for (int type = 0; type < 3; ++type) {
        d.dlg.cmbTipo->setCurrentIndex(type);
        for (int page = 0; page < d.dlg.paginas->count(); ++page) {
            d.dlg.setPage(page);
            // The captions that are cut are joined into one string, so that a failure prints them.
            EXPECT_EQ(nv::test::cutCaptions(&d.dlg).join(u'\n').toStdString(), "") << "type " << type << " page " << page;
        }
    }
}

TEST(MailServerDialog, CaptionsFitAndEachSecurityProposesItsPort)
{
    TdlgServidorCorreo dialog(QStringLiteral("smtp.hospital.example"), MailSettings{});
    dialog.show();
    EXPECT_EQ(nv::test::cutCaptions(&dialog).join(u'\n').toStdString(), "");
    // Heard by what they choose, not by their value alone: labelled by their captions.
    for (const auto &[list, name] : {std::pair{dialog.cmbPuerto, "Puerto"}, std::pair{dialog.cmbSeguridad, "Seguridad"}}) {
        QStringList labels;
        for (const auto &[other, relation] : QAccessible::queryAccessibleInterface(list)->relations(QAccessible::Label))
            labels << other->text(QAccessible::Name);
        EXPECT_EQ(labels, QStringList(QString::fromLatin1(name) + u':'));
        EXPECT_EQ(list->accessibleName(), QString::fromLatin1(name));
    }
    EXPECT_EQ(dialog.cmbPuerto->currentText(), QStringLiteral("25"));
    const struct
    {
        MailSecurity security;
        QString port;
    } steps[] = {{MailSecurity::Tls, QStringLiteral("465")}, {MailSecurity::StartTls, QStringLiteral("587")},
                 {MailSecurity::None, QStringLiteral("25")}};
    for (const auto &s : steps) {
        dialog.cmbSeguridad->setCurrentIndex(int(s.security));
        EXPECT_EQ(dialog.cmbPuerto->currentText(), s.port);
    }
    // A port of the user's own stays whatever the security.
    dialog.cmbPuerto->setCurrentText(QStringLiteral("2525"));
    dialog.cmbSeguridad->setCurrentIndex(int(MailSecurity::Tls));
    EXPECT_EQ(dialog.settings().port, 2525);

    // Wrong fields keep the dialog open and say why.
    nv::test::ScriptedPrompts prompts;
    dialog.prompts = &prompts;
    QStringList &shown = prompts.notices;
    dialog.cmbPuerto->setCurrentText(QStringLiteral("0"));
    dialog.accept();
    dialog.cmbPuerto->setCurrentText(QStringLiteral("587"));
    dialog.edtServidor->setText(QStringLiteral("smtp://x/"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(shown, (QStringList{QStringLiteral(u"El puerto debe ser un número entre 1 y 65535."),
                                  QStringLiteral(u"«smtp://x/» no es un nombre de servidor válido.")}));
}
