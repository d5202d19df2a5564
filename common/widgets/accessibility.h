#pragma once

class QPainter;
class QWidget;

namespace nv {

// Our own painted widgets as screen readers see them (AT-SPI through Qt): picture buttons as push
// buttons or toggles named by their caption or hint, with the "press" action; panels and labels
// as named panes and text. Installed once, by the first such widget made.
void installWidgetAccessibility();

// The keyboard focus ring every focusable painted widget draws over itself.
void drawFocusRing(QPainter &painter, const QWidget &widget);

} // namespace nv
