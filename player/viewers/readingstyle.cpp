/*
 * Turns the reader's choices of colour, typeface, spacing and voice into a style sheet, and keeps
 * them in the user's settings. TReadingStyles holds the one current style: it is loaded when
 * instance() is first called, and each real change goes through set(), which stores it and then
 * emits changed. Lists, keys and enum values are matched by position, so an entry added to one has
 * to be added at the same place in the others.
 */
#include "player/viewers/readingstyle.h"

#include <QFontDatabase>
#include <QDir>
#include <QSettings>

#include <algorithm>
#include <array>
#include <cmath>

namespace nv::player {
namespace {

// QSettings cannot be copied; returning it as a temporary builds it directly in the caller's
// variable.
QSettings userSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("NveBook"), QStringLiteral("NveBook"));
}

// Stored by name, so that a later order of the lists reads old settings right.
constexpr std::array kThemeKeys{"libro", "sepia", "noche", "contraste"};
// The position in the array is the enum's value, used both to write the key and to read it back.
constexpr std::array kTypefaceKeys{"libro", "sinserifa", "serifa", "opendyslexic"};

// A missing or unknown key gives the first value, the book's own look, so a damaged setting never
// stops the load.
template <typename Enum, size_t N>
Enum fromKey(const QString &key, const std::array<const char *, N> &keys)
{
    for (size_t i = 0; i < N; ++i)
        if (key == QLatin1String(keys[i]))
            return Enum(i);
    return Enum(0);
}

// CSS needs a decimal point, and QString::number() writes one in any locale. Four significant
// digits drop binary rounding noise: 1.75 gives "1.75".
QString number(double v)
{
    return QString::number(v, 'g', 4);
}

} // namespace

// Book gives default colours, which css() rejects through valid(), so the page keeps its own.
ReadingStyle::Colors ReadingStyle::colors(Theme theme)
{
    switch (theme) {
    case Theme::Book:
        break;
    case Theme::Sepia:
        return {QColor(0x3b, 0x2b, 0x1a), QColor(0xf4, 0xec, 0xd8), QColor(0x7a, 0x33, 0x00),
                QColor(0x3b, 0x2b, 0x1a), QColor(0xe8, 0xdc, 0xbf), QColor(0x7a, 0x33, 0x00)};
    case Theme::Night:
        return {QColor(0xe8, 0xe6, 0xe3), QColor(0x1c, 0x1c, 0x21), QColor(0x9f, 0xc9, 0xff),
                QColor(0xe8, 0xe6, 0xe3), QColor(0x2a, 0x2a, 0x33), QColor(0x9f, 0xc9, 0xff)};
    case Theme::HighContrast:
        return {Qt::white, Qt::black, QColor(0xff, 0xff, 0x00), Qt::white, Qt::black, QColor(0xff, 0xff, 0x00)};
    }
    return {};
}

// The panel casts the chosen index to Theme, so the order has to follow the enum.
QStringList ReadingStyle::themeNames()
{
    return {QStringLiteral("Como el libro"), QStringLiteral("Sepia"), QStringLiteral("Noche"),
            QStringLiteral("Alto contraste")};
}

// OpenDyslexic stays last: the panel drops the last name when that font is not installed.
QStringList ReadingStyle::typefaceNames()
{
    return {QStringLiteral("La del libro"), QStringLiteral("Sin serifa"), QStringLiteral("Con serifa"),
            QStringLiteral("OpenDyslexic")};
}

// The result goes as it stands into a font-family rule, so names with spaces carry their quotes.
// Each list ends in a generic family in case no named font exists; empty means no rule.
QString ReadingStyle::family(Typeface typeface)
{
    switch (typeface) {
    case Typeface::Book:
        break;
    case Typeface::SansSerif:
        return QStringLiteral("'DejaVu Sans', Verdana, sans-serif");
    case Typeface::Serif:
        return QStringLiteral("'DejaVu Serif', 'Liberation Serif', Georgia, serif");
    case Typeface::OpenDyslexic:
        return QStringLiteral("OpenDyslexic, 'DejaVu Sans', sans-serif");
    }
    return {};
}

bool ReadingStyle::openDyslexicInstalled()
{
    return QFontDatabase::families().contains(QStringLiteral("OpenDyslexic"), Qt::CaseInsensitive);
}

// Each choice adds its rules only when it departs from the book, and !important lets them win over
// the book's ordinary rules. With nothing but a line height of 1.5 the result is "@media
// screen{body,body *{line-height:1.5!important}}"; with no choice made it is empty.
QString ReadingStyle::css() const
{
    QString rules;
    // Only html and body get the background colour; elements inside are made transparent so that
    // it shows through, and inherit the text colour. Links get theirs back in the last rules.
    if (const Colors c = colors(theme); c.valid()) {
        const QString fg = c.text.name(), bg = c.background.name(), link = c.link.name();
        rules += QStringLiteral("html,body{background:%2!important;color:%1!important}"
                                "body{background-image:none!important}"
                                "body *,body *::before,body *::after,body *::first-letter,body *::first-line"
                                "{color:inherit!important;background-color:transparent!important;"
                                "background-image:none!important;border-color:%1!important}"
                                "a[href],a[href] *{color:%3!important}a[href]{text-decoration:underline!important}")
                     .arg(fg, bg, link);
    }
    if (const QString f = family(typeface); !f.isEmpty())
        // Preformatted text keeps its fixed width, symbol fonts their symbols.
        rules += QStringLiteral("body,body *:not(pre):not(pre *):not(code):not(kbd):not(samp):not(tt)"
                                    ":not(font[face*=symbol i]):not(font[face*=wingdings i]){font-family:%1!important}")
                     .arg(f);
    if (lineHeight > 0)
        rules += QStringLiteral("body,body *{line-height:%1!important}").arg(number(lineHeight));
    if (letterSpacing > 0)
        rules += QStringLiteral("body,body *{letter-spacing:%1em!important}").arg(number(letterSpacing));
    if (wordSpacing > 0)
        rules += QStringLiteral("body,body *{word-spacing:%1em!important}").arg(number(wordSpacing));
    // Printing keeps the book's design.
    return rules.isEmpty() ? QString() : QStringLiteral("@media screen{") + rules + u'}';
}

ReadingStyle ReadingStyle::load()
{
    QSettings s = userSettings();
    s.beginGroup(QStringLiteral("Lectura"));
    ReadingStyle style;
    style.theme = fromKey<Theme>(s.value(QStringLiteral("Tema")).toString(), kThemeKeys);
    style.typeface = fromKey<Typeface>(s.value(QStringLiteral("Letra")).toString(), kTypefaceKeys);
    // A missing, non-numeric or non-finite entry becomes 0, the neutral value of all four numbers;
    // others are clamped, so a line height of 7 loads as 3. The finite test is needed because
    // clamp() would let NaN through.
    const auto bounded = [&](const char *key, double lo, double hi) {
        bool ok = false;
        const double v = s.value(QLatin1String(key)).toDouble(&ok);
        return ok && std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0;
    };
    style.lineHeight = bounded("Interlineado", 0, 3);
    style.letterSpacing = bounded("EspacioLetras", 0, 0.5);
    style.wordSpacing = bounded("EspacioPalabras", 0, 1);
    style.rate = bounded("Velocidad", -1, 1);
    // On unless the reader turned it off, unlike the numbers, which default to 0.
    style.followSentence = s.value(QStringLiteral("SeguirFrase"), true).toBool();
    style.voice = s.value(QStringLiteral("Voz")).toString();
    return style;
}

QString ReadingStyle::save() const
{
    QSettings s = userSettings();
    s.beginGroup(QStringLiteral("Lectura"));
    s.setValue(QStringLiteral("Tema"), QLatin1String(kThemeKeys[size_t(theme)]));
    s.setValue(QStringLiteral("Letra"), QLatin1String(kTypefaceKeys[size_t(typeface)]));
    s.setValue(QStringLiteral("Interlineado"), lineHeight);
    s.setValue(QStringLiteral("EspacioLetras"), letterSpacing);
    s.setValue(QStringLiteral("EspacioPalabras"), wordSpacing);
    s.setValue(QStringLiteral("Velocidad"), rate);
    s.setValue(QStringLiteral("SeguirFrase"), followSentence);
    s.setValue(QStringLiteral("Voz"), voice);
    s.endGroup();
    // Writes now instead of at some later moment, so that status() can tell whether it worked.
    s.sync();
    if (s.status() == QSettings::NoError)
        return {};
    // The message is for the reader: TReadingStyles keeps it and the panel shows it.
    return QStringLiteral(u"No se pueden guardar los ajustes de lectura en %1: se aplican mientras el libro esté abierto.")
        .arg(QDir::toNativeSeparators(s.fileName()));
}

TReadingStyles::TReadingStyles() : m_style(ReadingStyle::load()) {}

TReadingStyles &TReadingStyles::instance()
{
    // Built on the first call, which is when the settings are read.
    static TReadingStyles styles;
    return styles;
}

void TReadingStyles::set(const ReadingStyle &style)
{
    // Stops repeated signals and needless writes when a control reports a value already in force.
    if (style == m_style)
        return;
    m_style = style;
    // Both members are updated before the signal, because the panel's showStyle() reads
    // saveFailure() while handling it. The new style applies even when it could not be stored.
    m_saveFailure = m_style.save();
    Q_EMIT changed(m_style);
}

} // namespace nv::player
