"""translation_corpus.py SERVER LIBRARY MESSAGES_DIR CORPUS: plays the
translation corpus (translation_corpus.json, described at its top) through
pyodbc and isql, both over unixODBC and the product library, against
ferrow-hs2-server run here as a child on 127.0.0.1 at a free port.

Each entry's ODBC text runs on the default road and its native text with
UseNativeQuery=1; the rows (and, unless the entry says the engine types its
result, the column types) must be equal as each client reads them. On the
default road the driver's log must show the statement translated and run
without falling back to its text as written, except for the fallback
entries, whose attempt must be in the log and whose text must reach the
server as written. Golden entries are not run to their rows: the text the
driver generated must be the one the entry holds. An entry with parameter
sets runs through pyodbc only (isql binds no parameters); an INSERT … VALUES
over several sets must reach the server as one statement.

Prints one line per failure and exits 1 when there is any."""
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import pyodbc

DRIVER_NAME = "Ferrow Product"
DEFAULT_DSN, NATIVE_DSN = "CorpusDefault", "CorpusNative"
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

    def __init__(self, binary, work):
        self.errors = open(os.path.join(work, "server.err"), "w")
        self.process = subprocess.Popen([binary, "--port", "0", "--print-statements"], stdout=subprocess.PIPE,
                                        stderr=self.errors, text=True)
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
    with open(os.path.join(work, "odbc.ini"), "w") as ini:
        ini.write("[%s]\n%s\n[%s]\n%sUseNativeQuery=1\n" % (DEFAULT_DSN, keys, NATIVE_DSN, keys))
    os.environ.update(ODBCSYSINI=work, ODBCINI=os.path.join(work, "odbc.ini"),
                      TAVROFERROWINI=driver_configuration(log_directory, messages), LC_ALL="C.UTF-8")
    return DriverLog(log_directory)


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


def play_pyodbc(corpus, log, failures, results):
    default, native = PyodbcRoad(DEFAULT_DSN), PyodbcRoad(NATIVE_DSN)
    for entry in corpus["entries"]:
        if "golden" in entry:
            log.mark()
            default.run(entry["odbc"])
            generated = golden_text(log.since_mark())
            if generated != entry["golden"]:
                failures.add("pyodbc", entry, "generated %r, expected %r" % (generated, entry["golden"]))
            continue
        if is_dml(entry):
            reset(native, corpus)
        native_outcome = native.run(entry.get("native", entry["odbc"]))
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
        results[entry["name"]] = compare_outcomes(failures, "pyodbc", entry, translated, native_outcome)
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
        if "golden" in entry or "params" in entry:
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
    return sum(1 for entry in corpus["entries"] if "golden" not in entry and "params" not in entry)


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
        native = PyodbcRoad(NATIVE_DSN, server.port)
        reset(native, corpus)
        native.close()
        default = PyodbcRoad(DEFAULT_DSN, server.port)
        default.run(entry["odbc"], entry.get("params"))
        default.close()
        statements = server.stop()
        after_reset = statements[len(corpus["reset"]):]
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
        fixture = PyodbcRoad(NATIVE_DSN)
        for statement in corpus["fixture"]:
            outcome = fixture.run(statement)
            if outcome[0] == "error":
                raise RuntimeError("the fixture statement %r failed: %s" % (statement, outcome[1]))
        fixture.close()
        results = {}
        play_pyodbc(corpus, log, failures, results)
        play_isql(corpus, work, messages, failures, results)
        check_server_statements(corpus, server.stop(), failures)
        check_one_statement(corpus, server_binary, work, failures)
        marked = check_marks(corpus, results, failures)
        golden = sum(1 for entry in corpus["entries"] if "golden" in entry)
        print("%d entries: %d golden texts, %d compared through pyodbc, %d through isql; %d marked"
              % (len(corpus["entries"]), golden, len(results), isql_count(corpus), len(marked)))
    finally:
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
