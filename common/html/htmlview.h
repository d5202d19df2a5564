#pragma once

#include <QColor>
#include <QPageLayout>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "common/html/printing.h"

#include <deque>
#include <functional>
#include <memory>

class QWebEngineView;

namespace nv::html {
class TZoom;
}
class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace nv::html {

class ContentPage;
class Bridge;

// The HTML view every screen and window uses: local documents through the content scheme,
// link clicks offered to the owner before they are followed, its own history, a vertical
// position the owner can drive, find, copy and printing with header and footer.
class THtmlView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(THtmlView)

public:
    explicit THtmlView(QWidget *parent = nullptr);
    ~THtmlView() override;

    // Files load through this folder's root; links may reach anything below it. By default the
    // folder of the file loaded.
    void setContentRoot(const QString &folder);
    // Loads an HTML file (any letter case, either separator). A missing file raises nv::Error
    // naming it and loads nothing.
    void LoadFromFile(const QString &path);
    void LoadFromString(const QString &html);
    QUrl currentUrl() const;

    // Link clicks: target and URL as written in the document; true when the owner handled it.
    // Unhandled links are followed inside the view and recorded in its history.
    std::function<bool(const QString &target, const QString &url)> onHotSpotClick;
    bool canGoBack() const;
    void GoBack();

    void setDefaultBackground(const QColor &c);
    void setDefaultFontColor(const QColor &c);
    // The font of text that names none.
    void setDefaultFont(const QString &family, int pointSize);
    // The font of preformatted text.
    void setPreformattedFont(const QString &family);
    void setMouseSelection(bool on);
    void setShowScrollBars(bool on);
    void setLinksUnderlined(bool on);
    // The hand over the whole page, not only over links.
    void setHandCursor(bool on);
    // The reader's own style sheet over every page this view shows (screen only), in place.
    void setReaderStyle(const QString &css);

    // Layout: progress(100) when a document (or a jump within it) has been laid out.
    int VScrollBarPosition() const { return m_position; }
    int VScrollBarRange() const { return m_maximum; } // document height minus visible height
    void setVScrollBarPosition(int y);                // clamped to 0..VScrollBarRange()

    // Finds `text` after the caret, selects it and scrolls it into view.
    void FindNext(const QString &text, bool caseSensitive, std::function<void(bool found)> done);
    // Caret to the start, nothing selected: the next find starts at the top.
    void ResetCaret();
    int CaretPos() const { return m_caret; }
    int SelLength() const { return m_selLength; }
    void CopyToClipboard();

    // Prints pages from..to (1-based, clipped to the document) once per copy, each copy its own
    // job; text stays text. The header and footer callbacks draw in pixels of 1/96 inch; the header's
    // band is the top margin, the footer's the bottom one, its origin at the top of that margin.
    // Margins are in centimetres (left, top, right, bottom). `done` gets the number
    // of pages per copy (0 after an error, which the error box has shown). The sink is kept
    // until the job is done.
    struct PrintOptions
    {
        int fromPage = 1;
        int toPage = 9999;
        int copies = 1;
        QMarginsF marginsCm{2.0, 2.0, 2.0, 2.0};
        BandPainter header;
        BandPainter footer;
        // Text printed black whatever its colour (backgrounds stay).
        bool monochrome = false;
    };
    void Print(std::shared_ptr<PrintSink> sink, const PrintOptions &options,
               std::function<void(int pages)> done);
    // Pages of views closed during a print, kept until the engine has finished with them.
    static int abandonedPrints();

    // Runs `script` in the helper's world and waits for the result, at most `timeoutMs`;
    // the one place that waits, guarded against being re-entered.
    QVariant evaluate(const QString &script, int timeoutMs = 5000);

    QWebEngineView *webView() const { return m_view; }
    // The text's size (50-300 %): Ctrl+plus, Ctrl+minus, Ctrl+0 and Ctrl+wheel.
    TZoom *zoom() const { return m_zoom; }

Q_SIGNALS:
    void progress(int percent);
    void scrolled(int position, int maximum);

private:
    friend class Bridge;
    void pageEvent(const QString &kind, const QString &json);
    void runHelper(const QString &call, std::function<void(const QVariant &)> then = {});
    void follow(const QUrl &url);
    void updateMetrics(const QVariant &metrics);
    void applyStyle();
    void startPrint(std::shared_ptr<PrintSink> sink, const PrintOptions &options, std::function<void(int)> done,
                    bool sheetReady = false);
    void nextPrint();

    QWebEngineView *m_view;
    TZoom *m_zoom = nullptr;
    ContentPage *m_page;
    Bridge *m_bridge;
    QString m_rootName;
    QString m_root;
    int m_position = 0;
    int m_maximum = 0;
    int m_caret = 0;
    int m_selLength = 0;
    bool m_selectable = true;
    bool m_evaluating = false;
    QColor m_fontColor;
    bool m_linksUnderlined = true;
    bool m_handCursor = false;
    QString m_readerCss;
    bool m_closing = false;
    std::deque<QString> m_memoryFiles;
    std::deque<std::function<void()>> m_printQueue;
    bool m_printing = false;
};

} // namespace nv::html
