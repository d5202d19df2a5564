/*
 * Exercises the application object that already exists when the tests start: how it handles
 * exceptions thrown inside the event loop, then the Spanish wording of the toolkit's own dialogs.
 * No test here builds an application, so the first one asserts that the running instance has the
 * expected class. The dialog tests read the texts off real widgets, without waiting for a user.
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
    // Collects each report as title|message in place of a box that would wait for a user.
    app->setErrorBox([&](const QString &title, const QString &msg) { shown << title + u'|' + msg; });

    bool laterRan = false;
    // Zero delays queue both callbacks, to run in this order once exec() starts. Each lets an
    // exception escape into the loop: one from a failed conversion, one a plain standard
    // exception.
    QTimer::singleShot(0, app, [] { StrToInt(QStringLiteral("5a")); });
    QTimer::singleShot(0, app, [] { throw std::runtime_error("plain"); });
    // Runs last: it proves that the loop survived, and its quit() is what lets exec() return.
    QTimer::singleShot(5, app, [&] {
        laterRan = true;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();

    EXPECT_TRUE(laterRan);
    EXPECT_EQ(shown, QStringList({QStringLiteral(u"Libro|'5a' no es un valor entero válido"),
                                  QStringLiteral("Libro|plain")}));
    // The function set above refers to the local list, so it must go before the list does.
    app->setErrorBox({});
}

TEST(Application, TheToolkitsOwnDialogsSpeakSpanish)
{
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No);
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
    // The model reads folders on a thread of its own, so the type column, number 2, may be empty
    // at first.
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
        text.remove(u'&');
        // Whole texts are compared: "&Copies:" is caught as "Copies:", but a longer text that
        // merely contains "to" is not.
        if (words.contains(text.trimmed()))
            english << text;
    }
    // Tab captions are drawn by the tab bar and are not labels, buttons or group boxes, so the
    // loop above misses them.
    if (auto *tabs = print.findChild<QTabWidget *>())
        for (int i = 0; i < tabs->count(); ++i)
            if (words.contains(tabs->tabText(i).remove(u'&')))
                english << tabs->tabText(i);
    EXPECT_EQ(english.join(QStringLiteral(" | ")).toStdString(), "");
}
