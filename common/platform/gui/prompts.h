#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QPrinter;
class QWidget;

namespace nv {

// A question or a notice: its text, the box's caption and the answers offered, in order. A
// notice has one answer.
struct Question
{
    enum class Tone { Information, Warning, Question, Critical };
    QString text;
    QString caption; // empty: the program's title
    QStringList buttons;
    Tone tone = Tone::Warning;
    int cancel = -1; // the answer Esc or closing the box gives; -1: the last
    int preferred = 0; // the default answer, which Return gives
};

// Where to read or write a file.
struct FileQuestion
{
    QString caption;
    QString proposed;   // the folder or file the dialog starts at
    QStringList filters; // "Archivos Muralis (.muf) (*.muf)", ...
    QString defaultSuffix;
    bool save = false; // a file to write (the dialog asks before overwriting one)
};

// A line of text, or a password.
struct TextQuestion
{
    QString caption;
    QString label;
    QString initial;
    bool password = false;
};

// A printer and its choices: the pages from minPage to maxPage, all of them chosen at first.
struct PrintQuestion
{
    int minPage = 1;
    int maxPage = 1;
    bool collate = false;
    std::shared_ptr<QPrinter> printer; // the one to set up; null: a new one at high resolution
};

// Every question the programs put to the user and every notice they show, and the dialogs that
// choose a file, a colour, a text or a printer: one service the windows are given (tests give a
// scripted one that fails on a question it was not told of).
class Prompts
{
public:
    virtual ~Prompts() = default;

    // The index of the answer in q.buttons.
    virtual int ask(QWidget *parent, const Question &q) = 0;
    // Empty when cancelled.
    virtual QString file(QWidget *parent, const FileQuestion &q) = 0;
    // Invalid when cancelled.
    virtual QColor color(QWidget *parent, const QColor &initial) = 0;
    // Nothing when cancelled.
    virtual std::optional<QString> text(QWidget *parent, const TextQuestion &q) = 0;
    // Null when cancelled.
    virtual std::shared_ptr<QPrinter> printer(QWidget *parent, const PrintQuestion &q) = 0;

    // A notice the user only acknowledges ("Aceptar").
    void tell(QWidget *parent, const QString &text, const QString &caption = {},
              Question::Tone tone = Question::Tone::Warning);
    // "Sí" or "No": whether "Sí".
    bool yesNo(QWidget *parent, const QString &text, const QString &caption = {});
    enum class Answer { Yes, No, Cancel };
    // "Sí", "No" or "Cancelar".
    Answer yesNoCancel(QWidget *parent, const QString &text, const QString &caption = {});

    // The desktop's boxes and dialogs.
    static Prompts &system();
};

} // namespace nv
