/*
 * Shows a picture gallery by topic, twelve thumbnails to a page, and a searchable index of terms
 * with their definitions. FormCreate reads two text files: the topic lines fill the list on the
 * left, and the picture lines supply both the thumbnails and the index. Choosing a topic or
 * turning a page sets m_topic or m_offset and then calls MostrarPagina, which draws the page from
 * those two and saves them as the reader's place. The index works apart from that: a search
 * refills lista and m_termLines together, and a double click goes back through m_termLines to the
 * picture line. Pictures and definitions open through mostrarImagen and mostrarDefinicion,
 * function members set before the constructor calls FormCreate.
 */
#include "player/screens/gallery.h"


#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/platform/paths.h"
#include "common/text/codepage.h"
#include "common/text/words.h"
#include "common/widgets/nvbutton.h"
#include "common/widgets/nvpanel.h"
#include "common/widgets/pictures.h"
#include "common/widgets/transitions.h"
#include "player/core/booksize.h"
#include "player/movie/flashmovie.h"
#include "player/core/gallerylists.h"
#include "player/viewers/showimage.h"
#include "player/viewers/virtuallist.h"
#include "player/viewers/virtuallistaccess.h"
#include "player/core/readingplaces.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTextDocumentFragment>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace nv::player {
namespace {

// Names of the dynamic properties in which a thumbnail label keeps its position within the topic
// and its picture name; tag() and hint() read them back.
const char *const kTag = "tag";
const char *const kHint = "hint";
// Left edges of the four columns and, below, top edges of the three rows; the twelve thumbnails
// are placed by index into these two tables.
constexpr int kColumns[4] = {260, 390, 520, 650};
constexpr int kRows[3] = {90, 220, 350};

// A text file as its lines.
QStringList readLines(const QString &path)
{
    QFile f(paths::resolve(path));
    // A file that can't be opened throws instead of giving an empty list, so a missing list file
    // stops FormCreate, and with it the constructor. The message names the path as the caller gave
    // it, not the resolved one.
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("No se encuentra el archivo %1").arg(path));
    return textLines(f.readAll());
}

// The topic list's items: simple HTML in one line, white on the list's blue.
class MarkupDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        if (option.state & QStyle::State_Selected)
            p->fillRect(option.rect, QColor(40, 60, 150));
        // The document gets no text width, so a long title stays on one line and is cut by the
        // clip below instead of wrapping into the next row.
        QTextDocument doc;
        doc.setDefaultFont(option.font);
        doc.setDocumentMargin(0);
        // The default style sheet applies only to HTML set after it, so it has to come before
        // setHtml.
        doc.setDefaultStyleSheet(QStringLiteral("body { color: white; }"));
        doc.setHtml(QStringLiteral("<body>") + index.data().toString() + QStringLiteral("</body>"));
        // The document draws from its own origin, so the painter is moved to the row first and the
        // clip is given in the moved coordinates. The save and restore around this keep both from
        // leaking into the next row.
        p->translate(option.rect.topLeft() + QPoint(2, 0));
        p->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
        doc.drawContents(p);
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The same height for each row, which is what setUniformItemSizes on the list relies on. A
        // delegate with rows of differing heights would need that setting removed.
        return QSize(option.rect.width(), 16);
    }
};

// The term's window: the term, its definition and its picture.
void showDefinition(QWidget *parent, const QString &term, const QString &definition, const QString &picture)
{
    QDialog dialog(parent, Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setObjectName(QStringLiteral("dlgDefinicion"));
    dialog.setWindowTitle(Application::title());
    dialog.setStyleSheet(QStringLiteral("QDialog { background: rgb(126,156,253); border: 2px solid navy; }"
                                        "QLabel { color: white; }"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *title = new QLabel(term, &dialog);
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(18);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    if (!picture.isEmpty()) {
        QImageReader reader(picture);
        // Fits the picture into 420 by 300 but never enlarges it. A picture of 840x400 scales to
        // 420x200 and is read at that size; one of 300x200 would scale up to 420x280, so the width
        // test fails and it is read as it is. Comparing widths is enough because the proportions
        // are kept.
        const QSize size = reader.size().scaled(QSize(420, 300), Qt::KeepAspectRatio);
        if (reader.size().width() > size.width())
            reader.setScaledSize(size);
        auto *image = new QLabel(&dialog);
        image->setPixmap(QPixmap::fromImage(reader.read()));
        image->setAlignment(Qt::AlignCenter);
        layout->addWidget(image);
    }
    auto *text = new QLabel(definition, &dialog);
    text->setWordWrap(true);
    QFont body(QStringLiteral("Verdana"));
    body.setPixelSize(13);
    text->setFont(body);
    text->setMinimumWidth(420);
    layout->addWidget(text);
    auto *close = new QPushButton(QStringLiteral("Cerrar"), &dialog);
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    dialog.exec();
}

} // namespace

// _fondo and pnlIndice are the parents of widgets made after them, so they have to be initialised
// first; C++ follows the order of declaration in the class, not the order written here. The
// context is kept by reference and must outlive the screen.
TformGaleria::TformGaleria(QWidget *parent, ScreenContext &ctx)
    : QWidget(parent), _fondo(new TNVPanel(this)), Temas(new QListWidget(_fondo)), flash(new TShockNorvaleFlash(_fondo)),
      barra(new QSlider(Qt::Vertical, _fondo)), btnOpc1(new QPushButton(_fondo)), pnlIndice(new TNVPanel(_fondo)),
      edtBuscar(new QLineEdit(pnlIndice)), btnBuscar(new QPushButton(QStringLiteral("Buscar"), pnlIndice)),
      NVButton2(new QPushButton(QStringLiteral("X"), pnlIndice)),
      lblFiltro(new QLabel(QStringLiteral("Mostrados:"), pnlIndice)),
      btnCompleta(new QPushButton(QStringLiteral("Ver lista completa"), pnlIndice)), lista(new TVirtualListBox(pnlIndice)),
      transAlfa(new BlendTransition(500, this)), m_ctx(ctx)
{
    installVirtualListAccessibility(); // before a screen reader asks for its lists
    setObjectName(QStringLiteral("formGaleria"));
    setAccessibleName(QStringLiteral(u"Galería")); // the screen, as a screen reader announces it
    _fondo->setObjectName(QStringLiteral("_fondo"));
    _fondo->BevelOuter = bvNone;
    _fondo->InteriorColor = QColor(0, 0, 128);

    Temas->setObjectName(QStringLiteral("Temas"));
    Temas->setGeometry(54, 93, 161, 353);
    Temas->setFrameShape(QFrame::NoFrame);
    Temas->setSortingEnabled(false);
    Temas->setCursor(Qt::PointingHandCursor);
    // Topic titles carry simple HTML, which the list's standard delegate would show as raw tags.
    Temas->setItemDelegate(new MarkupDelegate(Temas));
    Temas->setUniformItemSizes(true);
    Temas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPixelSize(13);
    Temas->setFont(verdana);
    Temas->setStyleSheet(QStringLiteral("QListWidget { background: rgb(126,156,253); color: white; }"));

    for (int k = 0; k < 12; ++k) {
        auto *thumb = new QLabel(_fondo);
        thumb->setObjectName(QStringLiteral("imgGenPer%1").arg(k + 1, 2, 10, QLatin1Char('0')));
        // Fills the grid row by row: k = 5 gives column 5 % 4 = 1 and row 5 / 4 = 1, so the label
        // named imgGenPer06 sits at 390, 220.
        thumb->setGeometry(kColumns[k % 4], kRows[k / 4], 100, 100);
        thumb->setAlignment(Qt::AlignCenter);
        thumb->setCursor(Qt::PointingHandCursor);
        // A tag of -1 marks a slot without a picture, and imgGenPer01Click ignores such a slot.
        // MostrarPagina puts this state back before it fills a slot.
        thumb->setProperty(kTag, -1);
        thumb->setProperty(kHint, QString());
        // Labels have no click signal, so eventFilter turns their mouse releases and key presses
        // into clicks.
        thumb->installEventFilter(this);
        // Reached by Tab while it shows a picture; a ring shows which.
        thumb->setFocusPolicy(Qt::NoFocus);
        thumb->setStyleSheet(QStringLiteral("QLabel:focus { border: 2px dotted rgb(255,220,90); }"));
        imgGenPer[size_t(k)] = thumb;
    }
    const auto button = [&](const char *name, const QString &text, QRect geometry) {
        return plateButton(_fondo, QString::fromLatin1(name), text, geometry, QColor(40, 60, 150), QColor(15, 25, 80));
    };
    btnOpc2 = button("btnOpc2", QStringLiteral("<"), QRect(760, 107, 31, 135));
    btnOpc2->setToolTip(QStringLiteral(u"Página anterior"));
    btnOpc3 = button("btnOpc3", QStringLiteral(">"), QRect(760, 281, 31, 160));
    btnOpc3->setToolTip(QStringLiteral(u"Página siguiente"));
    flash->setObjectName(QStringLiteral("flash"));
    flash->setGeometry(-3, 499, 803, 101);
    btnVolver = button("btnVolver", QStringLiteral("Volver"), QRect(0, 563, 105, 33));
    // The button overlaps the movie strip, which covers the height from 499 to 600, so it has to
    // stay above it in the stacking order to be seen and clicked.
    btnVolver->raise();

    barra->setObjectName(QStringLiteral("barra"));
    barra->setGeometry(16, 224, 25, 169);
    barra->setTickPosition(QSlider::TicksBothSides);
    barra->hide();
    btnOpc1->setObjectName(QStringLiteral("btnOpc1"));
    btnOpc1->setGeometry(-34, 47, 100, 40);
    btnOpc1->hide();

    pnlIndice->setObjectName(QStringLiteral("pnlIndice"));
    pnlIndice->setGeometry(-295, 549, 423, 373);
    pnlIndice->BevelOuter = bvNone;
    {
        // Painted at the panel's own size, 423 by 373; the two sizes have to change together.
        QPixmap back(423, 373);
        QPainter p(&back);
        QLinearGradient g(0, 0, 0, 373);
        g.setColorAt(0, QColor(40, 60, 150));
        g.setColorAt(1, QColor(10, 20, 70));
        p.fillRect(back.rect(), g);
        pnlIndice->setBackground(back);
    }
    pnlIndice->hide();
    edtBuscar->setObjectName(QStringLiteral("edtBuscar"));
    edtBuscar->setGeometry(13, 12, 286, 22);
    // Lets eventFilter pass the list's movement keys on while the reader types in the field.
    edtBuscar->installEventFilter(this);
    btnBuscar->setObjectName(QStringLiteral("btnBuscar"));
    btnBuscar->setGeometry(307, 9, 68, 27);
    NVButton2->setObjectName(QStringLiteral("NVButton2"));
    NVButton2->setGeometry(385, 9, 31, 27);
    lblFiltro->setObjectName(QStringLiteral("lblFiltro"));
    lblFiltro->setGeometry(17, 47, 176, 18);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(13);
    lblFiltro->setFont(arial);
    lblFiltro->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    btnCompleta->setObjectName(QStringLiteral("btnCompleta"));
    btnCompleta->setGeometry(288, 48, 122, 17);

    lista->setObjectName(QStringLiteral("lista"));
    lista->setGeometry(12, 81, 399, 230);
    lista->setDefaultDrawing(true);
    lista->setColor(QColor(192, 192, 192));
    QFont listFont(QStringLiteral("Arial"));
    listFont.setPixelSize(12);
    lista->setFont(listFont);
    lista->setFontColor(Qt::black);
    QFont selected = listFont;
    selected.setBold(true);
    lista->setSelectedText(selected);
    lista->setSelectedTextColor(QColor(128, 0, 0));
    lista->setSelectedBrush(QColor(255, 182, 85));
    lista->setSelectedPen(QPen(QColor(0, 0, 128)));
    lista->setBorderStyle(TVirtualListBox::bsSingle);
    lista->setToolTip(QStringLiteral(u"Indice de términos. Utilize la barra de desplazamiento o haga clic sobre "
                                     u"cualquier palabra para ver su definición"));
    transAlfa->setObjectName(QStringLiteral("transAlfa"));

    // A click chooses (also the topic already chosen); keys choose as they move. A click that
    // moves the current row is one choice, made when the click is complete.
    connect(Temas, &QListWidget::itemClicked, this, [this] { TemasClick(); });
    // With the mouse, the current row already changes on the press, while a button is down; this
    // handler then does nothing and itemClicked acts on the release. Without the test the page
    // would be drawn twice for one click.
    connect(Temas, &QListWidget::currentRowChanged, this, [this] {
        if (QApplication::mouseButtons() == Qt::NoButton)
            TemasClick();
    });
    connect(btnOpc2, &TNVButton::clicked, this, &TformGaleria::btnOpc2Click);
    connect(btnOpc3, &TNVButton::clicked, this, &TformGaleria::btnOpc3Click);
    connect(barra, &QSlider::valueChanged, this, &TformGaleria::barraChange);
    connect(btnVolver, &TNVButton::clicked, this, &TformGaleria::btnVolverClick);
    // The screen's keyboard starts on the topic list.
    setFocusProxy(Temas);
    Temas->setAccessibleName(QStringLiteral("Temas"));
    lista->setAccessibleName(QStringLiteral(u"Índice de términos"));
    // Esc is the screen's way back, while the keyboard is in the screen.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut),
            &QShortcut::activated, btnVolver, &TNVButton::press);
    connect(btnOpc1, &QPushButton::clicked, this, &TformGaleria::btnOpc1Click);
    connect(NVButton2, &QPushButton::clicked, this, &TformGaleria::NVButton2Click);
    connect(btnBuscar, &QPushButton::clicked, this, &TformGaleria::btnBuscarClick);
    connect(btnCompleta, &QPushButton::clicked, this, &TformGaleria::btnCompletaClick);
    connect(edtBuscar, &QLineEdit::returnPressed, this, &TformGaleria::btnBuscarClick);
    connect(lista, &TVirtualListBox::doubleClicked, this, &TformGaleria::listaDblClick);
    connect(flash, &TShockNorvaleFlash::FSCommand, this, &TformGaleria::flashFSCommand);
    // Keys pressed in the list other than its own go on to the search field, which takes the focus.
    lista->OnKeyDown = [this](QKeyEvent *event) {
        switch (event->key()) {
        case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_End: case Qt::Key_Home: case Qt::Key_Up: case Qt::Key_Down:
            return false;
        default:
            break;
        }
        // A fresh event with the same key and text is sent after the focus has moved, so the first
        // letter typed over the list is entered in the field and not lost. The six keys excluded
        // above are the same ones eventFilter sends from the field to the list; keep both sets
        // alike.
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
        edtBuscar->setFocus();
        QCoreApplication::sendEvent(edtBuscar, &copy);
        return true;
    };

    // The notice is asked for when a picture is opened, not when the screen is built, and a
    // context that supplies none gives a null one.
    mostrarImagen = [this](const QString &path) {
        MostrarImagen(path, QString(), m_ctx.printingNotice ? m_ctx.printingNotice() : nullptr);
    };
    mostrarDefinicion = [this](const QString &term, const QString &definition, const QString &picture) {
        showDefinition(this, term, definition, picture);
    };
    // Comes last because FormCreate fills the widgets and draws the first page, so the thumbnails
    // and lists must already exist.
    FormCreate();
}

TformGaleria::~TformGaleria() = default;

QString TformGaleria::galleryFolder() const
{
    return m_ctx.state.contentFolder + QStringLiteral("DAT\\GAL\\");
}

int TformGaleria::tag(const QLabel *thumbnail)
{
    return thumbnail->property(kTag).toInt();
}

QString TformGaleria::hint(const QLabel *thumbnail)
{
    return thumbnail->property(kHint).toString();
}

// Loads the content and restores the reader's place. The order matters: both files are read before
// the index and the topic list are filled, and the topic is chosen before the page within it is
// restored.
void TformGaleria::FormCreate()
{
    _fondo->setGeometry(QRect(QPoint(), kBookSize));
    resize(_fondo->size());
    const QString background = galleryFolder() + QStringLiteral("PGALERIA.BMP");
    // The background picture is optional and the plain colour stays if it is missing, unlike the
    // two list files below, which readLines insists on.
    if (paths::fileExists(background))
        _fondo->setBackground(QPixmap(paths::resolve(background)).scaled(kBookSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // The strip's height is taken before the movie is set and put back afterwards, so it keeps the
    // designed height whatever loading does to the widget.
    const int height = flash->height();
    flash->setMenu(false);
    flash->setMovie(m_ctx.state.contentFolder + QStringLiteral("dat\\gal\\menu.swf"));
    flash->resize(flash->width(), height);

    m_offset = 0;
    m_pictures = readLines(galleryFolder() + QStringLiteral("GALERIA.NVT"));
    m_topics = readLines(galleryFolder() + QStringLiteral("TEMAS.NVT"));
    {
        const QSignalBlocker block(Temas);
        for (int i = 0; i < m_topics.size(); ++i) {
            auto *item = new QListWidgetItem(topicTitle(m_topics.at(i)));
            // The item remembers its line in m_topics; TemasClick finds the topic's code through
            // this number and not through the title shown.
            item->setData(Qt::UserRole, i);
            // A title with markup ("<b>Huesos</b>") is heard as its words.
            item->setData(Qt::AccessibleTextRole, QTextDocumentFragment::fromHtml(topicTitle(m_topics.at(i))).toPlainText());
            Temas->addItem(item);
        }
    }
    lista->updateList([this](QStringList &terms) {
        terms.clear();
        terms.reserve(m_pictures.size());
        // m_termLines runs parallel to the index: entry i is the line in m_pictures that row i
        // shows. Both lists have to be refilled together, here and in btnBuscarClick, or a double
        // click would open the wrong term.
        m_termLines.clear();
        for (int j = 0; j < m_pictures.size(); ++j) {
            terms << termOf(m_pictures.at(j));
            m_termLines << j;
        }
    });
    lblFiltro->setText(QStringLiteral("Encontrados: %1").arg(lista->Items()));
    {
        // Blocked so that setting up the slider doesn't reach barraChange, which would draw a page
        // before a topic has been chosen.
        const QSignalBlocker block(barra);
        barra->setRange(0, int(m_pictures.size() / 12));
        barra->setValue(0);
    }
    // An empty topic list leaves the page empty; otherwise the topic and page the reader left.
    if (Temas->count() > 0) {
        // Copied before TemasClick runs, because TemasClick goes through MostrarPagina, which
        // saves the place again with offset 0. Read any later, the page the reader left would be
        // gone.
        const std::optional<TReadingPlaces::Gallery> left = m_ctx.places ? m_ctx.places->galleryPlace() : std::nullopt;
        // The first topic is the fallback when there is no saved place or its code is no longer in
        // the list.
        int row = 0;
        for (int i = 0; left && i < m_topics.size(); ++i)
            if (upperAZ(topicCode(m_topics.at(i))) == upperAZ(left->topic))
                row = i;
        // With the signals blocked, setting the row doesn't choose the topic by itself, so the
        // explicit call to TemasClick is the one choice made.
        const QSignalBlocker block(Temas);
        Temas->setCurrentRow(row);
        TemasClick();
        // The codes are compared again because the row may be the fallback; an offset saved for
        // another topic must not be applied to this one.
        if (left && upperAZ(m_topic) == upperAZ(left->topic) && left->offset > 0) {
            // Within the topic as it is now, on a page boundary.
            int count = 0;
            for (const QString &line : std::as_const(m_pictures))
                count += upperAZ(pictureTopic(line)) == upperAZ(m_topic) ? 1 : 0;
            // Rounds down to a page start and stays within the topic's last page. With a saved
            // offset of 30 and 20 pictures left, 30 becomes 24 and the limit is 19 / 12 * 12 = 12,
            // so the second page opens. With no pictures the result is 0.
            m_offset = std::clamp(left->offset / 12 * 12, 0, std::max(0, (count - 1) / 12 * 12));
            const QSignalBlocker blockBar(barra);
            barra->setValue(m_offset / 12);
            MostrarPagina();
        }
    } else {
        MostrarPagina();
    }
}

// A newly chosen topic starts at its first page. With no current row nothing changes, and a line
// number outside m_topics would give an empty topic, which MostrarPagina draws as an empty page.
void TformGaleria::TemasClick()
{
    const QListWidgetItem *item = Temas->currentItem();
    if (!item)
        return;
    m_topic = topicCode(m_topics.value(item->data(Qt::UserRole).toInt()));
    m_offset = 0;
    MostrarPagina();
}

// Draws the page that m_topic and m_offset describe; the methods that change either one call it
// afterwards. It takes any offset: slots past the topic's end are left blank.
void TformGaleria::MostrarPagina()
{
    // Saved on each draw, so the place is current whenever the screen is left. An empty topic is
    // not saved and so can't overwrite an earlier place.
    if (m_ctx.places && !m_topic.isEmpty())
        m_ctx.places->setGalleryPlace({m_topic, m_offset});
    // The topic's lines, by code in either letter case; only the page's thumbnails are read.
    QList<qsizetype> lines;
    if (!m_topic.isEmpty()) {
        const QString code = upperAZ(m_topic);
        for (qsizetype j = 0; j < m_pictures.size(); ++j)
            if (upperAZ(pictureTopic(m_pictures.at(j))) == code)
                lines << j;
    }
    const QString folder = galleryFolder() + m_topic + QStringLiteral("\\THUMBS\\");
    for (int k = 0; k < 12; ++k) {
        QLabel *thumb = imgGenPer[size_t(k)];
        const int a = m_offset + k;
        // The slot is emptied first, so the two early exits below leave it blank and not with the
        // previous page's picture. With 14 pictures and offset 12, slots 0 and 1 are filled and
        // the other ten stay empty.
        thumb->setProperty(kTag, -1);
        thumb->setProperty(kHint, QString());
        thumb->clear();
        thumb->setAccessibleName(QString());
        thumb->setFocusPolicy(Qt::NoFocus);
        if (a >= lines.size())
            continue;
        const QString name = pictureName(m_pictures.at(lines.at(a)));
        const QString file = folder + name + QStringLiteral(".jpg");
        // A picture without a name or thumbnail file leaves a gap in its slot; the ones after it
        // don't move up.
        if (name.isEmpty() || !paths::fileExists(file))
            continue;
        // At its own size, centred; a larger one shows its middle.
        thumb->setPixmap(QPixmap::fromImage(QImageReader(paths::resolve(file)).read()));
        thumb->setProperty(kHint, name);
        // Set only once the thumbnail file is known to exist, so a slot left blank can't be
        // opened.
        thumb->setProperty(kTag, a);
        // Heard by the term it shows ("Epífisis"), not its file ("hue01").
        const QString term = trimBlanks(termOf(m_pictures.at(lines.at(a))));
        thumb->setAccessibleName(term.isEmpty() ? name : term);
        thumb->setFocusPolicy(Qt::TabFocus);
    }
    // A thumbnail that had the keyboard and now shows nothing hands it to the page's first picture.
    for (QLabel *thumb : imgGenPer)
        if (thumb->hasFocus() && thumb->focusPolicy() == Qt::NoFocus) {
            // Changing the focus policy doesn't take the focus away from a widget that already has
            // it, so it is moved by hand. On a page without pictures it goes to btnVolver, which
            // keeps the keyboard inside the screen, where Esc works.
            const auto first = std::find_if(imgGenPer.begin(), imgGenPer.end(),
                                            [](const QLabel *t) { return t->focusPolicy() != Qt::NoFocus; });
            if (first != imgGenPer.end())
                (*first)->setFocus(Qt::OtherFocusReason);
            else
                btnVolver->setFocus(Qt::OtherFocusReason);
        }
}

void TformGaleria::btnOpc2Click()
{
    m_offset = std::max(0, m_offset - 12);
    MostrarPagina();
}

void TformGaleria::btnOpc3Click()
{
    const int n = int(m_pictures.size()); // every line, not only the topic's
    m_offset += 12;
    // Going past the last line steps back to the final twelve. With 30 lines and offset 24, the
    // sum 36 exceeds 29 and becomes 18; with 8 lines the result would be -4, which the max below
    // turns into 0.
    if (m_offset > n - 1)
        m_offset = n - 12;
    m_offset = std::max(0, m_offset);
    MostrarPagina();
}

void TformGaleria::barraChange(int position)
{
    // The slider counts pages and the offset counts pictures: position 2 starts at picture 24.
    m_offset = position * 12;
    MostrarPagina();
}

void TformGaleria::imgGenPer01Click(QLabel *sender)
{
    if (tag(sender) == -1)
        return;
    // The full picture lies in the topic's own folder under the same name as its thumbnail, which
    // is in the THUMBS folder below it.
    const QString file = galleryFolder() + m_topic + u'\\' + hint(sender) + QStringLiteral(".JPG");
    if (paths::fileExists(file) && mostrarImagen)
        mostrarImagen(file);
}

void TformGaleria::btnVolverClick()
{
    m_ctx.ProgramarPantalla(true, 1, 2);
}

void TformGaleria::btnOpc1Click()
{
    // The scope is made before the panel's visibility changes and executed after it; keep the
    // change between the two.
    TransitionScope scope(*transAlfa, pnlIndice, pnlIndice->rect());
    pnlIndice->setVisible(!pnlIndice->isVisible());
    scope.execute();
}

void TformGaleria::NVButton2Click()
{
    pnlIndice->hide();
}

void TformGaleria::btnBuscarClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Gives the cursor back when the function ends, also if an exception leaves it, so the wait
    // cursor can't stay on.
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    const QString wanted = upperAZ(edtBuscar->text());
    lista->updateList([&](QStringList &terms) {
        terms.clear();
        m_termLines.clear();
        for (int j = 0; j < m_pictures.size(); ++j) {
            // An empty search matches each line, which is how btnCompletaClick gets the whole list
            // back. The comparison takes both sides through upperAZ, so letter case makes no
            // difference.
            if (!wanted.isEmpty() && !upperAZ(termField(m_pictures.at(j))).contains(wanted))
                continue;
            terms << termOf(m_pictures.at(j));
            m_termLines << j;
        }
    });
    lblFiltro->setText(QStringLiteral("Encontrados: %1").arg(lista->Items()));
    // The list may have been scrolled far down before the search, so the new result is shown from
    // its first row.
    lista->ShowItemAtTop(0);
    lista->update();
}

void TformGaleria::btnCompletaClick()
{
    edtBuscar->clear();
    btnBuscar->click();
}

// Opens the index at a term. The search finds each entry that contains the text, so looking for
// "Hueso" also lists "Huesos"; the loop then brings the first entry equal to the whole term to the
// top. Without such an entry the list stays at its first row.
void TformGaleria::MostrarTermino(const QString &term)
{
    edtBuscar->setText(term);
    btnBuscarClick();
    for (int i = 0; i < m_termLines.size(); ++i)
        if (trimBlanks(termOf(m_pictures.at(m_termLines.at(i)))).compare(term, Qt::CaseInsensitive) == 0) {
            lista->ShowItemAtTop(i);
            break;
        }
    pnlIndice->setVisible(true);
    lista->setFocus();
}

void TformGaleria::listaDblClick()
{
    const int index = lista->ItemIndex();
    if (index < 0 || index >= m_termLines.size() || !mostrarDefinicion)
        return;
    const QString line = m_pictures.at(m_termLines.at(index));
    const QString definition = definitionOf(line);
    const QString name = termPicture(line);
    QString picture;
    if (!name.isEmpty()) {
        // Where the line names it, else with the topic's pictures.
        for (const QString &candidate : {m_ctx.state.contentFolder + QStringLiteral("GAL\\") + name + QStringLiteral(".JPG"),
                                         galleryFolder() + pictureTopic(line) + u'\\' + name + QStringLiteral(".JPG")})
            if (paths::fileExists(candidate)) {
                picture = paths::resolve(candidate);
                break;
            }
    }
    mostrarDefinicion(termOf(line), definition, picture);
}

void TformGaleria::flashFSCommand(const QString &command, const QString &args)
{
    runSharedCommand(m_ctx, command, args);
}

// Returning true ends the event here; whatever isn't handled goes on to the base class and then to
// the widget itself.
bool TformGaleria::eventFilter(QObject *watched, QEvent *event)
{
    // A release counts as a click only with the left button and inside the thumbnail. The widget
    // that was pressed also receives a release made elsewhere, so dragging off the picture cancels
    // the click.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        for (QLabel *thumb : imgGenPer)
            if (watched == thumb && mouse->button() == Qt::LeftButton && thumb->rect().contains(mouse->position().toPoint())) {
                // The viewer is modal: nothing of this screen is touched after it.
                imgGenPer01Click(thumb);
                return true;
            }
    } else if (event->type() == QEvent::KeyPress &&
               std::find(imgGenPer.begin(), imgGenPer.end(), watched) != imgGenPer.end()) {
        // A thumbnail by keyboard: Return or Space opens it, the page keys turn the page.
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Space:
            imgGenPer01Click(static_cast<QLabel *>(watched));
            return true;
        case Qt::Key_PageUp:
            // Turning the page may blank the very thumbnail that has the keyboard; MostrarPagina
            // then moves the focus, so the page keys can go on being used while pictures are
            // shown.
            btnOpc2Click();
            return true;
        case Qt::Key_PageDown:
            btnOpc3Click();
            return true;
        default:
            break;
        }
    } else if (watched == edtBuscar && event->type() == QEvent::KeyPress) {
        // The list's keys typed in the search field move the list.
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_End: case Qt::Key_Home: case Qt::Key_Up: case Qt::Key_Down:
            // The field never sees these keys, so Home and End move the list and not the text
            // cursor. The focus stays in the field, and the reader can type on.
            lista->sendKeyDown(key->key(), key->modifiers());
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace nv::player
