// What the page measurements share: build/web/site served on 127.0.0.1 as scripts/web.sh serves
// it (with a validator, so a tab may keep the page's files and what it compiled from them), and
// Debian's Chromium through playwright-core with the start flags that keep it off the network.
//   TB_SITE (build/web/site), NODE_PATH holding playwright-core, CHROMIUM (default: on PATH),
//   CHROMIUM_FLAGS (more start flags, space-separated, such as V8's --js-flags=...).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { createRequire } from 'node:module';

const { chromium } = createRequire(import.meta.url)('playwright-core');
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

export async function startBrowser() {
  const site = process.env.TB_SITE;
  const server = http.createServer((req, res) => {
    const file = path.join(site, new URL(req.url, 'http://x').pathname.replace(/^\/$/, '/index.html'));
    if (!file.startsWith(site) || !fs.existsSync(file)) { res.writeHead(404).end(); return; }
    const modified = fs.statSync(file).mtime.toUTCString();
    if (req.headers['if-modified-since'] === modified) { res.writeHead(304).end(); return; }
    res.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream', 'last-modified': modified });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise(r => server.listen(0, '127.0.0.1', r));
  const executablePath = process.env.CHROMIUM ||
    execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
  const browser = await chromium.launch({
    executablePath,
    args: ['--headless=new', '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', ...(process.env.CHROMIUM_FLAGS || '').split(' ').filter(Boolean)],
  });
  return {
    browser,
    origin: `http://127.0.0.1:${server.address().port}`,
    close: async () => { await browser.close(); server.close(); },
  };
}

export const median = xs => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
