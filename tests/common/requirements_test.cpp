#include "common/platform/error.h"
#include "common/platform/gui/display.h"
#include "common/platform/registry.h"
#include "common/platform/gui/requirements.h"
#include "tests/support/fixtures.h"
#include "tests/support/scriptedprompts.h"
#include "tests/support/pe.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace nv;
using nv::test::ScopedEnv;
using nv::test::TempTree;

namespace {

// Being 32 bits wide, a product with a plain int wraps at 4096 * MB; the table writes 512ull or
// 63ull to do its sums in 64 bits.
constexpr uint32_t MB = 1024 * 1024;

// Stands in for the screen: a successful changeMode alters what size() and depth() report next, so
// code that measures again after a change sees the new mode.
struct FakeDisplay final : DisplayModes
{
    QSize current;
    int bits;
    std::vector<QSize> sizes; // what the "driver" accepts
    std::vector<int> depths;
    QStringList changes;

    QSize size() const override { return current; }
    int depth() const override { return bits; }
    bool changeMode(int w, int h, int b) override
    {
        // Recorded before the mode is judged, so a refused request such as 1280x960x24 still
        // appears in the list.
        changes << QStringLiteral("%1x%2x%3").arg(w).arg(h).arg(b);
        const bool sizeOk = std::find(sizes.begin(), sizes.end(), QSize(w, h)) != sizes.end();
        const bool depthOk = std::find(depths.begin(), depths.end(), b) != depths.end();
        // Size and depth must both be on the lists; on refusal the current mode stays untouched.
        if (!sizeOk || !depthOk)
            return false;
        current = QSize(w, h);
        bits = b;
        return true;
    }
};

// Gives the same answer whatever root, key or name is asked for, and counts the calls, so a test
// can tell whether the registry was consulted at all.
struct CountingRegistry final : Registry
{
    bool flashRegistered = false;
    // Mutable because read() is const in the interface yet has to count.
    mutable int reads = 0;
    std::optional<QString> read(RegRoot, const QString &, const QString &) const override
    {
        ++reads;
        return flashRegistered ? std::optional<QString>(QStringLiteral("application/x-shockwave-flash"))
                               : std::nullopt;
    }
};

// Both endings start with a bare carriage return, since the ask callback receives the raw text;
// turning breaks into line feeds is left to messageText and the real box.
const QString kContinuar = QStringLiteral(u"\r¿Desea continuar de todas formas?");
const QString kCambio = QStringLiteral(u"\r¿Desea que se cambie automáticamente?");
const QString kFlashText = QStringLiteral(
    "Es necesario instalar el componente FLASH en su ordenador para visualizar los contenidos "
    "correctamente.\r\nTan solo ocupa 1Mb. en el disco duro.\r\nUna vez instalado, vuelva a "
    "ejecutar la aplicación");

// One row of the table: the machine and the INI lines first, then the expected outcome. The
// defaults describe a machine with 512 MB, 1024x768 at 24 bits and sound, on which nothing is
// asked, so a row names just what differs. Designated initialisers must follow the order of
// declaration, so moving a field means reordering the rows that use it.
struct Case
{
    const char *name = "";
    std::vector<const char *> ini{};
    uint64_t memory = 512ull * MB;
    QSize screen{1024, 768};
    int depth = 24;
    bool sound = true;
    // The four parts of the control's file version; empty means that no flash.ocx is written.
    std::optional<std::array<uint16_t, 4>> flashFile{};
    bool flashRegistered = false;
    // Replies in the order of the questions, true for yes.
    std::vector<bool> answers{};
    // what must happen
    QStringList asked{};
    QStringList changes{};
    QString started{};
    bool terminated = false;
    bool registryRead = false;
    // Depth expected in the result, which can differ from the final mode. Zero means the check
    // ended before the screen was measured, so width and depth are not compared.
    int measuredDepth = 24;
    friend void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }
};

class RequirementsTest : public testing::TestWithParam<Case>
{
};

} // namespace

TEST_P(RequirementsTest, AsksChangesAndEndsAsDeclared)
{
    const Case &c = GetParam();
    TempTree windir;
    ScopedEnv env("WINDIR", windir.path());
    windir.mkdir(QStringLiteral("system32"));
    if (c.flashFile) {
        const auto &v = *c.flashFile;
        windir.write(QStringLiteral("system32/Macromed/Flash/flash.ocx"),
                     nv::test::buildPeImage(v[0], v[1], v[2], v[3]));
    }
    TempTree book;
    QString reqFile = book.path(QStringLiteral("NveBook.ini"));
    if (!c.ini.empty()) {
        QByteArray bytes;
        for (const char *l : c.ini)
            bytes += QByteArray(l) + "\r\n";
        book.write(QStringLiteral("NveBook.ini"), bytes);
    }

    auto display = std::make_shared<FakeDisplay>();
    display->current = c.screen;
    display->bits = c.depth;
    display->sizes = {QSize(640, 480), QSize(800, 600), QSize(1024, 768)};
    display->depths = {8, 16, 24};
    auto registry = std::make_shared<CountingRegistry>();
    registry->flashRegistered = c.flashRegistered;

    nv::test::ScriptedPrompts prompts;
    for (const auto a : c.answers)
        prompts.answer(a ? QStringLiteral(u"Sí") : QStringLiteral("No"));
    prompts.answerAlways(QStringLiteral(u"Sí")); // past the case's answers
    QString started;
    bool terminated = false;
    RequirementsEnv reqEnv;
    reqEnv.memory = [&] { return uint32_t(std::min<uint64_t>(c.memory, 0xFFFFFFFFull)); };
    reqEnv.soundCard = [&] { return c.sound; };
    reqEnv.display = display;
    reqEnv.registry = registry;
    reqEnv.prompts = &prompts;
    reqEnv.start = [&](const QString &cmd) { started = cmd; };
    reqEnv.terminate = [&] { terminated = true; };

    const TNVRequerimientos req = ComprobarSistema(reqFile, reqEnv);
    QStringList asked;
    for (const QString &q : c.asked)
        asked << messageText(q); // as the box shows it
    EXPECT_EQ(prompts.questions, asked);
    EXPECT_EQ(display->changes, c.changes);
    EXPECT_EQ(started, c.started);
    EXPECT_EQ(terminated, c.terminated);
    EXPECT_EQ(registry->reads > 0, c.registryRead);
    if (c.measuredDepth) {
        EXPECT_EQ(req.anchoPantalla, c.screen.width());
        EXPECT_EQ(req.profundidad, c.measuredDepth);
    }
}

// Rows worth knowing before changing a limit: 63 MB satisfies a demand for 64, while 100 KB less
// does not, and $40 is read as hexadecimal 64. A refusal at the memory question leaves the missing
// sound card unmentioned, so memory comes first. The height requested is three quarters of the
// width, as in 1280x960, but a 1280x480 screen passes for 1024 because height is not compared.
// Raising 8 bits to 16 still reports 8, the depth measured before the change. Accepting the Flash
// installer starts it and ends the program; declining does neither.
INSTANTIATE_TEST_SUITE_P(
    Machines, RequirementsTest,
    testing::Values(
        Case{.name = "no_file_nothing_shown", .ini = {}},
        Case{.name = "three_gigabytes_pass", .ini = {"[ORDENADOR]", "memoria=64"}, .memory = 3ull << 30},
        Case{.name = "sixty_three_megabytes_pass", .ini = {"[ORDENADOR]", "memoria=64"}, .memory = 63ull * MB},
        Case{.name = "short_of_memory_no_ends",
             .ini = {"[ORDENADOR]", "memoria=64", "Sonido=1"},
             .memory = 63ull * MB - 100 * 1024,
             .sound = false,
             .answers = {false},
             .asked = {QStringLiteral("Es necesario una memoria de 64Mb. o mayor") + kContinuar},
             .terminated = true,
             .measuredDepth = 0},
        Case{.name = "short_of_memory_yes_goes_on",
             .ini = {"[ORDENADOR]", "memoria=$40"},
             .memory = 10 * MB,
             .answers = {true},
             .asked = {QStringLiteral("Es necesario una memoria de 64Mb. o mayor") + kContinuar}},
        Case{.name = "narrow_screen_changed_then_depth_measured_again",
             .ini = {"[ORDENADOR]", "resolucion=800", "colores=16"},
             .screen = {640, 480},
             .depth = 16,
             .answers = {true},
             .asked = {QStringLiteral(u"Es necesaria que su monitor tenga una resolución de 800x600") + kCambio},
             .changes = {QStringLiteral("800x600x16")},
             .measuredDepth = 16},
        Case{.name = "narrow_screen_no_keeps_mode",
             .ini = {"[ORDENADOR]", "resolucion=1024"},
             .screen = {800, 600},
             .answers = {false},
             .asked = {QStringLiteral(u"Es necesaria que su monitor tenga una resolución de 1024x768") + kCambio}},
        Case{.name = "refused_mode_not_reported",
             .ini = {"[ORDENADOR]", "resolucion=1280"},
             .screen = {1024, 768},
             .answers = {true},
             .asked = {QStringLiteral(u"Es necesaria que su monitor tenga una resolución de 1280x960") + kCambio},
             .changes = {QStringLiteral("1280x960x24")}},
        Case{.name = "only_width_compared",
             .ini = {"[ORDENADOR]", "resolucion=1024"},
             .screen = {1280, 480}},
        Case{.name = "few_colours_changed_at_current_size",
             .ini = {"[ORDENADOR]", "colores=16"},
             .depth = 8,
             .answers = {true},
             .asked = {QStringLiteral(u"Su monitor puede visualizar las imágenes más nítidas.") + kCambio},
             .changes = {QStringLiteral("1024x768x16")},
             .measuredDepth = 8},
        Case{.name = "no_sound_no_ends_before_flash",
             .ini = {"[ORDENADOR]", "Sonido=1", "[FLASH]", "VERSION=6"},
             .sound = false,
             .answers = {false},
             .asked = {QStringLiteral("Es necesario disponer de tarjeta de sonido.") + kContinuar},
             .terminated = true},
        Case{.name = "sound_not_required", .ini = {"[ORDENADOR]", "Sonido=0"}, .sound = false},
        Case{.name = "old_flash_install_yes",
             .ini = {"[FLASH]", "VERSION=6"},
             .flashFile = std::array<uint16_t, 4>{5, 0, 42, 0},
             .answers = {true},
             .asked = {kFlashText + kCambio},
             .started = QStringLiteral("DRIVERS\\FLASH.EXE /Q"),
             .terminated = true,
             .registryRead = true},
        Case{.name = "old_flash_install_no",
             .ini = {"[FLASH]", "VERSION=6"},
             .flashFile = std::array<uint16_t, 4>{5, 0, 42, 0},
             .answers = {false},
             .asked = {kFlashText + kCambio},
             .registryRead = true},
        Case{.name = "old_flash_but_registered",
             .ini = {"[FLASH]", "VERSION=6"},
             .flashFile = std::array<uint16_t, 4>{5, 0, 42, 0},
             .flashRegistered = true,
             .registryRead = true},
        Case{.name = "no_flash_file_but_registered",
             .ini = {"[FLASH]", "VERSION=6"},
             .flashRegistered = true,
             .registryRead = true},
        Case{.name = "new_enough_flash",
             .ini = {"[FLASH]", "VERSION=6"},
             .flashFile = std::array<uint16_t, 4>{6, 0, 79, 0}},
        Case{.name = "no_flash_section_looks_at_nothing",
             .ini = {"[ORDENADOR]", "memoria=1"},
             .flashFile = std::array<uint16_t, 4>{1, 0, 0, 0}}),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// Section and key names match whatever their case: [flash] and version are found here just as
// [FLASH] and VERSION are in the table. Keys missing from the file leave 640 for the width, 4 for
// the depth, no sound and 95 for minimo.
TEST(Requirements, ReadsTheFileWithDefaults)
{
    TempTree book;
    const QString file = book.writeIni(QStringLiteral("X.ini"),
                                       {"[ORDENADOR]", "procesador=486", "Velocidad=abc", "memoria=32",
                                        "[VIDEO]", "Indeo5=codec\\", "[SISTEMA]", "nt=5", "[flash]",
                                        "version=7"});
    TNVRequerimientos req;
    LeerRequerimientos(file, req);
    EXPECT_EQ(req.procesador, QStringLiteral("486"));
    EXPECT_EQ(req.velocidad, 100); // not an integer: the default
    EXPECT_EQ(req.memoria, 32);
    EXPECT_EQ(req.anchoRequerido, 640);
    EXPECT_EQ(req.profundidadRequerida, 4);
    EXPECT_FALSE(req.sonido);
    EXPECT_EQ(req.indeo, QStringLiteral("codec\\"));
    EXPECT_EQ(req.minimo, 95);
    EXPECT_EQ(req.nt, 5);
    EXPECT_EQ(req.versionFlash, QStringLiteral("7"));
    // Three quarters of the width: 1152 * 3 / 4 = 864.
    EXPECT_EQ(requiredHeight(1152), 864);
}

TEST(Requirements, NonIntegerFlashVersionRaisesTheConversionError)
{
    TempTree windir;
    ScopedEnv env("WINDIR", windir.path());
    windir.write(QStringLiteral("system32/Macromed/Flash/flash.ocx"), nv::test::buildPeImage(5, 0, 0, 0));
    TempTree book;
    const QString file = book.writeIni(QStringLiteral("X.ini"), {"[FLASH]", "VERSION=seis"});
    RequirementsEnv reqEnv = RequirementsEnv::system();
    reqEnv.memory = [] { return 1u << 31; };
    nv::test::ScriptedPrompts prompts;
    prompts.answerAlways(QStringLiteral(u"Sí"));
    reqEnv.prompts = &prompts;
    try {
        ComprobarSistema(file, reqEnv);
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral(u"'seis' no es un valor entero válido"));
    }
}

TEST(Requirements, TheRealQuestionBox)
{
    RequirementsEnv env = RequirementsEnv::system();
    QString title, text;
    QTimer::singleShot(0, qApp, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        for (QAbstractButton *b : box->buttons())
            if (b->text() == u"No")
                b->click();
    });
    EXPECT_EQ(env.prompts->ask(nullptr, requirementsQuestion(QStringLiteral(u"Mensaje.\r\nOtra línea\r¿Pregunta?"))), 1); // "No"
    EXPECT_EQ(title, QStringLiteral(u"ATENCIÓN"));
    EXPECT_EQ(text, QStringLiteral(u"Mensaje.\nOtra línea\n¿Pregunta?"));
}

TEST(Requirements, TheWindowTakesTheSizeTheModeChangeMade)
{
    auto display = std::make_shared<FakeDisplay>();
    display->current = QSize(640, 480);
    display->bits = 32;
    display->sizes = {QSize(800, 600)};
    display->depths = {32};
    RequirementsEnv env;
    env.display = display;
    // What comes back is a callable that asks the display each time, not a size fixed at this
    // point. That is why the same object gives 640x480 now and 800x600 after the change.
    const auto size = ScreenSizeAfterCheck(env);
    EXPECT_EQ(size(), QSize(640, 480));
    ASSERT_TRUE(display->changeMode(800, 600, 32));
    EXPECT_EQ(size(), QSize(800, 600));
}

// A carriage return followed by a line feed counts as one break, and either character alone as one
// too. Order matters: "\n\r" is two breaks, and "\r\r\n" is a lone return plus a pair, also two.
TEST(Requirements, EveryLineBreakBreaksOnce)
{
    const struct
    {
        const char *in, *out;
    } cases[] = {
        {"a\r\nb", "a\nb"}, {"a\rb", "a\nb"}, {"a\nb", "a\nb"},
        {"a\r\n\r\nb", "a\n\nb"}, {"a\n\rb", "a\n\nb"}, {"a\r\r\nb", "a\n\nb"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(messageText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(Requirements, LauncherFormFlashDepthAndMemory)
{
    const struct
    {
        const char *name;
        std::optional<std::array<uint16_t, 4>> flashFile;
        double version;
        bool asked;
    } flash[] = {{"no control file: the built-in player counts", std::nullopt, 6, false},
                 {"control 5, wanted 6", std::array<uint16_t, 4>{5, 0, 0, 1}, 6, true},
                 {"control 5, wanted 5", std::array<uint16_t, 4>{5, 0, 0, 1}, 5, false},
                 {"control 6.0.79", std::array<uint16_t, 4>{6, 0, 79, 0}, 6, false}};
    for (const auto &c : flash) {
        TempTree windir;
        ScopedEnv env("WINDIR", windir.path());
        windir.mkdir(QStringLiteral("system32"));
        if (c.flashFile) {
            const auto &v = *c.flashFile;
            windir.write(QStringLiteral("system32/Macromed/Flash/flash.ocx"), nv::test::buildPeImage(v[0], v[1], v[2], v[3]));
            EXPECT_EQ(FlashMajorVersion(flashControlPath()), v[0]) << c.name;
        }
        auto display = std::make_shared<FakeDisplay>();
        display->current = QSize(1024, 768);
        display->bits = 24;
        nv::test::ScriptedPrompts prompts;
        prompts.answerAlways(QStringLiteral(u"Sí"));
        const QStringList &asked = prompts.questions;
        int installs = 0;
        RequirementsEnv reqEnv;
        reqEnv.memory = [] { return uint32_t(512 * MB); };
        reqEnv.display = display;
        reqEnv.prompts = &prompts;
        reqEnv.terminate = [] {};
        TNVRequerimientos req;
        EXPECT_TRUE(ComprobarRequerimientosLanzador(req, c.version, reqEnv, [&] { ++installs; })) << c.name;
        EXPECT_EQ(installs, c.asked ? 1 : 0) << c.name;
        EXPECT_EQ(asked.size(), c.asked ? 1 : 0) << c.name;
        if (c.asked) {
            EXPECT_EQ(asked.first(), messageText(QStringLiteral("Es necesario instalar el componente FLASH actualizado en su ordenador "
                                                                "para visualizar los contenidos correctamente. Tan solo ocupa 1Mb. en "
                                                                "el disco duro") + kCambio));
        }
    }

    // Width and depth changed at the launcher's request; a No to memory ends everything.
    TempTree windir;
    ScopedEnv env("WINDIR", windir.path());
    auto display = std::make_shared<FakeDisplay>();
    display->current = QSize(640, 480);
    display->bits = 8;
    display->sizes = {QSize(800, 600)};
    display->depths = {8, 16};
    nv::test::ScriptedPrompts prompts;
    prompts.answer(QStringLiteral(u"Sí")).answer(QStringLiteral(u"Sí")).answer(QStringLiteral(u"Sí"));
    QStringList &asked = prompts.questions;
    bool terminated = false;
    RequirementsEnv reqEnv;
    reqEnv.memory = [] { return uint32_t(8 * MB); };
    reqEnv.display = display;
    reqEnv.prompts = &prompts;
    reqEnv.terminate = [&] { terminated = true; };
    TNVRequerimientos req;
    req.memoria = 16;
    req.anchoRequerido = 800;
    req.profundidadRequerida = 16;
    EXPECT_TRUE(ComprobarRequerimientosLanzador(req, 0, reqEnv, [] {}));
    EXPECT_EQ(asked.size(), 3);
    EXPECT_EQ(display->changes, (QStringList{QStringLiteral("800x600x8"), QStringLiteral("800x600x16")}));
    EXPECT_FALSE(terminated);

    asked.clear();
    prompts.answer(QStringLiteral("No"));
    EXPECT_FALSE(ComprobarRequerimientosLanzador(req, 0, reqEnv, [] {}));
    EXPECT_TRUE(terminated);
    EXPECT_EQ(asked.size(), 1);
}
