/*
 * Installs a hook that kills the process with SIGKILL, then loads the poster named by the first
 * argument, edits it and saves.
 */
#include "poster/core/muralisfile.h"
#include "poster/core/ziparchive.h"

#include <QCoreApplication>

#include <csignal>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    nv::poster::testhooks::beforeCommit = [] { std::raise(SIGKILL); };
    nv::poster::TMuralisFile poster;
    poster.LoadFromFile(QString::fromLocal8Bit(argv[1]));
    poster.HtmlEditor = QStringLiteral("<p>never saved</p>");
    poster.Save();
    return 0;
}
