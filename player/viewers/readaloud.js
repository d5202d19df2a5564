// Read aloud, in the application world: the page's text as sentences in reading order, the one
// being read marked over the text (the document itself is left as it is) and kept in view.
(function () {
    if (window.__nvRead) return;
    const BLOCK = /^(ADDRESS|ARTICLE|ASIDE|BLOCKQUOTE|BODY|CAPTION|CENTER|DD|DIV|DL|DT|FIELDSET|FIGCAPTION|FIGURE|FOOTER|FORM|H[1-6]|HEADER|HR|LI|MAIN|NAV|OL|P|PRE|SECTION|TABLE|TBODY|TD|TFOOT|TH|THEAD|TR|UL)$/;
    const SKIP = /^(SCRIPT|STYLE|NOSCRIPT|TEMPLATE|TITLE)$/;
    let items = [];
    let marked = -1;
    let markStyle = { follow: true, dark: false };
    let covered = 0; // pixels at the bottom something else covers

    function blockOf(node) {
        for (let e = node.parentElement; e; e = e.parentElement)
            if (BLOCK.test(e.nodeName)) return e;
        return null;
    }
    // Runs of text that read on together: one per block, broken at <br>.
    function runs() {
        const root = document.body || document.documentElement;
        const out = [];
        let run = null;
        const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT, {
            acceptNode: function (n) {
                if (n.nodeType === Node.ELEMENT_NODE) {
                    if (SKIP.test(n.nodeName) || n.hasAttribute('data-nv-ui')) return NodeFilter.FILTER_REJECT;
                    return n.nodeName === 'BR' ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_SKIP;
                }
                const p = n.parentElement;
                return p && p.getClientRects().length ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_REJECT;
            }
        });
        for (let n = walker.nextNode(); n; n = walker.nextNode()) {
            if (n.nodeType === Node.ELEMENT_NODE) { run = null; continue; }
            const block = blockOf(n);
            if (!run || run.block !== block) {
                run = { block: block, nodes: [], starts: [], text: '' };
                out.push(run);
            }
            run.nodes.push(n);
            run.starts.push(run.text.length);
            run.text += n.data;
        }
        return out;
    }
    function position(run, offset) {
        let lo = 0, hi = run.starts.length - 1;
        while (lo < hi) {
            const mid = (lo + hi + 1) >> 1;
            if (run.starts[mid] <= offset) lo = mid; else hi = mid - 1;
        }
        return [run.nodes[lo], Math.min(offset - run.starts[lo], run.nodes[lo].data.length)];
    }
    function pieces(text) {
        if (window.Intl && Intl.Segmenter) {
            const out = [];
            for (const s of new Intl.Segmenter('es', { granularity: 'sentence' }).segment(text))
                out.push([s.index, s.index + s.segment.length]);
            return out;
        }
        const out = [], re = /[^.!?\u2026]+(?:[.!?\u2026]+["'\u00bb\u201d)]*|$)\s*/g;
        let m;
        while ((m = re.exec(text)) && m[0].length) out.push([m.index, m.index + m[0].length]);
        return out;
    }
    function build() {
        items = [];
        for (const run of runs()) {
            // A page's source lines break anywhere: only its sentences end them.
            const flat = run.text.replace(/[\r\n\t\f]/g, ' ');
            for (const [from, to] of pieces(flat)) {
                const piece = flat.slice(from, to);
                const lead = piece.length - piece.trimStart().length;
                const words = piece.trim();
                if (!/[\p{L}\p{N}]/u.test(words)) continue;
                const range = document.createRange();
                const start = position(run, from + lead), end = position(run, from + lead + words.length);
                range.setStart(start[0], start[1]);
                range.setEnd(end[0], end[1]);
                items.push({ text: words.replace(/[\s\u00a0]+/g, ' '), range: range });
            }
        }
    }
    function visible(range) {
        for (const r of range.getClientRects())
            if (r.bottom > 0 && r.top < window.innerHeight - covered && r.width > 0) return true;
        return false;
    }
    function layer() {
        let l = document.getElementById('__nvReadMark');
        if (!l) {
            l = document.createElement('div');
            l.id = '__nvReadMark';
            l.setAttribute('aria-hidden', 'true');
            l.setAttribute('data-nv-ui', 'read');
            l.style.cssText = 'position:absolute;left:0;top:0;width:0;height:0;margin:0;padding:0;border:0;' +
                'pointer-events:none;z-index:2147483647';
            // Never on paper.
            const style = document.createElement('style');
            style.textContent = '@media print{#__nvReadMark{display:none!important}}';
            l.appendChild(style);
            l.appendChild(document.createElement('div'));
            document.documentElement.appendChild(l);
        }
        return l.lastChild;
    }
    function draw() {
        const l = document.getElementById('__nvReadMark');
        if (l) l.lastChild.replaceChildren();
        if (marked < 0 || marked >= items.length || !markStyle.follow) return;
        const target = layer();
        // A highlighter over the text: it darkens a light page and lights a dark one, the text
        // keeping its own colour. The layer blends as a whole with the page below it.
        const colour = markStyle.dark ? '#6b5a00' : '#ffe066';
        target.parentNode.style.mixBlendMode = markStyle.dark ? 'screen' : 'multiply';
        for (const r of items[marked].range.getClientRects()) {
            if (r.width <= 0) continue;
            const d = document.createElement('div');
            d.style.cssText = 'position:absolute;margin:0;padding:0;border:0;' +
                'left:' + (r.left + window.scrollX) + 'px;top:' + (r.top + window.scrollY) + 'px;' +
                'width:' + r.width + 'px;height:' + r.height + 'px;background:' + colour + ';' +
                'box-shadow:0 2px 0 ' + (markStyle.dark ? '#ffd000' : '#b36b00');
            target.appendChild(d);
        }
    }
    function keepInView() {
        const rects = items[marked].range.getClientRects();
        if (!rects.length) return;
        const first = rects[0], last = rects[rects.length - 1];
        if (first.top >= 0 && last.bottom <= window.innerHeight - covered) return;
        window.scrollTo(0, window.scrollY + first.top - window.innerHeight / 4);
    }
    // Laid out again (a new size, a new typeface): the mark follows its words.
    if (window.ResizeObserver && document.documentElement)
        new ResizeObserver(function () { if (marked >= 0) draw(); }).observe(document.documentElement);

    window.__nvRead = {
        // The page's sentences and the first one on screen (0 when none is).
        sentences: function () {
            build();
            let first = items.findIndex(function (it) { return visible(it.range); });
            return { list: items.map(function (it) { return it.text; }), first: Math.max(first, 0) };
        },
        mark: function (i, follow, dark, below) {
            marked = i;
            covered = below || 0;
            markStyle = { follow: !!follow, dark: !!dark };
            draw();
            if (follow && marked >= 0 && marked < items.length) keepInView();
            return marked;
        },
        // Where the mark is drawn, for whoever checks it.
        markRects: function () {
            const l = document.getElementById('__nvReadMark');
            return l ? Array.prototype.map.call(l.lastChild.children, function (d) { return d.getBoundingClientRect().top; }) : [];
        },
        clear: function () { marked = -1; draw(); }
    };
})();
