#include "poster/core/gui/zoombox.h"

#include "common/html/zoom.h"
#include "poster/core/gui/htmleditor.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <cmath>

namespace nv::poster {
namespace {

const QString kFit = QStringLiteral("Ajustar");

} // namespace

TZoomBox::TZoomBox(THtmlEditor *editor, QWidget *parent)
    : QComboBox(parent), m_editor(editor), m_zoom(new html::TZoom(editor->view(), 25, 400, editor))
{
    setObjectName(QStringLiteral("cmbZoom"));
    setAccessibleName(QStringLiteral("Zoom"));
    setToolTip(QStringLiteral(u"Zoom del área de edición (Ctrl+rueda, Ctrl++, Ctrl+-, Ctrl+0)"));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    for (int p : {25, 50, 75, 100, 125, 150, 200, 300, 400})
        addItem(QStringLiteral("%1 %").arg(p));
    addItem(kFit);
    setMinimumContentsLength(8);
    showPercent(100);
    connect(this, &QComboBox::textActivated, this, &TZoomBox::choose);
    // A value typed and confirmed (an editable box without insertion reports no choice for it).
    connect(lineEdit(), &QLineEdit::returnPressed, this, [this] { choose(currentText()); });
    connect(m_zoom, &html::TZoom::changed, this, &TZoomBox::showPercent);
}

void TZoomBox::showPercent(int percent)
{
    const QSignalBlocker block(this);
    setEditText(QStringLiteral("%1 %").arg(percent));
}

void TZoomBox::choose(const QString &text)
{
    if (text == kFit) {
        fit();
        return;
    }
    static const QRegularExpression number(QStringLiteral(R"(^\s*(\d{1,4})\s*%?\s*$)"));
    const QRegularExpressionMatch m = number.match(text);
    if (m.hasMatch())
        m_zoom->setPercent(m.captured(1).toInt());
    showPercent(m_zoom->percent()); // a clamped or refused value shows what holds
    m_editor->view()->setFocus();
}

void TZoomBox::fit()
{
    // The page's size at 100 %, in the document's own pixels, against the area's.
    QWebEngineView *view = m_editor->view();
    // Down to the bottom of the body's last content with its margin (the document and the body
    // may be stretched to the area), and the width where it runs past the area (a page that
    // flows takes any width).
    view->page()->runJavaScript(
        QStringLiteral("(function(){ const b = document.body, s = getComputedStyle(b); let bottom = 0;"
                       " for (const c of b.children) bottom = Math.max(bottom, c.getBoundingClientRect().bottom);"
                       " const w = document.documentElement.scrollWidth > innerWidth + 1 ? document.documentElement.scrollWidth : 0;"
                       " return [w, bottom + scrollY + parseFloat(s.marginBottom) + parseFloat(s.paddingBottom)]; })()"),
        QWebEngineScript::ApplicationWorld, [this, view](const QVariant &v) {
            const QVariantList size = v.toList();
            if (size.size() != 2)
                return;
            const double factor = view->zoomFactor();
            // A poster shown on its page: that page, whatever runs past it.
            const QSize page = m_editor->pageSize();
            const double width = (page.isValid() ? page.width() + 2 : size.at(0).toDouble()) * factor;
            const double height = (page.isValid() ? page.height() + 2 : size.at(1).toDouble()) * factor;
            if (height <= 0)
                return;
            // In the area's pixels; a little margin keeps the scroll bars away.
            double fits = (view->height() - 4) / height;
            if (width > 0)
                fits = std::min(fits, (view->width() - 4) / width);
            m_zoom->setPercent(int(std::floor(fits * factor * 100)));
            showPercent(m_zoom->percent());
        });
}

} // namespace nv::poster
