/*
 * Turns a command and its argument, both text, into a screen change, an HTML page or a program
 * start, all carried out by the CommandTargets passed in. Both strings go through the ANSI code
 * page first; the name must then match exactly, and the number picks the action.
 */
#include "player/core/commands.h"

#include "common/platform/error.h"
#include "common/text/codepage.h"

namespace nv::player {

QString commandArgument(const QString &args)
{
    return codepage::fromAnsi(codepage::toAnsi(args));
}

QString commandName(const QString &command)
{
    QString out = commandArgument(command);
    for (QChar &c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return out;
}

void ProcesarComando(CommandTargets &t, const QString &command, const QString &args)
{
    const QString name = commandName(command);
    if (name == u"VERPPT")
        return;
    // Testing the name before converting the argument keeps other commands from raising on text
    // that is no number.
    if (name != u"PANTALLA")
        return; // VISUALIZAR and anything else: nothing
    // Paths are joined without a separator, so the folder must end in a backslash.
    const QString folder = t.state.contentFolder;
    switch (StrToInt(commandArgument(args))) {
    case 0:
        t.ProgramarPantalla(true, 1, 2);
        break;
    case 1:
        t.MostrarTextoHtml(QStringLiteral(u"Introducción"), folder + QStringLiteral("DAT\\INTRO\\INTRO.HTM"));
        break;
    case 2:
        // The key is set before the screen is requested, so it is already in place then.
        t.state.partKey = QStringLiteral("P1");
        t.ProgramarPantalla(true, 1, 3);
        break;
    case 31:
        t.state.partKey = QStringLiteral("P2");
        t.ProgramarPantalla(true, 1, 3);
        break;
    case 4:
        t.state.seriesKey = QStringLiteral("COM");
        t.ProgramarPantalla(true, 1, 4);
        break;
    case 32:
        t.state.seriesKey = QStringLiteral("CDC");
        t.ProgramarPantalla(true, 1, 4);
        break;
    case 5:
        t.ProgramarPantalla(true, 1, 5);
        break;
    case 6:
        t.RunProgram(folder + QStringLiteral("MURALIS\\INSTALAR.EXE"), QString(), true);
        break;
    case 99:
        t.ProgramarPantalla(true, 1, 6);
        break;
    default:
        break;
    }
}

} // namespace nv::player
