// The page in a real browser: Debian's chromium, headless, driven by
// puppeteer-core. The plotter program runs headless with --web 127.0.0.1:0
// and no keys against plotter-sim on a pseudo-terminal; the page's own keys
// run the board job, pause it and end the run, while twenty more pages
// watch and thirty connections never read. Every process it starts is
// ended however the test ends.
//
// Usage: node browser_test.mjs PLOTTER PLOTTER_SIM BOARD WORK_DIR [SCREENSHOT.png]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [plotterBin, simBin, board, work, screenshot] = process.argv.slice(2).map((a) => (a ? path.resolve(a) : a));
const patienceMs = 30000;  // for anything to show; a test that waits so long has failed
const children = [];

function endChildren() {
  for (const child of children)
    if (child.exitCode === null && child.signalCode === null) {
      try { process.kill(-child.pid, 'SIGKILL'); } catch { /* gone already */ }
    }
}
process.on('exit', endChildren);
for (const sig of ['SIGINT', 'SIGTERM', 'SIGHUP']) process.on(sig, () => { endChildren(); process.exit(1); });
setTimeout(() => { console.error('FAILED: the test took too long'); process.exit(1); }, 240000).unref();

function fail(why) { throw new Error(why); }
function check(ok, why) { if (!ok) fail(why); }

// A program in a process group of its own, its output kept.
function start(file, args, name) {
  const child = spawn(file, args, { cwd: work, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
  children.push(child);
  child.out = '';
  child.err = '';
  child.stdout.on('data', (d) => { child.out += d; });
  child.stderr.on('data', (d) => { child.err += d; });
  child.ended = new Promise((resolve) => {
    child.on('exit', (code) => resolve(code ?? 128));
    child.on('error', (e) => { child.err += `cannot start ${file}: ${e.message}`; resolve(127); });
  });
  child.name = name;
  return child;
}

async function waitFor(what, ready, limit = patienceMs) {
  const until = Date.now() + limit;
  for (;;) {
    const value = await ready();
    if (value) return value;
    if (Date.now() > until) fail(`waited in vain for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

function get(port, headers) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: '/', headers }, (res) => {
      res.resume();
      res.on('end', () => resolve(res.statusCode));
    });
    req.on('error', reject);
    req.end();
  });
}

// An event stream that reads and counts what it got, as a watching page.
function watch(port, cookie) {
  const watcher = { bytes: 0 };
  watcher.req = http.get({ host: '127.0.0.1', port, path: '/events', headers: { Cookie: cookie } }, (res) => {
    res.on('data', (d) => { watcher.bytes += d.length; });
  });
  watcher.req.on('error', () => {});
  return watcher;
}

// A connection that asks for the stream and never reads a byte.
function neverReads(port, cookie) {
  const socket = net.connect(port, '127.0.0.1', () => {
    socket.write(`GET /events HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nCookie: ${cookie}\r\n\r\n`);
    socket.pause();
  });
  socket.on('error', () => {});
  return socket;
}

const framesFile = path.join(work, 'sim-frames.txt');
const frameCount = () => (fs.existsSync(framesFile) ? fs.readFileSync(framesFile, 'utf8').split('\n').filter((l) => l).length : 0);
const drawingOf = (svg) => svg.split('\n').filter((l) => !l.startsWith('<svg ') && !l.includes('class="title"')).join('\n');

let browser;
let sockets = [];
try {
  fs.mkdirSync(work, { recursive: true });
  const sim = start(simBin, ['--svg', path.join(work, 'sim.svg'), '--frames', framesFile], 'plotter-sim');
  const device = await waitFor('plotter-sim\'s device', () => sim.out.includes('\n') && sim.out.split('\n')[0]);
  const plotter = start(plotterBin, ['--serial', device, '--headless', '--web', '127.0.0.1:0', '--board', board, '--no-journal'], 'plotter');
  const address = await waitFor('the page\'s address on stderr', () => plotter.err.match(/web page: (http:\/\/127\.0\.0\.1:(\d+)\/\?token=([0-9a-f]{32}))\n/));
  const [, url, portText, token] = address;
  const port = Number(portText);
  const cookie = `plotter-${port}=${token}`;

  check(await get(port, {}) === 401, 'GET / without the token is refused');
  check(await get(port, { Host: `rebound.example:${port}`, Cookie: cookie }) === 403, 'another Host is refused');

  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'plotter-chromium-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${userDataDir}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // A pipe, not a port: the browser ends when this process does.
  browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, pipe: true, args });
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(url);
  check(!page.url().includes('token'), 'the address bar keeps no token');
  const screenText = () => page.$eval('#screen', (e) => e.textContent);
  await waitFor('the menu on the page', async () => (await screenText()).includes('Выход'));

  const watchers = Array.from({ length: 20 }, () => watch(port, cookie));
  sockets = Array.from({ length: 30 }, () => neverReads(port, cookie));

  for (let i = 0; i < 10; i++) await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');  // "test"
  const strokes = async () => Number((await page.$eval('#stroke-count', (e) => e.textContent)).split(' ')[0]);
  await waitFor('strokes on the canvas', async () => (await strokes()) > 2);
  if (screenshot) {
    // For the README: a while into the job, the whole page.
    await waitFor('more strokes', async () => (await strokes()) > 150, 60000);
    await page.screenshot({ path: screenshot, fullPage: true });
  }

  await page.click('button[data-key="space"]');  // as a phone would
  const text = (id) => page.$eval(id, (e) => e.textContent);
  const shown = (id) => page.$eval(id, (e) => !e.hidden);
  await waitFor('the page to say paused', async () => (await shown('#paused-badge')) && (await text('#status-line')).endsWith('held'));
  const atPause = frameCount();
  await new Promise((r) => setTimeout(r, 1000));
  check(frameCount() === atPause, 'no frame goes out while paused');
  await page.keyboard.press('Space');
  await waitFor('the job to go on', async () => !(await shown('#paused-badge')) && frameCount() > atPause);
  await waitFor('the job\'s end', async () => (await text('#st-job')) === '—', 120000);

  check(watchers.every((w) => w.bytes > 0), 'every watching page got the events');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');  // "Выход"
  const code = await Promise.race([plotter.ended, new Promise((r) => setTimeout(() => r('still running'), patienceMs))]);
  check(code === 0, `"Выход" from the page ends the run with status 0 (got ${code}): ${plotter.err}`);

  process.kill(-sim.pid, 'SIGTERM');
  check(await sim.ended === 0, 'plotter-sim ends cleanly');
  const reference = start(plotterBin, ['--simulate', '--fast', '--headless', '--board', board, '--svg', path.join(work, 'reference.svg'),
                                       '--keys', 'down,down,down,down,down,down,down,down,down,down,enter,down,enter'], 'reference');
  check(await reference.ended === 0, `the uninterrupted job runs: ${reference.err}`);
  check(drawingOf(fs.readFileSync(path.join(work, 'sim.svg'), 'utf8')) === drawingOf(fs.readFileSync(path.join(work, 'reference.svg'), 'utf8')),
        'the drawing equals the uninterrupted job\'s');
  for (const w of watchers) w.req.destroy();
  console.log('browser test passed');
} catch (e) {
  console.error(`FAILED: ${e.message}`);
  for (const child of children) console.error(`--- ${child.name} stderr:\n${child.err}`);
  process.exitCode = 1;
} finally {
  for (const s of sockets) s.destroy();
  if (browser) await browser.close().catch(() => {});
  endChildren();
}
