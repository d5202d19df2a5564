#pragma once

#include <QString>
#include <QStringList>

namespace nv {

// A command line split as Windows splits it: the program name ends at the first blank unless it
// is quoted; in the arguments, quotes group blanks, 2n backslashes before a quote give n and
// open or close quoting, 2n+1 give n and a literal quote, other backslashes are literal.
QStringList splitCommandLine(const QString &commandLine);

// Starts `commandLine` + " " + `parameters` (each cut to 255 characters); the program path goes
// through the path resolver, relative to the current folder. With `wait`, returns when the
// program has ended, keeping the caller's event loop running. False when it could not start.
bool RunProgram(const QString &commandLine, const QString &parameters, bool wait);

} // namespace nv
