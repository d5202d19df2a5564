#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <functional>

namespace nv {

class TNvPalette;

enum TVertAlignment { vaTop, vaCenter, vaBottom };
enum TPanelBevel { bvNone, bvLowered, bvRaised };

// The ways of uncovering a panel's background; only rbNoEffect is drawn, and every panel of the
// programs uses it.
enum TRbTransition {
    rbNoEffect, rbLeftToRight, rbRightToLeft, rbTopToBottom, rbBottomToTop, rbHorizontalWipeIn,
    rbHorizontalWipeOut, rbVerticalWipeIn, rbVerticalWipeOut, rbHorizontalInterlace,
    rbVerticalInterlace, rbHorizontalDoublePass, rbVerticalDoublePass, rbHorizontalDoublePass2,
    rbVerticalDoublePass2, rbVerticalBlind, rbHorizontalBlind, rbDoubleBlind, rbDiagonalTL_BR,
    rbDiagonalBL_TR, rbDiagonalTR_BL, rbDiagonalBR_TL, rbDoubleDiagonalTL_BR,
    rbDoubleDiagonalTR_BL, rbDiagonalOutTL_BR, rbDiagonalOutTR_BL, rbDiagonalQuad,
    rbVerticalStripes, rbHorizontalStripes, rbVerticalBigStripes, rbHorizontalBigStripes,
    rbKaleidoscope, rbDoubleWipeOut, rbDoubleWipeIn, rbRandomLines, rbRandomBlocks,
    rbCheckerBoard, rbScreenDrip, rbSpray, rbSwirlIn, rbHorizontalSnake, rbVerticalSnake
};
inline constexpr int kTransitionCount = rbVerticalSnake + 1;

// The picture panel: bevels, an optional frame, an interior colour or a background picture at
// its own size, and a caption placed by its vertical alignment. Paints opaquely.
class TNVPanel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TNVPanel)

public:
    explicit TNVPanel(QWidget *parent = nullptr);

    QColor InteriorColor;
    QColor FrameColor{Qt::black};
    bool Frame = false;
    TVertAlignment VertAlignment = vaCenter;
    TPanelBevel BevelOuter = bvRaised;
    TPanelBevel BevelInner = bvNone;
    int BevelWidth = 1;
    QString Caption;
    Qt::Alignment Alignment = Qt::AlignHCenter;
    QColor FontColor{Qt::black};
    TRbTransition Effect = rbNoEffect;
    QColor ShadowTopColor;
    QColor ShadowBottomColor;
    TNvPalette *NvPalette = nullptr;
    // OnPaint: when set, only this draws the panel.
    std::function<void(QPainter &)> OnPaint;

    int FrameWidth() const { return m_frameWidth; }
    void setFrameWidth(int width);
    const QPixmap &Background() const { return m_background; }
    void setBackground(const QPixmap &picture);

Q_SIGNALS:
    void mouseEntered(); // OnMouseEnter
    void mouseExited();  // OnMouseExit: only when the pointer really leaves the panel

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_frameWidth = 1;
    QPixmap m_background;
};

// The label: optional fill and frame, text placed by vertical alignment.
class TNvLabel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TNvLabel)

public:
    explicit TNvLabel(QWidget *parent = nullptr);

    QString Caption;
    bool Transparent = false;
    QColor Color;
    bool Frame = false;
    QColor FrameColor{Qt::black};
    TVertAlignment VertAlignment = vaCenter;
    Qt::Alignment Alignment = Qt::AlignLeft;
    bool WordWrap = false;
    bool ShowAccelChar = true;
    QColor FontColor{Qt::black};
    TNvPalette *NvPalette = nullptr;

Q_SIGNALS:
    void mouseEntered();
    void mouseLeft();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

// Top of a text block of `textHeight` in `area` by vertical alignment (centre rounds to zero).
int verticalTextTop(const QRect &area, int textHeight, TVertAlignment alignment);

} // namespace nv
