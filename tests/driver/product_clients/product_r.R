# product_r.R SERVER LIBRARY MESSAGES_DIR: R's RODBC (as R users write it:
# odbcConnect, odbcDriverConnect, sqlTables, sqlColumns, sqlTypeInfo,
# sqlQuery, sqlSave, sqlFetch) through unixODBC and the product library,
# against ferrow-hs2-server run here as a child at a free port, with ODBC
# files and a HOME of its own.
#
# Connects by DSN and by connection string; the catalog as RODBC asks for it
# (sqlSave and sqlFetch look the table up through SQLTables and SQLColumns
# first); sqlSave into a table it creates itself; sqlSave with fast=TRUE (one
# prepared INSERT executed per row, parameters typed by SQLColumns) and with
# fast=FALSE (one INSERT of literals per row) of every type RODBC binds, read
# back cell by cell with the R class RODBC gives; a result of 100,000 rows,
# whole and in pieces; 10,000 rows of texts up to 100,000 characters through
# sqlSave(fast=TRUE) at a peak memory bounded by the data; an error's
# SQLSTATE as RODBC shows it; transactions as odbcSetAutoCommit and
# odbcEndTran drive them.
#
# R has no 64-bit integer: an integer is 32 bits, with -2147483648 taken for
# NA, and RODBC reads a BIGINT as its text made a double, binds a double as
# SQL_C_DOUBLE and an integer as SQL_C_SLONG. A BIGINT is exact from R only
# where a double is (to 2^53, and the powers of two beyond): its extremes as
# R holds them are -2^63 and 2^63 - 1024; the BIGINT's own are checked as
# text (as.is).

args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 3L) stop("usage: product_r.R SERVER LIBRARY MESSAGES_DIR")
SERVER <- args[[1L]]
LIBRARY <- args[[2L]]
MESSAGES <- args[[3L]]
DRIVER <- "Ferrow Product"
DSN <- "FerrowR"
ROWS <- 100000L
COUNTING <- sprintf(paste("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %d)",
                          "SELECT i, 'row ' || i AS t FROM n"), ROWS)
# RODBC sizes a text parameter by the COLUMN_SIZE SQLColumns reports (the
# driver's DefaultStringColumnLength for STRING, 255 unless set) and cuts a
# longer value to that many bytes, with a warning. Its users set the length
# their data needs: 100,000 characters of four-byte ones fit.
STRING_LENGTH <- 400000L
# RODBC reads no more than 65535 bytes of a text column (its documented
# sanity check) and ignores the driver's truncation warning (01004): the
# rest is silently lost. Debian's SQLite ODBC driver gives the same cut. The
# driver fills the buffer with whole characters and reports the whole
# length; longer texts are checked here through the server's substr.
READ_LIMIT <- 65535L
PIECE_LENGTH <- 20000L

# The Debian package's RODBC, not one from the machine's user libraries.
library(RODBC, lib.loc = "/usr/lib/R/site-library")
# RODBC turns TIMESTAMP text into POSIXct in the session's time zone.
Sys.setenv(TZ = "UTC")

passed <- 0L
failed <- 0L

check <- function(condition, label, detail = NULL) {
  if (isTRUE(condition)) {
    passed <<- passed + 1L
    cat("ok -", label, "\n")
  } else {
    failed <<- failed + 1L
    cat("FAILED -", label, if (!is.null(detail)) paste(":", paste(deparse(detail), collapse = " ")), "\n")
  }
}

same <- function(got, want, label) check(identical(got, want), label, list(got = got, want = want))

work <- tempfile("ferrow-r-")
dir.create(file.path(work, "home"), recursive = TRUE)
server_pid <- NA_integer_

start_server <- function() {
  pid_file <- file.path(work, "server.pid")
  port_file <- file.path(work, "server.port")
  # The shell writes its pid and becomes the server: the pid to stop.
  inner <- sprintf("echo $$ > %s; exec %s --port 0 --no-sasl > %s", shQuote(pid_file), shQuote(SERVER),
                   shQuote(port_file))
  system(paste("sh -c", shQuote(inner)), wait = FALSE)
  # A hang guard only: the server prints its port once bound.
  for (attempt in 1:600) {
    line <- if (file.exists(port_file)) readLines(port_file, n = 1L, warn = FALSE) else character(0)
    if (length(line) == 1L && grepl("^[0-9]+$", line)) {
      server_pid <<- as.integer(readLines(pid_file, n = 1L))
      return(as.integer(line))
    }
    Sys.sleep(0.05)
  }
  stop("the server printed no port")
}

write_configuration <- function(port) {
  # The driver manager's trace, when a run needs it: Trace=Yes here.
  writeLines(c("[ODBC]", "Trace=No", sprintf("TraceFile=%s/trace.log", work), "",
               sprintf("[%s]", DRIVER), sprintf("Driver=%s", LIBRARY)), file.path(work, "odbcinst.ini"))
  writeLines(c(sprintf("[%s]", DSN), sprintf("Driver=%s", DRIVER), "Host=127.0.0.1", sprintf("Port=%d", port),
               "AuthMech=0", "ThriftTransport=0", sprintf("DefaultStringColumnLength=%d", STRING_LENGTH)),
             file.path(work, "odbc.ini"))
  writeLines(c("[Driver]", sprintf("ERRORMESSAGESPATH=%s", MESSAGES), "LogLevel=0", sprintf("LogPath=%s/", work)),
             file.path(work, "tavro.ferrowodbc.ini"))
  Sys.setenv(ODBCSYSINI = work, ODBCINI = file.path(work, "odbc.ini"),
             TAVROFERROWINI = file.path(work, "tavro.ferrowodbc.ini"), HOME = file.path(work, "home"))
}

connection_string <- function(port, keys = "") {
  sprintf("DRIVER={%s};Host=127.0.0.1;Port=%d;AuthMech=0;ThriftTransport=0%s", DRIVER, port, keys)
}

# The warnings a call gives, and its value.
with_warnings <- function(expr) {
  seen <- character(0)
  value <- withCallingHandlers(expr, warning = function(w) {
    seen <<- c(seen, conditionMessage(w))
    invokeRestart("muffleWarning")
  })
  list(value = value, warnings = seen)
}

# The peak resident size since the last reset, and the reset: writing 5 to
# clear_refs sets the peak to the current size.
status_bytes <- function(field) {
  line <- grep(paste0("^", field, ":"), readLines("/proc/self/status"), value = TRUE)
  as.numeric(sub("^[^0-9]*([0-9]+) kB.*$", "\\1", line)) * 1024
}
reset_peak <- function() writeLines("5", "/proc/self/clear_refs")

# Non-ASCII in the Latin, Cyrillic and CJK ranges and beyond the BMP (four
# bytes in UTF-8). Lengths count characters, as the server does.
PIECE <- strsplit("\u00e9\u20ac\u0436\u8a9e\U0001d11e", "")[[1L]]
text_of <- function(length) paste(rep_len(PIECE, length), collapse = "")
TEXTS <- c("", "\u00fc", text_of(300L), text_of(100000L))

# How many of a text's first characters fit in a number of bytes.
characters_within <- function(text, bytes) {
  sum(cumsum(nchar(strsplit(text, "")[[1L]], type = "bytes")) <= bytes)
}

# A text of any length read back through the server's substr, in pieces
# within RODBC's read limit.
text_read_whole <- function(ch, table, id) {
  n <- sqlQuery(ch, sprintf("SELECT length(c_text) AS n FROM %s WHERE id = %d", table, id))$n
  pieces <- vapply(seq(1L, max(n, 1L), by = PIECE_LENGTH), function(from) {
    sqlQuery(ch, sprintf("SELECT substr(c_text, %d, %d) AS p FROM %s WHERE id = %d", from, PIECE_LENGTH, table, id),
             as.is = TRUE)$p
  }, "")
  paste(pieces, collapse = "")
}

case_connect <- function(port) {
  by_dsn <- odbcConnect(DSN)
  by_string <- odbcDriverConnect(connection_string(port))
  for (ch in list(by_dsn, by_string)) {
    how <- attr(ch, "connection.string")
    check(inherits(ch, "RODBC"), paste("connected:", how))
    same(unname(odbcGetInfo(ch)[["DBMS_Name"]]), "Spark SQL", "odbcGetInfo names the server")
    row <- sqlQuery(ch, "SELECT c_int, c_string FROM all_types WHERE c_int IS NOT NULL", stringsAsFactors = FALSE)
    same(row, data.frame(c_int = 2147483647L, c_string = "Spark text", stringsAsFactors = FALSE),
         "a row of the seed table, an integer and a character")
    odbcClose(ch)
  }
  refused <- with_warnings(odbcConnect("NoSuchDsn"))
  same(refused$value, -1L, "an unknown DSN is refused")
  check(any(grepl("IM002", refused$warnings)), "with the driver manager's SQLSTATE in RODBC's warning",
        refused$warnings)
}

case_catalog <- function(ch) {
  found <- sqlTables(ch, tableName = "all_types")
  same(found[, c("TABLE_SCHEM", "TABLE_NAME", "TABLE_TYPE")],
       data.frame(TABLE_SCHEM = "default", TABLE_NAME = "all_types", TABLE_TYPE = "TABLE", stringsAsFactors = FALSE),
       "sqlTables by name")
  same(sqlTables(ch, tableName = "ALL_TYPES")$TABLE_NAME, "all_types", "sqlTables, the name in upper case")
  same(sqlTables(ch, tableName = "all%", tableType = "TABLE")$TABLE_NAME, "all_types", "sqlTables, a pattern and a type")
  check("all_types" %in% sqlTables(ch)$TABLE_NAME, "sqlTables with no arguments lists the table")
  # The lists of catalogs, schemas and table types, as ODBC has them asked.
  same(sqlTables(ch, catalog = "%", schema = "", tableName = "")$TABLE_CAT, "SPARK", "the catalog list")
  check("default" %in% sqlTables(ch, catalog = "", schema = "%", tableName = "")$TABLE_SCHEM, "the schema list")
  check(all(c("TABLE", "VIEW") %in% sqlTables(ch, catalog = "", schema = "", tableName = "", tableType = "%")$TABLE_TYPE),
        "the table types")
  # literal=TRUE sets SQL_ATTR_METADATA_ID, under which ODBC wants every
  # identifier argument given: RODBC passes a null catalog and schema when
  # none are named, which the driver refuses with HY009, as ODBC says for a
  # driver with catalogs (SQLite's has none and takes it). Its users name
  # them.
  refused <- sqlTables(ch, tableName = "all_types", literal = TRUE, errors = TRUE)
  check(is.character(refused) && startsWith(refused[[1L]], "HY009"), "literal=TRUE without a catalog: HY009", refused)
  same(sqlTables(ch, catalog = "SPARK", schema = "default", tableName = "all_types", literal = TRUE)$TABLE_NAME,
       "all_types", "literal=TRUE with catalog and schema")

  columns <- sqlColumns(ch, "all_types")
  same(nrow(columns), 21L, "sqlColumns: every column")
  same(columns$ORDINAL_POSITION, 1:21, "in ordinal order")
  by_name <- split(columns, columns$COLUMN_NAME)
  same(by_name$c_bigint$DATA_TYPE, -5L, "c_bigint is SQL_BIGINT")
  same(c(by_name$c_decimal$COLUMN_SIZE, by_name$c_decimal$DECIMAL_DIGITS), c(10L, 2L), "c_decimal precision, scale")
  same(by_name$c_string$TYPE_NAME, "STRING", "c_string type name")
  same(by_name$c_string$COLUMN_SIZE, STRING_LENGTH, "c_string's size is the DSN's DefaultStringColumnLength")
  same(sqlColumns(ch, "ALL_TYPES")$COLUMN_NAME, columns$COLUMN_NAME, "sqlColumns, the name in upper case")
  same(sqlColumns(ch, "default.all_types")$COLUMN_NAME, columns$COLUMN_NAME, "sqlColumns, schema.table")
  check(inherits(try(sqlColumns(ch, "no_such_table"), silent = TRUE), "try-error"), "sqlColumns of no table stops")
  # Spark has no keys: sqlPrimaryKeys and the special columns are empty
  # results of their ODBC columns.
  keys <- sqlPrimaryKeys(ch, "all_types")
  check(is.data.frame(keys) && nrow(keys) == 0L && "PK_NAME" %in% names(keys), "sqlPrimaryKeys: none")
  special <- sqlColumns(ch, "all_types", special = TRUE)
  check(is.data.frame(special) && nrow(special) == 0L && "PSEUDO_COLUMN" %in% names(special), "special columns: none")

  # sqlSave picks the types of the tables it creates here.
  types <- sqlTypeInfo(ch)
  check(all(c("BIGINT", "DOUBLE", "INT", "STRING", "DATE", "TIMESTAMP", "DECIMAL") %in% types$TYPE_NAME),
        "sqlTypeInfo lists the server's types", types$TYPE_NAME)
  same(sqlTypeInfo(ch, "double")$TYPE_NAME, "DOUBLE", "sqlTypeInfo of double")
  same(sqlTypeInfo(ch, "integer")$TYPE_NAME, "INT", "sqlTypeInfo of integer")
  same(sort(sqlTypeInfo(ch, "varchar")$TYPE_NAME), c("STRING", "VARCHAR"), "sqlTypeInfo of varchar")
  # The statement's own description agrees with the catalog.
  described <- sqlQuery(ch, "SELECT c_boolean, c_int, c_double, c_string, c_date, c_timestamp FROM all_types",
                        stringsAsFactors = FALSE)
  same(vapply(described, function(column) class(column)[[1L]], ""),
       c(c_boolean = "integer", c_int = "integer", c_double = "numeric", c_string = "character", c_date = "Date",
         c_timestamp = "POSIXct"), "the R classes RODBC makes of the seed columns")
}

case_save_creating <- function(ch) {
  # sqlSave with no table makes one: a row name column and, from
  # sqlTypeInfo, INT for integers, DOUBLE for doubles and varchar(255) for
  # the rest; then it inserts (fast=TRUE, its default).
  made <- data.frame(n = c(1L, NA, -7L), x = c(0.5, -1e300, NA), s = c("a", NA, "\u00fc\U0001d11e"),
                     stringsAsFactors = FALSE, row.names = c("first", "second", "third"))
  sqlSave(ch, made, "r_made")
  columns <- sqlColumns(ch, "r_made")
  same(columns$COLUMN_NAME, c("rownames", "n", "x", "s"), "the columns sqlSave made")
  same(columns$TYPE_NAME, c("VARCHAR", "INT", "DOUBLE", "VARCHAR"), "with the types sqlTypeInfo gave")
  back <- sqlFetch(ch, "r_made", stringsAsFactors = FALSE)
  same(back[order(back$n), ], made[order(made$n), ], "sqlFetch gives the data frame back, row names and all")
  refused <- try(sqlSave(ch, made, "r_made"), silent = TRUE)
  check(inherits(refused, "try-error") && grepl("already exists", refused), "sqlSave refuses an existing table")
  sqlDrop(ch, "r_made")
  same(nrow(sqlTables(ch, tableName = "r_made")), 0L, "sqlDrop drops it")
}

VALUES_TABLE <- paste("(id INT, c_tiny TINYINT, c_small SMALLINT, c_int INT, c_big BIGINT, c_double DOUBLE,",
                      "c_decimal DECIMAL(28,6), c_text STRING, c_date DATE, c_timestamp TIMESTAMP, c_bool BOOLEAN)")
# What RODBC binds from each R class: an integer as SQL_C_SLONG, a double as
# SQL_C_DOUBLE, everything else (Date, POSIXct, character) as its
# as.character text, typed by SQLColumns. A logical goes as "TRUE" cut to the
# BOOLEAN's one byte, "T", which the driver rightly refuses (22018): its
# users bind 1 and 0 (the case below).
VALUES <- data.frame(
  id = 1:5,
  c_tiny = c(-128L, 127L, 0L, 1L, NA),
  c_small = c(-32768L, 32767L, 1L, 2L, NA),
  # -2147483648 is R's integer NA: the INT minimum has a case of its own.
  c_int = c(-2147483647L, 2147483647L, 2L, 3L, NA),
  c_big = c(-2^63, 2^63 - 1024, 2^53, -4294967297, NA),
  c_double = c(1.7976931348623157e308, -2.5e-300, 5e-324, 0.1, NA),
  # A DECIMAL(28,6) from a double: values a double holds exactly here,
  # those it does not in a case of their own.
  c_decimal = c(-1234567890.5, 0.25, 1e21, 0.015625, NA),
  c_text = c(TEXTS, NA),
  # R writes a Date before year 1000 without leading zeros ("1-01-01"):
  # the case below.
  c_date = as.Date(c("2024-02-29", "1970-01-01", "1000-01-01", "9999-12-31", NA)),
  # A POSIXct goes as its text: whole seconds unless digits.secs is set
  # (below); fractions that a double holds exactly.
  c_timestamp = as.POSIXct(c("2024-02-29 12:34:56.5", "1999-12-31 23:59:59", "2038-01-19 03:14:08.25",
                             "1900-03-01 00:00:00", NA), tz = "UTC"),
  c_bool = c(1L, 0L, 1L, 0L, NA),
  stringsAsFactors = FALSE)
VALUE_CLASSES <- c(id = "integer", c_tiny = "integer", c_small = "integer", c_int = "integer", c_big = "numeric",
                   c_double = "numeric", c_decimal = "numeric", c_text = "character", c_date = "Date",
                   c_timestamp = "POSIXct", c_bool = "integer")

# sqlSave writes every column of the table (it stops with "missing
# columns in 'data'" otherwise): rows of NAs but for the columns given,
# each of the class it is given in.
values_rows <- function(...) {
  given <- list(...)
  rows <- VALUES[rep(5L, length(given[[1L]])), ]
  row.names(rows) <- NULL
  for (name in names(given)) rows[[name]] <- given[[name]]
  rows
}

check_values_read_back <- function(ch, table, want, how) {
  got <- sqlQuery(ch, sprintf("SELECT * FROM %s ORDER BY id", table), stringsAsFactors = FALSE)
  same(nrow(got), nrow(want), paste(how, "as many rows as saved"))
  same(vapply(got, function(column) class(column)[[1L]], ""), VALUE_CLASSES, paste(how, "the R class of each column"))
  for (r in seq_len(nrow(want))) {
    for (name in setdiff(names(want), "c_text")) {
      label <- sprintf("%s row %d %s", how, want$id[[r]], name)
      if (is.na(want[[name]][[r]])) check(is.na(got[[name]][[r]]), paste(label, "is NA"), got[[name]][[r]])
      # A POSIXct compared as its instant (RODBC leaves the zone unset).
      else same(unclass(got[[name]])[[r]], unclass(want[[name]])[[r]], label)
    }
  }
  # Texts within RODBC's read limit come whole in the result; every one,
  # the 100,000 characters too, whole through the server's substr.
  for (r in seq_len(nrow(want))) {
    label <- sprintf("%s row %d c_text", how, want$id[[r]])
    text <- want$c_text[[r]]
    if (is.na(text)) {
      check(is.na(got$c_text[[r]]), paste(label, "is NA"))
      next
    }
    if (nchar(text, type = "bytes") < READ_LIMIT) same(got$c_text[[r]], text, label)
    else same(got$c_text[[r]], substr(text, 1L, characters_within(text, READ_LIMIT - 1L)),
              paste(label, "cut by RODBC to its buffer, at a whole character"))
    whole <- text_read_whole(ch, table, want$id[[r]])
    check(identical(whole, text), paste(label, "whole through substr"), nchar(whole))
  }
  # The BIGINTs as the server holds them, read as text.
  exact <- sqlQuery(ch, sprintf("SELECT id, c_big FROM %s WHERE id <= 3 ORDER BY id", table), as.is = TRUE)
  same(exact$c_big, sprintf("%.0f", want$c_big[1:3]), paste(how, "BIGINT as text"))
}

case_save_fast <- function(ch) {
  sqlQuery(ch, paste("CREATE TABLE r_values", VALUES_TABLE))
  options(digits.secs = 6)
  saved <- with_warnings(sqlSave(ch, VALUES, "r_values", append = TRUE, rownames = FALSE, fast = TRUE))
  same(saved$value, 1L, "sqlSave(fast=TRUE) of every type")
  same(saved$warnings, character(0), "with no warning of a cut value")
  check_values_read_back(ch, "r_values", VALUES, "fast=TRUE")
  # The INT minimum goes from a double (an R integer cannot hold it) and
  # reads back as NA: RODBC reads INT as SQL_C_SLONG into an R integer,
  # where that value is NA (SQLite's driver gives the same). As text it is
  # whole.
  sqlSave(ch, values_rows(id = 6L, c_int = -2147483648), "r_values", append = TRUE, rownames = FALSE)
  same(sqlQuery(ch, "SELECT c_int FROM r_values WHERE id = 6")$c_int, NA_integer_, "INT minimum read as R's NA")
  same(sqlQuery(ch, "SELECT CAST(c_int AS STRING) AS t FROM r_values WHERE id = 6", as.is = TRUE)$t, "-2147483648",
       "INT minimum read as text")
  # A DECIMAL(28,6) kept as text goes as SQL_C_CHAR with room for the
  # column's 28 bytes (COLUMN_SIZE, as ODBC defines it: digits): a value of
  # 28 digits with its sign and point is cut by RODBC with a warning, and
  # the cut text sent (SQLite's driver gets the same cut). Its users keep
  # such values within 28 characters.
  decimals <- values_rows(id = 7:8, c_decimal = c("-123456789012345678901.23456", "9999999999999999999999.999999"))
  cut <- with_warnings(sqlSave(ch, decimals, "r_values", append = TRUE, rownames = FALSE))
  check(length(cut$warnings) == 1L && grepl("truncated to 28 bytes", cut$warnings), "RODBC cuts a 29-character text",
        cut$warnings)
  same(sqlQuery(ch, "SELECT CAST(c_decimal AS STRING) AS d FROM r_values WHERE id IN (7, 8) ORDER BY id",
                as.is = TRUE)$d, c("-123456789012345678901.234560", "9999999999999999999999.999990"),
       "a DECIMAL as text: whole within 28 characters, cut by RODBC past them")
  # R writes the Date 0001-01-01 as "1-01-01", which is no ODBC date: the
  # driver refuses it (22018). R's format, the client's limit; the same
  # date as text goes, and reads back as a Date.
  refused <- try(sqlSave(ch, values_rows(id = 14L, c_date = as.Date("0001-01-01")), "r_values", append = TRUE,
                         rownames = FALSE), silent = TRUE)
  check(inherits(refused, "try-error") && any(startsWith(odbcGetErrMsg(ch), "22018 ")),
        "a Date before year 1000 as R writes it: 22018")
  sqlSave(ch, values_rows(id = 15L, c_date = "0001-01-01"), "r_values", append = TRUE, rownames = FALSE)
  same(sqlQuery(ch, "SELECT c_date FROM r_values WHERE id = 15")$c_date, as.Date("0001-01-01"),
       "the date as text, read back as a Date")
  # Without digits.secs R writes a POSIXct to the whole second: the
  # fraction never reaches the driver.
  options(digits.secs = NULL)
  sqlSave(ch, values_rows(id = 9L, c_timestamp = as.POSIXct("2024-02-29 12:34:56.5", tz = "UTC")), "r_values",
          append = TRUE, rownames = FALSE)
  same(sqlQuery(ch, "SELECT c_timestamp FROM r_values WHERE id = 9", as.is = TRUE)$c_timestamp, "2024-02-29 12:34:56",
       "a POSIXct without digits.secs goes to the second")
  # A logical as RODBC sends it ("T"), refused; sqlSave stops with the
  # SQLSTATE and, with safer (the default), leaves the table.
  refused <- with_warnings(try(sqlSave(ch, values_rows(id = 10L, c_bool = TRUE), "r_values", append = TRUE,
                                       rownames = FALSE), silent = TRUE))
  check(inherits(refused$value, "try-error"), "a logical sent as \"T\" is refused")
  check(any(grepl("'TRUE' truncated to 1 bytes", refused$warnings)), "after RODBC's warning of the cut",
        refused$warnings)
  check(any(startsWith(odbcGetErrMsg(ch), "22018 ")), "with 22018")
  same(sqlQuery(ch, "SELECT COUNT(*) AS n FROM r_values WHERE id = 10")$n, 0L, "and no row written")
  same(nrow(sqlTables(ch, tableName = "r_values")), 1L, "the table stays")
}

case_decimal_from_double <- function(ch) {
  # R users keep decimals as doubles; sqlSave binds them as SQL_C_DOUBLE to
  # the DECIMAL marker. A double holds 0.3 as 0.29999999999999998890 and
  # prints it 0.3, the shortest text that gives the same double: in a
  # DECIMAL it is 0.3, and digits past the column's scale are cut (1.005 is
  # 1.00 in a DECIMAL(10,2), with 01S07).
  sqlQuery(ch, "CREATE TABLE r_decimals (id INT, c_six DECIMAL(28,6), c_two DECIMAL(10,2))")
  values <- c(0.3, 0.7, 0.000001, 1.005, 123.45)
  sqlSave(ch, data.frame(id = seq_along(values), c_six = values, c_two = values), "r_decimals", append = TRUE,
          rownames = FALSE)
  got <- sqlQuery(ch, "SELECT c_six, c_two FROM r_decimals ORDER BY id")
  same(got$c_six, values, "doubles into DECIMAL(28,6) keep the digits R prints")
  same(got$c_two, c(0.3, 0.7, 0, 1, 123.45), "doubles into DECIMAL(10,2) keep the digits within the scale")
  sqlDrop(ch, "r_decimals")
}

case_save_literal <- function(ch) {
  # fast=FALSE writes each row as an INSERT of literals, quoted as
  # sqlTypeInfo's LITERAL_PREFIX says. R makes the literals of the whole data
  # frame with as.matrix, whose numbers carry 7 significant digits
  # (-9.223372e+18, 1.797693e+308): the client's own loss, visible in the
  # statement it writes (verbose=TRUE). The values here are ones 7 digits
  # hold.
  literal <- VALUES
  literal$c_big <- c(-4294967297, 4294967296, 2^31, 0, NA)
  literal$c_double <- c(1.5, -2.5e-300, 1e300, 0.25, NA)
  literal$c_decimal <- c(-1234.5, 0.1, 1e21, 0.000001, NA)
  sqlQuery(ch, paste("CREATE TABLE r_literal", VALUES_TABLE))
  options(digits.secs = 6)
  same(sqlSave(ch, literal, "r_literal", append = TRUE, rownames = FALSE, fast = FALSE), 1L,
       "sqlSave(fast=FALSE) of every type")
  options(digits.secs = NULL)
  check_values_read_back(ch, "r_literal", literal, "fast=FALSE")
  # An apostrophe in a text literal is doubled by RODBC.
  sqlSave(ch, values_rows(id = 6L, c_text = "it's"), "r_literal", append = TRUE, rownames = FALSE, fast = FALSE)
  same(sqlQuery(ch, "SELECT c_text FROM r_literal WHERE id = 6", stringsAsFactors = FALSE)$c_text, "it's",
       "an apostrophe in a literal")
  sqlDrop(ch, "r_literal")
}

case_many_rows <- function(ch) {
  whole <- sqlQuery(ch, COUNTING, stringsAsFactors = FALSE)
  same(nrow(whole), ROWS, sprintf("a result of %d rows: every row", ROWS))
  same(whole$i, seq_len(ROWS), "each in its place")
  same(whole$t, paste("row", seq_len(ROWS)), "each text with its number")
  # In pieces: sqlQuery's first max rows, then sqlGetResults for the rest.
  first <- sqlQuery(ch, COUNTING, max = 30000L, stringsAsFactors = FALSE)
  pieces <- list(first)
  repeat {
    more <- sqlGetResults(ch, max = 30000L, stringsAsFactors = FALSE)
    if (!is.data.frame(more) || nrow(more) == 0L) break
    pieces[[length(pieces) + 1L]] <- more
  }
  same(vapply(pieces, nrow, 0L), c(30000L, 30000L, 30000L, 10000L), "read 30,000 rows at a time")
  same(unlist(lapply(pieces, `[[`, "i")), seq_len(ROWS), "the pieces whole and in order")
}

BULK_ROWS <- 10000L
case_bulk <- function(ch) {
  # Every 50th row 100,000 characters, the rest up to 1,000: 10,000 rows,
  # about 70 MB of UTF-8. RODBC has no array path: sqlSave(fast=TRUE) binds
  # one row's buffers (the text's of COLUMN_SIZE bytes) and executes the
  # prepared INSERT once per row.
  # The texts are the starts of one, which R holds once for all its rows
  # (its strings are shared): R's own memory stays small beside what the
  # driver is handed.
  lengths <- ifelse(seq_len(BULK_ROWS) %% 50L == 0L, 100000L, (seq_len(BULK_ROWS) * 37L) %% 1001L)
  bulk <- data.frame(id = seq_len(BULK_ROWS), c_text = substr(rep(TEXTS[[4L]], BULK_ROWS), 1L, lengths),
                     stringsAsFactors = FALSE)
  data_bytes <- sum(nchar(bulk$c_text, type = "bytes"))
  sqlQuery(ch, "CREATE TABLE r_bulk (id INT, c_text STRING)")
  invisible(gc())
  before <- status_bytes("VmRSS")
  reset_peak()
  saved <- with_warnings(sqlSave(ch, bulk, "r_bulk", append = TRUE, rownames = FALSE, fast = TRUE))
  growth <- status_bytes("VmHWM") - before
  cat(sprintf("# sqlSave of %d rows, %.1f MB of text: resident %.1f MB before, peak growth %.1f MB\n", BULK_ROWS,
              data_bytes / 1e6, before / 1e6, growth / 1e6))
  same(saved$value, 1L, sprintf("sqlSave(fast=TRUE) of %d rows", BULK_ROWS))
  same(saved$warnings, character(0), "with no value cut")
  # Client and driver hold a row at a time: the peak grows by much less
  # than the data (a copy of every row kept would pass it).
  check(growth < data_bytes / 4, "the peak memory grows by less than a quarter of the data",
        c(growth = growth, data = data_bytes))
  back <- sqlQuery(ch, "SELECT id, length(c_text) AS n FROM r_bulk ORDER BY id")
  same(back$id, seq_len(BULK_ROWS), "every row, in order")
  same(back$n, lengths, "each text's length as the server counts it")
  short <- sqlQuery(ch, sprintf("SELECT id, c_text FROM r_bulk WHERE length(c_text) < %d ORDER BY id", 1001L),
                    stringsAsFactors = FALSE, na.strings = character(0))
  check(identical(short$c_text, bulk$c_text[lengths < 1001L]), "the short texts equal")
  long_ids <- bulk$id[lengths == 100000L]
  long <- vapply(seq(1L, 100000L, by = PIECE_LENGTH), function(from) {
    piece <- sqlQuery(ch, sprintf("SELECT id, substr(c_text, %d, %d) AS p FROM r_bulk WHERE length(c_text) = 100000 ORDER BY id",
                                  from, PIECE_LENGTH), stringsAsFactors = FALSE)
    identical(piece$id, long_ids) && all(piece$p == substr(TEXTS[[4L]], from, from + PIECE_LENGTH - 1L))
  }, TRUE)
  check(all(long), "the long texts equal, piece by piece")
  sqlDrop(ch, "r_bulk")
}

case_errors <- function(ch) {
  # sqlQuery answers a character vector: the driver's diagnostics as
  # "SQLSTATE native message", then RODBC's own line.
  missing <- sqlQuery(ch, "SELECT * FROM no_such_table")
  check(is.character(missing) && startsWith(missing[[1L]], "42P01 "), "a missing table: 42P01", missing)
  check(grepl("no_such_table", missing[[1L]]), "the message names the table")
  check(any(grepl("^\\[RODBC\\] ERROR: Could not SQLExecDirect", missing)), "and RODBC's own line follows")
  # With errors=FALSE it answers -1 and keeps them for odbcGetErrMsg.
  same(sqlQuery(ch, "SELEC 1", errors = FALSE), -1L, "a syntax error with errors=FALSE: -1")
  kept <- odbcGetErrMsg(ch)
  check(grepl("^42", kept[[1L]]), "odbcGetErrMsg gives a syntax-class SQLSTATE", kept)
  same(odbcGetErrMsg(ch), character(0), "and clears them")
  # A parameter the driver cannot convert: sqlSave stops ("unable to
  # append"), the diagnostics left for odbcGetErrMsg.
  refused <- try(sqlSave(ch, values_rows(id = 11L, c_int = "twelve"), "r_values", append = TRUE, rownames = FALSE),
                 silent = TRUE)
  check(inherits(refused, "try-error") && grepl("unable to append", refused), "sqlSave stops", refused)
  kept <- odbcGetErrMsg(ch)
  check(any(startsWith(kept, "22018 ")) && "[RODBC] Failed exec in Update" %in% kept, "text that is no number: 22018",
        kept)
  same(sqlQuery(ch, "SELECT 7 AS x")$x, 7L, "the connection stays usable")
}

case_transactions <- function(ch, port) {
  # The server has no transactions: turning autocommit off is refused
  # (HYC00, as the other clients show it). RODBC answers -1 and fetches no
  # diagnostic after SQLSetConnectAttr (the driver manager's trace shows no
  # SQLGetDiagRec), so odbcGetErrMsg has nothing: the client's limit.
  same(odbcSetAutoCommit(ch, FALSE), -1L, "odbcSetAutoCommit(FALSE) is refused")
  same(odbcGetErrMsg(ch), character(0), "RODBC keeps no message of it")
  sqlQuery(ch, "INSERT INTO r_values (id) VALUES (12)")
  same(odbcEndTran(ch, commit = FALSE), 0L, "odbcEndTran(rollback) in autocommit succeeds")
  same(odbcEndTran(ch, commit = TRUE), 0L, "odbcEndTran(commit) in autocommit succeeds")
  same(sqlQuery(ch, "SELECT COUNT(*) AS n FROM r_values WHERE id = 12")$n, 1L, "the row written stays")
  # IgnoreTransactions lets such code run: autocommit stays on, the
  # rollback undoes nothing.
  ignoring <- odbcDriverConnect(connection_string(port, ";IgnoreTransactions=1"))
  same(odbcSetAutoCommit(ignoring, FALSE), 0L, "with IgnoreTransactions=1 autocommit off is taken")
  sqlQuery(ignoring, "INSERT INTO r_values (id) VALUES (13)")
  same(odbcEndTran(ignoring, commit = FALSE), 0L, "a rollback succeeds")
  same(sqlQuery(ignoring, "SELECT COUNT(*) AS n FROM r_values WHERE id = 13")$n, 1L, "and the row written stays")
  same(odbcSetAutoCommit(ignoring, TRUE), 0L, "autocommit back on")
  odbcClose(ignoring)
}

main <- function() {
  port <- start_server()
  write_configuration(port)
  ch <- odbcConnect(DSN)
  # First, while the process holds little memory freed and kept for reuse,
  # which would hide a peak.
  case_bulk(ch)
  case_connect(port)
  case_catalog(ch)
  case_save_creating(ch)
  case_save_fast(ch)
  case_decimal_from_double(ch)
  case_save_literal(ch)
  case_many_rows(ch)
  case_errors(ch)
  case_transactions(ch, port)
  sqlDrop(ch, "r_values")
  odbcClose(ch)
}

status <- tryCatch({
  main()
  cat(sprintf("%d passed, %d failed\n", passed, failed))
  if (failed > 0L) 1L else 0L
}, error = function(e) {
  cat("FAILED - stopped:", conditionMessage(e), "\n")
  1L
}, finally = {
  odbcCloseAll()
  if (!is.na(server_pid)) tools::pskill(server_pid)
  unlink(work, recursive = TRUE)
})
quit(save = "no", status = status)
