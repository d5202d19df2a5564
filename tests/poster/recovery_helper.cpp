// An editor that keeps writing recovery copies of a poster until it is killed: it names each
// version on standard output before it writes it.
#include "poster/core/muralisfile.h"
#include "poster/core/recovery.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    nv::poster::TMuralisFile poster;
    poster.LoadFromFile(QString::fromLocal8Bit(argv[1]));
    nv::poster::TRecovery recovery(QString::fromLocal8Bit(argv[2]));
    for (int version = 1;; ++version) {
        std::printf("%d\n", version);
        std::fflush(stdout);
        // A large document, so that a kill often lands inside a write.
        recovery.write(poster, QStringLiteral("<p>version %1</p>").arg(version) + QString(200000, u'x'));
    }
}
