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
    function selection() {
        const sel = window.getSelection();
        if (!sel || sel.rangeCount === 0) return { caret: 0, length: 0 };
        const r = sel.getRangeAt(0);
        return { caret: textOffset(r.startContainer, r.startOffset), length: sel.toString().length };
    }
    window.__nv = {
        metrics: metrics,
        scrollTo: function (y) { window.scrollTo(0, y); return metrics(); },
        find: function (args) {
            const found = window.find(args.text, args.caseSensitive, false, false, false, true, false);
            const s = selection();
            return { found: found, caret: s.caret, length: s.length, pos: metrics().pos };
        },
        selection: selection,
        resetCaret: function () { const sel = window.getSelection(); if (sel) sel.removeAllRanges(); },
        // Off, the reader cannot select with the mouse; find still selects what it finds.
        setSelectable: function (on) { selectable = on; },
        jump: function (hash) { location.hash = hash; return metrics(); },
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
