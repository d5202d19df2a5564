#pragma once

#include "player/viewers/bookprompts.h"

#include "player/viewers/readaloud.h"

#include <QFrame>
#include <QPointer>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QToolButton;

namespace nv::html {
class THtmlView;
}

namespace nv::player {

// The reader's keys for reading aloud and for the reading panel, on one screen or window.
// Ctrl+R reads from the first line on screen (or pauses and goes on), Ctrl+Mayús+R from the top,
// Ctrl+Espacio pauses, Alt+Izquierda and Alt+Derecha go a sentence back and on, Alt+Abajo and
// Alt+Arriba slow down and speed up, Ctrl+Mayús+A opens the reading panel.
struct ReadingActions
{
    QAction *read, *fromTop, *pause, *stop, *previous, *next, *slower, *faster, *settings;
    // Creates them on `scope`, active while the keyboard is in it.
    static ReadingActions create(QWidget *scope, TReadAloud *reader);
};

// The bar shown while the page is read aloud: the sentence, pause, stop, previous, next, speed.
class TReadAloudBar final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TReadAloudBar)

public:
    TReadAloudBar(QWidget *parent, TReadAloud *reader, const ReadingActions &actions);

    QLabel *lblEstado;
    QToolButton *btnPausa;

private:
    void update(TReadAloud::State state);

    QPointer<TReadAloud> m_reader;
};

// The reading panel: colours, typeface, spacing, and the voice with its speed. Each change shows
// at once on every page and is kept for the user.
class TReadingPanel final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TReadingPanel)

public:
    // `reader` (may be null) offers its voices.
    TReadingPanel(QWidget *parent, TReadAloud *reader);

    QComboBox *cmbTema;
    QComboBox *cmbLetra;
    QComboBox *cmbInterlineado;
    QComboBox *cmbLetras;
    QComboBox *cmbPalabras;
    QCheckBox *chkSeguir;
    QComboBox *cmbVoz;
    QSlider *sldVelocidad;
    QLabel *lblAviso; // why the choices are not kept, when they are not
    QToolButton *btnLeer; // shown once given the reading's action
    QToolButton *btnRestablecer;
    QToolButton *btnCerrar;

    // "Leer en voz alta" in the panel starts it (and closes the panel).
    void setReadAction(QAction *read);

    // Shown over the middle of its parent with the keyboard in it; closing gives the keyboard back.
    void open();
    void close();
    std::function<void(bool shown)> onShown;

protected:
    bool focusNextPrevChild(bool next) override;

private:
    void showStyle(const ReadingStyle &style);
    void listVoices();
    void apply();

    QPointer<TReadAloud> m_reader;
    QPointer<QWidget> m_before;
    bool m_voicesListed = false;
};

// Reading aloud and the reader's style for one view, on the screen or window that holds it: the
// keys, the bar, the panel; the view follows the style as it changes.
class TReadingTools final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TReadingTools)

public:
    TReadingTools(QWidget *scope, html::THtmlView *view);

    TReadAloud *reader;
    ReadingActions actions;
    TReadAloudBar *bar;
    TReadingPanel *panel;
    // Says why nothing can be read aloud; given by tests.
    Prompts *prompts = &bookPrompts();

    // Esc: closes the panel or stops the reading; false when neither was there to end.
    bool escape();
    // The bar over the bottom of the text.
    void placeBar(const QRect &geometry);
};

} // namespace nv::player
