/*
 * Builds three plain screens of the book: the intro movie with its skip button, the menu movie and
 * the exit question. Each constructor lays its widgets on one panel, connects the signals and runs
 * FormCreate, which sizes the panel and loads the movie or picture from the content folder, so
 * FormCreate needs the widgets to exist already. A change of screen is asked of the shared
 * context, and movie commands are handed to runSharedCommand, so these screens hold no pointers to
 * one another.
 */
#include "player/screens/screens.h"

#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/platform/paths.h"
#include "common/widgets/nvbutton.h"
#include "common/widgets/nvpanel.h"
#include "common/widgets/pictures.h"
#include "player/core/booksize.h"
#include "player/movie/flashmovie.h"

#include <QShortcut>
#include <QWebEngineView>

namespace nv::player {

namespace {

// The form owns the panel as its Qt parent, so nothing here deletes it. The panel has no useful
// size until FormCreate gives it the book's.
TNVPanel *screenPanel(QWidget *form, QColor colour)
{
    auto *fondo = new TNVPanel(form);
    fondo->setObjectName(QStringLiteral("fondo"));
    fondo->BevelOuter = bvNone;
    fondo->InteriorColor = colour;
    return fondo;
}

// The parent has to be a panel already placed on its screen, because the focus proxy is set on the
// parent's own parent.
TShockNorvaleFlash *screenMovie(QWidget *parent)
{
    auto *flash = new TShockNorvaleFlash(parent);
    flash->setObjectName(QStringLiteral("flash"));
    flash->setGeometry(QRect(QPoint(), kBookSize));
    // The screen's keyboard goes to the movie, whose buttons take Tab and Return themselves.
    parent->parentWidget()->setFocusProxy(flash);
    return flash;
}

TNVButton *iconButton(QWidget *parent, const char *name, QRect geometry, const QString &text, QColor plate)
{
    auto *b = new TNVButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    b->setCaption(text);
    b->setOptions(TNVButton::boIconOnly | TNVButton::boMonoDisplay | TNVButton::boTransparentBitmaps |
                  TNVButton::boPushedEffect);
    // The two faces carry the same text at the size of the button. This one has a plate 20 percent
    // brighter and white text, while the face without focus keeps the plain plate and slightly
    // grey text.
    b->setBitmap(platePicture(text, geometry.size(), plate.lighter(120), Qt::white));
    b->setNoFocusBitmap(platePicture(text, geometry.size(), plate, QColor(230, 230, 230)));
    return b;
}

} // namespace

// The context is kept as a reference, here and in the other two screens, so it has to outlive
// them.
TformEntrada::TformEntrada(QWidget *parent, ScreenContext &ctx) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("formEntrada"));
    setAccessibleName(QStringLiteral(u"Introducción"));
    fondo = screenPanel(this, Qt::black);
    flash = screenMovie(fondo);
    BTNsALTAR = iconButton(fondo, "BTNsALTAR", QRect(590, 577, 210, 26), QStringLiteral("Saltar"),
                           QColor(40, 40, 60));
    BTNsALTAR->SoundClick = true;
    BTNsALTAR->SoundClickResource = QStringLiteral("TICK2");
    BTNsALTAR->SoundMouseIn = true;
    BTNsALTAR->SoundMouseInResource = QStringLiteral("TICK1");
    BTNsALTAR->raise(); // drawn inside the area the movie covers
    connect(BTNsALTAR, &TNVButton::clicked, this, &TformEntrada::fondovideoClick);
    // Esc skips the intro, as "Saltar" does.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut),
            &QShortcut::activated, BTNsALTAR, &TNVButton::press);
    connect(flash, &TShockNorvaleFlash::FSCommand, this, &TformEntrada::flashFSCommand);
    FormCreate();
}

void TformEntrada::FormCreate()
{
    fondo->setGeometry(QRect(QPoint(), kBookSize));
    flash->setMenu(false);
    // The navigator starts it once the screen is shown.
    flash->setAutoPlay(false);
    // The movie is set after autoplay is switched off, so that loading it does not start it early.
    // The content folder is joined without a separator and therefore has to end with one.
    flash->setMovie(m_ctx.state.contentFolder + QStringLiteral("dat\\intro.swf"));
}

void TformEntrada::fondovideoClick()
{
    m_ctx.ProgramarPantalla(true, 10, 2);
}

void TformEntrada::flashFSCommand(const QString &command, const QString &args)
{
    runSharedCommand(m_ctx, command, args);
}

TformMenu::TformMenu(QWidget *parent, ScreenContext &ctx) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("formMenu"));
    setAccessibleName(QStringLiteral(u"Menú principal"));
    fondo = screenPanel(this, QColor(128, 0, 0)); // clMaroon
    flash = screenMovie(fondo);
    connect(flash, &TShockNorvaleFlash::FSCommand, this, &TformMenu::flashFSCommand);
    FormCreate();
}

void TformMenu::FormCreate()
{
    fondo->setGeometry(QRect(QPoint(), kBookSize));
    setWindowTitle(Application::title());
    flash->setMenu(false);
    flash->setMovie(m_ctx.state.contentFolder + QStringLiteral("dat\\menu\\menu.swf"));
}

void TformMenu::flashFSCommand(const QString &command, const QString &args)
{
    runSharedCommand(m_ctx, command, args);
}

TformSalir::TformSalir(QWidget *parent, ScreenContext &ctx) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("formSalir"));
    setAccessibleName(QStringLiteral("Salir"));
    fondo = screenPanel(this, QColor(255, 107, 0));
    // Both buttons have fixed pixel positions on the panel, so a different background picture does
    // not move them.
    btnSi = iconButton(fondo, "btnSi", QRect(325, 288, 53, 44), QStringLiteral(u"Sí"), QColor(0, 110, 60));
    btnNo = iconButton(fondo, "btnNo", QRect(427, 289, 46, 43), QStringLiteral("No"), QColor(150, 30, 20));
    // The question itself is the book's picture: said in words to whoever cannot see it.
    const QString question = QStringLiteral(u"¿Desea salir del libro?");
    setAccessibleDescription(question);
    btnSi->setAccessibleDescription(question);
    btnNo->setAccessibleDescription(question);
    connect(btnSi, &TNVButton::clicked, this, &TformSalir::btnSiClick);
    connect(btnNo, &TNVButton::clicked, this, &TformSalir::btnNoClick);
    // By keyboard: Esc answers "No", as the screen's way back; Tab starts on "No", the safe answer.
    auto *back = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    // The key presses the button instead of calling btnNoClick, so that keyboard and mouse take
    // the same path.
    connect(back, &QShortcut::activated, btnNo, &TNVButton::press);
    FormCreate();
    setFocusProxy(btnNo);
}

void TformSalir::FormCreate()
{
    fondo->setGeometry(QRect(QPoint(), kBookSize));
    const QString picture = m_ctx.state.contentFolder + QStringLiteral("DAT\\SALIR\\PSALIR.BMP");
    // Without the file the panel keeps its plain orange and the buttons still work, but the
    // question is then told only by the accessible description.
    if (paths::fileExists(picture))
        fondo->setBackground(QPixmap(paths::resolve(picture)));
}

void TformSalir::btnSiClick()
{
    // Ending is left to the context; the screen closes nothing itself.
    m_ctx.terminate();
}

void TformSalir::btnNoClick()
{
    m_ctx.ProgramarPantalla(true, 1, 2);
}

} // namespace nv::player
