/*
 * Finds captions that are wider than the room their control gives them. It settles pending
 * layouts, gathers the root and all its descendants, and then measures each one that would be
 * visible, using its own font. The widget's type picks the measure: some controls are compared
 * with their size hint, others with a width worked out from margins, sections or tabs. Nothing is
 * changed in the widgets apart from the layout pass.
 */
#include "tests/support/captions.h"

#include "common/widgets/nvbutton.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTextDocument>

namespace nv::test {
namespace {

// Gives the text as it is drawn, so that markup and mnemonic marks add no width. Only labels have
// their markup resolved; in another control, tags count as ordinary characters.
QString plain(const QWidget *w, QString text)
{
    if (Qt::mightBeRichText(text) && qobject_cast<const QLabel *>(w)) {
        QTextDocument doc;
        doc.setHtml(text);
        text = doc.toPlainText();
    }
    text.remove(u'&'); // mnemonics
    return text;
}

// Explicit line breaks start new lines, so the longest line decides and not the sum. Empty text
// gives 0.
int widest(const QFontMetrics &fm, const QString &text)
{
    int w = 0;
    for (const QString &line : text.split(u'\n'))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

// An unnamed widget is reported by its class name. Both values go into one arg() call, so a "%1"
// inside a caption is not taken for a placeholder.
QString name(const QWidget *w, const QString &text)
{
    return QStringLiteral(u"%1 «%2»").arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                                     : w->objectName(),
                                          text);
}

} // namespace

QStringList cutCaptions(const QWidget *root)
{
    QStringList cut;
    // Layouts settle through posted events: measure what will show, not what showed before.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // findChildren() returns descendants only, so the root is put in by hand.
    QList<const QWidget *> all{root};
    for (const QWidget *w : root->findChildren<const QWidget *>())
        all << w;
    for (const QWidget *w : all) {
        // Visibility is asked relative to the window, so the window itself need not be on screen,
        // while anything inside a hidden page or panel is skipped.
        if (!w->isVisibleTo(root->window()) || w->width() <= 0)
            continue;
        const QFontMetrics fm(w->font());
        // The first type that matches decides the measure; later branches are not tried for that
        // widget.
        if (const auto *label = qobject_cast<const QLabel *>(w)) {
            const QString text = plain(w, label->text());
            // contentsRect() already leaves out the frame, but the margin has to be taken off on
            // both sides: 100 pixels with a margin of 4 leave 92. Labels with word wrap break
            // their lines instead.
            if (!text.isEmpty() && !label->wordWrap() && widest(fm, text) > label->contentsRect().width() - 2 * label->margin())
                cut << name(w, text);
        } else if (const auto *nb = qobject_cast<const TNVButton *>(w)) {
            // Our picture buttons elide a caption that does not fit beside their picture.
            QString text = nb->Caption();
            text.remove(u'&');
            const bool iconOnly = nb->options().testFlag(TNVButton::boIconOnly);
            // The picture takes its width plus 2 pixels. With no text margins, a 100 pixel button
            // with a 16 pixel picture leaves 100 - 4 - 18 = 78 for the caption.
            const int picture = nb->Bitmap().isNull() ? 0 : nb->Bitmap().width() + 2;
            if (!text.isEmpty() && !iconOnly && !nb->WordWrap() &&
                widest(fm, text) > nb->width() - 4 - nb->TextMarginLeft() - nb->TextMarginRight() - picture)
                cut << name(w, text);
        } else if (const auto *box = qobject_cast<const QGroupBox *>(w)) {
            const QString text = plain(w, box->title());
            if (!text.isEmpty() && fm.horizontalAdvance(text) + 8 > box->width())
                cut << name(w, text);
        } else if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w)) {
            // Both types derive from QAbstractButton, so the cast holds for either. The size hint
            // includes the indicator and its spacing, which the text width alone would miss.
            const auto *b = static_cast<const QAbstractButton *>(w);
            if (!b->text().isEmpty() && b->sizeHint().width() > b->width())
                cut << name(w, plain(w, b->text()));
        } else if (const auto *b = qobject_cast<const QPushButton *>(w)) {
            // The style's own measure: text, icon, menu arrow and the padding it draws them with.
            const QString text = plain(w, b->text());
            // Style sheets pad without telling the size hint: the text itself must fit too.
            if (!text.isEmpty() && (b->sizeHint().width() > b->width() || widest(fm, text) + 6 > b->width()))
                cut << name(w, text);
        } else if (const auto *tabs = qobject_cast<const QTabBar *>(w)) {
            // Each tab is measured on its own, and hidden ones are passed over because their
            // captions are not shown.
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i) && fm.horizontalAdvance(plain(w, tabs->tabText(i))) > tabs->tabRect(i).width())
                    cut << name(w, tabs->tabText(i));
        } else if (const auto *header = qobject_cast<const QHeaderView *>(w)) {
            const QAbstractItemModel *model = header->model();
            // Captions come from the model, so a header without one has nothing to measure.
            if (!model)
                continue;
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i))
                    continue;
                const QString text = model->headerData(i, header->orientation()).toString();
                // In a vertical header sectionSize() is a row's height, so the room for text is
                // the width of the header itself.
                const int room = header->orientation() == Qt::Horizontal ? header->sectionSize(i) : header->width();
                if (!text.isEmpty() && fm.horizontalAdvance(text) + 4 > room)
                    cut << name(w, text);
            }
        } else if (const auto *combo = qobject_cast<const QComboBox *>(w)) {
            const QString text = combo->currentText();
            // The size hint can reflect the longest item and not the one shown, so it is not
            // enough alone. In a 120 pixel box with a hint of 200, a current text of 50 needs 74
            // and is not reported.
            if (!text.isEmpty() && combo->sizeHint().width() > combo->width() &&
                fm.horizontalAdvance(text) + 24 > combo->width())
                cut << name(w, text);
        }
    }
    return cut;
}

} // namespace nv::test
