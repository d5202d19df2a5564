#pragma once

#include <QString>

namespace nv::poster {

class TMuralisFile;

// Which file the poster in the editor belongs to, and how saving treats it: a new poster (its
// name holds "~") is saved where the author says; a poster recovered after a crash is edited in a
// work copy and belongs to its own file, which "Guardar" writes and where the work copy ends.
class TPosterBinding final
{
public:
    // The poster's own file: what the title bar names and "Guardar" writes.
    QString file(const TMuralisFile *poster) const;
    // Whether "Guardar" must ask where.
    bool asksWhere(const TMuralisFile *poster) const;

    // The poster was opened from a recovered work copy (its FileName) of `original`.
    void recovered(const QString &original) { m_recoveredOriginal = original; }
    bool isRecovered() const { return !m_recoveredOriginal.isEmpty(); }

    // "Guardar": into the poster's own file. Raises nv::Error when it cannot; the poster, its work
    // copy and this binding are then as they were.
    void save(TMuralisFile &poster);
    // Into `path`, to which the poster is bound from then on; a recovered poster's work copy goes.
    void saveAs(TMuralisFile &poster, const QString &path);
    // The poster is closed or replaced without saving: a recovered poster's work copy goes.
    void drop(const TMuralisFile *poster);

private:
    QString m_recoveredOriginal;
};

} // namespace nv::poster
