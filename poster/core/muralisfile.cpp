/*
 * Holds a poster's settings, title, authors and two pages in memory and moves them to and from a
 * ZIP container. A poster starts from a theme's template, a container file or bytes in memory, and
 * the last two share loadFrom. m_fileName binds the object to its container; the methods that
 * save, add or extract open that file afresh and need the name set. Relocation to another
 * installation rewrites paths in memory and remembers the mapping, which Save passes on for the
 * kept pictures' index. Loading and saving report failure by throwing Error, adding and extracting
 * by answering false.
 */
#include "poster/core/muralisfile.h"

#include "common/platform/error.h"
#include "common/platform/inifile.h"
#include "common/platform/paths.h"
#include "common/text/codepage.h"
#include "poster/core/apppath.h"
#include "poster/core/keptpictures.h"
#include "poster/core/ziparchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QRegularExpression>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nv::poster {
namespace {

// Part of the stored format: Save writes these five entries and loadFrom looks for them, so under
// a changed name they would not be found in existing posters.
const QString kSettings = QStringLiteral("mufSettings");
const QString kTitulo = QStringLiteral("mufTitulo.txt");
const QString kAutores = QStringLiteral("mufAutores.txt");
const QString kTemplate = QStringLiteral("mufHtmlTemplate.txt");
const QString kEditor = QStringLiteral("mufHtmlEditor.txt");

QString text(const QByteArray &bytes)
{
    return codepage::fromAnsi(bytes);
}

// Title, authors, pages and added texts are encoded here and read back through text() above, so
// the two must change together.
QByteArray bytes(const QString &html)
{
    return codepage::toAnsiHtml(html);
}

// A name that stays inside the folder it is extracted to.
bool isSafeEntryName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    // Backslash and colon are refused along with the slash, and a NUL would cut the name short in
    // the system calls. "a/b.txt" fails, "..a.txt" passes.
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c == QChar(u'\0'))
            return false;
    return true;
}

// Writes a file beside its final name and renames it into place: an existing link of that name
// is replaced, never followed. `name` is the spelling the folder already has, if any.
bool writeReplacing(const QString &dir, const QString &name, const QByteArray &data)
{
    const QByteArray target = QFile::encodeName(dir + u'/' + name);
    // In the target's own folder, because rename works only within one file system. mkstemp writes
    // the name it chose into this buffer.
    QByteArray temp = QFile::encodeName(dir) + "/.nvextract-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    bool ok = true;
    qsizetype done = 0;
    // write may take less than it was given, so the loop goes on from what is done; zero or an
    // error ends it. Empty data gives an empty file.
    while (ok && done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        ok = n > 0;
        done += n > 0 ? n : 0;
    }
    // mkstemp creates the file for its owner alone, hence the wider mode. With `ok` on the right,
    // fchmod and close run even after a failed write, so the descriptor is released.
    ok = (::fchmod(fd, 0644) == 0) && ok;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(temp.constData(), target.constData()) == 0;
    if (!ok)
        ::unlink(temp.constData());
    return ok;
}

// Template paths are stored in 255-byte Windows-1252 fields and every later path is built on
// them: one that does not fit would silently name another file.
bool storablePath(const QString &path)
{
    // A Windows-1252 character takes one byte, so together the tests mean at most 255 bytes.
    return path.size() <= 255 && codepage::fitsAnsi(path);
}

void requireStorablePath(const QString &path)
{
    if (!storablePath(path))
        throw Error(QStringLiteral(u"La ruta de la plantilla «%1» no se puede usar: debe tener "
                                   u"como mucho 255 caracteres, todos de Windows-1252")
                        .arg(path));
}

} // namespace

QString TemplatePagePath(const TPosterSettings &settings)
{
    const QString folder = paths::resolve(settings.TemplatePath());
    const QString page = paths::resolve(settings.TemplatePath() + settings.plantilla());
    // The closing slash keeps "/temas/azul2/p.htm" from counting as inside "/temas/azul".
    const QString inside = folder.endsWith(u'/') ? folder : folder + u'/';
    const QString real = QFileInfo(page).canonicalFilePath();
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    // The first test compares the resolved paths as text, the second the canonical ones, with
    // links followed. canonicalFilePath is empty for what does not exist, so the second applies
    // when page and folder are both there.
    const bool leaves = !page.startsWith(inside) ||
                        (!real.isEmpty() && !realFolder.isEmpty() && !real.startsWith(realFolder + u'/'));
    if (leaves)
        throw Error(QStringLiteral(u"La página de la plantilla «%1» no está en la carpeta de la plantilla (%2)")
                        .arg(settings.plantilla(), displayPath(settings.TemplatePath())));
    return page;
}

bool matchesMask(const QString &name, const QString &mask)
{
    // Iterative wildcard match with one backtrack point for the last '*'.
    qsizetype n = 0, m = 0, starM = -1, starN = 0;
    // With "*.png" and "a.b.png" the star first takes nothing, then "a"; "." matches but "b" is
    // not "p", so the star grows to "a" and then "a.b", after which ".png" matches to the end.
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == u'?' || mask[m].toCaseFolded() == name[n].toCaseFolded())) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == u'*') {
            starM = m++;
            starN = n;
        } else if (starM >= 0) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // With "*.*" and "LEEME" the star takes the whole name, m stays at 1 and the rest of the mask
    // is ".*".
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    // "*.*" matches names without a dot too, as it does on the system.
    return m == mask.size() || mask.mid(m) == u".*";
}

QByteArray TMuralisFile::archiveComment()
{
    return QByteArrayLiteral("Muralis 1.0 - Editor de posters cientificos");
}

TMuralisFile::TMuralisFile() = default;

TMuralisFile::~TMuralisFile()
{
    Close();
}

// Save lets this Error through to its caller; the methods that add or extract turn it into false.
void TMuralisFile::requireFile() const
{
    if (m_fileName.isEmpty())
        throw Error(QStringLiteral(u"El póster no tiene nombre de archivo"));
}

// Without a target this fills Settings alone. With one it also creates the container, binds the
// object to it and reads HtmlTemplate back; Titulo, Autores and HtmlEditor stay as they are.
void TMuralisFile::LoadFromTemplate(const QString &templateFile, const QString &target)
{
    const QString folder = paths::extractFilePath(templateFile);
    // Both paths are tested before the first setter, so a refused one leaves Settings untouched.
    // The second test is for the path stored as CssPath below.
    requireStorablePath(folder);
    const IniFile ini(templateFile);
    const QString section = QStringLiteral("GENERAL");
    requireStorablePath(folder + ini.readString(section, QStringLiteral("estilo"), QString()));
    Settings.setTemplatePath(folder);
    Settings.setVersion(ini.readString(section, QStringLiteral("version"), QString()));
    Settings.setPlantilla(ini.readString(section, QStringLiteral("plantilla"), QString()));
    Settings.setTitulo(ini.readString(section, QStringLiteral("titulo"), QString()));
    Settings.setFormato(ini.readInteger(section, QStringLiteral("Formato"), 0));
    Settings.setThumb(ini.readString(section, QStringLiteral("thumb"), QString()));
    Settings.setEstilo(ini.readString(section, QStringLiteral("estilo"), QString()));
    Settings.setCssPath(Settings.TemplatePath() + Settings.estilo());
    Settings.setFondo_tipo(ini.readInteger(section, QStringLiteral("fondo_tipo"), 0));
    if (target.isEmpty())
        return;

    // This may throw, so it comes before the old target is deleted.
    const QString pagePath = TemplatePagePath(Settings);
    Close();
    paths::deleteFile(target);
    m_fileName = target;
    const QString page = paths::extractFileName(Settings.plantilla());
    {
        // The container gets the template's page here and its muf entries with Save. The block
        // ends this archive's life before the file is opened again for reading.
        ZipArchive archive(paths::resolve(target), ZipArchive::Mode::Create);
        archive.setComment(archiveComment());
        archive.addFile(page, pagePath);
        archive.close();
    }
    ZipArchive archive(paths::resolve(target), ZipArchive::Mode::Read);
    HtmlTemplate = text(archive.read(page));
}

void TMuralisFile::loadFrom(ZipArchive &archive)
{
    // Each value is taken as soon as it is read: an error leaves the later ones as they were.
    const QByteArray settings = archive.read(kSettings);
    // A lower bound: a longer entry is accepted.
    if (settings.size() < TPosterSettings::Size)
        throw Error(QStringLiteral(u"La entrada «%1» mide %2 bytes y debe medir al menos %3")
                        .arg(kSettings)
                        .arg(settings.size())
                        .arg(TPosterSettings::Size));
    Settings = TPosterSettings::fromBytes(settings);
    Titulo = text(archive.read(kTitulo));
    Autores = text(archive.read(kAutores));
    HtmlTemplate = text(archive.read(kTemplate));
    HtmlEditor = text(archive.read(kEditor));
}

void TMuralisFile::LoadFromFile(const QString &path)
{
    // A container that is not there is no error: the object stays as it was.
    if (!containerExists(paths::resolve(path)))
        return;
    // Bound before reading, so after an Error from loadFrom the object already carries this path.
    m_fileName = path;
    ZipArchive archive(paths::resolve(path), ZipArchive::Mode::Read);
    loadFrom(archive);
}

// Leaves m_fileName alone: a poster that had no file still has none.
void TMuralisFile::LoadFromBytes(const QByteArray &container)
{
    ZipArchive archive(container);
    loadFrom(archive);
}

// Does something when the template's folder is not found on this machine. The tests come before
// the first change, so false means that nothing was altered. `appPath` must end in a separator,
// since the rest is joined to it directly.
bool TMuralisFile::RelocateToInstallation(const QString &appPath)
{
    const QString templatePath = Settings.TemplatePath();
    if (templatePath.isEmpty() || appPath.isEmpty() || paths::directoryExists(templatePath))
        return false;
    // The old installation's folder is what precedes its themes' folder.
    static const QRegularExpression themes(QStringLiteral("[\\\\/]TEMAS[\\\\/]"),
                                           QRegularExpression::CaseInsensitiveOption);
    // "C:\Viejo\TEMAS\Azul\" matches at 8: the old folder is "C:\Viejo\", and with "D:\Muralis\"
    // as `appPath` the new one is "D:\Muralis\TEMAS\Azul\". The last match counts, in case a
    // folder above is called TEMAS too.
    const qsizetype at = templatePath.lastIndexOf(themes);
    if (at < 0)
        return false;
    const QString oldFolder = templatePath.left(at + 1);
    const QString relocated = appPath + templatePath.mid(at + 1);
    if (!paths::directoryExists(relocated) || !storablePath(relocated))
        return false;
    // A style sheet outside the old installation keeps its path.
    const QString cssPath = Settings.CssPath();
    const QString css = cssPath.startsWith(oldFolder, Qt::CaseInsensitive) ? appPath + cssPath.mid(oldFolder.size())
                                                                            : cssPath;
    if (!storablePath(css))
        return false;
    Settings.setTemplatePath(relocated);
    Settings.setCssPath(css);
    HtmlEditor.replace(oldFolder, appPath, Qt::CaseInsensitive);
    HtmlTemplate.replace(oldFolder, appPath, Qt::CaseInsensitive);
    // Remembered because the container's index still holds the old paths until the next save.
    m_movedFrom = oldFolder;
    m_movedTo = appPath;
    return true;
}

// Takes over the mapping alone; settings and pages are not moved.
void TMuralisFile::KeepRelocationOf(const TMuralisFile &other)
{
    m_movedFrom = other.m_movedFrom;
    m_movedTo = other.m_movedTo;
}

// After the move above, "C:\Viejo\fotos\a.png" gives "D:\Muralis\fotos\a.png"; a path outside the
// old folder, or a poster that was not moved, gives the path back.
QString TMuralisFile::Relocated(const QString &path) const
{
    if (m_movedFrom.isEmpty() || !path.startsWith(m_movedFrom, Qt::CaseInsensitive))
        return path;
    return m_movedTo + path.mid(m_movedFrom.size());
}

void TMuralisFile::Save()
{
    requireFile();
    ZipArchive archive(paths::resolve(m_fileName), ZipArchive::Mode::Update);
    archive.add(kSettings, Settings.bytes());
    archive.add(kTitulo, bytes(Titulo));
    archive.add(kAutores, bytes(Autores));
    archive.add(kTemplate, bytes(HtmlTemplate));
    archive.add(kEditor, bytes(HtmlEditor));
    // Done while the archive is open, so the pictures go in with the page that names them. The
    // canonical path is tested so that a link in the installation is judged by the file it leads
    // to.
    keptpictures::sync(archive, HtmlEditor, [this](const QString &p) { return Relocated(p); },
                       [](const QString &native) { return IsInstallationFile(QFileInfo(native).canonicalFilePath()); });
    archive.close();
}

void TMuralisFile::SaveAs(const QString &path)
{
    Close();
    // The whole container is copied first, so entries that Save does not write, such as those from
    // AddFile, reach the new file too.
    if (!m_fileName.isEmpty() && !paths::copyFile(m_fileName, path, false))
        throw Error(QStringLiteral(u"No se puede guardar el póster como %1").arg(displayPath(path)));
    if (m_fileName.isEmpty()) {
        Save();
        return;
    }
    // Bound to the new file only once it holds the poster: a failed save keeps the old binding.
    const QString previous = std::exchange(m_fileName, path);
    try {
        Save();
    } catch (const Error &) {
        // What the copy put there is a whole poster (as last saved): it stays, the binding goes back.
        m_fileName = previous;
        throw;
    }
}

// Saved first, so that the copy holds the current values. Unlike SaveAs, the object stays bound to
// its own file. False means the copy failed; a failed Save throws.
bool TMuralisFile::CopyTo(const QString &path)
{
    Save();
    Close();
    return paths::copyFile(m_fileName, path, false);
}

bool TMuralisFile::AddFile(const QString &path)
{
    try {
        requireFile();
        ZipArchive archive(paths::resolve(m_fileName), ZipArchive::Mode::Update);
        // The entry takes the bare file name, so files of one name from different folders meet
        // under the same entry name.
        archive.addFile(paths::extractFileName(path), paths::resolve(path));
        archive.close();
        return true;
    } catch (const Error &) {
        return false;
    }
}

bool TMuralisFile::AddText(const QString &name, const QString &textValue)
{
    try {
        requireFile();
        const QString bare = paths::extractFileName(name);
        if (!isSafeEntryName(bare))
            return false;
        ZipArchive archive(paths::resolve(m_fileName), ZipArchive::Mode::Update);
        archive.add(bare, bytes(textValue));
        archive.close();
        return true;
    } catch (const Error &) {
        return false;
    }
}

// Opens and closes the container once for the whole batch. True does not mean that each item went
// in: unreadable files and texts with unusable names are left out.
bool TMuralisFile::AddAll(const QStringList &files, const QList<std::pair<QString, QString>> &texts,
                          const QStringList &drop)
{
    try {
        requireFile();
        ZipArchive archive(paths::resolve(m_fileName), ZipArchive::Mode::Update);
        // Removed first, so a name that is both dropped and given again is added after its
        // removal.
        for (const QString &name : drop)
            archive.remove(name);
        for (const QString &path : files) {
            try {
                archive.addFile(paths::extractFileName(path), paths::resolve(path));
            } catch (const Error &) {
                // Unreadable: left out, as AddFile would answer false for it alone.
            }
        }
        for (const auto &[name, value] : texts) {
            const QString bare = paths::extractFileName(name);
            if (isSafeEntryName(bare))
                archive.add(bare, bytes(value));
        }
        archive.close();
        return true;
    } catch (const Error &) {
        return false;
    }
}

// Goes on past entries it refuses or cannot write, then answers false; a mask that matches nothing
// gives true. An Error while reading ends it, and the files written so far stay.
bool TMuralisFile::ExtractFiles(const QString &mask, const QString &folder)
{
    try {
        requireFile();
        ZipArchive archive(paths::resolve(m_fileName), ZipArchive::Mode::Read);
        if (!paths::makeDirectories(folder))
            return false;
        const QString dir = paths::resolve(folder);
        // The folder's spellings, listed once: a file written reuses an existing spelling of its
        // name (the first in byte order, as the path resolver would take it).
        QHash<QString, QString> spelling;
        QStringList present = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                  QDir::NoSort);
        std::sort(present.begin(), present.end(),
                  [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
        const QSet<QString> exact(present.cbegin(), present.cend());
        for (const QString &entry : std::as_const(present))
            if (!spelling.contains(entry.toCaseFolded()))
                spelling.insert(entry.toCaseFolded(), entry);
        bool ok = true;
        for (const QString &name : archive.names()) {
            if (!matchesMask(name, mask))
                continue;
            if (!isSafeEntryName(name) || archive.isSymlink(name)) {
                ok = false;
                continue;
            }
            const QString folded = name.toCaseFolded();
            // With "Foto.PNG" in the folder, the entry "foto.png" is written over it under that
            // spelling; if both spellings are there, the exact one is taken.
            const QString target = exact.contains(name) ? name : spelling.value(folded, name);
            // The call stands left of `&&` so that this file is written even when an earlier one
            // failed.
            ok = writeReplacing(dir, target, archive.read(name)) && ok;
            // In a folder that has neither, the entries "A.png" and "a.png" thus go to one file,
            // and the later replaces the earlier.
            if (!spelling.contains(folded))
                spelling.insert(folded, target);
        }
        return ok;
    } catch (const Error &) {
        return false;
    }
}

} // namespace nv::poster
