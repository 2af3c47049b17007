// The browsers the page's tests run in: headless Chromium (over CDP) and Firefox ESR (over
// WebDriver BiDi), both through the pinned puppeteer-core. Firefox needs a sound device for its
// AudioContext to run: a PulseAudio null sink of the tests' own, started here when the machine
// has none. YM_BROWSERS=chromium (or firefox) runs one; YM_CHROMIUM and YM_FIREFOX give paths.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

import { tmp } from './support.mjs';

const executables = {
  chromium: process.env.YM_CHROMIUM || '/usr/bin/chromium',
  firefox: process.env.YM_FIREFOX || '/usr/bin/firefox-esr',
};

export const browserNames = (process.env.YM_BROWSERS || 'chromium,firefox').split(',')
  .filter((name) => {
    if (fs.existsSync(executables[name]))
      return true;
    console.log(`# ${name} is not installed (${executables[name]}): its browser tests are skipped`);
    return false;
  });

// A PulseAudio daemon with a null sink in a runtime folder of our own, started once; stopped
// at exit.
let sinkEnv;
function nullSink() {
  sinkEnv ||= startNullSink();
  return sinkEnv;
}

function startNullSink() {
  const dir = path.join(tmp, 'pulse');
  fs.mkdirSync(dir, { recursive: true, mode: 0o700 });
  const env = { ...process.env, XDG_RUNTIME_DIR: dir, HOME: dir };
  execFileSync('pulseaudio', ['-D', '--exit-idle-time=-1', '-n', '--daemonize=yes',
    '--load=module-null-sink sink_name=null', '--load=module-native-protocol-unix'],
  { env, stdio: 'ignore' });
  // By its process id: the runtime folder (with the daemon's own pid file) may be gone by then.
  const pid = Number(fs.readFileSync(path.join(dir, 'pulse', 'pid'), 'utf8'));
  process.on('exit', () => {
    try {
      process.kill(pid);
    } catch {
      // already gone
    }
  });
  return env;
}

export async function launch(name) {
  if (name === 'chromium') {
    // The sandbox cannot start as root (CI runs as root); elsewhere it stays on.
    const root = process.getuid?.() === 0;
    return puppeteer.launch({
      executablePath: executables.chromium,
      headless: true,
      args: [...(root ? ['--no-sandbox'] : []), '--autoplay-policy=no-user-gesture-required'],
    });
  }
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: executables.firefox,
    headless: true,
    env: nullSink(),
    // A call that hangs fails the test within a minute instead of three.
    protocolTimeout: 60000,
    extraPrefsFirefox: {
      'media.autoplay.default': 0,
      'media.autoplay.block-webaudio': false,
      'dom.serviceWorkers.testing.enabled': true,
    },
  });
}

// A page with every console error and uncaught exception (unhandled rejections included)
// collected in page.problems.
export async function openPage(browser, url, { width = 1280, height = 800 } = {}) {
  const page = await browser.newPage();
  page.problems = [];
  page.on('console', (m) => m.type() === 'error' && page.problems.push(m.text()));
  page.on('pageerror', (e) => page.problems.push(e.message));
  await page.setViewport({ width, height });
  if (url)
    await page.goto(url);
  return page;
}

export async function waitFor(page, fn, arg, what, timeout = 20000) {
  try {
    await page.waitForFunction(fn, { timeout, polling: 50 }, arg);
  } catch {
    assert.fail(`timed out waiting for ${what}`);
  }
}
