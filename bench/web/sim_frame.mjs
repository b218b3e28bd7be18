// The simulation frame of one layout in WebAssembly (Debian's Chromium, the headless player in the
// page) against the native player, measured the same way on both: the run's own wall time from its
// report, in a data folder set to that level alone, so process and page start-up stay out.
//   level: a whole level played by the autoplayer, less a 1-frame run, per frame;
//   window: frames WARM_FROM..WARM_TO of the level, from two runs' difference, per frame.
// The page's figures come twice: in a fresh tab (the browser starts on its baseline code and
// optimises the hot functions while the level plays, on threads that a loaded machine starves),
// and in a tab that played the level once before (the browser keeps the code it optimised for
// the same module in the same process: what a player meets from the second level on).
// Runs of the two alternate, ROUNDS of each; medians. Run by scripts/web_bench.sh:
//   TB_PLAYER (an optimised native tossbrawl), LEVEL (default 28, the heaviest shipped layout by
//   the render benchmark's measure: the most meshes drawn a frame), SEED (1), ROUNDS (5),
//   WARM_FROM (300) and WARM_TO (default: the native level's length less 50 frames, rounded down
//   to a hundred, so that the window follows the layouts as they are tuned); the page's, see
//   browser.mjs.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { median, startBrowser } from './browser.mjs';

const player = process.env.TB_PLAYER;
const level = Number(process.env.LEVEL || 28), seed = Number(process.env.SEED || 1);
const rounds = Number(process.env.ROUNDS || 5);
const warmFrom = Number(process.env.WARM_FROM || 300);
const { browser, origin, close } = await startBrowser();

// The player's flags for a run: { frames } or { frames, autoplay } or { levels } (autoplayed).
function runArgs(run) {
  const args = ['--seed', String(seed)];
  if (run.autoplay || run.levels) args.push('--autoplay');
  if (run.levels) args.push('--levels', String(run.levels));
  if (run.frames !== undefined) args.push('--frames', String(run.frames));
  return args;
}

// A run in a tab of its own (its own data); `again`: the tab plays the level once before.
async function inPage(run, again) {
  const ctx = await browser.newContext();
  const page = await ctx.newPage();
  const ended = () => page.waitForFunction(() => window.tossbrawl?.ended, null, { timeout: 600_000, polling: 100 });
  const go = async query => {
    await page.goto(`${origin}/index.html?${query}`);
    await ended();
  };
  const store = async words => {
    await go(`store=${words}`);
    await page.waitForFunction(() => window.tossbrawl.syncs > 0);
  };
  const play = async run => { // runArgs as the page's parameters
    const q = new URLSearchParams({ headless: '1' });
    const args = runArgs(run);
    for (let i = 0; i < args.length; i++) q.set(args[i].slice(2), args[i] === '--autoplay' ? '1' : args[++i]);
    await go(q);
    return page.evaluate(() => window.tossbrawl.report());
  };
  if (again) {
    await store(`set,Level,int,${level}`);
    await play({ levels: 1 });
    await store('clear'); // what that level saved
  }
  await store(`set,Level,int,${level}`);
  const r = await play(run);
  await ctx.close();
  return r;
}

function native(run) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tb-sim-'));
  execFileSync(player, ['store', 'set', 'Level', 'int', String(level), '--data-dir', dir]);
  const report = `${dir}.json`;
  execFileSync(player, ['--headless', '--data-dir', dir, '--report', report, ...runArgs(run)], { stdio: 'ignore' });
  const r = JSON.parse(fs.readFileSync(report, 'utf8'));
  fs.rmSync(dir, { recursive: true });
  fs.rmSync(report);
  return r;
}

const ms = r => r.wall.elapsedSeconds * 1000;
const warmTo = Number(process.env.WARM_TO) || Math.floor((native({ levels: 1 }).frames - 50) / 100) * 100;
if (warmTo <= warmFrom) throw new Error(`level ${level} is too short for frames ${warmFrom}..${warmTo}; set WARM_FROM`);
const runs = { one: { frames: 1 }, level: { levels: 1 }, from: { autoplay: true, frames: warmFrom }, to: { autoplay: true, frames: warmTo } };
const kinds = ['native', 'page', 'pageAgain'];
const seen = Object.fromEntries(kinds.map(k => [k, { level: [], window: [], frames: [] }]));
for (let i = 0; i < rounds; i++) {
  for (const kind of kinds) {
    const r = {};
    for (const [k, run] of Object.entries(runs))
      r[k] = kind === 'native' ? native(run) : await inPage(run, kind === 'pageAgain');
    if (r.level.frames <= warmTo)
      throw new Error(`${kind}: level ${level} ended within ${r.level.frames} frames; WARM_TO must be below that`);
    seen[kind].level.push((ms(r.level) - ms(r.one)) / (r.level.frames - 1));
    seen[kind].window.push((ms(r.to) - ms(r.from)) / (warmTo - warmFrom));
    seen[kind].frames.push(r.level.frames);
    console.error(`round ${i + 1} ${kind}: level ${r.level.frames} frames in ${ms(r.level).toFixed(0)} ms ` +
      `(1 frame ${ms(r.one).toFixed(0)} ms); frames ${warmFrom}..${warmTo}: ${(ms(r.to) - ms(r.from)).toFixed(0)} ms`);
  }
}
await close();
const out = { level, seed, rounds, load: os.loadavg()[0], msPerFrame: {}, againstNative: {} };
for (const kind of kinds) {
  out.msPerFrame[kind] = { level: +median(seen[kind].level).toFixed(4), window: +median(seen[kind].window).toFixed(4) };
  out.frames = { ...out.frames, [kind]: seen[kind].frames };
}
for (const kind of ['page', 'pageAgain'])
  for (const m of ['level', 'window'])
    out.againstNative[`${kind}.${m}`] = +(out.msPerFrame[kind][m] / out.msPerFrame.native[m]).toFixed(2);
console.log(JSON.stringify(out, null, 2));
