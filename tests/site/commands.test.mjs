// Exit statuses and JSON where no unit is needed, and the rules by which a run is taken up again.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { once } from 'node:events';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { settledPlaces } from '../../tools/site/src/apply.js';
import { commands, options } from '../../tools/site/src/command_line.js';
import { Run, readOpenBatch } from '../../tools/site/src/run.js';
import { continueRun, readRun, runOf } from '../../tools/site/src/run_store.js';
import { readSite } from '../../console/src/logic/site.js';
import { compareSettings } from '../../tools/site/src/verify.js';
import { site, siteJson, startSite } from './site.mjs';

const folder = mkdtempSync(join(tmpdir(), 'site-'));
process.env.XDG_STATE_HOME = folder;

// Writes a file. Returns its path.
function file(name, text) {
  const path = join(folder, name);
  writeFileSync(path, text);
  return path;
}

// Listens as a unit does that treats its clients like this. Returns its address.
async function listen(context, treat) {
  const unit = createServer((client) => treat(client.on('error', () => {})));
  await once(unit.listen(0, '127.0.0.1'), 'listening');
  context.after(() => unit.close());
  return `127.0.0.1:${unit.address().port}`;
}

const header = 'IP.ADDRESS,UNIT.ID,UNIT.MODEL,UNIT.SERIAL,VW.NAME,STREAM.BIT_RATE';
const encoder = '10.0.0.1,ENC-1,TX610,S1,,100';
const decoder = '10.0.0.2,DEC-2,RX610,S2,"Room 2, left",';
const now = file('now.csv', `${[header, encoder, decoder].join('\r\n')}\r\n`);

test('a wrong command line sends nothing and ends with 64', async () => {
  const table = [
    [['chek', now], /no command “chek”/],
    [['check'], /usage: site check FILE/],
    [['check', now], /needs the URL of a unit, or --against/],
    [['check', now, '10.0.0.1', '--against', now], /needs the URL/],
    [['discover', '10.0.0.1', '--colour'], /Unknown option '--colour'/],
    [['discover', '10.0.0.1', '--format', 'xml'], /no format “xml”/],
    [['discover', 'http://me:secret@10.0.0.1'], /a login goes into --user/],
    [['discover', 'ftp://10.0.0.1'], /no address of a unit: “ftp:/],
    [['discover', '10.0.0.1', '--user', 'me'], /no terminal to ask for the password/],
    [['discover', '10.0.0.1', '--password-file', now], /needs --user/],
    [['list', 'units', '10.0.0.1'], /no list “units”; there are encoders, decoders, streams/],
    [['upload', 'edid4', now, '10.0.0.1'], /no upload “edid4”/],
    [['apply', now], /usage: site apply FILE URL/],
    [['apply', now, '10.0.0.1', '--trial', 'two'], /--trial takes a number from 1, not “two”/],
    [['apply', now, '10.0.0.1', '--stop-after', '0'], /from 1, not “0”/],
  ];
  for (const [words, reason] of table) {
    const { status, out, err } = await site(...words);
    assert.deepEqual([status, out], [64, ''], words.join(' '));
    assert.match(err, reason);
  }
  assert.match((await site('--help')).out, /site apply FILE URL/);
});

test('a refusal with bare line feeds in its header, as busybox httpd passes it on, is a refusal', async (context) => {
  const refusal =
    'HTTP/1.1 200 OK\r\nContent-type: text/html,\n\n' +
    '<HTML><HEAD><meta name="ERROR_RORRE" content="none"></HEAD><BODY BGCOLOR=#FFFFFF TEXT=#000000 LINK=#000000 ' +
    'VLINK=#800080>\n<Center>\n&HANDLER=ERROR Firmware Update In Progress, try again later.\n</Center></BODY></HTML>';
  const address = await listen(context, (client) => client.once('data', () => client.end(refusal)));
  const { events } = await siteJson('discover', address, '--wait', '0');
  assert.equal(events.find(({ event }) => event === 'error')?.kind, 'updating');
});

// A discovery stops the video of the unit that is asked, for nothing if its result is lost.
test('a file that cannot be read or written is named before any unit is asked', async (context) => {
  let asked = 0;
  const address = await listen(context, (client) => {
    asked += 1;
    client.end();
  });
  const none = join(folder, 'none', 'file');
  const table = [
    [['upload', 'csv', none, address], `${none} cannot be read (ENOENT).`],
    [['discover', address, '-o', none], `${none} cannot be written (ENOENT).`],
    [['discover', address, '-o', folder], `${folder} cannot be written (EISDIR).`],
    [['discover', address, address, '-o', now], `${now} cannot be written (EEXIST).`],
  ];
  for (const [words, text] of table) {
    const { status, events } = await siteJson(...words);
    assert.deepEqual([status, events[0].text, asked], [3, text, 0], words.join(' '));
  }
  // A discovery that fails leaves a file as it is, and makes none.
  const before = readFileSync(now, 'utf8');
  for (const path of [now, join(folder, 'new.csv')])
    assert.equal((await site('discover', address, '--wait', '0', '-o', path)).status, 3);
  assert.deepEqual([readFileSync(now, 'utf8'), existsSync(join(folder, 'new.csv'))], [before, false]);
});

// Scripts decide by the status whether to go on.
test('a check ends with 0, 1 for what is held back or doubtful, 2 for faults', async () => {
  const table = [
    ['UNIT.SERIAL,UNIT.MODEL,VW.NAME\nS2,RX610,Hall\n', 0, []],
    ['UNIT.SERIAL,VW.NAME\nS2,"Room 2, left"\n', 0, ['stop nothing-to-send', 'fixed model-filled']], // as it is
    ['UNIT.SERIAL,VW.NAME,STREAM.BIT_RATE\nS2,Hall,5\n', 1, ['held held-encoder', 'fixed model-filled']],
    ['UNIT.SERIAL,UNIT.ID\nS9,X\n', 2, ['stop nothing-to-send', 'out unit-unknown']],
    ['UNIT.SERIAL,COLOUR,VW.NAME\nS2,red,Hall\n', 2, ['out column-unknown', 'fixed model-filled']],
    ['Hall plan,\nUNIT.SERIAL,VW.NAME\nS2,Hall\n', 0, ['fixed titles', 'fixed model-filled']],
    ['SERIAL,VW.NAME\nS2,Hall\n', 2, null],
    ['', 2, null],
  ];
  for (const [text, expected, problems] of table) {
    const { status, events } = await siteJson('check', file('settings.csv', text), '--against', now);
    assert.equal(status, expected, text);
    const listed = events
      .filter(({ event }) => event === 'problem')
      .map(({ level, code }) => `${level} ${code}`);
    if (problems) assert.deepEqual(listed, problems, text);
  }
  const settings = file('settings.csv', 'UNIT.SERIAL,VW.NAME\nS2,Hall\n');
  const { events } = await siteJson('check', settings, '--against', now);
  assert.deepEqual(events.slice(1), [
    {
      event: 'row',
      row: 2,
      serial: 'S2',
      id: 'DEC-2',
      address: '10.0.0.2',
      settings: { 'VW.NAME': 'Hall' },
      old: { 'VW.NAME': 'Room 2, left' },
    },
    { event: 'plan', units: 1, settings: 1, unchanged: 0, moved: [], lost: 0 },
  ]);
  const { out } = await site('check', settings, '--against', now);
  assert.match(
    out,
    /^Put right +2 +UNIT\.MODEL +The model is taken.*\n2 +DEC-2 +10\.0\.0\.2 +VW\.NAME=Hall \(Room 2, left\)\n1 setting for 1 unit\.\n$/m,
  );
});

// Scripts that watch a site look at the status and these events.
test('two discoveries are compared by serial, and a name cannot act on the terminal', async () => {
  const later = [header, encoder.replace('100', '5\u001b[2J'), '10.0.0.3,NEW,RX610,S3,,'].join('\r\n');
  const then = file('then.csv', later);
  const { status, events } = await siteJson('diff', now, then);
  assert.equal(status, 1);
  assert.deepEqual(events, [
    { event: 'missing', serial: 'S2', id: 'DEC-2' },
    { event: 'appeared', serial: 'S3', id: 'NEW' },
    {
      event: 'changed',
      serial: 'S1',
      id: 'ENC-1',
      key: 'STREAM.BIT_RATE',
      from: '100',
      to: '5\u001b[2J',
    },
  ]);
  const { out } = await site('diff', now, then);
  assert.match(out, /ENC-1 +STREAM\.BIT_RATE +100 +5\\u001b\[2J\n/);
  assert.equal((await site('diff', now, now)).status, 0);
  assert.equal((await site('diff', now, join(folder, 'none.csv'))).status, 3);
  assert.equal((await site('diff', now, file('other.csv', 'A,B\r\n'))).status, 3);
});

const rows = ['S1', 'S2', 'S3', 'S4'].map((serial, at) => ({
  number: at + 2,
  serial,
  model: 'RX610',
  id: `DEC-${at + 1}`,
  address: '',
  settings: { 'VW.NAME': 'Hall' },
}));
const head = {
  id: '20261125-120000-0abc',
  url: 'http://unit',
  file: 'f',
  of: '',
  started: '',
  text: '',
  undo: '',
  rows,
};
const statesOf = ({ records }) => records.map(({ state }) => state).join(' ');

// After a crash this file alone says which units may have their new settings.
test('a run that was cut off shows what was sent and what is not known', async () => {
  const begin = { begin: [0, 2], before: 'age' };
  const ok = { row: 0, state: 'ok', reason: '' };
  const table = [
    [[], 'unsent unsent unsent unsent', null],
    [[begin], 'unknown unknown unsent unsent', { from: 0, to: 2, before: 'age' }],
    [[begin, ok], 'ok unknown unsent unsent', { from: 0, to: 2, before: 'age' }],
    [[begin, { end: [0, 2], sent: false }], 'unsent unsent unsent unsent', null], // refused, and asked again
    [
      [begin, ok, { row: 1, state: 'fail', reason: 'refused' }, { end: [0, 2], sent: true }],
      'ok fail unsent unsent',
      null,
    ],
  ];
  for (const [entries, states, open] of table) {
    const run = runOf([head, ...entries]);
    assert.deepEqual([statesOf(run), run.open], [states, open]);
  }
  mkdirSync(join(folder, 'site'));
  const text = [head, begin, ok].map((entry) => JSON.stringify(entry)).join('\n');
  writeFileSync(join(folder, 'site', `${head.id}.jsonl`), `${text}\n{"row":1,"sta`); // the power went
  const { events } = await siteJson('runs', head.id);
  assert.deepEqual(
    events.map(({ serial, state }) => `${serial} ${state}`),
    ['S1 ok', 'S2 unknown', 'S3 unsent', 'S4 unsent'],
  );
  // What is found out later is not lost in the line that the power cut short.
  const journal = continueRun(head.id);
  journal.add({ row: 1, state: 'fail', reason: 'refused' });
  journal.close();
  assert.equal(statesOf(readRun(head.id)), 'ok fail unsent unsent');
  const tally = { ok: 1, fail: 1, skipped: 0, unsent: 2, unknown: 0 };
  const about = { event: 'run', run: head.id, started: '', url: 'http://unit', file: 'f', of: '' };
  writeFileSync(join(folder, 'site', '20261125-130000-0abc.jsonl'), '{"id":"20261125-13'); // before anything was sent
  assert.deepEqual((await siteJson('runs')).events, [{ ...about, ...tally }]);
  assert.equal(readRun().id, head.id);
  assert.equal((await site('runs', '../passwd')).status, 3);
  const none = startSite(['apply', '--retry-failed', '--json'], {
    env: { XDG_STATE_HOME: join(folder, 'none') },
  });
  const { status, events: listed } = await none.ended;
  assert.deepEqual([status, listed[0].text], [3, 'There is no run yet.']);
});

// A person who has said yes to a change is not asked the same again before the next batch.
test('changes that were accepted are no changes any more', async () => {
  const all = rows.map((row) => ({ ...row, was: row.id, old: { 'VW.NAME': 'Room' } }));
  const lines = rows.map(({ serial }) => `${serial},RX610,${serial === 'S1' ? 'NEW' : ''},Hall,\r\n`);
  const text = `UNIT.SERIAL,UNIT.MODEL,UNIT.ID,VW.NAME,\r\n${lines.join('')}`;
  const run = new Run(null, { rows: all, text, seen: [], date: '' }, true);
  // The id that S1 would get is taken now, S2 has another name, S4 is gone.
  const found = ['S1,DEC-1,RX610,Room', 'S2,DEC-2,RX610,Theirs', 'S3,DEC-3,RX610,Room', 'S9,NEW,RX610,Room'];
  const site = readSite(['UNIT.SERIAL,UNIT.ID,UNIT.MODEL,VW.NAME', ...found].join('\r\n'));
  const unit = { wait: 0, readStatic: async () => null, discover: async () => site };
  const changes = await run.compareAgain(unit);
  assert.deepEqual(
    changes.map(({ at, key, code }) => `${at} ${key ?? code}`),
    ['1 VW.NAME', '3 gone', '0 id-taken'],
  );
  run.accept(changes);
  assert.deepEqual(await run.compareAgain(unit), []);
});

// Results of another client’s update would be taken for those of this run.
test('the site log of another update says nothing of a batch', async () => {
  const run = { rows, open: { from: 1, to: 3, before: 'old 3' } };
  const logOf = (count, serial) =>
    ` Starting send_csv_to_devices()...${count} \n  Calling send_device_update(0)... \nCMD=START&UNIT.ID=${serial}&CMD=END {9}\n` +
    ' Inside handle_device_update_reply() 0 \n Inside handle_device_update_reply() Got Reply A: API=FAIL \n';
  const table = [
    [logOf(2, 'S2'), 'fail refused, unsent not-reached'],
    [logOf(2, 'S9'), null],
    [logOf(3, 'S2'), null],
    [null, null],
    ['abc', 'unsent not-reached, unsent not-reached', 'old'], // as it was before: nothing was begun
  ];
  for (const [text, expected, modified = 'new'] of table) {
    const log = text && { text, bytes: Buffer.from(text), modified };
    const records = await readOpenBatch({ readStatic: async () => log }, run);
    assert.equal(
      records && records.map(({ state, reason }) => `${state} ${reason}`).join(', '),
      expected,
      text,
    );
  }
});

// A unit that is sent its settings again restarts for nothing; one that has not saved them loses them.
test('units that report all and have saved it are not sent again', () => {
  const found = readSite(
    `UNIT.SERIAL,VW.NAME\r\n${rows.map(({ serial }) => `${serial},Hall`).join('\r\n')}\r\n`,
  );
  const some = readSite('UNIT.SERIAL,VW.NAME\r\nS1,Hall\r\nS2,Room\r\nS3,Hall\r\n');
  const record = (text) => ({ state: text.split(' ')[0], reason: text.split(' ')[1] ?? '' });
  const table = [
    ['unknown,unknown,unknown,unsent', found, '0,1,3'], // the last that took its settings may not have saved them
    ['unknown,unknown,unknown,unsent', some, '0'],
    ['ok,fail no-answer,fail no-save,fail refused', found, ''],
    ['self,skipped,fail no-reboot,fail reboot-not-sent', found, '2,3'],
  ];
  for (const [states, discovered, expected] of table) {
    const run = { rows, records: states.split(',').map(record) };
    assert.equal(settledPlaces(run, discovered).join(), expected, states);
  }
  const cells = compareSettings(rows, readSite('UNIT.SERIAL,VW.NAME\r\ns1,Hall\r\nS2,Room\r\nS3,\r\n'));
  assert.deepEqual(
    cells.map(({ state }) => state),
    ['same', 'differs', 'unreported', 'missing'],
  );
});

test('man page and completion name what the program takes, the document every event', () => {
  const root = new URL('../../', import.meta.url);
  const read = (path) => readFileSync(new URL(path, root), 'utf8');
  const page = read('tools/site/site.1').replaceAll('\\-', '-');
  const optionsIn = (words) => new Set(words.match(/--[a-z][a-z-]*/g));
  const taken = [...Object.keys(options), 'help', 'version'].map((name) => `--${name}`);
  assert.deepEqual(optionsIn(page), new Set(taken));
  for (const name of Object.keys(commands)) assert.ok(page.includes(`fBsite ${name}`), name);
  const script =
    'source tools/site/site.bash; COMP_WORDS=("$0" "$@") COMP_CWORD=$#; _site; echo "${COMPREPLY[*]}"';
  const complete = (...words) =>
    execFileSync('bash', ['-c', script, 'site', ...words], { cwd: root, encoding: 'utf8' }).trim();
  assert.deepEqual(complete('').split(' ').sort(), ['--help', '--version', ...Object.keys(commands)].sort());
  for (const [name, { words, options: its }] of Object.entries(commands)) {
    assert.equal(complete(name, '--'), its.map((each) => `--${each}`).join(' '));
    if (words) assert.equal(complete(name, ''), words.join(' '));
  }
  const sources = readdirSync(new URL('tools/site/src', root));
  const code = sources.map((name) => read(`tools/site/src/${name}`)).join('');
  const text = read('docs/site.md');
  for (const [, name] of code.matchAll(/\bevent\('([a-z-]+)'/g))
    assert.ok(text.includes(`\`${name}\``), name);
});
