#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

// Small queries of the machine; all silent (failures show as false, empty, "-1" or a fallback).
namespace nv {

// Total physical memory in bytes as a 32-bit status call reports it: at most 4 GiB - 1.
uint32_t MemoriaFisica();
uint32_t capMemory(uint64_t bytes);

// The system folder without a trailing backslash, and the launcher's form with one.
QString DirectorioSistema();
QString DirectorioSistemaBarra();

// True when the machine has at least one wave (PCM playback) output device; MIDI ports do not
// count. Read from the kernel's sound device list.
bool HayTarjetaSonido();
// The same answer for a given text of /proc/asound/pcm.
bool hasPlaybackDevice(QByteArrayView procAsoundPcm);

// "-1" for a missing file; otherwise the version resource of a PE file as "a.b.c.d" (major
// first); "0.0.0.0" for a file that carries no version resource.
QString VersionFichero(const QString &path);
// The fixed file version of PE bytes, or nothing.
std::optional<QString> peFileVersion(QByteArrayView image);

// 480 for 640, 600 for 800, 768 for 1024, otherwise the fallback.
int AltoParaAncho(int width, int fallback);

} // namespace nv
