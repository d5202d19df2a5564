// This engine cannot fetch() from the content scheme; such requests go through XMLHttpRequest,
// which it serves. Everything else keeps the engine's own fetch.
(function () {
    const original = window.fetch;
    if (!original || original.__nv) return;
    const shim = function (input, init) {
        let url;
        try { url = new URL(typeof input === 'string' ? input : (input && input.url) || String(input), document.baseURI); }
        catch (e) { return original.apply(this, arguments); }
        if (url.protocol !== 'nvc:') return original.apply(this, arguments);
        return new Promise(function (resolve, reject) {
            const xhr = new XMLHttpRequest();
            xhr.open((init && init.method) || 'GET', url.href);
            xhr.responseType = 'arraybuffer';
            xhr.onload = function () {
                const type = xhr.getResponseHeader('Content-Type') || '';
                resolve(new Response(xhr.response, { status: xhr.status || 200, headers: { 'Content-Type': type } }));
            };
            xhr.onerror = function () { reject(new TypeError('Failed to fetch ' + url.href)); };
            xhr.send();
        });
    };
    shim.__nv = true;
    window.fetch = shim;
})();
