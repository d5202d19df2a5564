/*
 * Wraps a web engine page in design mode as a Qt widget and turns editing operations into
 * JavaScript calls on the page's helper object, __ed. A document enters through startLoad(), which
 * marks the editor busy and numbers the load; the helper's "loaded" report, passed by EditorBridge
 * to pageEvent(), ends that wait. Operations go through call(), which runs an event loop until the
 * page answers and by default stores the state the answer carries, so the const queries read
 * m_state without asking the page. While a load runs, hasDocument() is false and operations have
 * no effect on the page, so code that sets a document must run waitUntilLoaded() before it edits
 * or reads it.
 */
#include "poster/core/gui/htmleditor.h"

#include "poster/core/gui/spelling.h"

#include "common/platform/eventwait.h"
#include "common/html/contentscheme.h"
#include "common/html/webprofile.h"
#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/platform/paths.h"
#include "common/text/codepage.h"
#include "poster/core/apppath.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QJsonDocument>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

// Resources of a static library are registered by hand.
static void initEditorResources()
{
    // Q_INIT_RESOURCE declares an external function and so cannot be used inside a namespace,
    // which is why this helper stands outside nv::poster.
    Q_INIT_RESOURCE(editor);
}

namespace nv::poster {

// The editing page: the document's own scripts are off, and nothing but the editor's own loads
// navigates it.
class EditorPage final : public html::ContentPage
{
    Q_OBJECT
public:
    using ContentPage::ContentPage;

protected:
    // The type of navigation alone decides here: link clicks, form submissions and history moves
    // are refused in subframes as well as in the main frame. Loads and reloads started by the
    // editor are of other types and go on to the base class for its own decision.
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted ||
            type == NavigationTypeBackForward)
            return false;
        return ContentPage::acceptNavigationRequest(url, type, isMainFrame);
    }
};

// What the page's helper calls.
class EditorBridge final : public QObject
{
    Q_OBJECT
public:
    explicit EditorBridge(THtmlEditor *editor) : QObject(editor), m_editor(editor) {}
    // Handled from the event loop, not inside the channel's message: handlers wait for the page.
    Q_INVOKABLE void pageEvent(const QString &kind, const QString &json)
    {
        // The strings are copied into the lambda because the references end with this call. The
        // editor is also the context object, so Qt drops a queued call whose editor is destroyed
        // before the event loop reaches it.
        QMetaObject::invokeMethod(
            m_editor, [editor = m_editor, kind, json] { editor->pageEvent(kind, json); }, Qt::QueuedConnection);
    }

private:
    QPointer<THtmlEditor> m_editor;
};

namespace {

// Only ever incremented, so the roots "ed1", "ed2" and so on are not reused within a process and
// each editor's entries in the shared scheme handler stay apart.
int g_editors = 0;

// Writes a value as a JavaScript literal that can be pasted into an expression. A JSON document
// holds an array or an object at its top, so the value is wrapped in a list and the two brackets
// are cut off again: the text a"b becomes ["a\"b"] and then "a\"b". An invalid QVariant comes out
// as null.
QString json(const QVariant &v)
{
    const QByteArray wrapped = QJsonDocument::fromVariant(QVariantList{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// Gives "794x1123" for a page of 794 by 1123 pixels. An empty or invalid size gives an empty
// string, which stands for no page.
QString pageText(const QSize &size)
{
    return size.isValid() && !size.isEmpty() ? QStringLiteral("%1x%2").arg(size.width()).arg(size.height()) : QString();
}

// Edits the choice in place and returns true on acceptance; a cancelled dialog leaves it
// untouched.
bool defaultFontDialog(THtmlEditor::FontChoice &font, QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Fuente"));
    auto *family = new QFontComboBox(&dialog);
    family->setCurrentFont(QFont(font.family));
    auto *size = new QDoubleSpinBox(&dialog);
    size->setRange(4, 200);
    size->setDecimals(1);
    size->setSuffix(QStringLiteral(" pt"));
    size->setValue(font.sizePt > 0 ? font.sizePt : 12);
    auto *color = new QPushButton(QStringLiteral("Color..."), &dialog);
    QColor chosen = font.color.isValid() ? font.color : QColor(Qt::black);
    // Captures the chosen colour by reference, so the same lambda repaints the button after each
    // new choice. The caption turns white on colours with a lightness below 128 to stay readable.
    auto paint = [color, &chosen] {
        color->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }")
                                 .arg(chosen.name(), chosen.lightness() < 128 ? u"white" : u"black"));
    };
    paint();
    QObject::connect(color, &QPushButton::clicked, &dialog, [&] {
        const QColor c = QColorDialog::getColor(chosen, &dialog, QStringLiteral("Color del texto"));
        // QColorDialog returns an invalid colour when it is cancelled, and the earlier choice then
        // stands.
        if (c.isValid()) {
            chosen = c;
            paint();
        }
    });
    auto *bold = new QCheckBox(QStringLiteral("Negrita"), &dialog);
    auto *italic = new QCheckBox(QStringLiteral("Cursiva"), &dialog);
    auto *underline = new QCheckBox(QStringLiteral("Subrayado"), &dialog);
    bold->setChecked(font.bold);
    italic->setChecked(font.italic);
    underline->setChecked(font.underline);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Fuente:"), family);
    form->addRow(QStringLiteral(u"Tamaño:"), size);
    form->addRow(QStringLiteral("Color:"), color);
    form->addRow(QString(), bold);
    form->addRow(QString(), italic);
    form->addRow(QString(), underline);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // What the controls show may differ from the text's own (a stand-in family for one this
    // machine lacks, black for no colour): only what the user changes goes back.
    const QString shownFamily = family->currentFont().family();
    // Read back from the spin box and not from the choice, because the box rounds to one decimal
    // and limits to its range. A text of 13 px is 9.75 pt and cannot be shown exactly; comparing
    // with the figure shown keeps 9.75 when the user leaves the field alone.
    const double shownSize = size->value();
    const QColor shownColor = chosen;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (family->currentFont().family() != shownFamily)
        font.family = family->currentFont().family();
    if (size->value() != shownSize)
        font.sizePt = size->value();
    if (chosen != shownColor)
        font.color = chosen;
    // The check boxes show the three styles exactly, so they can be copied back without comparing.
    font.bold = bold->isChecked();
    font.italic = italic->isChecked();
    font.underline = underline->isChecked();
    return true;
}

} // namespace

namespace {

// The editors' profile, the engine told first where the spelling dictionaries are.
QWebEngineProfile *spellingProfile()
{
    // The initialiser of a local static runs once per process, so prepare() is called for the
    // first editor only, and before that editor asks for the shared profile.
    static const bool prepared = (TSpelling::prepare(), true);
    Q_UNUSED(prepared)
    return html::ContentProfile::shared().profile();
}

} // namespace

// Members are initialised in the order the header declares them, and the page takes the view as
// its parent, so m_view must stay declared before m_page.
THtmlEditor::THtmlEditor(QWidget *parent)
    : QWidget(parent), m_view(new QWebEngineView(this)),
      m_page(new EditorPage(spellingProfile(), m_view)),
      m_bridge(new EditorBridge(this)), m_root(QStringLiteral("ed%1").arg(++g_editors))
{
    // Must come before the helper script is read from :/nvposter/editor.js further down, which is
    // one of these resources.
    initEditorResources();
    setObjectName(QStringLiteral("editor"));
    // Local pictures by their paths (only pictures: the document may come from anyone), style
    // sheets and pages of the installation and the document loaded; the document itself is
    // served from memory.
    html::ContentProfile::shared().scheme().setPictureRoot(
        m_root, QStringLiteral("/"), [self = QPointer<THtmlEditor>(this)](const QString &real) {
            // The scheme handler is shared and can outlive this editor, hence the QPointer: once
            // the editor is gone, only installation files pass. The document's file is matched by
            // exact comparison with the canonical path that LoadDocument() stored.
            return IsInstallationFile(real) || (self && real == self->m_documentFile);
        });
    // This switches off scripts of the document's own world only. The helper, the web channel and
    // runJavaScript() work in the application world, which the setting does not affect.
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    m_page->scripts().insert(html::ContentProfile::helperScript(
        QStringLiteral("nv-editor"), QStringLiteral(":/nvposter/editor.js"), false));
    auto *channel = new QWebChannel(m_page);
    channel->registerObject(QStringLiteral("nvEditor"), m_bridge);
    // The channel lives in the application world, so nvEditor is not visible to the document's own
    // world.
    m_page->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
    m_view->setPage(m_page);
    // The engine's request (right button, menu key) shows our menu, with its spelling suggestions.
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (!m_browse)
            ShowContextMenu(pos.x(), pos.y());
    });
    TSpelling::instance().attach(m_page->profile());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    fontDialog = [this](FontChoice &f) { return defaultFontDialog(f, this); };
    // Only a failure is handled here. Success is left to the helper's "loaded" report, because the
    // engine's signal does not say that the helper is ready. m_hasDocument is cleared before
    // settle() so that whoever waits for settled() reads the failure.
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok && m_busy) {
            m_hasDocument = false;
            settle();
            Q_EMIT OnDisplayChanged();
        }
    });
    SetDocumentHtml(QStringLiteral("<html><body></body></html>"));
}

void THtmlEditor::setPictureSubstitute(std::function<QString(const QString &)> substitute)
{
    html::ContentProfile::shared().scheme().setPictureSubstitute(m_root, std::move(substitute));
}

THtmlEditor::~THtmlEditor()
{
    // The shared handler would otherwise keep the last document's text after the editor is gone.
    if (!m_memoryName.isEmpty())
        html::ContentProfile::shared().scheme().removeMemoryFile(m_root, m_memoryName);
}

// Common start of every new address. m_hasDocument is set at once, but hasDocument() also requires
// that the editor is not busy, so operations stay off until settle(). Clearing m_state keeps the
// queries from answering for the previous document.
void THtmlEditor::startLoad(const QUrl &url)
{
    m_busy = true;
    m_hasDocument = true;
    m_state.clear();
    const int load = ++m_loads;
    QPointer<THtmlEditor> self(this);
    // The timer is never cancelled; it recognises its own load by number. If load 4 has begun when
    // the timer of load 3 fires, m_loads is 4 and nothing happens. Timeout is read here, so a new
    // value counts from the next load.
    QTimer::singleShot(Timeout * 1000, this, [self, load] {
        if (!self || self->m_loads != load || !self->m_busy)
            return;
        // The flag is cleared before settle() wakes the waiters, and the message comes last so
        // that they are told before the box opens.
        self->m_page->triggerAction(QWebEnginePage::Stop);
        self->m_hasDocument = false;
        self->settle();
        showErrorBox(QStringLiteral(u"El documento no terminó de cargarse en %1 segundos").arg(self->Timeout));
    });
    // The load's number travels with it, so a late report of an earlier document is known.
    QUrl numbered = url;
    // The modes travel in the address too, so the page can start in them. Load 3 in edit mode with
    // borders and a page of 794 by 1123 gives nvload=3&browse=0&borders=1&page=794x1123.
    numbered.setQuery(QStringLiteral("nvload=%1&browse=%2&borders=%3&page=%4")
                          .arg(load)
                          .arg(m_browse ? 1 : 0)
                          .arg(m_borders ? 1 : 0)
                          .arg(pageText(m_pageSize)));
    // The address already carries the current size; only a change made from here on has to be sent
    // again after loading.
    m_pageChanged = false;
    m_page->load(numbered);
}

void THtmlEditor::SetDocumentHtml(const QString &html)
{
    html::ContentSchemeHandler &scheme = html::ContentProfile::shared().scheme();
    if (!m_memoryName.isEmpty())
        scheme.removeMemoryFile(m_root, m_memoryName);
    // Uses the number startLoad() is about to assign: with m_loads at 0 the first document is
    // __nveditor/1.htm and becomes load 1. A fresh name for each text keeps the engine from
    // showing a cached earlier one.
    m_memoryName = QStringLiteral("__nveditor/%1.htm").arg(m_loads + 1);
    // The text must be registered before startLoad(), since the engine asks the handler for it by
    // this name.
    scheme.setMemoryFile(m_root, m_memoryName, codepage::toAsciiHtml(html));
    startLoad(html::contentUrl(m_root, m_memoryName));
}

void THtmlEditor::LoadDocument(const QString &file)
{
    const QString native = paths::resolve(file);
    // The check comes before any member changes, so a missing file throws and leaves the current
    // document as it was.
    if (!QFileInfo(native).isFile())
        throw Error(QStringLiteral(u"No se encuentra el documento %1").arg(file));
    // Stored before the load starts, because the permission callback set in the constructor
    // compares against it. The address below uses the absolute path instead, with symbolic links
    // unresolved, so relative names are looked up beside the file as it was asked for.
    m_documentFile = QFileInfo(native).canonicalFilePath();
    startLoad(html::contentUrl(m_root, QFileInfo(native).absoluteFilePath()));
}

// Ends a load, whether it succeeded or not. m_busy is cleared before the signal so that slots
// already see the final hasDocument(); a failing caller must clear m_hasDocument first.
void THtmlEditor::settle()
{
    m_busy = false;
    Q_EMIT settled();
}

// Returns at once when nothing is loading. Otherwise it runs an event loop until settled(), so
// timers, input and other slots can run before it returns.
bool THtmlEditor::waitUntilLoaded()
{
    if (!m_busy)
        return m_hasDocument;
    EventWait wait;
    wait.endOn(this, &THtmlEditor::settled);
    wait.run();
    return m_hasDocument;
}

void THtmlEditor::pageEvent(const QString &kind, const QString &payload)
{
    const QVariantMap data = QJsonDocument::fromJson(payload.toUtf8()).toVariant().toMap();
    if (kind == u"loaded") {
        // Drops a report that belongs to another load, such as load 3 reporting when m_loads is
        // already 4, and a second report for a load that has settled.
        if (!m_busy || data.value(QStringLiteral("load")).toString() != QString::number(m_loads))
            return;
        // Has to precede the calls below, because call() does nothing while the editor is busy.
        settle();
        takeState(data);
        // Modes belong to the editor, not to one document: one changed while it loaded is applied now.
        if (m_pageChanged) {
            m_pageChanged = false;
            call(QStringLiteral("__ed.setPage('%1')").arg(pageText(m_pageSize)), false);
        }
        // The report echoes the browse mode the page started with, so a change made during loading
        // shows as a difference. Borders are not compared in this way and need their own flag.
        // Both modes are then sent together.
        if (data.value(QStringLiteral("browse")).toBool() != m_browse || m_bordersChanged) {
            m_bordersChanged = false;
            call(QStringLiteral("(__ed.setBrowse(%1), __ed.setBorders(%2))")
                     .arg(m_browse ? u"true" : u"false", m_borders ? u"true" : u"false"));
        }
        // OnCreate is emitted once in the editor's life, after the first successful load and ahead
        // of that load's OnDisplayChanged.
        if (!m_created) {
            m_created = true;
            Q_EMIT OnCreate();
        }
        Q_EMIT OnDisplayChanged();
    } else if (kind == u"display") {
        // Until the new document has reported, such a message may come from the one being left,
        // and its state must not fill the cleared m_state.
        if (m_busy)
            return;
        takeState(data);
        Q_EMIT OnDisplayChanged();
    } else if (kind == u"mousedown") {
        // The page counts buttons 0 left, 1 middle, 2 right.
        static constexpr int kButtons[] = {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton};
        // A number outside 0 to 2, such as 3 for a mouse's back button, is passed on as 0, which
        // is Qt::NoButton.
        const int button = data.value(QStringLiteral("button")).toInt();
        Q_EMIT OnMouseDown(data.value(QStringLiteral("x")).toInt(), data.value(QStringLiteral("y")).toInt(),
                           button >= 0 && button < 3 ? kButtons[button] : 0);
    } else if (kind == u"stylesheet") {
        Q_EMIT OnStyleSheetChanged(data.value(QStringLiteral("from")).toString(), data.value(QStringLiteral("to")).toString());
    } else if (kind == u"dblclick") {
        Q_EMIT OnDblClick();
    } else if (kind == u"error") {
        if (qEnvironmentVariableIsSet("NV_WEB_CONSOLE"))
            qWarning("editor: %s", qPrintable(data.value(QStringLiteral("message")).toString()));
    }
}

// Replaces the whole state and does not merge. An empty map is ignored, so a call that got no
// answer leaves the last known state in place.
void THtmlEditor::takeState(const QVariantMap &state)
{
    if (!state.isEmpty())
        m_state = state;
}

// Runs one JavaScript expression in the page and returns its value. The expression is pasted in as
// it stands, so it must be a single expression and text arguments must go through json() first.
// With refresh, the page's state is fetched in the same round trip and stored before returning.
// Because an event loop runs meanwhile, other slots may run before this returns.
QVariant THtmlEditor::call(const QString &expression, bool refresh)
{
    if (!hasDocument())
        return QVariant();
    // The one place that waits for the page; re-entering it would nest event loops.
    EventWait wait(&m_calling, QStringLiteral("El editor"));
    // The expression is evaluated before state(), so the state already shows its effect. For
    // __ed.moveCaret(2) the answer is an object with r, the call's result, and s, the new state.
    // The answer is null when the helper is absent.
    const QString script = refresh
        ? QStringLiteral("(function(){ if (!window.__ed) return null; const r = (%1);"
                         " return { r: r, s: window.__ed.state() }; })()").arg(expression)
        : QStringLiteral("(function(){ if (!window.__ed) return null; return { r: (%1) }; })()").arg(expression);
    QVariant result;
    bool answered = false;
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld, wait.finishing([&](const QVariant &v) {
        result = v;
        answered = true;
    }));
    // A page that starts another document never answers for the one it leaves.
    wait.endOn(m_page, &QWebEnginePage::loadStarted);
    wait.run(10000);
    if (!answered && qEnvironmentVariableIsSet("NV_WEB_CONSOLE"))
        qWarning("editor: no answer to %s", qPrintable(expression.left(60)));
    // Without an answer the map is empty: the old state is kept and the caller receives an invalid
    // QVariant, which reads as false, an empty string or an empty list.
    const QVariantMap answer = result.toMap();
    if (refresh)
        takeState(answer.value(QStringLiteral("s")).toMap());
    return answer.value(QStringLiteral("r"));
}

// Sends the name and value as one JSON object, for example {"name":"backColor","value":"#ff0000"};
// a command without a value sends null. The state is refreshed before the signal, so slots can
// query the result at once.
void THtmlEditor::command(const QString &name, const QVariant &value)
{
    if (m_browse)
        return;
    call(QStringLiteral("__ed.command(%1)")
             .arg(json(QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("value"), value}})));
    Q_EMIT OnDisplayChanged();
}

// The mode is recorded even when call() has no effect during a load; the "loaded" handler then
// finds the difference and applies it.
void THtmlEditor::setBrowseMode(bool on)
{
    m_browse = on;
    call(QStringLiteral("__ed.setBrowse(%1)").arg(on ? u"true" : u"false"));
    Q_EMIT OnDisplayChanged();
}

void THtmlEditor::setShowBorders(bool on)
{
    m_borders = on;
    // Set only when the call below will be ignored because a document is loading; pageEvent() then
    // repeats it after the load.
    m_bordersChanged = m_busy;
    call(QStringLiteral("__ed.setBorders(%1)").arg(on ? u"true" : u"false"), false);
}

void THtmlEditor::setPageSize(const QSize &size)
{
    if (size == m_pageSize)
        return;
    m_pageSize = size;
    // As with the borders, a size set during a load is remembered here and sent again once the
    // page has reported.
    m_pageChanged = m_busy;
    call(QStringLiteral("__ed.setPage('%1')").arg(pageText(size)), false);
}

QStringList THtmlEditor::TextsBeyondPage()
{
    return hasDocument() ? call(QStringLiteral("__ed.beyondPage()"), false).toStringList() : QStringList();
}

QString THtmlEditor::GetDocumentHtml()
{
    return call(QStringLiteral("__ed.html()"), false).toString();
}

bool THtmlEditor::IsDirty() const
{
    return hasDocument() && m_state.value(QStringLiteral("dirty")).toBool();
}

// Loads twice. The first load puts the document as edited into memory, so that the second, which
// bypasses the cache, brings back the edited text and not the text first given.
void THtmlEditor::Refresh()
{
    if (!hasDocument())
        return;
    SetDocumentHtml(GetDocumentHtml());
    if (!waitUntilLoaded())
        return;
    // Pictures are cached by their address; only a reload that bypasses the cache shows a
    // picture that changed on disk. The load's own time-out still guards it.
    m_busy = true;
    // startLoad() is not used here, so the busy flag and state are reset by hand. Address and load
    // number stay the same, which is why the page's next "loaded" report is accepted. The time-out
    // still running counts from the first of the two loads.
    m_state.clear();
    m_page->triggerAction(QWebEnginePage::ReloadAndBypassCache);
    waitUntilLoaded();
}

void THtmlEditor::markDirty()
{
    if (hasDocument())
        call(QStringLiteral("__ed.markDirty()"));
}

void THtmlEditor::clearDirty()
{
    call(QStringLiteral("__ed.clearDirty()"));
    Q_EMIT OnDisplayChanged();
}

void THtmlEditor::MoveCaret(int n)
{
    call(QStringLiteral("__ed.moveCaret(%1)").arg(n));
}

QStringList THtmlEditor::ImageSources()
{
    return call(QStringLiteral("__ed.imageSources()"), false).toStringList();
}

// An invalid colour means there is no document; an answer that is not a colour is given as white.
QColor THtmlEditor::GetBackgroundColor()
{
    if (!hasDocument())
        return QColor();
    const QColor c(call(QStringLiteral("__ed.backgroundColor()"), false).toString());
    return c.isValid() ? c : QColor(Qt::white);
}

void THtmlEditor::SetBackgroundColor(const QColor &c)
{
    if (m_browse || !c.isValid())
        return;
    // QColor::name() gives #rrggbb, so any transparency in the colour is lost.
    call(QStringLiteral("__ed.setBackgroundColor(%1)").arg(json(c.name())));
}

QString THtmlEditor::GetBodyBackground()
{
    return call(QStringLiteral("__ed.bodyBackground()"), false).toString();
}

void THtmlEditor::SetBackground(const QColor &c, const QString &picture)
{
    if (m_browse || !c.isValid())
        return;
    call(QStringLiteral("__ed.setBackground(%1, %2)").arg(json(c.name()), json(picture)));
}

bool THtmlEditor::ReplaceStyleSheet(const QString &oldCss, const QString &newCss)
{
    if (m_browse)
        return false;
    return call(QStringLiteral("__ed.setStyleSheet(%1, %2)").arg(json(oldCss), json(newCss))).toBool();
}

void THtmlEditor::SetBodyBackground(const QString &value, bool undoable)
{
    if (m_browse)
        return;
    // The helper's second argument has the opposite sense: undoable true is sent as false.
    call(QStringLiteral("__ed.setBodyBackground(%1, %2)").arg(json(value), undoable ? u"false" : u"true"));
}

// Like the other const queries, this reads the last stored state and never waits for the page. The
// keys must match those the helper's state() returns, since an unknown key simply reads as false
// or empty.
bool THtmlEditor::IsImageSelected() const
{
    return hasDocument() && m_state.value(QStringLiteral("imageSelected")).toBool();
}

QString THtmlEditor::SelectedElementId() const
{
    return hasDocument() ? m_state.value(QStringLiteral("id")).toString() : QString();
}

QString THtmlEditor::SelectedElementName() const
{
    return hasDocument() ? m_state.value(QStringLiteral("name")).toString() : QString();
}

QString THtmlEditor::SelectedElementTag() const
{
    return hasDocument() ? m_state.value(QStringLiteral("tag")).toString() : QString();
}

QString THtmlEditor::SelectedElementClass() const
{
    return hasDocument() ? m_state.value(QStringLiteral("cls")).toString() : QString();
}

QString THtmlEditor::GetSelectedOuterHtml()
{
    return call(QStringLiteral("__ed.selectedOuterHtml()"), false).toString();
}

void THtmlEditor::SetSelectedOuterHtml(const QString &html)
{
    if (m_browse)
        return;
    call(QStringLiteral("__ed.setSelectedOuterHtml(%1)").arg(json(html)));
    Q_EMIT OnDisplayChanged();
}

void THtmlEditor::InsertHtml(const QString &html)
{
    if (m_browse)
        return;
    call(QStringLiteral("__ed.insertHtml(%1)").arg(json(html)));
    Q_EMIT OnDisplayChanged();
}

bool THtmlEditor::SelectImageAt(const QPoint &point)
{
    if (m_browse)
        return false;
    // The call refreshes the state before the signal below, so slots that ask for the selected
    // element see the new selection. The signal is sent even when no picture was hit.
    const bool ok = call(QStringLiteral("__ed.selectElementAt(%1, %2)").arg(point.x()).arg(point.y())).toBool();
    Q_EMIT OnDisplayChanged();
    return ok;
}

bool THtmlEditor::CanInsertImage() const
{
    return hasDocument() && m_state.value(QStringLiteral("canInsertImage")).toBool();
}

bool THtmlEditor::CanNumber() const
{
    return hasDocument() && m_state.value(QStringLiteral("canNumber")).toBool();
}

bool THtmlEditor::CanBullet() const
{
    return hasDocument() && m_state.value(QStringLiteral("canBullet")).toBool();
}

bool THtmlEditor::CanIndent() const
{
    return hasDocument() && m_state.value(QStringLiteral("canIndent")).toBool();
}

bool THtmlEditor::CanOutdent() const
{
    return hasDocument() && m_state.value(QStringLiteral("canOutdent")).toBool();
}

void THtmlEditor::ToggleNumbering()
{
    command(QStringLiteral("insertOrderedList"));
}

void THtmlEditor::ToggleBullets()
{
    command(QStringLiteral("insertUnorderedList"));
}

void THtmlEditor::Indent()
{
    command(QStringLiteral("indent"));
}

void THtmlEditor::Outdent()
{
    command(QStringLiteral("outdent"));
}

void THtmlEditor::Justify(int how)
{
    static const char *const commands[] = {"justifyLeft", "justifyCenter", "justifyRight", "justifyFull"};
    // The table starts at 0 and the argument at 1, so 3 picks commands[2], justifyRight. Other
    // values are ignored.
    if (how >= 1 && how <= 4)
        command(QString::fromLatin1(commands[how - 1]));
}

void THtmlEditor::SetTextBackColor(const QColor &c)
{
    if (c.isValid())
        command(QStringLiteral("backColor"), c.name());
}

void THtmlEditor::Undo()
{
    command(QStringLiteral("undo"));
}

void THtmlEditor::Redo()
{
    command(QStringLiteral("redo"));
}

void THtmlEditor::ShowFontDialog()
{
    if (m_browse || !hasDocument())
        return;
    const QVariantMap now = call(QStringLiteral("__ed.fontOfSelection()"), false).toMap();
    FontChoice font;
    font.family = now.value(QStringLiteral("family")).toString();
    // The page measures in CSS pixels, 96 to the inch, and points are 72 to the inch: 16 px gives
    // 12 pt. A missing size gives 0, which the default dialog shows as 12.
    font.sizePt = now.value(QStringLiteral("sizePx")).toDouble() * 72.0 / 96.0;
    font.color = QColor(now.value(QStringLiteral("color")).toString());
    font.bold = now.value(QStringLiteral("bold")).toBool();
    font.italic = now.value(QStringLiteral("italic")).toBool();
    font.underline = now.value(QStringLiteral("underline")).toBool();
    // Kept so that fields the user left alone can be recognised. The exact comparisons below, even
    // of the size, hold because the dialog leaves such fields untouched.
    const FontChoice before = font;
    if (!fontDialog || !fontDialog(font))
        return;
    // Only what changed is written on the text, so the style sheet keeps the rest.
    if (font.family == before.family)
        font.family.clear();
    // Unchanged fields are set to the values ApplyFont() skips. The three styles have no such
    // value and are sent every time.
    if (font.sizePt == before.sizePt)
        font.sizePt = 0;
    if (font.color == before.color)
        font.color = QColor();
    ApplyFont(font);
}

void THtmlEditor::ApplyFont(const FontChoice &font)
{
    if (m_browse)
        return;
    // A key left out means that property is not to be touched, so a choice with only bold set is
    // sent as bold true, italic false and underline false, with no family, size or colour.
    QVariantMap f{{QStringLiteral("bold"), font.bold},
                  {QStringLiteral("italic"), font.italic},
                  {QStringLiteral("underline"), font.underline}};
    if (!font.family.isEmpty())
        f.insert(QStringLiteral("family"), font.family);
    if (font.sizePt > 0)
        f.insert(QStringLiteral("sizePt"), font.sizePt);
    if (font.color.isValid())
        f.insert(QStringLiteral("color"), font.color.name());
    call(QStringLiteral("__ed.applyFont(%1)").arg(json(f)));
    Q_EMIT OnDisplayChanged();
}

// The new menu is a child of the editor. Unless the caller deletes it or sets it to delete itself,
// it stays until the editor is destroyed.
QMenu *THtmlEditor::buildContextMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("menuEditor"));
    // The suggestions come from the view's last context menu request, not from the point given to
    // ShowContextMenu().
    TSpelling::instance().addSuggestions(menu, m_page, m_view->lastContextMenuRequest());
    auto add = [&](const QString &text, auto slot) {
        QAction *a = menu->addAction(text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("Deshacer"), [this] { Undo(); });
    add(QStringLiteral("Rehacer"), [this] { Redo(); });
    menu->addSeparator();
    // Clipboard and selection entries use the engine's own actions and bypass command(), so
    // m_state follows only when the page reports a change.
    add(QStringLiteral("Cortar"), [this] { m_page->triggerAction(QWebEnginePage::Cut); });
    add(QStringLiteral("Copiar"), [this] { m_page->triggerAction(QWebEnginePage::Copy); });
    add(QStringLiteral("Pegar"), [this] { m_page->triggerAction(QWebEnginePage::Paste); });
    add(QStringLiteral("Eliminar"), [this] { command(QStringLiteral("delete")); });
    menu->addSeparator();
    add(QStringLiteral("Seleccionar todo"), [this] { m_page->triggerAction(QWebEnginePage::SelectAll); });
    menu->addSeparator();
    add(QStringLiteral("Fuente..."), [this] { ShowFontDialog(); });
    menu->addSeparator();
    TSpelling::instance().addSwitch(menu);
    return menu;
}

void THtmlEditor::ShowContextMenu(int x, int y)
{
    if (!hasDocument())
        return;
    QMenu *menu = buildContextMenu();
    // popup() returns while the menu is still open, so the menu cannot be deleted here and has to
    // delete itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_view->mapToGlobal(QPoint(x, y)));
}

bool THtmlEditor::GetCellAttributes(QVariantMap &attributes)
{
    const QVariant v = call(QStringLiteral("__ed.cellAttributes()"), false);
    // The page answers null when there is nothing to report; the caller's map is then left
    // unchanged.
    if (v.isNull() || !v.isValid())
        return false;
    attributes = v.toMap();
    return true;
}

bool THtmlEditor::SetCellAttributes(const QVariantMap &attributes)
{
    if (m_browse)
        return false;
    // The result is the helper's own answer, and it is also false when there is no document or no
    // answer.
    return call(QStringLiteral("__ed.setCellAttributes(%1)").arg(json(attributes))).toBool();
}

} // namespace nv::poster

#include "htmleditor.moc"
