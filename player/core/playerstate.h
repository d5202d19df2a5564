#pragma once

#include <QString>

#include <functional>

namespace nv::player {

// The player's shared state: set at start and by the movies' commands, read by the screens.
struct TPlayerState
{
    QString contentFolder; // ends in a backslash; every data path is this + a relative path
    QString partKey = QStringLiteral("P1");  // "P1" or "P2": the part the chapter viewer shows
    int chapter = 1;                         // 1-based chapter within the part
    QString section;                         // INI section of the chapter whose sub-parts show
    QString seriesKey = QStringLiteral("COM"); // "COM" or "CDC": the slide series
};

// What the shared commands act on besides the state; the shell wires the real ones.
struct CommandTargets
{
    TPlayerState &state;
    std::function<void(bool enable, int interval, int code)> ProgramarPantalla;
    std::function<void(const QString &title, const QString &file)> MostrarTextoHtml;
    std::function<bool(const QString &commandLine, const QString &parameters, bool wait)> RunProgram;
};

} // namespace nv::player
