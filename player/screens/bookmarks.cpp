/*
 * Keeps a book's bookmarks in a JSON file and lets the reader list, open, rename, annotate, remove
 * and export them. The list is read once, at construction; after that each change is made in
 * memory and the whole file is rewritten, with the change undone if the write throws. The dialog
 * shows the marks newest first, while the stored list runs oldest first, so rows carry the stored
 * index and the handlers work with that index, not the row number. After an edit or a removal the
 * rows are rebuilt from the stored list, so they show what was really kept, even when saving
 * failed.
 */
#include "player/screens/bookmarks.h"

#include "common/platform/error.h"
#include "common/platform/paths.h"
#include "player/core/readingplaces.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace nv::player {
namespace {

// Month names come out in Spanish whatever the system language is. An invalid date, such as one
// missing from the file, gives an empty text.
QString dateText(const QDateTime &when)
{
    return QLocale(QLocale::Spanish, QLocale::Spain).toString(when.toLocalTime(), QStringLiteral("d MMM yyyy, HH:mm"));
}

} // namespace

// Derives the name from the reading places file, so both sit in one folder: "libro.json" becomes
// "libro-marcadores.json". This relies on that name ending in ".json", since five characters are
// cut without looking at them.
QString TBookmarks::defaultFile(const QString &contentFolder)
{
    QString file = TReadingPlaces::defaultFile(contentFolder);
    file.chop(int(QStringLiteral(".json").size()));
    return file + QStringLiteral("-marcadores.json");
}

// Loads leniently: text that is not a JSON array gives an empty list, and a missing or mistyped
// field falls back to a default, so the constructor reports no error.
TBookmarks::TBookmarks(QString file) : m_file(std::move(file))
{
    QFile f(m_file);
    // The limit is 8 MiB (8 << 20 = 8388608 bytes). A missing file has size 0 and fails to open,
    // which is the normal start for a book without marks.
    if (f.size() > (8 << 20) || !f.open(QIODevice::ReadOnly))
        return;
    for (const QJsonValue &v : QJsonDocument::fromJson(f.readAll()).array()) {
        const QJsonObject o = v.toObject();
        TBookmark m;
        m.title = o.value(QStringLiteral("titulo")).toString();
        m.part = o.value(QStringLiteral("parte")).toString();
        // A missing or non-numeric value reads as 0 and is raised to 1, the lowest chapter or
        // subpart a loaded mark can have.
        m.chapter = std::max(1, o.value(QStringLiteral("capitulo")).toInt());
        m.subPart = std::max(1, o.value(QStringLiteral("subparte")).toInt());
        // Kept as a fraction from 0 to 1: a stored 1.7 loads as 1.0, and a missing value as 0.0.
        m.scroll = std::clamp(o.value(QStringLiteral("desplazamiento")).toDouble(), 0.0, 1.0);
        m.where = o.value(QStringLiteral("lugar")).toString();
        m.note = o.value(QStringLiteral("nota")).toString();
        m.created = QDateTime::fromString(o.value(QStringLiteral("fecha")).toString(), Qt::ISODate);
        // The part is the one required field. An array element that is not an object reads as an
        // empty one and is dropped here too.
        if (!m.part.isEmpty())
            m_items.append(m);
    }
}

// Writes the complete list and throws Error on failure; add, replace and remove depend on that
// throw to undo their change. The keys must stay the same as those the constructor reads, or saved
// marks lose fields on the next load.
void TBookmarks::save() const
{
    QJsonArray list;
    for (const TBookmark &m : m_items)
        list.append(QJsonObject{{QStringLiteral("titulo"), m.title},
                                {QStringLiteral("parte"), m.part},
                                {QStringLiteral("capitulo"), m.chapter},
                                {QStringLiteral("subparte"), m.subPart},
                                {QStringLiteral("desplazamiento"), m.scroll},
                                {QStringLiteral("lugar"), m.where},
                                {QStringLiteral("nota"), m.note},
                                {QStringLiteral("fecha"), m.created.toString(Qt::ISODate)}});
    // The folder has to exist before the file is opened in it. A failure to create it shows up as
    // a failed open below.
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    // QSaveFile writes to a temporary file and replaces the real one at commit, so a failure part
    // way leaves the previous bookmarks intact.
    QSaveFile f(m_file);
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(list).toJson()) < 0 || !f.commit())
        throw Error(QStringLiteral(u"No se pueden guardar los marcadores en %1: %2")
                        .arg(displayPath(m_file), spanishErrorText(f.errorString())));
}

// Appending keeps the list in order of creation, which the dialog relies on to show the newest
// first. If the save throws, the mark is taken off again and the caller gets the error.
void TBookmarks::add(const TBookmark &mark)
{
    m_items.append(mark);
    try {
        save();
    } catch (const Error &) {
        m_items.removeLast();
        throw;
    }
}

// An index out of range is ignored without an error, so the caller cannot tell it from success. On
// a failed save the old mark returns to its position before the error is passed on.
void TBookmarks::replace(int index, const TBookmark &mark)
{
    if (index < 0 || index >= m_items.size())
        return;
    const TBookmark old = std::exchange(m_items[index], mark);
    try {
        save();
    } catch (const Error &) {
        m_items[index] = old;
        throw;
    }
}

// Every mark after the removed one moves down by one, so indexes held from before the call are
// stale. A failed save inserts the mark at its old index, which restores the order.
void TBookmarks::remove(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    const TBookmark old = m_items.takeAt(index);
    try {
        save();
    } catch (const Error &) {
        m_items.insert(index, old);
        throw;
    }
}

QString TBookmarks::asText() const
{
    QString out = QStringLiteral("Marcadores\n\n");
    for (const TBookmark &m : m_items) {
        out += m.title + u'\n' + m.where + u'\n' + dateText(m.created) + u'\n';
        // Marks without a note get no blank line in its place; the empty line added below is what
        // separates one mark from the next.
        if (!m.note.isEmpty())
            out += m.note + u'\n';
        out += u'\n';
    }
    return out;
}

// Every text that comes from the reader or the book is escaped before it goes into the page, so a
// title such as "a<b" shows as typed.
QString TBookmarks::asHtml(const QString &bookTitle) const
{
    QString out = QStringLiteral("<!DOCTYPE html>\n<html lang=\"es\"><head><meta charset=\"utf-8\"><title>Marcadores de %1</title>"
                                 "</head><body><h1>Marcadores de %1</h1>\n")
                      .arg(bookTitle.toHtmlEscaped());
    for (const TBookmark &m : m_items) {
        // The three texts go through one arg call, which fills the places in a single pass; with
        // chained calls, a title containing "%2" would be taken for a place to fill.
        out += QStringLiteral("<h2>%1</h2><p>%2<br>%3</p>").arg(m.title.toHtmlEscaped(), m.where.toHtmlEscaped(),
                                                               dateText(m.created).toHtmlEscaped());
        // Escaping comes before the line breaks are turned into tags; in the other order the tags
        // themselves would be escaped and show as text.
        if (!m.note.isEmpty())
            out += QStringLiteral("<p>%1</p>").arg(m.note.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
        out += u'\n';
    }
    return out + QStringLiteral("</body></html>\n");
}

// Asks for name and note in a modal dialog. The mark is changed only on acceptance, so a cancelled
// edit returns false and leaves the caller's copy as it was.
bool EditBookmark(QWidget *parent, TBookmark &mark, const QString &caption)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(caption);
    auto *form = new QFormLayout(&dialog);
    auto *name = new QLineEdit(mark.title, &dialog);
    name->setObjectName(QStringLiteral("edtNombre"));
    auto *note = new QPlainTextEdit(mark.note, &dialog);
    note->setObjectName(QStringLiteral("edtNota"));
    // Tab moves on to the next control instead of being typed into the note, so the keyboard can
    // leave the field.
    note->setTabChangesFocus(true);
    note->setMinimumSize(360, 90);
    auto *nameLabel = new QLabel(QStringLiteral("&Nombre:"), &dialog);
    nameLabel->setBuddy(name);
    auto *noteLabel = new QLabel(QStringLiteral("N&ota:"), &dialog);
    noteLabel->setBuddy(note);
    name->setAccessibleName(QStringLiteral("Nombre"));
    note->setAccessibleName(QStringLiteral("Nota"));
    form->addRow(nameLabel, name);
    form->addRow(noteLabel, note);
    form->addRow(new QLabel(mark.where, &dialog));
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // The caption also selects the starting field. The text must match the one btnNotaClick
    // passes; any other caption starts in the name.
    if (caption == u"Editar nota")
        note->setFocus();
    else
        name->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // A name left blank or made only of spaces keeps the former title. The note has no such
    // fallback, so clearing it removes it.
    mark.title = name->text().trimmed().isEmpty() ? mark.title : name->text().trimmed();
    mark.note = note->toPlainText().trimmed();
    return true;
}

TdlgMarcadores::TdlgMarcadores(TBookmarks &marks, QString bookTitle, QWidget *parent)
    : QDialog(parent), m_marks(marks), m_bookTitle(std::move(bookTitle))
{
    setObjectName(QStringLiteral("dlgMarcadores"));
    setWindowTitle(QStringLiteral("Marcadores"));
    auto *layout = new QVBoxLayout(this);
    lstMarcadores = new QTreeWidget(this);
    lstMarcadores->setObjectName(QStringLiteral("lstMarcadores"));
    lstMarcadores->setAccessibleName(QStringLiteral("Marcadores"));
    lstMarcadores->setHeaderLabels({QStringLiteral("Nombre"), QStringLiteral("Lugar"), QStringLiteral("Nota"), QStringLiteral("Fecha")});
    lstMarcadores->setRootIsDecorated(false);
    lstMarcadores->setAllColumnsShowFocus(true);
    lstMarcadores->header()->setStretchLastSection(false);
    lstMarcadores->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lstMarcadores->header()->setSectionResizeMode(2, QHeaderView::Stretch); // a long note does not widen the list
    layout->addWidget(lstMarcadores);
    auto *row = new QHBoxLayout;
    const auto button = [&](QPushButton *&b, const char *name, const QString &text) {
        b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Buttons in a QDialog are auto-default unless told otherwise, and a focused one would
        // then take Enter; with this off, Abrir stays the default button.
        b->setAutoDefault(false);
        row->addWidget(b);
    };
    button(btnAbrir, "btnAbrir", QStringLiteral("&Abrir"));
    button(btnNombre, "btnNombre", QStringLiteral("Cambiar &nombre"));
    button(btnNota, "btnNota", QStringLiteral("Editar n&ota"));
    button(btnQuitar, "btnQuitar", QStringLiteral("&Quitar"));
    button(btnExportar, "btnExportar", QStringLiteral("&Exportar..."));
    row->addStretch();
    button(btnCerrar, "btnCerrar", QStringLiteral("Cerrar"));
    btnAbrir->setDefault(true);
    layout->addLayout(row);
    resize(680, 360);

    connect(btnAbrir, &QPushButton::clicked, this, &TdlgMarcadores::btnAbrirClick);
    connect(btnNombre, &QPushButton::clicked, this, &TdlgMarcadores::btnNombreClick);
    connect(btnNota, &QPushButton::clicked, this, &TdlgMarcadores::btnNotaClick);
    connect(btnQuitar, &QPushButton::clicked, this, &TdlgMarcadores::btnQuitarClick);
    connect(btnExportar, &QPushButton::clicked, this, &TdlgMarcadores::btnExportarClick);
    connect(btnCerrar, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstMarcadores, &QTreeWidget::itemActivated, this, &TdlgMarcadores::btnAbrirClick);
    // These four buttons act on the current mark and follow the selection. Exporting covers the
    // whole list, so its button is set in fill instead.
    connect(lstMarcadores, &QTreeWidget::currentItemChanged, this, [this] {
        const bool any = currentIndex() >= 0;
        for (QPushButton *b : {btnAbrir, btnNombre, btnNota, btnQuitar})
            b->setEnabled(any);
    });

    // editCurrent asks through this callable rather than calling EditBookmark itself; a false
    // result means nothing is to be saved.
    edit = [this](TBookmark &mark, const QString &caption) { return EditBookmark(this, mark, caption); };
    fill(int(m_marks.items().size()) - 1); // the newest, at the top
}

// Gives the index in the stored list, or -1 when no row is current. With three marks the top row
// answers 2 and the bottom row 0.
int TdlgMarcadores::currentIndex() const
{
    const QTreeWidgetItem *item = lstMarcadores->currentItem();
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

// Rebuilds the rows and selects the mark with the given stored index. An index past the end
// selects the newest: with three marks, 3 selects index 2.
void TdlgMarcadores::fill(int current)
{
    lstMarcadores->clear();
    const QList<TBookmark> &items = m_marks.items();
    // Newest first.
    for (int i = int(items.size()) - 1; i >= 0; --i) {
        const TBookmark &m = items.at(i);
        // The note is folded onto one line for its column, so "uno\n dos" shows as "uno dos"; the
        // stored note keeps its breaks.
        auto *item = new QTreeWidgetItem(lstMarcadores, {m.title, m.where, m.note.simplified(), dateText(m.created)});
        // Rows run opposite to the list, so each one records its stored index for currentIndex to
        // read back.
        item->setData(0, Qt::UserRole, i);
        if (i == current || (current >= int(items.size()) && i == int(items.size()) - 1))
            lstMarcadores->setCurrentItem(item);
    }
    // If no index matched, as with a negative one, the top row is selected, so a list with marks
    // always has a current one.
    if (!lstMarcadores->currentItem() && lstMarcadores->topLevelItemCount() > 0)
        lstMarcadores->setCurrentItem(lstMarcadores->topLevelItem(0));
    // Set here as well because a list that starts empty never changes its current item and so
    // sends no signal to disable the buttons.
    const bool any = currentIndex() >= 0;
    for (QPushButton *b : {btnAbrir, btnNombre, btnNota, btnQuitar})
        b->setEnabled(any);
    btnExportar->setEnabled(!items.isEmpty());
    lstMarcadores->setFocus();
}

// Records the stored index before closing with acceptance, so the choice is in place when the
// dialog ends. With no current row the dialog stays open.
void TdlgMarcadores::btnAbrirClick()
{
    m_chosen = currentIndex();
    if (m_chosen >= 0)
        accept();
}

// Works on a copy, so the stored mark changes only through replace. The rows are rebuilt even
// after a failed save, and then show the old values that replace put back.
void TdlgMarcadores::editCurrent(const QString &caption)
{
    const int i = currentIndex();
    if (i < 0)
        return;
    TBookmark mark = m_marks.items().at(i);
    if (!edit(mark, caption))
        return;
    try {
        m_marks.replace(i, mark);
    } catch (const Error &e) {
        prompts->tell(this, e.message(), QStringLiteral("Marcadores"));
    }
    fill(i);
}

void TdlgMarcadores::btnNombreClick()
{
    editCurrent(QStringLiteral("Cambiar nombre"));
}

void TdlgMarcadores::btnNotaClick()
{
    editCurrent(QStringLiteral("Editar nota"));
}

void TdlgMarcadores::btnQuitarClick()
{
    const int i = currentIndex();
    // The index is tested first, so the title is not looked up when no mark is current. Only
    // answer 0, the first button, goes on to the removal.
    if (i < 0 || prompts->ask(this, Question{QStringLiteral(u"¿Quitar el marcador «%1» y su nota?").arg(m_marks.items().at(i).title),
                                                QStringLiteral("Marcadores"), {QStringLiteral(u"Sí"), QStringLiteral("No")},
                                                Question::Tone::Question, 1, 1}) != 0)
        return;
    try {
        m_marks.remove(i);
    } catch (const Error &e) {
        prompts->tell(this, e.message(), QStringLiteral("Marcadores"));
    }
    // Selects the next older mark, the row that was just below: removing index 2 selects 1.
    // Removing the oldest selects the new index 0, and an emptied list selects nothing.
    fill(std::max(0, i - 1));
}

void TdlgMarcadores::btnExportarClick()
{
    const QString web = QStringLiteral(u"Página web (*.html)"), text = QStringLiteral("Texto (*.txt)");
    QString file = prompts->file(this, FileQuestion{QStringLiteral("Exportar marcadores"),
                                                    QDir::homePath() + QStringLiteral("/marcadores.html"), {web, text},
                                                    QString(), true});
    // A name without either ending is a web page.
    if (!file.isEmpty() && !file.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) &&
        !file.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive))
        file += QStringLiteral(".html");
    // An empty name means no file was chosen. It was also kept out of the step above, which would
    // have turned it into ".html".
    if (file.isEmpty())
        return;
    // The ending decides the format, whatever filter was picked: "notas.TXT" is written as text,
    // and "notas" has become "notas.html" by now.
    const bool html = !file.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
    const QByteArray bytes = (html ? m_marks.asHtml(m_bookTitle) : m_marks.asText()).toUtf8();
    QSaveFile f(file);
    // The byte count is compared so that a short write counts as a failure. Without the commit an
    // existing file of that name stays unchanged.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        prompts->tell(this, QStringLiteral(u"No se pueden exportar los marcadores a %1: %2")
                    .arg(displayPath(file), spanishErrorText(f.errorString())));
}

} // namespace nv::player
