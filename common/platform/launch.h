#pragma once

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace nv {

class Registry;
enum class RegRoot;

// A command line split as Windows splits it: the program name ends at the first blank unless it
// is quoted; in the arguments, quotes group blanks, 2n backslashes before a quote give n and
// open or close quoting, 2n+1 give n and a literal quote, other backslashes are literal.
QStringList splitCommandLine(const QString &commandLine);

enum TWaitStyle { wRegular, wSuspend };
enum TWindowStyle { wsNorm, wsMinimize, wsMaximize, wsHide, wsMinNoActivate, wsShowNoActivate };
enum TPriorityClass { pcNormal, pcIdle, pcHigh, pcRealTime };

// Starts a program, optionally through the program associated with a document, and waits for it
// while the caller's event loop keeps running (wRegular) or blocked (wSuspend). The program path
// goes through the path resolver, relative to the current folder; a bare name is looked up on
// the search path. Window styles have no portable meaning on Linux desktops and are kept only.
// Priorities map to nice values (idle 19, high -10, real-time -20; raising needs the right).
class TExecFile final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TExecFile)

public:
    explicit TExecFile(QObject *parent = nullptr);

    QString CommandLine; // at most 255 characters are used
    QString Parameters;  // at most 255 characters are used
    bool Associate = false;
    bool Wait = false;
    TWaitStyle WaitStyle = wRegular;
    TWindowStyle WindowStyle = wsNorm;
    TPriorityClass Priority = pcNormal;
    std::function<void()> OnFail;

    // True when the program started (and, with Wait, has ended).
    bool Execute();
    // The error of the last failed start (an errno value), 0 after a success.
    int lastError() const { return m_lastError; }
    QString associatedProgram() const { return m_associated; }

private:
    bool start(const QString &command);
    bool startProgram(const QString &program, const QStringList &arguments);
    bool fail(int error);
    int m_lastError = 0;
    QString m_associated;
};

// CommandLine + " " + Parameters, through TExecFile with everything else at its default.
bool RunProgram(const QString &commandLine, const QString &parameters, bool wait);

// The default (unnamed) value of a key: (0, text) on success, (2, "") when it cannot be read.
// At most 260 characters.
std::pair<int, QString> ReadDefaultRegValue(const Registry &registry, RegRoot root,
                                            const QString &key);

// The ".htm" association's open command with the placeholder ("%1" in quotes, else %1) and
// everything after it cut off, trailing blanks dropped; then one blank and the file.
QString browserCommandFor(const QString &openCommand, const QString &file);

// Opens a file in the browser registered for ".htm". Silent when there is no association or no
// open command; raises "Imposible ejecutar el navegador de Internet" when the browser cannot
// start. The show command has no portable meaning on Linux desktops.
void OpenWithBrowser(const Registry &registry, const QString &file, int showCommand = 1);

// The desktop's "open" action on a document (xdg-open); false when it could not be started.
bool ShellOpen(const QString &path);

// Sets a variable of this program's environment that is meant for itself and its own helper
// processes (its web engine's settings), not for the programs it starts: those get the value the
// variable had before the first such call, or none.
void setOwnEnvironmentVariable(const char *name, const QByteArray &value);
// The environment of every program this one starts.
QProcessEnvironment startedProgramEnvironment();
// Starts a program detached, with that environment.
bool startDetached(const QString &program, const QStringList &arguments, qint64 *pid = nullptr);

} // namespace nv
