/*
 * Spell checking for the poster editor: it chooses the dictionary the web engine uses, keeps the
 * user's own words and fills the context menu. Attaching the first profile prepares the dictionary
 * folder and picks up or builds the user's dictionary; apply then hands language and switch to the
 * profile. Adding a word saves it to a text file, rebuilds the merged dictionary from that file
 * and applies it. The word list is the lasting record, and the built dictionary can be made again
 * from it.
 */
#include "poster/core/gui/spelling.h"

#include "common/platform/error.h"
#include "common/platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QWebEngineContextMenuRequest>
#include <QWebEnginePage>
#include <QProcess>
#include <QRegularExpression>
#include <QDateTime>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QWebEngineProfile>

namespace nv::poster {
namespace {

const QString kLanguage = QStringLiteral("es");
const QString kWordsFile = QStringLiteral("diccionario.txt");
const QString kUserPrefix = QStringLiteral("usuario-");
// Debian's hunspell-es, the source of the user's dictionary (the Spanish one with the user's words).
const QString kHunspellSpanish = QStringLiteral("/usr/share/hunspell/es_ES");

// When neither place has the dictionary the path beside the program is still returned, so a caller
// must check that it exists, as available() does.
QString installedDictionary()
{
    // Beside the program (the build, a disc, the package), else with the installation's data,
    // where the book's installer puts it for the user (the program in another folder).
    const QString name = QStringLiteral("qtwebengine_dictionaries/es.bdic");
    const QString beside = QCoreApplication::applicationDirPath() + u'/' + name;
    if (QFileInfo::exists(beside))
        return beside;
    const QString data = paths::installedDataFolder(QStringLiteral("muralis"));
    if (!data.isEmpty() && QFileInfo::exists(data + name))
        return data + name;
    return beside;
}

QString dictionaries()
{
    return TSpelling::userFolder() + QStringLiteral("/diccionarios");
}

QSettings userSettings()
{
    // QSettings cannot be copied; returning it by value works because the object is constructed
    // directly in the caller's variable.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Muralis"), QStringLiteral("Muralis"));
}

// The converter of the toolkit's web engine, from hunspell's form to the engine's.
QString converter()
{
    return QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/qwebengine_convert_dict");
}

} // namespace

TSpelling &TSpelling::instance()
{
    // Allocated once and not deleted, so no destructor runs during static destruction, after the
    // application object may be gone.
    static TSpelling *spelling = new TSpelling;
    return *spelling;
}

TSpelling::TSpelling()
{
    m_enabled = userSettings().value(QStringLiteral("ortografia/revisar"), true).toBool();
}

QString TSpelling::userFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Muralis");
}

void TSpelling::prepare()
{
    // The engine reads one folder: the user's, holding a link to the installed Spanish dictionary
    // beside the user's own words.
    const QString folder = dictionaries();
    QDir().mkpath(folder);
    const QString link = folder + QStringLiteral("/es.bdic");
    // The link is remade when it is absent or points to another place, for instance after the
    // program has moved. The old one goes first because QFile::link does not overwrite.
    if (QFileInfo(link).symLinkTarget() != installedDictionary()) {
        QFile::remove(link);
        QFile::link(installedDictionary(), link);
    }
    // The engine finds its dictionaries through this variable, so it has to be set before a
    // profile is given its languages; attach keeps that order.
    qputenv("QTWEBENGINE_DICTIONARIES_PATH", QFile::encodeName(folder));
}

bool TSpelling::available() const
{
    return QFileInfo::exists(installedDictionary());
}

void TSpelling::attach(QWebEngineProfile *profile)
{
    if (m_profile == profile)
        return;
    if (!m_profile) {
        prepare();
        // The newest dictionary of the user's words, if any.
        const QStringList made = QDir(dictionaries()).entryList({kUserPrefix + QStringLiteral("*.bdic")}, QDir::Files,
                                                                 QDir::Time);
        // QDir::Time lists the newest first. The engine's language name is the file name without
        // .bdic, so usuario-1700000000000.bdic gives usuario-1700000000000. With words but no
        // dictionary one is built here, and a failure goes unreported: the plain Spanish one is
        // then used.
        if (!made.isEmpty())
            m_userDictionary = QFileInfo(made.first()).completeBaseName();
        else if (!words().isEmpty())
            buildUserDictionary(nullptr);
    }
    m_profile = profile;
    apply();
}

void TSpelling::apply()
{
    // Before a profile is attached there is nothing to set and changed is not emitted; attach
    // calls this again once it has one.
    if (!m_profile)
        return;
    m_profile->setSpellCheckLanguages({m_userDictionary.isEmpty() ? kLanguage : m_userDictionary});
    m_profile->setSpellCheckEnabled(m_enabled && available());
    Q_EMIT changed();
}

void TSpelling::setEnabled(bool on)
{
    // Returning early on an unchanged value avoids a needless settings write and another changed
    // signal.
    if (on == m_enabled)
        return;
    m_enabled = on;
    QSettings settings = userSettings();
    settings.setValue(QStringLiteral("ortografia/revisar"), on);
    apply();
}

// One UTF-8 word per line. Trimming drops a carriage return, blank lines are skipped, and a file
// that cannot be opened counts as an empty list.
QStringList TSpelling::words() const
{
    QFile f(userFolder() + u'/' + kWordsFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList list;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QString word = QString::fromUtf8(line).trimmed();
        if (!word.isEmpty())
            list.append(word);
    }
    return list;
}

// A word that is empty or holds a slash or white space returns false with the error untouched; a
// failed save or build also fills in the error. The list is saved before the build because the
// build reads it back from the file. A word already listed skips the save but still rebuilds, so
// adding it again retries a build that failed.
bool TSpelling::addWord(const QString &word, QString *error)
{
    const QString w = word.trimmed();
    // A slash would give the word hunspell's affix flags.
    if (w.isEmpty() || w.contains(u'/') || w.contains(QRegularExpression(QStringLiteral("\\s"))))
        return false;
    QStringList list = words();
    if (!list.contains(w)) {
        list.append(w);
        QDir().mkpath(userFolder());
        const QString path = userFolder() + u'/' + kWordsFile;
        QSaveFile f(path);
        // QSaveFile replaces the old list only at commit, so a failed write leaves the earlier
        // words intact.
        if (!f.open(QIODevice::WriteOnly) || f.write((list.join(u'\n') + u'\n').toUtf8()) < 0 || !f.commit()) {
            if (error)
                *error = QStringLiteral(u"No se puede guardar el diccionario personal %1: %2.")
                             .arg(displayPath(path), spanishErrorText(f.errorString()));
            return false;
        }
    }
    if (!buildUserDictionary(error))
        return false;
    apply();
    return true;
}

void TSpelling::addSuggestions(QMenu *menu, QWebEnginePage *page, QWebEngineContextMenuRequest *request)
{
    if (!m_enabled || !request || !request->isContentEditable() || request->misspelledWord().isEmpty())
        return;
    const QString word = request->misspelledWord();
    const QStringList suggestions = request->spellCheckerSuggestions();
    QFont bold = menu->font();
    bold.setBold(true);
    for (const QString &suggestion : suggestions) {
        QAction *a = menu->addAction(suggestion);
        a->setFont(bold);
        // The page is the connection's context, so the connection ends with it; the suggestion is
        // captured by copy and outlives the loop.
        connect(a, &QAction::triggered, page, [page, suggestion] { page->replaceMisspelledWord(suggestion); });
    }
    if (suggestions.isEmpty())
        menu->addAction(QStringLiteral("Sin sugerencias"))->setEnabled(false);
    QAction *add = menu->addAction(QStringLiteral(u"Añadir al diccionario"));
    add->setObjectName(QStringLiteral("actAnadirDiccionario"));
    connect(add, &QAction::triggered, this, [this, word, menu] {
        QString error;
        // A rejected word comes back without an error text and shows no message.
        if (!addWord(word, &error) && !error.isEmpty())
            QMessageBox::warning(menu->parentWidget(), QStringLiteral("Muralis"), error);
    });
    menu->addSeparator();
}

void TSpelling::addSwitch(QMenu *menu)
{
    QAction *a = menu->addAction(QStringLiteral(u"Revisar ortografía"));
    a->setObjectName(QStringLiteral("actRevisarOrtografia"));
    a->setCheckable(true);
    // The state is set before connecting, so filling the menu does not call setEnabled.
    a->setChecked(m_enabled);
    a->setEnabled(available());
    connect(a, &QAction::toggled, this, [this](bool on) { setEnabled(on); });
}

bool TSpelling::buildUserDictionary(QString *error)
{
    // The Spanish dictionary with the user's words added, made into the engine's form: one
    // dictionary, as a word is right only if it is in every dictionary the engine checks with.
    // Each build gets a name of its own: the engine keeps a dictionary it has loaded for as long
    // as its name stays in use.
    const QString folder = dictionaries();
    QDir().mkpath(folder);
    const QString source = folder + QStringLiteral("/usuario");
    QFile spanish(kHunspellSpanish + QStringLiteral(".dic"));
    QByteArray merged;
    bool ok = spanish.open(QIODevice::ReadOnly);
    if (ok) {
        const QByteArray dic = spanish.readAll();
        const qsizetype firstLine = dic.indexOf('\n');
        const QStringList list = words();
        // A hunspell .dic begins with its word count, which must cover the added words: 57000 with
        // 3 words becomes 57003. The rest is taken from the first newline on, so the line break
        // stays.
        merged = QByteArray::number(dic.left(firstLine).trimmed().toLongLong() + list.size()) + dic.mid(firstLine);
        if (!merged.endsWith('\n'))
            merged += '\n';
        for (const QString &w : list)
            merged += w.toUtf8() + '\n';
        ok = firstLine > 0;
    }
    // Closing the file flushes it before the converter, a separate process, reads it.
    QFile dic(source + QStringLiteral(".dic"));
    ok = ok && dic.open(QIODevice::WriteOnly | QIODevice::Truncate) && dic.write(merged) == merged.size();
    dic.close();
    // QFile::copy refuses to overwrite, so an .aff left from an earlier run would make the build
    // fail.
    QFile::remove(source + QStringLiteral(".aff"));
    ok = ok && QFile::copy(kHunspellSpanish + QStringLiteral(".aff"), source + QStringLiteral(".aff"));
    const QString name = kUserPrefix + QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString target = folder + u'/' + name + QStringLiteral(".bdic");
    if (ok) {
        QProcess convert;
        convert.start(converter(), {dic.fileName(), target});
        // Blocks the caller for up to 60 seconds. A converter that cannot start, times out,
        // crashes, returns an error code or leaves no target file counts as a failure.
        ok = convert.waitForFinished(60000) && convert.exitStatus() == QProcess::NormalExit &&
             convert.exitCode() == 0 && QFileInfo::exists(target);
    }
    QFile::remove(dic.fileName());
    QFile::remove(source + QStringLiteral(".aff"));
    // A partial target is removed, while the earlier dictionary and m_userDictionary stay as they
    // were, since older files are cleared only after a success.
    if (!ok) {
        QFile::remove(target);
        if (error)
            *error = QStringLiteral(u"No se puede preparar el diccionario personal en %1.").arg(displayPath(folder));
        return false;
    }
    for (const QString &old : QDir(folder).entryList({kUserPrefix + QStringLiteral("*.bdic")}, QDir::Files))
        if (old != name + QStringLiteral(".bdic"))
            QFile::remove(folder + u'/' + old);
    // The engine learns of the new name through apply, which both addWord and attach call after
    // this.
    m_userDictionary = name;
    return true;
}

} // namespace nv::poster
