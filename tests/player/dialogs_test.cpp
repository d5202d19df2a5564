/*
 * Drives the player's dialogs with simulated clicks and checks their layout, captions and results.
 * The search dialog and the printing notice are built and shown directly. The message and the
 * print question block inside their own call, so whenModal has to come first: it queues an action
 * that runs in the dialog's nested event loop, and that action must close the dialog or the call
 * never returns.
 */
#include "common/widgets/nvbutton.h"
#include "common/widgets/nvpanel.h"
#include "player/viewers/dialogs.h"
#include "tests/support/captions.h"
#include "tests/support/fixtures.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::player;

namespace {

// Runs `act` on the modal dialog once it is up.
void whenModal(std::function<void(QDialog &)> act)
{
    // act is copied because whenModal returns before the timer fires. What act itself captures by
    // reference has to live until the blocking call is over. If no dialog is up within 5000 ms,
    // act is not run.
    QTimer::singleShot(0, qApp, [act] {
        nv::test::waitUntil([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            act(*d);
    });
}

// Gives null when the dialog has no TNVButton of that object name.
TNVButton *button(QDialog &d, const char *name)
{
    return d.findChild<TNVButton *>(QString::fromLatin1(name));
}

} // namespace

TEST(Dialogs, SearchDialogCallsBackAndKeepsItsState)
{
    TdlgBuscardentro dlg;
    EXPECT_EQ(dlg.size(), QSize(380, 206));
    EXPECT_EQ(dlg.pos(), QPoint(0, 0));
    EXPECT_EQ(dlg.edtTitulo->geometry(), QRect(65, 59, 252, 22));
    EXPECT_EQ(dlg.btnMayusculas->geometry(), QRect(107, 89, 185, 17));
    EXPECT_EQ(dlg.btnAceptar->geometry(), QRect(56, 127, 93, 38));
    EXPECT_EQ(dlg.btnCancelar->geometry(), QRect(224, 127, 98, 38));
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
    QStringList searches;
    dlg.onSearch = [&](const QString &t, bool c) { searches << t + (c ? QStringLiteral("|case") : QString()); };
    dlg.show();

    QTest::mouseClick(dlg.btnAceptar, Qt::LeftButton); // empty text: searched as it is
    dlg.edtTitulo->setText(QStringLiteral(u"corazón"));
    QTest::mouseClick(dlg.btnMayusculas, Qt::LeftButton);
    EXPECT_TRUE(dlg.btnMayusculas->Down());
    QTest::mouseClick(dlg.btnAceptar, Qt::LeftButton);
    QTest::mouseClick(dlg.btnAceptar, Qt::LeftButton); // the dialog stays: the next occurrence
    QTest::mouseClick(dlg.btnCancelar, Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    // Three clicks on btnAceptar give three entries: the first with no text and the case button
    // up, the other two with both set. Cancelling adds none.
    EXPECT_EQ(searches, QStringList({QString(), QStringLiteral(u"corazón|case"), QStringLiteral(u"corazón|case")}));
    dlg.show();
    // Cancelling has only hidden the dialog; the same object is shown again, so the text and the
    // button state carry over.
    EXPECT_EQ(dlg.edtTitulo->text(), QStringLiteral(u"corazón"));
    EXPECT_TRUE(dlg.btnMayusculas->Down());
    QTest::mouseClick(dlg.btnMayusculas, Qt::LeftButton);
    EXPECT_FALSE(dlg.btnMayusculas->Down());
}

TEST(Dialogs, MessageAcceptOrClose)
{
    QString shown;
    whenModal([&](QDialog &d) {
        shown = d.findChild<QLabel *>(QStringLiteral("texto"))->text();
        EXPECT_EQ(d.size(), QSize(400, 196));
        EXPECT_FALSE(button(d, "NVButton1")->isVisible());
        QTest::mouseClick(button(d, "NVButton2"), Qt::LeftButton);
    });
    EXPECT_TRUE(MostrarMensaje(QStringLiteral("No se ha encontrado el texto")));
    EXPECT_EQ(shown, QStringLiteral("No se ha encontrado el texto"));
    // Leaving without NVButton2 has to give false, here with a text of 400 letters.
    whenModal([](QDialog &d) { d.reject(); });
    EXPECT_FALSE(MostrarMensaje(QString(400, u'x')));
}

TEST(Dialogs, PrintQuestionAnswers)
{
    // A null button stands for closing the dialog without a button, which has to give 0 just as
    // btnCancelar does.
    const struct
    {
        const char *button;
        int answer;
    } cases[] = {{"btnGuardar", 1}, {"NVButton1", 2}, {"btnCancelar", 0}, {nullptr, 0}};
    for (const auto &c : cases) {
        whenModal([&](QDialog &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral(u"Imprimir presentación"));
            EXPECT_EQ(d.size(), QSize(449, 142));
            if (c.button)
                QTest::mouseClick(button(d, c.button), Qt::LeftButton);
            else
                d.close(); // any other way of closing
        });
        EXPECT_EQ(PreguntarImpresion(), c.answer) << (c.button ? c.button : "closed");
    }
    TdlgPregunta q;
    EXPECT_EQ(q.btnGuardar->Caption(), QStringLiteral("Imprimir diapositiva seleccionada"));
    EXPECT_EQ(q.btnGuardar->geometry(), QRect(14, 64, 203, 23));
    // The upper two buttons are 203 wide: the left one ends at 14 + 203 = 217, which leaves a gap
    // of 13 up to 230.
    EXPECT_EQ(q.NVButton1->geometry(), QRect(230, 64, 203, 23));
    EXPECT_EQ(q.btnCancelar->geometry(), QRect(136, 104, 185, 23));
}

TEST(Dialogs, PrintingNotice)
{
    TfrmImprimiendo notice;
    EXPECT_EQ(notice.size(), QSize(263, 52));
    EXPECT_EQ(notice.windowTitle(), QStringLiteral("Imprimiendo"));
    EXPECT_EQ(notice.panel->Caption, QStringLiteral("Imprimiendo..."));
    EXPECT_EQ(notice.panel->geometry(), QRect(0, 0, 263, 52));
}

TEST(Dialogs, EveryCaptionFitsItsControl)
{
    TdlgPregunta question;
    TdlgBuscardentro search;
    TfrmImprimiendo printing;
    for (QWidget *w : std::initializer_list<QWidget *>{&question, &search, &printing}) {
        w->show();
        // The captions are joined into one string, so a failure prints the ones that were cut.
        EXPECT_EQ(nv::test::cutCaptions(w).join(u'\n').toStdString(), "") << qPrintable(w->objectName());
    }
}
