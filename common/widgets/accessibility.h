#pragma once

class QColor;
class QComboBox;
class QPainter;
class QWidget;

namespace nv {

// Our own painted widgets as screen readers see them (AT-SPI through Qt): picture buttons as push
// buttons or toggles named by their caption or hint, with the "press" action; panels and labels
// as named panes and text. Installed once, by the first such widget made.
void installWidgetAccessibility();
// A plain container a screen reader hears as a named pane (a wizard's page, say): moving into it
// says its name. Set before the widget is first asked about.
void hearAsPane(QWidget *container);
// The same for every widget of a class (its QMetaObject name), for one asked about while it is
// still being built.
void hearClassAsPane(const char *className);

// The keyboard focus ring every focusable painted widget draws over itself.
void drawFocusRing(QPainter &painter, const QWidget &widget);

// A drop-down list's chosen entry, said with its label: a screen reader takes a labelled box's
// name from its label and finds no value in Qt's box, so the entry goes in its description, kept
// up to date (a screen reader says a changed description of the control it is on).
void announceComboValue(QComboBox *box);

// WCAG's contrast ratio of two opaque colours (1 to 21).
double contrastRatio(const QColor &a, const QColor &b);

} // namespace nv
