#include "common/platform/error.h"
#include "common/platform/gui/application.h"

#include <QDialogButtonBox>
#include <QPushButton>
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
    QTimer::singleShot(0, app, [] { StrToInt(QStringLiteral("5a")); });
    QTimer::singleShot(0, app, [] { throw std::runtime_error("plain"); });
    QTimer::singleShot(5, app, [&] {
        laterRan = true;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();

    EXPECT_TRUE(laterRan);
    EXPECT_EQ(shown, QStringList({QStringLiteral(u"Libro|'5a' no es un valor entero válido"),
                                  QStringLiteral("Libro|plain")}));
    app->setErrorBox({});
}

TEST(Application, TheToolkitsOwnDialogsSpeakSpanish)
{
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Cancelar"));
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().remove(u'&'), QStringLiteral(u"Sí"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Ver en:"));
}
