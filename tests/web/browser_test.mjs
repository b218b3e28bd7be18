// The web build in a real browser: Debian's Chromium driven by playwright-core, the page served on
// 127.0.0.1, a phone's viewport (390x844 CSS pixels, pixel ratio 3, touch). Run by scripts/web_test.sh:
//   node --test tests/web/   with TB_SITE (build/web/site), TB_PLAYER (a native tossbrawl for the
//   desktop shot), TB_OUT (where shots and figures go) and NODE_PATH holding playwright-core.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';
import { decodePng } from './png.mjs';

const { chromium } = createRequire(import.meta.url)('playwright-core');
const site = process.env.TB_SITE;
const out = process.env.TB_OUT;
fs.mkdirSync(out, { recursive: true });

const phone = {
  viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36',
};
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };
let server, origin, browser;
const requests = []; // every address the pages asked for

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
}

before(async () => {
  server = http.createServer((req, res) => {
    const file = path.join(site, decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/$/, '/index.html'));
    if (!file.startsWith(site) || !fs.existsSync(file)) { res.writeHead(404).end(); return; }
    res.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream', 'cache-control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise(r => server.listen(0, '127.0.0.1', r));
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({
    executablePath: chromiumPath(),
    // Without these Chromium reaches for Google's servers, which this kind of machine refuses.
    args: ['--headless=new', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
});
after(async () => {
  await browser?.close();
  server?.close();
});

// A page of its own context (its own IndexedDB), with its console and errors collected.
async function open(query, { context, init } = {}) {
  const ctx = context || await browser.newContext(phone);
  const page = await ctx.newPage();
  if (init) await page.addInitScript(init);
  const log = { errors: [], warnings: [] };
  page.on('console', m => {
    if (m.type() === 'error') log.errors.push(m.text());
    if (m.type() === 'warning' && m.text().startsWith('tossbrawl:')) log.warnings.push(m.text());
  });
  page.on('pageerror', e => log.errors.push(String(e.stack || e)));
  page.on('request', r => requests.push(r.url()));
  const started = Date.now();
  await page.goto(`${origin}/index.html${query}`);
  return { ctx, page, log, started };
}
const ended = page => page.waitForFunction(() => window.tossbrawl?.ended, null, { timeout: 900_000, polling: 500 });
const report = page => page.evaluate(() => window.tossbrawl.report());
const figures = {};

test('autoplay of 3 levels: 3 levels ended, sounds counted, no error in the report or the console', async () => {
  const { ctx, page, log, started } = await open('?seed=3&autoplay=1&levels=3');
  await page.waitForFunction(() => window.tossbrawl?.firstFrameMs, null, { timeout: 120_000 });
  figures.firstFrameMs = await page.evaluate(() => window.tossbrawl.firstFrameMs);
  // Frames a second at the phone viewport while the game plays.
  figures.fps = await page.evaluate(() => new Promise(done => {
    let n = 0;
    const t0 = performance.now();
    const tick = () => (++n, performance.now() - t0 < 5000 ? requestAnimationFrame(tick) : done(n / ((performance.now() - t0) / 1000)));
    requestAnimationFrame(tick);
  }));
  await ended(page);
  figures.autoplay3LevelsSeconds = (Date.now() - started) / 1000;
  const r = await report(page);
  assert.equal(r.levels.filter(l => l.end !== undefined).length, 3, JSON.stringify(r.levels));
  assert.deepEqual(r.errors, []);
  assert.ok(Object.values(r.sounds).reduce((a, b) => a + b, 0) > 0, 'sounds counted');
  assert.equal(r.audio.output, 'device');
  // The software renderer misses frames at this size: the automatic scene scale must see that.
  const sceneScale = r.wall.sceneScales.at(-1).scale;
  assert.ok(sceneScale < 1, `the scene scale stepped down: ${JSON.stringify(r.wall.sceneScales)}`);
  figures.sceneScale = sceneScale;
  assert.deepEqual(log.errors, []);
  assert.deepEqual(log.warnings, []);
  await ctx.close();
});

test('real touch: a tap starts level 1 and touch drags walk the hero until the level ends', async () => {
  const { ctx, page, log } = await open('?seed=3&seconds=150');
  await page.waitForFunction(() => window.tossbrawl?.firstFrameMs, null, { timeout: 120_000 });
  const cdp = await ctx.newCDPSession(page);
  const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] });
  await page.touchscreen.tap(195, 420); // "TAP TO PLAY"
  // Hold and drag towards the throwables beside the hero, then let go (a throw), round and round.
  const goals = [[-60, -50], [60, -50], [0, -70], [-40, 40], [40, 40]];
  for (let i = 0; !(await page.evaluate(() => window.tossbrawl.ended)); i++) {
    const [dx, dy] = goals[i % goals.length];
    await touch('touchStart', 195, 600);
    for (let s = 1; s <= 10; s++) {
      await touch('touchMove', 195 + dx * s / 10, 600 + dy * s / 10);
      await page.waitForTimeout(150);
    }
    await touch('touchEnd');
    await page.waitForTimeout(300);
  }
  const r = await report(page);
  assert.ok(r.levels.length >= 1, 'the tap started a level');
  const first = r.levels[0];
  assert.equal(first.level, 1);
  assert.ok(first.throws >= 1, `the hero walked to a throwable and threw it: ${JSON.stringify(first)}`);
  assert.ok(first.end !== undefined && ['win', 'lose'].includes(first.result), `the level ended: ${JSON.stringify(first)}`);
  assert.deepEqual(log.errors, []);
  await ctx.close();
});

test('progress survives a reload: "Level" and "NumDiamonds" come back from IndexedDB', async () => {
  const first = await open('?seed=3&autoplay=1&levels=1');
  await ended(first.page);
  const won = await report(first.page);
  assert.equal(won.levels[0].result, 'win', JSON.stringify(won.levels));
  // The end of the run copies the data folder to IndexedDB.
  await first.page.waitForFunction(() => window.tossbrawl.syncs > 0 && window.tossbrawl.persistent);
  const second = await open('?seed=3&seconds=1', { context: first.ctx });
  await ended(second.page);
  const back = await report(second.page);
  for (const key of ['Level', 'NumDiamonds']) assert.equal(back.store[key], won.store[key], key);
  assert.ok(back.store.Level >= 2, 'the won level counted');
  assert.deepEqual([...first.log.errors, ...second.log.errors], []);
  await first.ctx.close();
});

test('the same seed and moment as the desktop headless shot shows the same scene', async () => {
  const seconds = 2;
  // The full scene scale, as the headless player draws: the page's automatic one follows the load.
  const { ctx, page, log } = await open(`?seed=3&fixedStep=1&mute=1&renderScale=1&shot=${seconds}&seconds=${seconds + 0.1}`);
  await ended(page);
  const shot = Buffer.from(await page.evaluate(() => Array.from(window.tossbrawl.file('/out/shot.png'))));
  fs.writeFileSync(path.join(out, 'browser_shot.png'), shot);
  await page.screenshot({ path: path.join(out, 'browser_page.png') });
  await ctx.close();
  const desktop = path.join(out, 'desktop_shot.png');
  // A fresh data directory, as the browser's: a run before this one saved that the hints were shown.
  fs.rmSync(path.join(out, 'desktop-data'), { recursive: true, force: true });
  // The page draws 2 canvas pixels per CSS pixel at most: 780x1688 on this phone.
  const a = decodePng(shot);
  assert.deepEqual([a.width, a.height], [780, 1688]);
  execFileSync(process.env.TB_PLAYER, ['--headless', '--seed', '3', '--screen', `${a.width}x${a.height}`, '--seconds', String(seconds + 0.1),
    '--screenshot', `${seconds}:${desktop}`, '--data-dir', path.join(out, 'desktop-data')], { stdio: 'inherit' });
  const b = decodePng(fs.readFileSync(desktop));
  assert.deepEqual([a.width, a.height], [b.width, b.height]);
  // Mean difference per channel, and the share of pixels that differ by more than a few levels.
  let sum = 0, off = 0;
  for (let i = 0; i < a.pixels.length; i += 4) {
    let d = 0;
    for (let c = 0; c < 3; c++) d = Math.max(d, Math.abs(a.pixels[i + c] - b.pixels[i + c]));
    sum += d;
    if (d > 16) off++;
  }
  const pixels = a.pixels.length / 4;
  figures.shotMeanDifference = sum / pixels;
  figures.shotPixelsOff = off / pixels;
  assert.ok(figures.shotMeanDifference < 6, `mean difference ${figures.shotMeanDifference}`);
  assert.ok(figures.shotPixelsOff < 0.05, `pixels off ${figures.shotPixelsOff}`);
  assert.deepEqual(log.errors, []);
});

test('with no IndexedDB the page still plays, with one message', async () => {
  // As a browser with storage switched off: opening the database throws.
  const init = () => { IDBFactory.prototype.open = () => { throw new DOMException('storage is off', 'SecurityError'); }; };
  const { ctx, page, log } = await open('?seed=3&autoplay=1&levels=1', { init });
  await ended(page);
  const r = await report(page);
  assert.ok(r.levels[0].end !== undefined, JSON.stringify(r.levels));
  assert.equal(log.warnings.length, 1, JSON.stringify(log.warnings));
  assert.match(log.warnings[0], /keeps no saved data/);
  assert.equal(await page.evaluate(() => window.tossbrawl.persistent), false);
  assert.deepEqual(log.errors, []);
  await ctx.close();
});

test('no request leaves the page\'s own server', () => {
  assert.ok(requests.length > 0);
  assert.deepEqual(requests.filter(u => !u.startsWith(origin) && !u.startsWith('data:')), []);
  // What a phone downloads, compressed as a server would send it.
  figures.download = {};
  for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data']) {
    const bytes = fs.readFileSync(path.join(site, f));
    figures.download[f] = { bytes: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
  }
  fs.writeFileSync(path.join(out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
});
