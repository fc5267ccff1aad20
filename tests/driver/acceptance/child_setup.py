"""What the acceptance scripts that run ferrow-hs2-server as a child share:
their own ODBC files and driver configuration in a scratch directory, and
the server on the free port it prints."""
import os
import subprocess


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
