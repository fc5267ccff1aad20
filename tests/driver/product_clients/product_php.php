<?php
// product_php.php SERVER LIBRARY MESSAGES_DIR: PHP's odbc extension (as PHP
// applications use it) through unixODBC and the product library, against
// ferrow-hs2-server run here as a child at a free port, with ODBC files and a
// HOME of its own.
//
// Connects by DSN and by connection string; odbc_tables and odbc_columns with
// null and empty arguments and names in another case; a prepared INSERT with
// parameters of every type (odbc_execute binds each as text, typed and sized
// by SQLDescribeParam); the rows read back cell by cell; a result of 100,000
// rows; a server error's SQLSTATE; autocommit as odbc_autocommit drives it.

[, $SERVER, $LIBRARY, $MESSAGES] = $argv;
const DRIVER = 'Ferrow Product';
const DSN = 'FerrowPhp';
const ROWS = 100000;
const COUNTING = 'WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ' . ROWS . ') '
    . "SELECT i, 'row ' || i AS t FROM n";
// odbc binds a text column with room for the length the driver reports (255
// for STRING by default): PHP's users set the length their data needs.
const STRING_LENGTH = 400000;

$passed = 0;
$failed = 0;

function check(bool $condition, string $label, $detail = null): void
{
    global $passed, $failed;
    if ($condition) {
        ++$passed;
        echo "ok - $label\n";
    } else {
        ++$failed;
        echo "FAILED - $label" . ($detail === null ? '' : ': ' . var_export($detail, true)) . "\n";
    }
}

function same($got, $want, string $label): void
{
    check($got === $want, $label, ['got' => $got, 'want' => $want]);
}

$work = sys_get_temp_dir() . '/ferrow-php-' . getmypid();
mkdir($work);
mkdir("$work/home");
$server = proc_open([$SERVER, '--port', '0', '--no-sasl'], [1 => ['pipe', 'w']], $pipes);
$port = (int) fgets($pipes[1]);
if ($port <= 0) {
    fwrite(STDERR, "the server printed no port\n");
    exit(1);
}
register_shutdown_function(function () use ($server, $pipes, $work) {
    proc_terminate($server);
    fclose($pipes[1]);
    proc_close($server);
    foreach (glob("$work/{,.}[!.]*", GLOB_BRACE) ?: [] as $file) {
        is_dir($file) ? rmdir($file) : unlink($file);
    }
    rmdir($work);
});

file_put_contents("$work/odbcinst.ini", '[' . DRIVER . "]\nDriver=$LIBRARY\n");
file_put_contents("$work/odbc.ini", '[' . DSN . ']' . "\nDriver=" . DRIVER
    . "\nHost=127.0.0.1\nPort=$port\nAuthMech=0\nThriftTransport=0\nDefaultStringColumnLength=" . STRING_LENGTH . "\n");
file_put_contents("$work/tavro.ferrowodbc.ini", "[Driver]\nERRORMESSAGESPATH=$MESSAGES\nLogLevel=0\nLogPath=$work/\n");
foreach (['ODBCSYSINI' => $work, 'ODBCINI' => "$work/odbc.ini", 'TAVROFERROWINI' => "$work/tavro.ferrowodbc.ini",
          'HOME' => "$work/home"] as $name => $value) {
    putenv("$name=$value");
}
$CONNECTION_STRING = 'DRIVER={' . DRIVER . "};Host=127.0.0.1;Port=$port;AuthMech=0;ThriftTransport=0";

function all_rows($result): array
{
    $rows = [];
    while (($row = odbc_fetch_array($result)) !== false) {
        $rows[] = $row;
    }
    odbc_free_result($result);
    return $rows;
}

// --- connect by DSN and by connection string
foreach ([DSN, $CONNECTION_STRING] as $how) {
    $c = odbc_connect($how, '', '');
    check($c !== false, "connect by " . ($how === DSN ? 'DSN' : 'connection string'), odbc_errormsg());
    $rows = all_rows(odbc_exec($c, 'SELECT c_int, c_string FROM all_types WHERE c_int IS NOT NULL'));
    same($rows, [['c_int' => '2147483647', 'c_string' => 'Spark text']], 'a row of the seed table');
    odbc_close($c);
}
$refused = @odbc_connect('NoSuchDsn', '', '');
check($refused === false, 'an unknown DSN is refused');
same(odbc_error(), 'IM002', "with the driver manager's SQLSTATE");

$db = odbc_connect(DSN, '', '');

// --- 10,000 rows of texts up to 100,000 characters
// The process's peak resident size since the last reset, and the reset:
// writing 5 to clear_refs sets the peak to the current size.
function status_bytes(string $field): int
{
    preg_match("/^$field:\\s+(\\d+) kB/m", file_get_contents('/proc/self/status'), $match);
    return (int) $match[1] * 1024;
}
function reset_peak(): void
{
    file_put_contents('/proc/self/clear_refs', "5\n");
}
// PHP's odbc extension has no array of parameters (nor has PDO_ODBC):
// its users execute a prepared INSERT once per row, odbc_execute binding
// each value as text of its own length. First, before other cases leave
// memory freed and kept for reuse, which would hide a peak.
const BULK_ROWS = 10000;
// Every 50th row 100,000 characters (four-byte ones among them), the rest
// up to 1,000: about 70 MB of UTF-8.
// Each the start of one, cut at the byte where its character count ends
// (the five characters take 2, 3, 2, 3 and 4 bytes).
$longest = str_repeat('é€ж語𝄞', 20000);
$bulkTexts = [];
$bulkLengths = [];
for ($id = 1; $id <= BULK_ROWS; ++$id) {
    $length = $id % 50 === 0 ? 100000 : ($id * 37) % 1001;
    $bulkLengths[] = $length;
    $bulkTexts[$id] = substr($longest, 0, 14 * intdiv($length, 5) + [0, 2, 5, 7, 10][$length % 5]);
}
$dataBytes = array_sum(array_map('strlen', $bulkTexts));
odbc_exec($db, 'CREATE TABLE php_bulk (id INT, c_text STRING)');
$bulkInsert = odbc_prepare($db, 'INSERT INTO php_bulk VALUES (?, ?)');
$before = status_bytes('VmRSS');
reset_peak();
$executed = 0;
foreach ($bulkTexts as $id => $text) {
    $executed += odbc_execute($bulkInsert, [$id, $text]) ? 1 : 0;
}
$growth = status_bytes('VmHWM') - $before;
printf("# odbc_execute of %d rows, %.1f MB of text: peak growth %.1f MB\n", BULK_ROWS, $dataBytes / 1e6, $growth / 1e6);
same($executed, BULK_ROWS, 'odbc_execute of 10,000 rows: each executed');
// Client and driver hold a row at a time: the peak grows by much less than
// the data (a copy of every row kept would pass it).
check($growth < $dataBytes / 4, 'the peak memory grows by less than a quarter of the data', [$growth, $dataBytes]);
$ids = [];
$lengths = [];
$equal = 0;
$result = odbc_exec($db, 'SELECT id, length(c_text) AS n, c_text FROM php_bulk ORDER BY id');
odbc_longreadlen($result, 1000000);
while (odbc_fetch_row($result)) {
    $id = (int) odbc_result($result, 1);
    $ids[] = $id;
    $lengths[] = (int) odbc_result($result, 2);
    $equal += odbc_result($result, 3) === ($bulkTexts[$id] ?? null) ? 1 : 0;
}
odbc_free_result($result);
same($ids, array_keys($bulkTexts), 'every row, in order');
same($lengths, $bulkLengths, "each text's length as the server counts it");
same($equal, BULK_ROWS, 'each text read back equal');
odbc_exec($db, 'DROP TABLE php_bulk');
unset($bulkTexts, $bulkLengths, $longest);

// --- catalog calls
function table_names($result): array
{
    return array_map(fn($row) => [$row['TABLE_NAME'], $row['TABLE_TYPE']], all_rows($result));
}
same(table_names(odbc_tables($db, null, null, 'all_types', null)), [['all_types', 'TABLE']], 'odbc_tables, null arguments');
same(table_names(odbc_tables($db, null, null, 'all_types', 'TABLE')), [['all_types', 'TABLE']], 'odbc_tables, type TABLE');
same(table_names(odbc_tables($db, null, null, 'all%')), [['all_types', 'TABLE']], 'odbc_tables, a pattern');
same(table_names(odbc_tables($db, null, null, 'ALL_TYPES')), [['all_types', 'TABLE']], 'odbc_tables, upper case');
// The extension passes an empty schema beside a table name as NULL (for
// Access): the table is found.
same(table_names(odbc_tables($db, null, '', 'all_types')), [['all_types', 'TABLE']], 'odbc_tables, an empty schema');
// PHP is an ODBC 2 application: the catalog columns have their ODBC 2 names.
$schemas = array_column(all_rows(odbc_tables($db, '', '%', '', '')), 'TABLE_OWNER');
check(in_array('default', $schemas, true), 'the schema list holds default', $schemas);
$types = array_column(all_rows(odbc_tables($db, '', '', '', '%')), 'TABLE_TYPE');
check(in_array('TABLE', $types, true), 'the table types hold TABLE', $types);

$columns = all_rows(odbc_columns($db, null, null, 'all_types'));
same(count($columns), 21, 'odbc_columns: every column');
$byName = array_column($columns, null, 'COLUMN_NAME');
same($byName['c_bigint']['DATA_TYPE'], '-5', 'c_bigint is SQL_BIGINT');
same([$byName['c_decimal']['PRECISION'], $byName['c_decimal']['SCALE']], ['10', '2'], 'c_decimal precision and scale');
same($byName['c_decimal']['TABLE_OWNER'], 'default', 'the schema as TABLE_OWNER');
same($byName['c_string']['TYPE_NAME'], 'STRING', 'c_string type name');
same(array_column(all_rows(odbc_columns($db, null, null, 'ALL_TYPES', 'C_INT')), 'COLUMN_NAME'), ['c_int'],
    'odbc_columns, table and column in upper case');
same(array_column(all_rows(odbc_columns($db, '', '', 'all_types', 'c_small%')), 'COLUMN_NAME'), [],
    'odbc_columns, empty catalog and schema name no table');
$result = odbc_exec($db, 'SELECT * FROM all_types');
$described = [];
for ($i = 1; $i <= odbc_num_fields($result); ++$i) {
    $described[] = odbc_field_name($result, $i);
}
odbc_free_result($result);
same($described, array_column($columns, 'COLUMN_NAME'), "the statement's columns match odbc_columns");

// --- a prepared INSERT of every type
function characters(?string $text): int
{
    return preg_match_all('/./su', $text ?? '');
}

function text_of(int $length): string
{
    // Non-ASCII in the Latin, Greek and CJK planes and beyond the BMP.
    $piece = ['é', '€', 'ж', '語', '𝄞'];
    $text = '';
    for ($i = 0; $i < $length; ++$i) {
        $text .= $piece[$i % 5];
    }
    return $text;
}
$TEXTS = ['', 'ü', text_of(300), text_of(100000)];
$NAMES = ['id', 'c_tiny', 'c_small', 'c_int', 'c_big', 'c_double', 'c_decimal', 'c_text', 'c_date', 'c_timestamp'];
// PHP passes every parameter as text, a text as long as the value whatever
// SQLDescribeParam said; a float with the 14 digits of its "precision"
// setting (1.7976931348623157e308 would go as 1.7976931348623E+308, another
// number, the client's doing): the doubles here are ones 14 digits carry.
$INSERTED = [
    [1, -128, -32768, -2147483648, PHP_INT_MIN, 1.5, '-1234567890123456789012.345678', $TEXTS[0], '2024-02-29',
     '2024-02-29 12:34:56.123456'],
    [2, 127, 32767, 2147483647, PHP_INT_MAX, -2.5e-300, '1234567890123456789012.345678', $TEXTS[1], '1970-01-01',
     '1999-12-31 23:59:59'],
    [3, 0, 1, 2, 4294967296, 0.1, '0.000001', $TEXTS[2], '0001-01-01', '2038-01-19 03:14:08.5'],
    [4, 1, 2, 3, -4294967297, 1e308, '9999999999999999999999.999999', $TEXTS[3], '9999-12-31',
     '1900-03-01 00:00:00.000001'],
    [5, null, null, null, null, null, null, null, null, null],
];
// Where the text read back differs from the text bound: the driver writes a
// timestamp's fraction to the column's six digits, and a double in its
// shortest exact form (a decimal below 1 keeps its 0 before the point).
$READ_AS = [3 => [9 => '2038-01-19 03:14:08.500000']];

odbc_exec($db, 'CREATE TABLE php_values (id INT, c_tiny TINYINT, c_small SMALLINT, c_int INT, c_big BIGINT, '
    . 'c_double DOUBLE, c_decimal DECIMAL(28,6), c_text STRING, c_date DATE, c_timestamp TIMESTAMP)');
$insert = odbc_prepare($db, 'INSERT INTO php_values VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)');
check($insert !== false, 'prepared', odbc_errormsg($db));
same(odbc_num_fields($insert), 0, 'an INSERT has no result columns');
$inserted = [];
foreach ($INSERTED as $row) {
    $ok = @odbc_execute($insert, $row);
    check($ok, "row {$row[0]} inserted", odbc_errormsg($db));
    if ($ok) {
        $inserted[] = $row;
    }
}

// --- the rows read back cell by cell
$rows = all_rows(odbc_exec($db, 'SELECT * FROM php_values ORDER BY id'));
same(count($rows), count($inserted), 'as many rows as inserted');
foreach ($inserted as $r => $want) {
    $got = array_values($rows[$r] ?? []);
    foreach ($NAMES as $c => $name) {
        $label = "row {$want[0]} $name";
        $expected = $READ_AS[$want[0]][$c] ?? $want[$c];
        if ($expected === null) {
            check(array_key_exists($c, $got) && $got[$c] === null, "$label is NULL", $got[$c] ?? 'missing');
        } elseif ($name === 'c_double') {
            // Read as text: the digits must give the same double back.
            check(is_string($got[$c]) && (float) $got[$c] === (float) $expected, $label, [$got[$c], $expected]);
        } elseif ($name === 'c_text') {
            same(characters($got[$c]), characters($expected), "$label length");
            check($got[$c] === $expected, "$label equal");
        } else {
            same($got[$c], (string) $expected, $label);
        }
    }
}
// The server counts characters, not bytes: UTF-8 went in as characters.
same(odbc_result(odbc_exec($db, 'SELECT length(c_text) FROM php_values WHERE id = 2'), 1), '1',
    'the server holds one character');

// --- long text read back: odbc_longreadlen for long data, odbc_result in pieces
$long = str_repeat('é€ж', 40000);
$result = odbc_exec($db, "SELECT repeat('é€ж', 40000) AS t");
odbc_longreadlen($result, 1000000);
odbc_fetch_row($result);
$text = odbc_result($result, 1);
same(strlen($text ?: ''), strlen($long), 'a text of 120,000 characters made by the server, its length');
check($text === $long, 'and its characters');
odbc_free_result($result);
// On a connection with the default STRING length (255) the extension binds
// a buffer of 256 bytes; the driver fills it with the first 255 characters
// and a NUL, reports the truncation (01004) and the whole length, 300, as
// ODBC has it. The extension then hands over as many bytes as that length,
// reading past what it holds (its fault): the start is the data's, the
// length the one the driver reported.
odbc_exec($db, "INSERT INTO php_values (id, c_text) VALUES (8, repeat('ab', 150))");
$narrow = odbc_connect($CONNECTION_STRING, '', '');
$cut = odbc_result(odbc_exec($narrow, 'SELECT c_text FROM php_values WHERE id = 8'), 1);
same(substr($cut, 0, 255), substr(str_repeat('ab', 150), 0, 255), 'a text over the reported length: its start');
same(strlen($cut), 300, 'and the whole length the driver reported');
odbc_close($narrow);
odbc_exec($db, 'DELETE FROM php_values WHERE id = 8');

// --- a result of 100,000 rows
$result = odbc_exec($db, COUNTING);
$count = 0;
$inOrder = true;
while (odbc_fetch_row($result)) {
    ++$count;
    $inOrder = $inOrder && odbc_result($result, 1) === (string) $count && odbc_result($result, 2) === "row $count";
}
odbc_free_result($result);
same($count, ROWS, 'a result of 100,000 rows: every row');
check($inOrder, 'each in its place');

// --- a server error carries its SQLSTATE
$result = @odbc_exec($db, 'SELECT * FROM no_such_table');
check($result === false, 'a missing table is refused');
same(odbc_error($db), '42P01', 'SQLSTATE');
check(str_contains(odbc_errormsg($db), 'no_such_table'), 'the message names the table', odbc_errormsg($db));
same(odbc_result(odbc_exec($db, 'SELECT 7'), 1), '7', 'the connection stays usable');

// --- autocommit as odbc_autocommit drives it
same(odbc_autocommit($db), 1, 'autocommit is on');
$off = @odbc_autocommit($db, false);
check($off === false, 'turning autocommit off is refused: the server has no transactions');
// An ODBC 2 application sees the ODBC 2 form of HYC00.
same(odbc_error($db), 'S1C00', 'with S1C00');
same(odbc_autocommit($db), 1, 'autocommit stays on');
check(odbc_commit($db), 'a commit in autocommit mode succeeds', odbc_errormsg($db));
odbc_exec($db, 'INSERT INTO php_values (id) VALUES (7)');
check(odbc_rollback($db), 'a rollback in autocommit mode succeeds and undoes nothing', odbc_errormsg($db));
same(odbc_result(odbc_exec($db, 'SELECT COUNT(*) FROM php_values WHERE id = 7'), 1), '1',
    'the row written in autocommit stays');

odbc_exec($db, 'DROP TABLE php_values');
odbc_close($db);
echo "$passed passed, $failed failed\n";
exit($failed > 0 ? 1 : 0);
