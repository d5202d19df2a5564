#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

namespace nv::poster {

// The poster's settings record, kept as its 1794 stored bytes. String fields are one length byte
// and 255 Windows-1252 bytes; values longer than 255 characters are cut. Bytes beyond a string's
// length are left as they were, so a record read from a container is written back unchanged; a
// string set anew clears them.
class TPosterSettings
{
public:
    static constexpr int Size = 1794;

    // All bytes zero, then version "1.0".
    TPosterSettings();
    // The first Size bytes of a stored record; the caller checks there are enough.
    static TPosterSettings fromBytes(QByteArrayView bytes);
    QByteArray bytes() const;

    QString version() const { return string(kVersion); }
    void setVersion(const QString &v) { setString(kVersion, v); }
    QString plantilla() const { return string(kPlantilla); }
    void setPlantilla(const QString &v) { setString(kPlantilla, v); }
    uint8_t Formato() const { return m_raw[kFormato]; }
    void setFormato(int v) { m_raw[kFormato] = static_cast<uint8_t>(v); }
    QString titulo() const { return string(kTitulo); }
    void setTitulo(const QString &v) { setString(kTitulo, v); }
    QString thumb() const { return string(kThumb); }
    void setThumb(const QString &v) { setString(kThumb, v); }
    QString estilo() const { return string(kEstilo); }
    void setEstilo(const QString &v) { setString(kEstilo, v); }
    QString TemplatePath() const { return string(kTemplatePath); }
    void setTemplatePath(const QString &v) { setString(kTemplatePath, v); }
    uint8_t fondo_tipo() const { return m_raw[kFondoTipo]; }
    void setFondo_tipo(int v) { m_raw[kFondoTipo] = static_cast<uint8_t>(v); }
    QString CssPath() const { return string(kCssPath); }
    void setCssPath(const QString &v) { setString(kCssPath, v); }

    bool isVertical() const { return Formato() == 0; }

private:
    static constexpr int kVersion = 0, kPlantilla = 256, kFormato = 512, kTitulo = 513,
                         kThumb = 769, kEstilo = 1025, kTemplatePath = 1281, kFondoTipo = 1537,
                         kCssPath = 1538;

    QString string(int offset) const;
    void setString(int offset, const QString &value);

    std::array<uint8_t, Size> m_raw{};
};

} // namespace nv::poster
