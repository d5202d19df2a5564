/*
 * Decides, from the content of each question, whether a dialog of the book or the system's prompts
 * put it to the reader. Callers share one object and get back the position of the chosen button,
 * whichever dialog was shown.
 */
#include "player/viewers/bookprompts.h"

#include "player/viewers/dialogs.h"

namespace nv::player {

namespace {

class BookPrompts final : public Prompts
{
public:
    int ask(QWidget *parent, const Question &q) override
    {
        // With at most one button there is nothing to choose: however the message is closed, the
        // answer is 0.
        if (q.buttons.size() <= 1 && q.caption.isEmpty()) {
            MostrarMensaje(q.text);
            return 0;
        }
        const Question print = slidePrintQuestion();
        // Recognised by caption and buttons; the text is not compared.
        if (q.caption == print.caption && q.buttons == print.buttons) {
            const int r = PreguntarImpresion(); // its own text and buttons, as the question has them
            // Dialog codes become button positions: 1 gives 0, 2 gives 1, and a cancel (0) gives
            // 2, the third button.
            return r == TdlgPregunta::CurrentSlide ? 0 : r == TdlgPregunta::WholeSeries ? 1 : 2;
        }
        return Prompts::system().ask(parent, q);
    }
    QString file(QWidget *parent, const FileQuestion &q) override { return Prompts::system().file(parent, q); }
    QColor color(QWidget *parent, const QColor &initial) override { return Prompts::system().color(parent, initial); }
    std::optional<QString> text(QWidget *parent, const TextQuestion &q) override
    {
        return Prompts::system().text(parent, q);
    }
    std::shared_ptr<QPrinter> printer(QWidget *parent, const PrintQuestion &q) override
    {
        return askPrinter(parent, q.minPage, q.maxPage, q.collate);
    }
};

} // namespace

Prompts &bookPrompts()
{
    static BookPrompts prompts;
    return prompts;
}

} // namespace nv::player
