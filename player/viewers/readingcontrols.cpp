/*
 * Builds the on-screen controls for reading aloud and ties them to the reader and to the shared
 * reading style. ReadingActions::create makes one set of QActions, and the bar's buttons, the
 * panel's read button and the keyboard shortcuts all go through that set, so a label or enabled
 * state changed on an action shows wherever it is used. Reader signals drive the bar. Panel edits
 * go through apply() to the TReadingStyles singleton, whose changed signal comes back to
 * showStyle() and also restyles the view. TReadingTools creates the reader, actions, bar and panel
 * in that order, because each needs the ones before it.
 */
#include "player/viewers/readingcontrols.h"

#include "common/html/htmlview.h"
#include "common/platform/version.h"
#include "common/widgets/accessibility.h"
#include "player/viewers/dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace nv::player {
namespace {

// Sized in pixels, not points, so the text keeps its proportion to the pixel margins and widths
// set here whatever the screen's DPI.
QFont arial(int pixels, bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The shortcut fires only while the keyboard focus is in `scope` or a child of it, and Qt needs
// the addAction() call for that: an action merely parented to the widget has no working keys. The
// hint gets the key's native name in brackets, unless `keys` is empty.
QAction *action(QWidget *scope, const QString &text, const QString &hint, const QKeySequence &keys)
{
    auto *a = new QAction(text, scope);
    a->setShortcut(keys);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    const QString named = keys.toString(QKeySequence::NativeText);
    a->setToolTip(named.isEmpty() ? hint : hint + QStringLiteral(" (") + named + u')');
    scope->addAction(a);
    return a;
}

// Spacing choices: the book's, then the steps up to and past WCAG's (1.5 lines, 0.12 em between
// letters, 0.16 em between words).
struct Choice
{
    // Shown to the reader with a decimal comma; the number that counts is `value`, stored as the
    // combo item's data.
    const char16_t *name;
    double value;
};
constexpr Choice kLineHeights[] = {{u"Como el libro", 0}, {u"1,5", 1.5}, {u"1,75", 1.75}, {u"2", 2.0}};
constexpr Choice kLetterSpacings[] = {{u"Como el libro", 0}, {u"Algo más (0,06 em)", 0.06}, {u"Amplio (0,12 em)", 0.12},
                                      {u"Muy amplio (0,2 em)", 0.2}};
constexpr Choice kWordSpacings[] = {{u"Como el libro", 0}, {u"Algo más (0,08 em)", 0.08}, {u"Amplio (0,16 em)", 0.16},
                                    {u"Muy amplio (0,32 em)", 0.32}};

// N is deduced from the table, so a choice added to an array appears in its list with no count to
// update.
template <size_t N>
void fill(QComboBox *box, const Choice (&choices)[N])
{
    for (const Choice &c : choices)
        box->addItem(QString::fromUtf16(c.name), c.value);
}

// Picks the nearest choice instead of an equal one, since a stored value may lie between the
// steps. A line height of 1.6 is 1.6, 0.1, 0.15 and 0.4 away from 0, 1.5, 1.75 and 2, so index 1
// ("1,5") is taken. On a tie the earlier entry stays, because the comparison is strict.
void select(QComboBox *box, double value)
{
    int best = 0;
    for (int i = 1; i < box->count(); ++i)
        if (std::abs(box->itemData(i).toDouble() - value) < std::abs(box->itemData(best).toDouble() - value))
            best = i;
    box->setCurrentIndex(best);
}

// The #barraLectura selector matches the object name set in the bar's constructor; renaming one
// without the other loses the frame's colours.
const char *const kBarStyle =
    "QFrame#barraLectura { background: rgb(20,40,90); border: 1px solid rgb(200,214,236); }"
    "QToolButton { color: white; background: rgb(40,70,140); border: 1px solid rgb(200,214,236);"
    " border-radius: 3px; padding: 2px 6px; }"
    "QToolButton:focus { border: 2px solid #ffd000; }"
    "QToolButton:pressed { background: rgb(20,40,90); }"
    "QLabel { color: white; }";

// The selectors #panelLectura and #tituloLectura depend on the object names given in the panel's
// constructor.
const char *const kPanelStyle =
    "QFrame#panelLectura { background: rgb(240,244,252); border: 2px solid rgb(20,40,90); }"
    "QLabel, QCheckBox { color: black; }"
    "QLabel#tituloLectura { color: rgb(20,40,90); }"
    "QComboBox:focus, QCheckBox:focus, QSlider:focus, QToolButton:focus { outline: 2px solid rgb(20,40,90); }"
    "QToolButton { color: white; background: rgb(40,70,140); border: 1px solid rgb(20,40,90);"
    " border-radius: 3px; padding: 3px 10px; }"
    "QToolButton:focus { border: 2px solid #ffd000; }";

// The reading panel is heard as a named pane around its controls. Not as a dialog: a screen
// reader takes a dialog for a window of its own, and one not active, and then says nothing of
// the controls in it (seen with Orca). Known before the panel is first asked about: its parent,
// unchanged.
QWidget *withPanelRole(QWidget *parent)
{
    // A function-local static makes the call once per process, however many panels are built. The
    // comma operator only gives it a value to initialise from.
    static const bool installed = (hearClassAsPane("nv::player::TReadingPanel"), true);
    Q_UNUSED(installed);
    return parent;
}

} // namespace

// Connections use `reader` as their context or receiver, so they end by themselves if the reader
// is destroyed before the actions.
ReadingActions ReadingActions::create(QWidget *scope, TReadAloud *reader)
{
    ReadingActions a{};
    a.read = action(scope, QStringLiteral("Leer"), QStringLiteral(u"Leer en voz alta desde la primera línea en pantalla"),
                    QKeySequence(Qt::CTRL | Qt::Key_R));
    a.fromTop = action(scope, QStringLiteral("Desde el principio"), QStringLiteral("Leer en voz alta desde el principio"),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    a.pause = action(scope, QStringLiteral("Pausa"), QStringLiteral("Hacer una pausa o seguir leyendo"),
                     QKeySequence(Qt::CTRL | Qt::Key_Space));
    // No key sequence is bound here. Esc is served by TReadingTools::escape(), which closes an
    // open panel first, so the hint names the key by hand instead of getting it from action().
    a.stop = action(scope, QStringLiteral("Detener"), QStringLiteral("Dejar de leer"), QKeySequence());
    a.stop->setToolTip(QStringLiteral("Dejar de leer (Esc)"));
    a.previous = action(scope, QStringLiteral("Anterior"), QStringLiteral("Frase anterior"), QKeySequence(Qt::ALT | Qt::Key_Left));
    a.next = action(scope, QStringLiteral("Siguiente"), QStringLiteral("Frase siguiente"), QKeySequence(Qt::ALT | Qt::Key_Right));
    a.slower = action(scope, QStringLiteral("Más despacio"), QStringLiteral("Leer más despacio"), QKeySequence(Qt::ALT | Qt::Key_Down));
    a.faster = action(scope, QStringLiteral("Más deprisa"), QStringLiteral("Leer más deprisa"), QKeySequence(Qt::ALT | Qt::Key_Up));
    a.settings = action(scope, QStringLiteral("Aa"), QStringLiteral("Ajustes de lectura: colores, letra, espaciado y voz"),
                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    // One key both starts and toggles: with a reading under way, paused included, it goes to
    // pauseOrResume() instead of starting over from the screen.
    QObject::connect(a.read, &QAction::triggered, reader, [reader] {
        if (reader->active())
            reader->pauseOrResume();
        else
            reader->readFromScreen();
    });
    QObject::connect(a.fromTop, &QAction::triggered, reader, &TReadAloud::readFromTop);
    QObject::connect(a.pause, &QAction::triggered, reader, &TReadAloud::pauseOrResume);
    QObject::connect(a.stop, &QAction::triggered, reader, &TReadAloud::stop);
    QObject::connect(a.previous, &QAction::triggered, reader, &TReadAloud::previous);
    QObject::connect(a.next, &QAction::triggered, reader, &TReadAloud::next);
    QObject::connect(a.slower, &QAction::triggered, reader, &TReadAloud::slower);
    QObject::connect(a.faster, &QAction::triggered, reader, &TReadAloud::faster);
    return a;
}

TReadAloudBar::TReadAloudBar(QWidget *parent, TReadAloud *reader, const ReadingActions &actions)
    : QFrame(parent), lblEstado(new QLabel(this)), btnPausa(new QToolButton(this)), m_reader(reader)
{
    setObjectName(QStringLiteral("barraLectura"));
    setAccessibleName(QStringLiteral("Lectura en voz alta"));
    setStyleSheet(QString::fromLatin1(kBarStyle));
    setFont(arial(12));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(5);
    // Wraps an action in a button and appends it to the row, so the order of the calls is the
    // order on the bar. A button made beforehand can be passed in, as btnPausa is, so that the
    // member and the one on the bar are the same widget.
    const auto button = [&](QAction *a, QToolButton *b = nullptr) {
        if (!b)
            b = new QToolButton(this);
        // The default action gives the button its text, tooltip and enabled state and keeps them
        // in step; update() and TReadingTools change only the action.
        b->setDefaultAction(a);
        // Tool buttons take only Tab focus by default; StrongFocus adds focus by click.
        b->setFocusPolicy(Qt::StrongFocus);
        b->setAccessibleDescription(a->toolTip());
        row->addWidget(b);
        return b;
    };
    button(actions.previous);
    button(actions.pause, btnPausa)->setObjectName(QStringLiteral("btnPausa"));
    button(actions.stop);
    button(actions.next);
    row->addSpacing(8);
    button(actions.slower);
    button(actions.faster);
    row->addSpacing(8);
    lblEstado->setObjectName(QStringLiteral("lblEstado"));
    lblEstado->setMinimumWidth(120);
    row->addWidget(lblEstado, 1);
    // The visible text "Aa" says nothing when heard, so this button gets a spoken name of its own.
    button(actions.settings)->setAccessibleName(QStringLiteral("Ajustes de lectura"));
    connect(reader, &TReadAloud::stateChanged, this, &TReadAloudBar::update);
    // Going from one sentence to the next can leave the state at Reading, so the sentence number
    // needs its own trigger to stay current.
    connect(reader, &TReadAloud::sentenceStarted, this, [this] { update(m_reader->state()); });
    // Brings the bar in line with the reader straight away; with nothing being read this hides it.
    update(reader->state());
}

// Sets the status text, the pause button's label and the bar's visibility from one state. It hides
// QWidget::update(), so a repaint of the bar has to be asked for as QWidget::update().
void TReadAloudBar::update(TReadAloud::State state)
{
    // The state in a line of its own, never announced: a screen reader would talk over the voice.
    switch (state) {
    case TReadAloud::State::Stopped:
        lblEstado->clear();
        break;
    case TReadAloud::State::Preparing:
        lblEstado->setText(QStringLiteral(u"Preparando la lectura…"));
        break;
    case TReadAloud::State::Reading:
        // The reader counts sentences from 0 and people from 1: index 0 of 12 reads "Frase 1 de
        // 12".
        lblEstado->setText(QStringLiteral("Frase %1 de %2").arg(m_reader->sentence() + 1).arg(m_reader->count()));
        break;
    case TReadAloud::State::Paused:
        lblEstado->setText(QStringLiteral("En pausa: frase %1 de %2").arg(m_reader->sentence() + 1).arg(m_reader->count()));
        break;
    case TReadAloud::State::Unavailable:
        lblEstado->setText(QStringLiteral("Sin servicio de voz"));
        break;
    }
    // The text is set on the shared pause action and reaches the button from there.
    btnPausa->defaultAction()->setText(state == TReadAloud::State::Paused ? QStringLiteral("Continuar") : QStringLiteral("Pausa"));
    setVisible(m_reader->active());
    // Siblings created later, such as the reading panel, stack above the bar, so it is lifted each
    // time it is updated while on screen.
    if (isVisible())
        raise();
}

TReadingPanel::TReadingPanel(QWidget *parent, TReadAloud *reader)
    : QFrame(withPanelRole(parent)), cmbTema(new QComboBox(this)), cmbLetra(new QComboBox(this)), cmbInterlineado(new QComboBox(this)),
      cmbLetras(new QComboBox(this)), cmbPalabras(new QComboBox(this)),
      chkSeguir(new QCheckBox(QStringLiteral("Resaltar la frase que se lee y mantenerla a la vista"), this)),
      cmbVoz(new QComboBox(this)), sldVelocidad(new QSlider(Qt::Horizontal, this)),
      lblAviso(new QLabel(this)), btnLeer(new QToolButton(this)), btnRestablecer(new QToolButton(this)),
      btnCerrar(new QToolButton(this)), m_reader(reader)
{
    setObjectName(QStringLiteral("panelLectura"));
    setAccessibleName(QStringLiteral("Ajustes de lectura"));
    setStyleSheet(QString::fromLatin1(kPanelStyle));
    setFont(arial(13));
    setAutoFillBackground(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    auto *title = new QLabel(QStringLiteral("Ajustes de lectura"), this);
    title->setObjectName(QStringLiteral("tituloLectura"));
    title->setFont(arial(15, true));
    column->addWidget(title);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addLayout(form);
    // Adds one labelled field. The buddy makes the label's & letter move the keyboard to the
    // field, and the accessible name is the label without its marks: "Espacio entre &letras:" is
    // heard as "Espacio entre letras".
    const auto row = [&](const QString &label, QWidget *field, const char *name) {
        field->setObjectName(QLatin1String(name));
        auto *l = new QLabel(label, this);
        l->setBuddy(field);
        field->setAccessibleName(QString(label).remove(u'&').remove(u':'));
        if (auto *box = qobject_cast<QComboBox *>(field))
            announceComboValue(box);
        field->setMinimumWidth(230);
        form->addRow(l, field);
    };
    cmbTema->addItems(ReadingStyle::themeNames());
    QStringList faces = ReadingStyle::typefaceNames();
    // removeLast() relies on OpenDyslexic being the last of typefaceNames(). Dropping it leaves
    // the other indices alone, which matters because apply() turns the index straight into a
    // Typeface.
    if (!ReadingStyle::openDyslexicInstalled())
        faces.removeLast();
    cmbLetra->addItems(faces);
    fill(cmbInterlineado, kLineHeights);
    fill(cmbLetras, kLetterSpacings);
    fill(cmbPalabras, kWordSpacings);
    // Has to stay the first entry: listVoices() relabels index 0, and showStyle() falls back to it
    // when the stored voice is not found.
    cmbVoz->addItem(QStringLiteral("La del sistema"), QString());
    // Tenths of the style's rate, so -10 to 10 stands for -1.0 to 1.0. The range is set before
    // showStyle() gives the slider its value, since the default range would cut off negative ones.
    sldVelocidad->setRange(-10, 10);
    sldVelocidad->setPageStep(2);
    row(QStringLiteral("&Colores:"), cmbTema, "cmbTema");
    row(QStringLiteral("&Tipo de letra:"), cmbLetra, "cmbLetra");
    row(QStringLiteral("&Interlineado:"), cmbInterlineado, "cmbInterlineado");
    row(QStringLiteral("Espacio entre &letras:"), cmbLetras, "cmbLetras");
    row(QStringLiteral("Espacio entre &palabras:"), cmbPalabras, "cmbPalabras");
    chkSeguir->setObjectName(QStringLiteral("chkSeguir"));
    form->addRow(chkSeguir);
    row(QStringLiteral("&Voz:"), cmbVoz, "cmbVoz");
    row(QStringLiteral("V&elocidad de lectura:"), sldVelocidad, "sldVelocidad");

    lblAviso->setObjectName(QStringLiteral("lblAviso"));
    lblAviso->setWordWrap(true);
    lblAviso->setStyleSheet(QStringLiteral("QLabel { color: rgb(150,0,0); }"));
    lblAviso->hide();
    column->addWidget(lblAviso);
    auto *buttons = new QHBoxLayout;
    btnLeer->setObjectName(QStringLiteral("btnLeer"));
    btnLeer->setText(QStringLiteral("Leer en voz alta"));
    btnLeer->setFocusPolicy(Qt::StrongFocus);
    // Stays hidden until setReadAction() supplies an action; a panel without one has nothing for
    // the button to start.
    btnLeer->hide();
    buttons->addWidget(btnLeer);
    buttons->addStretch(1);
    for (auto [b, text, name] : {std::tuple{btnRestablecer, "Restablecer", "btnRestablecer"},
                                 std::tuple{btnCerrar, "Cerrar", "btnCerrar"}}) {
        b->setText(QString::fromLatin1(text));
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::StrongFocus);
        buttons->addWidget(b);
    }
    btnRestablecer->setToolTip(QStringLiteral("Volver al aspecto y la voz del libro"));
    btnCerrar->setToolTip(QStringLiteral("Cerrar los ajustes (Esc)"));
    column->addLayout(buttons);
    // Which player this is, for a reader who reports a problem.
    auto *version = new QLabel(QStringLiteral(u"NveBook, versión %1").arg(programVersion()), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setStyleSheet(QStringLiteral("QLabel { color: rgb(90,90,90); }"));
    column->addWidget(version, 0, Qt::AlignRight);

    // Runs once the lists are filled, because it selects entries by index and by data.
    showStyle(TReadingStyles::instance().current());
    // Connected only after filling: the first item added to an empty combo box changes its index
    // from -1 to 0, and that signal would have apply() store a style read from half-built
    // controls.
    for (QComboBox *box : {cmbTema, cmbLetra, cmbInterlineado, cmbLetras, cmbPalabras, cmbVoz})
        connect(box, &QComboBox::currentIndexChanged, this, &TReadingPanel::apply);
    connect(chkSeguir, &QCheckBox::toggled, this, &TReadingPanel::apply);
    connect(sldVelocidad, &QSlider::valueChanged, this, &TReadingPanel::apply);
    // Only the shared style is reset; the controls follow through the changed signal like after
    // any other change.
    connect(btnRestablecer, &QToolButton::clicked, this, [] { TReadingStyles::instance().set(ReadingStyle{}); });
    connect(btnCerrar, &QToolButton::clicked, this, &TReadingPanel::close);
    // The style is shared by the whole program, so a change made in another panel also reaches
    // this one.
    connect(&TReadingStyles::instance(), &TReadingStyles::changed, this, &TReadingPanel::showStyle);
    hide();
}

void TReadingPanel::setReadAction(QAction *read)
{
    btnLeer->setToolTip(read->toolTip());
    btnLeer->setAccessibleDescription(read->toolTip());
    btnLeer->show();
    // The panel closes first, so the keyboard is back where it was and the actions disabled by
    // onShown are enabled again before reading starts.
    connect(btnLeer, &QToolButton::clicked, read, [this, read] {
        close();
        read->trigger();
    });
}

// Copies a style into the controls without causing a new change. It runs at construction, on each
// changed signal and after the voices are listed.
void TReadingPanel::showStyle(const ReadingStyle &style)
{
    const QString &failure = TReadingStyles::instance().saveFailure();
    lblAviso->setText(failure);
    lblAviso->setVisible(!failure.isEmpty());
    // The notice appearing or going changes the height the panel needs.
    if (isVisible())
        adjustSize();
    // Without the blockers, setting the first control would call apply() while the others still
    // held old values, and that mixture would be stored over the style being shown.
    const QSignalBlocker b1(cmbTema), b2(cmbLetra), b3(cmbInterlineado), b4(cmbLetras), b5(cmbPalabras), b6(chkSeguir),
        b7(cmbVoz), b8(sldVelocidad);
    cmbTema->setCurrentIndex(int(style.theme));
    cmbLetra->setCurrentIndex(std::min(int(style.typeface), cmbLetra->count() - 1));
    select(cmbInterlineado, style.lineHeight);
    select(cmbLetras, style.letterSpacing);
    select(cmbPalabras, style.wordSpacing);
    chkSeguir->setChecked(style.followSentence);
    // A voice chosen earlier may be missing from the list, because the speech service has not been
    // asked yet or no longer offers it. It is added under its own name so that the choice shows
    // and the next apply() keeps it.
    const int voice = cmbVoz->findData(style.voice);
    if (voice < 0 && !style.voice.isEmpty())
        cmbVoz->addItem(style.voice, style.voice);
    cmbVoz->setCurrentIndex(std::max(cmbVoz->findData(style.voice), 0));
    // The rate goes back to whole tenths: 0.3 becomes 3, and apply() divides 3 by 10.0 again.
    sldVelocidad->setValue(qRound(style.rate * 10));
}

// Reads every control whichever one changed, starting from the current style so that anything
// without a control here keeps its value. set() then emits changed, which runs showStyle() before
// this returns; its signal blockers keep the two from calling each other without end.
void TReadingPanel::apply()
{
    ReadingStyle style = TReadingStyles::instance().current();
    style.theme = ReadingStyle::Theme(cmbTema->currentIndex());
    style.typeface = ReadingStyle::Typeface(cmbLetra->currentIndex());
    style.lineHeight = cmbInterlineado->currentData().toDouble();
    style.letterSpacing = cmbLetras->currentData().toDouble();
    style.wordSpacing = cmbPalabras->currentData().toDouble();
    style.followSentence = chkSeguir->isChecked();
    style.voice = cmbVoz->currentData().toString();
    style.rate = sldVelocidad->value() / 10.0;
    TReadingStyles::instance().set(style);
}

void TReadingPanel::open()
{
    // Has to be noted before the setFocus() below moves the keyboard into the panel; close() gives
    // it back to this widget.
    m_before = QApplication::focusWidget();
    adjustSize();
    // Centred over the parent, but with the top never above the parent's edge: a panel 500 high
    // over a parent 400 high would get y = -50, and is put at 0 so that its title and first
    // controls can be seen.
    if (QWidget *p = parentWidget())
        move((p->width() - width()) / 2, std::max(0, (p->height() - height()) / 2));
    show();
    raise();
    cmbTema->setFocus(Qt::OtherFocusReason);
    if (onShown)
        onShown(true);
    // The speech service is asked for its voices only once the reader looks at them (again while
    // none answers), once the panel is on screen.
    QTimer::singleShot(0, this, &TReadingPanel::listVoices);
}

void TReadingPanel::listVoices()
{
    // The panel may have been closed again before the timer fired, hence the visibility test.
    if (m_reader && !m_voicesListed && isVisible()) {
        const QStringList names = m_reader->voices();
        // An empty answer leaves the flag false, so the next open() asks again; once voices have
        // come, the service is not asked any more by this panel.
        m_voicesListed = !names.isEmpty();
        // Changes to the list must not reach apply(), which would store whatever entry is current
        // meanwhile.
        const QSignalBlocker block(cmbVoz);
        // The findData() test skips a voice that showStyle() had already added from the stored
        // style, and any left from an earlier listing.
        for (const QString &name : names)
            if (cmbVoz->findData(name) < 0)
                cmbVoz->addItem(name, name);
        cmbVoz->setItemText(0, m_voicesListed ? QStringLiteral("La del sistema") : QStringLiteral("Sin servicio de voz"));
        showStyle(TReadingStyles::instance().current());
    }
}

bool TReadingPanel::focusNextPrevChild(bool next)
{
    // Tab goes round the panel's own controls, not on to those it covers.
    QList<QWidget *> chain;
    // Qt's focus chain is a ring through the whole window, so the walk starts after the panel and
    // ends on coming back to it. Hidden controls, such as the read button before it has an action,
    // are left out.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            chain << w;
    if (chain.isEmpty())
        return QFrame::focusNextPrevChild(next);
    const int at = int(chain.indexOf(QApplication::focusWidget()));
    const int n = int(chain.size());
    // Adding n - 1 steps back by one without going negative: from the first of 5 controls, (0 + 4)
    // % 5 is 4, the last. When the focus is on none of them, indexOf() gives -1 and the first
    // control is taken.
    chain[at < 0 ? 0 : (at + (next ? 1 : n - 1)) % n]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// The focus is given back after hide(), since Qt moves the focus itself when the widget holding it
// is hidden. m_before is a QPointer, so a widget destroyed meanwhile is simply skipped.
void TReadingPanel::close()
{
    if (onShown)
        onShown(false);
    hide();
    if (m_before)
        m_before->setFocus(Qt::OtherFocusReason);
}

TReadingTools::TReadingTools(QWidget *scope, html::THtmlView *view)
    : QObject(scope), reader(new TReadAloud(view, this)), actions(ReadingActions::create(scope, reader)),
      bar(new TReadAloudBar(scope, reader, actions)), panel(new TReadingPanel(scope, reader))
{
    panel->setReadAction(actions.read);
    // The same key opens and closes the panel, which works because onShown leaves the settings
    // action enabled.
    connect(actions.settings, &QAction::triggered, panel, [this] {
        if (panel->isVisible())
            panel->close();
        else
            panel->open();
    });
    // `prompts` is looked up when the signal arrives, so a replacement set after construction is
    // used.
    connect(reader, &TReadAloud::unavailable, this, [this](const QString &reason) {
        prompts->tell(nullptr, reason);
    });
    connect(reader, &TReadAloud::stateChanged, this, [this, view](TReadAloud::State state) {
        // The bar goes with the reading: the keyboard that was in it goes back to the text.
        if (!reader->active() && bar->isAncestorOf(QApplication::focusWidget()))
            view->setFocus(Qt::OtherFocusReason);
        // The label tells what the key will do next while reading or paused, matching the toggle
        // set up in ReadingActions::create.
        actions.read->setText(state == TReadAloud::State::Reading  ? QStringLiteral("Pausa")
                              : state == TReadAloud::State::Paused ? QStringLiteral("Seguir")
                                                                   : QStringLiteral("Leer"));
    });
    // In the panel, Alt+arrows and Ctrl+Espacio are the lists' and boxes' own keys.
    panel->onShown = [this](bool shown) {
        // Reading, stopping and the settings keys stay enabled, so the reading can still be
        // toggled and the panel closed by key while it is open.
        for (QAction *a : {actions.pause, actions.previous, actions.next, actions.slower, actions.faster})
            a->setEnabled(!shown);
    };
    view->setAccessibleDescription(QStringLiteral(
        u"Ctrl+R lee en voz alta desde la primera línea en pantalla, Ctrl+Mayús+R desde el principio; "
        u"Ctrl+Mayús+A abre los ajustes de lectura"));
    // The changed signal reports only later changes, so the style in force now has to be applied
    // by hand once.
    view->setReaderStyle(TReadingStyles::instance().current().css());
    connect(&TReadingStyles::instance(), &TReadingStyles::changed, view,
            [view](const ReadingStyle &style) { view->setReaderStyle(style.css()); });
}

// Keeps the bar's place and the reader's covered height together; moving the bar directly would
// leave the sentence being read scrolled to the wrong margin.
void TReadingTools::placeBar(const QRect &geometry)
{
    bar->setGeometry(geometry);
    // The sentence read is kept in view above the bar.
    reader->setCoveredBelow(geometry.height());
}

// One thing ends per key press, the panel before the reading: with both present, the first Esc
// closes the panel and the second stops the voice. The result lets the caller use the key for
// something else when it is false.
bool TReadingTools::escape()
{
    if (panel->isVisible()) {
        panel->close();
        return true;
    }
    if (reader->active()) {
        reader->stop();
        return true;
    }
    return false;
}

} // namespace nv::player
