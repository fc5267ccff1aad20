"""What the acceptance scripts that run ferrow-hs2-server as a child share:
their own ODBC files and driver configuration in a scratch directory, and
the server on the free port it prints."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest


def write_configuration(work, driver_name, library, messages):
    """Registers the library under driver_name in scratch ODBC files, with
    a driver configuration of its own that logs nothing."""
    with open(os.path.join(work, "odbcinst.ini"), "w") as odbcinst:
        odbcinst.write("[%s]\nDriver=%s\n" % (driver_name, library))
    with open(os.path.join(work, "odbc.ini"), "w"):
        pass
    with open(os.path.join(work, "tavro.ferrowodbc.ini"), "w") as driver:
        driver.write("[Driver]\nERRORMESSAGESPATH=%s\nLogLevel=0\n" % messages)
    os.environ.update(ODBCSYSINI=work, ODBCINI=os.path.join(work, "odbc.ini"),
                      TAVROFERROWINI=os.path.join(work, "tavro.ferrowodbc.ini"), LC_ALL="C.UTF-8")


class ChildServer:
    """ferrow-hs2-server as a child, on the free port it prints."""

    def __init__(self, binary):
        self.process = subprocess.Popen([binary, "--port", "0", "--no-sasl"], stdout=subprocess.PIPE, text=True)
        self.port = int(self.process.stdout.readline())

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self.process.stdout.close()


def run_cases(script, prefix, cases):
    """Runs the test cases of a script against one child server, in scratch
    ODBC files of their own. The script's module takes the arguments
    (SERVER, LIBRARY, MESSAGES), its WORK directory and its DRIVER_NAME;
    each case gets the server. Answers the exit status."""
    script.SERVER, script.LIBRARY, script.MESSAGES = sys.argv[1:4]
    script.WORK = tempfile.mkdtemp(prefix=prefix)
    server = None
    try:
        write_configuration(script.WORK, script.DRIVER_NAME, script.LIBRARY, script.MESSAGES)
        server = ChildServer(script.SERVER)
        suite = unittest.TestSuite()
        for case in cases:
            case.server = server
            suite.addTests(unittest.defaultTestLoader.loadTestsFromTestCase(case))
        result = unittest.TextTestRunner(verbosity=2).run(suite)
        return 0 if result.wasSuccessful() else 1
    finally:
        if server:
            server.stop()
        shutil.rmtree(script.WORK)
