# product_tcl.tcl SERVER LIBRARY MESSAGES_DIR: Tcl's tdbc::odbc (as Tcl
# applications use it) through unixODBC and the product library, against
# ferrow-hs2-server run here as a child at a free port, with ODBC files and a
# HOME of its own.
#
# Connects by DSN and by connection string; the tables and columns methods
# with and without patterns and names in another case; a prepared INSERT with
# named parameters of every type tdbc::odbc binds (it types each parameter by
# SQLDescribeParam and binds text as wide characters of the described size);
# the rows read back cell by cell as dicts (a NULL is a missing key); a result
# of 100,000 rows; a server error's SQLSTATE in errorCode; transactions as
# tdbc drives them.
# tcltest reads its own options from argv: the arguments are taken first.
lassign $argv SERVER LIBRARY MESSAGES
set argv {}
package require tcltest 2
namespace import ::tcltest::test ::tcltest::testConstraint
encoding system utf-8
fconfigure stdout -encoding utf-8
fconfigure stderr -encoding utf-8

set DRIVER "Ferrow Product"
set DSN FerrowTcl
set ROWS 100000
set COUNTING "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $ROWS)\
    SELECT i, 'row ' || i AS t FROM n"

set work [file join [expr {[info exists env(TMPDIR)] ? $env(TMPDIR) : "/tmp"}] ferrow-tcl-[pid]]
file mkdir $work [file join $work home]

proc write_file {name text} {
    set file [open [file join $::work $name] w]
    puts -nonewline $file $text
    close $file
}

set server [open |[list $SERVER --port 0 --no-sasl] r]
if {[gets $server port] <= 0 || ![string is integer -strict $port]} {
    error "the server printed no port"
}
proc stop_server {} {
    catch {exec kill [pid $::server]}
    catch {close $::server}
    file delete -force $::work
}

write_file odbcinst.ini "\[$DRIVER\]\nDriver=$LIBRARY\n"
write_file odbc.ini "\[$DSN\]\nDriver=$DRIVER\nHost=127.0.0.1\nPort=$port\nAuthMech=0\nThriftTransport=0\n"
write_file tavro.ferrowodbc.ini "\[Driver\]\nERRORMESSAGESPATH=$MESSAGES\nLogLevel=0\nLogPath=$work/\n"
array set env [list ODBCSYSINI $work ODBCINI [file join $work odbc.ini] \
    TAVROFERROWINI [file join $work tavro.ferrowodbc.ini] HOME [file join $work home]]
# Loaded once the configuration is in place: the package makes its ODBC
# environment as it loads.
package require tdbc::odbc

set CONNECTION_STRING "DRIVER={$DRIVER};Host=127.0.0.1;Port=$port;AuthMech=0;ThriftTransport=0"

test connect-1 {connect by DSN and by connection string} -body {
    set answers {}
    foreach how [list "DSN=$DSN" $CONNECTION_STRING] {
        set c [tdbc::odbc::connection new $how]
        lappend answers [$c allrows -as lists {SELECT c_int, c_string FROM all_types WHERE c_int IS NOT NULL}]
        $c close
    }
    set answers
} -result {{{2147483647 {Spark text}}} {{2147483647 {Spark text}}}}

test connect-2 {the DSN is among the data sources unixODBC lists} -body {
    dict exists [tdbc::odbc::datasources] $DSN
} -result 1

test connect-3 {an unknown DSN is refused with the driver manager's SQLSTATE} -body {
    catch {tdbc::odbc::connection new "DSN=NoSuchDsn"} message options
    lindex [dict get $options -errorcode] 2
} -result IM002

tdbc::odbc::connection create db "DSN=$DSN"

test catalog-1 {tables without a pattern, with one, with a wildcard and in upper case} -body {
    list [dict exists [db tables] all_types] [dict keys [db tables all_types]] \
        [dict keys [db tables all%]] [dict keys [db tables ALL_TYPES]] [dict keys [db tables no_such%]]
} -result {1 all_types all_types all_types {}}

test catalog-2 {a table's row says what it is} -body {
    set row [dict get [db tables all_types] all_types]
    list [dict get $row TABLE_NAME] [dict get $row TABLE_TYPE] [dict get $row TABLE_SCHEM]
} -result {all_types TABLE default}

test catalog-3 {columns of a table in order, typed as its query reports them} -body {
    set columns [db columns all_types]
    set names [dict keys $columns]
    set statement [db prepare {SELECT * FROM all_types}]
    set result [$statement execute]
    set described [$result columns]
    $result close
    $statement close
    list [llength $names] [expr {$names eq $described}] \
        [dict get $columns c_bigint type] [dict get $columns c_decimal precision] \
        [dict get $columns c_decimal scale] [dict get $columns c_string type]
} -result {21 1 bigint 10 2 varchar}

test catalog-4 {columns by pattern and in another case} -body {
    list [dict keys [db columns all_types c_int%]] [dict keys [db columns ALL_TYPES C_SMALL%]] \
        [dict keys [db columns all_types c_int]]
} -result {{c_int c_interval_ym c_interval_dt} c_smallint c_int}

test catalog-5 {a table that is not there has no columns} -body {
    dict size [db columns no_such_table]
} -result 0

# Non-ASCII in the Latin, Greek and CJK planes and beyond the BMP (a
# surrogate pair in UTF-16).
set PIECE "\u00e9\u20ac\u0436\u8a9e\U1d11e"
proc text_of {length} {
    set text [string repeat $::PIECE [expr {$length / [string length $::PIECE] + 1}]]
    string range $text 0 [expr {$length - 1}]
}
set TEXTS [list {} "\u00fc" [text_of 300] [text_of 100000]]
set COLUMNS {id c_tiny c_small c_int c_big c_double c_decimal c_text c_date c_timestamp}
# Each row as the dict tdbc::odbc reads back: a NULL is a missing key.
set INSERTED [list \
    [dict create id 1 c_tiny -128 c_small -32768 c_int -2147483648 c_big -9223372036854775808 \
         c_double 1.5 c_decimal -1234567890123456789012.345678 c_text [lindex $TEXTS 0] \
         c_date 2024-02-29 c_timestamp {2024-02-29 12:34:56.123456}] \
    [dict create id 2 c_tiny 127 c_small 32767 c_int 2147483647 c_big 9223372036854775807 \
         c_double -2.5e-300 c_decimal 1234567890123456789012.345678 c_text [lindex $TEXTS 1] \
         c_date 1970-01-01 c_timestamp {1999-12-31 23:59:59}] \
    [dict create id 3 c_tiny 0 c_small 1 c_int 2 c_big 4294967296 c_double 0.1 c_decimal 0.000001 \
         c_text [lindex $TEXTS 2] c_date 0001-01-01 c_timestamp {2038-01-19 03:14:08.5}] \
    [dict create id 4 c_tiny 1 c_small 2 c_int 3 c_big -4294967297 c_double 1.7976931348623157e308 \
         c_decimal 9999999999999999999999.999999 c_text [lindex $TEXTS 3] c_date 9999-12-31 \
         c_timestamp {1900-03-01 00:00:00.000001}] \
    [dict create id 5]]
set LONG_TEXT_IDS {3 4}
# Where the text read back differs from the text bound: the driver writes a
# timestamp's fraction to the column's six digits (a decimal below 1 keeps
# its 0 before the point).
set READ_AS {3 {c_timestamp {2038-01-19 03:14:08.500000}}}

db allrows {CREATE TABLE tcl_values (id INT, c_tiny TINYINT, c_small SMALLINT, c_int INT, c_big BIGINT,
    c_double DOUBLE, c_decimal DECIMAL(28,6), c_text STRING, c_date DATE, c_timestamp TIMESTAMP)}
set insert [db prepare {INSERT INTO tcl_values VALUES (:id, :c_tiny, :c_small, :c_int, :c_big, :c_double,
    :c_decimal, :c_text, :c_date, :c_timestamp)}]

test insert-1 {the markers as SQLDescribeParam gives them} -body {
    set types {}
    dict for {name description} [$insert params] {
        lappend types $name [dict get $description type]
    }
    set types
} -result {id integer c_tiny tinyint c_small smallint c_int integer c_big bigint c_double double\
    c_decimal decimal c_text varchar c_date date c_timestamp timestamp}

proc short_rows {} {
    lmap row $::INSERTED {
        expr {[dict get $row id] in $::LONG_TEXT_IDS ? [continue] : $row}
    }
}
proc long_rows {} {
    lmap row $::INSERTED {
        expr {[dict get $row id] in $::LONG_TEXT_IDS ? $row : [continue]}
    }
}

test insert-2 {a prepared INSERT of rows whose texts fit in 255 characters, NULLs among them} -body {
    foreach row [short_rows] {
        [$insert execute $row] close
    }
    db allrows -as lists {SELECT COUNT(*) FROM tcl_values}
} -result 3

# tdbc::odbc binds a text with the size SQLDescribeParam gives: a marker for
# a STRING column is described as taking text of any length.
test insert-3 {a prepared INSERT of texts of 300 and 100,000 characters} -body {
    foreach row [long_rows] {
        [$insert execute $row] close
    }
    db allrows -as lists {SELECT COUNT(*) FROM tcl_values WHERE id IN (3, 4)}
} -result 2

test insert-4 {parameters typed by the application, as paramtype sets them} -body {
    set typed [db prepare {INSERT INTO tcl_values (id, c_big, c_double, c_text) VALUES (:id, :big, :x, :t)}]
    $typed paramtype big bigint
    $typed paramtype x double
    $typed paramtype t varchar 1000
    set id 6
    set big -9223372036854775807
    set x 0.25
    set t [lindex $TEXTS 2]
    # Variables of the caller's scope, as tdbc reads them without a dict.
    [$typed execute] close
    $typed close
    db allrows -as lists {SELECT c_big, c_double, length(c_text) FROM tcl_values WHERE id = 6}
} -result {{-9223372036854775807 0.25 300}}

# The comparison of one cell: a double by value, the rest as text.
proc same_cell {column got want} {
    if {$column eq "c_double"} {
        return [expr {$got == $want}]
    }
    return [expr {$got eq $want}]
}

proc check_rows {ids} {
    set mismatches {}
    set got [db allrows "SELECT * FROM tcl_values WHERE id IN ([join $ids ,]) ORDER BY id"]
    set wanted [lmap row $::INSERTED {expr {[dict get $row id] in $ids ? $row : [continue]}}]
    if {[llength $got] != [llength $wanted]} {
        return "[llength $got] rows, [llength $wanted] wanted"
    }
    foreach row $got want $wanted {
        set id [dict get $want id]
        if {[dict exists $::READ_AS $id]} {
            set want [dict merge $want [dict get $::READ_AS $id]]
        }
        foreach column $::COLUMNS {
            set has [dict exists $row $column]
            if {$has != [dict exists $want $column]} {
                lappend mismatches "row $id $column: [expr {$has ? {a value} : {NULL}}]"
            } elseif {$has && ![same_cell $column [dict get $row $column] [dict get $want $column]]} {
                set text [dict get $row $column]
                lappend mismatches "row $id $column: [string range $text 0 40] ([string length $text])"
            }
        }
    }
    return $mismatches
}

test read-1 {the rows read back cell by cell} -body {
    check_rows {1 2 5}
} -result {}

test read-2 {the long texts read back whole} -body {
    check_rows {3 4}
} -result {}

test read-3 {a long text read back through SQLGetData, in pieces} -body {
    # Made by the server, so that its reading does not hang on its binding.
    set rows [db allrows -as lists "SELECT repeat('\u00e9\u20ac\u0436', 40000) AS t"]
    set text [lindex $rows 0 0]
    list [string length $text] [expr {$text eq [string repeat "\u00e9\u20ac\u0436" 40000]}]
} -result {120000 1}

test read-4 {integers to 64 bits are Tcl integers} -body {
    set row [lindex [db allrows -as lists {SELECT c_big, c_int FROM tcl_values WHERE id = 2}] 0]
    list [expr {[lindex $row 0] + 0 == 9223372036854775807}] [string is wideinteger -strict [lindex $row 0]] \
        [expr {[lindex $row 1] + 1}]
} -result {1 1 2147483648}

test fetch-1 "a result of $ROWS rows arrives whole and in order" -body {
    set count 0
    set in_order 1
    db foreach -as lists row $COUNTING {
        incr count
        if {[lindex $row 0] != $count || [lindex $row 1] ne "row $count"} {
            set in_order 0
        }
    }
    list $count $in_order
} -result [list $ROWS 1]

test error-1 {a server error carries its SQLSTATE} -body {
    list [catch {db allrows {SELECT * FROM no_such_table}} message options] \
        [lindex [dict get $options -errorcode] 2] [string match *no_such_table* $message]
} -result {1 42P01 1}

test error-2 {the connection stays usable} -body {
    db allrows -as lists {SELECT 7}
} -result 7

test transaction-1 {a transaction is refused: the server has none} -body {
    list [catch {db begintransaction} message options] [lindex [dict get $options -errorcode] 2] \
        [string match {*(1477) Transactions are not supported*} $message]
} -result {1 HYC00 1}

test transaction-2 {the transaction method refuses its script and runs none of it} -body {
    set ran 0
    list [catch {db transaction {set ran 1; db allrows {INSERT INTO tcl_values (id) VALUES (99)}}}] $ran \
        [db allrows -as lists {SELECT COUNT(*) FROM tcl_values WHERE id = 99}]
} -result {1 0 0}

test transaction-3 {after the refusal statements run in autocommit} -body {
    db allrows {INSERT INTO tcl_values (id) VALUES (7)}
    db allrows -as lists {SELECT id FROM tcl_values WHERE id = 7}
} -result 7

db allrows {DROP TABLE tcl_values}
$insert close
db close
stop_server

set failed $::tcltest::numTests(Failed)
::tcltest::cleanupTests
exit [expr {$failed > 0}]
