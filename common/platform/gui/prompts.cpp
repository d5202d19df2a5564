/*
 * Puts questions to the user through Qt's modal dialogs and turns each outcome into the plain
 * value a Prompts caller expects. The short forms build a Question and go through the virtual ask,
 * so a substitute Prompts receives them too. An answer is a position in the Question's button
 * list, and yesNo and yesNoCancel decode it by that order. Cancelling yields an empty, invalid or
 * null value, except in ask, which returns the index of the cancel answer.
 */
#include "common/platform/gui/prompts.h"

#include "common/platform/gui/application.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace nv {

namespace {

QMessageBox::Icon iconOf(Question::Tone tone)
{
    switch (tone) {
    case Question::Tone::Information:
        return QMessageBox::Information;
    case Question::Tone::Question:
        return QMessageBox::Question;
    case Question::Tone::Critical:
        return QMessageBox::Critical;
    case Question::Tone::Warning:
        break;
    }
    // Warning ends here, as does a value outside the enumeration.
    return QMessageBox::Warning;
}

class SystemPrompts final : public Prompts
{
public:
    int ask(QWidget *parent, const Question &q) override
    {
        QMessageBox box(iconOf(q.tone), q.caption.isEmpty() ? Application::title() : q.caption, q.text,
                        QMessageBox::NoButton, parent);
        // Filled in the order of q.buttons, so a position in this list is the answer to return.
        QList<QPushButton *> buttons;
        for (const QString &b : q.buttons)
            buttons << box.addButton(b, buttons.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        // With three buttons and cancel at -1 this gives 2; with no buttons it gives -1.
        const int cancel = q.cancel >= 0 ? q.cancel : int(buttons.size()) - 1;
        if (!buttons.isEmpty()) {
            box.setDefaultButton(buttons.value(q.preferred, buttons.first()));
            box.setEscapeButton(buttons.value(cancel));
        }
        box.exec();
        // No clicked button, or one that is not in the list, gives -1 and so falls back to the
        // cancel answer.
        const int chosen = int(buttons.indexOf(qobject_cast<QPushButton *>(box.clickedButton())));
        return chosen >= 0 ? chosen : cancel;
    }

    QString file(QWidget *parent, const FileQuestion &q) override
    {
        QFileDialog d(parent, q.caption, q.proposed);
        d.setNameFilters(q.filters);
        d.setDefaultSuffix(q.defaultSuffix);
        d.setAcceptMode(q.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        d.setFileMode(q.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (q.save && !q.proposed.isEmpty() && !QFileInfo(q.proposed).isDir())
            d.selectFile(q.proposed);
        return d.exec() == QDialog::Accepted ? d.selectedFiles().value(0) : QString();
    }

    QColor color(QWidget *parent, const QColor &initial) override
    {
        QColorDialog d(initial, parent);
        // Qt shares the custom colours among all colour dialogs of the program, so they are set
        // back to white before each run.
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, Qt::white);
        return d.exec() == QDialog::Accepted ? d.selectedColor() : QColor();
    }

    std::optional<QString> text(QWidget *parent, const TextQuestion &q) override
    {
        QInputDialog d(parent);
        d.setWindowTitle(q.caption.isEmpty() ? Application::title() : q.caption);
        d.setLabelText(q.label);
        d.setTextValue(q.initial);
        d.setTextEchoMode(q.password ? QLineEdit::Password : QLineEdit::Normal);
        d.setOkButtonText(QStringLiteral("Aceptar"));
        d.setCancelButtonText(QStringLiteral("Cancelar"));
        // An accepted empty line is an answer too; only the optional tells it from cancelling.
        if (d.exec() != QDialog::Accepted)
            return std::nullopt;
        return d.textValue();
    }

    std::shared_ptr<QPrinter> printer(QWidget *parent, const PrintQuestion &q) override
    {
        // A printer passed in is set up in place: its page range, and collation if requested,
        // change even when the dialog is then cancelled.
        std::shared_ptr<QPrinter> printer = q.printer ? q.printer : std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setFromTo(q.minPage, q.maxPage);
        if (q.collate)
            printer->setCollateCopies(true);
        QPrintDialog dialog(printer.get(), parent);
        dialog.setMinMax(q.minPage, q.maxPage);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        return dialog.exec() == QDialog::Accepted ? printer : nullptr;
    }
};

} // namespace

void Prompts::tell(QWidget *parent, const QString &text, const QString &caption, Question::Tone tone)
{
    ask(parent, Question{text, caption, {QStringLiteral("Aceptar")}, tone});
}

bool Prompts::yesNo(QWidget *parent, const QString &text, const QString &caption)
{
    // "Sí" is answer 0. Esc gives the last button, "No", and so counts as a refusal.
    return ask(parent, Question{text, caption, {QStringLiteral(u"Sí"), QStringLiteral("No")},
                                Question::Tone::Question}) == 0;
}

Prompts::Answer Prompts::yesNoCancel(QWidget *parent, const QString &text, const QString &caption)
{
    const int a = ask(parent, Question{text, caption,
                                       {QStringLiteral(u"Sí"), QStringLiteral("No"), QStringLiteral("Cancelar")},
                                       Question::Tone::Warning});
    // Esc gives 2, and whatever is neither 0 nor 1 counts as Cancel.
    return a == 0 ? Answer::Yes : a == 1 ? Answer::No : Answer::Cancel;
}

Prompts &Prompts::system()
{
    static SystemPrompts prompts;
    return prompts;
}

} // namespace nv
