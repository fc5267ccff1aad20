# product_ruby.rb SERVER LIBRARY MESSAGES_DIR BUILD: ruby-odbc (as Ruby
# applications use it) through unixODBC and the product library, against
# ferrow-hs2-server run here as a child at a free port, with ODBC files and a
# HOME of its own. BUILD is odbc (the ANSI build: text as bytes through the
# ANSI functions) or odbc_utf8 (the wide functions, text as UTF-8 strings);
# one process can load only one of them.
#
# Connects by DSN and by connection string; tables and columns with nil and
# empty arguments and names in another case; a prepared INSERT of every type
# ruby-odbc binds (it types and sizes each parameter by SQLDescribeParam); the
# rows read back cell by cell as the Ruby objects it makes (Integer, Float,
# String, ODBC::Date, ODBC::TimeStamp); a result of 100,000 rows; a server
# error's SQLSTATE; transactions as ruby-odbc drives them.
SERVER, LIBRARY, MESSAGES, BUILD = ARGV.shift(4)
raise 'BUILD must be odbc or odbc_utf8' unless %w[odbc odbc_utf8].include?(BUILD)

require 'fileutils'
require 'tmpdir'

# ruby-odbc sizes a column's buffer by the column size the driver describes
# and reads it with one SQLGetData; a value longer than that size is then read
# past the end of its own buffer, whatever length the driver reports. Only a
# column described longer than 65536 is read in pieces. STRING columns are
# described with DefaultStringColumnLength (255 unless set): the client's
# limit, so its users set it above 65536, as the DSN here does, to the least
# that works. A text marker for a STRING column still takes longer values
# (the 100,000-character row).
LONGEST_STRING = 65_537

DRIVER = 'Ferrow Product'
DSN = 'FerrowRuby'
ROWS = 100_000
COUNTING = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < #{ROWS}) " \
           "SELECT i, 'row ' || i AS t FROM n"

WORK = Dir.mktmpdir('ferrow-ruby-')
SERVER_IO = IO.popen([SERVER, '--port', '0', '--no-sasl'])
# Registered before minitest's own exit handler, so run after the cases.
at_exit do
  Process.kill('TERM', SERVER_IO.pid)
  SERVER_IO.close
  FileUtils.rm_rf(WORK)
end
PORT = Integer(SERVER_IO.gets || raise('the server printed no port'))

File.write(File.join(WORK, 'odbcinst.ini'), "[#{DRIVER}]\nDriver=#{LIBRARY}\n")
File.write(File.join(WORK, 'odbc.ini'),
           "[#{DSN}]\nDriver=#{DRIVER}\nHost=127.0.0.1\nPort=#{PORT}\nAuthMech=0\nThriftTransport=0\n" \
           "DefaultStringColumnLength=#{LONGEST_STRING}\n")
File.write(File.join(WORK, 'tavro.ferrowodbc.ini'),
           "[Driver]\nERRORMESSAGESPATH=#{MESSAGES}\nLogLevel=0\nLogPath=#{WORK}/\n")
FileUtils.mkdir_p(File.join(WORK, 'home'))
ENV.update('ODBCSYSINI' => WORK, 'ODBCINI' => File.join(WORK, 'odbc.ini'),
           'TAVROFERROWINI' => File.join(WORK, 'tavro.ferrowodbc.ini'), 'HOME' => File.join(WORK, 'home'))
# ruby-odbc finds the driver manager by dlopen as it loads; Debian's build
# finds none on its own (its SQLAllocEnv answers "Cannot allocate SQLHENV"):
# the test preloads unixODBC, as its users must.
require BUILD
require 'minitest/autorun'
CONNECTION_STRING = "DRIVER={#{DRIVER}};Host=127.0.0.1;Port=#{PORT};AuthMech=0;ThriftTransport=0;" \
                    "DefaultStringColumnLength=#{LONGEST_STRING}"

# Non-ASCII in the Latin, Cyrillic and CJK ranges and beyond the BMP. The
# UTF-8 build turns a character beyond the BMP into a wrong surrogate pair
# itself, both ways (U+1D11E goes as D902 DC34, not D834 DD1E): the client's
# fault, so its texts stay within the BMP.
PIECE = BUILD == 'odbc_utf8' ? "é€ж語" : "é€ж語𝄞"
def text_of(length)
  (PIECE * (length / PIECE.length + 1))[0, length]
end
TEXTS = ['', 'ü', text_of(300), text_of(100_000)].freeze
LONG_TEXT_IDS = [3, 4].freeze
NAMES = %w[id c_tiny c_small c_int c_big c_double c_decimal c_text c_date c_timestamp].freeze
INSERTED = [
  [1, -128, -32_768, -2_147_483_648, -9_223_372_036_854_775_808, 1.5, '-1234567890123456789012.345678', TEXTS[0],
   ODBC::Date.new(2024, 2, 29), ODBC::TimeStamp.new(2024, 2, 29, 12, 34, 56, 123_456_000)],
  [2, 127, 32_767, 2_147_483_647, 9_223_372_036_854_775_807, -2.5e-300, '1234567890123456789012.345678', TEXTS[1],
   ODBC::Date.new(1970, 1, 1), ODBC::TimeStamp.new(1999, 12, 31, 23, 59, 59, 0)],
  [3, 0, 1, 2, 4_294_967_296, 0.1, '0.000001', TEXTS[2], ODBC::Date.new(1, 1, 1),
   ODBC::TimeStamp.new(2038, 1, 19, 3, 14, 8, 500_000_000)],
  [4, 1, 2, 3, -4_294_967_297, 1.7976931348623157e308, '9999999999999999999999.999999', TEXTS[3],
   ODBC::Date.new(9999, 12, 31), ODBC::TimeStamp.new(1900, 3, 1, 0, 0, 0, 1000)],
  [5, nil, nil, nil, nil, nil, nil, nil, nil, nil]
].freeze
# ruby-odbc binds an Integer as a C int, 32 bits where the BIGINT marker has
# 64, and refuses a larger one (RangeError "too big to convert to `int'", or
# TypeError past Ruby's fixnums): the client's limit. Its users pass such a
# value as its text, which the driver takes for the BIGINT marker whole.
C_INT_RANGE = (-2**31...2**31).freeze
def bindable(row)
  row.map { |value| value.is_a?(Integer) && !C_INT_RANGE.cover?(value) ? value.to_s : value }
end
# Every text reads back as bound: a decimal below 1 keeps its 0 before the
# point.
READ_AS = {}.freeze

# The ANSI build hands text over as bytes (in the ODBC character set, UTF-8
# here); the UTF-8 build as UTF-8 strings.
def as_text(value)
  return value unless value.is_a?(String)

  BUILD == 'odbc' ? value.dup.force_encoding(Encoding::UTF_8) : value
end

def connect_by_dsn
  ODBC.connect(DSN)
end

def connect_by_string
  ODBC::Database.new.drvconnect(CONNECTION_STRING)
end

def all_rows(database, sql)
  statement = database.run(sql)
  statement.fetch_all || []
ensure
  statement&.drop
end

def state_of(error)
  error.message[/\A(\w{5})/, 1]
end

# One database for the cases, the table of every type filled once.
DB = connect_by_dsn
DB.do('CREATE TABLE ruby_values (id INT, c_tiny TINYINT, c_small SMALLINT, c_int INT, c_big BIGINT, ' \
      'c_double DOUBLE, c_decimal DECIMAL(28,6), c_text STRING, c_date DATE, c_timestamp TIMESTAMP)')
INSERT_ERRORS = {}
INSERT = DB.prepare('INSERT INTO ruby_values VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)')
# One prepared statement for every row: ruby-odbc describes the markers again
# before each execution and binds by what the driver answers (refused, it
# binds by the Ruby values, a TIMESTAMP as text of 19 characters, too short
# for row 3's fraction, and drops the statement on that failure).
INSERTED.each do |row|
  begin
    INSERT.execute(*bindable(row))
  rescue StandardError => e
    INSERT_ERRORS[row[0]] = e.message
  end
end
Minitest.after_run do
  DB.do('DROP TABLE ruby_values')
  DB.disconnect
end

class RubyOdbcSuite < Minitest::Test
  def test_connect_by_dsn_and_by_connection_string
    [connect_by_dsn, connect_by_string].each do |db|
      assert db.connected?
      assert_equal [[2_147_483_647, 'Spark text']],
                   all_rows(db, 'SELECT c_int, c_string FROM all_types WHERE c_int IS NOT NULL')
                     .map { |r| [r[0], as_text(r[1])] }
      db.disconnect
    end
    error = assert_raises(ODBC::Error) { ODBC.connect('NoSuchDsn') }
    assert_equal 'IM002', state_of(error)
  end

  def test_the_dsn_is_among_the_data_sources
    # SQLDataSources is the driver manager's alone; through the UTF-8 build
    # the names arrive cut to half their length (between ruby-odbc and
    # unixODBC, the driver takes no part).
    skip 'the UTF-8 build cuts data source names' if BUILD == 'odbc_utf8'
    assert_includes ODBC.datasources.map(&:name), DSN
  end

  def table_names(statement)
    rows = statement.fetch_all || []
    statement.drop
    rows.map { |r| [as_text(r[2]), as_text(r[3])] }
  end

  def test_tables_with_nil_empty_and_other_case_names
    assert_equal [%w[all_types TABLE]], table_names(DB.tables('all_types'))
    assert_equal [%w[all_types TABLE]], table_names(DB.tables('all%'))
    # Spark's names are case-insensitive and stored in lower case.
    assert_equal [%w[all_types TABLE]], table_names(DB.tables('ALL_TYPES'))
    assert_equal [], table_names(DB.tables('no_such%'))
    assert_includes table_names(DB.tables), %w[all_types TABLE]
  end

  def test_columns_in_order_typed_as_the_query_reports_them
    statement = DB.columns('all_types')
    columns = statement.fetch_all
    statement.drop
    assert_equal 21, columns.size
    names = columns.map { |c| as_text(c[3]) }
    query = DB.run('SELECT * FROM all_types')
    described = query.columns(true)
    query.drop
    assert_equal names, described.map { |c| as_text(c.name) }
    assert_equal columns.map { |c| c[4] }, described.map(&:type)
    by_name = columns.to_h { |c| [as_text(c[3]), c] }
    assert_equal ODBC::SQL_BIGINT, by_name['c_bigint'][4]
    assert_equal [10, 2], by_name['c_decimal'].values_at(6, 8)
    assert_equal 'STRING', as_text(by_name['c_string'][5])
    other_case = DB.columns('ALL_TYPES', 'C_INT')
    assert_equal ['c_int'], other_case.fetch_all.map { |c| as_text(c[3]) }
    other_case.drop
  end

  # An ODBC 2 application (the ANSI build) is given the ODBC 2 codes of the
  # date and time types.
  DATE_TYPES = BUILD == 'odbc' ? [ODBC::SQL_DATE, ODBC::SQL_TIMESTAMP] : [ODBC::SQL_TYPE_DATE, ODBC::SQL_TYPE_TIMESTAMP]

  def test_the_markers_as_sqldescribeparam_gives_them
    # Read before an execute: ruby-odbc puts the types it binds in their place.
    statement = DB.prepare('INSERT INTO ruby_values VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)')
    described = (0...statement.nparams).map { |i| statement.parameter(i) }
    statement.drop
    assert_equal [ODBC::SQL_INTEGER, ODBC::SQL_TINYINT, ODBC::SQL_SMALLINT, ODBC::SQL_INTEGER, ODBC::SQL_BIGINT,
                  ODBC::SQL_DOUBLE, ODBC::SQL_DECIMAL, ODBC::SQL_VARCHAR, *DATE_TYPES], described.map(&:type)
    assert_equal [28, 6], [described[6].precision, described[6].scale]
  end

  def check_rows(ids)
    assert_equal({}, INSERT_ERRORS.slice(*ids), 'inserted')
    rows = all_rows(DB, "SELECT * FROM ruby_values WHERE id IN (#{ids.join(',')}) ORDER BY id")
    wanted = INSERTED.select { |r| ids.include?(r[0]) }
    assert_equal wanted.size, rows.size
    rows.zip(wanted).each do |got, want|
      NAMES.each_with_index do |name, c|
        label = "row #{want[0]} #{name}"
        expected = READ_AS.fetch(want[0], {}).fetch(c, want[c])
        value = got[c]
        if expected.nil?
          assert_nil value, label
        elsif name == 'c_decimal'
          # ruby-odbc reads a DECIMAL as its text.
          assert_equal expected, as_text(value), label
        elsif name == 'c_text'
          text = as_text(value)
          assert_equal expected.length, text.length, "#{label} length"
          assert text == expected, "#{label} equal"
        elsif %w[c_date c_timestamp].include?(name)
          assert_equal expected.to_s, value.to_s, label
          assert_kind_of expected.class, value, label
        else
          assert_equal expected, value, label
          assert_kind_of expected.class, value, label
        end
      end
    end
  end

  def test_the_rows_read_back_cell_by_cell
    check_rows([1, 2, 5])
  end

  def test_the_long_texts_read_back_whole
    check_rows(LONG_TEXT_IDS)
  end

  def test_a_long_text_made_by_the_server_reads_back_whole
    rows = all_rows(DB, "SELECT repeat('é€ж', 40000) AS t")
    assert_equal 'é€ж' * 40_000, as_text(rows[0][0])
  end

  def test_a_result_of_100000_rows_arrives_whole_and_in_order
    statement = DB.run(COUNTING)
    count = 0
    in_order = true
    statement.each do |row|
      count += 1
      in_order &&= row[0] == count && as_text(row[1]) == "row #{count}"
    end
    statement.drop
    assert_equal ROWS, count
    assert in_order
  end

  def test_a_server_error_carries_its_sqlstate
    error = assert_raises(ODBC::Error) { DB.run('SELECT * FROM no_such_table') }
    assert_equal '42P01', state_of(error)
    assert_match(/no_such_table/, error.message)
    assert_equal [[7]], all_rows(DB, 'SELECT 7')
  end

  def test_transactions_are_refused_the_server_has_none
    assert DB.autocommit
    error = assert_raises(ODBC::Error) { DB.autocommit = false }
    # The ANSI build is an ODBC 2 application: it sees HYC00's ODBC 2 form.
    assert_equal BUILD == 'odbc' ? 'S1C00' : 'HYC00', state_of(error)
    assert_match(/Transactions are not supported/, error.message)
    assert DB.autocommit
    # ruby-odbc's transaction block goes on when autocommit cannot be turned
    # off, and rolls back when the block raises: the statements ran in
    # autocommit and stay, as the driver said they would.
    assert_raises(RuntimeError) do
      DB.transaction do
        DB.do('INSERT INTO ruby_values (id) VALUES (8)')
        raise 'undo'
      end
    end
    assert_equal [[1]], all_rows(DB, 'SELECT COUNT(*) FROM ruby_values WHERE id = 8')
    # A commit and a rollback in autocommit mode succeed and change nothing.
    DB.do('INSERT INTO ruby_values (id) VALUES (7)')
    DB.commit
    DB.rollback
    assert_equal [[1]], all_rows(DB, 'SELECT COUNT(*) FROM ruby_values WHERE id = 7')
  end
end
