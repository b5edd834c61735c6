// Runs inside the game's module, before main(). Emscripten's own minifier mangles destructuring
// in loops: plain forEach and index loops here. Two things the game needs cannot be had
// synchronously in a browser: the stored preferences (IndexedDB) and decoded SVG pictures.
// main() calls Module.sawdustPrepare(), which gets both and then calls _sawdust_start().

// Reports the game cannot start; the page shows `message` in place of the game.
Module.sawdustRefused = function (message) {
  if (Module.onRefused) Module.onRefused(message);
  else console.error(message);
};

// A sentence for the screen reader: the page puts it in its live region.
Module.sawdustAnnounce = function (text) {
  if (Module.onAnnounce) Module.onAnnounce(text);
};

// --- Art: every assets/art/*.svg decoded into an image before the game starts. ---------------
Module.sawdustArt = {
  images: [],
  sizes: [],
  ids: new Map(),
  problems: new Map(),
  canvas: null,
  context: null,

  prepare: async function (dir) {
    let names = [];
    try {
      names = FS.readdir(dir).filter((n) => n.endsWith('.svg'));
    } catch (e) {
      return; // no art: the game draws placeholders and says so
    }
    await Promise.all(names.map(async (name) => {
      const path = dir + '/' + name;
      const url = URL.createObjectURL(new Blob([FS.readFile(path)], { type: 'image/svg+xml' }));
      const image = new Image();
      image.src = url;
      try {
        await image.decode();
      } catch (e) {
        this.problems.set(path, 'the browser cannot decode it');
        URL.revokeObjectURL(url);
        return;
      }
      if (!image.naturalWidth || !image.naturalHeight) {
        this.problems.set(path, 'it has no size');
        return;
      }
      this.ids.set(path, this.images.length);
      this.images.push(image);
      this.sizes.push([image.naturalWidth, image.naturalHeight]);
    }));
  },

  find: function (path) {
    const id = this.ids.get(path);
    return id === undefined ? -1 : id;
  },
  problem: function (path) { return this.problems.get(path) || 'there is no such picture'; },
  width: function (id) { return this.sizes[id][0]; },
  height: function (id) { return this.sizes[id][1]; },

  // The browser draws the vector picture at the target size (not a scaled bitmap), and the
  // canvas hands back straight-alpha RGBA; the game wants premultiplied 0xAARRGGBB.
  draw: function (id, w, h, out) {
    return this.render(id, w, h, out, (context, image) => context.drawImage(image, 0, 0, w, h));
  },

  // Only the part x, y, rw x rh of the picture (in its own units), at w x h: the canvas is
  // scaled per side and moved, the picture drawn at its own size under it.
  drawRegion: function (id, x, y, rw, rh, w, h, out) {
    if (!(rw > 0) || !(rh > 0)) return false;
    const size = this.sizes[id];
    return this.render(id, w, h, out, (context, image) => {
      context.setTransform(w / rw, 0, 0, h / rh, -x * w / rw, -y * h / rh);
      context.drawImage(image, 0, 0, size[0], size[1]);
      context.setTransform(1, 0, 0, 1, 0, 0);
    });
  },

  render: function (id, w, h, out, paint) {
    const image = this.images[id];
    if (!image) return false;
    if (!this.canvas) {
      this.canvas = document.createElement('canvas');
      this.context = this.canvas.getContext('2d', { willReadFrequently: true });
    }
    if (!this.context) return false;
    if (this.canvas.width !== w || this.canvas.height !== h) {
      this.canvas.width = w;
      this.canvas.height = h;
    } else {
      this.context.clearRect(0, 0, w, h);
    }
    paint(this.context, image);
    const data = this.context.getImageData(0, 0, w, h).data;
    const heap = HEAPU32;
    const base = out >> 2;
    for (let p = 0, i = 0, n = w * h; p < n; ++p, i += 4) {
      const a = data[i + 3];
      if (a === 0) {
        heap[base + p] = 0;
      } else if (a === 255) {
        heap[base + p] = (0xFF000000 | (data[i] << 16) | (data[i + 1] << 8) | data[i + 2]) >>> 0;
      } else {
        const r = Math.round(data[i] * a / 255);
        const g = Math.round(data[i + 1] * a / 255);
        const b = Math.round(data[i + 2] * a / 255);
        heap[base + p] = ((a << 24) | (r << 16) | (g << 8) | b) >>> 0;
      }
    }
    return true;
  },
};

// --- Preferences: IndexedDB, one record per key. ---------------------------------------------
// Records are {k: key, t: "int" | "float" | "string", v: value}. Every change is one
// transaction with strict durability, and counts as saved only once the browser says it has
// completed; the changes of a group (begin ... end, a win's marks and count) wait for its end
// and go in one transaction, so a closed tab keeps all of them or none. When one fails (quota, a database that went away), the values stay in memory and
// the next change rewrites the whole store in one transaction, so nothing half-written stays.
Module.sawdustPrefs = {
  db: null,
  values: new Map(), // what the game holds: key -> {t, v}
  pending: 0,        // transactions not yet completed
  dirty: false,      // a write failed: the store lags behind `values`
  depth: 0,          // groups open
  queued: [],        // the changes of the open group, each a function of the object store
  elsewhere: false,  // another tab holds the game
  problem: '',       // why nothing can be stored, if so

  DB_NAME: 'sawdust',
  LOCK_NAME: 'sawdust-game',

  validRecord: function (r) {
    if (!r || typeof r.k !== 'string') return false;
    if (r.t === 'int') return Number.isInteger(r.v) && r.v >= -2147483648 && r.v <= 2147483647;
    if (r.t === 'float') return typeof r.v === 'number';
    if (r.t === 'string') return typeof r.v === 'string';
    return false;
  },

  // Held for as long as the page lives; the browser drops it when the tab closes or dies.
  takeLock: function () {
    if (!navigator.locks) return Promise.resolve(true);
    return new Promise((resolve) => {
      navigator.locks.request(this.LOCK_NAME, { ifAvailable: true }, (lock) => {
        resolve(lock !== null);
        return lock ? new Promise(() => {}) : undefined;
      }).catch(() => resolve(true));
    });
  },

  openDb: function () {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(this.DB_NAME, 1);
      request.onupgradeneeded = () => {
        const db = request.result;
        if (!db.objectStoreNames.contains('prefs')) db.createObjectStore('prefs', { keyPath: 'k' });
        if (!db.objectStoreNames.contains('aside')) db.createObjectStore('aside', { autoIncrement: true });
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
      request.onblocked = () => reject(new Error('the database is held open by an older page'));
    });
  },

  // Damaged records go to "aside" with the time they were found, so nothing is lost.
  readAll: function (db) {
    return new Promise((resolve, reject) => {
      const tx = db.transaction(['prefs', 'aside'], 'readwrite', { durability: 'strict' });
      const prefs = tx.objectStore('prefs');
      const found = [];
      const cursor = prefs.openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) return;
        if (this.validRecord(c.value)) {
          found.push(c.value);
        } else {
          console.warn('prefs: a damaged record (' + JSON.stringify(c.key) + ') was moved aside; its key starts from its default');
          tx.objectStore('aside').add({ when: new Date().toISOString(), key: c.key, record: c.value });
          c.delete();
        }
        c.continue();
      };
      tx.oncomplete = () => resolve(found);
      tx.onerror = tx.onabort = () => reject(tx.error || new Error('reading the preferences failed'));
    });
  },

  open: async function () {
    if (!(await this.takeLock())) {
      this.elsewhere = true;
      return;
    }
    if (typeof indexedDB === 'undefined' || !indexedDB) {
      this.problem = 'this browser has no IndexedDB';
      return;
    }
    try {
      this.db = await this.openDb();
      this.db.onversionchange = () => this.db.close();
      for (const r of await this.readAll(this.db)) this.values.set(r.k, { t: r.t, v: r.v });
    } catch (e) {
      this.db = null;
      this.problem = 'the browser would not open its storage (' + (e && e.message ? e.message : e) + ')';
      console.warn('prefs: ' + this.problem + '; progress is kept only while the page is open');
    }
  },

  loaded: function () {
    const out = [];
    this.values.forEach((r, k) => out.push([k, r.t, r.v]));
    return out;
  },

  begin: function () { ++this.depth; },
  end: function () {
    if (this.depth === 0 || --this.depth > 0 || this.queued.length === 0) return;
    const changes = this.queued;
    this.queued = [];
    this.write((store) => changes.forEach((apply) => apply(store)));
  },

  write: function (apply) {
    if (this.depth > 0) {
      this.queued.push(apply);
      return;
    }
    if (!this.db) {
      this.dirty = true;
      return;
    }
    const rewrite = this.dirty;
    this.dirty = false;
    // Nothing may throw back into the game: a closed connection or a refused record is a failed
    // write like any other.
    let tx = null;
    try {
      tx = this.db.transaction('prefs', 'readwrite', { durability: 'strict' });
      const store = tx.objectStore('prefs');
      if (rewrite) {
        // Everything the game holds, in one go: whatever had failed is saved with this change.
        store.clear();
        this.values.forEach((r, k) => store.put({ k: k, t: r.t, v: r.v }));
      } else {
        apply(store);
      }
      ++this.pending;
      tx.oncomplete = () => { --this.pending; };
      tx.onabort = () => {
        --this.pending;
        this.failed(tx.error);
      };
    } catch (e) {
      // Half a rewrite must not commit.
      if (tx) {
        try {
          tx.abort();
        } catch (_) {
          // already finished
        }
      }
      this.failed(e);
    }
  },

  failed: function (error) {
    if (!this.dirty) {
      console.warn('prefs: the browser did not save a change (' + (error && error.name ? error.name : error) +
                   '); the game keeps its values and saves them with the next change');
    }
    this.dirty = true;
  },

  put: function (k, t, v) {
    this.values.set(k, { t: t, v: v });
    this.write((store) => store.put({ k: k, t: t, v: v }));
  },
  remove: function (k) {
    this.values.delete(k);
    this.write((store) => store.delete(k));
  },
  clear: function () {
    this.values.clear();
    this.write((store) => store.clear());
  },
  saved: function () { return this.db !== null && this.pending === 0 && !this.dirty && this.queued.length === 0; },
};

// --- Sound output: SDL's audio driver makes its own AudioContext as the game opens its sound,
// long before any touch, and feeds it through a ScriptProcessorNode: the browser then warns that
// the context may not start and that the node is deprecated. This stands in for that context
// from the start (SDL takes a context it finds in Module.SDL2), and makes the real one only at
// the player's first gesture, fed through an AudioWorklet where the browser has one (else
// through a real ScriptProcessorNode). SDL's mixer still fills each buffer on the page's thread
// as it asks for it, as before; the worklet plays them from a short queue and asks for more.
Module.sawdustOutput = {
  RATE: 44100,     // the rate the game opens its sound at: nothing to resample before the browser
  QUEUE: 3,        // buffers of SDL's size the worklet keeps ahead
  real: null,      // the browser's AudioContext, once there has been a gesture
  node: null,      // what SDL holds as its ScriptProcessorNode
  kind: 'none',    // 'worklet' or 'script-processor' once the real context exists
  produced: 0,     // frames of sound the game has handed over, for the tests
  starting: null,

  get sampleRate() { return this.real ? this.real.sampleRate : this.RATE; },
  get state() { return this.real ? this.real.state : (this.closed ? 'closed' : 'suspended'); },
  destination: {},

  createScriptProcessor: function (size, inputs, channels) {
    const node = { onaudioprocess: null, size: size, channels: channels, connect: function () {}, disconnect: () => this.stop() };
    this.node = node;
    return node;
  },
  // Only SDL's capture path asks for one; the game records nothing.
  createBuffer: function (channels, length) { return this.buffer(channels, length); },

  buffer: function (channels, length) {
    const data = [];
    for (let c = 0; c < channels; ++c) data.push(new Float32Array(length));
    return { numberOfChannels: channels, length: length, getChannelData: (c) => data[c] };
  },

  // One of SDL's buffers, copied out of what its callback wrote.
  pull: function () {
    const node = this.node;
    const out = this.buffer(node.channels, node.size);
    if (node.onaudioprocess) node.onaudioprocess({ outputBuffer: out });
    this.produced += node.size;
    return out;
  },

  resume: function () {
    if (this.real) return this.real.resume();
    // A context made outside a gesture would only start suspended, with a warning.
    if (navigator.userActivation && !navigator.userActivation.isActive) return Promise.resolve();
    if (!this.starting) this.starting = this.start();
    return this.starting;
  },
  suspend: function () { return this.real ? this.real.suspend() : Promise.resolve(); },
  close: function () {
    this.closed = true;
    this.stop();
    return this.real ? this.real.close() : Promise.resolve();
  },
  stop: function () {
    if (this.output) {
      try {
        this.output.disconnect();
      } catch (e) {
        // already gone
      }
      this.output = null;
    }
  },

  start: async function () {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context || !this.node || this.closed) return;
    let real;
    try {
      real = new Context({ sampleRate: this.RATE, latencyHint: 'interactive' });
    } catch (e) {
      real = new Context(); // a browser that cannot take the rate
    }
    const node = this.node;
    // Known as the context once its output is wired, so the sound counts as running only then.
    const ready = () => {
      this.real = real;
      return Module.sawdustAudio.hidden ? real.suspend() : real.resume();
    };
    if (real.audioWorklet && typeof AudioWorkletNode === 'function') {
      try {
        const url = URL.createObjectURL(new Blob([this.WORKLET], { type: 'text/javascript' }));
        await real.audioWorklet.addModule(url);
        URL.revokeObjectURL(url);
        const output = new AudioWorkletNode(real, 'sawdust-output', {
          numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [node.channels],
          processorOptions: { ahead: this.QUEUE * node.size },
        });
        output.port.onmessage = (event) => {
          // `event.data` frames wanted: whole buffers of SDL's, sent together.
          const count = Math.ceil(event.data / node.size);
          const channels = [];
          for (let c = 0; c < node.channels; ++c) channels.push(new Float32Array(count * node.size));
          for (let i = 0; i < count; ++i) {
            const b = this.pull();
            for (let c = 0; c < node.channels; ++c) channels[c].set(b.getChannelData(c), i * node.size);
          }
          output.port.postMessage(channels, channels.map((a) => a.buffer));
        };
        output.connect(real.destination);
        this.output = output;
        this.kind = 'worklet';
        return ready();
      } catch (e) {
        console.warn('sound: the audio worklet would not start (' + (e && e.message ? e.message : e) + '); using a script processor');
      }
    }
    const processor = real.createScriptProcessor(node.size, 0, node.channels);
    processor.onaudioprocess = (event) => {
      if (node.onaudioprocess) node.onaudioprocess(event);
      this.produced += node.size;
    };
    processor.connect(real.destination);
    this.output = processor;
    this.kind = 'script-processor';
    return ready();
  },

  // Runs on the browser's audio thread: plays the queued buffers 128 frames at a time and asks
  // for more whenever less than `ahead` frames are left. Runs dry as silence, never as noise.
  WORKLET: `
    class SawdustOutput extends AudioWorkletProcessor {
      constructor(options) {
        super();
        this.ahead = options.processorOptions.ahead;
        this.queue = [];
        this.at = 0;
        this.queued = 0;
        this.asked = 0;
        this.port.onmessage = (event) => {
          this.queue.push(event.data);
          this.queued += event.data[0].length;
          this.asked = 0;
        };
        this.ask();
      }
      ask() {
        if (this.asked === 0 && this.queued < this.ahead) {
          this.asked = this.ahead - this.queued;
          this.port.postMessage(this.asked);
        }
      }
      process(inputs, outputs) {
        const out = outputs[0];
        const n = out[0].length;
        let i = 0;
        while (i < n && this.queue.length > 0) {
          const chunk = this.queue[0];
          const take = Math.min(n - i, chunk[0].length - this.at);
          for (let c = 0; c < out.length; ++c) out[c].set(chunk[Math.min(c, chunk.length - 1)].subarray(this.at, this.at + take), i);
          i += take;
          this.at += take;
          this.queued -= take;
          if (this.at === chunk[0].length) {
            this.queue.shift();
            this.at = 0;
          }
        }
        this.ask();
        return true;
      }
    }
    registerProcessor('sawdust-output', SawdustOutput);
  `,
};
Module.SDL2 = Module.SDL2 || {};
Module.SDL2.audioContext = Module.sawdustOutput;

// --- Sound: browsers let a page's audio start only at a gesture. Emscripten's own unlock listens
// for touchstart, which is not such a gesture, and gives up after the first try; here every kind
// of first touch or key tries again (making the real context, above) until the sound runs. A hidden page also suspends it, so nothing plays unseen.
Module.sawdustAudio = {
  hidden: false,
  GESTURES: ['pointerup', 'touchend', 'mousedown', 'keydown', 'click'],

  context: function () { return (Module.SDL2 && Module.SDL2.audioContext) || null; },
  state: function () {
    const c = this.context();
    return c ? c.state : 'none';
  },
  kind: function () { return Module.sawdustOutput.kind; },

  unlocked: false,

  listen: function () {
    const unlock = () => {
      const c = this.context();
      if (!c) return; // no sound output: nothing to unlock
      if (c.state === 'running') {
        this.GESTURES.forEach((e) => document.removeEventListener(e, unlock, true));
        this.heard();
        return;
      }
      if (!this.hidden) c.resume().then(() => { if (c.state === 'running') this.heard(); }).catch(() => {});
    };
    this.GESTURES.forEach((e) => document.addEventListener(e, unlock, true));
  },

  // The first time the sound is let out. The game's clock ran on while the browser held it
  // back, so the music it started then is well under way: it starts over.
  heard: function () {
    if (this.unlocked) return;
    this.unlocked = true;
    if (typeof _sawdust_audio_unlocked === 'function') _sawdust_audio_unlocked();
  },

  setHidden: function (hidden) {
    this.hidden = hidden;
    const c = this.context();
    if (!c) return;
    try {
      // Resuming after a suspend needs no new gesture once the page has had one.
      if (hidden && c.state === 'running') c.suspend().catch(() => {});
      else if (!hidden && c.state === 'suspended' && navigator.userActivation && navigator.userActivation.hasBeenActive) {
        c.resume().catch(() => {});
      }
    } catch (e) {
      // a closed context: nothing to do
    }
  },
};

// --- Vibration: `strength` 0 to 1 for `seconds`. A strong buzz is one pulse; a weaker one is
// pulsed on and off every 20 ms, on for its share of each period. Browsers refuse vibration
// before the first touch (and say so in the console), so until then nothing is asked.
Module.sawdustVibrate = function (strength, seconds) {
  if (typeof navigator.vibrate !== 'function') return;
  if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
  const ms = Math.round(Math.max(0, seconds) * 1000);
  if (ms <= 0) return;
  const PERIOD = 20;
  const s = Math.min(1, Math.max(0, strength));
  let pattern = [ms];
  if (s < 0.6 && ms >= PERIOD) {
    const on = Math.max(4, Math.round(PERIOD * s / 0.6));
    pattern = [];
    for (let left = ms; left > 0; left -= PERIOD) {
      pattern.push(Math.min(on, left));
      if (left > on) pattern.push(Math.min(PERIOD - on, left - on));
    }
  }
  try {
    navigator.vibrate(pattern);
  } catch (e) {
    // a browser that has it but refuses: the game goes on without
  }
};

// The browser's Back goes back inside the game as Escape does. While the game is anywhere but at
// rest on home with nothing over it, one entry of ours sits on top of the page's own; Back pops
// it, the game takes its Back, and the entry goes on again if the game is still away from home.
// Home reached by the game's own buttons takes the entry off, so Back from there leaves the page.
// The address is never touched: pushState and history.back() without one keep ?args= as it is.
Module.sawdustHistory = {
  MARK: 'sawdust-inside',
  ours: false,      // the entry shown is the one pushed here
  stepping: false,  // a history.back() of ours is on its way: its popstate is not the player's
  inside: function (state) { return !!state && state.sawdust === this.MARK; },
  // Before the game starts. A reload on our entry would keep it under a new one: step back to
  // the page's own entry first, so entries never pile up.
  listen: function () {
    if (this.inside(history.state)) {
      this.stepping = true;
      history.back();
    }
    window.addEventListener('popstate', (event) => {
      this.ours = this.inside(event.state);
      if (this.stepping) {
        this.stepping = false;
        return;
      }
      if (!this.ours && typeof _sawdust_back === 'function') _sawdust_back();
    });
  },
  // In each frame, from the game's status.
  follow: function (atHome) {
    if (this.stepping) return;
    if (!atHome && !this.ours) {
      history.pushState({ sawdust: this.MARK }, '');
      this.ours = true;
    } else if (atHome && this.ours) {
      this.stepping = true;
      history.back();
    }
  },
};

// Progress is in the browser's storage, which a phone may clear when it runs short. After the
// first win the page asks, once and never again, for it to be kept; a refusal changes nothing.
Module.sawdustPersist = {
  KEY: 'sawdust-persist-asked',
  asked: false,
  follow: function (won) {
    if (!won || this.asked) return;
    this.asked = true;
    let before = null;
    try {
      before = localStorage.getItem(this.KEY);
      localStorage.setItem(this.KEY, '1');
    } catch (e) {
      // no local storage: asked once a page
    }
    if (before || !navigator.storage || typeof navigator.storage.persist !== 'function') return;
    Promise.resolve(navigator.storage.persist()).then(
      (granted) => console.log('storage: kept for good: ' + (granted ? 'yes' : 'no, the browser may clear it when short of space')),
      (e) => console.log('storage: the browser would not say whether it keeps progress (' + (e && e.name ? e.name : e) + ')'));
  },
};

// A phone's notch, rounded corners and home indicator: the page is laid out under them
// (viewport-fit=cover), so the game is told how wide the bands they cover are, in CSS pixels,
// and keeps its buttons, banner and board out of them. Four hidden probes, each as wide or tall
// as one env(safe-area-inset-*), read them, and a ResizeObserver on them hears every change
// (a turn of the phone, a browser's emulation), which no resize event need follow.
// --sawdust-safe-top (and -right, -bottom, -left) on the page's root stand in for them where
// a browser cannot emulate a phone's.
Module.sawdustSafeArea = {
  SIDES: ['top', 'right', 'bottom', 'left'],
  probes: null,
  last: '',
  insets: [0, 0, 0, 0],
  read: function () {
    return this.probes.map((p, i) => Math.max(0, i % 2 === 0 ? p.getBoundingClientRect().height : p.getBoundingClientRect().width));
  },
  update: function () {
    const insets = this.read();
    const key = insets.join(',');
    if (key === this.last) return;
    this.last = key;
    this.insets = insets;
    _sawdust_set_safe_area(insets[0], insets[1], insets[2], insets[3]);
  },
  listen: function () {
    this.probes = this.SIDES.map((side, i) => {
      const p = document.createElement('div');
      const size = `var(--sawdust-safe-${side},env(safe-area-inset-${side},0px))`;
      p.style.cssText = 'position:fixed;left:0;top:0;visibility:hidden;pointer-events:none;' +
        (i % 2 === 0 ? `width:1px;height:${size}` : `height:1px;width:${size}`);
      document.body.appendChild(p);
      return p;
    });
    const again = () => this.update();
    if (typeof ResizeObserver === 'function') {
      const watch = new ResizeObserver(again);
      this.probes.forEach((p) => watch.observe(p));
    }
    window.addEventListener('resize', again);
    window.addEventListener('orientationchange', again);
    this.update();
  },
};

// The progress code's way out and in: the clipboard, a download and a picked file. Reads answer
// the game by number (sawdust_clipboard_reply); a browser that will not let the page read its
// clipboard asks the player to paste the code into a prompt instead.
Module.sawdustClipboard = {
  reply: function (id, got, text) {
    const top = stackSave();
    try {
      _sawdust_clipboard_reply(id, got ? 1 : 0, allocateUTF8OnStack(String(text)));
    } finally {
      stackRestore(top);
    }
  },
  write: function (text) {
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).catch((e) => console.log('clipboard: not copied (' + (e && e.name ? e.name : e) + ')'));
      return true;
    }
    try {
      const area = document.createElement('textarea');
      area.value = text;
      document.body.appendChild(area);
      area.select();
      const done = document.execCommand('copy');
      area.remove();
      return done;
    } catch (e) {
      return false;
    }
  },
  read: function (id) {
    const ask = (why) => {
      const text = window.prompt('Paste your progress code here:');
      if (text) this.reply(id, true, text); else this.reply(id, false, why);
    };
    if (navigator.clipboard && navigator.clipboard.readText) {
      navigator.clipboard.readText().then((text) => (text ? this.reply(id, true, text) : ask('the clipboard is empty')),
        () => ask('the browser did not let the game read the clipboard'));
    } else {
      ask('this browser has no clipboard to read');
    }
  },
  save: function (name, text) {
    try {
      const url = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
      const a = document.createElement('a');
      a.href = url;
      a.download = name;
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(url), 10000);
      return true;
    } catch (e) {
      return false;
    }
  },
  open: function (id) {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = '.txt,text/plain';
    input.style.display = 'none';
    let answered = false;
    const answer = (got, text) => { if (!answered) { answered = true; input.remove(); this.reply(id, got, text); } };
    input.addEventListener('change', () => {
      const file = input.files && input.files[0];
      if (!file) return answer(false, 'no file was picked');
      if (file.size > 65536) return answer(false, 'that file is far too large to be a progress code');
      file.text().then((text) => answer(true, text), () => answer(false, 'the file could not be read'));
    });
    input.addEventListener('cancel', () => answer(false, 'no file was picked'));
    document.body.appendChild(input);
    input.click();
  },
};

// The sounds, written to /assets/audio once the first frame is drawn, where the game's sound
// card then finds them: from the page's own fetch (Module.fetchSounds, begun beside the game's
// start and kept in its cache), or from one of our own on a page without it.
Module.sawdustSounds = {
  DIR: '/assets/audio',
  fetch: function () {
    performance.mark('sawdust-sounds-asked');
    const get = Module.fetchSounds ? Module.fetchSounds() :
      fetch('sawdust-sounds.pack').then((r) => { if (!r.ok) throw new Error(r.status + ' ' + r.statusText); return r.arrayBuffer(); });
    get.then((buffer) => this.unpack(buffer), (e) => console.warn('sawdust: [warning] sounds: not fetched (' + e.message + '); the game plays silently'))
      .finally(() => {
        performance.mark('sawdust-sounds-ready');
        _sawdust_sounds_ready();
      });
  },
  unpack: function (buffer) {
    const bytes = new Uint8Array(buffer);
    const length = new DataView(buffer).getUint32(0, true);
    const index = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + length)));
    FS.mkdirTree(this.DIR);
    let at = 4 + length;
    index.forEach((entry) => {
      FS.writeFile(this.DIR + '/' + entry[0], bytes.subarray(at, at + entry[1]));
      at += entry[1];
    });
    if (at !== bytes.length) throw new Error('the sound pack is damaged');
  },
};

Module.sawdustPrepare = function () {
  // The page's loading screen names the game's own steps once the download is done.
  const stage = (text) => { if (Module.onStage) Module.onStage(text); };
  performance.mark('sawdust-main');
  stage('Starting: reading your progress and the art…');
  Module.sawdustAudio.listen();
  Module.sawdustHistory.listen();
  Promise.all([Module.sawdustPrefs.open().then(() => performance.mark('sawdust-progress-read')),
    Module.sawdustArt.prepare('/assets/art').then(() => performance.mark('sawdust-art-decoded'))]).then(() => {
    if (Module.sawdustPrefs.elsewhere) {
      Module.sawdustRefused('Sawdust is already open in another tab or window. Play there, or close it and reload this page.');
      return;
    }
    if (Module.sawdustPrefs.problem && Module.onNotice) {
      Module.onNotice('Progress cannot be kept in this browser: ' + Module.sawdustPrefs.problem + '.');
    }
    performance.mark('sawdust-prepared');
    Module.sawdustSafeArea.listen();
    _sawdust_start();
    // The game's own work in each frame, for the benchmarks: the frame loop calls these around
    // it. The last 8192 frames, in a ring that is never reallocated.
    Module.frameTimes = new Float64Array(8192);
    Module.frameCount = 0;
    Module.preMainLoop = () => { Module.frameStart = performance.now(); };
    Module.postMainLoop = () => {
      if (Module.frameCount === 0) Module.firstFrameAt = performance.now();
      Module.frameTimes[Module.frameCount++ % Module.frameTimes.length] = performance.now() - Module.frameStart;
      const status = _sawdust_status();
      Module.sawdustHistory.follow((status & 1) !== 0);
      Module.sawdustPersist.follow((status & 2) !== 0);
    };
    performance.mark('sawdust-started');
    if (Module.onStarted) Module.onStarted();
  });
};

// For the page and its tests: what the game shows, read-only.
Module.sawdustState = function () {
  const s = JSON.parse(UTF8ToString(_sawdust_state()));
  s.audio = Module.sawdustAudio.state(); // 'none' without sound output, else the context's state
  s.audioOutput = Module.sawdustOutput.kind; // 'worklet' or 'script-processor' once sound runs
  s.audioFrames = Module.sawdustOutput.produced; // frames the game's mixer has handed over
  s.safeArea = Module.sawdustSafeArea.insets || [0, 0, 0, 0]; // top, right, bottom, left in CSS pixels
  return s;
};
// Where the screens lie: the window, its safe area, the banner and the controls in canvas pixels.
Module.sawdustLayout = function () {
  return JSON.parse(UTF8ToString(_sawdust_layout()));
};
// Where a finger would touch a control: {x, y, tappable} in canvas pixels, or {error}.
Module.sawdustControl = function (screen, field) {
  const top = stackSave();
  try {
    return JSON.parse(UTF8ToString(_sawdust_control(allocateUTF8OnStack(screen), allocateUTF8OnStack(String(field)))));
  } finally {
    stackRestore(top);
  }
};
Module.sawdustSetPaused = function (paused) {
  Module.sawdustAudio.setHidden(paused);
  _sawdust_set_paused(paused ? 1 : 0);
};
