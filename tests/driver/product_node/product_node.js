// product_node.js SERVER LIBRARY MESSAGES_DIR: node's odbc package (as node
// applications use it) through unixODBC and the product library, against
// ferrow-hs2-server run here as a child at a free port. A query, a query with
// parameters, tables(), columns() of the table of every type (whose types
// must be the ones its query reports), and cursors that fetch 1 and 1000 rows
// at a time reading a result of 10,000 rows whole and in order.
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
const ROWS = 10000;
// A recursive query the test server's engine runs: 1, 2, ... n.
const COUNTING = `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${ROWS}) ` +
  "SELECT i, 'row ' || i AS t FROM n";

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'ferrow-node-'));
let server = null;
let port = 0;

function writeConfiguration() {
  fs.writeFileSync(path.join(work, 'odbcinst.ini'), `[${DRIVER_NAME}]\nDriver=${LIBRARY}\n`);
  fs.writeFileSync(path.join(work, 'odbc.ini'), '');
  fs.writeFileSync(path.join(work, 'tavro.ferrowodbc.ini'),
    `[Driver]\nERRORMESSAGESPATH=${MESSAGES}\nLogLevel=0\nLogPath=${work}/\n`);
  // Read by unixODBC and the driver when the first handle is made.
  Object.assign(process.env, {
    ODBCSYSINI: work,
    ODBCINI: path.join(work, 'odbc.ini'),
    TAVROFERROWINI: path.join(work, 'tavro.ferrowodbc.ini'),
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

function connect(keys = '') {
  return odbc.connect(`DRIVER={${DRIVER_NAME}};Host=127.0.0.1;Port=${port};AuthMech=0;ThriftTransport=0${keys}`);
}

async function withConnection(keys, body) {
  const connection = await connect(keys);
  try {
    return await body(connection);
  } finally {
    await connection.close();
  }
}

test.before(async () => {
  writeConfiguration();
  port = await startServer();
  odbc = require('odbc');
});

test.after(() => {
  if (server) {
    server.kill();
  }
  fs.rmSync(work, { recursive: true, force: true });
});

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

test('tables() lists the table of every type', () => withConnection('', async (connection) => {
  const tables = await connection.tables(null, null, 'all_types', null);
  assert.deepEqual(tables.map((t) => [t.TABLE_NAME, t.TABLE_TYPE]), [['all_types', 'TABLE']]);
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

for (const fetchSize of [1, 1000]) {
  test(`a cursor fetching ${fetchSize} at a time reads all ${ROWS} rows in order`, () =>
    withConnection(';UseNativeQuery=1', async (connection) => {
      const cursor = await connection.query(COUNTING, { cursor: true, fetchSize });
      const seen = [];
      try {
        while (!cursor.noData) {
          const rows = await cursor.fetch();
          assert.ok(rows.length <= fetchSize, `${rows.length} rows in one fetch`);
          for (const row of rows) {
            seen.push(row.i);
            assert.equal(row.t, `row ${row.i}`);
          }
        }
      } finally {
        await cursor.close();
      }
      assert.equal(seen.length, ROWS);
      assert.deepEqual(seen, Array.from({ length: ROWS }, (_, k) => k + 1));
    }));
}
