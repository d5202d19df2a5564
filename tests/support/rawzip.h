#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>

namespace nv::test {

// A minimal ZIP writer that puts down exactly what a test asks for, including what a proper
// writer refuses: repeated names, names with paths, links, sizes that lie.
struct RawZipEntry
{
    RawZipEntry(QByteArray n, QByteArray d, bool deflated = false,
                std::optional<uint32_t> declared = std::nullopt, uint32_t mode = 0100644)
        : name(std::move(n)), data(std::move(d)), deflate(deflated), declaredSize(declared),
          unixMode(mode)
    {
    }
    QByteArray name;
    QByteArray data;
    bool deflate = false;
    std::optional<uint32_t> declaredSize; // uncompressed size written in the headers
    uint32_t unixMode = 0100644;          // S_IFLNK | 0777 makes a symbolic link
};

QByteArray buildZip(const QList<RawZipEntry> &entries, const QByteArray &comment = QByteArray());

} // namespace nv::test
