// The page's costs, measured as play.js spends them: the load (the player module, the parameter file, the
// file's script decoded, the file opened, the first frame) and the draw of a frame at a size (the player's
// draw into its picture, and the picture put into the canvas). The result is JSON in #bench-result.
(async function () {
  'use strict';
  const result = document.getElementById('bench-result');
  const say = (state, value) => {
    result.dataset.state = state;
    result.textContent = JSON.stringify(value);
  };
  try {
    const options = Object.fromEntries(location.hash.slice(1).split('&').filter(Boolean).map((p) => p.split('=')));
    const [width, height] = (options.size || '320x240').split('x').map(Number);
    const frames = Number(options.frames || 50);
    const times = { started: window.benchStarted };
    const published = window.kiroPublished;
    const m = await window.createKiroPlayer({ print: () => {}, printErr: () => {} });
    times.module = performance.now();
    const withBytes = (bytes, fn) => {
      const pointer = m._malloc(Math.max(1, bytes.length));
      m.HEAPU8.set(bytes, pointer);
      try { return fn(pointer, bytes.length); } finally { m._free(pointer); }
    };
    const decode = (text) => {
      const binary = atob(text);
      const bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
      return bytes;
    };
    if (withBytes(decode(published.parameters), (p, n) => m._kiro_read_parameters(p, n)) !== 0) throw new Error('parameters');
    const text = await new Promise((resolve, reject) => {
      window.kiroPublishedFile = (index, data) => resolve(data);
      const script = document.createElement('script');
      script.src = published.files[0].script;
      script.onerror = () => reject(new Error('no ' + published.files[0].script));
      document.head.appendChild(script);
    });
    times.script = performance.now();
    const bytes = decode(text);
    times.decoded = performance.now();
    if (withBytes(bytes, (p, n) => m._kiro_open(p, n)) !== 0) throw new Error(m.UTF8ToString(m._kiro_message()));
    times.opened = performance.now();
    const canvas = document.getElementById('bench-canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d', { willReadFrequently: true });
    const first = m._kiro_loop_first(), last = m._kiro_loop_last();
    const draw = (tick) => {
      if (m._kiro_draw(tick, width, height) !== 0) throw new Error(m.UTF8ToString(m._kiro_message()));
    };
    const put = () => {
      const pixels = new Uint8ClampedArray(m.HEAPU8.buffer, m._kiro_pixels(), width * height * 4);
      context.putImageData(new ImageData(pixels, width, height), 0, 0);
    };
    draw(first);
    put();
    times.firstFrame = performance.now();
    // The frames at ticks spread over the loop, as the native benchmark draws them, after a round untimed so that
    // the engine's code is warm; then rounds of them for at least a second each way, timed by the round (the
    // browser's clock is coarse for one frame).
    const ticks = Array.from({ length: frames }, (_, i) => first + Math.floor(((last - first) * i) / frames));
    for (const tick of ticks) draw(tick);
    const perFrame = (work) => {
      const rounds = [];
      const begun = performance.now();
      while (performance.now() - begun < 1000 || rounds.length < 3) {
        const start = performance.now();
        for (const tick of ticks) work(tick);
        rounds.push((performance.now() - start) / ticks.length);
      }
      return rounds;
    };
    const drawn = perFrame(draw);
    const shown = perFrame((tick) => { draw(tick); put(); });
    const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
    say('done', {
      size: [width, height], frames, fileBytes: bytes.length,
      loadMs: { module: times.module, fileScript: times.script, decoded: times.decoded, opened: times.opened, firstFrame: times.firstFrame },
      drawMs: median(drawn),
      drawAndPutMs: median(shown),
    });
  } catch (error) {
    say('error', { error: String(error && error.message ? error.message : error) });
  }
})();
