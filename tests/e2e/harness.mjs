// Drives the real norvane window through WebKitWebDriver: one virtual screen
// and one driver for the test process, one session (one norvane process) per
// launch.
import { execFileSync, spawn } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, renameSync, rmSync, statSync } from 'node:fs';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { constants, tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { Capabilities, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';
import { groupMembers, processRuns } from './processes.mjs';
import { freePort, LIMIT_MS, LONG_DOCUMENT_MS, poll, within } from './waiting.mjs';

export { LIMIT_MS, LONG_DOCUMENT_MS, poll };

const here = path.dirname(fileURLToPath(import.meta.url));
const wrapper = path.join(here, 'norvane-wrapper.sh');
// Lets a crash leave its core: the limit as high as the process may raise it.
const raiseCoreLimit = 'ulimit -c unlimited 2>/dev/null || ulimit -c "$(ulimit -H -c)"';

// What the programs of a test file that failed leave behind is kept here:
// each launch's log, standard error and exit status, and any core file.
// A file that passes keeps nothing, and its next run starts afresh.
const testFile = path.basename(process.argv[1] ?? 'e2e').replace(/(\.test)?\.mjs$/, '');
const evidenceFolder = path.resolve(here, '../../build/e2e-failures', testFile);
rmSync(evidenceFolder, { recursive: true, force: true });

export const fixtures = path.join(here, 'fixtures');
export const norvaneBin = path.resolve(process.env.NORVANE_BIN ?? path.join(here, '../../build/norvane'));

// The virtual screen, the driver and the first window start once per test
// file, several files at once: those starts, the interface's first load
// above all, are the heaviest moment of a run.
const START_MS = 120_000;
// Once the checked program has ended, the kernel frees its memory, the
// sanitizer's vast shadow mappings included, before its exit status can be
// read: on a loaded machine that alone was seen to take over thirty seconds.
// It is work that ends, so only a kernel that never finishes fails this.
const FREEING_MS = 600_000;
const SCREEN = '1600x1000x24';

let driver = null;
const attachedDrivers = new Set();
const running = new Set();
// The launches not closed yet: their folders, with what keepEvidence reads.
const launches = new Map();

// Nothing started here outlives the test process, even when it ends early
// or is stopped by a signal. A launch left open by a failure keeps its
// evidence too.
process.on('exit', (code) => {
  for (const pid of running) killGroup(pid);
  driver?.process.kill('SIGKILL');
  driver?.screen.kill('SIGKILL');
  for (const child of attachedDrivers) child.kill('SIGKILL');
  for (const [launchDir, launched] of launches) {
    keepEvidence(launched);
    rmSync(launchDir, { recursive: true, force: true });
  }
  if (code === 0) rmSync(evidenceFolder, { recursive: true, force: true });
  else if (existsSync(evidenceFolder)) console.log(`the programs' logs and core files of this failed file: ${evidenceFolder}`);
});
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.once(signal, () => process.exit(128 + constants.signals[signal]));
}

// Ends norvane's process group (see norvane-wrapper.sh): norvane and its
// web processes.
function killGroup(pid) {
  if (!(pid > 0)) return;
  try {
    process.kill(-pid, 'SIGKILL');
  } catch {
    // No process left in the group.
  }
}

// Whether a process of the group still runs.
async function groupRuns(pid) {
  return (await groupMembers(pid)).length > 0;
}

// A virtual screen of the test process's own. Test files run side by side,
// and windows that share a screen take each other's keyboard focus. Xvfb
// picks a free display number and writes it to the pipe once it is ready.
// It never resets: by default the server starts over whenever its last
// client leaves, as when a window closes before the next starts, and on a
// loaded machine the next window then found no screen, or waited for it
// for longer than any limit.
async function startScreen() {
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', SCREEN, '-nolisten', 'tcp', '-noreset'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  let exited = false;
  child.once('exit', () => (exited = true));
  let written = '';
  child.stdio[3].on('data', (chunk) => (written += chunk));
  const number = await poll(async () => {
    if (exited) throw new Error('Xvfb exited at start');
    return written.endsWith('\n') ? written.trim() : undefined;
  }, 'Xvfb ready', START_MS);
  return { process: child, display: `:${number}` };
}

// A crash of the checked program leaves a core file: its sanitizers would
// set the core limit to nothing (and so for the web processes, which inherit
// it) and end the process without a signal after a report of their own.
// Options set before these win.
function sanitizerEnvironment() {
  const ours = 'disable_coredump=0:abort_on_error=1';
  const joined = (name) => [ours, process.env[name]].filter(Boolean).join(':');
  return { ASAN_OPTIONS: joined('ASAN_OPTIONS'), UBSAN_OPTIONS: joined('UBSAN_OPTIONS') };
}

// The driver hands its environment to every norvane it starts: the test
// process's screen, automation on, and no XDG folder variables, so storage
// follows each launch's HOME.
function driverEnvironment(display) {
  const env = { ...process.env, ...sanitizerEnvironment(), DISPLAY: display, NORVANE_BIN: norvaneBin, NORVANE_WEBDRIVER: '1' };
  const dropped = ['WAYLAND_DISPLAY', 'XAUTHORITY', 'XDG_DATA_HOME', 'XDG_CONFIG_HOME', 'XDG_CACHE_HOME', 'XDG_STATE_HOME', 'NORVANE_LOG'];
  for (const name of dropped) delete env[name];
  return env;
}

export async function startDriver() {
  const screen = await startScreen();
  const port = await freePort();
  const child = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: 'ignore', env: driverEnvironment(screen.display) });
  const url = `http://127.0.0.1:${port}`;
  driver = { process: child, screen: screen.process, display: screen.display, url };
  let exited = false;
  child.once('exit', () => (exited = true));
  await poll(async () => {
    if (exited) throw new Error('WebKitWebDriver exited at start');
    try {
      const status = await (await fetch(`${url}/status`)).json();
      return status.value?.ready ? true : undefined;
    } catch {
      return undefined;
    }
  }, 'WebKitWebDriver ready', START_MS);
}

// The X display the driver's windows use, for programs started beside them.
export function driverDisplay() {
  if (!driver) throw new Error('driverDisplay() needs startDriver() first');
  return driver.display;
}

// A second driver, for one running norvane: WebKitWebDriver attaches to a
// browser already running when given its inspector address.
async function startAttachedDriver(target) {
  const port = await freePort();
  const child = spawn('WebKitWebDriver', [`--port=${port}`, `--target=${target}`], {
    stdio: 'ignore',
    env: driverEnvironment(driver.display),
  });
  attachedDrivers.add(child);
  child.once('exit', () => attachedDrivers.delete(child));
  const url = `http://127.0.0.1:${port}`;
  await poll(async () => {
    if (child.exitCode !== null) throw new Error('WebKitWebDriver exited at start');
    try {
      return (await (await fetch(`${url}/status`)).json()).value?.ready ? true : undefined;
    } catch {
      return undefined;
    }
  }, 'attached WebKitWebDriver ready', START_MS);
  return url;
}

function x11(command, args) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, DISPLAY: driver.display } });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (chunk) => (stdout += chunk));
    child.stderr.on('data', (chunk) => (stderr += chunk));
    child.once('exit', (code) =>
      code === 0 ? resolve(stdout) : reject(Object.assign(new Error(`${command} failed (${code}): ${stderr}`), { code, stderr })),
    );
  });
}

// norvane's visible windows. A search that finds none ends with status 1
// and says nothing; one that fails (an X error on a window that went in the
// middle of it) says why, and is no answer at all.
async function norvaneWindows() {
  try {
    return (await x11('xdotool', ['search', '--onlyvisible', '--classname', 'norvane'])).split('\n').filter(Boolean);
  } catch (error) {
    if (error.code === 1 && error.stderr === '') return [];
    throw error;
  }
}

// norvane's main window (`dialog` false) or the open dialog, which stands
// for another (it is transient for the main window); undefined while none
// is seen.
async function norvaneWindow({ dialog }) {
  for (const id of await norvaneWindows().catch(() => [])) {
    // A window may go between the search and this look.
    const transient = await x11('xprop', ['-id', id, 'WM_TRANSIENT_FOR']).catch(() => undefined);
    if (transient !== undefined && transient.includes('window id') === dialog) return id;
  }
  return undefined;
}

const dialogWindow = () => norvaneWindow({ dialog: true });

// True once the window `id` has left the screen; undefined while it shows,
// or when the search failed and so cannot tell. A dialog's own popups (the
// file chooser's completion list) are transient windows too, so "the dialog
// on screen is another one" does not mean that this one has closed.
const windowGone = async (id) => ((await norvaneWindows().catch(() => [id])).includes(id) ? undefined : true);

// Whether one of norvane's windows of the type `type` (the end of its
// _NET_WM_WINDOW_TYPE: "POPUP_MENU", "TOOLTIP") is on screen.
async function windowOfTypeShown(type) {
  // A search that fails cannot tell: it is made again.
  const ids = await poll(() => norvaneWindows().catch(() => undefined), "norvane's windows listed");
  for (const id of ids) {
    const shown = await x11('xprop', ['-id', id, '_NET_WM_WINDOW_TYPE']).catch(() => '');
    if (shown.includes(`_NET_WM_WINDOW_TYPE_${type}`)) return true;
  }
  return false;
}

// Presses and releases mouse button `button` (1 the left, 3 the right) over
// the middle of the page's `element` through the X server, as a user does:
// the web view sees the press as it sees a user's, focus moves included.
// WebKitWebDriver's own right click ends with a release of the left button,
// which the page takes for a left click.
export async function pointerClick(element, button = 1) {
  if (!driver) throw new Error('pointerClick() needs startDriver() first');
  // The tooltip of what the pointer rests on (a row's path) lies just below
  // it, often over the element pressed next, and a pointer that jumps there
  // lands on the tooltip's window, which takes the press. Leaving the window
  // hides it; the element's own tooltip comes only after the press.
  await x11('xdotool', ['mousemove', '0', '0']);
  await poll(async () => ((await windowOfTypeShown('TOOLTIP')) ? undefined : true), 'tooltips hidden');
  await element.getDriver().executeScript(`arguments[0].scrollIntoView({ block: 'nearest' })`, element);
  const { x, y, width, height } = await element.getRect();
  const id = await poll(() => norvaneWindow({ dialog: false }), 'main window shown');
  const [left, top] = [x + width / 2, y + height / 2].map((value) => String(Math.round(value)));
  // No --sync: the X server takes the move before the press anyway.
  await x11('xdotool', ['mousemove', '--window', id, left, top, 'click', String(button)]);
}

export const rightClick = (element) => pointerClick(element, 3);

// Whether one of norvane's menus is on screen: the windows of GTK's menus
// carry the popup-menu window type.
export async function popupMenuShown() {
  if (!driver) throw new Error('popupMenuShown() needs startDriver() first');
  return windowOfTypeShown('POPUP_MENU');
}

// Presses `key` ("Escape", "r"...) with xdotool, wherever the focus is.
export async function pressKey(key) {
  if (!driver) throw new Error('pressKey() needs startDriver() first');
  await x11('xdotool', ['key', '--clearmodifiers', key]);
}

// Types `text` with xdotool, one key event per character, wherever the
// focus is: the X server's own key events, as a keyboard sends them.
export async function typeText(text) {
  if (!driver) throw new Error('typeText() needs startDriver() first');
  await x11('xdotool', ['type', '--clearmodifiers', '--delay', '20', text]);
}

// Presses `key` `times` times, one press every `gapMs`, as a keyboard's
// auto-repeat does while the key is held.
export async function repeatKey(key, times, gapMs) {
  if (!driver) throw new Error('repeatKey() needs startDriver() first');
  await x11('xdotool', ['key', '--clearmodifiers', '--delay', '0', '--repeat', String(times), '--repeat-delay', String(gapMs), key]);
}

// Presses `keys` (xdotool's names: "a", "space", "Return"...) one after the
// other, `gapMs` apart, as a user types them.
export async function typeKeys(keys, gapMs) {
  if (!driver) throw new Error('typeKeys() needs startDriver() first');
  await x11('xdotool', ['key', '--clearmodifiers', '--delay', String(Math.round(gapMs)), ...keys]);
}

// Answers the file dialog on screen as a user does: types the path into its
// location field and accepts it. `folder` answers a folder chooser.
export async function answerFileDialog(filePath, { folder = false } = {}) {
  if (!driver) throw new Error('answerFileDialog() needs startDriver() first');
  const id = await poll(dialogWindow, 'file dialog shown');
  // A chooser opens on its Recent view, where a typed folder cannot be chosen.
  await x11('xdotool', ['windowfocus', '--sync', id, 'key', '--clearmodifiers', 'alt+Home']);
  await x11('xdotool', ['key', 'ctrl+l', 'ctrl+a']);
  // `type` takes every word after it as text, so it gets a call of its own.
  await x11('xdotool', ['type', '--delay', '5', filePath]);
  // Until the completion popup has come and gone it would take the Enter,
  // and on a loaded machine it comes late: the key is pressed again for as
  // long as the dialog stays open.
  await sleep(500);
  // Enter on a folder's path enters that folder; the Open button chooses it.
  const accept = folder ? 'alt+o' : 'Return';
  await poll(async () => {
    if (await windowGone(id)) return true;
    // The dialog may close between the look and the key.
    await x11('xdotool', ['windowfocus', '--sync', id, 'key', accept]).catch(() => {});
    await sleep(2_000);
    return undefined;
  }, 'file dialog answered');
}

// Dismisses the file dialog on screen, as Escape does.
export async function cancelFileDialog() {
  const id = await poll(dialogWindow, 'file dialog shown');
  await x11('xdotool', ['windowfocus', '--sync', id, 'key', '--clearmodifiers', 'Escape']);
}

// Answers the confirmation dialog on screen (the page's confirm) from the
// keyboard: Enter takes its default button, OK; Escape declines.
export async function answerConfirmDialog({ accept }) {
  const id = await poll(dialogWindow, 'confirmation dialog shown');
  await x11('xdotool', ['windowfocus', '--sync', id, 'key', '--clearmodifiers', accept ? 'Return' : 'Escape']);
  // The next dialog must not be mistaken for this one.
  await poll(() => windowGone(id), 'confirmation dialog closed');
}

// Answers the question dialog on screen (a native question with buttons of
// its own) from the keyboard: `key` is what xdotool presses, such as
// "alt+n" for a button labelled with the mnemonic "_N", "Return" for the
// default button or "Escape" to dismiss it. `whenShown` runs once the
// question is on screen, before it is answered.
export async function answerQuestion(key, { whenShown } = {}) {
  const id = await poll(dialogWindow, 'question dialog shown');
  await whenShown?.();
  await x11('xdotool', ['windowfocus', '--sync', id, 'key', '--clearmodifiers', key]);
  await poll(() => windowGone(id), 'question dialog closed');
}

async function stopProcess(child, name) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const ended = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  await within(ended, 3_000, `${name} exit`).catch(() => child.kill('SIGKILL'));
}

export async function stopDriver() {
  for (const child of attachedDrivers) await stopProcess(child, 'attached WebKitWebDriver');
  if (!driver) return;
  const { process: child, screen } = driver;
  driver = null;
  await stopProcess(child, 'WebKitWebDriver');
  await stopProcess(screen, 'Xvfb');
}

async function seed(home, files) {
  await mkdir(home);
  for (const [name, content] of Object.entries(files)) {
    const file = path.join(home, name);
    await mkdir(path.dirname(file), { recursive: true });
    await writeFile(file, content);
  }
}

// Where the kernel writes a crashed process's core: a folder and a test of
// the file's name, or null when it hands cores to a program of its own (a
// pattern that begins with "|"; tests/e2e/run sets a plain one where it
// may). A relative pattern names a file in the crashed process's working
// folder, which is HOME for norvane and its web processes.
function coreLocation(workingDir) {
  const pattern = readFileSync('/proc/sys/kernel/core_pattern', 'utf8').trim();
  if (pattern === '' || pattern.startsWith('|')) return null;
  const file = path.resolve(workingDir, pattern);
  const name = path.basename(file).replace(/[.*+?^${}()[\]\\]/g, '\\$&').replace(/%./g, '.*');
  // The kernel may add the process id after a pattern without one.
  return { folder: path.dirname(file), name: new RegExp(`^${name}(\\.\\d+)?$`) };
}

// The core files of processes working in `workingDir`: all of those in a
// folder of the launch's own, and those written since `since` (ms since the
// epoch, as file times are) in a folder that other programs share.
function coreFiles(workingDir, since) {
  const location = coreLocation(workingDir);
  if (location === null || !existsSync(location.folder)) return [];
  const shared = path.relative(workingDir, location.folder).startsWith('..');
  return readdirSync(location.folder)
    .filter((name) => location.name.test(name))
    .map((name) => path.join(location.folder, name))
    .filter((file) => statSync(file).isFile() && (!shared || statSync(file).mtimeMs >= since));
}

// Moves `file` into `folder`; a copy that keeps its holes when the two lie
// on different file systems (a core file is mostly holes).
function moveInto(file, folder) {
  const target = path.join(folder, path.basename(file));
  try {
    renameSync(file, target);
  } catch (error) {
    if (error.code !== 'EXDEV') throw error;
    execFileSync('cp', ['--sparse=always', file, target]);
  }
}

// A folder of its own under the evidence folder for the launch `label`.
function evidenceFolderFor(label) {
  const base = path.join(evidenceFolder, label.replace(/[^\w.-]+/g, '-').slice(0, 100));
  let folder = base;
  for (let count = 2; existsSync(folder); count += 1) folder = `${base}-${count}`;
  mkdirSync(folder, { recursive: true });
  return folder;
}

// Keeps what a launch's programs left, before its folder goes: each run's
// files (see norvane-wrapper.sh) and every core file. Synchronous, so that
// the test process's exit can keep it too; at the exit of a file that
// passed it all goes.
function keepEvidence({ launchDir, homeDir, label, started }) {
  if (!existsSync(launchDir)) return;
  const kept = evidenceFolderFor(label);
  for (const run of readdirSync(launchDir).filter((name) => /^run-\d+$/.test(name))) {
    mkdirSync(path.join(kept, run));
    for (const name of readdirSync(path.join(launchDir, run))) copyFileSync(path.join(launchDir, run, name), path.join(kept, run, name));
  }
  for (const core of coreFiles(homeDir, started)) moveInto(core, kept);
}

// A fresh folder for one launch, named `label` among the kept evidence,
// with the HOME in it: named "home", or as long as its path is `homeBytes`
// bytes.
async function launchFolder(label, homeBytes) {
  const started = Date.now();
  const launchDir = await mkdtemp(path.join(tmpdir(), 'norvane-e2e-'));
  const name = homeBytes === undefined ? 'home' : 'h'.repeat(homeBytes - launchDir.length - 1);
  const launched = { launchDir, homeDir: path.join(launchDir, name), label, started };
  launches.set(launchDir, launched);
  return launched;
}

// Removes a launch's folder once its evidence is kept.
async function removeLaunch(launchDir) {
  const launched = launches.get(launchDir);
  launches.delete(launchDir);
  if (launched) keepEvidence(launched);
  await rm(launchDir, { recursive: true, force: true });
}

// Starts norvane with `args` in a fresh HOME, which is also its working
// folder and holds `home` (relative file name → content) beforehand, with
// `env` (name → value) added to its environment. `homeBytes` makes the
// HOME's path that long; `label` names the launch among the evidence a
// failed file keeps.
// `relaunch` starts it again in the same HOME; `close` ends it and removes
// the HOME.
export async function launch({ args = [], home = {}, env = {}, homeBytes, label = 'launch' } = {}) {
  if (!driver) throw new Error('launch() needs startDriver() first');
  const { launchDir, homeDir } = await launchFolder(label, homeBytes);
  await seed(homeDir, home);
  let runs = 0;
  // The current run: its folder's files (see norvane-wrapper.sh), its
  // session and, once known, norvane's process id.
  let run = null;

  const exited = () => existsSync(run.file('exit-status'));

  // Ends the run's session and its processes, whatever state they are in.
  async function stop() {
    // Ending the session may fail when the window is already gone.
    await within(run.session.quit(), 5_000, 'session end').catch(() => {});
    run.pid ??= existsSync(run.file('pid')) ? Number(await readFile(run.file('pid'), 'utf8')) : null;
    // norvane and its web processes, which write to HOME, end before it goes.
    killGroup(run.pid);
    if (run.pid > 0) await poll(async () => ((await groupRuns(run.pid)) ? undefined : true), 'norvane processes ended').catch(() => {});
    running.delete(run.pid);
    // So does the wrapper, which writes norvane's exit status to the run's
    // folder once norvane has ended.
    const wrapper = existsSync(run.file('wrapper-pid')) ? Number(await readFile(run.file('wrapper-pid'), 'utf8')) : 0;
    if (wrapper > 0) await poll(async () => ((await processRuns(wrapper)) ? undefined : true), 'norvane wrapper ended').catch(() => {});
  }

  async function start(args) {
    runs += 1;
    const runDir = path.join(launchDir, `run-${runs}`);
    await mkdir(runDir);
    const file = (name) => path.join(runDir, name);
    const lines = Object.entries(env).map(([name, value]) => `${name}=${value}\n`);
    if (lines.length > 0) await writeFile(file('environment'), lines.join(''));
    const capabilities = new Capabilities({
      'webkitgtk:browserOptions': { binary: wrapper, args: [runDir, homeDir, ...args] },
    });
    const session = WebDriver.createSession(new Executor(new HttpClient(driver.url)), capabilities);
    run = { file, session, pid: null };
    app.session = session;

    let outcome;
    session.getSession().then(
      () => (outcome = {}),
      (error) => (outcome = { error }),
    );
    await poll(
      async () => {
        if (outcome) return outcome;
        if (!exited()) return undefined;
        const [status, stderr] = await Promise.all([readFile(file('exit-status'), 'utf8'), readFile(file('stderr'), 'utf8')]);
        throw new Error(`norvane ended before the session started, status ${status.trim()}: ${stderr}`);
      },
      'new session',
      START_MS,
    );
    if (outcome.error) throw outcome.error;
    run.pid = Number(await readFile(file('pid'), 'utf8'));
    running.add(run.pid);
    await session.manage().setTimeouts({ script: LIMIT_MS, pageLoad: LIMIT_MS });
  }

  const app = {
    // The current run's session; relaunch replaces it.
    session: null,
    home: homeDir,

    script: (source, ...values) => app.session.executeScript(source, ...values),

    // Posts one command the way the interface does; answers the parsed reply.
    async call(cmd, args = {}) {
      const reply = await app.session.executeAsyncScript(
        `const [cmd, payload, done] = arguments;
         window.webkit.messageHandlers.norvane.postMessage({ cmd, payload }).then(done, (e) => done({ bridgeError: String(e) }));`,
        cmd,
        JSON.stringify(args),
      );
      if (typeof reply !== 'string') throw new Error(`bridge failure for ${cmd}: ${reply.bridgeError}`);
      return JSON.parse(reply);
    },

    // Resolves with true once the interface has rendered its root element.
    waitForAppRoot() {
      const probe = `return document.querySelector('[data-testid="app-root"]') !== null`;
      return poll(async () => ((await app.session.executeScript(probe)) ? true : undefined), 'app-root element', START_MS);
    },

    stdout: () => readFile(run.file('stdout'), 'utf8'),

    // The current run's process id, which is also its process group's.
    pid: () => run.pid,

    // The process ids of the current run's web processes (WebKit names
    // their threads, and so the processes, "WebKitWebProces").
    async webProcesses() {
      const members = await groupMembers(run.pid);
      return members.filter(({ name }) => name.startsWith('WebKitWebProces')).map(({ pid }) => pid);
    },

    // Starts a new session on the running norvane, through a second driver
    // attached to the inspector address the first one gave it, after
    // WebDriver has dropped the session (it does when a web process crashes).
    async reattach() {
      const environment = (await readFile(`/proc/${run.pid}/environ`, 'utf8')).split('\0');
      const server = environment.find((line) => line.startsWith('WEBKIT_INSPECTOR_SERVER='))?.split('=')[1];
      if (!server) throw new Error('norvane has no inspector address to reattach to');
      // The dropped session keeps its driver busy until it is ended, and the
      // next launch needs that driver.
      await within(run.session.quit(), 5_000, 'session end').catch(() => {});
      const attached = await startAttachedDriver(server);
      run.session = WebDriver.createSession(new Executor(new HttpClient(attached)), new Capabilities({}));
      app.session = run.session;
      await run.session.manage().setTimeouts({ script: LIMIT_MS, pageLoad: LIMIT_MS });
    },

    // Resolves with norvane's exit status once it has ended: its process no
    // longer runs (the program's part), and then its status is written (the
    // kernel's part, see FREEING_MS).
    async exitStatus() {
      await poll(async () => (exited() || !(await processRuns(run.pid)) ? true : undefined), 'norvane exit');
      const text = await poll(
        async () => {
          const content = exited() ? await readFile(run.file('exit-status'), 'utf8') : '';
          return content.endsWith('\n') ? content : undefined;
        },
        'norvane exit status',
        FREEING_MS,
      );
      return Number(text);
    },

    // Closes the window as a user does, waits until norvane and its web
    // processes have ended by themselves, and starts norvane again with
    // `args` in the same HOME, where it finds what the last run stored.
    // Resolves with the exit status of the run that ended. The driver may
    // never answer a close that ended the program: the run's own end is
    // what counts, so the new start never meets the old program.
    async relaunch({ args = [], meanwhile } = {}) {
      await within(app.session.close(), LIMIT_MS, 'window close').catch(() => {});
      return app.restart({ args, meanwhile });
    },

    // Once norvane has ended by itself (its window closed), waits until its
    // web processes have ended too, runs `meanwhile` (a change to HOME while
    // nothing of norvane runs) and starts it again with `args` in the same
    // HOME. Resolves with the exit status of the run that ended.
    async restart({ args = [], meanwhile } = {}) {
      const status = await app.exitStatus();
      await poll(async () => ((await groupRuns(run.pid)) ? undefined : true), 'norvane processes ended by themselves');
      await stop();
      await meanwhile?.();
      await start(args);
      return status;
    },

    async close() {
      if (run) await stop();
      await removeLaunch(launchDir);
    },
  };

  try {
    await start(args);
  } catch (error) {
    await app.close();
    throw error;
  }
  return app;
}

// Launches norvane for the test `t`, which closes it when it ends.
export async function launchFor(t, options) {
  const app = await launch({ label: t.fullName, ...options });
  t.after(() => app.close());
  return app;
}

// The environment of a start made beside the driver's: the test process's
// screen, `homeDir` as HOME, no XDG folder variables and no automation.
function startEnvironment(homeDir) {
  const env = { ...process.env, ...sanitizerEnvironment(), HOME: homeDir, DISPLAY: driverDisplay() };
  for (const name of ['XDG_DATA_HOME', 'XDG_CONFIG_HOME', 'XDG_CACHE_HOME', 'XDG_STATE_HOME', 'NORVANE_WEBDRIVER']) delete env[name];
  return env;
}

// Starts norvane in a process group of its own, with the core limit raised
// as norvane-wrapper.sh raises it; `ended` resolves with its exit status and
// output.
function spawnStart(args, homeDir, env) {
  const start = `${raiseCoreLimit}; exec "$0" "$@"`;
  const child = spawn('/bin/sh', ['-c', start, norvaneBin, ...args], { cwd: homeDir, env, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));
  // Once its output is all read too: the last lines can still be in the
  // pipes when the process has ended.
  const ended = new Promise((resolve) => child.once('close', (status) => resolve({ status, output })));
  return { child, ended };
}

// Starts the program as a double click would, beside the running window,
// in the same home folder. Resolves with its exit status and output; fails
// when it has not ended within `ms`.
export function startAgain(homeDir, args, ms = START_MS) {
  const { child, ended } = spawnStart(args, homeDir, startEnvironment(homeDir));
  return poll(
    () => Promise.race([ended, new Promise((resolve) => setTimeout(() => resolve(undefined), 100))]),
    'the second start ends',
    ms,
  ).finally(() => killGroup(child.pid));
}

// Starts norvane once for each argument list, all in the same instant, in a
// fresh HOME holding `home`, as a file manager does for several selected
// files. One of them keeps a window, which a driver attached to it drives;
// the others end. Resolves with that window (`session`, `home`, `script`,
// `close`, which ends it and removes the HOME) and the others' exit
// statuses and output, in the order of `argsLists`.
export async function startTogether(argsLists, { home = {}, label = 'started together' } = {}) {
  if (!driver) throw new Error('startTogether() needs startDriver() first');
  const { launchDir, homeDir } = await launchFolder(label);
  await seed(homeDir, home);
  const inspector = `127.0.0.1:${await freePort()}`;
  const env = { ...startEnvironment(homeDir), NORVANE_WEBDRIVER: '1', WEBKIT_INSPECTOR_SERVER: inspector };
  const starts = argsLists.map((args) => spawnStart(args, homeDir, env));
  const outcomes = starts.map(() => null);
  starts.forEach(({ child, ended }, index) => {
    running.add(child.pid);
    ended.then((outcome) => (outcomes[index] = outcome));
  });
  const app = {
    home: homeDir,
    session: null,
    script: (source, ...values) => app.session.executeScript(source, ...values),
    // Closes the window as a user does, so that norvane ends by itself: a
    // driver attached to it only ends its session when it quits.
    async close() {
      if (app.session) await within(app.session.close(), 5_000, 'window close').catch(() => {});
      await within(Promise.all(starts.map(({ ended }) => ended)), LIMIT_MS, 'norvane ended').catch(() => {});
      for (const { child } of starts) killGroup(child.pid);
      const outcomes = await Promise.all(starts.map(({ ended }) => ended));
      for (const { child } of starts) running.delete(child.pid);
      // Kept as the wrapper keeps a launched run's.
      for (const [index, { status, output }] of outcomes.entries()) {
        const runDir = path.join(launchDir, `run-${index + 1}`);
        await mkdir(runDir);
        await writeFile(path.join(runDir, 'output'), output);
        await writeFile(path.join(runDir, 'exit-status'), `${status}\n`);
      }
      await removeLaunch(launchDir);
    },
  };
  try {
    const endedCount = () => outcomes.filter((outcome) => outcome !== null).length;
    await poll(async () => (endedCount() >= starts.length - 1 ? true : undefined), 'all starts but one ended', START_MS);
    if (endedCount() === starts.length) throw new Error(`no start kept a window: ${JSON.stringify(outcomes)}`);
    const attached = await startAttachedDriver(inspector);
    app.session = WebDriver.createSession(new Executor(new HttpClient(attached)), new Capabilities({}));
    await app.session.manage().setTimeouts({ script: LIMIT_MS, pageLoad: LIMIT_MS });
    return { app, others: outcomes.filter((outcome) => outcome !== null) };
  } catch (error) {
    await app.close();
    throw error;
  }
}
