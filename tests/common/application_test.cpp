/*
 * Checks how the running Application turns exceptions and error texts into message boxes, and that
 * the toolkit's own dialogs appear in Spanish. The error tests replace the box with a function
 * that records what would be shown, then let the event loop or showErrorBox drive it. That
 * function sits in the shared application object, so both tests clear it before they end. The
 * dialog tests build real widgets and read their texts.
 */
#include "common/platform/error.h"
#include "common/platform/gui/application.h"

#include "tests/support/fixtures.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace nv;

TEST(Application, ErrorReachingTheEventLoopIsShownAndTheProgramGoesOn)
{
    auto *app = qobject_cast<Application *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    Application::setTitle(QStringLiteral("Libro"));
    QStringList shown;
    app->setErrorBox([&](const QString &title, const QString &msg) { shown << title + u'|' + msg; });

    bool laterRan = false;
    // Both exceptions leave a timer's function inside the event loop: StrToInt throws because "5a"
    // is no whole number, and the next timer throws a standard exception. Both have to reach the
    // box.
    QTimer::singleShot(0, app, [] { StrToInt(QStringLiteral("5a")); });
    QTimer::singleShot(0, app, [] { throw std::runtime_error("plain"); });
    // Fires after the two failures and ends the loop, which proves that events are still
    // delivered; without it exec() would not return.
    QTimer::singleShot(5, app, [&] {
        laterRan = true;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();

    EXPECT_TRUE(laterRan);
    EXPECT_EQ(shown, QStringList({QStringLiteral(u"Libro|'5a' no es un valor entero válido"),
                                  QStringLiteral("Libro|plain")}));
    // The recorder refers to `shown`, so it has to go before this function returns.
    app->setErrorBox({});
}

// A movie that fails on every frame, or a message of 60,000 characters: one box at a time, and
// it fits the screen.
TEST(Application, OneErrorBoxAtATimeAndItFitsTheScreen)
{
    auto *app = qobject_cast<Application *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    QStringList shown;
    // Errors raised from inside the open box must be dropped, not queued: only "primera" and
    // "segunda" end up in the list. The second gets its box because the first has closed by then.
    app->setErrorBox([&](const QString &, const QString &msg) {
        shown << msg;
        // While this box is open, the movie goes on failing.
        for (int i = 0; i < 3; ++i)
            showErrorBox(QStringLiteral("otra %1").arg(i));
    });
    showErrorBox(QStringLiteral("primera"));
    showErrorBox(QStringLiteral("segunda"));
    app->setErrorBox({});
    EXPECT_EQ(shown, QStringList({QStringLiteral("primera"), QStringLiteral("segunda")}));

    // 60,018 characters go in; at most 700 may come out, the last an ellipsis (U+2026). The run of
    // x has no space to wrap at, so a cut alone could still leave a piece too wide for the label.
    const QString text = shownErrorText(QStringLiteral("No se puede abrir ") + QString(60000, u'x'));
    EXPECT_LE(text.size(), 700);
    EXPECT_TRUE(text.endsWith(QChar(0x2026)));
    QLabel label(text);
    label.setWordWrap(true);
    // Its narrowest width is its longest unbreakable piece: well within any screen.
    EXPECT_LE(label.minimumSizeHint().width(), 800);
    EXPECT_EQ(shownErrorText(QStringLiteral(u"Corto y claro")), QStringLiteral(u"Corto y claro"));
}

TEST(Application, TheToolkitsOwnDialogsSpeakSpanish)
{
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No);
    // The & marks the keyboard shortcut and may sit inside the word, so it is removed before
    // comparing.
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Cancelar"));
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().remove(u'&'), QStringLiteral(u"Sí"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Ver en:"));
}

TEST(Application, FileAndPrintDialogsHaveNoEnglishLeft)
{
    // Texts the toolkit's Spanish catalogue misses in this version (moved to new contexts).
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("carpeta"));
    QFileSystemModel model;
    model.setRootPath(dir.path());
    const QModelIndex folder = model.index(dir.path() + QStringLiteral("/carpeta"));
    // The model reads folders on another thread, so the type in column 2 arrives some time after
    // index() returns.
    ASSERT_TRUE(nv::test::waitUntil([&] { return !model.data(folder.siblingAtColumn(2)).toString().isEmpty(); }));
    EXPECT_EQ(model.data(folder.siblingAtColumn(2)).toString(), QStringLiteral("Carpeta"));

    QPrinter printer;
    QPrintDialog print(&printer);
    print.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage |
                     QAbstractPrintDialog::PrintSelection);
    print.show();
    QStringList english;
    const QStringList words = {QStringLiteral("Pages"), QStringLiteral("Page"), QStringLiteral("Copies"),
                               QStringLiteral("Print"), QStringLiteral("Printer"), QStringLiteral("Options"),
                               QStringLiteral("Properties"), QStringLiteral("Selection"), QStringLiteral("Collate"),
                               QStringLiteral("Current Page"), QStringLiteral("Pages from"), QStringLiteral("All"),
                               QStringLiteral("Reverse"), QStringLiteral("Name:"), QStringLiteral("Location:"),
                               QStringLiteral("Type:"), QStringLiteral("Output file:"), QStringLiteral("Color Mode"),
                               QStringLiteral("Duplex Printing"), QStringLiteral("to"), QStringLiteral("Copies:")};
    for (QWidget *w : print.findChildren<QWidget *>()) {
        QString text;
        if (auto *l = qobject_cast<QLabel *>(w))
            text = l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            text = g->title();
        // Widgets of other kinds leave the text empty, which matches no word.
        text.remove(u'&');
        if (words.contains(text.trimmed()))
            english << text;
    }
    // Tab titles are drawn by the tab bar and belong to no label or button, so the loop above
    // misses them.
    if (auto *tabs = print.findChild<QTabWidget *>())
        for (int i = 0; i < tabs->count(); ++i)
            if (words.contains(tabs->tabText(i).remove(u'&')))
                english << tabs->tabText(i);
    // Joined into one string, so that a failure prints the words found.
    EXPECT_EQ(english.join(QStringLiteral(" | ")).toStdString(), "");
}
