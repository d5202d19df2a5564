/*
 * Leads the user through three pages (format, theme, texts) and builds a new poster from the
 * chosen template. Every page change goes through setPage, which refreshes the caption, the
 * buttons and the focus, and on the theme page rereads the themes of the chosen format. The
 * choices gather in FormatFolder and ThemeName, which btnFinalizarClick joins into the template's
 * path; the result waits in NewPoster until RunNewPosterWizard hands it to the caller. The free
 * functions before the dialog convert the typed text, move the focus, and set up the button row
 * and the drawn format picture.
 */
#include "poster/core/gui/wizard.h"

#include "poster/core/gui/navy.h"
#include "common/platform/error.h"
#include "common/platform/paths.h"
#include "common/text/words.h"
#include "common/widgets/accessibility.h"
#include "common/widgets/nvbutton.h"
#include "poster/core/globals.h"
#include "poster/core/muralisfile.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace nv::poster {

namespace {

// Indexed by page number, so the order must match the addWidget calls on paginas, and a new page
// needs its caption here.
const char16_t *const kPageCaptions[] = {u"Seleccione el formato del póster", u"Seleccione el tema de diseño",
                                         u"Introduzca el título del póster y autor o autores"};

QString themeFolder(const QString &format, const QString &theme)
{
    return AppPath() + QStringLiteral("TEMAS\\") + format + u'\\' + theme + u'\\';
}

QPlainTextEdit *memo(QWidget *parent, const QString &objectName, const QString &text)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(objectName);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(19);
    m->setFont(f);
    m->setPlainText(text);
    // Tab goes on to the next field, as in any form; Return still breaks the line.
    m->setTabChangesFocus(true);
    return m;
}

} // namespace

// Turns the plain text of a box into the HTML stored in the poster. Only the first line break
// becomes <br>; later ones stay as CR LF. So "A\nB\nC" gives "A<br>B\r\nC", and "p < 0,05" gives
// "p &lt; 0,05".
QString WizardHtml(const QString &memoText)
{
    QString text = memoText;
    // All kinds of line break are brought to a single '\n' first, pairs before lone '\r', or a CR
    // LF would count as two breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // Typed text is text: "p < 0,05" must show as typed.
    text = text.toHtmlEscaped().replace(u'\n', QStringLiteral("\r\n"));
    // Inserted after the escaping, which would otherwise turn the tag itself into visible text.
    const qsizetype br = text.indexOf(QStringLiteral("\r\n"));
    if (br >= 0)
        text.replace(br, 2, QStringLiteral("<br>"));
    return text;
}

// Names the page for screen readers and, if the focus is on one of the step buttons, moves it to
// the page's first usable field. Focus anywhere else is left alone, as it is while the constructor
// runs. The list in steps must hold no null, because a focus widget that is not a push button
// casts to null and would then match.
void enterPage(QWidget *page, const QString &caption, const QList<QPushButton *> &steps)
{
    if (!page)
        return;
    page->setAccessibleName(caption);
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !steps.contains(qobject_cast<QPushButton *>(focus)))
        return;
    // The chain is circular and runs on past the page, so the walk ends at the first widget
    // outside it. isVisibleTo asks whether the widget would show with its page, which skips hidden
    // theme buttons without needing the window itself on screen.
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w))
            break;
        if (w->isEnabled() && w->isVisibleTo(page) && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void setDefaultStep(QPushButton *next, QPushButton *finish, bool last)
{
    next->setDefault(!last);
    finish->setDefault(last);
}

// The returned row has no parent yet; the caller must add it to a layout, which then owns it.
QHBoxLayout *assistantButtons(QPushButton *cancel, QPushButton *previous, QPushButton *next, QPushButton *finish)
{
    for (QPushButton *b : {cancel, previous, next, finish})
        b->setFixedSize(80, 27);
    cancel->setObjectName(QStringLiteral("btnCancelar"));
    previous->setObjectName(QStringLiteral("btnAnterior"));
    next->setObjectName(QStringLiteral("btnSiguiente"));
    finish->setObjectName(QStringLiteral("btnFinalizar"));
    // Return presses whichever of them has the focus; elsewhere "Siguiente" (see setDefaultStep).
    next->setDefault(true);
    auto *row = new QHBoxLayout;
    row->addWidget(cancel);
    row->addStretch();
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(finish);
    return row;
}

// Leaves its own pen and brush set on the painter, so callers set theirs again before drawing
// more.
void drawPosterSheet(QPainter &p, const QRect &r)
{
    p.setPen(QPen(kNavy, 2));
    p.setBrush(QColor(225, 232, 245));
    p.drawRect(r);
    p.setBrush(kNavy);
    p.drawRect(QRect(r.left() + 8, r.top() + 8, r.width() - 16, 14));
    p.setBrush(QColor(150, 170, 210));
    // The strips are 8 high and 16 apart, and stop short of the lower edge. For the vertical
    // sheet, top 10 and height 155, bottom() is 164, so y runs from 40 while below 148: seven
    // strips, the last at 136.
    for (int y = r.top() + 30; y + 10 < r.bottom() - 6; y += 16)
        p.drawRect(QRect(r.left() + 8, y, r.width() - 16, 8));
}

QPixmap formatsPicture()
{
    QPixmap pic(360, 200);
    pic.fill(Qt::white);
    QPainter p(&pic);
    p.setRenderHint(QPainter::Antialiasing);
    auto sheet = [&](const QRect &r, const QString &label) {
        drawPosterSheet(p, r);
        p.setPen(Qt::black);
        p.drawText(QRect(r.left(), r.bottom() + 4, r.width(), 18), Qt::AlignHCenter, label);
    };
    sheet(QRect(40, 10, 110, 155), QStringLiteral("Vertical"));
    sheet(QRect(190, 40, 155, 110), QStringLiteral("Horizontal"));
    return pic;
}

TdlgWizard::TdlgWizard(QWidget *parent)
    : QDialog(parent), paginas(new QStackedWidget(this)), lblPagina(new QLabel(this)),
      rdbVertical(new QRadioButton(QStringLiteral("Vertical"))),
      rdbHorizontal(new QRadioButton(QStringLiteral("Horizontal"))),
      memoTitulo(memo(this, QStringLiteral("memoTitulo"), QStringLiteral(u"Título del estudio clínico"))),
      memoAutores(memo(this, QStringLiteral("memoAutores"), QStringLiteral("Autor principal\nOtros autores"))),
      btnCancelar(new QPushButton(QStringLiteral("Cancelar"), this)),
      btnAnterior(new QPushButton(QStringLiteral("Anterior"), this)),
      btnSiguiente(new QPushButton(QStringLiteral("Siguiente"), this)),
      btnFinalizar(new QPushButton(QStringLiteral("Finalizar"), this))
{
    setObjectName(QStringLiteral("dlgWizard"));
    setWindowTitle(QStringLiteral(u"Asistente para la creación de Pósters"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(640, 481);
    paginas->setObjectName(QStringLiteral("paginas"));
    lblPagina->setObjectName(QStringLiteral("lblPagina"));
    lblPagina->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; padding: 6px; font: bold 14px Arial; }").arg(cssColor(kNavy)));

    // Page 0: the format.
    auto *format = new QWidget;
    rdbVertical->setObjectName(QStringLiteral("rdbVertical"));
    rdbHorizontal->setObjectName(QStringLiteral("rdbHorizontal"));
    // These tooltips are data as well: fillThemes uses the checked button's text as the folder
    // name under TEMAS\, so rewording or translating them would break the search for themes.
    rdbVertical->setToolTip(QStringLiteral("VERTICAL"));
    rdbHorizontal->setToolTip(QStringLiteral("HORIZONTAL"));
    rdbVertical->setChecked(true);
    auto *picture = new QLabel;
    picture->setPixmap(formatsPicture());
    auto *formatLayout = new QVBoxLayout(format);
    formatLayout->addWidget(picture, 0, Qt::AlignHCenter);
    auto *radios = new QHBoxLayout;
    radios->addStretch();
    radios->addWidget(rdbVertical);
    radios->addSpacing(60);
    radios->addWidget(rdbHorizontal);
    radios->addStretch();
    formatLayout->addLayout(radios);
    formatLayout->addStretch();
    hearAsPane(format);
    paginas->addWidget(format);

    // Page 1: up to six themes, one group.
    auto *themes = new QWidget;
    auto *grid = new QGridLayout(themes);
    grid->setContentsMargins(4, 4, 4, 4);
    // Three to a row: k = 4 is btnTema5, in the second row and middle column. The buttons stay
    // hidden until fillThemes has a theme for them, and all share one slot, which tells them apart
    // by sender().
    for (int k = 0; k < 6; ++k) {
        auto *b = new TNVButton(themes);
        b->setObjectName(QStringLiteral("btnTema%1").arg(k + 1));
        b->setFixedSize(197, 169);
        b->setGroupIndex(1);
        b->setLayout(TNVButton::blBitmapTop);
        b->setWordWrap(true);
        b->hide();
        connect(b, &TNVButton::clicked, this, &TdlgWizard::btnTema1Click);
        btnTema[size_t(k)] = b;
        grid->addWidget(b, k / 3, k % 3);
    }
    hearAsPane(themes);
    paginas->addWidget(themes);

    // Page 2: title and authors.
    auto *texts = new QWidget;
    auto *textLayout = new QVBoxLayout(texts);
    // Each box is named by its label, for a screen reader and for Alt and its letter.
    auto *lblTitulo = new QLabel(QStringLiteral(u"&Título del póster:"));
    lblTitulo->setBuddy(memoTitulo);
    memoTitulo->setAccessibleName(QStringLiteral(u"Título del póster"));
    auto *lblAutores = new QLabel(QStringLiteral("&Autor o autores:"));
    lblAutores->setBuddy(memoAutores);
    memoAutores->setAccessibleName(QStringLiteral("Autor o autores"));
    textLayout->addWidget(lblTitulo);
    textLayout->addWidget(memoTitulo);
    textLayout->addWidget(lblAutores);
    textLayout->addWidget(memoAutores);
    hearAsPane(texts);
    paginas->addWidget(texts);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblPagina);
    layout->addWidget(paginas, 1);
    layout->addLayout(assistantButtons(btnCancelar, btnAnterior, btnSiguiente, btnFinalizar));

    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAnterior, &QPushButton::clicked, this, &TdlgWizard::btnAnteriorClick);
    connect(btnSiguiente, &QPushButton::clicked, this, &TdlgWizard::btnSiguienteClick);
    connect(btnFinalizar, &QPushButton::clicked, this, &TdlgWizard::btnFinalizarClick);
    // Comes last because showing page 0 already uses the pages, the caption label and the step
    // buttons.
    FormCreate();
}

TdlgWizard::~TdlgWizard() = default;

void TdlgWizard::FormCreate()
{
    NewPoster.reset();
    setPage(0);
}

void TdlgWizard::setPage(int index)
{
    paginas->setCurrentIndex(index);
    paginasPageChanged();
}

// Called by setPage rather than by a signal of paginas, so changing the index directly would leave
// caption and buttons stale.
void TdlgWizard::paginasPageChanged()
{
    const int page = paginas->currentIndex();
    const int last = paginas->count() - 1;
    lblPagina->setText(QString::fromUtf16(kPageCaptions[page]));
    btnAnterior->setEnabled(page > 0);
    btnSiguiente->setEnabled(page < last);
    btnFinalizar->setEnabled(page == last);
    setDefaultStep(btnSiguiente, btnFinalizar, page == last);
    // Follows the enabling of the buttons because fillThemes may disable "Siguiente" again, and
    // precedes enterPage so that the theme buttons are already shown or hidden when a field is
    // sought.
    if (page == 1)
        fillThemes();
    enterPage(paginas->currentWidget(), lblPagina->text(), {btnSiguiente, btnAnterior});
}

// Rebuilds the theme page from the folders of the chosen format each time the page is entered,
// since the user may have gone back and changed the format.
void TdlgWizard::fillThemes()
{
    FormatFolder = (rdbVertical->isChecked() ? rdbVertical : rdbHorizontal)->toolTip();
    QString list;
    ListFiles(AppPath() + QStringLiteral("TEMAS\\") + FormatFolder + u'\\', faDirectory, list);
    QStringList names;
    // The list is one string with '#' between names, and words are numbered from 1: "Azul#Verde"
    // gives n = 2, read as words 1 and 2.
    const CharSet hash{'#'};
    const int n = CountWordsL(list, hash);
    for (int k = 1; k <= n; ++k)
        names << NthWordL(unsigned(k), list, hash);
    // In name order, as the system's file system lists folders.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // Clears what an earlier visit showed; the other format may have fewer themes.
    for (TNVButton *b : btnTema)
        b->hide();
    for (qsizetype k = 0; k < names.size(); ++k) {
        const QString &name = names[k];
        TMuralisFile preview;
        preview.LoadFromTemplate(themeFolder(FormatFolder, name) + name + QStringLiteral(".mut"), QString());
        if (k >= qsizetype(btnTema.size()))
            continue; // read, not shown
        TNVButton *b = btnTema[size_t(k)];
        const QString picture = themeFolder(FormatFolder, name) + preview.Settings.thumb();
        QPixmap pixmap;
        // A theme that is to be shown must have a loadable thumbnail; otherwise the Error ends the
        // filling here.
        if (!pixmap.load(paths::resolve(picture)))
            throw Error(QStringLiteral(u"No se puede cargar la imagen %1").arg(picture));
        b->setBitmap(pixmap);
        b->setCaption(preview.Settings.titulo());
        // The tooltip carries the folder name, which btnTema1Click reads back as ThemeName; the
        // caption is the theme's title and may differ from it.
        b->setToolTip(name);
        b->show();
    }
    if (!names.isEmpty()) {
        // The first theme is chosen on every entry, so ThemeName always belongs to the current
        // FormatFolder.
        btnTema[0]->setDown(true);
        btnTema[0]->Click();
    } else {
        // With no themes there is no way on to the last page, so "Finalizar" cannot be reached
        // without a theme.
        btnSiguiente->setEnabled(false);
    }
}

// No range check here or in btnSiguienteClick: paginasPageChanged disables each button at its end
// of the pages.
void TdlgWizard::btnAnteriorClick()
{
    setPage(paginas->currentIndex() - 1);
}

void TdlgWizard::btnSiguienteClick()
{
    setPage(paginas->currentIndex() + 1);
}

// sender() is set only when a signal makes the call; called directly, this leaves ThemeName as it
// was.
void TdlgWizard::btnTema1Click()
{
    if (auto *b = qobject_cast<TNVButton *>(sender()))
        ThemeName = b->toolTip();
}

// The poster is built in a local pointer and moved to NewPoster only when complete, so if loading
// the template throws, NewPoster stays empty and the dialog is not accepted.
void TdlgWizard::btnFinalizarClick()
{
    auto poster = std::make_unique<TMuralisFile>();
    poster->LoadFromTemplate(themeFolder(FormatFolder, ThemeName) + ThemeName + QStringLiteral(".mut"),
                             AppPath() + QStringLiteral("Temp\\~SinNombre.muf"));
    poster->Titulo = WizardHtml(memoTitulo->toPlainText());
    poster->Autores = WizardHtml(memoAutores->toPlainText());
    NewPoster = std::move(poster);
    accept();
}

// Returns null when the user cancels or closes the dialog. Otherwise the poster is moved out
// before the local wizard is destroyed, and the caller owns it.
std::unique_ptr<TMuralisFile> RunNewPosterWizard(QWidget *parent)
{
    TdlgWizard wizard(parent);
    if (wizard.exec() != QDialog::Accepted)
        return nullptr;
    return std::move(wizard.NewPoster);
}

} // namespace nv::poster
