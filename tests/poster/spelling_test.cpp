#include "poster/core/gui/htmleditor.h"
#include "poster/core/gui/spelling.h"
#include "tests/support/fixtures.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <QWebEngineContextMenuRequest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::poster;
using nv::test::TempTree;

namespace {

// An editor on screen, the user's folders of its own, and a document to type in.
struct Speller
{
    TempTree home;
    nv::test::ScopedEnv data{"XDG_DATA_HOME", home.path(QStringLiteral("data"))};
    nv::test::ScopedEnv config{"XDG_CONFIG_HOME", home.path(QStringLiteral("config"))};
    THtmlEditor editor;
    // userWords: the user's dictionary as an earlier run left it.
    explicit Speller(const QByteArray &userWords = QByteArray())
        : editor((userWords.isEmpty() ? QString() : home.write(QStringLiteral("data/Muralis/diccionario.txt"), userWords),
                  nullptr))
    {
        editor.resize(800, 600);
        editor.show();
        EXPECT_TRUE(nv::test::waitUntil([&] { return !editor.IsBusy(); }, 20000));
        editor.SetDocumentHtml(QStringLiteral(
            "<html><body><p id=\"t\">Esto es un <span id=\"a\">ejenplo</span> del <span id=\"b\">Muralisio</span> "
            "y <span id=\"c\">casa</span>.</p></body></html>"));
        EXPECT_TRUE(editor.waitUntilLoaded());
    }
    QVariant page(const QString &script)
    {
        QVariant result;
        bool done = false;
        editor.view()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant &v) {
            result = v;
            done = true;
        });
        nv::test::waitUntil([&] { return done; }, 10000);
        return result;
    }
    QPoint centre(const char *id)
    {
        const QVariantMap r = page(QStringLiteral("(function(){ const b = document.getElementById('%1')"
                                                  ".getBoundingClientRect(); return {x: b.x + b.width / 2, y: b.y + b.height / 2}; })()")
                                       .arg(QString::fromLatin1(id)))
                                  .toMap();
        return {r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt()};
    }
    // Right-clicks the word, as the user does: the editor's menu, or none.
    QMenu *menuOn(const char *id)
    {
        if (QWidget *open = QApplication::activePopupWidget())
            open->close();
        const QPoint at = centre(id);
        QTest::mouseClick(editor.view()->focusProxy(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mousePress(editor.view()->focusProxy(), Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(editor.view()->focusProxy(), Qt::RightButton, Qt::NoModifier, at);
        if (!nv::test::waitUntil([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }, 5000))
            return nullptr;
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    }
    // The checker works on idle time: asks until the word under the pointer is judged as expected.
    bool misspelt(const char *id, bool expected)
    {
        return nv::test::waitUntil([&] {
            QMenu *menu = menuOn(id);
            const bool flagged = menu && menu->findChild<QAction *>(QStringLiteral("actAnadirDiccionario"));
            return flagged == expected;
        }, 20000);
    }
    QAction *action(const QString &text)
    {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return nullptr;
        for (QAction *a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
};

} // namespace

TEST(Spelling, MisspeltWordsGetSuggestionsAndTheUsersWordsAreKept)
{
    Speller s;
    ASSERT_TRUE(TSpelling::instance().available());
    ASSERT_TRUE(s.misspelt("a", true));
    // A Spanish suggestion replaces the word in the document, which becomes changed.
    QAction *suggestion = s.action(QStringLiteral("ejemplo"));
    ASSERT_NE(suggestion, nullptr);
    ASSERT_NE(s.action(QStringLiteral(u"Revisar ortografía")), nullptr);
    suggestion->trigger();
    ASSERT_TRUE(nv::test::waitUntil([&] { return s.editor.GetDocumentHtml().contains(QStringLiteral("ejemplo")); }, 5000));
    EXPECT_TRUE(nv::test::waitUntil([&] { return s.editor.IsDirty(); }, 5000));
    EXPECT_TRUE(s.misspelt("c", false)); // a right word: the plain menu

    // A word of the user's: no longer flagged, now and in the next run (the file the next run reads).
    ASSERT_TRUE(s.misspelt("b", true));
    s.action(QStringLiteral(u"Añadir al diccionario"))->trigger();
    EXPECT_TRUE(s.misspelt("b", false));
    EXPECT_EQ(TSpelling::instance().words(), QStringList{QStringLiteral("Muralisio")});
    QFile words(TSpelling::userFolder() + QStringLiteral("/diccionario.txt"));
    ASSERT_TRUE(words.open(QIODevice::ReadOnly));
    EXPECT_EQ(words.readAll(), QByteArray("Muralisio\n"));

    // Checking off: no suggestions; the choice is kept for the user.
    s.menuOn("c");
    QAction *onOff = s.action(QStringLiteral(u"Revisar ortografía"));
    ASSERT_NE(onOff, nullptr);
    EXPECT_TRUE(onOff->isChecked());
    onOff->trigger();
    EXPECT_FALSE(TSpelling::instance().enabled());
    EXPECT_FALSE(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Muralis"), QStringLiteral("Muralis"))
                     .value(QStringLiteral("ortografia/revisar"))
                     .toBool());
    EXPECT_TRUE(s.misspelt("t", false));
    TSpelling::instance().setEnabled(true);

    // Nothing of the checker in the poster.
    const QString html = s.editor.GetDocumentHtml();
    EXPECT_FALSE(html.contains(QStringLiteral("spellcheck"), Qt::CaseInsensitive));
    EXPECT_TRUE(html.contains(QStringLiteral("Muralisio")));
    if (QWidget *open = QApplication::activePopupWidget())
        open->close();
}

TEST(Spelling, TheUsersWordsHoldFromTheNextStart)
{
    Speller s("Muralisio\n");
    EXPECT_TRUE(s.misspelt("a", true));
    EXPECT_TRUE(s.misspelt("b", false));
    if (QWidget *open = QApplication::activePopupWidget())
        open->close();
}
