#pragma once

#include "tests/support/fixtures.h"

#include <QProcess>
#include <QStringList>

#include <memory>

namespace nv::test {

// A real speech-dispatcher of the test's own, on a socket in a temporary folder, with one Spanish
// voice that writes each text it is given as a line of a log (and takes `secondsPerText` to say
// it). The program's speech clients reach it for the lifetime of the object.
class SpeechService
{
public:
    explicit SpeechService(double secondsPerText = 0);
    ~SpeechService();
    SpeechService(const SpeechService &) = delete;
    SpeechService &operator=(const SpeechService &) = delete;

    bool running() const;
    // What the voice has said, a text a line.
    QStringList spoken() const;

private:
    TempTree m_tree;
    QProcess m_daemon;
    std::unique_ptr<ScopedEnv> m_address;
};

} // namespace nv::test
