#pragma once

#include "common/platform/gui/prompts.h"

#include <QByteArray>
#include <QString>

class QTextStream;
class QWidget;

namespace nv::poster {

// The HTML with every reference to a file below `from` (any separator, any letter case) that
// `to` holds pointed at `to` instead.
QString ShownFromFolder(const QString &html, const QString &from, const QString &to);

// Where an export is proposed: the user's documents folder (the desktop's, as XDG names it),
// made when it is not there yet, else the home folder.
QString ExportFolder();

// The poster as a one-page vector PDF on an A4 sheet in its orientation (text stays text,
// pictures keep their resolution), stretched over the whole sheet as printing stretches it over
// the paper. Raises an error when the engine cannot lay the poster out.
QByteArray PosterPdf(const QString &html, bool landscape);

// "Muralis --export-pdf POSTER OUT": writes OUT from the poster file and answers the exit code,
// 0 or, on any failure, 1 with the reason in Spanish on `errors` and nothing written. The poster
// file is only read; its charts' pictures go where opening it in the editor puts them.
int ExportPdfCommand(const QString &poster, const QString &out, QTextStream &errors);

// "Exportar a PDF...": asks where, then writes the PDF; failures go to the error box.
void ExportPosterToPdfDialog(QWidget *parent, const QString &html, bool landscape, const QString &posterName,
                             Prompts &prompts = Prompts::system());

} // namespace nv::poster
