// Kiro's player page: loads the published file and its parameter file, draws the file's frames through the
// player module into the canvas, and gives the panels, the mouse, the wheel and touch to the settings.
// What a key means is the player's: this script reads no value of its own but the page's layout.
(function () {
  'use strict';

  const TICKS_PER_SECOND = 4800;
  const FILE_KIND_SKINNED_MESH = 2;
  const FILE_KIND_SCENE = 3;
  const FARTHEST = 1e6; // positions the parameter file takes lie within this of 0
  const LARGEST_SIDE = 8192;
  const LARGEST_PICTURE = 16 * 1024 * 1024;

  const byId = (id) => document.getElementById(id);
  const status = byId('kiro-status');
  const canvas = byId('kiro-canvas');
  const context = canvas.getContext('2d', { willReadFrequently: true });

  const page = {
    module: null,
    settings: null, // the player's settings, under the parameter file's keys
    fileSettings: null, // as the parameter file said them, for the camera's reset
    fileName: '',
    kind: 0,
    first: 0,
    last: 0,
    tick: 0,
    playing: false,
    startedAt: 0, // the clock when playing started from startTick
    startTick: 0,
    lastDraw: -Infinity,
    width: 320,
    height: 240,
    failed: false,
    camera: null, // {eye, target, fov} once the page moves the camera
    motions: [], // {name, bytes} of the action lines that loaded
    motionPlays: false, // one of them was attached at the start
  };

  // ---- what the page says -------------------------------------------------------------------------------

  function say(state, text) {
    if (page.failed) return;
    status.dataset.state = state;
    status.textContent = text;
  }

  function fail(text) {
    if (page.failed) return;
    say('error', text);
    page.failed = true;
    page.playing = false;
    delete status.dataset.frameHash;
    byId('kiro-loader').hidden = true;
  }

  function note(text) {
    const list = byId('kiro-note-list');
    const item = document.createElement('li');
    item.textContent = text;
    list.appendChild(item);
    byId('kiro-notes').hidden = false;
  }

  function seconds(tick) {
    return (tick / TICKS_PER_SECOND).toFixed(2) + ' s';
  }

  function sayWhatPlays() {
    if (page.playing) {
      delete status.dataset.frameHash;
      say('ready', 'Playing ' + page.fileName);
    } else {
      say('ready', 'Paused at ' + seconds(page.tick) + ': ' + page.fileName);
    }
  }

  window.addEventListener('error', (event) => {
    if (status.dataset.state === 'loading') fail('The page stopped: ' + (event.message || 'a script failed'));
  });
  window.addEventListener('unhandledrejection', (event) => {
    fail('The page stopped: ' + String(event.reason && event.reason.message ? event.reason.message : event.reason));
  });

  // ---- bytes and texts ----------------------------------------------------------------------------------

  function bytesOfBase64(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  function base64OfBytes(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; ++i) binary += String.fromCharCode(bytes[i]);
    return btoa(binary);
  }

  // A name's bytes as a relative address: every byte but the unreserved ones percent-encoded.
  function addressOfBytes(bytes) {
    let address = '';
    for (const b of bytes) {
      const c = String.fromCharCode(b);
      address += /[A-Za-z0-9._~-]/.test(c) ? c : '%' + b.toString(16).toUpperCase().padStart(2, '0');
    }
    return address;
  }

  // The bytes of a zero-terminated text in the module's memory.
  function bytesAt(pointer) {
    const heap = page.module.HEAPU8;
    let end = pointer;
    while (heap[end] !== 0) ++end;
    return heap.slice(pointer, end);
  }

  function textAt(pointer) {
    return page.module.UTF8ToString(pointer);
  }

  // Calls fn(pointer, size) with the bytes copied into the module's memory.
  function withBytes(bytes, fn) {
    const m = page.module;
    const pointer = m._malloc(Math.max(bytes.length, 1));
    if (pointer === 0) throw new Error('the player has no memory for ' + bytes.length + ' bytes');
    try {
      m.HEAPU8.set(bytes, pointer);
      return fn(pointer, bytes.length);
    } finally {
      m._free(pointer);
    }
  }

  function message() {
    return textAt(page.module._kiro_message());
  }

  // ---- the folder's files -------------------------------------------------------------------------------

  const arrived = new Map();
  window.kiroPublishedFile = (index, text) => {
    arrived.set(index, text);
  };

  const servedOverHttp = location.protocol === 'http:' || location.protocol === 'https:';

  // Over HTTP the folder's own files, as they are now; from the disk the copies its scripts carry.
  async function fetchBytes(address, progress) {
    const response = await fetch(address, { cache: 'no-cache' });
    if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
    const total = Number(response.headers.get('Content-Length')) || 0;
    if (!response.body || total === 0) return new Uint8Array(await response.arrayBuffer());
    const reader = response.body.getReader();
    const bytes = new Uint8Array(total);
    let received = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (received + value.length > total) throw new Error('more bytes than the server announced');
      bytes.set(value, received);
      received += value.length;
      progress(received / total);
    }
    return received === total ? bytes : bytes.slice(0, received);
  }

  function scriptBytes(entry, index) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = entry.script;
      script.onload = () => {
        const text = arrived.get(index);
        arrived.delete(index);
        script.remove();
        if (typeof text !== 'string') {
          reject(new Error(entry.script + ' does not carry ' + entry.name));
          return;
        }
        try {
          resolve(bytesOfBase64(text));
        } catch (error) {
          reject(new Error(entry.script + ' is damaged: ' + error.message));
        }
      };
      script.onerror = () => {
        script.remove();
        reject(new Error(entry.script + ', which carries ' + entry.name + ', is not in the page\'s folder'));
      };
      document.head.appendChild(script);
    });
  }

  // The bytes of the folder's file of that name (bytes), read as the page can.
  async function folderFile(nameBytes, shownName, progress) {
    const published = window.kiroPublished;
    const key = base64OfBytes(nameBytes);
    const index = published.files.findIndex((entry) => entry.bytes === key);
    if (servedOverHttp) {
      try {
        return await fetchBytes(addressOfBytes(nameBytes), progress);
      } catch (error) {
        if (index < 0) throw new Error(shownName + ' could not be read: ' + error.message);
      }
    }
    if (index < 0) throw new Error(shownName + ' is not among the files published with the page');
    return scriptBytes(published.files[index], index + 1);
  }

  // ---- the settings -------------------------------------------------------------------------------------

  function readSettings() {
    const read = JSON.parse(textAt(page.module._kiro_parameters_json()));
    page.settings = read.settings;
    return read;
  }

  // Key lines to the player: the same reading as the parameter file's.
  function change(lines) {
    const bytes = new TextEncoder().encode(lines);
    const result = withBytes(bytes, (pointer, size) => page.module._kiro_change_parameters(pointer, size));
    if (result !== 0) note('Not taken: ' + message());
    readSettings();
    return result === 0;
  }

  function colourText(word) {
    return '#' + word.toString(16).padStart(6, '0');
  }

  function readableOn(word) {
    const r = (word >> 16) & 255, g = (word >> 8) & 255, b = word & 255;
    return 0.299 * r + 0.587 * g + 0.114 * b > 140 ? '#000000' : '#ffffff';
  }

  function number(value) {
    const clamped = Math.max(-FARTHEST, Math.min(FARTHEST, value));
    return String(Number(clamped.toPrecision(9)));
  }

  function triple(values) {
    return values.map(number).join(',');
  }

  // ---- the picture --------------------------------------------------------------------------------------

  function pictureSize() {
    if (!page.settings.fullscreen) return [page.settings.resolution[0], page.settings.resolution[1]];
    let width = Math.max(1, Math.min(LARGEST_SIDE, Math.floor(window.innerWidth)));
    let height = Math.max(1, Math.min(LARGEST_SIDE, Math.floor(window.innerHeight)));
    if (width * height > LARGEST_PICTURE) height = Math.floor(LARGEST_PICTURE / width);
    return [width, height];
  }

  function fitCanvas() {
    [page.width, page.height] = pictureSize();
    if (canvas.width !== page.width) canvas.width = page.width;
    if (canvas.height !== page.height) canvas.height = page.height;
  }

  // FNV-1a 64-bit over the canvas's own pixels (R, G, B, A, rows from the top), in two 32-bit halves.
  function frameHash() {
    const data = context.getImageData(0, 0, page.width, page.height).data;
    let hi = 0xcbf29ce4, lo = 0x84222325;
    for (let i = 0; i < data.length; ++i) {
      lo ^= data[i];
      // (hi, lo) x 0x100000001b3 = (hi, lo) x 0x1b3 + (lo << 40)
      const low = (lo >>> 0) * 0x1b3;
      const carry = Math.floor(low / 4294967296);
      hi = (hi * 0x1b3 + carry + ((lo << 8) >>> 0)) >>> 0;
      lo = low >>> 0;
    }
    return hi.toString(16).padStart(8, '0') + (lo >>> 0).toString(16).padStart(8, '0');
  }

  function draw() {
    if (page.failed) return false;
    const m = page.module;
    const result = m._kiro_draw(page.tick, page.width, page.height);
    if (result !== 0) {
      fail('The frame at ' + seconds(page.tick) + ' could not be drawn: ' + message());
      return false;
    }
    const size = page.width * page.height * 4;
    const pixels = new Uint8ClampedArray(m.HEAPU8.buffer, m._kiro_pixels(), size);
    context.putImageData(new ImageData(pixels, page.width, page.height), 0, 0);
    showTime();
    // For the page's benchmark and other tools: when the first frame was on the canvas.
    if (performance.getEntriesByName('kiro-first-frame').length === 0) performance.mark('kiro-first-frame');
    if (page.playing) {
      delete status.dataset.frameHash;
    } else {
      status.dataset.frameHash = frameHash();
    }
    return true;
  }

  function onAnimationFrame(now) {
    if (!page.playing || page.failed) return;
    requestAnimationFrame(onAnimationFrame);
    if (now - page.lastDraw < 1000 / page.settings.fps - 1) return;
    page.lastDraw = now;
    const span = page.last - page.first + 1;
    // The frame's time may be a little before the moment play began: the clock starts at that moment.
    const elapsed = Math.max(0, Math.floor(((now - page.startedAt) * TICKS_PER_SECOND) / 1000));
    page.tick = page.first + ((page.startTick - page.first + elapsed) % span);
    draw();
  }

  function play() {
    if (page.failed) return;
    page.playing = true;
    page.startTick = page.tick;
    page.startedAt = performance.now();
    page.lastDraw = -Infinity;
    byId('kiro-play').textContent = 'Pause';
    sayWhatPlays();
    requestAnimationFrame(onAnimationFrame);
  }

  function pause() {
    page.playing = false;
    byId('kiro-play').textContent = 'Play';
    draw();
    sayWhatPlays();
  }

  // After a change of what the frame shows: a paused page draws it at once, a playing one at its next frame.
  function redraw() {
    if (!page.playing) {
      draw();
      sayWhatPlays();
    }
  }

  // ---- the time ------------------------------------------------------------------------------------------

  function readLoop() {
    page.first = page.module._kiro_loop_first();
    page.last = page.module._kiro_loop_last();
    page.tick = Math.min(Math.max(page.tick, page.first), page.last);
    const slider = byId('kiro-time');
    slider.min = String(page.first);
    slider.max = String(page.last);
    if (page.playing) {
      page.startTick = page.tick;
      page.startedAt = performance.now();
    }
  }

  function showTime() {
    const slider = byId('kiro-time');
    slider.value = String(page.tick);
    byId('kiro-time-text').textContent = seconds(page.tick) + ' / ' + seconds(page.last);
  }

  // play.html#t=S: the tick kiroplay --time S draws, or null without one.
  function tickOfAddress() {
    const match = /(?:^#|&)t=([^&]*)/.exec(location.hash);
    if (!match) return null;
    const text = decodeURIComponent(match[1]);
    const value = Number(text);
    const tick = text.trim() === '' || !Number.isFinite(value) ? -2147483648 : page.module._kiro_seconds_to_tick(value);
    if (tick === -2147483648) {
      note('The address asks for the time ' + JSON.stringify(text) + ', which is no number of seconds: the page plays.');
      return null;
    }
    if (tick < page.first || tick > page.last) {
      const kept = Math.min(Math.max(tick, page.first), page.last);
      note('The address asks for ' + text + ' s; the file plays from ' + seconds(page.first) + ' to ' +
        seconds(page.last) + ', so the page shows ' + seconds(kept) + '.');
      return kept;
    }
    return tick;
  }

  // ---- the camera, moved by hand -----------------------------------------------------------------------

  function subtract(a, b) { return [a[0] - b[0], a[1] - b[1], a[2] - b[2]]; }
  function add(a, b) { return [a[0] + b[0], a[1] + b[1], a[2] + b[2]]; }
  function scale(a, s) { return [a[0] * s, a[1] * s, a[2] * s]; }
  function length(a) { return Math.hypot(a[0], a[1], a[2]); }
  function cross(a, b) { return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]; }
  function unit(a) { const l = length(a); return l > 0 ? scale(a, 1 / l) : a; }

  // The camera the page moves: the settings' one, or for a scene seen through its own camera the view of the
  // frame shown, which from then on is the page's.
  function cameraToMove() {
    if (page.camera) return page.camera;
    if (page.kind === FILE_KIND_SCENE && !page.settings.freeCamera) {
      const text = textAt(page.module._kiro_view_json(page.tick));
      if (text === '') return null;
      const view = JSON.parse(text);
      page.camera = { eye: view.eye, target: view.target, fov: view.fov };
      page.module._kiro_set_scene_choices(1, page.settings.sceneModes);
      setCamera(page.camera);
    } else {
      const s = page.settings;
      page.camera = { eye: s.camera_pos.slice(), target: s.target_pos.slice(), fov: s.fov };
    }
    return page.camera;
  }

  function setCamera(camera) {
    change('camera_pos=' + triple(camera.eye) + '\ntarget_pos=' + triple(camera.target) + '\nfov=' + number(camera.fov));
    showCameraPanel();
    redraw();
  }

  function orbit(camera, dx, dy) {
    const offset = subtract(camera.eye, camera.target);
    const r = length(offset);
    if (r === 0) return;
    let yaw = Math.atan2(offset[0], offset[2]) + dx * 0.01;
    let pitch = Math.asin(Math.max(-1, Math.min(1, offset[1] / r))) + dy * 0.01;
    pitch = Math.max(-1.55, Math.min(1.55, pitch));
    camera.eye = add(camera.target, [r * Math.cos(pitch) * Math.sin(yaw), r * Math.sin(pitch), r * Math.cos(pitch) * Math.cos(yaw)]);
  }

  function zoom(camera, factor) {
    const offset = subtract(camera.eye, camera.target);
    const r = length(offset);
    if (r === 0) return;
    const wanted = Math.max(1e-3, Math.min(FARTHEST, r * factor));
    camera.eye = add(camera.target, scale(offset, wanted / r));
  }

  function pan(camera, dx, dy) {
    const forward = unit(subtract(camera.target, camera.eye));
    let right = cross([0, 1, 0], forward);
    if (length(right) < 1e-6) right = [1, 0, 0];
    right = unit(right);
    const up = cross(forward, right);
    const distance = length(subtract(camera.target, camera.eye));
    const perPixel = (2 * distance * Math.tan(((camera.fov || 60) * Math.PI) / 360)) / page.height;
    const move = add(scale(right, -dx * perPixel), scale(up, dy * perPixel));
    camera.eye = add(camera.eye, move);
    camera.target = add(camera.target, move);
  }

  function setUpInteraction() {
    const s = page.settings;
    if (!s.interaction_orbit && !s.interaction_zoom && !s.interaction_pan) return;
    canvas.classList.add('kiro-interactive');
    const pointers = new Map();
    let pinch = null;

    const pinchOf = () => {
      const [a, b] = Array.from(pointers.values());
      return { distance: Math.hypot(a.x - b.x, a.y - b.y), x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
    };

    canvas.addEventListener('pointerdown', (event) => {
      canvas.setPointerCapture(event.pointerId);
      pointers.set(event.pointerId, { x: event.clientX, y: event.clientY, button: event.button, shift: event.shiftKey });
      pinch = pointers.size === 2 ? pinchOf() : null;
      event.preventDefault();
    });
    canvas.addEventListener('pointermove', (event) => {
      const pointer = pointers.get(event.pointerId);
      if (!pointer) return;
      const dx = event.clientX - pointer.x, dy = event.clientY - pointer.y;
      pointer.x = event.clientX;
      pointer.y = event.clientY;
      if (dx === 0 && dy === 0) return;
      const camera = cameraToMove();
      if (!camera) return;
      if (pointers.size >= 2) {
        const now = pinchOf();
        if (pinch && s.interaction_zoom && now.distance > 0 && pinch.distance > 0) zoom(camera, pinch.distance / now.distance);
        if (pinch && s.interaction_pan) pan(camera, now.x - pinch.x, now.y - pinch.y);
        pinch = now;
      } else if ((pointer.button === 2 || pointer.shift) && s.interaction_pan) {
        pan(camera, dx, dy);
      } else if (pointer.button === 1 && s.interaction_zoom) {
        zoom(camera, Math.pow(1.01, dy));
      } else if (pointer.button === 0 && s.interaction_orbit) {
        orbit(camera, dx, dy);
      } else {
        return;
      }
      setCamera(camera);
    });
    const release = (event) => {
      pointers.delete(event.pointerId);
      pinch = pointers.size === 2 ? pinchOf() : null;
    };
    canvas.addEventListener('pointerup', release);
    canvas.addEventListener('pointercancel', release);
    canvas.addEventListener('contextmenu', (event) => event.preventDefault());
    if (s.interaction_zoom) {
      canvas.addEventListener('wheel', (event) => {
        event.preventDefault();
        const camera = cameraToMove();
        if (!camera) return;
        const lines = event.deltaMode === 1 ? event.deltaY * 33 : event.deltaMode === 2 ? event.deltaY * 400 : event.deltaY;
        zoom(camera, Math.pow(1.1, Math.max(-10, Math.min(10, lines / 100))));
        setCamera(camera);
      }, { passive: false });
    }
  }

  // ---- the panels ---------------------------------------------------------------------------------------

  function tripleInputs(key) {
    return Array.from(document.querySelectorAll('.kiro-triple[data-key="' + key + '"] input'));
  }

  function showTriple(key, values) {
    tripleInputs(key).forEach((input, i) => {
      if (document.activeElement !== input) input.value = number(values[i]);
    });
  }

  function showCameraPanel() {
    const s = page.settings;
    const camera = page.kind === FILE_KIND_SCENE && !s.freeCamera ? null : { eye: s.camera_pos, target: s.target_pos, fov: s.fov };
    const shown = camera || (() => {
      const text = textAt(page.module._kiro_view_json(page.tick));
      return text === '' ? null : JSON.parse(text);
    })();
    if (!shown) return;
    showTriple('camera_pos', shown.eye);
    showTriple('target_pos', shown.target);
    if (document.activeElement !== byId('kiro-fov')) byId('kiro-fov').value = number(shown.fov);
  }

  function showPanels() {
    const s = page.settings;
    for (const key of ['rendermode', 'shademode', 'cullmode']) byId('kiro-' + key).value = String(s[key]);
    byId('kiro-sequence').checked = s.sequence === 1;
    showCameraPanel();
    showTriple('light_pos', s.light_pos);
    byId('kiro-light-col').value = colourText(s.light_col);
    byId('kiro-near').value = number(s.near);
    byId('kiro-far').value = number(s.far);
    byId('kiro-intensity').value = number(s.intensity);
  }

  function setUpPanels() {
    const s = page.settings;
    const scene = page.kind === FILE_KIND_SCENE;
    document.documentElement.style.setProperty('--kiro-panel-color', colourText(s.window_col));
    document.documentElement.style.setProperty('--kiro-panel-text', readableOn(s.window_col));
    byId('kiro-player-panel').hidden = !s.window_player;
    byId('kiro-mesh-panel').hidden = !s.window_mesh;
    byId('kiro-camera-panel').hidden = !s.window_camera;
    // A scene is lit by its own lights: the parameter file's light is a mesh's.
    byId('kiro-light-panel').hidden = !s.window_light || scene;
    byId('kiro-sequence').parentElement.hidden = scene;
    showPanels();

    byId('kiro-play').addEventListener('click', () => (page.playing ? pause() : play()));
    const slider = byId('kiro-time');
    slider.addEventListener('input', () => {
      page.tick = Number(slider.value);
      if (page.playing) {
        page.startTick = page.tick;
        page.startedAt = performance.now();
      }
      draw();
      if (!page.playing) sayWhatPlays();
    });

    for (const key of ['rendermode', 'shademode', 'cullmode']) {
      byId('kiro-' + key).addEventListener('change', (event) => {
        if (scene && !page.settings.sceneModes) page.module._kiro_set_scene_choices(page.settings.freeCamera, 1);
        change(key + '=' + event.target.value);
        redraw();
      });
    }
    byId('kiro-sequence').addEventListener('change', (event) => {
      change('sequence=' + (event.target.checked ? 1 : 0));
      readLoop();
      redraw();
    });

    for (const key of ['camera_pos', 'target_pos', 'light_pos']) {
      tripleInputs(key).forEach((input) => input.addEventListener('change', () => {
        const values = tripleInputs(key).map((field) => Number(field.value));
        if (values.some((v) => !Number.isFinite(v))) return;
        if (key !== 'light_pos') {
          const camera = cameraToMove();
          if (!camera) return;
          camera[key === 'camera_pos' ? 'eye' : 'target'] = values;
          setCamera(camera);
          return;
        }
        change(key + '=' + triple(values));
        redraw();
      }));
    }
    byId('kiro-fov').addEventListener('change', (event) => {
      const value = Number(event.target.value);
      const camera = cameraToMove();
      if (!camera || !Number.isFinite(value)) return;
      camera.fov = value;
      setCamera(camera);
    });
    byId('kiro-camera-reset').addEventListener('click', () => {
      page.camera = null;
      const f = page.fileSettings;
      change('camera_pos=' + triple(f.camera_pos) + '\ntarget_pos=' + triple(f.target_pos) + '\nfov=' + number(f.fov));
      if (scene) page.module._kiro_set_scene_choices(0, page.settings.sceneModes);
      readSettings();
      showCameraPanel();
      redraw();
    });
    byId('kiro-light-col').addEventListener('input', (event) => {
      const word = parseInt(event.target.value.slice(1), 16);
      change('light_col=' + [(word >> 16) & 255, (word >> 8) & 255, word & 255].join(','));
      redraw();
    });
    for (const key of ['near', 'far', 'intensity']) {
      byId('kiro-' + key).addEventListener('change', (event) => {
        const value = Number(event.target.value);
        if (!Number.isFinite(value)) return;
        change(key + '=' + number(value));
        redraw();
      });
    }
  }

  // The action lines of a skinned mesh, as a list whose choice moves its skeleton.
  function setUpMotions() {
    const select = byId('kiro-action');
    page.motions.forEach((motion, i) => {
      const option = document.createElement('option');
      option.value = String(i);
      option.textContent = motion.name;
      select.appendChild(option);
    });
    const rest = document.createElement('option');
    rest.value = '-1';
    rest.textContent = 'At rest';
    select.appendChild(rest);
    byId('kiro-action-panel').hidden = false;
    select.addEventListener('change', () => {
      const index = Number(select.value);
      const m = page.module;
      const result = index < 0 ? m._kiro_detach_motion()
        : withBytes(page.motions[index].bytes, (pointer, size) => m._kiro_attach_motion(pointer, size));
      if (result !== 0) note('The motion could not be played: ' + message());
      readLoop();
      redraw();
    });
  }

  // ---- the loading screen -------------------------------------------------------------------------------

  function showLoader(text, part) {
    if (!page.settings || !page.settings.loader) return;
    const loader = byId('kiro-loader');
    loader.style.setProperty('--kiro-loader-color', colourText(page.settings.loader_col));
    loader.style.setProperty('--kiro-loader-text', readableOn(page.settings.loader_col));
    loader.hidden = false;
    byId('kiro-loader-text').textContent = text;
    byId('kiro-loader-bar').value = part;
  }

  // ---- the start ----------------------------------------------------------------------------------------

  async function start() {
    const published = window.kiroPublished;
    if (!published || typeof published.parameterFile !== 'string' || !Array.isArray(published.files)) {
      fail('The page\'s folder has no play_data.js, or a damaged one: publish the file again.');
      return;
    }
    if (typeof window.createKiroPlayer !== 'function') {
      fail('The page\'s folder has no kiroplayer.js, the player: publish the file again.');
      return;
    }
    say('loading', 'Starting the player');
    page.module = await window.createKiroPlayer({
      onAbort: (what) => fail('The player stopped: ' + what),
      print: () => {},
      printErr: () => {},
    });
    const m = page.module;

    // The parameter file: over HTTP the folder's own, from the disk the copy the data script carries.
    say('loading', 'Reading ' + published.parameterFile);
    let parameters = bytesOfBase64(published.parameters);
    if (servedOverHttp) {
      try {
        parameters = await fetchBytes(addressOfBytes(bytesOfBase64(published.parameterFileBytes)), () => {});
      } catch (error) {
        note(published.parameterFile + ' could not be read from the server (' + error.message + '): the page uses the copy it was published with.');
      }
    }
    if (withBytes(parameters, (pointer, size) => m._kiro_read_parameters(pointer, size)) !== 0) {
      fail(published.parameterFile + ' could not be read: ' + message());
      return;
    }
    const read = readSettings();
    page.fileSettings = JSON.parse(JSON.stringify(read.settings));
    for (const text of read.notes) note(published.parameterFile + ', ' + text);
    page.fileName = read.filename;
    if (page.settings.fullscreen) {
      document.body.classList.add('kiro-fills-window');
      const button = byId('kiro-fullscreen');
      button.hidden = !document.fullscreenEnabled;
      button.addEventListener('click', () => {
        if (document.fullscreenElement) document.exitFullscreen();
        else byId('kiro-stage').requestFullscreen();
      });
      window.addEventListener('resize', () => {
        fitCanvas();
        if (page.module && !page.failed && page.kind !== 0) {
          draw();
          if (!page.playing) sayWhatPlays();
        }
      });
    }
    fitCanvas();
    if (page.fileName === '') {
      fail(published.parameterFile + ' names no file to play (its filename line is missing or empty).');
      return;
    }

    // The published file.
    say('loading', 'Loading ' + page.fileName);
    showLoader('Loading ' + page.fileName, 0);
    const bytes = await folderFile(bytesAt(m._kiro_parameter_file_name()), page.fileName, (part) => {
      say('loading', 'Loading ' + page.fileName + ' (' + Math.floor(part * 100) + ' %)');
      showLoader('Loading ' + page.fileName, part);
    });
    say('loading', 'Opening ' + page.fileName);
    if (withBytes(bytes, (pointer, size) => m._kiro_open(pointer, size)) !== 0) {
      fail(page.fileName + ' cannot be played: ' + message());
      return;
    }
    page.kind = m._kiro_file_kind();
    for (let i = 0; i < m._kiro_note_count(); ++i) note(page.fileName + ': ' + textAt(m._kiro_note(i)));

    // The actions of a skinned mesh; the first that plays moves it from the start.
    if (page.kind === FILE_KIND_SKINNED_MESH) {
      for (let i = 0; i < read.actions.length; ++i) {
        const [file, name] = read.actions[i];
        try {
          const motion = await folderFile(bytesAt(m._kiro_parameter_action_file(i)), file, () => {});
          page.motions.push({ name, bytes: motion });
        } catch (error) {
          note('The action ' + name + ' is left out: ' + error.message);
        }
      }
      // The first that plays moves the skeleton from the start; one that does not is left out of the list.
      page.motions = page.motions.filter((motion) => {
        if (page.motionPlays) return true;
        if (withBytes(motion.bytes, (pointer, size) => m._kiro_attach_motion(pointer, size)) === 0) {
          page.motionPlays = true;
          return true;
        }
        note('The action ' + motion.name + ' is left out: ' + message());
        return false;
      });
      if (page.motions.length > 0) setUpMotions();
    } else if (read.actions.length > 0) {
      note('The parameter file names actions; only a skinned mesh (.skn) plays them.');
    }

    readLoop();
    const asked = tickOfAddress();
    page.tick = asked === null ? page.first : asked;
    setUpPanels();
    setUpInteraction();
    byId('kiro-loader').hidden = true;
    if (asked === null) {
      draw();
      play();
    } else {
      pause();
    }
  }

  start().catch((error) => fail('The page stopped: ' + (error && error.message ? error.message : String(error))));
})();
