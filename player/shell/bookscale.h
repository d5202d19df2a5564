#pragma once

#include "player/core/booksize.h"

#include <QObject>
#include <QSize>

class QWidget;

namespace nv::player {

// The book's size on the screen: its designed 800 x 600 times a factor, kept per user. Ctrl+0
// toggles between the designed size and the largest that fits the screen (4:3, centred);
// Ctrl+plus and Ctrl+minus step between 50 % and that limit. Every window of the player follows
// the factor (the toolkit's scale), so clicks, movies and pop-ups work unchanged.
class TBookScale final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TBookScale)

public:
    static constexpr QSize kDesigned = kBookSize;

    // The largest factor at which the designed book fits `screen` (desktop logical pixels).
    static double fitFactor(QSizeF screen);
    // The screen in the desktop's own logical pixels, whatever the book's scale, unrounded (a
    // rounded size could make the fitted book a pixel too tall), as the display is now (a mode
    // change may come after the start).
    static QSizeF desktopScreen();
    // The next step up or down from `current`, between 50 % (or the fit, when smaller) and `fit`.
    static double stepUp(double current, double fit);
    static double stepDown(double current, double fit);

    // The user's choice: the screen's fit, or a factor.
    struct Choice
    {
        bool fit = false;
        double factor = 1.0;
        bool operator==(const Choice &) const = default;
    };
    static Choice load();
    static void save(Choice choice);
    // The factor a start uses on `screen`: the choice, never beyond the fit; a book that does not
    // fit a desktop whose mode cannot change is shrunk to fit, without asking.
    static double startFactor(Choice choice, QSizeF screen, bool canChangeMode);
    // Sets the start's factor on this display; before the first window.
    static void applyAtStart();

    // Watches the keys while `book` is the active window.
    explicit TBookScale(QWidget *book);

    double factor() const;
    void setFactor(double factor);
    void zoomIn();
    void zoomOut();
    void toggleFit();

Q_SIGNALS:
    void changed(double factor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    double currentFit() const;
    QWidget *m_book;
};

} // namespace nv::player
