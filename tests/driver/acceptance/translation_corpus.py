"""translation_corpus.py SERVER LIBRARY MESSAGES_DIR CORPUS: plays the
translation corpus (translation_corpus.json, described at its top) through
pyodbc and isql, both over unixODBC and the product library, against
ferrow-hs2-server run here as a child on 127.0.0.1 at a free port.

Each entry's ODBC text runs on the default road and its native text with
UseNativeQuery=1; the rows (and, unless the entry says the engine types its
result, the column types) must be equal as each client reads them. Through
pyodbc the ODBC text runs a second time with the fallback to the text as
written off (DisableTranslatedToOriginalQueryFallback=1), so that running as
written cannot hide a fault of the translation; an entry's expected rows,
worked out from ODBC's definition of its functions, must be what both
translated runs read, where the server's own function means something else.
The error entries run through isql on the default road: the diagnostic
records must hold the expected texts in order. On the
default road the driver's log must show the statement translated and run
without falling back to its text as written, except for the fallback
entries, whose attempt must be in the log and whose text must reach the
server as written. Golden entries are not run to their rows: the text the
driver generated must be the one the entry holds. An entry with parameter
sets runs through pyodbc only (isql binds no parameters); an INSERT … VALUES
over several sets must reach the server as one statement.

Run by turkish_locale.sh (FERROW_LOCALE_UNDER_TEST set), the whole corpus
runs under that locale, as written and with its ODBC texts in upper case, in
a schema the data sources name in upper case.

Prints one line per failure and exits 1 when there is any."""
import ctypes
import datetime
import glob
import json
import locale
import os
import re
import shutil
import subprocess
import sys
import tempfile

import pyodbc

DRIVER_NAME = "Ferrow Product"
DEFAULT_DSN, NATIVE_DSN, STRICT_DSN, SETUP_DSN = "CorpusDefault", "CorpusNative", "CorpusStrict", "CorpusSetup"
# Set by turkish_locale.sh: the run is under that locale, with the schema
# "invoices" named "INVOICES" and the statements written in upper case.
LOCALE_UNDER_TEST = os.environ.get("FERROW_LOCALE_UNDER_TEST")
TURKISH_SCHEMA = "invoices"
TRANSLATED = re.compile(r"Transformed HiveQL: (.*)$")
FALLBACK_AFTER_SERVER_ERROR = "Now execute the fall back query"
ENGINE_REFUSAL = "Exception caught while parsing statement"
STATEMENT_LINE = "Statement: "
# An error as isql prints it: the SQLSTATE is what both roads must share.
ISQL_ERROR = re.compile(r"^\[([0-9A-Z]{5})\]")


class Failures:
    def __init__(self):
        self.found = []  # (client, entry name, what differs)

    def add(self, client, entry, text):
        self.found.append((client, entry["name"], text))


class Server:
    """ferrow-hs2-server as a child, printing the statements it ran on stop."""

    started = []  # every server's process, so that a failed run stops them too

    def __init__(self, binary, work):
        self.errors = open(os.path.join(work, "server.err"), "w")
        self.process = subprocess.Popen([binary, "--port", "0", "--no-sasl", "--print-statements"], stdout=subprocess.PIPE,
                                        stderr=self.errors, text=True)
        Server.started.append(self.process)
        line = self.process.stdout.readline()
        if not line.strip():
            raise RuntimeError("the server printed no port")
        self.port = int(line)

    def stop(self):
        """Ends the server; answers the statements it ran, in order."""
        self.process.terminate()
        output = self.process.communicate()[0]
        self.errors.close()
        return [line[len(STATEMENT_LINE):] for line in output.splitlines() if line.startswith(STATEMENT_LINE)]


class DriverLog:
    """What the driver wrote to its log files since the last mark."""

    def __init__(self, directory):
        self.directory = directory
        self.sizes = {}

    def mark(self):
        self.sizes = {path: os.path.getsize(path) for path in self.files()}

    def files(self):
        return glob.glob(os.path.join(self.directory, "*.log"))

    def since_mark(self):
        lines = []
        for path in self.files():
            with open(path, "rb") as log:
                # A file smaller than at the mark was started anew.
                start = self.sizes.get(path, 0)
                log.seek(start if start <= os.path.getsize(path) else 0)
                lines += log.read().decode("utf-8", "replace").splitlines()
        return lines


def configure(work, library, messages, port):
    log_directory = os.path.join(work, "logs")
    os.mkdir(log_directory)
    with open(os.path.join(work, "odbcinst.ini"), "w") as ini:
        ini.write("[%s]\nDriver=%s\n" % (DRIVER_NAME, library))
    keys = "Driver=%s\nHost=127.0.0.1\nPort=%d\nAuthMech=0\nThriftTransport=0\n" % (DRIVER_NAME, port)
    schema = ""
    if LOCALE_UNDER_TEST:
        # pyodbc itself matches its keyword "autocommit" by the C library's
        # letter case: under a Turkic locale it misses it, passes it on in
        # the connection string and switches autocommit off, which the
        # driver accepts only when told to ignore transactions.
        schema = "Schema=%s\nIgnoreTransactions=1\n" % TURKISH_SCHEMA.upper()
    with open(os.path.join(work, "odbc.ini"), "w") as ini:
        # The strict road never retries a refused translation as written, so
        # that no fallback can hide a fault of the generated text.
        ini.write("[%s]\n%s%s\n[%s]\n%s%sUseNativeQuery=1\n\n[%s]\n%s%sDisableTranslatedToOriginalQueryFallback=1\n\n"
                  "[%s]\n%s%s"
                  % (DEFAULT_DSN, keys, schema, NATIVE_DSN, keys, schema, STRICT_DSN, keys, schema, SETUP_DSN, keys,
                     "IgnoreTransactions=1\n" if LOCALE_UNDER_TEST else ""))
    os.environ.update(ODBCSYSINI=work, ODBCINI=os.path.join(work, "odbc.ini"),
                      TAVROFERROWINI=driver_configuration(log_directory, messages),
                      LC_ALL=LOCALE_UNDER_TEST or "C.UTF-8")
    return DriverLog(log_directory)


def upper_outside_quotes(text):
    """The statement with every letter outside quotes in upper case: names,
    keywords, functions and escapes as an application may write them."""
    out, quote = [], None
    for character in text:
        if quote:
            quote = None if character == quote else quote
            out.append(character)
        elif character in "'\"`":
            quote = character
            out.append(character)
        else:
            out.append(character.upper())
    return "".join(out)


def check_turkic_locale():
    """Under the locale given by turkish_locale.sh this process's C library
    must really fold the Turkic way, or the run proves nothing."""
    locale.setlocale(locale.LC_ALL, "")
    if ctypes.CDLL(None).towupper(0x69) != 0x130:
        raise RuntimeError("%s does not fold 'i' to U+0130 in this process" % LOCALE_UNDER_TEST)


def for_locale_under_test(corpus):
    """Under a Turkic locale: each entry as written and again with its ODBC
    text in upper case (golden texts, which name the generated text, left
    out), in a schema whose name has an 'i', named in upper case by the data
    sources."""
    # Entries that name the schema "default" read tables the fixture makes
    # in the schema under test instead.
    entries = [expand(entry) for entry in corpus["entries"]
               if "golden" not in entry and "default." not in entry["odbc"].lower()]
    corpus["entries"] = entries + [dict(entry, name=entry["name"] + " (upper case)",
                                        odbc=upper_outside_quotes(entry["odbc"])) for entry in entries]


def make_schema_under_test(port=None):
    """The schema the data sources name under a Turkic locale, on a new
    server."""
    if not LOCALE_UNDER_TEST:
        return
    setup = PyodbcRoad(SETUP_DSN, port)
    outcome = setup.run("CREATE DATABASE " + TURKISH_SCHEMA)
    if outcome[0] == "error":
        raise RuntimeError("the schema could not be made: %s" % outcome[1])
    setup.close()


def driver_configuration(log_directory, messages, level=5):
    """The driver's configuration file logging into the directory; answers
    its path. Debug level: the generated text and a fallback after a server
    error are both logged there."""
    path = os.path.join(log_directory, "tavro.ferrowodbc.ini")
    with open(path, "w") as ini:
        ini.write("[Driver]\nERRORMESSAGESPATH=%s\nLogPath=%s/\nLogLevel=%d\n" % (messages, log_directory, level))
    return path


def canonical(rows, ordered):
    rows = [tuple(row) for row in rows]
    return rows if ordered else sorted(rows, key=repr)


def comparable(value):
    """A value as an expected row of the corpus writes it: numbers of any
    type as floats to 9 places, everything else as it stands."""
    if isinstance(value, bool) or value is None or isinstance(value, str):
        return value
    try:
        return round(float(value), 9)
    except (TypeError, ValueError):
        return str(value)


def expected_rows(entry, rows):
    """The rows as the entry's expected rows compare, and those rows."""
    ordered = entry.get("ordered", False)
    read = canonical([tuple(comparable(value) for value in row) for row in rows], ordered)
    expected = canonical([tuple(comparable(value) for value in row) for row in entry["expect"]], ordered)
    return read, expected


def expand(entry):
    """The entry with its repeated part written out: "repeated" holds a text
    with one %d and the first number and count of its repetitions, which
    stand where the entry's texts hold {repeated}."""
    if "repeated" not in entry:
        return entry
    part = entry["repeated"]
    text = "".join(part["text"] % number for number in range(part["from"], part["from"] + part["count"]))
    written = dict(entry)
    for key in ("odbc", "native"):
        if key in written:
            written[key] = written[key].replace("{repeated}", text)
    return written


def decoded(params):
    """The parameter sets with each tagged value as the Python object pyodbc
    binds in its type: {"date": "2024-03-01"} a date."""
    if not params:
        return params
    def value(item):
        if isinstance(item, dict) and "date" in item:
            return datetime.date.fromisoformat(item["date"])
        return item
    return [[value(item) for item in row] for row in params]


class PyodbcRoad:
    """One connection on one road; outcomes as pyodbc reads them."""

    def __init__(self, dsn, port=None):
        # Another server's port goes in the connection string: the installer
        # library stays loaded, and reads a data source once per process.
        text = "DSN=" + dsn + ("" if port is None else ";Port=%d" % port)
        self.connection = pyodbc.connect(text, autocommit=True)
        self.cursor = self.connection.cursor()

    def run(self, text, params=None):
        """("rows", types, rows), ("count", rows affected) or ("error", SQLSTATE)."""
        params = decoded(params)
        try:
            if params and len(params) > 1:
                # The sets bound as arrays, as an application that means
                # them to go in one execution binds them.
                self.cursor.fast_executemany = True
                self.cursor.executemany(text, params)
                self.cursor.fast_executemany = False
            elif params:
                self.cursor.execute(text, params[0])
            else:
                self.cursor.execute(text)
            if self.cursor.description is None:
                return ("count", self.cursor.rowcount)
            types = [tuple(column[1:]) for column in self.cursor.description]
            return ("rows", types, self.cursor.fetchall())
        except pyodbc.Error as error:
            return ("error", error.args[0])

    def close(self):
        self.connection.close()


def is_dml(entry):
    return "check" in entry


def has_native(entry):
    """Whether the native road can run the entry: a native text, or the
    entry's own text where no expected rows replace the native road."""
    return "native" in entry or "expect" not in entry


def reset(road, corpus):
    for statement in corpus["reset"]:
        road.run(statement)


def compare_outcomes(failures, client, entry, translated, native):
    # Two roads refusing alike prove nothing but for a fallback entry.
    if native[0] == "error" and not entry.get("fallback"):
        failures.add(client, entry, "the native statement failed: %r" % (native,))
        return False
    if translated[0] != native[0]:
        failures.add(client, entry, "the default road gave %r, the native road %r" % (translated, native))
        return False
    if translated[0] != "rows":
        if translated != native:
            failures.add(client, entry, "the default road gave %r, the native road %r" % (translated, native))
            return False
        return True
    ordered = entry.get("ordered", False)
    equal = True
    if canonical(translated[2], ordered) != canonical(native[2], ordered):
        failures.add(client, entry, "rows %r, natively %r" % (translated[2], native[2]))
        equal = False
    if not entry.get("engine_types") and translated[1] != native[1]:
        failures.add(client, entry, "column types %r, natively %r" % (translated[1], native[1]))
        equal = False
    return equal


def check_road_in_log(failures, client, entry, lines):
    """The default road translated the entry, or (fallback) tried to."""
    text = "\n".join(lines)
    if entry.get("fallback"):
        if ENGINE_REFUSAL not in text:
            failures.add(client, entry, "no attempt to translate in the driver's log")
        return
    if not any(TRANSLATED.search(line) for line in lines):
        refusals = [line[line.find(ENGINE_REFUSAL):] for line in lines if ENGINE_REFUSAL in line]
        failures.add(client, entry, "the driver's log shows no translated text: %s" % "; ".join(refusals))
    if FALLBACK_AFTER_SERVER_ERROR in text:
        failures.add(client, entry, "the server refused the translated text; the driver sent it as written")


def golden_text(lines):
    for line in lines:
        found = TRANSLATED.search(line)
        if found:
            return found.group(1)
    return None


def check_expected(failures, client, entry, outcome):
    """The translated outcome holds the rows ODBC's definitions give."""
    if "expect" not in entry:
        return True
    if outcome[0] != "rows":
        failures.add(client, entry, "expected rows, the translated road gave %r" % (outcome,))
        return False
    read, expected = expected_rows(entry, outcome[2])
    if read != expected:
        failures.add(client, entry, "rows %r, by ODBC's definitions %r" % (read, expected))
        return False
    return True


def play_strict(corpus, failures, results):
    """Every entry the engine translates, with no fallback to hide a fault:
    the same outcome as on the default road, the expected rows if any."""
    default, strict, native = PyodbcRoad(DEFAULT_DSN), PyodbcRoad(STRICT_DSN), PyodbcRoad(NATIVE_DSN)
    for entry in map(expand, corpus["entries"]):
        if "golden" in entry or entry.get("fallback"):
            continue
        if is_dml(entry):
            reset(native, corpus)
            outcome = (strict.run(entry["odbc"], entry.get("params")), native.run(entry["check"]))
            reset(native, corpus)
            compared = (default.run(entry["odbc"], entry.get("params")), native.run(entry["check"]))
            reset(native, corpus)
            equal = outcome == compared
        else:
            outcome = strict.run(entry["odbc"], entry.get("params"))
            compared = default.run(entry["odbc"], entry.get("params"))
            equal = check_expected(failures, "pyodbc, no fallback", entry, outcome)
            equal = compare_outcomes(failures, "pyodbc, no fallback", entry, outcome, compared) and equal
        if not equal and is_dml(entry):
            failures.add("pyodbc, no fallback", entry, "gave %r, the default road %r" % (outcome, compared))
        results[entry["name"]] = results.get(entry["name"], True) and equal
    for road in (default, strict, native):
        road.close()


def play_pyodbc(corpus, log, failures, results):
    default, native = PyodbcRoad(DEFAULT_DSN), PyodbcRoad(NATIVE_DSN)
    for entry in map(expand, corpus["entries"]):
        if "golden" in entry:
            log.mark()
            default.run(entry["odbc"])
            generated = golden_text(log.since_mark())
            if generated != entry["golden"]:
                failures.add("pyodbc", entry, "generated %r, expected %r" % (generated, entry["golden"]))
            continue
        if is_dml(entry):
            reset(native, corpus)
        # Without a native text the expected rows stand in for the native road.
        native_outcome = native.run(entry.get("native", entry["odbc"])) if has_native(entry) else None
        if is_dml(entry):
            native_outcome = (native_outcome, native.run(entry["check"]))
            reset(native, corpus)
        log.mark()
        translated = default.run(entry["odbc"], entry.get("params"))
        check_road_in_log(failures, "pyodbc", entry, log.since_mark())
        if is_dml(entry):
            # The statement's own outcome, then the rows it left.
            translated = (translated, native.run(entry["check"]))
            results[entry["name"]] = all([
                compare_outcomes(failures, "pyodbc", entry, translated[0], native_outcome[0]),
                compare_outcomes(failures, "pyodbc", entry, translated[1], native_outcome[1])])
            continue
        equal = check_expected(failures, "pyodbc", entry, translated)
        if has_native(entry):
            equal = compare_outcomes(failures, "pyodbc", entry, translated, native_outcome) and equal
        results[entry["name"]] = equal
    default.close()
    native.close()


def isql_output(dsn, text, configuration=None):
    """isql's lines for one statement: rows (tab between columns, character
    data in quotes, so that NULL and '' differ) and its counts, or the
    SQLSTATE of an error. The driver reads the given configuration file."""
    environment = dict(os.environ)
    if configuration:
        environment["TAVROFERROWINI"] = configuration
    run = subprocess.run(["isql", dsn, "-b", "-v", "-3", "-q", "-x0x09"], input=text + "\n", text=True,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=environment)
    lines = []
    for line in run.stdout.splitlines():
        error = ISQL_ERROR.match(line)
        if error:
            lines.append("error " + error.group(1))
        elif line.startswith("[ISQL]ERROR"):
            continue
        else:
            lines.append(line)
    return lines


def isql_rows(lines, ordered):
    return lines if ordered else sorted(lines)


def play_isql(corpus, work, messages, failures, results):
    """Each isql run is a process of its own: the native ones log nothing,
    each default-road one logs into a directory of its own."""
    quiet = os.path.join(work, "quiet")
    os.mkdir(quiet)
    quiet = driver_configuration(quiet, messages, 0)
    for index, entry in enumerate(corpus["entries"]):
        # isql reads a statement from one line of limited length, and needs a
        # native text to compare with.
        if "golden" in entry or "params" in entry or "repeated" in entry or not has_native(entry):
            continue
        if is_dml(entry):
            for statement in corpus["reset"]:
                isql_output(NATIVE_DSN, statement, quiet)
        native = isql_output(NATIVE_DSN, entry.get("native", entry["odbc"]), quiet)
        if is_dml(entry):
            native += isql_output(NATIVE_DSN, entry["check"], quiet)
            for statement in corpus["reset"]:
                isql_output(NATIVE_DSN, statement, quiet)
        log = DriverLog(os.path.join(work, "isql-%d" % index))
        os.mkdir(log.directory)
        translated = isql_output(DEFAULT_DSN, entry["odbc"], driver_configuration(log.directory, messages))
        check_road_in_log(failures, "isql", entry, log.since_mark())
        if is_dml(entry):
            translated += isql_output(NATIVE_DSN, entry["check"], quiet)
        ordered = entry.get("ordered", False) or is_dml(entry)
        native_failed = not entry.get("fallback") and any(line.startswith("error ") for line in native)
        if native_failed:
            failures.add("isql", entry, "the native statement failed: %r" % native)
        equal = not native_failed and isql_rows(translated, ordered) == isql_rows(native, ordered)
        if not native_failed and not equal:
            failures.add("isql", entry, "printed %r, natively %r" % (translated, native))
        results[entry["name"]] = results.get(entry["name"], True) and equal


def isql_count(corpus):
    return sum(1 for entry in corpus["entries"]
               if "golden" not in entry and "params" not in entry and "repeated" not in entry and has_native(entry))


def play_errors(corpus, work, messages, failures):
    """Each error entry through isql, which prints every diagnostic record:
    the records hold the entry's texts, in order."""
    for index, entry in enumerate(corpus.get("errors", [])):
        log = os.path.join(work, "errors-%d" % index)
        os.mkdir(log)
        lines = [line for line in isql_records(DEFAULT_DSN, entry["odbc"], driver_configuration(log, messages))]
        position = 0
        for text in entry["records"]:
            while position < len(lines) and text not in lines[position]:
                position += 1
            if position == len(lines):
                failures.add("isql", entry, "no record holding %r after the earlier ones in %r" % (text, lines))
                break
            position += 1
        logged = "\n".join(DriverLog(log).since_mark())
        for text in entry["records"]:
            if text not in logged:
                failures.add("isql", entry, "the driver's log does not hold %r" % text)


def isql_records(dsn, text, configuration):
    """The diagnostic records isql prints for one statement, in order."""
    environment = dict(os.environ, TAVROFERROWINI=configuration)
    run = subprocess.run(["isql", dsn, "-b", "-v", "-q"], input=text + "\n", text=True, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, env=environment)
    return [line for line in run.stdout.splitlines() if ISQL_ERROR.match(line)]


def check_server_statements(corpus, statements, failures):
    """Fallback texts reached the server as written."""
    for entry in corpus["entries"]:
        if entry.get("fallback") and entry["odbc"] not in statements:
            failures.add("server", entry, "the text as written never reached the server")


def check_one_statement(corpus, server_binary, work, failures):
    """Each one_statement entry on a server of its own: after the reset, the
    entry's sets reach it as one statement."""
    for entry in corpus["entries"]:
        if not entry.get("one_statement"):
            continue
        server = Server(server_binary, work)
        make_schema_under_test(server.port)
        native = PyodbcRoad(NATIVE_DSN, server.port)
        reset(native, corpus)
        native.close()
        default = PyodbcRoad(DEFAULT_DSN, server.port)
        default.run(entry["odbc"], entry.get("params"))
        default.close()
        # At protocol V10 each connect runs statements of the driver's own:
        # set -v, which reads the server's settings, and the USE of a
        # connection's schema (the session has no initial namespace).
        connecting = ("set -v", "use " + TURKISH_SCHEMA)
        statements = [statement for statement in server.stop() if statement not in connecting]
        # The schema made for a Turkic locale's run comes before the reset.
        after_reset = statements[len(corpus["reset"]) + (1 if LOCALE_UNDER_TEST else 0):]
        if len(after_reset) != 1:
            failures.add("server", entry, "%d statements reached the server: %r" % (len(after_reset), after_reset))


def check_marks(corpus, results, failures):
    """A marked entry must still differ; one that no longer does fails, so
    that its mark goes."""
    marked = []
    for entry in corpus["entries"]:
        if "mark" not in entry:
            continue
        marked.append(entry["name"])
        if results.get(entry["name"]):
            failures.add("corpus", entry, "marked as differing, but equal on every client: remove the mark")
    return marked


def main(server_binary, library, messages, corpus_path):
    with open(corpus_path, encoding="utf-8") as data:
        corpus = json.load(data)
    work = tempfile.mkdtemp()
    failures = Failures()
    try:
        server = Server(server_binary, work)
        log = configure(work, library, messages, server.port)
        if LOCALE_UNDER_TEST:
            check_turkic_locale()
            for_locale_under_test(corpus)
        make_schema_under_test()
        fixture = PyodbcRoad(NATIVE_DSN)
        for statement in corpus["fixture"]:
            outcome = fixture.run(statement)
            if outcome[0] == "error":
                raise RuntimeError("the fixture statement %r failed: %s" % (statement, outcome[1]))
        fixture.close()
        results = {}
        play_pyodbc(corpus, log, failures, results)
        play_strict(corpus, failures, results)
        play_isql(corpus, work, messages, failures, results)
        play_errors(corpus, work, messages, failures)
        check_server_statements(corpus, server.stop(), failures)
        check_one_statement(corpus, server_binary, work, failures)
        marked = check_marks(corpus, results, failures)
        golden = sum(1 for entry in corpus["entries"] if "golden" in entry)
        print("%d entries: %d golden texts, %d compared through pyodbc, %d through isql; %d marked; %d error entries"
              % (len(corpus["entries"]), golden, len(results), isql_count(corpus), len(marked),
                 len(corpus.get("errors", []))))
    finally:
        for process in Server.started:
            if process.poll() is None:
                process.terminate()
                process.wait()
        shutil.rmtree(work, ignore_errors=True)
    # A marked entry's differences are reported but expected; its mark
    # check ("corpus") is not.
    unexpected = 0
    for client, name, text in failures.found:
        known = name in marked and client != "corpus"
        unexpected += 0 if known else 1
        print("%s%s: %s: %s" % ("known (marked): " if known else "", client, name, text), file=sys.stderr)
    return 1 if unexpected else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))
