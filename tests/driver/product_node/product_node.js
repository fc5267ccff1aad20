// product_node.js SERVER LIBRARY MESSAGES_DIR: node's odbc package (as node
// applications use it: async/await, odbc.connect, connection.query,
// createStatement/prepare/bind/execute, tables/columns, transactions)
// through unixODBC and the product library, against ferrow-hs2-server run
// here as a child at a free port, with ODBC files and a HOME of its own.
//
// Connects by DSN, by connection string and through a pool; tables() and
// columns() with null and empty arguments and names in another case; a
// prepared INSERT of every type the package binds (null, BigInt, integral
// and fractional numbers, booleans, Buffers and ArrayBuffers, text), the rows
// read back cell by cell as the JavaScript values the package makes; results
// of 100,000 rows, whole and through cursors; server and conversion errors
// with their SQLSTATEs in error.odbcErrors; transactions as the package
// drives them.
'use strict';

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');
const test = require('node:test');

const [SERVER, LIBRARY, MESSAGES] = process.argv.slice(2);
const DRIVER_NAME = 'Ferrow Product';
const DSN = 'FerrowNode';
const ROWS = 100000;
// A recursive query the test server's engine runs: 1, 2, ... n.
const COUNTING = `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${ROWS}) ` +
  "SELECT i, 'row ' || i AS t FROM n";
// The package reads a VARCHAR column into a buffer of four bytes for each
// character of the column size the driver describes (255 for STRING unless
// DefaultStringColumnLength says otherwise) and ignores the driver's
// truncation warning (01004): a longer text arrives cut, silently, and cut
// within a character where the driver filled the buffer to its last byte.
// The client's limit: its users set the length their data needs, as the DSN
// does. The connections by string keep the default, so that the cursors over
// many rows bind small buffers.
const LONGEST_STRING = 100000;

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'ferrow-node-'));
let server = null;
let port = 0;

function writeConfiguration() {
  fs.writeFileSync(path.join(work, 'odbcinst.ini'), `[${DRIVER_NAME}]\nDriver=${LIBRARY}\n`);
  fs.writeFileSync(path.join(work, 'odbc.ini'),
    `[${DSN}]\nDriver=${DRIVER_NAME}\nHost=127.0.0.1\nPort=${port}\nAuthMech=0\nThriftTransport=0\n` +
    `DefaultStringColumnLength=${LONGEST_STRING}\n`);
  fs.writeFileSync(path.join(work, 'tavro.ferrowodbc.ini'),
    `[Driver]\nERRORMESSAGESPATH=${MESSAGES}\nLogLevel=0\nLogPath=${work}/\n`);
  fs.mkdirSync(path.join(work, 'home'));
  // Read by unixODBC and the driver when the first handle is made.
  Object.assign(process.env, {
    ODBCSYSINI: work,
    ODBCINI: path.join(work, 'odbc.ini'),
    TAVROFERROWINI: path.join(work, 'tavro.ferrowodbc.ini'),
    HOME: path.join(work, 'home'),
  });
}

function startServer() {
  return new Promise((resolve, reject) => {
    server = spawn(SERVER, ['--port', '0', '--no-sasl'], { stdio: ['ignore', 'pipe', 'inherit'] });
    server.on('error', reject);
    readline.createInterface({ input: server.stdout }).once('line', (line) => resolve(Number(line)));
  });
}

// The odbc package, loaded once the configuration is in place.
let odbc = null;

function connectionString(keys = '') {
  return `DRIVER={${DRIVER_NAME}};Host=127.0.0.1;Port=${port};AuthMech=0;ThriftTransport=0${keys}`;
}

function connect(keys = '') {
  return odbc.connect(connectionString(keys));
}

function connectByDsn(keys = '') {
  return odbc.connect(`DSN=${DSN}${keys}`);
}

async function withConnection(keys, body, open = connect) {
  const connection = await open(keys);
  try {
    return await body(connection);
  } finally {
    await connection.close();
  }
}

// The error a promise rejects with; fails when it resolves.
async function rejection(promise) {
  try {
    await promise;
  } catch (error) {
    return error;
  }
  assert.fail('the call succeeded');
}

function states(error) {
  return (error.odbcErrors || []).map((e) => e.state);
}

// Non-ASCII in the Latin, Cyrillic and CJK ranges and beyond the BMP (four
// bytes in UTF-8, a surrogate pair in JavaScript's strings). Lengths count
// characters (code points), as the server does.
const PIECE = 'é€ж語𝄞';
function textOf(length) {
  return Array.from(PIECE.repeat(Math.ceil(length / Array.from(PIECE).length))).slice(0, length).join('');
}
const TEXTS = ['', 'ü', textOf(300), textOf(100000)];

const NAMES = ['id', 'c_bool', 'c_tiny', 'c_small', 'c_int', 'c_big', 'c_double', 'c_decimal', 'c_text', 'c_date',
  'c_timestamp', 'c_binary'];
const TABLE = 'CREATE TABLE node_values (id INT, c_bool BOOLEAN, c_tiny TINYINT, c_small SMALLINT, c_int INT, ' +
  'c_big BIGINT, c_double DOUBLE, c_decimal DECIMAL(28,6), c_text STRING, c_date DATE, c_timestamp TIMESTAMP, ' +
  'c_binary BINARY)';
const INSERT = `INSERT INTO node_values VALUES (${NAMES.map(() => '?').join(', ')})`;
// The package binds a BigInt as a 64-bit integer, a number as a 64-bit
// integer when it is integral and as a double otherwise, a boolean as a bit,
// a Buffer or ArrayBuffer as binary, a string as UTF-8 text and null as NULL.
// A number past 2**53 is no longer exact in JavaScript itself: 64-bit values
// go as BigInt. Decimals, dates and timestamps go as their text; the
// package has no binding for a Date (see the case below).
const INSERTED = [
  [1, true, -128, -32768, -2147483648, -9223372036854775808n, 1.5, '-1234567890123456789012.345678', TEXTS[0],
    '2024-02-29', '2024-02-29 12:34:56.123456', Buffer.from([0, 1, 127, 128, 255])],
  [2, false, 127, 32767, 2147483647, 9223372036854775807n, -2.5e-300, '1234567890123456789012.345678', TEXTS[1],
    '1970-01-01', '1999-12-31 23:59:59', Buffer.alloc(0)],
  [3, true, 0, 1, 2, 4294967296n, 0.1, '0.000001', TEXTS[2], '0001-01-01', '2038-01-19 03:14:08.5',
    new Uint8Array([7, 8, 9]).buffer],
  [4, false, 1, 2, 3, -4294967297n, 1.7976931348623157e308, '9999999999999999999999.999999', TEXTS[3],
    '9999-12-31', '1900-03-01 00:00:00.000001', Buffer.alloc(1000, 0xab)],
  // Last: the package keeps the parameters of a prepared statement from one
  // bind to the next and sets the length word only for text and binary
  // values, so a number, BigInt or boolean bound after a NULL on the same
  // statement still goes as NULL. The client's fault.
  [5, ...NAMES.slice(1).map(() => null)],
];
// Bound through connection.query with the package's other forms of the same
// types: the BIGINT as a number (exact up to 2**53 - 1), an integral number
// into the DOUBLE column (it goes as an integer), the decimal as a number
// (it goes as a double).
const QUERIED = [6, true, 5, 6, 7, Number.MAX_SAFE_INTEGER, 2, 0.25, 'Ω', '2000-02-29', '2000-02-29 00:00:00', null];
// Where the value read back differs from the value bound: a timestamp's
// fraction comes to the column's six digits.
const READ_AS = { 3: { c_timestamp: '2038-01-19 03:14:08.500000' } };
// The decimals bound as text, as the server holds them.
const DECIMAL_TEXTS = INSERTED.map((row) => [row[0], row[7]]);

test.before(async () => {
  port = await startServer();
  writeConfiguration();
  odbc = require('odbc');
  await withConnection('', (connection) => connection.query(TABLE));
});

test.after(async () => {
  try {
    if (odbc && server) {
      await withConnection('', (connection) => connection.query('DROP TABLE node_values'));
    }
  } finally {
    if (server) {
      server.kill();
    }
    fs.rmSync(work, { recursive: true, force: true });
  }
});

// The process's peak resident size since the last reset, and the reset:
// writing 5 to clear_refs sets the peak to the current size.
function statusBytes(field) {
  const match = fs.readFileSync('/proc/self/status', 'utf8').match(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm'));
  return Number(match[1]) * 1024;
}
function resetPeak() {
  fs.writeFileSync('/proc/self/clear_refs', '5\n');
}

// The package has no array of parameters (it binds one value per marker
// and executes once): its users run the INSERT once per row. They do it
// through connection.query: statement.bind stores each value in a buffer of
// its own and never frees the one it replaces (odbc 2.6.0's
// StoreBindValues), so 10,000 binds on one statement keep every row, 70 MB
// here, with Debian's SQLite ODBC driver as with this one, until the
// statement is closed. The client's leak; the driver frees each execution's
// values. First, before other cases leave memory freed and kept for reuse,
// which would hide a peak.
const BULK_ROWS = 10000;
test(`an INSERT run for ${BULK_ROWS} rows of texts up to 100,000 characters`, () =>
  withConnection('', async (connection) => {
    // Every 50th row 100,000 characters (four-byte ones among them), the
    // rest up to 1,000: about 70 MB of UTF-8. Each a slice of one, which V8
    // keeps as a view of it: the live heap stays small beside what the
    // driver is handed (the five characters take 1, 1, 1, 1 and 2 UTF-16
    // units).
    const lengths = Array.from({ length: BULK_ROWS }, (_, k) => ((k + 1) % 50 === 0 ? 100000 : ((k + 1) * 37) % 1001));
    const longest = textOf(100000);
    const texts = lengths.map((length) => longest.slice(0, 6 * Math.floor(length / 5) + (length % 5)));
    const dataBytes = texts.reduce((sum, text) => sum + Buffer.byteLength(text), 0);
    await connection.query('CREATE TABLE node_bulk (id INT, c_text STRING)');
    // V8 collects the garbage of each call (the package's objects and
    // copies of the values) only when its heap has grown: the test collects
    // it every 500 rows (node runs with --expose-gc), so that the peak
    // measures what the addon and the driver hold.
    assert.equal(typeof global.gc, 'function', 'node runs with --expose-gc');
    global.gc();
    const before = statusBytes('VmRSS');
    resetPeak();
    for (let k = 0; k < BULK_ROWS; ++k) {
      await connection.query('INSERT INTO node_bulk VALUES (?, ?)', [k + 1, texts[k]]);
      if (k % 500 === 499) {
        global.gc();
      }
    }
    const growth = statusBytes('VmHWM') - before;
    console.log(`# ${(dataBytes / 1e6).toFixed(1)} MB of text, peak growth ${(growth / 1e6).toFixed(1)} MB`);
    // Client and driver hold a row at a time: the peak grows by much less
    // than the data (a copy of every row kept would pass it).
    assert.ok(growth < dataBytes / 4, `peak growth ${growth} for ${dataBytes} bytes of text`);
    const back = await connection.query('SELECT id, length(c_text) AS n FROM node_bulk ORDER BY id');
    assert.deepEqual(back.map((row) => row.id), lengths.map((_, k) => k + 1), 'every row, in order');
    assert.deepEqual(back.map((row) => row.n), lengths, "each text's length as the server counts it");
    const read = await connection.query('SELECT id, c_text FROM node_bulk ORDER BY id');
    assert.equal(read.filter((row) => row.c_text === texts[row.id - 1]).length, BULK_ROWS, 'each text read back equal');
    await connection.query('DROP TABLE node_bulk');
  }, connectByDsn));

test('a query answers its rows', () => withConnection('', async (connection) => {
  const rows = await connection.query('SELECT c_int, c_string FROM all_types WHERE c_int IS NOT NULL');
  assert.deepEqual(Array.from(rows), [{ c_int: 2147483647, c_string: 'Spark text' }]);
}));

test('a query with parameters answers the rows they select', () => withConnection('', async (connection) => {
  const rows = await connection.query('SELECT c_string FROM all_types WHERE c_int = ? AND c_smallint = ?',
    [2147483647, -32768]);
  assert.deepEqual(Array.from(rows), [{ c_string: 'Spark text' }]);
  assert.deepEqual(Array.from(await connection.query('SELECT c_string FROM all_types WHERE c_int = ?', [5])), []);
}));

test('connect by DSN, by connection string, by options and through a pool', async () => {
  const seed = 'SELECT c_int, c_string FROM all_types WHERE c_int IS NOT NULL';
  const opened = [await connectByDsn(), await connect(),
    await odbc.connect({ connectionString: connectionString(), connectionTimeout: 30, loginTimeout: 30 })];
  for (const connection of opened) {
    try {
      assert.deepEqual(Array.from(await connection.query(seed)), [{ c_int: 2147483647, c_string: 'Spark text' }]);
      assert.equal(connection.connected, true);
    } finally {
      await connection.close();
    }
  }
  const pool = await odbc.pool({ connectionString: `DSN=${DSN}`, initialSize: 2 });
  try {
    assert.deepEqual(Array.from(await pool.query(seed)), [{ c_int: 2147483647, c_string: 'Spark text' }]);
  } finally {
    await pool.close();
  }
  const refused = await rejection(odbc.connect('DSN=NoSuchDsn'));
  assert.deepEqual(states(refused), ['IM002'], "the driver manager's SQLSTATE");
});

function tableNames(tables) {
  return tables.map((t) => [t.TABLE_NAME, t.TABLE_TYPE]);
}

test('tables() with null, empty and other-case arguments', () => withConnection('', async (connection) => {
  assert.deepEqual(tableNames(await connection.tables(null, null, 'all_types', null)), [['all_types', 'TABLE']]);
  const everything = await connection.tables(null, null, null, null);
  for (const name of ['all_types', 'node_values']) {
    assert.ok(everything.some((t) => t.TABLE_NAME === name && t.TABLE_SCHEM === 'default'), `${name} listed`);
  }
  assert.deepEqual(tableNames(await connection.tables(null, null, 'all_types', 'TABLE')), [['all_types', 'TABLE']]);
  assert.deepEqual(tableNames(await connection.tables(null, null, 'all_types', 'VIEW')), []);
  assert.deepEqual(tableNames(await connection.tables(null, null, 'all%', null)), [['all_types', 'TABLE']]);
  // Spark's names are case-insensitive and stored in lower case.
  assert.deepEqual(tableNames(await connection.tables(null, null, 'ALL_TYPES', null)), [['all_types', 'TABLE']]);
  assert.deepEqual(tableNames(await connection.tables(null, 'DEFAULT', 'Node_Values', null)),
    [['node_values', 'TABLE']]);
  // An empty schema or catalog is "of no schema" or "of no catalog": none
  // here; empty arguments throughout name nothing.
  assert.deepEqual(tableNames(await connection.tables(null, '', 'all_types', null)), []);
  assert.deepEqual(tableNames(await connection.tables('', null, 'all_types', null)), []);
  assert.deepEqual(tableNames(await connection.tables('', '', '', '')), []);
  // The lists of catalogs, schemas and table types.
  assert.deepEqual((await connection.tables('%', '', '', '')).map((t) => t.TABLE_CAT), ['SPARK']);
  const schemas = (await connection.tables('', '%', '', '')).map((t) => t.TABLE_SCHEM);
  assert.ok(schemas.includes('default'), `the schemas hold default: ${schemas}`);
  const types = (await connection.tables('', '', '', '%')).map((t) => t.TABLE_TYPE);
  assert.ok(types.includes('TABLE') && types.includes('VIEW'), `the table types: ${types}`);
}));

test('columns() types each column as the query over the table does', () => withConnection('', async (connection) => {
  const columns = await connection.columns(null, null, 'all_types', null);
  const result = await connection.query('SELECT * FROM all_types');
  assert.equal(result.columns.length, 21);
  assert.deepEqual(columns.map((c) => [c.COLUMN_NAME, c.DATA_TYPE]),
    result.columns.map((c) => [c.name, c.dataType]));
  // The interval columns among them, typed as intervals by both.
  assert.deepEqual(columns.filter((c) => c.COLUMN_NAME.startsWith('c_interval')).map((c) => c.DATA_TYPE), [107, 110]);
}));

test('columns() with null, empty and other-case arguments', () => withConnection('', async (connection) => {
  const columns = await connection.columns(null, null, 'node_values', null);
  assert.deepEqual(columns.map((c) => c.COLUMN_NAME), NAMES);
  assert.deepEqual(columns.map((c) => c.ORDINAL_POSITION), NAMES.map((_, k) => k + 1));
  assert.deepEqual(columns.map((c) => c.DATA_TYPE), [odbc.SQL_INTEGER, odbc.SQL_BIT, odbc.SQL_TINYINT,
    odbc.SQL_SMALLINT, odbc.SQL_INTEGER, odbc.SQL_BIGINT, odbc.SQL_DOUBLE, odbc.SQL_DECIMAL, odbc.SQL_VARCHAR,
    odbc.SQL_TYPE_DATE, odbc.SQL_TYPE_TIMESTAMP, odbc.SQL_VARBINARY]);
  const decimal = columns.find((c) => c.COLUMN_NAME === 'c_decimal');
  assert.deepEqual([decimal.TYPE_NAME, decimal.COLUMN_SIZE, decimal.DECIMAL_DIGITS], ['DECIMAL', 28, 6]);
  assert.equal(columns.find((c) => c.COLUMN_NAME === 'c_text').TYPE_NAME, 'STRING');
  assert.deepEqual((await connection.columns(null, 'DEFAULT', 'NODE_VALUES', null)).map((c) => c.COLUMN_NAME), NAMES);
  assert.deepEqual(Array.from(await connection.columns(null, '', 'node_values', null)), []);
  assert.deepEqual(Array.from(await connection.columns(null, null, 'no_such_table', null)), []);
  // The package keeps columns()'s fourth argument where a table type goes
  // and passes no column name to SQLColumns: every column is listed, in
  // whatever case the name is given. The client's fault.
  assert.deepEqual((await connection.columns(null, null, 'node_values', 'C_INT')).map((c) => c.COLUMN_NAME), NAMES);
}));

test('a prepared INSERT of every type the package binds', () => withConnection('', async (connection) => {
  const statement = await connection.createStatement();
  try {
    await statement.prepare(INSERT);
    for (const row of INSERTED) {
      await statement.bind(row);
      const result = await statement.execute();
      // The server reports no count of rows changed.
      assert.equal(result.count, -1, `row ${row[0]}`);
      assert.deepEqual(result.columns, []);
    }
  } finally {
    await statement.close();
  }
  await connection.query(INSERT, QUERIED);
}, connectByDsn));

// The package binds each marker as SQLDescribeParam describes it: a marker
// selected into a column is described as that column, text for a STRING.
test('an INSERT ... SELECT of markers stores each value in the column it fills', () =>
  withConnection('', async (connection) => {
    await connection.query('DROP TABLE IF EXISTS node_listed');
    await connection.query('CREATE TABLE node_listed (a STRING, b STRING, n INT)');
    try {
      await connection.query('INSERT INTO node_listed (b, a, n) SELECT ?, ?, ?', ['b1', 'a1', 1]);
      const statement = await connection.createStatement();
      try {
        await statement.prepare('INSERT INTO node_listed (n, a) SELECT ?, ?');
        await statement.bind([2, 'a2']);
        await statement.execute();
      } finally {
        await statement.close();
      }
      // Below the select list: the arms of a UNION, a derived table,
      // GREATEST and LEAST of markers only.
      const expected = [['a1', 'b1', 1], ['a2', null, 2]];
      let n = 3;
      for (const form of ['SELECT ?, ?, ? UNION ALL SELECT ?, ?, ?',
        'SELECT GREATEST(?, NULL), LEAST(?, NULL), ? UNION ALL SELECT ?, ?, ?',
        'SELECT ? AS x, ? AS y, ? AS z UNION SELECT ?, ?, ?',
        'SELECT * FROM (SELECT ? AS x, ? AS y, ? AS z) d',
        'SELECT d.x, d.y, d.z FROM (SELECT ? AS x, ? AS y, ? AS z UNION ALL SELECT ?, ?, ?) d']) {
        const values = [];
        for (let set = 0; set < (form.match(/\?/g).length / 3); ++set, ++n) {
          values.push(`b${n}`, `a${n}`, n);
          expected.push([`a${n}`, `b${n}`, n]);
        }
        await connection.query(`INSERT INTO node_listed (b, a, n) ${form}`, values);
      }
      const rows = await connection.query('SELECT a, b, n FROM node_listed ORDER BY n');
      assert.deepEqual(rows.map((row) => [row.a, row.b, row.n]), expected);
    } finally {
      await connection.query('DROP TABLE IF EXISTS node_listed');
    }
  }));

// What the package makes of each column, and the value expected in it.
function expectCell(name, got, want, label) {
  if (want === null) {
    assert.equal(got, null, label);
    return;
  }
  switch (name) {
    case 'c_big':
      // A BIGINT arrives as a BigInt, exact.
      assert.equal(typeof got, 'bigint', label);
      assert.equal(got, BigInt(want), label);
      break;
    case 'c_bool':
      // The package reads a bit as its text.
      assert.equal(got, want ? '1' : '0', label);
      break;
    case 'c_decimal':
      // The package reads a DECIMAL as text into a buffer of its precision
      // plus 2 (no room for both a sign and a point: the last digit of row
      // 1 is cut, 01S07) and then makes a number of it with atof: the
      // client's limit. The digits the driver sent are checked through the
      // server's text of them (below).
      assert.equal(typeof got, 'number', label);
      assert.equal(got, Number(want), label);
      break;
    case 'c_text':
      assert.equal(typeof got, 'string', label);
      assert.equal(Array.from(got).length, Array.from(want).length, `${label} length`);
      assert.ok(got === want, `${label} equal`);
      break;
    case 'c_binary':
      assert.ok(got instanceof ArrayBuffer, label);
      assert.deepEqual(Buffer.from(got), Buffer.from(want), label);
      break;
    case 'c_date':
    case 'c_timestamp':
      // Dates and timestamps arrive as their text.
      assert.equal(typeof got, 'string', label);
      assert.equal(got, want, label);
      break;
    default:
      assert.equal(typeof got, 'number', label);
      assert.equal(got, want, label);
  }
}

test('the rows read back cell by cell', () => withConnection('', async (connection) => {
  const result = await connection.query('SELECT * FROM node_values ORDER BY id');
  assert.deepEqual(result.columns.map((c) => [c.name, c.dataType]), NAMES.map((name, k) => [name,
    [odbc.SQL_INTEGER, odbc.SQL_BIT, odbc.SQL_TINYINT, odbc.SQL_SMALLINT, odbc.SQL_INTEGER, odbc.SQL_BIGINT,
      odbc.SQL_DOUBLE, odbc.SQL_DECIMAL, odbc.SQL_VARCHAR, odbc.SQL_TYPE_DATE, odbc.SQL_TYPE_TIMESTAMP,
      odbc.SQL_VARBINARY][k]]));
  const expected = [...INSERTED, QUERIED];
  assert.equal(result.length, expected.length, 'as many rows as inserted');
  result.forEach((row, r) => {
    const want = expected[r];
    assert.deepEqual(Object.keys(row), NAMES);
    NAMES.forEach((name, c) => {
      const wanted = READ_AS[want[0]]?.[name] ?? want[c];
      expectCell(name, row[name], wanted, `row ${want[0]} ${name}`);
    });
  });
  const decimals = await connection.query(
    'SELECT id, CAST(c_decimal AS STRING) AS d FROM node_values WHERE id <= 5 ORDER BY id');
  assert.deepEqual(decimals.map((row) => [row.id, row.d]), DECIMAL_TEXTS);
  // The server counts characters: the text went as UTF-8, whole.
  const lengths = await connection.query('SELECT id, length(c_text) AS n FROM node_values WHERE id <= 4 ORDER BY id');
  assert.deepEqual(lengths.map((row) => row.n), TEXTS.map((t) => Array.from(t).length));
}, connectByDsn));

test('a parameter selects the long text, and a long text made by the server reads whole', () =>
  withConnection('', async (connection) => {
    const rows = await connection.query('SELECT id FROM node_values WHERE c_text = ?', [TEXTS[3]]);
    assert.deepEqual(Array.from(rows), [{ id: 4 }]);
    const made = await connection.query("SELECT repeat('é€ж語𝄞', 20000) AS t");
    assert.ok(made[0].t === PIECE.repeat(20000));
  }, connectByDsn));

test('a JavaScript Date is not bound by the package; a timestamp text must be ODBC\'s', () =>
  withConnection('', async (connection) => {
    // The package has no case for an object: the parameter goes with no C
    // type, and the driver manager refuses it. The client's limit.
    const statement = await connection.createStatement();
    try {
      await statement.prepare('INSERT INTO node_values (id, c_timestamp) VALUES (?, ?)');
      const unbound = await rejection(statement.bind([7, new Date(Date.UTC(2020, 0, 2, 3, 4, 5))]));
      assert.deepEqual(states(unbound), ['HY003']);
    } finally {
      await statement.close();
    }
    // An ISO text with its T and zone is no ODBC timestamp: refused as an
    // invalid cast, nothing written.
    const iso = await rejection(connection.query('INSERT INTO node_values (id, c_timestamp) VALUES (?, ?)',
      [7, new Date(Date.UTC(2020, 0, 2, 3, 4, 5)).toISOString()]));
    assert.deepEqual(states(iso), ['22018']);
    const rows = await connection.query('SELECT COUNT(*) AS n FROM node_values WHERE id = 7');
    assert.equal(rows[0].n, 0n);
  }));

test(`a query of ${ROWS} rows answers them whole and in order`, () => withConnection('', async (connection) => {
  const rows = await connection.query(COUNTING);
  assert.equal(rows.length, ROWS);
  let inOrder = true;
  rows.forEach((row, k) => {
    inOrder &&= row.i === k + 1 && row.t === `row ${k + 1}`;
  });
  assert.ok(inOrder, 'each row in its place');
}));

for (const fetchSize of [1, 1000]) {
  test(`a cursor fetching ${fetchSize} at a time reads all ${ROWS} rows in order`, () =>
    withConnection(';UseNativeQuery=1', async (connection) => {
      const cursor = await connection.query(COUNTING, { cursor: true, fetchSize });
      const seen = [];
      let inOrder = true;
      try {
        while (!cursor.noData) {
          const rows = await cursor.fetch();
          assert.ok(rows.length <= fetchSize, `${rows.length} rows in one fetch`);
          for (const row of rows) {
            seen.push(row.i);
            inOrder &&= row.t === `row ${row.i}`;
          }
        }
      } finally {
        await cursor.close();
      }
      assert.equal(seen.length, ROWS);
      assert.ok(inOrder, 'each text with its number');
      assert.ok(seen.every((i, k) => i === k + 1), 'in order');
    }));
}

test('a prepared statement executed with a cursor', () => withConnection('', async (connection) => {
  const statement = await connection.createStatement();
  try {
    await statement.prepare('SELECT id, c_big FROM node_values WHERE id < ? ORDER BY id');
    await statement.bind([3]);
    const cursor = await statement.execute({ fetchSize: 1 });
    const rows = [];
    while (!cursor.noData) {
      rows.push(...await cursor.fetch());
    }
    await cursor.close();
    assert.deepEqual(rows.map((row) => [row.id, row.c_big]), [[1, INSERTED[0][5]], [2, INSERTED[1][5]]]);
  } finally {
    await statement.close();
  }
}));

test('errors carry their SQLSTATE in odbcErrors', () => withConnection('', async (connection) => {
  const missing = await rejection(connection.query('SELECT * FROM no_such_table'));
  assert.deepEqual(states(missing), ['42P01']);
  assert.match(missing.odbcErrors[0].message, /no_such_table/);
  // At prepare, too: the driver prepares the statement at the server.
  const statement = await connection.createStatement();
  try {
    const prepared = await rejection(statement.prepare('SELECT * FROM no_such_table'));
    assert.deepEqual(states(prepared), ['42P01']);
  } finally {
    await statement.close();
  }
  // A syntax error: the driver's own parse and the server's, each its state.
  const syntax = await rejection(connection.query('SELEC 1'));
  assert.ok(states(syntax).length > 0 && states(syntax).every((s) => s.startsWith('42')), `${states(syntax)}`);
  assert.ok(states(syntax).includes('42601'), `the server's state among ${states(syntax)}`);
  // A number the INT marker cannot hold, and text that is no number.
  const tooLarge = await rejection(connection.query('INSERT INTO node_values (id, c_int) VALUES (?, ?)',
    [8, 2147483648]));
  assert.deepEqual(states(tooLarge), ['22003']);
  const notANumber = await rejection(connection.query('INSERT INTO node_values (id, c_int) VALUES (?, ?)',
    [8, 'twelve']));
  assert.deepEqual(states(notANumber), ['22018']);
  // The connection stays usable, and nothing was written.
  assert.deepEqual(Array.from(await connection.query('SELECT COUNT(*) AS n FROM node_values WHERE id = 8')),
    [{ n: 0n }]);
}));

test('transactions as the package drives them', async () => {
  await withConnection('', async (connection) => {
    // The server has no transactions: beginTransaction turns autocommit off,
    // which the driver refuses with HYC00; autocommit stays on.
    assert.equal(connection.autocommit, true);
    const refused = await rejection(connection.beginTransaction());
    assert.deepEqual(states(refused), ['HYC00']);
    assert.match(refused.odbcErrors[0].message, /Transactions are not supported/);
    assert.equal(connection.autocommit, true);
    // The driver offers no isolation level (SQL_TXN_ISOLATION_OPTION is
    // 0): the package refuses every one itself.
    await rejection(connection.setIsolationLevel(odbc.SQL_TRANSACTION_READ_COMMITTED));
    // A commit and a rollback in autocommit mode succeed and end nothing.
    await connection.query('INSERT INTO node_values (id) VALUES (9)');
    await connection.commit();
    await connection.rollback();
    assert.equal(connection.autocommit, true);
    assert.deepEqual(Array.from(await connection.query('SELECT COUNT(*) AS n FROM node_values WHERE id = 9')),
      [{ n: 1n }]);
  });
  // With IgnoreTransactions such a client goes on: autocommit stays on
  // (the package reads it back so), and a rollback undoes nothing.
  await withConnection(';IgnoreTransactions=1', async (connection) => {
    await connection.beginTransaction();
    assert.equal(connection.autocommit, true);
    await connection.query('INSERT INTO node_values (id) VALUES (10)');
    await connection.rollback();
    await connection.beginTransaction();
    await connection.query('INSERT INTO node_values (id) VALUES (11)');
    await connection.commit();
    assert.deepEqual(
      Array.from(await connection.query('SELECT id FROM node_values WHERE id IN (10, 11) ORDER BY id')),
      [{ id: 10 }, { id: 11 }]);
  });
});
