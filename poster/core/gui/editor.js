// The poster editor's helper, in the application world (the document's own scripts never run).
// It edits the document in design mode, keeps its own interface out of the markup, and reports
// what changed to C++ as page events. Arguments arrive as JSON.
(function () {
    if (window.__ed || window !== window.top) return;
    let bridge = null;
    const queue = [];
    function send(kind, data) {
        if (bridge) bridge.pageEvent(kind, JSON.stringify(data || {}));
        else queue.push([kind, data]);
    }

    const UI = 'data-nv-ui';
    // The editor's modes come with the document's address, so they hold from its first moment.
    const params = new URLSearchParams(location.search);
    let browse = params.get('browse') === '1';
    let dirty = false;
    let selected = null; // an element selected as a whole (a picture)
    let overlay = null;
    let quiet = 0; // > 0 while the helper changes the document for its own reasons
    const sheet = new CSSStyleSheet();
    let borders = params.get('borders') === '1';
    // The poster's page ("810x1140"): laid out at its width, as printing and export lay it out,
    // its end drawn and what runs past it marked.
    let page = parsePage(params.get('page'));
    let pageMark = null;
    let pageDesk = null;
    let pageFoot = null;
    function parsePage(text) {
        const m = /^(\d+)x(\d+)$/.exec(text || '');
        return m ? { w: +m[1], h: +m[2] } : null;
    }

    function isUi(node) {
        for (let n = node; n; n = n.parentNode)
            if (n.nodeType === 1 && n.hasAttribute(UI)) return true;
        return false;
    }
    function body() { return document.body; }
    function editable() { return !browse && !!body(); }

    // Design borders and the selection frame live in an adopted style sheet: never in the markup.
    function updateSheet() {
        sheet.replaceSync(
            (borders ? 'table, td, th { outline: 1px dotted #808080; outline-offset: -1px; }\n' : '') +
            (page ? 'html { width: ' + page.w + 'px; box-shadow: 1px 0 0 #7a869a; }\n' : '') +
            // A selected picture stays visible: the frame shows the selection, not a tint over it.
            'img::selection { background: transparent; }\n' +
            'img { cursor: default; }\n');
        placePageMark();
    }

    // --- the page's end ---------------------------------------------------------------------
    // Where the content ends: the bottom of what the body holds and of its own box's margin,
    // never the viewport's height (zoomed out, a short poster fills a tall window).
    function contentHeight() {
        const b = body();
        if (!b) return 0;
        const range = document.createRange();
        range.selectNodeContents(b);
        const s = getComputedStyle(b);
        const inner = range.getBoundingClientRect().bottom + parseFloat(s.paddingBottom || 0);
        return Math.max(inner, b.getBoundingClientRect().top) + window.scrollY + parseFloat(s.marginBottom || 0);
    }
    // The viewport's width without its scroll bar (the root's own width in quirks mode).
    function viewportWidth() {
        return document.compatMode === 'BackCompat' && body() ? body().clientWidth : document.documentElement.clientWidth;
    }
    let markPending = false;
    function placePageMark() {
        if (markPending) return;
        markPending = true;
        requestAnimationFrame(function () {
            markPending = false;
            drawPageMark();
        });
    }
    // Written only when it changes: our own marks' changes never call for another drawing.
    function setStyle(el, css) {
        if (el.getAttribute('data-nv-css') === css) return;
        el.setAttribute('data-nv-css', css);
        el.style.cssText = css;
    }
    function drawPageMark() {
        if (!page || !document.documentElement) {
            quiet++;
            try {
                [pageMark, pageDesk, pageFoot].forEach(function (m) { if (m) m.remove(); });
            } finally { quiet--; }
            pageMark = pageDesk = pageFoot = null;
            return;
        }
        quiet++;
        try {
            if (!pageMark) {
                // Below the page, and beside it (the desk the page lies on).
                pageMark = document.createElement('div');
                pageMark.setAttribute(UI, 'page');
                pageMark.setAttribute('contenteditable', 'false');
                pageMark.setAttribute('aria-hidden', 'true');
                const label = document.createElement('div');
                label.style.cssText = 'position:absolute;left:4px;top:2px;font:bold 12px Arial,sans-serif;' +
                    'padding:1px 4px;border-radius:2px;white-space:nowrap;color:#ffffff;';
                pageMark.appendChild(label);
                const desk = function () {
                    const d = document.createElement('div');
                    d.setAttribute(UI, 'desk');
                    d.setAttribute('contenteditable', 'false');
                    d.setAttribute('aria-hidden', 'true');
                    return d;
                };
                pageDesk = desk();
                pageFoot = desk();
                document.documentElement.appendChild(pageDesk);
                document.documentElement.appendChild(pageFoot);
                document.documentElement.appendChild(pageMark);
            }
            const content = contentHeight();
            const over = content - page.h;
            const label = pageMark.firstChild;
            const common = 'position:absolute;margin:0;padding:0;pointer-events:none;user-select:none;' +
                'z-index:2147483646;box-sizing:border-box;';
            setStyle(pageMark, common + 'left:0;top:' + page.h + 'px;width:' + page.w + 'px;' +
                (over > 1 ? 'height:' + over + 'px;border-top:2px dashed #c00000;' +
                    'background:repeating-linear-gradient(45deg,rgba(192,0,0,.16) 0 6px,rgba(192,0,0,.04) 6px 12px);'
                    : 'height:0;border-top:2px dashed #7a869a;'));
            const caption = over > 1 ? 'Fuera de la página: no se imprimirá' : 'Fin de la página';
            if (label.textContent !== caption) label.textContent = caption;
            label.style.background = over > 1 ? '#c00000' : '#7a869a';
            // The viewport without its scroll bar: the desk never makes the page scroll sideways.
            const wide = Math.max(0, viewportWidth() - page.w);
            const bottom = Math.max(content, page.h, window.innerHeight);
            // Not quite opaque: what runs past the right edge still shows through.
            const deskStyle = common.replace('z-index:2147483646', 'z-index:2147483645') + 'background:rgba(190,198,211,.88);';
            setStyle(pageDesk, deskStyle + 'left:' + page.w + 'px;top:0;width:' + wide + 'px;height:' + bottom + 'px;');
            const footTop = Math.max(content, page.h);
            setStyle(pageFoot, deskStyle + 'left:0;top:' + footTop + 'px;width:' + page.w + 'px;height:' +
                Math.max(0, bottom - footTop) + 'px;');
        } finally { quiet--; }
    }
    // What lies wholly or partly past the page's end or its right edge, in document order: the
    // first texts, pictures (by their file) and tables.
    function beyondPage() {
        if (!page || !body()) return [];
        const out = [];
        const seen = new Set();
        const past = function (r) {
            return r.height > 0 && (r.bottom + window.scrollY > page.h + 1 || r.right + window.scrollX > page.w + 1);
        };
        const walker = document.createTreeWalker(body(), NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT);
        for (let n = walker.nextNode(); n && out.length < 5; n = walker.nextNode()) {
            if (isUi(n)) continue;
            if (n.nodeType === 1) {
                if ((n.tagName === 'IMG' || n.tagName === 'TABLE') && past(n.getBoundingClientRect())) {
                    const src = n.getAttribute('src') || '';
                    out.push(n.tagName === 'IMG' ? 'la imagen ' + (src.split(/[\\/]/).pop() || src) : 'una tabla');
                    seen.add(n);
                }
                continue;
            }
            const text = n.textContent.replace(/\s+/g, ' ').trim();
            const el = n.parentElement;
            if (!text || !el || seen.has(el) || (el.closest && el.closest('table') && seen.has(el.closest('table')))) continue;
            const range = document.createRange();
            range.selectNodeContents(n);
            if (past(range.getBoundingClientRect())) {
                seen.add(el);
                out.push(text.length > 40 ? text.slice(0, 40) + '…' : text);
            }
        }
        return out;
    }

    // --- selection --------------------------------------------------------------------------
    function removeOverlay() {
        if (overlay) { overlay.remove(); overlay = null; }
    }
    function placeOverlay() {
        if (!selected || !selected.isConnected) { selected = null; removeOverlay(); return; }
        const r = selected.getBoundingClientRect();
        if (!overlay) {
            overlay = document.createElement('div');
            overlay.setAttribute(UI, '');
            overlay.setAttribute('contenteditable', 'false');
            overlay.style.cssText = 'position:absolute;pointer-events:none;border:1px dashed #000;z-index:2147483647;margin:0;padding:0;';
            const handle = document.createElement('div');
            handle.setAttribute(UI, 'handle');
            handle.style.cssText = 'position:absolute;right:-5px;bottom:-5px;width:8px;height:8px;background:#fff;border:1px solid #000;pointer-events:auto;cursor:nwse-resize;';
            overlay.appendChild(handle);
            handle.addEventListener('mousedown', startResize, true);
            document.documentElement.appendChild(overlay);
        }
        overlay.style.left = (r.left + window.scrollX - 1) + 'px';
        overlay.style.top = (r.top + window.scrollY - 1) + 'px';
        overlay.style.width = r.width + 'px';
        overlay.style.height = r.height + 'px';
    }
    function selectElement(el) {
        selected = el;
        if (el) {
            const range = document.createRange();
            range.selectNode(el);
            const sel = window.getSelection();
            sel.removeAllRanges();
            sel.addRange(range);
            placeOverlay();
        } else {
            removeOverlay();
        }
        changed();
    }
    function startResize(e) {
        if (!selected || browse) return;
        e.preventDefault();
        e.stopPropagation();
        const el = selected;
        const x0 = e.clientX, y0 = e.clientY;
        const w0 = el.offsetWidth, h0 = el.offsetHeight;
        const before = { width: el.getAttribute('width'), height: el.getAttribute('height'), style: el.getAttribute('style') };
        function move(ev) {
            const w = Math.max(8, Math.round(w0 + ev.clientX - x0));
            const h = ev.shiftKey ? Math.max(8, Math.round(h0 + ev.clientY - y0)) : Math.max(8, Math.round(w * h0 / Math.max(1, w0)));
            el.setAttribute('width', w);
            el.setAttribute('height', h);
            el.style.removeProperty('width');
            el.style.removeProperty('height');
            placeOverlay();
        }
        function up() {
            document.removeEventListener('mousemove', move, true);
            document.removeEventListener('mouseup', up, true);
            commitResize(el, before);
        }
        document.addEventListener('mousemove', move, true);
        document.addEventListener('mouseup', up, true);
    }
    // The browser's undo knows only its editing commands: the picture goes back to its old size
    // and is replaced by its resized copy through one, so that one undo takes the resize back.
    function commitResize(el, before) {
        const after = el.cloneNode(true);
        if (after.getAttribute('width') === before.width && after.getAttribute('height') === before.height) {
            changed();
            return;
        }
        quiet++;
        try {
            for (const k of ['width', 'height', 'style']) {
                if (before[k] === null) el.removeAttribute(k); else el.setAttribute(k, before[k]);
            }
        } finally { quiet--; }
        const mark = 'data-nv-resized';
        after.setAttribute(mark, '');
        const range = document.createRange();
        range.selectNode(el);
        window.getSelection().removeAllRanges();
        window.getSelection().addRange(range);
        if (!document.execCommand('insertHTML', false, after.outerHTML)) {
            // The editing command refused: the new size stays all the same, outside the undo.
            for (const k of ['width', 'height']) el.setAttribute(k, after.getAttribute(k));
            dirty = true;
            selectElement(el);
            return;
        }
        const now = document.querySelector('[' + mark + ']');
        if (now) {
            quiet++;
            try { now.removeAttribute(mark); } finally { quiet--; }
        }
        dirty = true;
        selectElement(now);
    }
    function current() {
        if (selected && selected.isConnected) return selected;
        const sel = window.getSelection();
        if (!sel || sel.rangeCount === 0) return null;
        let n = sel.getRangeAt(0).commonAncestorContainer;
        if (n && n.nodeType !== 1) n = n.parentNode;
        return n;
    }
    function cellAtCaret() {
        for (let n = current(); n && n !== body(); n = n.parentNode)
            if (n.nodeType === 1 && (n.tagName === 'TD' || n.tagName === 'TH')) return n;
        return null;
    }
    function caretInBody() {
        const sel = window.getSelection();
        if (!sel || sel.rangeCount === 0 || !body()) return false;
        return body().contains(sel.getRangeAt(0).commonAncestorContainer);
    }
    function can(command) {
        if (!editable() || !caretInBody()) return false;
        try { return document.queryCommandEnabled(command); } catch (e) { return false; }
    }

    // --- state pushed to C++ ----------------------------------------------------------------
    function state() {
        // Changes made just now are counted before answering.
        takeRecords(observer.takeRecords());
        const el = current();
        const real = el && !isUi(el) ? el : null;
        return {
            dirty: dirty,
            browse: browse,
            imageSelected: !!(selected && selected.isConnected && selected.tagName === 'IMG'),
            id: real ? (real.getAttribute('id') || '') : '',
            name: real ? (real.getAttribute('name') || '') : '',
            tag: real ? real.tagName : '',
            cls: real ? (real.getAttribute('class') || '') : '',
            canInsertImage: editable() && caretInBody(),
            canNumber: can('insertOrderedList'),
            canBullet: can('insertUnorderedList'),
            canIndent: can('indent'),
            canOutdent: can('outdent')
        };
    }
    let pending = false;
    function changed() {
        if (pending) return;
        pending = true;
        Promise.resolve().then(function () {
            pending = false;
            send('display', state());
        });
    }
    function takeRecords(records) {
        if (quiet > 0) return;
        followUndoMarks(records);
        let outside = false; // a change of the document, not of our own marks
        for (const r of records) {
            if (isUi(r.target)) continue;
            let onlyUi = r.type === 'childList';
            if (onlyUi) {
                for (const n of r.addedNodes) if (!isUi(n)) onlyUi = false;
                for (const n of r.removedNodes) if (!isUi(n)) onlyUi = false;
            }
            if (onlyUi) continue;
            outside = true;
            if (!dirty) { dirty = true; changed(); }
            break;
        }
        if (!outside) return;
        if (selected) placeOverlay();
        if (page) placePageMark();
    }
    const observer = new MutationObserver(takeRecords);

    // --- changes the engine's undo does not know --------------------------------------------
    // The page's colour and background and its style sheet are attributes the editing commands
    // never touch. Each such change is tied to a hidden mark inserted through an editing command:
    // the engine's undo takes the mark out and with it the change, its redo puts both back, in
    // turn with the user's typing.
    const changes = new Map();
    let changeSeq = 0;
    // Marks are followed only while the engine undoes or redoes: typing over one (select all,
    // type) takes the mark away but leaves its change.
    let replaying = false;
    function replay() {
        replaying = true;
        setTimeout(function () { replaying = false; }, 0);
    }
    function restoreView(range, scroll) {
        const sel = window.getSelection();
        sel.removeAllRanges();
        if (range) sel.addRange(range);
        window.scrollTo(scroll[0], scroll[1]);
    }
    function undoable(apply, revert) {
        const sel = window.getSelection();
        const saved = sel && sel.rangeCount ? sel.getRangeAt(0).cloneRange() : null;
        const scroll = [window.scrollX, window.scrollY];
        let tied = false;
        if (editable()) {
            const id = String(++changeSeq);
            const end = document.createRange();
            end.selectNodeContents(body());
            end.collapse(false);
            sel.removeAllRanges();
            sel.addRange(end);
            changes.set(id, { apply: apply, revert: revert, live: true, saved: saved, scroll: scroll });
            // A line-break chance: no text, no box, kept by the editing commands.
            document.execCommand('insertHTML', false, '<wbr ' + UI + '="undo" data-nv-change="' + id + '">');
            const mark = document.querySelector('[data-nv-change="' + id + '"]');
            tied = !!mark;
            if (tied) changes.get(id).mark = mark; else changes.delete(id);
            restoreView(saved, scroll);
            if (selected) placeOverlay();
        }
        apply();
        dirty = true;
        changed();
        return tied;
    }
    function marksIn(node, out) {
        if (node.nodeType !== 1) return;
        if (node.getAttribute(UI) === 'undo') out.push(node);
        else node.querySelectorAll('[' + UI + '="undo"]').forEach(function (m) { out.push(m); });
    }
    function followUndoMarks(records) {
        if (!replaying) return;
        for (const r of records) {
            if (r.type !== 'childList') continue;
            const gone = [], back = [];
            r.removedNodes.forEach(function (n) { marksIn(n, gone); });
            r.addedNodes.forEach(function (n) { marksIn(n, back); });
            for (const m of gone) {
                const c = changes.get(m.getAttribute('data-nv-change'));
                if (c && c.mark === m && c.live && !m.isConnected) { c.live = false; c.revert(); restoreView(c.saved, c.scroll); }
            }
            for (const m of back) {
                const c = changes.get(m.getAttribute('data-nv-change'));
                if (c && c.mark === m && !c.live && m.isConnected) { c.live = true; c.apply(); restoreView(c.saved, c.scroll); }
            }
        }
    }
    function setAttributes(el, values) {
        for (const k in values) {
            if (values[k] === null) el.removeAttribute(k); else el.setAttribute(k, values[k]);
        }
    }
    // The body's colour and background picture; `bgcolor` and `background` null leave either alone,
    // an empty background takes it away.
    function changeBody(bgcolor, background, plain) {
        const b = body();
        if (!b) return false;
        const keys = ['bgcolor', 'background', 'style'];
        const before = {};
        keys.forEach(function (k) { before[k] = b.getAttribute(k); });
        quiet++;
        let after;
        try {
            if (bgcolor !== null) { b.setAttribute('bgcolor', bgcolor); b.style.backgroundColor = bgcolor; }
            if (background !== null) { if (background) b.setAttribute('background', background); else b.removeAttribute('background'); }
            after = {};
            keys.forEach(function (k) { after[k] = b.getAttribute(k); });
            setAttributes(b, before);
        } finally { quiet--; }
        if (keys.every(function (k) { return before[k] === after[k]; })) return false;
        if (plain) setAttributes(b, after); // the editor's own mending, not the author's change
        else undoable(function () { setAttributes(b, after); }, function () { setAttributes(b, before); });
        return true;
    }

    // --- markup helpers ---------------------------------------------------------------------
    function doctype() {
        const d = document.doctype;
        if (!d) return '';
        return '<!DOCTYPE ' + d.name + (d.publicId ? ' PUBLIC "' + d.publicId + '"' : '') +
            (d.systemId ? (d.publicId ? '' : ' SYSTEM') + ' "' + d.systemId + '"' : '') + '>\r\n';
    }
    function documentHtml() {
        // Our own marks (the picture's frame) leave the document while it is read: cheaper than
        // a copy of the whole document.
        takeRecords(observer.takeRecords()); // the user's changes until now still count
        const marks = Array.prototype.slice.call(document.querySelectorAll('[' + UI + ']'))
            .filter(function (e) { return !e.parentElement || !e.parentElement.closest('[' + UI + ']'); });
        const places = marks.map(function (e) { return [e.parentNode, e.nextSibling]; });
        quiet++;
        try {
            marks.forEach(function (e) { e.remove(); });
            return doctype() + document.documentElement.outerHTML;
        } finally {
            // Back in reverse order, so each finds the sibling it stood before.
            for (let i = marks.length - 1; i >= 0; i--) places[i][0].insertBefore(marks[i], places[i][1]);
            observer.takeRecords();
            quiet--;
        }
    }
    // A list made inside a paragraph is moved out of it, splitting the paragraph, so the markup
    // stays valid.
    function mendLists() {
        quiet++;
        try {
            document.querySelectorAll('p > ol, p > ul').forEach(function (list) {
                const p = list.parentNode;
                const after = p.cloneNode(false);
                while (list.nextSibling) after.appendChild(list.nextSibling);
                p.parentNode.insertBefore(list, p.nextSibling);
                if (after.childNodes.length) p.parentNode.insertBefore(after, list.nextSibling);
                if (!p.textContent.trim() && !p.querySelector('img,table,br')) p.remove();
            });
        } finally { quiet--; }
    }
    function textPosition(n) {
        const walker = document.createTreeWalker(body(), NodeFilter.SHOW_TEXT);
        let left = n;
        let last = null;
        for (let t = walker.nextNode(); t; t = walker.nextNode()) {
            if (isUi(t)) continue;
            if (left <= t.data.length) return [t, left];
            left -= t.data.length;
            last = t;
        }
        return last ? [last, last.data.length] : [body(), 0];
    }
    function exec(command, value) {
        if (!editable()) return false;
        if (command === 'undo' || command === 'redo') replay();
        const ok = document.execCommand(command, false, value === undefined ? null : value);
        if (command === 'insertOrderedList' || command === 'insertUnorderedList' ||
            command === 'indent' || command === 'outdent') {
            const before = dirty;
            mendLists();
            dirty = before || ok;
        }
        if (ok && !dirty) { dirty = true; }
        changed();
        return ok;
    }

    window.__ed = {
        ready: function () { return !!body(); },
        state: state,
        html: documentHtml,
        setBrowse: function (on) {
            browse = !!on;
            document.designMode = browse ? 'off' : 'on';
            if (browse) selectElement(null);
            changed();
            return browse;
        },
        setBorders: function (on) { borders = !!on; updateSheet(); return borders; },
        setPage: function (text) { page = parsePage(text); updateSheet(); return !!page; },
        beyondPage: beyondPage,
        clearDirty: function () { dirty = false; changed(); return true; },
        markDirty: function () { dirty = true; changed(); return true; },
        moveCaret: function (n) {
            if (!body()) return false;
            selected = null; removeOverlay();
            const p = textPosition(Math.max(0, n));
            const range = document.createRange();
            range.setStart(p[0], p[1]);
            range.collapse(true);
            const sel = window.getSelection();
            sel.removeAllRanges();
            sel.addRange(range);
            changed();
            return true;
        },
        imageSources: function () {
            return Array.from(document.images).filter(function (i) { return !isUi(i); })
                .map(function (i) { return i.getAttribute('src') || ''; });
        },
        backgroundColor: function () { return body() ? (body().getAttribute('bgcolor') || '') : ''; },
        // The attribute is what the poster format keeps; the inline style makes it win over a
        // style sheet's own body colour, which every theme sets.
        setBackgroundColor: function (c) { return changeBody(c, null); },
        setBackground: function (c, picture) { return changeBody(c, picture); },
        bodyBackground: function () { return body() ? (body().getAttribute('background') || '') : ''; },
        setBodyBackground: function (v, plain) { return changeBody(null, v || '', !!plain); },
        // The first style sheet link naming `old` (any letter case) names `now` instead.
        setStyleSheet: function (old, now) {
            if (!old) return false;
            const link = Array.from(document.querySelectorAll('link[href]')).find(function (l) {
                return !isUi(l) && l.getAttribute('href').toLowerCase().indexOf(old.toLowerCase()) >= 0;
            });
            if (!link) return false;
            const before = link.getAttribute('href');
            const at = before.toLowerCase().indexOf(old.toLowerCase());
            const after = before.slice(0, at) + now + before.slice(at + old.length);
            undoable(function () { link.setAttribute('href', after); send('stylesheet', { from: old, to: now }); },
                     function () { link.setAttribute('href', before); send('stylesheet', { from: now, to: old }); });
            return true;
        },
        selectedOuterHtml: function () {
            const el = current();
            return el && !isUi(el) ? el.outerHTML : '';
        },
        setSelectedOuterHtml: function (html) {
            const el = current();
            if (!el || isUi(el) || !editable()) return false;
            if (['BODY', 'TD', 'TH', 'TR', 'HTML', 'HEAD'].indexOf(el.tagName) >= 0) return false;
            if (el.outerHTML === html) return false;
            const wasSelected = el === selected;
            const parent = el.parentNode, next = el.nextSibling;
            el.outerHTML = html;
            const now = next ? next.previousSibling : parent.lastChild;
            if (wasSelected) selectElement(now && now.nodeType === 1 ? now : null);
            changed();
            return true;
        },
        insertHtml: function (html) {
            if (!editable()) return false;
            if (selected && selected.isConnected) {
                const range = document.createRange();
                range.selectNode(selected);
                const sel = window.getSelection();
                sel.removeAllRanges();
                sel.addRange(range);
                selected = null;
                removeOverlay();
            } else if (!caretInBody()) {
                const range = document.createRange();
                range.selectNodeContents(body());
                range.collapse(false);
                window.getSelection().removeAllRanges();
                window.getSelection().addRange(range);
            }
            return exec('insertHTML', html);
        },
        command: function (args) { return exec(args.name, args.value); },
        queryCommand: function (name) {
            try { return document.queryCommandState(name); } catch (e) { return false; }
        },
        fontOfSelection: function () {
            const el = current();
            if (!el) return {};
            const s = getComputedStyle(el);
            return {
                family: s.fontFamily.split(',')[0].replace(/["']/g, '').trim(),
                sizePx: parseFloat(s.fontSize) || 0,
                color: s.color,
                bold: document.queryCommandState('bold'),
                italic: document.queryCommandState('italic'),
                underline: document.queryCommandState('underline')
            };
        },
        // Font, size in points, colour and the three styles for the selection.
        applyFont: function (f) {
            if (!editable()) return false;
            const toggles = { bold: 'bold', italic: 'italic', underline: 'underline' };
            for (const k in toggles)
                if (f[k] !== undefined && document.queryCommandState(toggles[k]) !== !!f[k])
                    document.execCommand(toggles[k]);
            if (f.family) document.execCommand('fontName', false, f.family);
            if (f.color) document.execCommand('foreColor', false, f.color);
            if (f.sizePt) {
                document.execCommand('fontSize', false, '7');
                quiet++;
                try {
                    document.querySelectorAll('font[size="7"]').forEach(function (font) {
                        font.removeAttribute('size');
                        font.style.fontSize = f.sizePt + 'pt';
                    });
                } finally { quiet--; }
            }
            dirty = true;
            changed();
            return true;
        },
        cellAttributes: function () {
            const cell = cellAtCaret();
            if (!cell) return null;
            const out = {};
            for (const a of cell.attributes) out[a.name] = a.value;
            return out;
        },
        setCellAttributes: function (attrs) {
            const cell = cellAtCaret();
            if (!cell || !editable()) return false;
            for (const k in attrs) {
                if (attrs[k] === null || attrs[k] === '') cell.removeAttribute(k);
                else cell.setAttribute(k, attrs[k]);
            }
            changed();
            return true;
        },
        selectElementAt: function (x, y) {
            const el = document.elementFromPoint(x, y);
            selectElement(el && el.tagName === 'IMG' && !isUi(el) ? el : null);
            return !!selected;
        }
    };

    function install() {
        if (!document.documentElement) return;
        try {
            document.adoptedStyleSheets = [sheet];
            updateSheet();
        } catch (e) {
            send('error', { message: 'style sheet: ' + e });
        }
        document.addEventListener('selectionchange', function () {
            if (selected) {
                const sel = window.getSelection();
                if (!sel || sel.rangeCount === 0 || !sel.getRangeAt(0).intersectsNode(selected)) {
                    selected = null;
                    removeOverlay();
                }
            }
            changed();
        });
        document.addEventListener('mousedown', function (e) {
            if (isUi(e.target)) return;
            send('mousedown', { x: e.clientX, y: e.clientY, button: e.button });
            if (e.target && e.target.tagName === 'IMG' && !browse) {
                e.preventDefault();
                selectElement(e.target);
            } else if (e.detail >= 3 && e.button === 0 && editable() && e.target && e.target.closest) {
                // A triple click takes its paragraph's text only: the engine's own selection runs
                // into the next block, and typing over it would merge that block into this one.
                const block = e.target.closest('p, h1, h2, h3, h4, h5, h6, li, td, th, dd, dt, blockquote, pre, div');
                if (block && block !== body() && body().contains(block)) {
                    e.preventDefault();
                    const range = document.createRange();
                    range.selectNodeContents(block);
                    const sel = window.getSelection();
                    sel.removeAllRanges();
                    sel.addRange(range);
                }
            } else if (selected) {
                selected = null;
                removeOverlay();
            }
        }, true);
        document.addEventListener('dblclick', function (e) {
            send('dblclick', { x: e.clientX, y: e.clientY, tag: e.target && e.target.tagName || '' });
        }, true);
        // Links never navigate the editing area.
        document.addEventListener('click', function (e) {
            const a = e.target && e.target.closest ? e.target.closest('a[href]') : null;
            if (a) e.preventDefault();
        }, true);
        // Enter breaks the line; it does not start a paragraph.
        document.addEventListener('keydown', function (e) {
            if (e.key === 'Enter' && !e.shiftKey && !e.ctrlKey && !e.altKey && editable()) {
                e.preventDefault();
                document.execCommand('insertLineBreak');
            } else if ((e.key === 'Delete' || e.key === 'Backspace') && selected && editable()) {
                e.preventDefault();
                const el = selected;
                selected = null;
                removeOverlay();
                el.remove();
                changed();
            }
        }, true);
        // The browser's own menu never shows (the view asks the editor for its own instead); the
        // request goes through so that it carries the spelling of the word under the pointer.
        window.addEventListener('scroll', function () { if (selected) placeOverlay(); });
        window.addEventListener('resize', function () { if (selected) placeOverlay(); placePageMark(); });
        // Pictures arriving later change the height.
        window.addEventListener('load', placePageMark);
        document.addEventListener('load', function (e) { if (e.target && e.target.tagName === 'IMG') placePageMark(); }, true);
        document.addEventListener('beforeinput', function (e) {
            if (e.inputType === 'historyUndo' || e.inputType === 'historyRedo') replay();
        }, true);
        document.addEventListener('keyup', changed);
        document.addEventListener('mouseup', changed);
    }
    function guarded() {
        try { install(); } catch (e) { send('error', { message: String(e) }); }
    }
    if (document.documentElement) guarded();
    else document.addEventListener('readystatechange', guarded, { once: true });

    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.nvEditor;
        queue.splice(0).forEach(function (q) { send(q[0], q[1]); });
    });
    document.addEventListener('DOMContentLoaded', function () {
        document.designMode = browse ? 'off' : 'on';
        // A colour kept only as the format's attribute (posters from elsewhere) shows over the
        // theme's own, as one chosen here does; the document is not changed by it.
        if (body() && body().getAttribute('bgcolor') && !body().style.backgroundColor) {
            body().style.backgroundColor = body().getAttribute('bgcolor');
        }
        // An editable document opens with the caret at its start, as a click there would leave it,
        // so insertions work before the user clicks into the text.
        if (!browse && body() && !caretInBody()) {
            const p = textPosition(0);
            const range = document.createRange();
            range.setStart(p[0], p[1]);
            range.collapse(true);
            window.getSelection().removeAllRanges();
            window.getSelection().addRange(range);
        }
        // The user's changes are watched from here on, not the parser's insertions: the document
        // loads faster unwatched.
        observer.observe(document.documentElement, { subtree: true, childList: true, attributes: true, characterData: true });
        dirty = false;
        const st = state();
        st.load = params.get('nvload') || '';
        send('loaded', st);
    });
})();
