#include "common/platform/error.h"
#include "common/platform/gui/application.h"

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
