#pragma once

#include <QString>
#include <QStringList>

namespace nv::poster {

// The values a template page's tags stand for.
struct TemplateValues
{
    QString css;     // MUF_CSS: the style sheet's full path
    QString titulo;  // MUF_TITULO
    QString autores; // MUF_AUTORES
    QString path;    // MUF_PATH: the template folder, with its trailing backslash
};

// Expands "<#NAME params>" tags (names without regard to case; parameters accepted and dropped;
// unknown names give nothing); everything else is copied as it is.
QString ExpandTemplateTags(const QString &page, const TemplateValues &values);

// The page as the editor loads it: tags expanded, lines ended with CR LF. It is written, in
// Windows-1252 with numeric references for anything else, to `workFile` (overwritten).
QString RenderTemplate(const QString &page, const TemplateValues &values, const QString &workFile);

// Points every picture of a freshly made poster into the template folder: for each source, in
// document order, the first "SRC=\"<name>" (any case) becomes "SRC=\"<templatePath><name>",
// <name> being the text after the source's last "\" or ":".
QString FixTemplateSources(const QString &html, const QStringList &sources, const QString &templatePath);

// The style list: "<Original de plantilla>" and every entry of the styles folder without its
// extension, sorted as the list shows them.
inline constexpr char16_t kOriginalStyle[] = u"<Original de plantilla>";
QStringList StyleNames(const QString &stylesFolder);
// The style sheet of a row: the template's own for row 0, else <appPath>ESTILOS\<row>.css.
QString StyleSheetFor(int row, const QString &rowText, const QString &appPath, const QString &templateStyle);
// `html` with the first occurrence of `oldCss` (any case) replaced by `newCss`.
QString ReplaceStyleSheet(const QString &html, const QString &oldCss, const QString &newCss);

// Background pictures the thumbnail lists show: these extensions, any letter case.
bool IsListedPicture(const QString &fileName);

} // namespace nv::poster
