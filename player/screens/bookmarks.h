#pragma once

#include "player/viewers/bookprompts.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace nv::player {

// A place of the book the reader marked, with a note of their own.
struct TBookmark
{
    QString title;   // the sub-part's caption unless renamed
    QString part;    // "P1", "P2"
    int chapter = 1;
    int subPart = 1;
    double scroll = 0; // how far down the text, 0 to 1
    QString where;   // "Primera parte · Huesos · El fémur", as it was when marked
    QString note;
    QDateTime created;
};

// A book's bookmarks, kept per user and book beside its reading places; every change is written
// at once (whole or not at all).
class TBookmarks final
{
public:
    // The file for a book: below $XDG_STATE_HOME (~/.local/state), one per book.
    static QString defaultFile(const QString &contentFolder);

    explicit TBookmarks(QString file);
    const QList<TBookmark> &items() const { return m_items; }
    // Raise an error in Spanish naming the file when it cannot be written.
    void add(const TBookmark &mark);
    void replace(int index, const TBookmark &mark);
    void remove(int index);
    // The list as plain text or as an HTML page, for the reader to keep elsewhere.
    QString asText() const;
    QString asHtml(const QString &bookTitle) const;

private:
    void save() const;
    QString m_file;
    QList<TBookmark> m_items;
};

// "Añadir marcador": its name and an optional note; false when cancelled.
bool EditBookmark(QWidget *parent, TBookmark &mark, const QString &caption);

// "Marcadores": the book's bookmarks, newest first, with their place, note and date; opened,
// renamed, their note edited, removed, or the list exported. All by keyboard.
class TdlgMarcadores final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TdlgMarcadores)

public:
    TdlgMarcadores(TBookmarks &marks, QString bookTitle, QWidget *parent = nullptr);

    QTreeWidget *lstMarcadores;
    QPushButton *btnAbrir, *btnNombre, *btnNota, *btnQuitar, *btnExportar, *btnCerrar;

    // The bookmark chosen to be opened, once the window closed with "Abrir"; -1 otherwise.
    int chosen() const { return m_chosen; }
    // Where the list is exported to, "¿Quitar ...?" and the messages; given by tests.
    Prompts *prompts = &bookPrompts();
    // The name and note dialog; tests replace it.
    std::function<bool(TBookmark &mark, const QString &caption)> edit;

    void btnAbrirClick();
    void btnNombreClick();
    void btnNotaClick();
    void btnQuitarClick();
    void btnExportarClick();

private:
    void fill(int current);
    void editCurrent(const QString &caption);
    int currentIndex() const;

    TBookmarks &m_marks;
    QString m_bookTitle;
    int m_chosen = -1;
};

} // namespace nv::player
