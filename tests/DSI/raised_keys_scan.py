#!/usr/bin/env python3
"""Every message key the code raises is listed in ErrorMessages/raised-keys.txt.

The list is what the message-file test resolves, so a key raised in code but
missing from it (and so, likely, from the message files) goes unseen there.
This scan reads the sources of every layer, takes each statement that raises
or posts a diagnostic (an exception's constructor, TAVROTHROW, a warning or
an error posted, a component id) and collects the key-like literals in it,
whichever constructor or helper carries them. Literals that name a function
of the code base are parameters (a function reported in the message), not
keys; the invalid-operation and invalid-argument macros fix their own key.

Usage: raised_keys_scan.py SOURCE_ROOT
"""
import os
import re
import sys

LAYERS = ("Tools", "Support", "DSI", "ODBC", "SQLEngine", "DriverSupport", "DriverOAuthSupport",
          "DriverSupportSQLEngine", "ThriftExtension", "ArrowIPC", "driver", "Include")
RAISING = re.compile(r"Exception\s*\(|TAVROTHROW|Post(?:Warning|Error)\s*\(|\b[A-Z_]+_ERROR\b")
# The key is fixed by the macro or helper; its text argument is a function name.
FIXED_KEY = re.compile(r"THROW_INVALID_|MakeInvalidOperation|Entrance\s*\(")
KEY_LITERAL = re.compile(r'(?:\bL)?"([A-Z][a-z]+[A-Z][A-Za-z0-9]*)"')
CALLED = re.compile(r"\b([A-Za-z_]\w*)\s*\(")
STRING = re.compile(r'"(?:[^"\\\n]|\\.)*"')
LINE_COMMENT = re.compile(r"//[^\n]*")


def scan_text(text, keys, called):
    """Adds to keys (key -> where) the keys raised in text and to called the
    names of the functions it calls or defines."""
    text = LINE_COMMENT.sub("", text)
    called.update(CALLED.findall(STRING.sub('""', text)))
    for statement in re.split(r"[;{}]", text):
        if not RAISING.search(statement) or FIXED_KEY.search(statement):
            continue
        for key in KEY_LITERAL.findall(statement):
            keys.setdefault(key, statement.strip().splitlines()[0])


def unlisted(keys, called, listed):
    return sorted(key for key in keys if key not in listed and key not in called)


def listed_keys(root):
    keys = set()
    with open(os.path.join(root, "ErrorMessages", "raised-keys.txt"), encoding="utf-8") as listing:
        for line in listing:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                keys.add(line.split(" ", 1)[1].rsplit(" ", 1)[0])
    return keys


# The scan's own cases: a raise through each kind of constructor or helper
# is found; a function named in a message is not taken for a key.
SELF_CASES = (
    ('throw InvalidCatalogException(Support::DSI_ERROR, tavro_wstring("NoSuchCatalog"),\n'
     "    std::vector<tavro_wstring>{catalog});", ["NoSuchCatalog"]),
    ('TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"BadHandleKey")));', ["BadHandleKey"]),
    ('io_diag.PostWarning(DIAG_GENERAL_WARNING, ODBC_ERROR, "SomeWarningKey", -1, -1);', ["SomeWarningKey"]),
    ('TAVROTHROW(ErrorException(DIAG_GENERAL_ERROR, DS_ERROR, L"HelperRaised"));', ["HelperRaised"]),
    ('TAVROTHROW_INVALID_OPR(tavro_wstring(L"FetchRows"));', []),
    ('void DoWork() { TAVROTHROW(ErrorException(DIAG_GENERAL_ERROR, ODBC_ERROR, L"UnknownKey",'
     ' tavro_wstring("DoWork"))); }', ["UnknownKey"]),
    ('const tavro_wstring name(L"PlainText");', []),
)


def self_check():
    failures = []
    for text, expected in SELF_CASES:
        keys, called = {}, set()
        scan_text(text, keys, called)
        found = unlisted(keys, called, set())
        if found != expected:
            failures.append("scanning %r found %s, not %s" % (text, found, expected))
    return failures


def main(root):
    failures = self_check()
    keys, called = {}, set()
    for layer in LAYERS:
        for directory, _, files in os.walk(os.path.join(root, layer)):
            for name in files:
                if name.endswith((".cpp", ".h")):
                    with open(os.path.join(directory, name), encoding="utf-8", errors="replace") as source:
                        scan_text(source.read(), keys, called)
    if len(keys) < 100:
        failures.append("the scan found only %d raised keys: it no longer reads the raises" % len(keys))
    listed = listed_keys(root)
    for key in unlisted(keys, called, listed):
        failures.append("key %s is raised (%s) but not in ErrorMessages/raised-keys.txt" % (key, keys[key]))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
