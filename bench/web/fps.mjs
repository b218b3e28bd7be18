// Frames a second of the page at a phone's viewport (390x844 CSS pixels, pixel ratio 3, touch), as
// the browser test sees them: the autoplayer plays from the first frame on, and the browser's
// animation frames are counted in WINDOWS windows of SECONDS each, so the automatic scene scale
// can be seen settling. QUERY adds page parameters (renderScale=1 fixes the scale). Prints JSON.
//   TB_SITE, NODE_PATH and the rest as browser.mjs; RATIO (3) the device's pixel ratio.
import { median, startBrowser } from './browser.mjs';

const windows = Number(process.env.WINDOWS || 6), seconds = Number(process.env.SECONDS || 5);
const ratio = Number(process.env.RATIO || 3);
const { browser, origin, close } = await startBrowser();
const ctx = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: ratio, hasTouch: true, isMobile: true });
const page = await ctx.newPage();
const errors = [];
page.on('console', m => { if (m.type() === 'error') errors.push(m.text()); });
await page.goto(`${origin}/index.html?seed=3&autoplay=1&levels=30&mute=1&${process.env.QUERY || ''}`);
await page.waitForFunction(() => window.tossbrawl?.firstFrameMs, null, { timeout: 120_000 });
const canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
const fps = [];
for (let i = 0; i < windows; i++)
  fps.push(+(await page.evaluate(s => new Promise(done => {
    let n = 0;
    const t0 = performance.now();
    const tick = () => (++n, performance.now() - t0 < s * 1000 ? requestAnimationFrame(tick) : done(n / ((performance.now() - t0) / 1000)));
    requestAnimationFrame(tick);
  }), seconds)).toFixed(1));
await close();
console.log(JSON.stringify({ ratio, canvas, query: process.env.QUERY || '', fps, medianFps: median(fps), errors }));
