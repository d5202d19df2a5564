/*
 * Searches the whole book from a small window and offers the results for opening. A search needs a
 * ready index: prepareIndex either finds it up to date at once or builds it on a second thread,
 * and a query made meanwhile waits until the build ends. btnBuscarClick then fills m_hits,
 * showHits turns them into list rows in the same order, and btnAbrirClick uses the row number to
 * pick the hit it signals. Widgets and members are touched in the window's own thread; the builder
 * shares just the stop flag, the failure text and posted progress messages with it.
 */
#include "player/shell/booksearchdialog.h"

#include "common/platform/error.h"
#include "common/platform/gui/waylandsession.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QThread>

namespace nv::player {
namespace {

// The marked-up form of a result travels in this role, beside the plain text that the item keeps
// for itself.
constexpr int kHtmlRole = Qt::UserRole + 1;

// A result in two lines, its place in bold and its context with the match marked; the item's
// own text (what a screen reader says) is the same in plain words.
class HitDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // With the text emptied, the style paints just the background, selection and focus; the
        // document below draws the words over them.
        opt.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        QTextDocument doc;
        doc.setDefaultFont(option.font);
        // Font, margin and markup must stay the same as in sizeHint, or the rows would be measured
        // for a different layout from the one drawn.
        doc.setDocumentMargin(4);
        doc.setHtml(index.data(kHtmlRole).toString());
        doc.setTextWidth(option.rect.width());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = option.palette;
        const bool selected = option.state & QStyle::State_Selected;
        // The document draws with the Text colour and knows nothing of selection, so a selected
        // row has its highlighted colour put in that place.
        context.palette.setColor(QPalette::Text, option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->save();
        // The document draws from its own origin, so the painter is moved to the row and clipped
        // to it; restore undoes both before the next row.
        painter->translate(option.rect.topLeft());
        painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
        doc.documentLayout()->draw(painter, context);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QTextDocument doc;
        doc.setDefaultFont(option.font);
        doc.setDocumentMargin(4);
        doc.setHtml(index.data(kHtmlRole).toString());
        // At the list's own width: the item's rectangle is not known yet when its size is asked.
        const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        const int width = view ? view->viewport()->width() : option.rect.width();
        // Before the list has a width, 500 stands in so that the lines still wrap at a sensible
        // length.
        doc.setTextWidth(width > 0 ? width : 500);
        return QSize(int(doc.idealWidth()), int(doc.size().height()) + 2);
    }
};

QString markedHtml(const BookHit &hit)
{
    // The match's position counts characters of the plain context, so the text is cut first and
    // each piece escaped afterwards. Escaping first would shift it: in "a & b" the b is at 4, but
    // at 8 once the & has become &amp;.
    const QString before = hit.context.left(hit.matchStart).toHtmlEscaped();
    const QString match = hit.context.mid(hit.matchStart, hit.matchLength).toHtmlEscaped();
    const QString after = hit.context.mid(hit.matchStart + hit.matchLength).toHtmlEscaped();
    // All four texts go into one arg call, which fills the places in a single pass; with chained
    // calls, a "%2" in the book's own text would be taken for a place.
    return QStringLiteral("<b>%1</b><br>%2<span style=\"background:#ffe680;color:#000000\"><b>%3</b></span>%4")
        .arg(hit.place.where().toHtmlEscaped(), before, match, after);
}

} // namespace

TdlgBuscarLibro::TdlgBuscarLibro(const QString &contentFolder, const QString &indexFolder, QWidget *parent)
    : QDialog(parent, toolWindowFlags(parent, Qt::Tool | Qt::WindowStaysOnTopHint)), m_contentFolder(contentFolder), m_indexFolder(indexFolder),
      m_index(std::make_unique<TBookIndex>(contentFolder, indexFolder))
{
    setObjectName(QStringLiteral("dlgBuscarLibro"));
    setWindowTitle(QStringLiteral("Buscar en todo el libro"));
    setModal(false);
    if (!isWindow()) {
        // Part of the book's window (Wayland): framed, and hidden until it is asked for.
        setAutoFillBackground(true);
        setStyleSheet(QStringLiteral("QDialog#dlgBuscarLibro { border: 2px solid rgb(40,70,160); background: palette(window); }"));
        hide();
    }
    returnKeyboardOnHide(this);
    auto *grid = new QGridLayout(this);
    auto *label = new QLabel(QStringLiteral("&Palabras:"), this);
    edtBuscar = new QLineEdit(this);
    edtBuscar->setObjectName(QStringLiteral("edtBuscar"));
    edtBuscar->setAccessibleName(QStringLiteral("Buscar en todo el libro"));
    edtBuscar->setPlaceholderText(QStringLiteral(u"Palabras, o una frase entre comillas"));
    label->setBuddy(edtBuscar);
    btnBuscar = new QPushButton(QStringLiteral("&Buscar"), this);
    btnBuscar->setObjectName(QStringLiteral("btnBuscar"));
    lblEstado = new QLabel(this);
    lblEstado->setObjectName(QStringLiteral("lblEstado"));
    lblEstado->setWordWrap(true);
    lstResultados = new QListWidget(this);
    lstResultados->setObjectName(QStringLiteral("lstResultados"));
    lstResultados->setAccessibleName(QStringLiteral("Resultados"));
    // The list does not take ownership of its delegate, so the parent given here is what frees it.
    lstResultados->setItemDelegate(new HitDelegate(lstResultados));
    lstResultados->setWordWrap(true);
    lstResultados->setUniformItemSizes(false);
    lstResultados->setResizeMode(QListView::Adjust); // the lines are laid out again at the new width
    lstResultados->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    btnAbrir = new QPushButton(QStringLiteral("&Abrir"), this);
    btnAbrir->setObjectName(QStringLiteral("btnAbrir"));
    btnAbrir->setEnabled(false);
    btnCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    btnCerrar->setObjectName(QStringLiteral("btnCerrar"));
    grid->addWidget(label, 0, 0);
    grid->addWidget(edtBuscar, 0, 1);
    grid->addWidget(btnBuscar, 0, 2);
    grid->addWidget(lblEstado, 1, 0, 1, 3);
    grid->addWidget(lstResultados, 2, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnAbrir);
    buttons->addWidget(btnCerrar);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    resize(560, 420);

    // Return searches in the box and opens in the list; neither closes the window.
    btnBuscar->setAutoDefault(false);
    btnAbrir->setAutoDefault(false);
    btnCerrar->setAutoDefault(false);
    connect(edtBuscar, &QLineEdit::returnPressed, this, &TdlgBuscarLibro::btnBuscarClick);
    connect(btnBuscar, &QPushButton::clicked, this, &TdlgBuscarLibro::btnBuscarClick);
    connect(btnAbrir, &QPushButton::clicked, this, &TdlgBuscarLibro::btnAbrirClick);
    connect(btnCerrar, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstResultados, &QListWidget::itemActivated, this, &TdlgBuscarLibro::btnAbrirClick);
    connect(lstResultados, &QListWidget::currentRowChanged, this, [this](int row) { btnAbrir->setEnabled(row >= 0); });
}

TdlgBuscarLibro::~TdlgBuscarLibro()
{
    // The player ends: a build under way stops at its next page.
    *m_stop = true;
    // A QThread must not be destroyed while it runs, so the build is waited for after the flag is
    // raised. The closing of the window can therefore take as long as the page in hand.
    if (m_builder) {
        m_builder->wait();
        delete m_builder;
    }
}

void TdlgBuscarLibro::prepareIndex()
{
    // Nothing to do when the index is ready or on its way; after a failed build both are unset, so
    // the next search tries again.
    if (m_ready || m_builder)
        return;
    if (m_index->upToDate()) {
        m_ready = true;
        Q_EMIT indexReady(true);
        return;
    }
    lblEstado->setText(QStringLiteral(u"Preparando el índice del libro…"));
    // Built on a thread of its own: the book goes on being read meanwhile.
    auto builder = std::make_shared<TBookIndex>(m_contentFolder, m_indexFolder);
    auto failure = std::make_shared<QString>();
    QPointer<TdlgBuscarLibro> self(this);
    m_builder = QThread::create([builder, failure, self, stop = m_stop] {
        try {
            int shown = -1;
            builder->build([self, stop, &shown](int done, int total) {
                // A line for each hundredth, not for each page.
                const int percent = total > 0 ? done * 100 / total : 100;
                if (percent != shown) {
                    shown = percent;
                    // Widgets may be touched only in the GUI thread, so the text is posted there.
                    // By the time it runs the window may be gone or the build over, and both are
                    // checked so that a late percentage does not replace the final status.
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(),
                        [self, percent] {
                            if (self && self->m_builder)
                                self->lblEstado->setText(QStringLiteral(u"Preparando el índice del libro: %1 %").arg(percent));
                        },
                        Qt::QueuedConnection);
                }
                return !*stop;
            });
        } catch (const Error &e) {
            *failure = e.message();
        }
    });
    // Runs in the window's thread once the builder has ended, so the failure text can be read
    // without a lock. m_builder is cleared before the signal, so that building() is already false
    // for those who receive it.
    connect(m_builder, &QThread::finished, this, [this, failure] {
        m_builder->deleteLater();
        m_builder = nullptr;
        m_ready = failure->isEmpty();
        lblEstado->setText(m_ready ? QString() : *failure);
        Q_EMIT indexReady(m_ready);
        // m_pending just tells that a search is waiting; the words are read from the box again, so
        // what was typed during the build counts.
        if (m_ready && !m_pending.isEmpty())
            btnBuscarClick();
    });
    m_builder->start(QThread::LowPriority);
}

void TdlgBuscarLibro::buscar(const QString &text)
{
    // Compared before the box is changed, since afterwards the two texts would always be equal.
    const bool again = text.isEmpty() || text == edtBuscar->text();
    if (!text.isEmpty())
        edtBuscar->setText(text);
    show();
    raise();
    activateWindow();
    edtBuscar->setFocus();
    edtBuscar->selectAll();
    prepareIndex();
    // Shown again for the same words: the results as they were, the one opened still chosen.
    if (again && !m_hits.isEmpty()) {
        lstResultados->setFocus();
        return;
    }
    if (!edtBuscar->text().trimmed().isEmpty())
        btnBuscarClick();
}

void TdlgBuscarLibro::btnBuscarClick()
{
    const QString query = edtBuscar->text().trimmed();
    if (query.isEmpty())
        return;
    if (!m_ready) {
        m_pending = query;
        prepareIndex();
        // prepareIndex can finish at once when the index on disk is up to date, so the flag is
        // looked at a second time before giving up.
        if (!m_ready)
            return; // searched when the index is ready
    }
    m_pending.clear();
    try {
        m_hits = m_index->search(query);
    } catch (const Error &e) {
        // Emptied together with the list, so that no row is left pointing to a hit of an earlier
        // search.
        m_hits.clear();
        lblEstado->setText(e.message());
        showHits();
        return;
    }
    lblEstado->setText(m_hits.isEmpty() ? QStringLiteral(u"No se ha encontrado «%1» en el libro").arg(query)
                       : m_hits.size() == 1 ? QStringLiteral("1 resultado")
                                            : QStringLiteral("%1 resultados").arg(m_hits.size()));
    showHits();
}

void TdlgBuscarLibro::showHits()
{
    lstResultados->clear();
    // Row n must be hit n: btnAbrirClick finds the hit by its row, so the list may not be sorted
    // or filtered on its own.
    for (const BookHit &hit : std::as_const(m_hits)) {
        auto *item = new QListWidgetItem(hit.place.where() + u'\n' + hit.context, lstResultados);
        item->setData(kHtmlRole, markedHtml(hit));
    }
    // With no results the keyboard's focus stays where it was, ready for other words.
    if (!m_hits.isEmpty()) {
        lstResultados->setCurrentRow(0);
        // Into the results, so the arrows go through them at once.
        lstResultados->setFocus();
    }
}

void TdlgBuscarLibro::btnAbrirClick()
{
    const int row = lstResultados->currentRow();
    // The list can have no current row, which reads as -1.
    if (row < 0 || row >= m_hits.size())
        return;
    // Out of the way of the page it opens; its results wait for the next time it is shown.
    hide();
    Q_EMIT abrir(m_hits.at(row));
}

} // namespace nv::player
