#!/usr/bin/env python3
"""No message an application reads names the driver's internals: a message
key, a source file, a function of the code or a line of it.

Two halves, over the whole tree:
- every text of the message files (ErrorMessages/en-US/*.xml): no source
  file name, no "(in %N%, line %M%)" or "line %N% of %M%" place, no C++
  qualified name, no key of a message file;
- every statement that raises or posts a diagnostic, and every assignment of
  a text that is raised later (an error message recorded for another
  thread): no message key taken from another error (GetMessageKeyOrText)
  as a parameter or as a recorded text.
Internal errors carry the code's place (__FILE__, __LINE__) as their last
parameters, for the log: the texts show none of them, which the first half
sees, and ErrorMessages/raised-keys.txt counts only the parameters shown.

Usage: message_internals_scan.py SOURCE_ROOT
"""
import glob
import os
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from raised_keys_scan import LAYERS, LINE_COMMENT, RAISING  # noqa: E402

MESSAGE = re.compile(r'<Error Key="([^"]+)"[^>]*>(.*?)</Error>', re.S)
TEXT_FAULTS = (
    ("a source file", re.compile(r"\b\w+\.(?:cpp|cc|hpp|h)\b")),
    ("a source place", re.compile(r"\(in %\d+%, line %\d+%\)|\bline %\d+% of %\d+%|\bin %\d+% at line\b")),
    ("a qualified name", re.compile(r"\b\w+::\w+")),
)
# Another error's key taken as text: allowed only as the key of a new error
# (the third argument of an ErrorException) or where it is compared.
KEY_AS_TEXT = re.compile(r"GetMessageKeyOrText\s*\(\s*\)")
KEY_AS_KEY = re.compile(r"Exception\s*\([^;]*,\s*[\w.>-]+\.GetMessageKeyOrText\s*\(\s*\)\s*\)")
COMPARED = re.compile(r"GetMessageKeyOrText\s*\(\s*\)\s*(?:==|!=|\.IsEqual|\.GetAsUTF8\s*\(\s*\)\s*(?:==|!=))|"
                      r"(?:==|!=)\s*\w+\.GetMessageKeyOrText|IsEqual\w*\s*\(\s*[\w.>-]+\.GetMessageKeyOrText|"
                      r"\bkey\s*=|TAVRO_TRACE|LogToStdErr|\bLog[A-Z]\w*\s*\(")
# The accessor's own declaration and definition.
DEFINED = re.compile(r"(?:&|::)\s*GetMessageKeyOrText\s*\(\s*\)\s*const|out_keyOrText\s*=")
RECORDED = re.compile(r"(?:[Mm]essage|errorMessage)\w*\s*(?:=|\()")


def message_keys(root):
    keys = set()
    for path in glob.glob(os.path.join(root, "ErrorMessages", "en-US", "*.xml")):
        with open(path, encoding="utf-8") as messages:
            keys.update(MESSAGE_KEY for MESSAGE_KEY, _ in MESSAGE.findall(messages.read()))
    return keys


def text_faults(name, text, keys):
    """What a message text shows that it should not."""
    found = ["%s (%s)" % (what, hit.group(0)) for what, pattern in TEXT_FAULTS for hit in pattern.finditer(text)]
    # A key of the message files written into a text (keys of one word of
    # English, such as "Error", are words there).
    found += ["a message key (%s)" % word for word in re.findall(r"\b[A-Z][a-z]+[A-Z]\w*\b", text) if word in keys]
    return found


def statement_faults(statement):
    if not KEY_AS_TEXT.search(statement) or DEFINED.search(statement):
        return []
    if KEY_AS_KEY.search(statement) or COMPARED.search(statement):
        return []
    before = statement.split("GetMessageKeyOrText", 1)[0]
    if RAISING.search(statement) or RECORDED.search(before):
        return ["shows another error's key as text"]
    return []


def scan_source(text):
    text = LINE_COMMENT.sub("", text)
    # Statements end at a semicolon or a block's brace at the end of a line;
    # braces inside a statement (a list of parameters) stay in it.
    return [(statement.strip().splitlines()[0], fault) for statement in re.split(r";|[{}][ \t]*\n", text)
            for fault in statement_faults(statement)]


# The scan's own cases: each kind of fault is found, sound forms are not.
SELF_TEXTS = (
    ("The value %1% does not fit (%4%) in %5% at line %6% of %7%.", 1),
    ("Invalid argument (in %1%, line %2%).", 1),
    ("Failed in ODBCStatement.cpp.", 1),
    ("Failed in Statement::Execute.", 1),
    ("The connection to the server failed: DruneConnFailedWithError", 1),
    ("The configuration file %1% could not be parsed at line %2%.", 0),
    ("The scalar function %1% is out of range.", 0),
)
SELF_SOURCES = (
    ('status.__set_errorMessage(e.GetMessageKeyOrText().GetAsUTF8());', 1),
    ('if (!IsEqualCI(e.GetMessageKeyOrText().GetAsUTF8(), "X")) { throw; }', 0),
    ('io_buffer.m_fetchErrorMessage = e.GetMessageKeyOrText().GetAsUTF8();', 1),
    ('TAVROTHROW(ErrorException(state, id, L"Wrap", {e.GetMessageKeyOrText()}));', 1),
    ('TAVROTHROW(ErrorException(state, refusal.GetComponentId(), refusal.GetMessageKeyOrText()));', 0),
    ('if (e.GetMessageKeyOrText() == tavro_wstring("X")) { return; }', 0),
    ('return tavro_number_cast_throw<int>(v, __func__, __FILE__, __LINE__);', 0),
)


def self_check():
    failures = []
    keys = {"DruneConnFailedWithError"}
    for text, expected in SELF_TEXTS:
        if len(text_faults("self", text, keys)) != expected:
            failures.append("the scan of the text %r found %s" % (text, text_faults("self", text, keys)))
    for source, expected in SELF_SOURCES:
        if len(scan_source(source)) != expected:
            failures.append("the scan of the source %r found %s" % (source, scan_source(source)))
    return failures


def main(root):
    failures = self_check()
    keys = message_keys(root)
    texts = 0
    for path in sorted(glob.glob(os.path.join(root, "ErrorMessages", "en-US", "*.xml"))):
        for name, text in MESSAGE.findall(open(path, encoding="utf-8").read()):
            texts += 1
            for fault in text_faults(name, text, keys):
                failures.append("%s %s: the text shows %s: %s" % (os.path.basename(path), name, fault, text))
    if texts < 500:
        failures.append("the scan read only %d message texts" % texts)
    sources = 0
    for layer in LAYERS:
        for directory, _, files in os.walk(os.path.join(root, layer)):
            for name in files:
                if name.endswith((".cpp", ".h")):
                    sources += 1
                    path = os.path.join(directory, name)
                    with open(path, encoding="utf-8", errors="replace") as source:
                        for statement, fault in scan_source(source.read()):
                            failures.append("%s: %s: %s" % (os.path.relpath(path, root), fault, statement))
    if sources < 500:
        failures.append("the scan read only %d source files" % sources)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
