// The page's data keys, checked on the page's side without a browser: every name report.js reads
// from an object is a key of report/page/data-keys.json or one of its page names, and every key
// that ob_report writes for the page is read by report.js. The C++ side checks the keys it
// writes against the same file (ReportFiles.PageDataKeysAreTheListedOnes).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');

const pageDir = path.join(__dirname, '..', '..', 'report', 'page');
const schema = JSON.parse(fs.readFileSync(path.join(pageDir, 'data-keys.json'), 'utf8'));
// Comments and strings hold words that are no property reads.
const source = fs.readFileSync(path.join(pageDir, 'report.js'), 'utf8').replace(/\/\/[^\n]*/g, '');
const code = source.replace(/'(?:[^'\\\n]|\\.)*'/g, "''");

test('every name the page reads from an object is a listed key or page name', () => {
  const known = new Set(schema.keys.concat(schema.pageNames));
  const read = new Set([...code.matchAll(/\.([A-Za-z_$][\w$]*)/g)].map((m) => m[1]));
  const unknown = [...read].filter((name) => !known.has(name)).sort();
  assert.deepStrictEqual(unknown, [], 'report.js reads names that ob_report does not write: ' + unknown.join(', '));
});

test('every key written for the page is read by it', () => {
  const unread = schema.keys.filter((key) =>
    !(key in schema.notRead) && !new RegExp('\\.' + key + '\\b|\'' + key + '\'').test(source));
  assert.deepStrictEqual(unread, [], 'keys that report.js never reads: ' + unread.join(', '));
});

test('page names and keys do not overlap', () => {
  const keys = new Set(schema.keys);
  assert.deepStrictEqual(schema.pageNames.filter((name) => keys.has(name)), []);
});
