#pragma once

#include "player/viewers/readingstyle.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class QTextToSpeech;
class QVariant;

namespace nv::html {
class THtmlView;
}

namespace nv::player {

// Reads a view's page aloud, sentence by sentence, through the desktop's speech service
// (speech-dispatcher): the sentence read is marked in the text and kept in view when the reader
// wants it; pause, resume, previous and next sentence, speed. The speech service is reached only
// once the reader asks for it.
class TReadAloud final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TReadAloud)

public:
    enum class State { Stopped, Preparing, Reading, Paused, Unavailable };

    explicit TReadAloud(html::THtmlView *view, QObject *parent = nullptr);
    ~TReadAloud() override;

    void readFromTop();
    // From the first sentence with a line on screen.
    void readFromScreen();
    void pauseOrResume();
    void stop();
    void previous();
    void next();
    // Speed in steps of a tenth, kept with the reader's style.
    void faster();
    void slower();

    State state() const { return m_state; }
    bool active() const { return m_state == State::Preparing || m_state == State::Reading || m_state == State::Paused; }
    int sentence() const { return m_index; }
    int count() const { return int(m_sentences.size()); }
    const QStringList &sentences() const { return m_sentences; }
    // Why nothing can be read, in the reader's words; empty while it can.
    QString unavailableReason() const { return m_why; }

    // The page has been read to its end: true when the owner opened the next page, which is then
    // read from its top once laid out.
    std::function<bool()> onEnd;

    // How much of the view's bottom something covers (the reading bar): the sentence read is kept
    // in view above it.
    void setCoveredBelow(int pixels) { m_coveredBelow = pixels; }

    // The voices of the speech service that speak Spanish, by name (empty when none is reached).
    QStringList voices();

Q_SIGNALS:
    void stateChanged(nv::player::TReadAloud::State state);
    // Reading could not start or go on, and why, in the reader's words (each time).
    void unavailable(const QString &reason);
    // A sentence is handed to the voice.
    void sentenceStarted(int index, const QString &text);

private:
    bool ensureEngine();
    void start(bool fromScreen);
    void speakAt(int index);
    void say();
    void setState(State state);
    void speechState(int state);
    void applyVoice(const ReadingStyle &style);
    void mark(int index);
    void run(const QString &call, std::function<void(const QVariant &)> then = {});
    void pageLoaded(int percent);

    QPointer<html::THtmlView> m_view;
    QTextToSpeech *m_tts = nullptr;
    State m_state = State::Stopped;
    QStringList m_sentences;
    int m_index = -1;
    bool m_inFlight = false;   // a sentence is with the voice
    bool m_begun = false;      // the voice has begun the sentence it was given last
    bool m_pendingSay = false; // the current sentence is said once the voice has stopped
    bool m_continuing = false; // the owner is opening the next page to go on with
    QString m_why;
    int m_coveredBelow = 0;
    QTimer m_silence; // the voice has not begun or not ended the sentence it was given
    QString m_voiceName;
};

} // namespace nv::player
