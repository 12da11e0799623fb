// What the page tests share: Debian's chromium found on the PATH, and the
// harness program that runs the real server behind a recording relay on
// 127.0.0.1. Nothing here talks to any other address.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

export function findChromium() {
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch {}
    }
  }
  return null;
}

/** Launches chromium in a world of its own: its profile, home, settings and
    cache folders and its temporary files all lie in one folder under
    ORVEL_BROWSER_HOME (CTest sets a folder in the build tree; without it, the
    home the test program gave), removed when the browser closes. Nothing is
    written into the user's home or left in /tmp. */
export async function launchChromium(chromium, executablePath) {
  const base = process.env.ORVEL_BROWSER_HOME || path.join(os.homedir(), 'browser');
  fs.mkdirSync(base, { recursive: true });
  const dir = fs.mkdtempSync(path.join(base, 'chromium-'));
  const home = path.join(dir, 'home');
  fs.mkdirSync(home, { recursive: true });
  // The browser's singleton socket lives in its temporary folder, and a unix
  // socket's path may not be longer than 107 bytes: a folder deep in a build
  // tree is too long, so the temporary folder is a short one in /tmp,
  // removed with the rest when the browser closes.
  const tmp = fs.mkdtempSync('/tmp/orvel-chromium-');
  // Playwright makes the browser's profile in the temporary folder, and the
  // harnesses make theirs there too.
  process.env.TMPDIR = tmp;
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, '.config'),
                XDG_CACHE_HOME: path.join(home, '.cache'), TMPDIR: tmp };
  const browser = await chromium.launch({ executablePath, headless: true, chromiumSandbox: false, env });
  // Playwright empties its profile in the temporary folder while the browser
  // closes; whatever is left goes once that is over, at the latest at exit.
  const removeFolders = () => {
    for (const folder of [dir, tmp]) {
      try { fs.rmSync(folder, { recursive: true, force: true, maxRetries: 5 }); } catch { /* again at exit */ }
    }
  };
  browser.on('disconnected', removeFolders);
  process.on('exit', removeFolders);
  return browser;
}

/** How long a wait on the page or the harness may take before it fails: long
    enough for a machine busy with a whole build and test run. */
export const WAIT_MS = 20000;

export async function until(condition, timeoutMs = WAIT_MS, what = 'condition') {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 15));
  }
}

/** One harness: its own server, PIN "1234", state and answers files. */
export class Harness {
  static async start(program = process.env.ORVEL_REMOTE_HARNESS) {
    const h = new Harness();
    h.dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvel-remote-page-'));
    h.stateFile = path.join(h.dir, 'state.json');
    h.answersFile = path.join(h.dir, 'answers.json');
    h.setAnswers({});
    h.events = [];
    h.acks = [];
    h.proc = spawn(program, [h.stateFile, h.answersFile], { stdio: ['pipe', 'pipe', 'inherit'] });
    const lines = readline.createInterface({ input: h.proc.stdout });
    lines.on('line', (line) => h.take(line));
    h.port = await until(() => h.portNumber, WAIT_MS, 'the harness port');
    h.url = `http://127.0.0.1:${h.port}/`;
    return h;
  }

  take(line) {
    const words = line.split(' ');
    if (words[0] === 'port') this.portNumber = Number(words[1]);
    else if (words[0] === 'ok') this.acks.push(line.slice(3));
    else if (words[0] === 'start') {
      const raw = words.slice(6).join(' ');
      let body = null;
      try { body = raw ? JSON.parse(raw) : null; } catch {}
      this.events.push({ kind: 'start', id: Number(words[1]), open: Number(words[2]), method: words[3],
                         path: words[4], pin: words[5] === '-' ? '' : words[5], body, at: Date.now() });
    } else if (words[0] === 'end') this.events.push({ kind: 'end', id: Number(words[1]), at: Date.now() });
  }

  write(file, value) {
    const text = typeof value === 'string' ? value : JSON.stringify(value);
    fs.writeFileSync(file + '.tmp', text);
    fs.renameSync(file + '.tmp', file);
  }

  setState(state) { this.write(this.stateFile, state); }
  clearState() { fs.rmSync(this.stateFile, { force: true }); }
  setAnswers(answers) { this.write(this.answersFile, answers); }

  /** Sends a line and waits until the harness answers that it is in force
      (a line given again waits for its own answer). */
  async command(line) {
    const count = () => this.acks.filter((a) => a === line).length;
    const before = count();
    this.proc.stdin.write(line + '\n');
    await until(() => count() > before, WAIT_MS, `the harness to take "${line}"`);
  }

  requests(filter = () => true) { return this.events.filter((e) => e.kind === 'start' && filter(e)); }
  polls() { return this.requests((e) => e.path === '/api/state'); }
  actions(name) { return this.requests((e) => e.path === '/api/action' && (!name || (e.body && e.body.action === name))); }

  /** The most requests of the kind open at once, as the relay saw them. */
  mostOpen(filter = () => true) {
    const ids = new Set(this.requests(filter).map((e) => e.id));
    let open = 0, most = 0;
    for (const e of this.events) {
      if (!ids.has(e.id)) continue;
      open += e.kind === 'start' ? 1 : -1;
      most = Math.max(most, open);
    }
    return most;
  }

  openNow(filter = () => true) {
    const ids = new Set(this.requests(filter).map((e) => e.id));
    for (const e of this.events) if (e.kind === 'end') ids.delete(e.id);
    return ids.size;
  }

  async close() {
    this.proc.stdin.end();
    await new Promise((r) => (this.proc.exitCode !== null ? r() : this.proc.once('exit', r)));
    fs.rmSync(this.dir, { recursive: true, force: true });
  }
}

/** A state as the computer sends it; channels of { name, mute, fader, level, colour }. */
export function makeState(overrides = {}) {
  const channels = (overrides.channels || [{ name: 'Vocal' }, { name: 'Guitar' }, { name: 'Keys' }]).map((c, n) => ({
    i: c.i ?? n, name: c.name ?? `Ch ${n + 1}`, colour: c.colour ?? '#5FC489', mute: c.mute ?? false, stereo: false,
    fader: c.fader ?? 0, plugins: 0, level: c.level ?? 0,
  }));
  return {
    app: 'Orvel Rack', session: overrides.session ?? 'Sunday', engineer: overrides.engineer ?? true,
    scene: { index: -1, count: 0, name: '', next: '', ...(overrides.scene || {}) },
    desk: { available: false, through: true, name: '', ...(overrides.desk || {}) },
    health: { level: 'ok', text: 'All good  CPU 12%  5.3 ms', cpu: 0.12, latency: 5.3, ...(overrides.health || {}) },
    channels,
  };
}
