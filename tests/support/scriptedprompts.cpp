/*
 * Stands in for the user at every prompt: tests queue answers beforehand, and each prompt records
 * what it was asked and then takes its answer through next(). All kinds share one queue, but each
 * takes only its own. Mismatches are reported as GoogleTest failures without ending the test, and
 * the prompt then acts as cancelled.
 */
#include "tests/support/scriptedprompts.h"

#include <QPrinter>

#include <gtest/gtest.h>

namespace nv::test {

namespace {

// The order must match the alternatives of the Answer variant, whose index() is passed in.
const char *kindOf(std::size_t index)
{
    static const char *const kinds[] = {"a question's answer", "a file", "a colour", "a text", "a printer"};
    return kinds[index];
}

} // namespace

ScriptedPrompts::~ScriptedPrompts()
{
    // Runs at destruction, so the object must die while its test is still running for the failure
    // to count there.
    for (const Answer &a : m_answers)
        ADD_FAILURE() << "an answer no prompt took: " << kindOf(a.index());
}

ScriptedPrompts &ScriptedPrompts::answer(const QString &button)
{
    m_answers.push_back(Button{button});
    return *this;
}

ScriptedPrompts &ScriptedPrompts::answerFile(const QString &path)
{
    m_answers.push_back(File{path});
    return *this;
}

ScriptedPrompts &ScriptedPrompts::answerColor(const QColor &color)
{
    m_answers.push_back(Colour{color});
    return *this;
}

ScriptedPrompts &ScriptedPrompts::answerText(std::optional<QString> text)
{
    m_answers.push_back(Text{std::move(text)});
    return *this;
}

ScriptedPrompts &ScriptedPrompts::answerPrinter(std::shared_ptr<QPrinter> printer)
{
    m_answers.push_back(Printer{std::move(printer)});
    return *this;
}

ScriptedPrompts &ScriptedPrompts::answerAlways(const QString &button)
{
    m_always = button;
    return *this;
}

ScriptedPrompts &ScriptedPrompts::answerTextAlways(std::optional<QString> text)
{
    // Two levels of optional: the outer one says that a standing answer exists, the inner one may
    // be empty, which cancels every text request.
    m_alwaysText = std::move(text);
    return *this;
}

template <typename T>
std::optional<T> ScriptedPrompts::next(const QString &what)
{
    // Each kind in its own order: a question's answers apart from the files chosen.
    for (auto it = m_answers.begin(); it != m_answers.end(); ++it)
        if (std::holds_alternative<T>(*it)) {
            // Copied out first, because erase() invalidates the iterator.
            T answer = std::get<T>(*it);
            m_answers.erase(it);
            return answer;
        }
    // The standing answer comes after the queue and is not used up. An empty string means there is
    // none.
    if constexpr (std::is_same_v<T, Button>)
        if (!m_always.isEmpty())
            return Button{m_always};
    if constexpr (std::is_same_v<T, Text>)
        if (m_alwaysText)
            return Text{*m_alwaysText};
    ADD_FAILURE() << "an unexpected prompt: " << qPrintable(what);
    return std::nullopt;
}

int ScriptedPrompts::ask(QWidget *, const Question &q)
{
    asked << q;
    // Without a cancel index the last button serves: with three buttons, index 2.
    const int cancel = q.cancel >= 0 ? q.cancel : int(q.buttons.size()) - 1;
    // With at most one button there is nothing to choose, so no answer is taken.
    if (q.buttons.size() <= 1) {
        notices << q.text;
        captionedNotices << q.caption + QStringLiteral(": ") + q.text;
        return 0;
    }
    questions << q.text;
    // Called before the answer is looked up, so the callback can still queue one.
    if (whileAsking)
        whileAsking(q);
    const std::optional<Button> b = next<Button>(q.text);
    if (!b)
        return cancel;
    const int index = int(q.buttons.indexOf(b->text));
    if (index < 0) {
        ADD_FAILURE() << "no button " << qPrintable(b->text) << " in: " << qPrintable(q.text) << " ("
                      << qPrintable(q.buttons.join(QStringLiteral(", "))) << ")";
        return cancel;
    }
    return index;
}

QString ScriptedPrompts::file(QWidget *, const FileQuestion &q)
{
    files << q;
    const std::optional<File> f = next<File>(QStringLiteral("file: ") + q.caption);
    // A scripted empty path and a missing answer look alike to the caller; only the latter fails
    // the test.
    return f ? f->path : QString();
}

QColor ScriptedPrompts::color(QWidget *, const QColor &initial)
{
    colorsOffered << initial;
    const std::optional<Colour> c = next<Colour>(QStringLiteral("colour"));
    return c ? c->color : QColor();
}

std::optional<QString> ScriptedPrompts::text(QWidget *, const TextQuestion &q)
{
    texts << q;
    labels << q.label;
    const std::optional<Text> t = next<Text>(QStringLiteral("text: ") + q.label);
    return t ? t->text : std::nullopt;
}

std::shared_ptr<QPrinter> ScriptedPrompts::printer(QWidget *, const PrintQuestion &q)
{
    printers << q;
    const std::optional<Printer> p = next<Printer>(QStringLiteral("printer"));
    return p ? p->printer : nullptr;
}

} // namespace nv::test
