/*
 * Routes saving and closing by one remembered path: while it is set, the poster's FileName is a
 * disposable work copy.
 */
#include "poster/core/posterbinding.h"

#include "common/platform/paths.h"
#include "poster/core/muralisfile.h"

namespace nv::poster {

QString TPosterBinding::file(const TMuralisFile *poster) const
{
    if (isRecovered())
        return m_recoveredOriginal;
    return poster ? poster->FileName() : QString();
}

bool TPosterBinding::asksWhere(const TMuralisFile *poster) const
{
    return file(poster).contains(u'~');
}

void TPosterBinding::save(TMuralisFile &poster)
{
    if (isRecovered())
        saveAs(poster, m_recoveredOriginal);
    else
        poster.Save();
}

void TPosterBinding::saveAs(TMuralisFile &poster, const QString &path)
{
    // Taken before SaveAs, which binds the poster elsewhere; when SaveAs raises, nothing below
    // runs and the copy stays.
    const QString workCopy = poster.FileName();
    poster.SaveAs(path);
    if (isRecovered())
        paths::deleteFile(workCopy);
    // Cleared last, since save() passes this very string as `path`, by reference.
    m_recoveredOriginal.clear();
}

void TPosterBinding::drop(const TMuralisFile *poster)
{
    if (isRecovered() && poster)
        paths::deleteFile(poster->FileName());
    m_recoveredOriginal.clear();
}

} // namespace nv::poster
