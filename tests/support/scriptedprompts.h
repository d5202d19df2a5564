#pragma once

#include "common/platform/gui/prompts.h"

#include <QList>

#include <deque>
#include <functional>
#include <variant>

namespace nv::test {

// The prompts a test scripts. A notice is recorded; a question takes the next answer given for
// questions (the text of the button to press), a file, colour, text or printer request the next
// of its kind. Asked with no answer of its kind left, the test fails and the prompt is cancelled;
// answers left unused fail the test too.
class ScriptedPrompts final : public Prompts
{
public:
    ScriptedPrompts() = default;
    ~ScriptedPrompts() override;
    Q_DISABLE_COPY_MOVE(ScriptedPrompts)

    ScriptedPrompts &answer(const QString &button);
    ScriptedPrompts &answerFile(const QString &path); // empty: cancelled
    ScriptedPrompts &answerColor(const QColor &color); // invalid: cancelled
    ScriptedPrompts &answerText(std::optional<QString> text);
    ScriptedPrompts &answerPrinter(std::shared_ptr<QPrinter> printer); // null: cancelled
    // Every question from now on gets this answer when no other is left; every text request this.
    ScriptedPrompts &answerAlways(const QString &button);
    ScriptedPrompts &answerTextAlways(std::optional<QString> text);
    // Runs while a question is on screen, before it is answered (the window under it is live).
    std::function<void(const Question &)> whileAsking;

    QStringList notices;   // the notices' texts, in order
    QStringList captionedNotices; // the same, each as "caption: text"
    QStringList questions; // the questions' texts, in order
    QList<Question> asked; // both, whole
    QList<FileQuestion> files;
    QList<QColor> colorsOffered;
    QList<TextQuestion> texts;
    QStringList labels; // the text requests' labels
    QList<PrintQuestion> printers;

    int ask(QWidget *parent, const Question &q) override;
    QString file(QWidget *parent, const FileQuestion &q) override;
    QColor color(QWidget *parent, const QColor &initial) override;
    std::optional<QString> text(QWidget *parent, const TextQuestion &q) override;
    std::shared_ptr<QPrinter> printer(QWidget *parent, const PrintQuestion &q) override;

private:
    struct Button
    {
        QString text;
    };
    struct File
    {
        QString path;
    };
    struct Colour
    {
        QColor color;
    };
    struct Text
    {
        std::optional<QString> text;
    };
    struct Printer
    {
        std::shared_ptr<QPrinter> printer;
    };
    using Answer = std::variant<Button, File, Colour, Text, Printer>;
    template <typename T>
    std::optional<T> next(const QString &what);
    std::deque<Answer> m_answers;
    QString m_always;
    std::optional<std::optional<QString>> m_alwaysText;
};

} // namespace nv::test
