#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTemporaryDir;

namespace nv::poster {

class TMuralisFile;
class ZipArchive;

// The local file a picture reference names: a path in either spelling, or a file URL.
QString referencedFile(const QString &reference);

// The pictures of this machine a document shows (an image's source, an element's background),
// as the document writes them, each once, in document order.
QStringList ShownPictures(const QString &html);

// A poster names its pictures by their paths, which mean nothing on another machine or once the
// files are moved. Its container therefore also keeps a copy of each local picture it shows, one
// per content, under "mufImagen_<hash>", with the entry "mufImagenes.txt" saying which path each
// copy stands for. Other copies of the editor ignore these entries.
namespace keptpictures {
inline constexpr char kIndex[] = "mufImagenes.txt";
inline constexpr char kPrefix[] = "mufImagen_";

// Brings an open container's copies in line with the pictures `html` shows: the copy of each
// picture whose file is there is added or refreshed; the copy of one whose file is gone stays;
// copies nothing shows any more go. Only pictures the index lists already (put in the poster here,
// see keep) are copied anew, and those `mayCopy` accepts (the installation's). `relocated` maps a
// path of the index as a poster moved from another installation maps its document's paths.
void sync(ZipArchive &archive, const QString &html, const std::function<QString(const QString &)> &relocated,
          const std::function<bool(const QString &)> &mayCopy);
// Adds the copy of one picture just inserted, before any save; false when it cannot.
bool keep(const TMuralisFile &poster, const QString &picture);
// Every copy and the index, for a package that carries the pictures by their names instead.
QStringList entries(const TMuralisFile &poster);
} // namespace keptpictures

// The kept copies a poster needs where it is now opened: those of the pictures it shows whose
// files are gone, read out of the container into a folder of their own (removed with this object).
class TKeptPictures final
{
public:
    TKeptPictures();
    // For the pictures the poster's document shows; a container that cannot be read gives none.
    explicit TKeptPictures(const TMuralisFile &poster);
    ~TKeptPictures();
    TKeptPictures(const TKeptPictures &) = delete;
    TKeptPictures &operator=(const TKeptPictures &) = delete;

    // The copy that stands for a gone file (a native path), or empty.
    QString copyFor(const QString &nativePath) const;
    // The document with each gone picture pointing at its copy, for what lays it out elsewhere
    // (printing, export, the print shop's package). Copies keep the picture's file name.
    QString withCopies(const QString &html) const;
    // The file names of the pictures shown whose files are gone and that have no copy either.
    QStringList missing() const { return m_missing; }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QHash<QString, QString> m_copies; // folded native path -> copy
    QStringList m_missing;
};

} // namespace nv::poster
