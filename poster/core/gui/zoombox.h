#pragma once

#include <QComboBox>

namespace nv::html {
class TZoom;
}

namespace nv::poster {

class THtmlEditor;

// The status bar's zoom of the editing area ("100 %"): 25-400 %, typed or chosen, and "Ajustar"
// (the whole poster page in view). Ctrl+wheel, Ctrl+plus, Ctrl+minus and Ctrl+0 in the editing
// area too. Only the view changes: nothing of it reaches the poster.
class TZoomBox final : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZoomBox)

public:
    TZoomBox(THtmlEditor *editor, QWidget *parent = nullptr);

    html::TZoom *zoom() const { return m_zoom; }
    // The zoom at which the whole page fits the editing area.
    void fit();

private:
    void choose(const QString &text);
    void showPercent(int percent);

    THtmlEditor *m_editor;
    html::TZoom *m_zoom;
};

} // namespace nv::poster
