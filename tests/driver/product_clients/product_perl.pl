#!/usr/bin/perl
# product_perl.pl SERVER LIBRARY MESSAGES_DIR: Perl's DBI with DBD::ODBC (as
# Perl applications use it) through unixODBC and the product library, against
# ferrow-hs2-server run here as a child at a free port, with ODBC files and a
# HOME of its own.
#
# Connects by DSN and by connection string; table_info and column_info with
# undef and empty arguments and names in another case; a prepared INSERT of
# every type DBD::ODBC binds (it sizes each parameter by SQLDescribeParam and
# binds text as wide characters); the rows read back cell by cell; DECIMAL
# values as text on both roads; a result of 100,000 rows; a server error's
# SQLSTATE, and the server's cause first where the driver's engine refused
# the statement too; INSERT ... SELECT with a column list on every road, with
# markers too where the road takes them; markers nothing types and those
# text functions take bound as text, CONCAT of 100,000 characters on the
# engine, markers filling a TIMESTAMP from a UNION, markers typed by where
# they stand (a comparison, a CASE's place, "||") on both roads; AutoCommit as
# DBI drives it;
# refusals of the sign-in, of settings, of discovery and of statements read
# whole, each naming the key that changes it, one record each, the cause
# first; a session replaced at prepare told at the execute after it.
use strict;
use warnings;
use utf8;
use DBI;
use DBD::ODBC;
use Encode ();
use File::Temp qw(tempdir);
use Test::More;

binmode(STDOUT, ':encoding(UTF-8)');
binmode(STDERR, ':encoding(UTF-8)');
my $builder = Test::More->builder;
binmode($builder->output, ':encoding(UTF-8)');
binmode($builder->failure_output, ':encoding(UTF-8)');

my ($SERVER, $LIBRARY, $MESSAGES) = @ARGV;
die "usage: $0 SERVER LIBRARY MESSAGES_DIR\n" unless defined $MESSAGES;
my $DRIVER = 'Ferrow Product';
my $DSN = 'FerrowPerl';
my $ROWS = 100_000;
my $STRING_LENGTH = 400_000;
my $COUNTING = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $ROWS) "
  . "SELECT i, 'row ' || i AS t FROM n";

my $work = tempdir('ferrow-perl-XXXXXX', TMPDIR => 1, CLEANUP => 1);
# The server's output stays open while it runs: closing a piped open waits
# for the child.
my $server_output;

my ($server_pid, $port) = start_server();
END { if ($server_pid) { kill 'TERM', $server_pid; waitpid($server_pid, 0); } }
write_configuration();

sub start_server {
  my $pid = open($server_output, '-|', $SERVER, '--port', '0', '--no-sasl') or die "cannot start $SERVER: $!";
  my $line = <$server_output>;
  die "the server printed no port\n" unless defined $line && $line =~ /^(\d+)$/;
  return ($pid, $1);
}

sub write_file {
  my ($name, $text) = @_;
  open(my $file, '>', "$work/$name") or die "$work/$name: $!";
  print $file $text;
  close($file);
}

sub write_configuration {
  write_file('odbcinst.ini', "[$DRIVER]\nDriver=$LIBRARY\n");
  # DBD::ODBC binds a text column with a buffer of the length the driver
  # reports (255 for STRING by default) and refuses a longer value: its users
  # set the length the data needs.
  write_file('odbc.ini', "[$DSN]\nDriver=$DRIVER\nHost=127.0.0.1\nPort=$port\nAuthMech=0\nThriftTransport=0\n"
    . "DefaultStringColumnLength=$STRING_LENGTH\n");
  write_file('tavro.ferrowodbc.ini', "[Driver]\nERRORMESSAGESPATH=$MESSAGES\nLogLevel=0\nLogPath=$work/\n");
  mkdir("$work/home");
  @ENV{qw(ODBCSYSINI ODBCINI TAVROFERROWINI HOME)} =
    ($work, "$work/odbc.ini", "$work/tavro.ferrowodbc.ini", "$work/home");
}

sub connect_by_dsn {
  return DBI->connect("dbi:ODBC:$DSN", '', '', { RaiseError => 1, PrintError => 0, AutoCommit => 1, @_ });
}

sub connect_by_string {
  return DBI->connect("dbi:ODBC:DRIVER={$DRIVER};Host=127.0.0.1;Port=$port;AuthMech=0;ThriftTransport=0",
    '', '', { RaiseError => 1, PrintError => 0, AutoCommit => 1 });
}

subtest 'connect by DSN and by connection string' => sub {
  for my $dbh (connect_by_dsn(), connect_by_string()) {
    ok($dbh->{Active}, 'connected');
    is_deeply($dbh->selectrow_arrayref('SELECT c_int, c_string FROM all_types WHERE c_int IS NOT NULL'),
      [2147483647, 'Spark text'], 'a row of the seed table');
    ok($dbh->get_info(17), 'SQL_DBMS_NAME answers: ' . ($dbh->get_info(17) // 'undef'));
    $dbh->disconnect;
  }
  my $refused = DBI->connect("dbi:ODBC:NoSuchDsn", '', '', { RaiseError => 0, PrintError => 0 });
  ok(!$refused, 'an unknown DSN is refused');
  is($DBI::state, 'IM002', 'with the driver manager\'s SQLSTATE');
};

my $dbh = connect_by_dsn();

# The process's peak resident size since the last reset, and the reset:
# writing 5 to clear_refs sets the peak to the current size.
sub status_bytes {
  my ($field) = @_;
  open(my $status, '<', '/proc/self/status') or die "/proc/self/status: $!";
  while (<$status>) { return $1 * 1024 if /^$field:\s+(\d+) kB/; }
  die "no $field in /proc/self/status\n";
}
sub reset_peak {
  open(my $refs, '>', '/proc/self/clear_refs') or die "/proc/self/clear_refs: $!";
  print $refs "5\n";
  close($refs);
}

# First, before other cases leave memory freed and kept for reuse, which
# would hide a peak. DBI's own execute_array runs one execute per row
# (DBD::ODBC sends a value over odbc_putdata_start, 32 KB, in pieces by
# SQLPutData); with odbc_array_operations DBD::ODBC binds arrays of
# odbc_batch_size rows (10), each parameter's buffer as long as the longest
# value of the batch.
my $BULK_ROWS = 10_000;
subtest "execute_array of $BULK_ROWS rows with texts up to 100,000 characters" => sub {
  # Every 50th row 100,000 characters (four-byte ones among them), the rest
  # up to 1,000: about 70 MB of UTF-8.
  my $longest = substr("é€ж語𝄞" x 20_000, 0, 100_000);
  my @ids = (1 .. $BULK_ROWS);
  my @lengths = map { $_ % 50 == 0 ? 100_000 : ($_ * 37) % 1001 } @ids;
  my @texts = map { substr($longest, 0, $_) } @lengths;
  my $data_bytes = 0;
  $data_bytes += length(Encode::encode('UTF-8', $_)) for @texts;
  for my $native (0, 1) {
    my $way = $native ? 'arrays of odbc_batch_size rows' : 'one execute per row';
    my $bulk = connect_by_dsn(odbc_array_operations => $native);
    $bulk->do('CREATE TABLE perl_bulk (id INT, c_text STRING)');
    my $insert = $bulk->prepare('INSERT INTO perl_bulk VALUES (?, ?)');
    my @status;
    my $before = status_bytes('VmRSS');
    reset_peak();
    my $tuples = $insert->execute_array({ ArrayTupleStatus => \@status }, \@ids, \@texts);
    my $growth = status_bytes('VmHWM') - $before;
    diag(sprintf('%s: %.1f MB of text, peak growth %.1f MB', $way, $data_bytes / 1e6, $growth / 1e6));
    is($tuples, $BULK_ROWS, "$way: every row executed");
    is(scalar(grep { ref } @status), 0, 'no row in error');
    # Client and driver hold a batch at a time: the peak grows by much less
    # than the data (a copy of every row kept would pass it).
    cmp_ok($growth, '<', $data_bytes / 4, 'the peak memory grows by less than a quarter of the data');
    my $back = $bulk->selectall_arrayref('SELECT id, length(c_text) FROM perl_bulk ORDER BY id');
    is_deeply([map { $_->[0] } @$back], \@ids, 'every row, in order');
    is_deeply([map { $_->[1] } @$back], \@lengths, "each text's length as the server counts it");
    my $read = $bulk->prepare('SELECT id, c_text FROM perl_bulk ORDER BY id', { LongReadLen => 1_000_000 });
    $read->execute;
    my $equal = 0;
    while (my ($id, $text) = $read->fetchrow_array) {
      ++$equal if Encode::decode('UTF-8', $text, Encode::FB_CROAK) eq $texts[$id - 1];
    }
    is($equal, $BULK_ROWS, 'each text read back equal');
    $bulk->do('DROP TABLE perl_bulk');
    $bulk->disconnect;
  }
};

sub table_names {
  my ($sth) = @_;
  return [map { [$_->{TABLE_NAME}, $_->{TABLE_TYPE}] } @{ $sth->fetchall_arrayref({}) }];
}

subtest 'table_info with undef, empty and other-case arguments' => sub {
  is_deeply(table_names($dbh->table_info(undef, undef, 'all_types', undef)), [['all_types', 'TABLE']],
    'undef catalog, schema and type');
  is_deeply(table_names($dbh->table_info(undef, undef, 'all_types', 'TABLE')), [['all_types', 'TABLE']],
    'type TABLE');
  # An empty schema is "tables of no schema": none here.
  is_deeply(table_names($dbh->table_info(undef, '', 'all_types', undef)), [], 'empty schema');
  is_deeply(table_names($dbh->table_info(undef, undef, 'all%', undef)), [['all_types', 'TABLE']], 'a pattern');
  # Spark's names are case-insensitive and stored in lower case.
  is_deeply(table_names($dbh->table_info(undef, undef, 'ALL_TYPES', undef)), [['all_types', 'TABLE']],
    'the name in upper case');
  my @schemas = map { $_->{TABLE_SCHEM} } @{ $dbh->table_info(undef, '%', undef, undef)->fetchall_arrayref({}) };
  ok((grep { $_ eq 'default' } @schemas), "the schema list holds default: @schemas");
  my @types = map { $_->{TABLE_TYPE} } @{ $dbh->table_info(undef, undef, undef, '%')->fetchall_arrayref({}) };
  ok((grep { $_ eq 'TABLE' } @types), "the table types hold TABLE: @types");
};

subtest 'column_info with undef and other-case arguments' => sub {
  my $columns = $dbh->column_info(undef, undef, 'all_types', undef)->fetchall_arrayref({});
  is(scalar(@$columns), 21, 'every column');
  my %by_name = map { $_->{COLUMN_NAME} => $_ } @$columns;
  is($by_name{c_bigint}{DATA_TYPE}, DBI::SQL_BIGINT, 'c_bigint is BIGINT');
  is($by_name{c_decimal}{COLUMN_SIZE}, 10, 'c_decimal precision');
  is($by_name{c_decimal}{DECIMAL_DIGITS}, 2, 'c_decimal scale');
  is($by_name{c_string}{TYPE_NAME}, 'STRING', 'c_string type name');
  is_deeply([map { $_->{ORDINAL_POSITION} } @$columns], [1 .. 21], 'in ordinal order');
  my $upper = $dbh->column_info(undef, undef, 'ALL_TYPES', 'C_INT')->fetchall_arrayref({});
  is_deeply([map { $_->{COLUMN_NAME} } @$upper], ['c_int'], 'table and column in upper case');
  # The statement's own description agrees with the catalog.
  my $sth = $dbh->prepare('SELECT * FROM all_types');
  $sth->execute;
  is_deeply($sth->{NAME}, [map { $_->{COLUMN_NAME} } @$columns], 'statement NAME matches column_info');
  is_deeply($sth->{TYPE}, [map { $_->{DATA_TYPE} } @$columns], 'statement TYPE matches column_info');
  $sth->finish;
};

# Non-ASCII in the Latin, Greek and CJK planes and beyond the BMP (four bytes
# in UTF-8, a surrogate pair in UTF-16).
my $PIECE = "é€ж語𝄞";
sub text_of { my ($length) = @_; my $t = $PIECE x (int($length / length($PIECE)) + 1); return substr($t, 0, $length); }

my @TEXTS = ('', 'ü', text_of(300), text_of(100_000));
# id, tinyint, smallint, int, bigint, double, decimal(28,6), text, date,
# timestamp. Perl passes a double as its text of 15 significant digits
# (1.7976931348623157e308 becomes 1.79769313486232e+308, past the largest
# double, which the driver rightly refuses with 22003): the doubles here are
# ones 15 digits carry exactly.
my @INSERTED = (
  [1, -128, -32768, -2147483648, '-9223372036854775808', 1.5, '-1234567890123456789012.345678', $TEXTS[0],
   '2024-02-29', '2024-02-29 12:34:56.123456'],
  [2, 127, 32767, 2147483647, '9223372036854775807', -2.5e-300, '1234567890123456789012.345678', $TEXTS[1],
   '1970-01-01', '1999-12-31 23:59:59'],
  [3, 0, 1, 2, '4294967296', 0.1, '0.000001', $TEXTS[2], '0001-01-01', '2038-01-19 03:14:08.5'],
  [4, 1, 2, 3, '-4294967297', 1e308, '9999999999999999999999.999999', $TEXTS[3],
   '9999-12-31', '1900-03-01 00:00:00.000001'],
  [5, (undef) x 9],
);
# Where the text read back differs from the text bound: the driver writes a
# timestamp's fraction to the column's six digits (a decimal below 1 keeps
# its 0 before the point).
my %READ_AS = (3 => { 9 => '2038-01-19 03:14:08.500000' });

subtest 'a prepared INSERT of every type DBD::ODBC binds' => sub {
  $dbh->do('CREATE TABLE perl_values (id INT, c_tiny TINYINT, c_small SMALLINT, c_int INT, c_big BIGINT, '
    . 'c_double DOUBLE, c_decimal DECIMAL(28,6), c_text STRING, c_date DATE, c_timestamp TIMESTAMP)');
  # DBD::ODBC sends a value longer than odbc_putdata_start (32 KB) in pieces,
  # which the case below covers: here every value goes whole.
  local $dbh->{odbc_putdata_start} = 1_000_000;
  my $insert = $dbh->prepare('INSERT INTO perl_values VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)');
  is($insert->{NUM_OF_PARAMS}, 10, 'ten markers');
  for my $row (@INSERTED) {
    $insert->bind_param($_ + 1, $row->[$_]) for 0 .. $#$row;
    # DBD::ODBC binds a marker described as DECIMAL(28,6) as VARCHAR(28),
    # leaving no room for a sign and a point, and the driver rightly
    # refuses 30 characters in 28 (22001): the client's fault. Bound as
    # VARCHAR, DBD::ODBC gives the text's own length.
    $insert->bind_param(7, $row->[6], DBI::SQL_VARCHAR);
    # The server reports no count of rows changed: execute answers -1, true.
    ok($insert->execute, "row $row->[0] inserted");
  }
  # Bound with explicit types, as code does that sets them itself.
  my $typed = $dbh->prepare('INSERT INTO perl_values (id, c_big, c_double, c_date) VALUES (?, ?, ?, ?)');
  $typed->bind_param(1, 6, DBI::SQL_INTEGER);
  $typed->bind_param(2, '-9223372036854775807', DBI::SQL_BIGINT);
  $typed->bind_param(3, 0.25, DBI::SQL_DOUBLE);
  $typed->bind_param(4, '2000-02-29', DBI::SQL_TYPE_DATE);
  ok($typed->execute, 'a row bound with explicit SQL types');
};

# DBD::ODBC sends every value over 32 KB in pieces (SQLParamData and
# SQLPutData).
subtest 'a text over 32 KB sent in pieces' => sub {
  my $insert = $dbh->prepare('INSERT INTO perl_values (id, c_text) VALUES (?, ?)');
  ok($insert->execute(7, $TEXTS[3]), 'inserted through SQLParamData and SQLPutData');
  my ($long) = $dbh->selectrow_array('SELECT c_text FROM perl_values WHERE id = 7', { LongReadLen => 1_000_000 });
  ok(Encode::decode('UTF-8', $long, Encode::FB_CROAK) eq $TEXTS[3], 'and read back whole');
};

subtest 'the rows read back cell by cell' => sub {
  my $rows = $dbh->selectall_arrayref('SELECT * FROM perl_values WHERE id <= 5 ORDER BY id');
  my @expected = @INSERTED;
  is(scalar(@$rows), scalar(@expected), 'as many rows as inserted');
  my @names = qw(id c_tiny c_small c_int c_big c_double c_decimal c_text c_date c_timestamp);
  for my $r (0 .. $#expected) {
    my ($got, $want) = ($rows->[$r], [@{ $expected[$r] }]);
    my $read_as = $READ_AS{ $want->[0] } // {};
    $want->[$_] = $read_as->{$_} for keys %$read_as;
    for my $c (0 .. $#names) {
      my $label = "row $want->[0] $names[$c]";
      if (!defined $want->[$c]) {
        ok(!defined $got->[$c], "$label is NULL");
      } elsif ($names[$c] eq 'c_double') {
        # Read as text: the digits must give the same double back.
        cmp_ok($got->[$c] + 0, '==', $want->[$c], $label);
      } elsif ($names[$c] eq 'c_text') {
        # Debian's DBD::ODBC is its ANSI build (odbc_has_unicode is 0): text
        # goes in as Perl's UTF-8 and comes back as UTF-8 bytes to decode.
        ok(!utf8::is_utf8($got->[$c]), "$label arrives as bytes");
        my $text = Encode::decode('UTF-8', $got->[$c], Encode::FB_CROAK);
        is(length($text), length($want->[$c]), "$label length");
        ok($text eq $want->[$c], "$label equal");
      } else {
        is($got->[$c], $want->[$c], $label);
      }
    }
  }
  my $typed = $dbh->selectrow_arrayref('SELECT c_big, c_double, c_date FROM perl_values WHERE id = 6');
  is_deeply($typed, ['-9223372036854775807', 0.25, '2000-02-29'], 'the row bound with explicit types');
  # The server counts characters, not bytes.
  my ($characters) = $dbh->selectrow_array('SELECT length(c_text) FROM perl_values WHERE id = 2');
  is($characters, 1, 'the server holds one character');
  # A 64-bit integer read back and used as a number in Perl stays exact.
  my ($big) = $dbh->selectrow_array('SELECT c_big FROM perl_values WHERE id = 2');
  ok($big == 9223372036854775807, 'BIGINT maximum as a Perl integer');
};

subtest 'a long text read back through LongReadLen' => sub {
  # DBD::ODBC reads a long column in one piece of LongReadLen characters;
  # the default (80) with LongTruncOk off refuses a longer value.
  local $dbh->{LongReadLen} = 80;
  local $dbh->{LongTruncOk} = 0;
  my $value = "x" x 200;
  my $got = eval { $dbh->selectrow_array("SELECT '$value'") };
  if (defined $got) {
    is($got, $value, 'a text literal over LongReadLen read whole (not a long type)');
  } else {
    like($DBI::errstr, qr/truncat/i, 'a text over LongReadLen is refused as truncated');
  }
  local $dbh->{LongReadLen} = 1_000_000;
  {
    my ($long) = $dbh->selectrow_array('SELECT c_text FROM perl_values WHERE id = 4');
    $long = Encode::decode('UTF-8', $long, Encode::FB_CROAK);
    is(length($long), 100_000, 'the 100,000-character text whole');
    ok($long eq $TEXTS[3], 'and equal');
  }
};

subtest 'a text longer than the reported STRING length' => sub {
  # With the default length (255) DBD::ODBC binds 255 characters' room; the
  # driver reports the truncation (01004) and DBD::ODBC refuses the row: the
  # value is never cut silently.
  my $narrow = connect_by_string();
  my $got = eval { $narrow->selectrow_array('SELECT c_text FROM perl_values WHERE id = 3') };
  ok(!defined $got, 'the 300-character text is refused');
  like($narrow->errstr, qr/01004/, 'as truncated, 01004');
  my ($short) = $narrow->selectrow_array('SELECT c_text FROM perl_values WHERE id = 2');
  is(Encode::decode('UTF-8', $short), $TEXTS[1], 'a short text reads on the same connection');
  $narrow->disconnect;
};

subtest "a result of $ROWS rows arrives whole and in order" => sub {
  my $sth = $dbh->prepare($COUNTING);
  $sth->execute;
  my ($count, $in_order) = (0, 1);
  while (my $row = $sth->fetchrow_arrayref) {
    ++$count;
    $in_order &&= $row->[0] == $count && $row->[1] eq "row $count";
  }
  is($count, $ROWS, 'every row');
  ok($in_order, 'each in its place');
};

subtest 'a server error carries its SQLSTATE' => sub {
  my $ok = eval { $dbh->do('SELECT * FROM no_such_table'); 1 };
  ok(!$ok, 'refused');
  is($dbh->state, '42P01', 'SQLSTATE');
  like($dbh->errstr, qr/no_such_table/, 'the message names the table');
  my $sth = eval { $dbh->prepare('SELEC 1')->execute; 1 };
  ok(!$sth, 'a syntax error is refused');
  like($dbh->state, qr/^42/, 'with a syntax-class SQLSTATE: ' . $dbh->state);
  is_deeply($dbh->selectrow_arrayref('SELECT 7'), [7], 'the connection stays usable');
};

subtest 'a statement outside the engine\'s grammar shows the server\'s cause first' => sub {
  # The engine reads none of these, the server refuses each. DBD::ODBC
  # reads every record into errstr, one a line: the server's, then the
  # engine's.
  for my $case (['SHOW TABLES IN nosuchdb', '42704', qr/\[SCHEMA_NOT_FOUND\]/],
                ['COMMIT', '42000', qr/Operation not allowed: COMMIT/],
                ['BEGIN', '42601', qr/\[PARSE_SYNTAX_ERROR\] Syntax error at or near 'BEGIN'/],
                ['SELEC 1', '42601', qr/\[PARSE_SYNTAX_ERROR\] Syntax error at or near 'SELEC'/]) {
    my ($statement, $state, $cause) = @$case;
    ok(!eval { $dbh->do($statement); 1 }, "$statement is refused");
    # DBD::ODBC sets state from the last record; the first one's is in
    # errstr.
    like($dbh->errstr, qr/\A[^\n]*$cause[^\n]*\(SQL-$state\)[^\n]*\n[^\n]*\(4164\)/,
      "$statement: the server's cause and SQLSTATE, then the engine's syntax error");
  }
  is_deeply($dbh->selectrow_arrayref('SELECT 7'), [7], 'the connection stays usable');
};

subtest 'markers nothing else types, and those text functions take, are bound as text' => sub {
  # DBD::ODBC binds each marker as SQLDescribeParam describes it; a marker
  # described as a number refuses text with 22018. Each statement beside the
  # same one written with literals, on the server's tables and on the
  # engine's (the driver's own table beside them).
  my $engine = "FROM SPARK.spark_system.spark_system s WHERE s.envkey = 'sys.env.server.version'";
  # The long concatenations are read whole, as DBI reads long columns.
  local $dbh->{LongReadLen} = 1_000_000;
  $dbh->do('DROP TABLE IF EXISTS perl_marked');
  $dbh->do('CREATE TABLE perl_marked (id INT)');
  $dbh->do('INSERT INTO perl_marked VALUES (1)');
  # statement with markers, its values, the same with literals.
  my @cases = (
    ['SELECT ? FROM perl_marked', ['a'], "SELECT 'a' FROM perl_marked"],
    ['SELECT DISTINCT ? FROM perl_marked', ['a'], "SELECT DISTINCT 'a' FROM perl_marked"],
    ['SELECT ? AS v FROM perl_marked', ['text'], "SELECT 'text' AS v FROM perl_marked"],
    ['SELECT {fn UCASE(?)} FROM perl_marked', ['ab'], "SELECT {fn UCASE('ab')} FROM perl_marked"],
    ['SELECT {fn LCASE(?)} FROM perl_marked', ['AB'], "SELECT {fn LCASE('AB')} FROM perl_marked"],
    ['SELECT {fn LTRIM(?)}, {fn RTRIM(?)} FROM perl_marked', ['  l', 'r  '],
     "SELECT {fn LTRIM('  l')}, {fn RTRIM('r  ')} FROM perl_marked"],
    ['SELECT {fn LENGTH(?)} FROM perl_marked', ['four'], "SELECT {fn LENGTH('four')} FROM perl_marked"],
    ['SELECT {fn CONCAT(?, ?)} FROM perl_marked', ['a', 'b'], "SELECT {fn CONCAT('a', 'b')} FROM perl_marked"],
    ['SELECT {fn LEFT(?, ?)} FROM perl_marked', ['abc', 2], "SELECT {fn LEFT('abc', 2)} FROM perl_marked"],
    ["SELECT ? $engine", ['a'], "SELECT 'a' $engine"],
    ["SELECT DISTINCT {fn UCASE(?)} $engine", ['ab'], "SELECT DISTINCT {fn UCASE('ab')} $engine"],
    ["SELECT {fn CONCAT(?, 'x')} $engine", ['a' x 100_000], "SELECT '" . ('a' x 100_000) . "x'"],
    ["SELECT {fn CONCAT(?, ?)} $engine", ['a' x 4_000, 'b' x 4_000], "SELECT '" . ('a' x 4_000) . ('b' x 4_000) . "'"],
  );
  for my $case (@cases) {
    my ($statement, $values, $literal) = @$case;
    my $name = length($statement) > 80 ? substr($statement, 0, 80) . '...' : $statement;
    my $got = eval { $dbh->selectall_arrayref($statement, undef, @$values) };
    ok(defined $got, "$name: bound as described") or diag($dbh->errstr);
    is_deeply($got, $dbh->selectall_arrayref($literal), "$name: answers as written with literals");
  }
  $dbh->do('DROP TABLE perl_marked');
  # Markers filling an INT and a TIMESTAMP from each arm of a UNION are
  # described (and so bound) as those columns.
  $dbh->do('DROP TABLE IF EXISTS perl_stamped');
  $dbh->do('CREATE TABLE perl_stamped (id INT, v TIMESTAMP)');
  my $stamp = '2024-02-29 12:34:56.123456';
  my @rows;
  my $id = 0;
  for my $form ('SELECT ?, ?', 'SELECT ?, ? UNION ALL SELECT ?, ?', 'SELECT ?, ? UNION SELECT ?, ?',
                'SELECT ?, ? UNION ALL SELECT ?, ? UNION ALL SELECT ?, ?') {
    my $insert = $dbh->prepare("INSERT INTO perl_stamped $form");
    my @values;
    for (1 .. $insert->{NUM_OF_PARAMS} / 2) {
      push @values, ++$id, $stamp;
      push @rows, [$id, $stamp];
    }
    ok(eval { $insert->execute(@values); 1 }, "$form stores its rows") or diag($insert->errstr);
  }
  is_deeply($dbh->selectall_arrayref("SELECT id, CAST(v AS STRING) FROM perl_stamped ORDER BY id"), \@rows,
    'the rows read back');
  $dbh->do('DROP TABLE perl_stamped');
};

subtest 'markers typed by where they stand are bound as described, on both roads' => sub {
  # A CASE, COALESCE, NULLIF or IFNULL of markers takes the type of the other
  # operand of its comparison, of "||" or of the text function around it;
  # markers with nothing typed beside them are text. DBD::ODBC binds each as
  # SQLDescribeParam describes it (an INTEGER refused text with 22018), with
  # texts of 1 and 100,000 characters and DATE and TIMESTAMP values.
  local $dbh->{LongReadLen} = 1_000_000;
  my $long = 'abcdefghij' x 10_000;
  $dbh->do('DROP TABLE IF EXISTS perl_placed');
  $dbh->do('CREATE TABLE perl_placed (i INT, s STRING, dt DATE, ts TIMESTAMP)');
  $dbh->do("INSERT INTO perl_placed VALUES (1, 'Ada', DATE '2024-01-02', TIMESTAMP '2024-01-02 03:04:05'), "
           . "(0, 'Grace', DATE '2024-03-04', TIMESTAMP '2024-03-04 05:06:07')");
  my $one = " FROM SPARK.spark_system.spark_system e WHERE e.envkey = 'sys.env.server.version'";
  my $engine = "(SELECT 1 AS i, 'Ada' AS s, DATE '2024-01-02' AS dt, TIMESTAMP '2024-01-02 03:04:05' AS ts$one "
               . "UNION ALL SELECT 0 AS i, 'Grace' AS s, DATE '2024-03-04' AS dt, "
               . "TIMESTAMP '2024-03-04 05:06:07' AS ts$one) t";
  # statement ({t} the rows, {one} a one-row source), values, rows.
  my @cases = (
    ['SELECT IFNULL(?, ?){one}', [undef, $long], [[$long]]],
    ['SELECT NULLIF(?, ?){one}', ['a', 'b'], [['a']]],
    ['SELECT CASE WHEN i > 0 THEN ? ELSE ? END || \'x\' FROM {t} ORDER BY i', ['p', 'n'], [['nx'], ['px']]],
    ['SELECT COALESCE(?, ?) || s FROM {t} ORDER BY i', [undef, $long], [[$long . 'Grace'], [$long . 'Ada']]],
    ['SELECT {fn UCASE(COALESCE(?, ?))}{one}', [undef, 'a'], [['A']]],
    ['SELECT i FROM {t} WHERE s = COALESCE(?, ?)', [undef, 'Ada'], [[1]]],
    ['SELECT i FROM {t} WHERE s = CASE WHEN i > 0 THEN ? ELSE ? END ORDER BY i', ['Ada', 'Grace'], [[0], [1]]],
    ['SELECT i FROM {t} WHERE s = NULLIF(?, ?)', ['Grace', 'x'], [[0]]],
    ['SELECT i FROM {t} WHERE ? = ? ORDER BY i', [$long, $long], [[0], [1]]],
    ['SELECT i FROM {t} WHERE ? IN (?, ?) ORDER BY i', ['b', 'a', 'b'], [[0], [1]]],
    ['SELECT i FROM {t} WHERE dt = CASE WHEN i > 0 THEN ? ELSE ? END ORDER BY i', ['2024-01-02', '2024-03-04'],
     [[0], [1]]],
    ['SELECT i FROM {t} WHERE ts = COALESCE(?, ?)', [undef, '2024-03-04 05:06:07'], [[0]]],
  );
  for my $road (['translated', 'perl_placed', ''], ['engine', $engine, $one]) {
    my ($name, $rows, $source) = @$road;
    for my $case (@cases) {
      my ($written, $values, $expected) = @$case;
      (my $statement = $written) =~ s/\{t\}/$rows/g;
      $statement =~ s/\{one\}/$source/g;
      my $got = eval { $dbh->selectall_arrayref($statement, undef, @$values) };
      ok(defined $got, "$name: $written bound as described") or diag($dbh->errstr);
      is_deeply($got, $expected, "$name: $written answers");
    }
  }
  $dbh->do('DROP TABLE perl_placed');
};

subtest 'INSERT ... SELECT stores each value in its listed column on every road' => sub {
  # a VARCHAR(5), b CHAR(4) (read padded), n INT; 'aaaaa' fits a, not b.
  for my $road (['default', ''], ['no_fallback', ';DisableTranslatedToOriginalQueryFallback=1'],
                ['native', ';UseNativeQuery=1']) {
    my ($name, $keys) = @$road;
    my $listed = DBI->connect("dbi:ODBC:DRIVER={$DRIVER};Host=127.0.0.1;Port=$port;AuthMech=0;ThriftTransport=0$keys",
      '', '', { RaiseError => 1, PrintError => 0, AutoCommit => 1 });
    my $table = "perl_listed_$name";
    $listed->do("CREATE TABLE $table (a VARCHAR(5), b CHAR(4), n INT)");
    $listed->do("INSERT INTO $table (b, a, n) SELECT 'B', 'A', 1");
    $listed->do("INSERT INTO $table (n, b) SELECT 2, 'u1' UNION ALL SELECT 3, 'u2'");
    $listed->do("INSERT INTO $table (b, a, n) SELECT 'bb', 'aaaaa', 4");
    ok(!eval { $listed->do("INSERT INTO $table (b, a, n) SELECT 'toolong', 'x', 5"); 1 },
      "$name: a value too long for its listed column is refused");
    is($listed->state, '54006', "$name: with 54006");
    my @rows = (['A', 'B   ', 1], [undef, 'u1  ', 2], [undef, 'u2  ', 3], ['aaaaa', 'bb  ', 4]);
    if ($name ne 'native') {
      # DBD::ODBC binds each marker as SQLDescribeParam describes it: as the
      # column it fills, text for a and b, selected as it stands, renamed,
      # in the arms of a UNION, through a derived table or as the only
      # values of GREATEST and LEAST.
      my $n = 6;
      for my $form ('SELECT ?, ?, ?', 'SELECT ? AS x, ? AS y, ? AS z',
                    'SELECT ?, ?, ? UNION ALL SELECT ?, ?, ?',
                    'SELECT ?, ?, ? UNION SELECT ?, ?, ? UNION ALL SELECT ?, ?, ?',
                    'SELECT * FROM (SELECT ? AS x, ? AS y, ? AS z) d',
                    'SELECT d.x, d.y, d.z FROM (SELECT ? AS x, ? AS y, ? AS z UNION ALL SELECT ?, ?, ?) d') {
        my $marked = $listed->prepare("INSERT INTO $table (b, a, n) $form");
        my @values;
        for (1 .. $marked->{NUM_OF_PARAMS} / 3) {
          push @values, "b$n", "a$n", $n;
          push @rows, ["a$n", sprintf('%-4s', "b$n"), $n];
          ++$n;
        }
        ok(eval { $marked->execute(@values); 1 }, "$name: $form stores its rows") or diag($marked->errstr);
      }
      my $extreme = $listed->prepare("INSERT INTO $table (b, a, n) SELECT GREATEST(?, ?), LEAST(?, ?), ?");
      ok(eval { $extreme->execute("a$n", "b$n", "b$n", "a$n", $n); 1 },
        "$name: GREATEST and LEAST of markers store their row") or diag($extreme->errstr);
      push @rows, ["a$n", sprintf('%-4s', "b$n"), $n];
    }
    is_deeply($listed->selectall_arrayref("SELECT a, b, n FROM $table ORDER BY n"), \@rows,
      "$name: the rows read back");
    $listed->do("DROP TABLE $table");
    $listed->disconnect;
  }
};

subtest 'DECIMAL values read as text with their 0 before the point and their scale, on both roads' => sub {
  my $nines = '9' x 38;
  # column, its type, the value inserted, the text DBD::ODBC reads.
  my @cases = (
    ['d_10_2', 'DECIMAL(10,2)', '0', '0.00'],
    ['d_5_1', 'DECIMAL(5,1)', '0.0', '0.0'],
    ['d_7_6', 'DECIMAL(7,6)', '0.000001', '0.000001'],
    ['d_5_1', 'DECIMAL(5,1)', '-0.5', '-0.5'],
    ['d_9_4', 'DECIMAL(9,4)', '12345.6789', '12345.6789'],
    ['d_10_2', 'DECIMAL(10,2)', '5', '5.00'],
    ['d_38_0', 'DECIMAL(38,0)', $nines, $nines],
    ['d_38_38', 'DECIMAL(38,38)', "0.$nines", "0.$nines"],
    ['d_38_38', 'DECIMAL(38,38)', "-0.$nines", "-0.$nines"],
  );
  my %types = map { $_->[0] => $_->[1] } @cases;
  $dbh->do('DROP TABLE IF EXISTS perl_decimals');
  $dbh->do('CREATE TABLE perl_decimals (id INT, ' . join(', ', map { "$_ $types{$_}" } sort keys %types) . ')');
  for my $id (0 .. $#cases) {
    $dbh->do("INSERT INTO perl_decimals (id, $cases[$id][0]) VALUES ($id, $cases[$id][2])");
  }
  for my $road (['server road', ';UseNativeQuery=1'], ['engine road', '']) {
    my $road_dbh = DBI->connect(
      "dbi:ODBC:DRIVER={$DRIVER};Host=127.0.0.1;Port=$port;AuthMech=0;ThriftTransport=0$road->[1]",
      '', '', { RaiseError => 1, PrintError => 0, AutoCommit => 1 });
    for my $id (0 .. $#cases) {
      my ($column, undef, undef, $text) = @{ $cases[$id] };
      my ($got) = $road_dbh->selectrow_array("SELECT $column FROM perl_decimals WHERE id = $id");
      is($got, $text, "$road->[0]: $column $text");
    }
    $road_dbh->disconnect;
  }
  $dbh->do('DROP TABLE perl_decimals');
};

subtest 'transactions as DBI drives them' => sub {
  # The server has no transactions: SQL_TXN_CAPABLE is SQL_TC_NONE, and
  # turning autocommit off is refused; DBI keeps AutoCommit on.
  is($dbh->get_info(46), 0, 'SQL_TXN_CAPABLE is SQL_TC_NONE');
  my $ok = eval { $dbh->{AutoCommit} = 0; 1 };
  ok(!$ok, 'AutoCommit off is refused');
  is($dbh->state, 'HYC00', 'with HYC00');
  ok($dbh->{AutoCommit}, 'AutoCommit stays on');
  ok(!eval { $dbh->begin_work; 1 }, 'begin_work is refused');
  is($dbh->state, 'HYC00', 'with HYC00');
  ok($dbh->{AutoCommit}, 'AutoCommit stays on');
  # commit in AutoCommit mode is a no-op DBI warns about; the data stays.
  { local $dbh->{PrintWarn} = 0; local $SIG{__WARN__} = sub {}; $dbh->commit; }
  is_deeply($dbh->selectrow_arrayref('SELECT COUNT(*) FROM perl_values'),
    [7], 'the rows written stay');
  # A connection asking for AutoCommit off from the start is refused too.
  my $manual = eval { connect_by_dsn(AutoCommit => 0) };
  ok(!$manual, 'a connect with AutoCommit off is refused');
  # Unless IgnoreTransactions lets such a client connect: autocommit stays
  # on (DBI reads it back so), and commit and rollback end nothing.
  my $ignoring = DBI->connect("dbi:ODBC:DSN=$DSN;IgnoreTransactions=1", '', '',
    { RaiseError => 1, PrintError => 0, AutoCommit => 0 });
  ok($ignoring->{AutoCommit}, 'with IgnoreTransactions=1 it connects, autocommit on');
  $ignoring->do('INSERT INTO perl_values (id) VALUES (8)');
  ok($ignoring->rollback, 'a rollback succeeds');
  is_deeply($ignoring->selectrow_arrayref('SELECT COUNT(*) FROM perl_values WHERE id = 8'), [1],
    'and the row written stays');
  $ignoring->disconnect;
};

# Servers of their own for the refusals below, stopped at the end.
my @children;
END { for my $child (@children) { kill 'TERM', $child->[0]; waitpid($child->[0], 0); } }

sub start_child {
  my $pid = open(my $output, '-|', $SERVER, '--port', '0', @_) or die "cannot start $SERVER: $!";
  my $line = <$output>;
  die "the server printed no port\n" unless defined $line && $line =~ /^(\d+)$/;
  push @children, [$pid, $output];
  return $1;
}

sub free_port {
  require IO::Socket::INET;
  my $probe = IO::Socket::INET->new(LocalAddr => '127.0.0.1', LocalPort => 0, Listen => 1) or die "no port: $!";
  my $free = $probe->sockport;
  close($probe);
  return $free;
}

subtest 'each refusal names its cause and the key that changes it, once, the cause first' => sub {
  my ($user, $password, $path) = ('ferrow', 'perl-secret', '/cliservice');
  my $sasl = start_child('--sasl', 'PLAIN', '--sasl-user', $user, '--sasl-password', $password);
  my $http = start_child('--http', $path, '--http-user', $user, '--http-password', $password);
  my $faulting = start_child('--no-sasl', '--fault',
    'call=ExecuteStatement,occurrence=0,kind=error,sqlState=42000,errorCode=7,message=nope9');
  my $ensemble = '127.0.0.1:' . free_port();
  # name, connection keys, statement (undef: the connect fails), SQLSTATE,
  # native code of the first record, the records DBD::ODBC reads into errstr,
  # one a line.
  my @cases = (
    ['a wrong password over the binary SASL sign-in',
     "Host=127.0.0.1;Port=$sasl;AuthMech=3;ThriftTransport=1;UID=$user;PWD=wrong", undef, '28000', 20015,
     ['[Tavro][ThriftExtension] (20015) Authentication failed: the server refused the credentials; check the user '
      . 'name and password (UID and PWD).']],
    ['a refused OAuth token over HTTP',
     "Host=127.0.0.1;Port=$http;AuthMech=11;Auth_Flow=0;Auth_AccessToken=bad;ThriftTransport=2;HTTPPath=$path",
     undef, '28000', 20100,
     ['[Tavro][ThriftExtension] (20100) Authentication failed: The server refused the sign-in with HTTP status 401 '
      . '(Unauthorized): check the OAuth access token (Auth_AccessToken) or the OAuth flow that obtains it '
      . '(Auth_Flow).']],
    ['an encrypted password that is no hex text',
     "Host=127.0.0.1;Port=$port;AuthMech=3;ThriftTransport=1;UID=$user;EncryptedPWD=zz", undef, 'HY000', 11020,
     ['[Tavro][DriverSupport] (11020) The encrypted setting EncryptedPWD is not hex-encoded text: it must have an '
      . 'even number of the digits 0-9 and a-f.']],
    # DBI sets no login time-out: the ZooKeeper session time-out ends the
    # wait.
    ['a ZooKeeper ensemble that does not answer',
     "Host=$ensemble;ServiceDiscoveryMode=1;ZKNamespace=hiveserver2;ZKSessionTimeout=2;AuthMech=0;"
     . 'ThriftTransport=0', undef, 'HY000', 10307,
     ["[Tavro][FerrowODBC] (10307) The connection to the ZooKeeper ensemble $ensemble (Host) failed: no member of "
      . 'it opened a session within 2000 ms, the ZooKeeper session time-out (ZKSessionTimeout).']],
    ['a server refusal with a SQLSTATE and a code, the default road trying twice',
     "Host=127.0.0.1;Port=$faulting;AuthMech=0;ThriftTransport=0", 'SELECT 1', '42000', 10500,
     ["[Tavro][FerrowODBC] (10500) The server's SQL compiler rejected the statement, reporting SQLSTATE 42000 and "
      . 'error code 7: nope9']],
    ['a function the server does not have beside ones the engine does not know',
     "Host=127.0.0.1;Port=$port;AuthMech=0;ThriftTransport=0",
     "SELECT array(1, 2) AS a, map('k', 1) AS m, named_struct('x', 1) AS s", '42000', 10500,
     ["[Tavro][FerrowODBC] (10500) The server's SQL compiler rejected the statement, reporting SQLSTATE 42000: "
      . 'Error running query: org.apache.spark.sql.AnalysisException: no such function: named_struct',
      '[Tavro][SQLEngine] (4060) Unknown scalar function array.']],
  );
  for my $case (@cases) {
    my ($name, $keys, $statement, $state, $native, $records) = @$case;
    my $handle = DBI->connect("dbi:ODBC:DRIVER={$DRIVER};$keys", '', '',
      { RaiseError => 0, PrintError => 0, PrintWarn => 0, AutoCommit => 1 });
    my ($got_state, $errstr);
    if (defined $statement) {
      ok($handle, "$name: connected") or next;
      ok(!$handle->do($statement), "$name: refused");
      ($got_state, $errstr) = ($handle->state, $handle->errstr);
      $handle->disconnect;
    } else {
      ok(!$handle, "$name: refused");
      ($got_state, $errstr) = ($DBI::state, $DBI::errstr);
    }
    # DBD::ODBC's err is its own (1) and its state the last record's; each
    # record is a line of errstr, "(SQL-state)" after it, and holds its
    # native code.
    like($errstr, qr/\A\[Tavro\]\[\w+\] \($native\) /, "$name: the first record's native code");
    is($got_state, $state, "$name: the SQLSTATE");
    my @lines = split /\n/, $errstr;
    is(scalar(@lines), scalar(@$records), "$name: one line a record") or diag($errstr);
    for my $i (0 .. $#$records) {
      my $line = $lines[$i] // '';
      $line =~ s/ \(SQL-\w{5}\)(?: \[state was \w{5} now \w{5}\])?$//;
      is($line, $records->[$i], "$name: record " . ($i + 1));
    }
  }
  # Autocommit off, which a server without transactions refuses: the key
  # that lets it through is named.
  ok(!eval { connect_by_dsn(AutoCommit => 0); 1 }, 'autocommit off is refused');
  is($DBI::state, 'HYC00', 'with HYC00');
  like($DBI::errstr, qr/\A\Q[Tavro][ODBC] (1477) Transactions are not supported by the data source: set IgnoreTransactions=1 to accept autocommit off and the transaction calls, which then do nothing.\E/,
    'naming IgnoreTransactions');
  # An information type no one defines.
  ok(!eval { $dbh->get_info(500); 1 }, 'information type 500 is refused');
  like($dbh->errstr // '', qr/\A\Q[Tavro][ODBC] (1700) Invalid information type 500: the driver does not know it.\E/,
    'and is named');
};

# DBD::ODBC reads the warnings of SQLExecute, not those of SQLPrepare: a
# session the server lost before the prepare asked it to describe the
# result is told on the execute after it, once.
subtest 'a session replaced at prepare is told at the execute after it' => sub {
  # The prepare's ExecuteStatement comes after the connect's own set -v,
  # which the extension profile's connect does not run.
  my $first = ($ENV{FERROW_TEST_SERVER_PROFILE} // '') eq 'spark-extensions' ? 1 : 2;
  my $dropping = start_child('--no-sasl', '--fault', "call=ExecuteStatement,occurrence=$first,kind=invalid-session");
  my @told;
  my $handle = DBI->connect("dbi:ODBC:DRIVER={$DRIVER};Host=127.0.0.1;Port=$dropping;AuthMech=0;ThriftTransport=0",
    '', '', { RaiseError => 1, PrintError => 0, PrintWarn => 0, AutoCommit => 1,
              HandleSetErr => sub { my (undef, $err, $errstr, $state) = @_;
                                    push @told, [$state // '', $errstr // ''] if defined $err && !$err; return 0; } });
  my $sth = $handle->prepare('SELECT 7 AS n');
  my $before = scalar(@told);
  ok($sth->execute, 'the prepared statement runs');
  my @reopened = grep { $_->[1] =~ /\(10920\)/ } @told[$before .. $#told];
  is(scalar(@reopened), 1, 'its execute tells of the new session once') or diag(explain(\@told));
  is($reopened[0][0] // '', '01000', 'as the warning 01000');
  like($reopened[0][1] // '', qr/a new session was opened: the settings made with SET, the current schema chosen with USE and the temporary views of the old session are lost/,
    'naming what went with the old session');
  is_deeply($sth->fetchall_arrayref, [[7]], 'and reads its row');
  $before = scalar(@told);
  ok($sth->execute, 'run again');
  is(scalar(grep { $_->[1] =~ /\(10920\)/ } @told[$before .. $#told]), 0, 'it tells nothing more');
  $sth->finish;
  $handle->disconnect;
};

$dbh->do('DROP TABLE perl_values');
$dbh->disconnect;
done_testing();
