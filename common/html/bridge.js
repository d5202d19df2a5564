// The view's helper, in the application world: reports link clicks, scrolling and layout to C++
// and offers the few operations C++ runs in the page. Arguments arrive as JSON.
(function () {
    if (window.__nv) return;
    function linkOf(e) {
        const a = e.target && e.target.closest ? e.target.closest('a[href]') : null;
        return a ? { href: a.getAttribute('href'), url: a.href, target: a.getAttribute('target') || '' } : null;
    }
    if (window !== window.top) {
        // A frame's links go through the top document's handler, which knows the frame by its
        // path of indexes; a frame it cannot reach follows nothing.
        window.__nv = {};
        document.addEventListener('click', function (e) {
            const link = linkOf(e);
            if (!link) return;
            e.preventDefault();
            e.stopPropagation();
            try {
                const path = [];
                for (let w = window; w !== w.top; w = w.parent)
                    path.unshift(Array.prototype.indexOf.call(w.parent.frames, w));
                window.top.__nv.frameLink(path, link);
            } catch (err) { }
        }, true);
        return;
    }
    let bridge = null;
    let selectable = true;
    document.addEventListener('selectstart', function (e) { if (!selectable) e.preventDefault(); }, true);
    const queue = [];
    function send(kind, data) {
        if (bridge) bridge.pageEvent(kind, JSON.stringify(data));
        else queue.push([kind, data]);
    }
    function metrics() {
        const de = document.documentElement;
        const height = Math.max(de ? de.scrollHeight : 0, document.body ? document.body.scrollHeight : 0);
        return { pos: Math.round(window.scrollY), max: Math.max(0, Math.round(height - window.innerHeight)) };
    }
    function textOffset(node, offset) {
        // Characters of text before (node, offset) in document order.
        const walker = document.createTreeWalker(document.body || document.documentElement, NodeFilter.SHOW_TEXT);
        let count = 0;
        for (let n = walker.nextNode(); n; n = walker.nextNode()) {
            if (n === node) return count + offset;
            if (node.compareDocumentPosition(n) & Node.DOCUMENT_POSITION_FOLLOWING) return count;
            count += n.data.length;
        }
        return count;
    }
    // The document's text in one string with where each text node starts, built on the first
    // find and kept until the document changes: finding again is a string search, not a walk.
    // The document is watched only while an index exists, so parsing a page costs nothing extra.
    let textIndex = null;
    const watcher = new MutationObserver(function () {
        textIndex = null;
        watcher.disconnect();
    });
    function buildIndex() {
        watcher.observe(document, { childList: true, characterData: true, subtree: true });
        const nodes = [], starts = [], parts = [];
        let count = 0;
        const walker = document.createTreeWalker(document.body || document.documentElement, NodeFilter.SHOW_TEXT, {
            acceptNode: function (n) {
                const p = n.parentNode ? n.parentNode.nodeName : '';
                return p === 'SCRIPT' || p === 'STYLE' || p === 'NOSCRIPT' ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT;
            }
        });
        for (let n = walker.nextNode(); n; n = walker.nextNode()) {
            nodes.push(n);
            starts.push(count);
            parts.push(n.data);
            count += n.data.length;
        }
        // Every kind of blank as one plain space, position for position, so a search for words
        // matches them however the page's source spaces or breaks them.
        const text = parts.join('').replace(/[\s\u00a0]/g, ' ');
        // Lower case position for position (not so for a few letters outside Spanish, which
        // then take the regular expression): a single word is found by a plain string search.
        const lower = text.toLowerCase();
        return { text: text, lower: lower.length === text.length ? lower : null, nodes: nodes, starts: starts };
    }
    // Done while the reader reads, once the page has been laid out and reported, so the first
    // search does not wait for it and the page's load does not wait for this.
    function prepareFind() {
        if (!textIndex) textIndex = buildIndex();
        // The document's first selection costs the engine a walk of the whole page (160 ms for
        // 1 MB): made and undone here, unseen, so the reader's first find does not pay it.
        const sel = window.getSelection();
        const first = textIndex.nodes.find(function (n) { return n.data.length > 0; });
        if (sel && sel.rangeCount === 0 && first) {
            const range = document.createRange();
            range.setStart(first, 0);
            range.setEnd(first, 1);
            sel.addRange(range);
            sel.removeAllRanges();
        }
    }
    function nodeAt(index, offset) {
        // The last node starting at or before offset.
        let lo = 0, hi = index.starts.length - 1;
        while (lo < hi) {
            const mid = (lo + hi + 1) >> 1;
            if (index.starts[mid] <= offset) lo = mid; else hi = mid - 1;
        }
        return lo;
    }
    function findText(text, caseSensitive) {
        if (!text || !text.trim()) return { found: false };
        if (!textIndex) textIndex = buildIndex();
        const index = textIndex;
        // Forward from the caret: after what is selected.
        let from = 0;
        const sel = window.getSelection();
        if (sel && sel.rangeCount > 0) {
            const r = sel.getRangeAt(0);
            const i = r.endContainer.nodeType === Node.TEXT_NODE ? index.nodes.indexOf(r.endContainer) : -1;
            from = i >= 0 ? index.starts[i] + r.endOffset : textOffset(r.endContainer, r.endOffset);
        }
        const plain = text.trim().split(/[\s\u00a0]+/);
        const lowered = plain[0].toLowerCase();
        let at = -1, needle = '';
        if (plain.length === 1 && (caseSensitive || (index.lower && lowered.length === plain[0].length))) {
            // One word: a plain string search, many times faster than the expression on 1 MB.
            needle = plain[0];
            at = caseSensitive ? index.text.indexOf(needle, from) : index.lower.indexOf(lowered, from);
        } else {
            const words = plain.map(function (w) { return w.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'); });
            const pattern = new RegExp(words.join(' +'), caseSensitive ? 'g' : 'gi');
            pattern.lastIndex = from;
            const match = pattern.exec(index.text);
            at = match ? match.index : -1;
            needle = match ? match[0] : '';
        }
        if (at < 0) return { found: false };
        const a = nodeAt(index, at), b = nodeAt(index, at + needle.length - 1);
        const range = document.createRange();
        range.setStart(index.nodes[a], at - index.starts[a]);
        range.setEnd(index.nodes[b], at + needle.length - index.starts[b]);
        sel.removeAllRanges();
        sel.addRange(range);
        const box = range.getBoundingClientRect();
        if (box.top < 0 || box.bottom > window.innerHeight)
            window.scrollTo(window.scrollX, window.scrollY + box.top - window.innerHeight / 2);
        return { found: true, caret: at, length: needle.length };
    }
    function selection() {
        const sel = window.getSelection();
        if (!sel || sel.rangeCount === 0) return { caret: 0, length: 0 };
        const r = sel.getRangeAt(0);
        return { caret: textOffset(r.startContainer, r.startOffset), length: sel.toString().length };
    }
    window.__nv = {
        metrics: metrics,
        // The page has loaded: how it is laid out; the search's preparation follows when idle.
        ready: function () {
            (window.requestIdleCallback || window.setTimeout)(prepareFind);
            return metrics();
        },
        scrollTo: function (y) { window.scrollTo(0, y); return metrics(); },
        find: function (args) {
            const r = findText(args.text, args.caseSensitive);
            const s = r.caret === undefined ? selection() : r;
            return { found: r.found, caret: s.caret, length: s.length, pos: metrics().pos };
        },
        selection: selection,
        indexed: function () { return textIndex !== null; },
        resetCaret: function () { const sel = window.getSelection(); if (sel) sel.removeAllRanges(); },
        // Off, the reader cannot select with the mouse; find still selects what it finds.
        setSelectable: function (on) { selectable = on; },
        // For a screen reader the page becomes an editable one that refuses every change: the
        // engine then gives the reader the page's text, which it reads whole and line by line
        // from the caret. Return on a link follows it, as outside an editable page.
        readable: function () {
            const body = document.body;
            if (!body || body.isContentEditable) return;
            selectable = true;
            body.contentEditable = 'true';
            body.spellcheck = false;
            ['beforeinput', 'paste', 'drop', 'cut', 'dragstart'].forEach(function (t) {
                document.addEventListener(t, function (e) { e.preventDefault(); }, true);
            });
            document.addEventListener('keydown', function (e) {
                if (e.key !== 'Enter') return;
                e.preventDefault();
                const sel = window.getSelection();
                const node = sel && sel.anchorNode;
                const el = node && (node.nodeType === 1 ? node : node.parentElement);
                const a = el && el.closest ? el.closest('a[href]') : null;
                if (a) send('link', { href: a.getAttribute('href'), url: a.href, target: a.getAttribute('target') || '' });
            }, true);
            const sel = window.getSelection();
            if (sel && sel.rangeCount === 0) {
                const r = document.createRange();
                r.setStart(body, 0);
                r.collapse(true);
                sel.addRange(r);
            }
            if (document.hasFocus()) body.focus({ preventScroll: true });
        },
        // An anchor by id or by name, exact or else in any letter case, as the books spell them.
        jump: function (hash) {
            let want = hash;
            try { want = decodeURIComponent(hash); } catch (e) { }
            let el = document.getElementById(want) || document.getElementsByName(want)[0];
            if (!el) {
                const lower = want.toLowerCase();
                el = Array.from(document.querySelectorAll('[id], a[name]')).find(function (n) {
                    return (n.id || '').toLowerCase() === lower || (n.getAttribute('name') || '').toLowerCase() === lower;
                });
            }
            if (el) el.scrollIntoView();
            return metrics();
        },
        frameLink: function (path, link) { link.frame = path; send('link', link); },
        openInFrame: function (args) {
            let w = window;
            args.frame.forEach(function (i) { w = w.frames[i]; });
            w.location.href = args.url;
        }
    };
    document.addEventListener('click', function (e) {
        const link = linkOf(e);
        if (!link) return;
        e.preventDefault();
        e.stopPropagation();
        send('link', link);
    }, true);
    window.addEventListener('scroll', function () { send('scroll', metrics()); });
    window.addEventListener('resize', function () { send('scroll', metrics()); });
    window.addEventListener('hashchange', function () { send('laidout', metrics()); });
    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.nvBridge;
        queue.splice(0).forEach(function (q) { send(q[0], q[1]); });
    });
})();
