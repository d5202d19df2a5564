#pragma once

#include <QImage>
#include <QObject>
#include <QVector>

namespace nv {

// The palette holder: takes a picture's colour table as its palette. On today's true-colour
// displays realising a palette changes nothing, so widgets only keep the reference.
class TNvPalette final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TNvPalette)

public:
    explicit TNvPalette(QObject *parent = nullptr) : QObject(parent) {}

    const QImage &PalBMP() const { return m_bitmap; }
    void setPalBMP(const QImage &bitmap)
    {
        m_bitmap = bitmap;
        m_colors = bitmap.colorTable();
    }
    const QVector<QRgb> &colors() const { return m_colors; }

private:
    QImage m_bitmap;
    QVector<QRgb> m_colors;
};

} // namespace nv
