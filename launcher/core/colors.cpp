/*
 * Turns a settings string into an opaque colour. The text is first looked up as a name in a fixed
 * table; only when that misses is it converted to a number, which is either an index into the list
 * of system colours, resolved through the same name table, or a plain colour value. Both tables
 * are constants, so calls share no changing state.
 */
#include "launcher/core/colors.h"

#include "common/platform/error.h"

#include <array>
#include <optional>

namespace nv::launcher {
namespace {

struct NamedColor
{
    const char *name;
    // Red is the high byte here, the reverse of the numbers StringToColor takes: clNavy is
    // 0x000080 in this table, while the number $800000 gives the same blue.
    QRgb rgb;
};

// The system's colour table: the sixteen base colours, the four extra ones and the system colours
// with the values of the classic desktop scheme.
constexpr std::array<NamedColor, 52> kColors{{
    {"clBlack", 0x000000},        {"clMaroon", 0x800000},      {"clGreen", 0x008000},
    {"clOlive", 0x808000},        {"clNavy", 0x000080},        {"clPurple", 0x800080},
    {"clTeal", 0x008080},         {"clGray", 0x808080},        {"clSilver", 0xC0C0C0},
    {"clRed", 0xFF0000},          {"clLime", 0x00FF00},        {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF},         {"clFuchsia", 0xFF00FF},     {"clAqua", 0x00FFFF},
    {"clWhite", 0xFFFFFF},        {"clMoneyGreen", 0xC0DCC0},  {"clSkyBlue", 0xA6CAF0},
    {"clCream", 0xFFFBF0},        {"clMedGray", 0xA0A0A4},     {"clScrollBar", 0xC0C0C0},
    {"clBackground", 0x008080},   {"clActiveCaption", 0x000080}, {"clInactiveCaption", 0x808080},
    {"clMenu", 0xC0C0C0},         {"clWindow", 0xFFFFFF},      {"clWindowFrame", 0x000000},
    {"clMenuText", 0x000000},     {"clWindowText", 0x000000},  {"clCaptionText", 0xFFFFFF},
    {"clActiveBorder", 0xC0C0C0}, {"clInactiveBorder", 0xC0C0C0}, {"clAppWorkSpace", 0x808080},
    {"clHighlight", 0x000080},    {"clHighlightText", 0xFFFFFF}, {"clBtnFace", 0xC0C0C0},
    {"clBtnShadow", 0x808080},    {"clGrayText", 0x808080},    {"clBtnText", 0x000000},
    {"clInactiveCaptionText", 0xC0C0C0}, {"clBtnHighlight", 0xFFFFFF}, {"cl3DDkShadow", 0x000000},
    {"cl3DLight", 0xC0C0C0},      {"clInfoText", 0x000000},    {"clInfoBk", 0xFFFFE1},
    {"clHotLight", 0x0000FF},     {"clGradientActiveCaption", 0xA6CAF0}, {"clGradientInactiveCaption", 0xC0C0C0},
    {"clMenuHighlight", 0x316AC5}, {"clMenuBar", 0xC0C0C0},
    // As a colour reference, the "none" value paints white and the "default" one black.
    {"clNone", 0xFFFFFF},         {"clDefault", 0x000000},
}};

// System colour numbers (0x80000000 + index) in the order of the system's colour indexes.
constexpr std::array<const char *, 31> kSystemIndex{
    "clScrollBar", "clBackground", "clActiveCaption", "clInactiveCaption", "clMenu",
    "clWindow", "clWindowFrame", "clMenuText", "clWindowText", "clCaptionText",
    "clActiveBorder", "clInactiveBorder", "clAppWorkSpace", "clHighlight", "clHighlightText",
    "clBtnFace", "clBtnShadow", "clGrayText", "clBtnText", "clInactiveCaptionText",
    "clBtnHighlight", "cl3DDkShadow", "cl3DLight", "clInfoText", "clInfoBk", "clBtnFace",
    "clHotLight", "clGradientActiveCaption", "clGradientInactiveCaption", "clMenuHighlight", "clMenuBar"};

// A linear scan that ignores letter case. fromRgb disregards the entry's zero top byte and sets
// alpha to 255. An empty result tells the caller to try the text as a number.
std::optional<QColor> namedColor(const QString &name)
{
    for (const NamedColor &c : kColors)
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QColor::fromRgb(c.rgb);
    return std::nullopt;
}

} // namespace

QColor StringToColor(const QString &text)
{
    if (const auto named = namedColor(text.trimmed()))
        return *named;
    const uint32_t value = uint32_t(StrToInt(text));
    // Only the top and low bytes are tested: 0x8000000F is index 15, clBtnFace, hence 0xC0C0C0. An
    // index of 31 or more falls through to the plain reading below. The dereference is unchecked,
    // so a name in kSystemIndex must also stand in kColors.
    if ((value & 0xFF000000u) == 0x80000000u && (value & 0xFFu) < kSystemIndex.size())
        return *namedColor(QString::fromLatin1(kSystemIndex[value & 0xFFu]));
    // Blue-green-red: the low byte is red.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace nv::launcher
