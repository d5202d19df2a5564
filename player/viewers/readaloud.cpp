#include "player/viewers/readaloud.h"

#include "common/html/htmlview.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTextToSpeech>
#include <QVoice>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

// Resources of a static library are brought in by hand, outside any namespace.
static void initViewerResources()
{
    Q_INIT_RESOURCE(viewers);
}

namespace nv::player {
namespace {

const QString &helperSource()
{
    static const QString source = [] {
        initViewerResources();
        QFile f(QStringLiteral(":/nvplayer/readaloud.js"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }();
    return source;
}

const QLocale kSpanish(QLocale::Spanish, QLocale::Spain);

// The socket speech-dispatcher's clients reach it on: SPEECHD_ADDRESS's ("unix_socket:PATH"),
// else the runtime folder's.
QString serviceSocket()
{
    const QString address = qEnvironmentVariable("SPEECHD_ADDRESS");
    if (address.startsWith(u"unix_socket:"))
        return address.mid(12);
    if (!address.isEmpty())
        return {}; // over the network: not looked at
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QString() : runtime + QStringLiteral("/speech-dispatcher/speechd.sock");
}

// A service that is there but answers nothing would hold the program in its first call for good
// (the speech library waits without end): asked first, for two seconds at most. A service not
// yet there is started by the library as usual.
bool serviceWedged()
{
    const QString path = serviceSocket();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(500))
        return false; // a socket left behind: the library starts a new service
    socket.write("HELP\r\n");
    // A live service answers at once.
    return !(socket.waitForBytesWritten(500) && socket.waitForReadyRead(1500));
}

bool darkTheme(ReadingStyle::Theme theme)
{
    return theme == ReadingStyle::Theme::Night || theme == ReadingStyle::Theme::HighContrast;
}

} // namespace

TReadAloud::TReadAloud(html::THtmlView *view, QObject *parent) : QObject(parent), m_view(view)
{
    // A service that takes a sentence and never begins or never ends it (a voice without a sound
    // device): said, not a reading that waits for ever. The slowest voice says a word a second.
    m_silence.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, [this] {
        if (!m_inFlight || m_state != State::Reading)
            return;
        stop();
        m_why = QStringLiteral(u"No se puede leer en voz alta: la voz no llega a decir la frase "
                               u"(compruebe que el equipo tiene sonido).");
        setState(State::Unavailable);
        Q_EMIT unavailable(m_why);
    });
    connect(view, &html::THtmlView::progress, this, &TReadAloud::pageLoaded);
    // Another page opened by the reader ends the reading of this one.
    connect(view->webView()->page(), &QWebEnginePage::loadStarted, this, [this] {
        if (!m_continuing && active())
            stop();
    });
    connect(&TReadingStyles::instance(), &TReadingStyles::changed, this, [this](const ReadingStyle &style) {
        if (m_tts)
            applyVoice(style);
        if (active())
            mark(m_index);
    });
}

TReadAloud::~TReadAloud()
{
    if (m_tts && m_inFlight)
        m_tts->stop();
}

bool TReadAloud::ensureEngine()
{
    if (m_tts && m_tts->state() == QTextToSpeech::Error && m_tts->errorReason() == QTextToSpeech::ErrorReason::Initialization) {
        // The service may have come since: asked again.
        delete m_tts;
        m_tts = nullptr;
    }
    if (!m_tts) {
        if (!QTextToSpeech::availableEngines().contains(QStringLiteral("speechd"))) {
            m_why = QStringLiteral(u"No se puede leer en voz alta: falta el complemento de voz de Qt "
                                   u"(qt6-speech-speechd-plugin) en este equipo.");
            return false;
        }
        if (serviceWedged()) {
            m_why = QStringLiteral(u"No se puede leer en voz alta: el servicio de voz del equipo no responde "
                                   u"(reinicie la sesión o el servicio speech-dispatcher).");
            return false;
        }
        m_tts = new QTextToSpeech(QStringLiteral("speechd"), this);
        // Without a voice for the desktop's own language the engine starts in error, and speaks
        // once given Spanish: only a service it cannot reach, or one without voices, is missing.
        m_tts->setLocale(kSpanish);
        if ((m_tts->state() == QTextToSpeech::Error && m_tts->errorReason() == QTextToSpeech::ErrorReason::Initialization) ||
            m_tts->availableLocales().isEmpty()) {
            m_why = QStringLiteral(u"No se puede leer en voz alta: no hay ningún servicio de voz en este equipo "
                                   u"(instale speech-dispatcher y espeak-ng).");
            // Asked again from the start the next time: the service may come meanwhile.
            delete m_tts;
            m_tts = nullptr;
            return false;
        }
        connect(m_tts, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State s) { speechState(int(s)); });
        applyVoice(TReadingStyles::instance().current());
    }
    m_why.clear();
    return true;
}

void TReadAloud::applyVoice(const ReadingStyle &style)
{
    m_tts->setRate(std::clamp(style.rate, -1.0, 1.0));
    if (style.voice == m_voiceName)
        return;
    m_voiceName = style.voice;
    const QList<QVoice> voices = m_tts->availableVoices();
    for (const QVoice &v : voices)
        if (v.name() == style.voice) {
            m_tts->setVoice(v);
            return;
        }
    if (!voices.isEmpty() && style.voice.isEmpty())
        m_tts->setLocale(kSpanish); // the service's own voice for Spanish
}

QStringList TReadAloud::voices()
{
    if (!ensureEngine())
        return {};
    QStringList names;
    for (const QVoice &v : m_tts->availableVoices())
        if (!names.contains(v.name()))
            names << v.name();
    return names;
}

void TReadAloud::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void TReadAloud::run(const QString &call, std::function<void(const QVariant &)> then)
{
    if (!m_view)
        return;
    // The helper comes with the page's first call (the sentences); later calls find it, and on
    // a page without it they do nothing.
    const QString code = call.startsWith(u"__nvRead.sentences")
                             ? helperSource() + QStringLiteral(";\n") + call
                             : QStringLiteral("window.__nvRead && ") + call;
    QPointer<TReadAloud> self(this);
    m_view->webView()->page()->runJavaScript(code, QWebEngineScript::ApplicationWorld, [self, then](const QVariant &v) {
        if (self && then)
            then(v);
    });
}

void TReadAloud::readFromTop()
{
    start(false);
}

void TReadAloud::readFromScreen()
{
    start(true);
}

void TReadAloud::start(bool fromScreen)
{
    if (!ensureEngine()) {
        setState(State::Unavailable);
        Q_EMIT unavailable(m_why);
        return;
    }
    if (m_inFlight)
        m_tts->stop();
    m_pendingSay = false;
    setState(State::Preparing);
    run(QStringLiteral("__nvRead.sentences()"), [this, fromScreen](const QVariant &v) {
        if (m_state != State::Preparing)
            return; // stopped meanwhile
        if (!v.isValid()) {
            // The page was still on its way: read once it has been laid out.
            m_continuing = true;
            return;
        }
        const QVariantMap m = v.toMap();
        m_sentences = m.value(QStringLiteral("list")).toStringList();
        speakAt(fromScreen ? m.value(QStringLiteral("first")).toInt() : 0);
    });
}

void TReadAloud::speakAt(int index)
{
    if (index >= m_sentences.size()) {
        // The page is read: the owner may go on with the next one.
        m_continuing = onEnd && onEnd();
        if (!m_continuing)
            stop();
        else
            setState(State::Preparing);
        return;
    }
    m_index = std::max(index, 0);
    setState(State::Reading);
    mark(m_index);
    Q_EMIT sentenceStarted(m_index, m_sentences.value(m_index));
    const auto s = m_tts->state();
    if (s == QTextToSpeech::Speaking || s == QTextToSpeech::Paused) {
        // Said once the voice has let go of the sentence it has.
        m_pendingSay = true;
        m_tts->stop();
        return;
    }
    if (m_inFlight)
        m_tts->stop();
    say();
}

void TReadAloud::say()
{
    if (m_sentences.value(m_index).isEmpty())
        return;
    m_inFlight = true;
    m_begun = false;
    m_tts->say(m_sentences.at(m_index));
    m_silence.start(15000);
}

void TReadAloud::speechState(int state)
{
    switch (QTextToSpeech::State(state)) {
    case QTextToSpeech::Speaking:
        m_begun = true;
        m_silence.start(10000 + 1000 * int(m_sentences.value(m_index).count(u' ') + 1));
        return;
    case QTextToSpeech::Paused:
        return;
    case QTextToSpeech::Error:
        // A sentence the voice would not take is passed over; a service gone ends the reading.
        if (m_tts->errorReason() == QTextToSpeech::ErrorReason::Input ||
            m_tts->errorReason() == QTextToSpeech::ErrorReason::Configuration)
            break;
        m_inFlight = false;
        m_why = QStringLiteral(u"No se puede leer en voz alta: el servicio de voz ha dejado de responder.");
        run(QStringLiteral("__nvRead.clear()"));
        setState(State::Unavailable);
        Q_EMIT unavailable(m_why);
        return;
    case QTextToSpeech::Ready:
        break;
    }
    if (!m_inFlight)
        return;
    if (std::exchange(m_pendingSay, false)) {
        m_inFlight = false;
        if (m_state == State::Reading)
            say();
        return;
    }
    // The end of a sentence cancelled before this one began is not this one's end.
    if (!m_begun)
        return;
    m_silence.stop();
    m_inFlight = false;
    if (m_state == State::Reading)
        speakAt(m_index + 1);
}

void TReadAloud::pauseOrResume()
{
    if (m_state == State::Paused) {
        speakAt(m_index); // the sentence again, from its start
        return;
    }
    if (m_state != State::Reading)
        return;
    setState(State::Paused);
    m_silence.stop();
    m_pendingSay = false;
    if (m_inFlight)
        m_tts->stop();
}

void TReadAloud::stop()
{
    m_silence.stop();
    m_continuing = false;
    m_pendingSay = false;
    if (m_tts && m_inFlight)
        m_tts->stop();
    m_sentences.clear();
    m_index = -1;
    run(QStringLiteral("__nvRead.clear()"));
    if (m_state != State::Unavailable)
        setState(State::Stopped);
}

void TReadAloud::previous()
{
    if (m_state == State::Reading || m_state == State::Paused)
        speakAt(std::max(m_index - 1, 0));
}

void TReadAloud::next()
{
    if (m_state == State::Reading || m_state == State::Paused)
        speakAt(m_index + 1);
}

void TReadAloud::faster()
{
    ReadingStyle style = TReadingStyles::instance().current();
    style.rate = std::min(1.0, std::round(style.rate * 10 + 1) / 10);
    TReadingStyles::instance().set(style);
}

void TReadAloud::slower()
{
    ReadingStyle style = TReadingStyles::instance().current();
    style.rate = std::max(-1.0, std::round(style.rate * 10 - 1) / 10);
    TReadingStyles::instance().set(style);
}

void TReadAloud::mark(int index)
{
    const ReadingStyle &style = TReadingStyles::instance().current();
    run(QStringLiteral("__nvRead.mark(%1, %2, %3, %4)")
            .arg(index)
            .arg(style.followSentence ? u"true" : u"false", darkTheme(style.theme) ? u"true" : u"false")
            .arg(m_coveredBelow));
}

void TReadAloud::pageLoaded(int percent)
{
    if (percent < 100 || !m_continuing)
        return;
    m_continuing = false;
    setState(State::Preparing);
    start(false);
}

} // namespace nv::player
