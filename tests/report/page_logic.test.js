// The page's pure logic run without a browser: report.js loaded with a stand-in for the few
// browser objects it touches at load time, its functions taken from window.obPageLogic.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const source = fs.readFileSync(path.join(__dirname, '..', '..', 'report', 'page', 'report.js'), 'utf8');
const context = { window: { addEventListener() {} }, document: { addEventListener() {} }, location: { hash: '' } };
vm.runInNewContext(source, context);
const logic = context.window.obPageLogic;

// Ten minutes of 1 s values in two bands, every value quiet but one loud second in band 1 at 300 s.
function series(quietDb, loudDb) {
  const times = [], values = [];
  for (let s = 1; s <= 600; s++) {
    times.push(s * 1000);
    values.push(quietDb, s === 300 ? loudDb : quietDb);
  }
  return { times, values, stepMs: 1000 };
}

test('the spectrogram keeps a short loud second at any column width, and its scale spans at most 60 dB', () => {
  const cases = [
    // name, quiet and loud level, plot width in pixels, expected scale
    { name: 'whole view, wide columns', quiet: 40, loud: 80, plot: 300, low: 40, high: 80 },
    { name: 'one column a second', quiet: 40, loud: 80, plot: 2000, low: 40, high: 80 },
    { name: 'quiet bands far below', quiet: 0, loud: 100, plot: 600, low: 40, high: 100 },
    { name: 'steady sound: at least 10 dB', quiet: 50, loud: 52, plot: 600, low: 42, high: 52 },
  ];
  for (const c of cases) {
    // Through JSON: the page's arrays are of another realm.
    const grid = JSON.parse(JSON.stringify(logic.spectrogramGrid(series(c.quiet, c.loud), 2, 0, 600000, c.plot)));
    assert.ok(grid.width >= 1000 && grid.width >= 600000 / Math.min(480, c.plot / 2), c.name + ': column width');
    assert.strictEqual(grid.labels.length, Math.ceil(600000 / grid.width), c.name);
    // The loud second lies in the column of its start (299 s), in band 1, at its own level.
    const column = Math.floor(299000 / grid.width);
    const loud = grid.cells.filter((cell) => cell[2] === c.loud);
    assert.deepStrictEqual(loud, [[column, 1, c.loud]], c.name + ': the loud second');
    assert.strictEqual(grid.cells.length, 2 * grid.labels.length, c.name + ': one cell per column and band');
    assert.deepStrictEqual([grid.low, grid.high], [c.low, c.high], c.name + ': colour scale');
  }
});

test('one unit text for the levels of the sessions shown together', () => {
  const unit = (...letters) => logic.levelUnit(letters.map((w) => ({ weighting: w })));
  assert.strictEqual(unit('A', 'A'), 'dB(A)');
  assert.strictEqual(unit('C'), 'dB(C)');
  assert.strictEqual(unit('A', 'C'), 'dB');     // no one weighting to name
  assert.strictEqual(unit(undefined), 'dB');
});

test('level axes: rounded data limits, at least 20 dB apart, nothing drawn outside', () => {
  const cases = [
    // name, values, expected limits
    { name: 'steady 67-70 dB session', values: [67.2, 69.9, null, 68], want: { min: 60, max: 80 } },
    { name: 'steady 62-63 dB session', values: [62.1, 63.4], want: { min: 50, max: 70 } },
    { name: 'A-weighted low bands far below zero', values: [-38.4, 12, 55.1, 71.3], want: { min: -40, max: 80 } },
    { name: 'one value on a round level', values: [60], want: { min: 50, max: 70 } },
    { name: 'wide enough already', values: [31, 79], want: { min: 30, max: 80 } },
    { name: 'round limits kept', values: [40, 50, 60], want: { min: 40, max: 60 } },
    { name: 'nothing to draw', values: [null], want: null },
  ];
  for (const c of cases) {
    const got = JSON.parse(JSON.stringify(logic.axisLimits(c.values, 20)));
    assert.deepStrictEqual(got, c.want, c.name);
  }
});

test('a legend wraps whole items onto as many lines as it needs', () => {
  const item = (chars) => 'x'.repeat(chars);   // 40 px + 7 px a character
  const cases = [
    { name: 'no items', names: [], width: 500, rows: 0 },
    { name: 'two items fit', names: [item(10), item(10)], width: 220, rows: 1 },
    { name: 'the third goes down', names: [item(10), item(10), item(10)], width: 300, rows: 2 },
    { name: 'an item wider than the line stays alone', names: [item(100), item(1)], width: 300, rows: 2 },
    { name: 'ten history keys on a narrow chart', names: ['Leq', 'Lmax', 'L10', 'L90', 'Lmin', 'LAeq,1s', 'Noise events', 'Left out',
      'Audio over the overload threshold', 'Error records or gaps'], width: 500, rows: 3 },
  ];
  for (const c of cases) assert.strictEqual(logic.legendRows(c.names, c.width), c.rows, c.name);
});

test('levels per day: bars from a fixed floor, short periods told by their measured share', () => {
  const floors = [
    { name: 'quiet survey', levels: [49.5, 52.2, null], floor: 30 },
    { name: 'a very quiet night', levels: [24.9, 45], floor: 10 },
    { name: 'no level', levels: [null], floor: 30 },
  ];
  for (const c of floors) assert.strictEqual(logic.barFloor(c.levels), c.floor, c.name);
  const shares = [
    { name: '30 minutes of an 8 h night', p: { measured: 30, length: 480 }, share: 0.0625 },
    { name: 'whole period', p: { measured: 960, length: 960 }, share: 1 },
    { name: 'nothing to measure', p: { measured: 0, length: 0 }, share: 0 },
  ];
  for (const c of shares) assert.strictEqual(logic.coverageShare(c.p), c.share, c.name);
});

test('a spectrum of part of the session is named for the audio it holds', () => {
  assert.strictEqual(logic.spectrumName(515, 10200), 'Leq of the recorded audio (515 s)');   // triggered
  assert.strictEqual(logic.spectrumName(3600, 3600), 'Session Leq');
  assert.strictEqual(logic.spectrumName(3570, 3600), 'Session Leq');                         // a few seconds short
  assert.strictEqual(logic.spectrumName(515, 0), 'Session Leq');                             // nothing to compare with
});

test('a table box shows whole rows, and scrolls a chosen row into view under its header', () => {
  // header 30 px, rows 24 px, box at most 260 px: 9 whole rows
  assert.strictEqual(logic.boxHeight(30, 24, 20, 260), 30 + 9 * 24);
  assert.strictEqual(logic.boxHeight(30, 24, 5, 260), null);      // every row fits
  const cases = [
    // name, row top, scroll top, expected scroll top (row 24 px, box 246 px, header 30 px)
    { name: 'row in view stays', rowTop: 100, scroll: 0, want: 0 },
    { name: 'row below the box', rowTop: 400, scroll: 0, want: 400 + 24 - 246 },
    { name: 'row hidden under the header', rowTop: 130, scroll: 120, want: 100 },
    { name: 'first row', rowTop: 30, scroll: 200, want: 0 },
  ];
  for (const c of cases) assert.strictEqual(logic.scrollToShow(c.rowTop, 24, c.scroll, 246, 30), c.want, c.name);
});

test('columns without a value in any row are found, for print to leave out', () => {
  const empty = (count, rows) => Array.from(logic.emptyColumns(count, rows));
  assert.deepStrictEqual(empty(3, [['a', '', '1'], ['b', '', '']]), [false, true, false]);
  assert.deepStrictEqual(empty(2, []), [false, false]);      // no rows: headers stay
});

test('a line through error stretches: dashed inside them, solid elsewhere, meeting at the edges', () => {
  const points = [[1, 50], [2, 51], [3, 52], [4, 53], [5, 54], [6, null], [7, 55]];
  const parts = JSON.parse(JSON.stringify(logic.splitBySpans(points, [[2, 4], [7, 9]])));
  assert.deepStrictEqual(parts.solid, [[1, 50], [2, 51], [3, null], [4, 53], [5, 54], [6, null], [7, 55]]);
  assert.deepStrictEqual(parts.dashed, [[1, null], [2, 51], [3, 52], [4, 53], [5, null], [6, null], [7, 55]]);
  assert.deepStrictEqual(JSON.parse(JSON.stringify(logic.splitBySpans(points, []))).solid, points);
});

test('the background is the modal 1 dB class, a tie going to the lower class', () => {
  // L90 40, 41, 41, 42, 45 dB: classes 40 to 45.
  assert.strictEqual(logic.modalClass(40, [1, 2, 1, 0, 0, 1]), 41);
  assert.strictEqual(logic.modalClass(40, [1, 1, 1, 0, 0, 1]), 40);
  assert.strictEqual(logic.modalClass(38, [0, 0, 3, 3]), 40);
  assert.strictEqual(logic.modalClass(0, []), null);
});

test('LAr is LAeq + Kt + KI of the printed figures, and LAr less the background', () => {
  const r = logic.ratingLevel(50.04, 3.0, 2.7, 41);
  assert.strictEqual(r.lar, 55.7);
  assert.strictEqual(r.minusBackground, 14.7);
  assert.deepStrictEqual({ ...logic.ratingLevel(50.0, null, null, 41) }, { lar: null, minusBackground: null });
  assert.deepStrictEqual({ ...logic.ratingLevel(50.0, 0, 0, null) }, { lar: 50, minusBackground: null });
});

test('a tone is marked in the band nearest its frequency', () => {
  const bands = ['500Hz', '630Hz', '800Hz', '1kHz', '1.25kHz'];
  assert.strictEqual(logic.bandOfFrequency(bands, 1000), 3);
  assert.strictEqual(logic.bandOfFrequency(bands, 1110), 3);   // below the 1.12 kHz edge
  assert.strictEqual(logic.bandOfFrequency(bands, 1130), 4);
  assert.strictEqual(logic.bandOfFrequency(bands, null), -1);
});

test('a level is rounded once, halves up, as the CSV files round it', () => {
  // The period table is given 45.849 unrounded: 45.8, not 45.85 and then 45.9.
  const cases = [[45.849, 1, '45.8'], [45.85, 1, '45.9'], [-3.45, 1, '-3.4'], [41.5, 0, '42'], [null, 1, '']];
  for (const [v, digits, want] of cases) assert.strictEqual(logic.fmt(v, digits), want, String(v));
});
