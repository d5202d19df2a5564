/*
 * Works out, stores and applies the factor by which the book is enlarged or shrunk. At the start
 * the saved choice is read, limited by the screen and handed to the toolkit. Later the Ctrl keys
 * caught by the event filter lead to setFactor, which clamps, saves, sets the toolkit's scale and
 * then signals the change. The current factor has no member of its own: it is read back from the
 * toolkit's scale.
 */
#include "player/shell/bookscale.h"

#include "common/html/toolkitscale.h"
#include "common/platform/gui/display.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>

namespace nv::player {
namespace {

constexpr double kMinimum = 0.5;
constexpr std::array kSteps{0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0};
// Half a percent: factors closer than this count as the same size.
constexpr double kEpsilon = 0.005;

QSettings userSettings()
{
    // QSettings can be neither copied nor moved, so it must be returned as a temporary built in
    // place.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("NveBook"), QStringLiteral("NveBook"));
}

const QString kKey = QStringLiteral("Libro/Escala");
const QString kFit = QStringLiteral("ajustar");

} // namespace

QSizeF TBookScale::desktopScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // The screen's ratio includes the book's scale, so that is divided out: 3.0 with the book at
    // 2.0 leaves a desktop ratio of 1.5.
    const double desktopRatio = (screen ? screen->devicePixelRatio() : 1.0) / html::toolkitScale();
    return QSizeF(SystemDisplay().deviceSize()) / desktopRatio;
}

double TBookScale::fitFactor(QSizeF screen)
{
    if (screen.isEmpty())
        return 1.0;
    // The tighter side decides: 1920 x 1080 gives min(2.4, 1.8) = 1.8.
    return std::min(double(screen.width()) / kDesigned.width(), double(screen.height()) / kDesigned.height());
}

double TBookScale::stepUp(double current, double fit)
{
    // The fit itself is the last stop: with a fit of 1.8, 1.5 goes to 1.75 and then to 1.8, as 2.0
    // lies beyond it.
    for (double step : kSteps)
        if (step > current + kEpsilon && step < fit - kEpsilon)
            return step;
    return std::max(current, fit);
}

double TBookScale::stepDown(double current, double fit)
{
    const double floor = std::min(kMinimum, fit);
    // From beyond the steps (a large fit) the first step down is the largest step below.
    for (auto it = kSteps.rbegin(); it != kSteps.rend(); ++it)
        if (*it < current - kEpsilon && *it < fit - kEpsilon)
            return std::max(*it, floor);
    return std::min(current, floor);
}

TBookScale::Choice TBookScale::load()
{
    const QString value = userSettings().value(kKey).toString().trimmed();
    if (value.compare(kFit, Qt::CaseInsensitive) == 0)
        return {true, 1.0};
    bool ok = false;
    const int percent = value.toInt(&ok);
    // A value that is not a percentage of ours (edited by hand): the designed size.
    if (!ok || percent < 10 || percent > 1000)
        return {};
    return {false, percent / 100.0};
}

void TBookScale::save(Choice choice)
{
    QSettings settings = userSettings();
    settings.setValue(kKey, choice.fit ? kFit : QString::number(qRound(choice.factor * 100)));
}

double TBookScale::startFactor(Choice choice, QSizeF screen, bool canChangeMode)
{
    const double fit = fitFactor(screen);
    if (choice.fit)
        return fit;
    // With a fit of 0.8, a choice of 1.0 starts at 0.8 if the mode is fixed and at 1.0 if it can
    // change.
    if (fit < 1.0 - kEpsilon && !canChangeMode)
        return std::min(choice.factor, fit);
    // An unscaled desktop too small for the book: the mode change is offered as before.
    return fit < 1.0 - kEpsilon ? std::min(choice.factor, 1.0) : std::min(choice.factor, fit);
}

void TBookScale::applyAtStart()
{
    html::setToolkitScale(startFactor(load(), desktopScreen(), SystemDisplay().canChangeMode()));
}

TBookScale::TBookScale(QWidget *book) : QObject(book), m_book(book)
{
    qApp->installEventFilter(this);
}

double TBookScale::factor() const
{
    return html::toolkitScale();
}

double TBookScale::currentFit() const
{
    return fitFactor(desktopScreen());
}

void TBookScale::setFactor(double factor)
{
    const double fit = currentFit();
    factor = std::clamp(factor, std::min(kMinimum, fit), std::max(fit, std::min(1.0, fit)));
    // A size equal to the fit is saved as the fit, so it follows a later change of screen; 1.0
    // stays a number. This comes before the early return because the choice can change while the
    // size does not.
    save({std::abs(factor - fit) < kEpsilon && std::abs(factor - 1.0) >= kEpsilon, factor});
    if (std::abs(factor - html::toolkitScale()) < 1e-6)
        return;
    html::setToolkitScale(factor);
    Q_EMIT changed(factor);
}

void TBookScale::zoomIn()
{
    setFactor(stepUp(factor(), currentFit()));
}

void TBookScale::zoomOut()
{
    setFactor(stepDown(factor(), currentFit()));
}

void TBookScale::toggleFit()
{
    // Where the fit is below 1.0, setFactor brings the 1.0 asked for here down to the fit.
    setFactor(std::abs(factor() - 1.0) < kEpsilon ? currentFit() : 1.0);
}

bool TBookScale::eventFilter(QObject *watched, QEvent *event)
{
    // The chapter's and the pop-up's text size take these keys first (their own shortcuts).
    if (event->type() == QEvent::KeyPress && QApplication::activeWindow() == m_book) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Shift is let through, since many keyboards need it to type a plus.
        if (key->modifiers() & Qt::ControlModifier && !(key->modifiers() & (Qt::AltModifier | Qt::MetaModifier))) {
            switch (key->key()) {
            case Qt::Key_Plus:
            case Qt::Key_Equal:
                zoomIn();
                return true;
            case Qt::Key_Minus:
                zoomOut();
                return true;
            case Qt::Key_0:
                toggleFit();
                return true;
            default:
                break;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace nv::player
