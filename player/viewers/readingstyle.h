#pragma once

#include "common/widgets/accessibility.h" // contrastRatio, which the themes are held to

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

namespace nv::player {

// How the reader wants the book's text shown and read aloud: colours, typeface, spacing, voice.
// Kept per user; the book's own pages are never changed, only the screen's view of them.
struct ReadingStyle
{
    enum class Theme { Book, Sepia, Night, HighContrast };
    enum class Typeface { Book, SansSerif, Serif, OpenDyslexic };

    Theme theme = Theme::Book;
    Typeface typeface = Typeface::Book;
    double lineHeight = 0;    // times the font size; 0 is the book's
    double letterSpacing = 0; // em
    double wordSpacing = 0;   // em
    bool followSentence = true; // the sentence read aloud is marked and kept in view
    QString voice;              // a voice's name; empty is the desktop's default
    double rate = 0;            // -1 (slowest) to 1

    bool operator==(const ReadingStyle &) const = default;

    // The screen-only style sheet that applies it to any page; empty for the book's own look.
    QString css() const;

    struct Colors
    {
        QColor text, background, link;
        QColor listText, listBackground; // the chapter and sub-part lists
        QColor selectedEntry;            // the launcher's entry under the pointer or focus
        bool valid() const { return text.isValid(); }
    };
    // The theme's colours; invalid for the book's own.
    static Colors colors(Theme theme);

    static QStringList themeNames();
    static QStringList typefaceNames();
    // The CSS family list for a typeface; empty for the book's.
    static QString family(Typeface typeface);
    // OpenDyslexic is offered only where its font is installed.
    static bool openDyslexicInstalled();

    // The user's choice, as last saved; the defaults where nothing or nonsense is stored.
    static ReadingStyle load();
    // Empty when kept; else where it could not be written, in the reader's words.
    QString save() const;
};

// The one style every view shows: views follow it as it changes.
class TReadingStyles final : public QObject
{
    Q_OBJECT

public:
    static TReadingStyles &instance();
    const ReadingStyle &current() const { return m_style; }
    // Applies and keeps it; where it cannot be kept, it still applies for the run.
    void set(const ReadingStyle &style);
    // Why the last choice could not be kept; empty when it was.
    const QString &saveFailure() const { return m_saveFailure; }

Q_SIGNALS:
    void changed(const nv::player::ReadingStyle &style);

private:
    TReadingStyles();
    ReadingStyle m_style;
    QString m_saveFailure;
};

} // namespace nv::player
