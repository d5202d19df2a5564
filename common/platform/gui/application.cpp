#include "common/platform/gui/application.h"

#include "common/platform/version.h"
#include "common/platform/error.h"

#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTranslator>

namespace nv {

namespace {

// Texts of the toolkit that its Spanish catalogue lacks in this version (moved to contexts it
// does not know yet); asked only after the catalogue has no answer.
class MissingTranslations final : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char * = nullptr, int = -1) const override
    {
        static const struct
        {
            const char *contextPrefix, *source;
            const char16_t *spanish;
        } kTexts[] = {
            {"QAbstractFileIconProvider", "Folder", u"Carpeta"},
            {"QAbstractFileIconProvider", "File Folder", u"Carpeta de archivos"},
            {"QAbstractFileIconProvider", "Drive", u"Unidad"},
            {"QAbstractFileIconProvider", "File", u"Archivo"},
            {"QAbstractFileIconProvider", "%1 File", u"Archivo %1"},
            {"QAbstractFileIconProvider", "Alias", u"Alias"},
            {"QAbstractFileIconProvider", "Shortcut", u"Acceso directo"},
            {"QPrint", "Pages", u"Páginas"},
        };
        if (!context || !sourceText)
            return QString();
        for (const auto &t : kTexts)
            if (qstrncmp(context, t.contextPrefix, qstrlen(t.contextPrefix)) == 0 && qstrcmp(sourceText, t.source) == 0)
                return QString::fromUtf16(t.spanish);
        return QString();
    }
};

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationVersion(programVersion());
    // The forms were laid out for the fonts of their platform; this desktop's default sans (DejaVu)
    // runs wider and cuts their captions. Arial has its metric twin in the fonts the system aliases.
    QFont designedFont(QStringLiteral("Arial"));
    designedFont.setPixelSize(11);
    setFont(designedFont);
    // Installed first, so that the catalogue, asked before it, keeps every text it has.
    installTranslator(new MissingTranslations(this));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *qt = new QTranslator(this);
    if (qt->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qt"), QStringLiteral("_"), folder))
        installTranslator(qt);
}

Application::~Application()
{
    runShutdownActions();
}

void Application::runShutdownActions()
{
    while (!m_shutdown.empty()) {
        const auto action = std::move(m_shutdown.back());
        m_shutdown.pop_back();
        action();
    }
}

void Application::atShutdown(std::function<void()> action)
{
    if (auto *app = qobject_cast<Application *>(QCoreApplication::instance()))
        app->m_shutdown.push_back(std::move(action));
}

namespace {
// Kept apart from the toolkit's display name, which X11 would append to every window's title.
QString g_title;
} // namespace

QString Application::title()
{
    return g_title;
}

void Application::setTitle(const QString &title)
{
    g_title = title;
}

QString shownErrorText(const QString &message)
{
    // A box fits the screen whatever the message holds: a few hundred characters at most, and
    // long runs without blanks may break anywhere (a zero-width space between pieces).
    constexpr qsizetype kMost = 600, kRun = 60;
    // Never between the two halves of a character outside the basic plane.
    qsizetype cut = std::min(message.size(), kMost);
    if (cut < message.size() && cut > 0 && message.at(cut - 1).isHighSurrogate())
        --cut;
    const QString text = cut < message.size() ? message.left(cut) + QChar(0x2026) : message;
    QString out;
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c.isLowSurrogate()) {
            out += c;
            continue;
        }
        run = c.isSpace() ? 0 : run + 1;
        if (run > kRun) {
            out += QChar(0x200B);
            run = 1;
        }
        out += c;
    }
    return out;
}

void Application::showError(const QString &message) const
{
    // One box at a time: what goes wrong again while it is open (a movie's every frame) adds none.
    if (m_boxOpen)
        return;
    m_boxOpen = true;
    const auto reopen = qScopeGuard([this] { m_boxOpen = false; });
    if (m_errorBox) {
        m_errorBox(title(), message);
    } else {
        QMessageBox box(QMessageBox::Critical, title(), shownErrorText(message), QMessageBox::Ok,
                        QApplication::activeWindow());
        box.exec();
    }
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const Error &e) {
        showError(e.message());
    } catch (const std::exception &e) {
        showError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void Application::terminate()
{
    m_terminated = true;
    QMetaObject::invokeMethod(this, &QCoreApplication::quit, Qt::QueuedConnection);
}

void showErrorBox(const QString &message)
{
    if (auto *app = qobject_cast<Application *>(QCoreApplication::instance()))
        app->showError(message);
    else
        QMessageBox::critical(QApplication::activeWindow(), Application::title(), message);
}

} // namespace nv
