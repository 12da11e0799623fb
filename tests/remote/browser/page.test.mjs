// The phone remote's page in Debian's chromium (headless, driven by
// playwright-core) against the real server, which the harness runs on
// 127.0.0.1 behind a relay that records every request.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { Harness, WAIT_MS, findChromium, launchChromium, makeState, until } from './harness.mjs';

const WRONG_PIN = "Wrong PIN. It's shown in Orvel Rack: Menu > Phone & tablet remote.";
const TOO_MANY = 'Too many wrong PINs. Wait a minute and try again.';
const PHONE = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true };
const TABLET = { viewport: { width: 1024, height: 768 } };
const shotDir = process.env.ORVEL_SHOT_DIR || path.resolve('remote-page-shots');

let browser;
before(async () => {
  const executablePath = findChromium();
  assert.ok(executablePath, 'chromium is not on the PATH: scripts/install-deps.sh installs Debian\'s chromium');
  assert.ok(process.env.ORVEL_REMOTE_HARNESS, 'ORVEL_REMOTE_HARNESS names the harness program (CTest sets it)');
  browser = await launchChromium(chromium, executablePath);
  fs.mkdirSync(shotDir, { recursive: true });
});
after(async () => { await browser?.close(); });

/** A harness and a page on it; the PIN stored beforehand unless pin is null.
    With clock, the page's timers and time stand still but for runFor, so its
    polls come only when the test moves them on. The page notes each call it
    makes in __sent as it makes it, so a test knows what was sent without
    waiting for it to arrive. */
async function setUp({ state = makeState(), answers = {}, pin = '1234', clock = false, device = TABLET, init } = {}) {
  const h = await Harness.start();
  if (state) h.setState(state);
  h.setAnswers(answers);
  let ctx = null;
  try {
    ctx = await browser.newContext(device);
    if (pin) await ctx.addInitScript((p) => { if (!sessionStorage.getItem('seeded')) { localStorage.setItem('orvelPin', p); sessionStorage.setItem('seeded', '1'); } }, pin);
    await ctx.addInitScript(() => {
      const real = window.fetch;
      window.__sent = [];
      window.fetch = function (url, init) {
        let body = null;
        try { body = init && init.body ? JSON.parse(init.body) : null; } catch {}
        window.__sent.push({ path: String(url), body });
        return real.apply(this, arguments);
      };
    });
    if (init) await ctx.addInitScript(init);
    if (clock) {
      // Set before the context has a page, so each page starts paused.
      const start = new Date('2026-12-26T20:00:00Z');
      await ctx.clock.install({ time: start });
      await ctx.clock.pauseAt(start);
    }
    const page = await ctx.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(h.url);
    const done = async () => { await ctx.close(); await h.close(); };
    return { h, ctx, page, errors, done };
  } catch (e) {
    // A set-up that failed leaves no harness behind to keep the run alive.
    await ctx?.close();
    await h.close();
    throw e;
  }
}

const text = (page, selector) => page.locator(selector).first().textContent();
const visible = (page, selector) => page.locator(selector).first().isVisible();
const js = (page, fn, arg) => page.evaluate(fn, arg);

/** How many calls the page has made so far: polls for "state", else the
    actions of that name (all actions without one). */
const sent = (page, name) => js(page, (n) => __sent.filter((c) => (n === 'state' ? c.path === '/api/state'
  : c.path === '/api/action' && (!n || (c.body && c.body.action === n)))).length, name);

/** Runs the page's clock on and waits until its poll has come back. */
async function tick(page, ms = 300) {
  await page.clock.runFor(ms);
  await until(() => js(page, () => !inFlight), WAIT_MS, 'the poll to come back');
}

async function typePin(page, digits) {
  for (const d of digits) await page.locator('#keys button', { hasText: new RegExp(`^${d}$`) }).click();
}

async function rendered(page, session = 'Sunday') {
  await until(async () => (await text(page, '#session')) === session, WAIT_MS, `the session "${session}"`);
}

function detail(overrides = {}) {
  return {
    i: 0, name: 'Vocal', colour: '#E5676B', fader: -60, mute: false, stereo: false, all: false,
    plugins: [
      { slot: 0, name: 'Comp', status: 'on', note: '', controls: [
        { id: 1, name: 'Threshold', text: '-20 dB', value: 0.5, steps: 0, main: true },
        { id: 2, name: 'Ratio', text: '4:1', value: 0.3, steps: 0, main: true },
        { id: 3, name: 'Sidechain', text: 'Off', value: 0, steps: 2, main: false } ] },
      { slot: 1, name: 'EQ', status: 'auto', note: 'Used too much CPU and was bypassed. Your audio kept playing.', controls: [] },
    ],
    ...overrides,
  };
}
const detailAnswer = (d = detail()) => ({ channel: { ok: true, message: '', channel: d } });

/** Drags the slider from its centre by dx pixels in steps. */
async function drag(page, slider, dx, steps = 12) {
  const box = await slider.boundingBox();
  const x = box.x + box.width / 2, y = box.y + box.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  for (let s = 1; s <= steps; s++) await page.mouse.move(x + (dx * s) / steps, y);
  await page.mouse.up();
}

test('the lock screen polls nothing; wrong PINs show the server text and clear the dots; the right one is checked and stored', async () => {
  const { h, page, done } = await setUp({ pin: null, clock: true });
  try {
    assert.ok(await visible(page, '#lock'));
    await page.clock.runFor(3000);
    assert.equal(await sent(page, 'state'), 0, 'no poll behind the lock screen');
    assert.equal(h.polls().length, 0);

    await typePin(page, '9999');
    await until(async () => (await text(page, '#lockErr')) === WRONG_PIN, WAIT_MS, 'the 401 text');
    assert.equal(await page.locator('#dots i.on').count(), 0, 'the dots are cleared');
    assert.equal(await js(page, () => localStorage.getItem('orvelPin')), null);

    // Each PIN is typed once the last one's answer is in: digits typed while
    // it is out would be cleared with it.
    const answered = () => until(() => js(page, () => !inFlight), WAIT_MS, 'the answer to the PIN');
    for (let n = 2; n <= 5; n++) {
      await answered();
      await typePin(page, '9999');
      await until(() => h.polls().length === n, WAIT_MS, `wrong PIN ${n}`);
    }
    await answered();
    await typePin(page, '9999');
    await until(async () => (await text(page, '#lockErr')) === TOO_MANY, WAIT_MS, 'the 429 text');
    assert.ok(h.polls().every((p) => p.pin === '9999'));
  } finally { await done(); }

  const right = await setUp({ pin: null });
  try {
    await right.h.command('hold state');
    await typePin(right.page, '1234');
    await until(() => right.h.polls().length === 1, WAIT_MS, 'the PIN to be checked');
    assert.equal(await text(right.page, '#lockErr'), 'Checking\u2026');
    await right.h.command('release state');
    await rendered(right.page);
    assert.ok(!(await visible(right.page, '#lock')));
    assert.equal(await js(right.page, () => localStorage.getItem('orvelPin')), '1234');
  } finally { await right.done(); }
});

test('polls come every 300 ms with the PIN, one at a time, and a "{}" state renders before the first real one', async () => {
  const timed = await setUp({ clock: true });
  try {
    await until(() => js(timed.page, () => !inFlight));
    for (let n = 0; n < 10; n++) await tick(timed.page);
    const polls = timed.h.polls();
    assert.equal(polls.length, 11, 'the first poll and one each 300 ms for 3 s');
    assert.ok(polls.every((p) => p.pin === '1234' && p.method === 'GET'));
  } finally { await timed.done(); }

  // A poll the computer is slow to answer: the ticks meanwhile send none,
  // and none are made up for once it is back.
  const slow = await setUp({ clock: true });
  try {
    const state = (e) => e.path === '/api/state';
    await until(() => js(slow.page, () => !inFlight), WAIT_MS, 'the first poll');
    await slow.h.command('hold state');
    await slow.page.clock.runFor(300);
    await until(() => slow.h.openNow(state) === 1, WAIT_MS, 'a poll held open');
    const polls = await sent(slow.page, 'state');
    await slow.page.clock.runFor(3000);
    assert.equal(await sent(slow.page, 'state'), polls, 'no poll while one is open');
    await slow.h.command('release state');
    await until(() => js(slow.page, () => !inFlight), WAIT_MS, 'the held poll to come back');
    assert.equal(await sent(slow.page, 'state'), polls, 'the missed ticks are not made up');
    await tick(slow.page);
    assert.equal(await sent(slow.page, 'state'), polls + 1, 'the next tick polls again');
    await until(() => slow.h.polls().length === polls + 1, WAIT_MS, 'the polls at the relay');
    assert.equal(slow.h.mostOpen(state), 1, 'never two polls open');
  } finally { await slow.done(); }

  // Before the computer built its first state it serves "{}": a phone
  // typing its PIN is let in, and the page keeps polling.
  const empty = await setUp({ state: null, pin: null });
  try {
    await typePin(empty.page, '1234');
    await until(async () => !(await visible(empty.page, '#lock')), WAIT_MS, 'the lock screen to go');
    assert.equal(await text(empty.page, '#lockErr'), '');
    assert.equal(await text(empty.page, '#session'), 'Connecting\u2026');
    assert.equal(await text(empty.page, '#sceneLine'), '\u2013');
    assert.equal(await text(empty.page, '#htext'), '\u2026');
    const before = empty.h.polls().length;
    await until(() => empty.h.polls().length >= before + 3, WAIT_MS, 'polls after "{}"');
    empty.h.setState(makeState());
    await rendered(empty.page);
    const later = empty.h.polls().length;
    await until(() => empty.h.polls().length >= later + 2, WAIT_MS, 'polls after the state');
  } finally { await empty.done(); }
});

test('three failed polls in a row show the offline pill; the next good one hides it', async () => {
  const { page, done } = await setUp({ clock: true });
  try {
    await rendered(page);
    let aborted = 0;
    await page.route('**/api/state', (route) => { aborted++; return route.abort(); });
    await tick(page);
    await tick(page);
    assert.equal(aborted, 2);
    assert.ok(!(await visible(page, '#offline')), 'two failures are not yet offline');
    await tick(page);
    assert.ok(await visible(page, '#offline'));
    assert.equal(await text(page, '#offline'), 'Reconnecting to Orvel Rack\u2026');
    await page.unroute('**/api/state');
    await tick(page);
    assert.ok(!(await visible(page, '#offline')));
  } finally { await done(); }
});

test('rendering: scene lines, muted tiles, meters, tiles in first-seen order and taps that mute in volunteer mode', async () => {
  const { h, page, done } = await setUp({ state: makeState({ channels: [{ name: 'Vocal', mute: true }, { name: 'Guitar', level: 0.5 }, { name: 'Keys' }] }) });
  try {
    await rendered(page);
    assert.equal(await text(page, '#sceneLine'), 'No scenes yet');
    assert.equal(await text(page, '#goNext'), 'Add scenes in Orvel Rack');

    const tile = (i) => page.locator(`.tile[data-ch="${i}"]`);
    assert.equal(await tile(0).evaluate((e) => getComputedStyle(e).borderTopColor), 'rgb(122, 50, 54)');
    assert.equal(await tile(0).locator('.mute').evaluate((e) => getComputedStyle(e).backgroundColor), 'rgb(229, 103, 107)');
    assert.equal(await tile(1).evaluate((e) => getComputedStyle(e).borderTopColor === 'rgb(122, 50, 54)'), false);
    const width = await tile(1).locator('.meter i').evaluate((e) => parseFloat(e.style.width));
    assert.ok(Math.abs(width - 89.97) < 0.01, `level 0.5 draws ${width} %`);
    assert.equal(await tile(0).locator('.num').textContent(), '1');
    assert.equal(await text(page, '#heading'), 'CHANNELS \u00b7 TAP FOR FADER & PLUGINS');
    assert.equal(await tile(2).locator('.fdr').textContent(), '0.0');

    h.setState(makeState({ scene: { index: 1, count: 3, name: 'Sermon', next: 'Last song' },
                           channels: [{ name: 'Vocal' }, { i: 7, name: 'Choir' }, { i: 1, name: 'Guitar' }, { i: 2, name: 'Keys' }] }));
    await until(async () => (await text(page, '#sceneLine')) === 'Sermon  (2 of 3)', WAIT_MS, 'the scene line');
    assert.equal(await text(page, '#goNext'), 'Last song');
    assert.deepEqual(await page.locator('.tile').evaluateAll((all) => all.map((e) => e.dataset.ch)), ['0', '1', '2', '7']);

    h.setState(makeState({ engineer: false, scene: { index: 2, count: 3, name: 'Last song', next: '' }, channels: [{ name: 'Vocal' }, { name: 'Guitar' }] }));
    await until(async () => (await text(page, '#heading')) === 'CHANNELS \u00b7 TAP TO MUTE', WAIT_MS, 'volunteer mode');
    assert.equal(await text(page, '#goNext'), 'End of the list');
    assert.equal(await page.locator('.tile').count(), 2, 'gone channels lose their tiles');
    assert.equal(await tile(1).locator('.fdr').textContent(), '');
    await tile(1).locator('.name').click();
    await until(() => h.actions('mute').length === 1, WAIT_MS, 'a mute');
    assert.deepEqual(h.actions('mute')[0].body, { action: 'mute', channel: 1, on: true });
    assert.equal(h.actions('channel').length, 0);
    assert.ok(!(await visible(page, '#sheet')));
  } finally { await done(); }
});

test('a second GO while the first waits for its answer is not sent; the answer shows as a toast', async () => {
  const { h, page, done } = await setUp({ answers: { go: { ok: true, message: 'Scene: Intro' } } });
  try {
    await rendered(page);
    await h.command('hold go');
    await page.click('#go');
    await until(() => h.actions('go').length === 1, WAIT_MS, 'the first GO');
    await page.click('#go');
    assert.equal(await sent(page, 'go'), 1, 'the second GO is not sent');
    await h.command('release go');
    await until(async () => (await text(page, '#toast')) === 'Scene: Intro', WAIT_MS, 'the toast');
    await page.click('#back');
    await until(() => h.actions('back').length === 1, WAIT_MS, 'Back after the answer');
    assert.equal(h.actions('go').length, 1);
  } finally { await done(); }
});

test('Desk: a 700 ms touch sends nothing, an 800 ms hold one switch, a cancelled touch empties the bar', async () => {
  const { h, ctx, page, done } = await setUp({ device: PHONE, clock: true, state: makeState({ desk: { available: true, through: true, name: 'WING' } }) });
  try {
    await until(() => visible(page, '#desk'), WAIT_MS, 'the Desk button');
    assert.equal(await text(page, '#deskLabel'), 'Hold for DESK ONLY');
    assert.equal(await text(page, '#deskSub'), 'WING: every channel back to its own mic');
    const cdp = await ctx.newCDPSession(page);
    const box = await page.locator('#desk').boundingBox();
    const touch = (type) => cdp.send('Input.dispatchTouchEvent',
      { type, touchPoints: type === 'touchStart' ? [{ x: box.x + box.width / 2, y: box.y + box.height / 2 }] : [] });

    await touch('touchStart');
    await page.clock.runFor(700);
    await touch('touchEnd');
    await page.clock.runFor(500);
    assert.equal(await sent(page, 'desk'), 0, 'released at 700 ms');

    await touch('touchStart');
    await page.clock.runFor(800);
    await until(() => h.actions('desk').length === 1, WAIT_MS, 'the desk switch');
    await touch('touchEnd');
    assert.deepEqual(h.actions('desk')[0].body, { action: 'desk', through: false });
    await until(() => js(page, () => !busy), WAIT_MS, 'the answer');

    await touch('touchStart');
    await page.clock.runFor(400);
    assert.ok(parseFloat(await page.locator('#deskFill').evaluate((e) => e.style.width)) > 40);
    await touch('touchCancel');
    assert.equal(await page.locator('#deskFill').evaluate((e) => e.getBoundingClientRect().width), 0);
    await page.clock.runFor(1000);
    assert.equal(await sent(page, 'desk'), 1, 'a cancelled touch sends nothing');
    assert.equal(h.actions('desk').length, 1);
  } finally { await done(); }
});

test('the channel sheet: its detail polls one at a time, Back closes it, fader buttons, a drag burst, volunteer mode and computer-side moves', async () => {
  const off = makeState({ channels: [{ name: 'Vocal', fader: -60 }, { name: 'Guitar' }, { name: 'Keys' }] });
  const { h, page, done } = await setUp({ clock: true, state: off, answers: detailAnswer() });
  try {
    await rendered(page);
    // The detail is asked for at the tap, not at the next 1500 ms tick (the
    // page's clock stands still), and a tick while it is out asks for none.
    const details = (e) => e.body?.action === 'channel';
    const detailBack = (what) => until(() => js(page, () => !detailBusy && !detailAgain), WAIT_MS, what);
    await h.command('hold channel');
    await page.locator('.tile[data-ch="0"] .name').click();
    assert.equal(await sent(page, 'channel'), 1, 'the detail at once');
    await until(() => h.actions('channel').length === 1, WAIT_MS, 'the detail at the relay');
    assert.deepEqual(h.actions('channel')[0].body, { action: 'channel', channel: 0 });
    assert.equal(await text(page, '#ssub'), 'Channel 1');
    await page.clock.runFor(1500);
    assert.equal(await sent(page, 'channel'), 1, 'no second detail while one is out');
    await h.command('release channel');
    await detailBack('the first detail');
    for (let n = 2; n <= 3; n++) {
      await page.clock.runFor(1500);
      assert.equal(await sent(page, 'channel'), n, 'a detail at each 1500 ms tick');
      await detailBack(`detail ${n}`);
    }
    await until(() => h.actions('channel').length === 3 && h.openNow(details) === 0, WAIT_MS, 'the details at the relay');
    assert.equal(h.mostOpen(details), 1, 'never two details open');
    assert.equal(await text(page, '#ssub'), 'Channel 1 \u00b7 2 plugins');
    assert.equal(await text(page, '.fval'), 'Off');
    assert.equal(await page.locator('.pcard').nth(1).locator('.pstat').textContent(),
                 'Auto-bypassed: Used too much CPU and was bypassed. Your audio kept playing.');
    assert.equal(await page.locator('.more').textContent(), 'More controls (3)');

    // The browser's Back closes the sheet and stays on the page.
    await js(page, () => history.back());
    await until(async () => !(await visible(page, '#sheet')), WAIT_MS, 'Back to close the sheet');
    assert.ok(await visible(page, '.tile'));
    // The sheet's own back uses up its history entry.
    await page.locator('.tile[data-ch="0"] .name').click();
    await until(() => visible(page, '.fval'), WAIT_MS, 'the sheet again');
    await page.click('#sback');
    await until(() => js(page, () => history.state === null), WAIT_MS, 'the entry used up');

    // From Off, +1 dB sends -39.
    await page.locator('.tile[data-ch="0"] .name').click();
    await until(() => visible(page, '.fval'), WAIT_MS, 'the sheet');
    await page.locator('.row button', { hasText: '+1 dB' }).click();
    await until(() => h.actions('fader').length === 1, WAIT_MS, 'the fader');
    assert.deepEqual(h.actions('fader')[0].body, { action: 'fader', channel: 0, db: -39 });

    // A drag burst while the computer has not answered: one request at a
    // time, the moves meanwhile kept as the newest value only, which goes
    // once the answer is in.
    const fader = (e) => e.body?.action === 'fader';
    const senderDone = () => until(async () => await js(page, () => waiting.size === 0 && !senderBusy)
                                               && h.actions('fader').length === await sent(page, 'fader') && h.openNow(fader) === 0,
                                   WAIT_MS, 'the fader sends to end');
    await senderDone();
    await h.command('hold fader');
    await drag(page, page.locator('#sbody .slider').first(), 120, 25);
    assert.equal(await sent(page, 'fader'), 2, 'the first move goes, the others wait for its answer');
    await h.command('release fader');
    await senderDone();
    const faders = h.actions('fader');
    assert.equal(faders.length, 3, 'after the answer only the newest of the 24 other moves is sent');
    assert.equal(h.mostOpen(fader), 1);
    assert.equal(faders.at(-1).body.db, await js(page, () => view.db), 'the last value is sent');

    // A fader moved on the computer shows only after 1500 ms without a drag.
    const moved = makeState({ channels: [{ name: 'Vocal', fader: -20 }, { name: 'Guitar' }, { name: 'Keys' }] });
    h.setAnswers(detailAnswer(detail({ fader: -20 })));
    h.setState(moved);
    await tick(page, 300);
    assert.notEqual(await text(page, '.fval'), '-20.0 dB', 'not while the phone was touched');
    await tick(page, 1500);
    await until(async () => (await text(page, '.fval')) === '-20.0 dB', WAIT_MS, 'the computer\'s value');

    // Volunteer mode closes the sheet at the next poll.
    h.setState({ ...moved, engineer: false });
    await tick(page);
    await until(async () => !(await visible(page, '#sheet')), WAIT_MS, 'the sheet to close');
  } finally { await done(); }
});

test('a new PIN on the computer sends the page to the keypad and clears its storage', async () => {
  const { h, page, done } = await setUp({ clock: true });
  try {
    await rendered(page);
    assert.equal(await js(page, () => localStorage.getItem('orvelPin')), '1234');
    await h.command('pin 5678');
    await tick(page);
    assert.ok(await visible(page, '#lock'), 'the next poll shows the keypad');
    assert.equal(await text(page, '#lockErr'), WRONG_PIN);
    assert.equal(await js(page, () => localStorage.getItem('orvelPin')), null);
    const polls = await sent(page, 'state');
    await page.clock.runFor(3000);
    assert.equal(await sent(page, 'state'), polls, 'no polls while locked');
    await until(() => h.polls().length === polls, WAIT_MS, 'the polls at the relay');
  } finally { await done(); }
});

test('markup in names stays text and colours other than #RRGGBB are ignored', async () => {
  const evil = '<img src=x onerror="window.__pwned=1">';
  const state = makeState({ session: evil, health: { text: evil }, scene: { index: 0, count: 1, name: evil, next: evil },
                            channels: [{ name: evil, colour: 'red' }, { name: 'B', colour: '#E5676B;x' }, { name: 'C', colour: '#e5676b' }, { name: 'D', colour: '#E5676B' }] });
  const d = detail({ name: evil, colour: 'url(http://127.0.0.1:9/x)', plugins: [{ slot: 0, name: evil, status: 'offline', note: evil, controls: [] }] });
  const { page, done } = await setUp({ state, answers: { ...detailAnswer(d), mute: { ok: true, message: evil } } });
  try {
    await rendered(page, evil);
    assert.equal(await text(page, '.tile[data-ch="0"] .name'), evil);
    assert.equal(await text(page, '#goNext'), evil);
    const bars = await page.locator('.tile .bar').evaluateAll((all) => all.map((e) => e.style.background));
    assert.deepEqual(bars, ['', '', '', 'rgb(229, 103, 107)']);
    await page.locator('.tile[data-ch="3"] .mute').click();
    await until(async () => (await text(page, '#toast')) === evil, WAIT_MS, 'the toast');
    await page.locator('.tile[data-ch="0"] .name').click();
    await until(async () => (await text(page, '.pname')) === evil, WAIT_MS, 'the sheet');
    assert.equal(await text(page, '#sname'), evil);
    assert.equal(await page.locator('#sbar').evaluate((e) => e.style.background), '');
    assert.equal(await page.locator('img').count(), 0);
    assert.equal(await js(page, () => window.__pwned), undefined);
  } finally { await done(); }
});

test('a busy sheet never has more than four requests open: poll, action, detail and one sender', async () => {
  const { h, page, done } = await setUp({ answers: detailAnswer() });
  try {
    await rendered(page);
    await page.locator('.tile[data-ch="0"] .name').click();
    await until(() => visible(page, '.slider.ctl'), WAIT_MS, 'the controls');
    // The computer answers nothing until every kind has one request open.
    const kinds = ['state', 'channel', 'fader', 'control', 'mute'];
    for (const key of kinds) await h.command(`hold ${key}`);
    const sliders = page.locator('#sbody .slider');
    await drag(page, sliders.nth(0), 60, 6);
    await page.locator('.row button', { hasText: 'Mute' }).click();
    await drag(page, sliders.nth(1), 50, 6);
    await drag(page, sliders.nth(2), -50, 6);
    await page.locator('.tile[data-ch="1"] .mute').click({ force: true }).catch(() => {});
    await js(page, () => loadDetail(true));
    await until(() => h.openNow() >= 4, WAIT_MS, 'a poll, an action, a detail and a send held open');
    const held = await sent(page) + await sent(page, 'state');
    await drag(page, sliders.nth(0), -30, 3);
    await page.click('#go', { force: true }).catch(() => {});
    await js(page, () => loadDetail(true));
    assert.equal(await sent(page) + await sent(page, 'state'), held, 'nothing more is sent while four are open');
    for (const key of kinds) await h.command(`release ${key}`);
    await until(async () => await js(page, () => waiting.size === 0 && !senderBusy && !busy && !detailBusy && !detailAgain)
                            && h.actions().length === await sent(page) && h.openNow((e) => e.path === '/api/action') === 0,
                WAIT_MS, 'the senders to finish');
    assert.ok(h.mostOpen() <= 4, `${h.mostOpen()} requests open at once`);
    assert.ok(h.mostOpen() >= 3, 'the test kept several requests open');
    const controls = h.actions('control');
    assert.ok(controls.some((c) => c.body.id === 1) && controls.some((c) => c.body.id === 2), 'both controls were sent');
    assert.equal(h.actions('mute').length, 1);
  } finally { await done(); }
});

test('without navigator.wakeLock clicks raise no error, and the page asks for nothing but its own calls', async () => {
  const { page, errors, done, h } = await setUp({ init: () => { delete Navigator.prototype.wakeLock; } });
  const paths = new Set();
  page.on('request', (r) => { const u = new URL(r.url()); paths.add(`${u.host}${u.pathname}`); });
  try {
    await page.reload();
    await rendered(page);
    assert.equal(await js(page, () => navigator.wakeLock), undefined);
    await page.click('#go');
    await page.locator('.tile[data-ch="1"] .mute').click();
    await page.locator('.tile[data-ch="0"] .name').click();
    await until(async () => h.actions('channel').length === 1 && await js(page, () => !busy && !detailBusy), WAIT_MS, 'the answers');
    assert.deepEqual(errors, []);
    const host = `127.0.0.1:${h.port}`;
    assert.deepEqual([...paths].sort(), [`${host}/`, `${host}/api/action`, `${host}/api/state`]);
  } finally { await done(); }

  const kept = await setUp();
  try {
    await rendered(kept.page);
    await kept.page.click('#back');
    await until(() => kept.page.evaluate(() => wake !== null), WAIT_MS, 'a wake lock where the browser has one');
  } finally { await kept.done(); }
});

test('fader law, texts, meter widths and the sheet signature; the page served is the file', async () => {
  const { h, page, done } = await setUp();
  try {
    const laws = await js(page, () => ({
      db: [-0.1, 0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1, 1.2].map(posToDb),
      pos: [-70, -60, -45, -30, -10, -5, 0, 5, 10, 12].map(dbToPos),
      back: [-59, -33.3, -12, -0.5, 7.5].map((d) => posToDb(dbToPos(d))),
      texts: [faderText(-60, true), faderText(-59.9, false), faderText(-59.8, true), faderText(0, true), faderText(3.14, true), faderText(-12.34, false), faderText(-0.04, true)],
      meters: [0, 1, Math.pow(10, -30 / 20), 0.5, 1e-4, 2].map(meterPercent),
      signature: sheetSignature(0, { plugins: [{ slot: 0, name: 'Comp', status: 'on', controls: [{ id: 1 }, { id: 4 }] }, { slot: 2, name: 'EQ', status: 'auto', controls: [] }] }),
    }));
    assert.deepEqual(laws.db, [-60, -60, -45, -30, -20, -10, -5, 0, 5, 10, 10]);
    assert.deepEqual(laws.pos, [0, 0, 0.125, 0.25, 0.5, 0.625, 0.75, 0.875, 1, 1]);
    laws.back.forEach((b, n) => assert.ok(Math.abs(b - [-59, -33.3, -12, -0.5, 7.5][n]) < 1e-9));
    assert.deepEqual(laws.texts, ['Off', 'off', '-59.8 dB', '0.0 dB', '+3.1 dB', '-12.3', '0.0 dB']);
    assert.deepEqual(laws.meters.map((m) => Math.round(m * 1000) / 1000), [0, 100, 50, 89.966, 0, 100]);
    assert.equal(laws.signature, '[[0,"Comp","on",[1,4]],[2,"EQ","auto",[]]]|{}');

    const served = await (await fetch(h.url)).text();
    assert.equal(served, fs.readFileSync(process.env.ORVEL_REMOTE_PAGE, 'utf8'));
  } finally { await done(); }
});

test('screenshots of the lock screen, the main screen and the sheet on a phone and a tablet', async () => {
  const channels = Array.from({ length: 12 }, (_, n) => ({
    name: ['Lead vocal', 'Choir', 'Acoustic', 'Keys L', 'Keys R', 'Bass', 'Kick', 'Snare', 'Overheads', 'Pastor', 'Playback', 'Ambient'][n],
    colour: ['#E5676B', '#D4B072', '#5FC489', '#6FA8DC', '#6FA8DC', '#B48EE0', '#E8A33D', '#E8A33D', '#E8A33D', '#5FC489', '#A6A39C', '#6F6D68'][n],
    mute: n === 4, level: [0.7, 0.3, 0.5, 0.2, 0, 0.6, 0.9, 0.8, 0.1, 0.4, 0.05, 0][n], fader: [-3, -8.5, -60, 0, 0, 2.5, -1, -4, -10, 0, -20, -60][n],
  }));
  const state = makeState({ session: 'Sunday service', scene: { index: 1, count: 5, name: 'Worship', next: 'Sermon' },
                            desk: { available: true, through: true, name: 'WING' }, channels });
  for (const [name, device] of [['phone', PHONE], ['tablet', TABLET]]) {
    const locked = await setUp({ pin: null, device });
    try {
      await typePin(locked.page, '12');
      await locked.page.screenshot({ path: path.join(shotDir, `lock-${name}.png`) });
    } finally { await locked.done(); }

    const { page, done } = await setUp({ state, device, answers: detailAnswer() });
    try {
      await rendered(page, 'Sunday service');
      await page.screenshot({ path: path.join(shotDir, `main-${name}.png`) });
      await page.locator('.tile[data-ch="0"] .name').click();
      await until(() => visible(page, '.pcard'), WAIT_MS, 'the sheet');
      await page.screenshot({ path: path.join(shotDir, `sheet-${name}.png`) });
    } finally { await done(); }
  }
});
