"""documents_check.py SOURCE_DIR: the user documents stay true to the tree.

Every relative link of README.md and docs/*.md names a file that exists;
every script a command block of the README runs exists; every CMake target
and install component the README names is defined; and every connection key
the documents give a value (`Key=value`, in text or in a connection string)
is a key or an alias of the driver's key table. A key removed from the table
or a document renamed fails here with the file and line that still name it.
"""
import pathlib
import re
import sys

# Keys of the driver manager, of odbcinst.ini and of clients, which the
# documents name beside the driver's own.
NOT_DRIVER_KEYS = {"DRIVER", "Driver", "DSN", "FILEDSN", "SAVEFILE", "Trace", "TraceFile", "Pooling", "CPTimeout", "Threading",
                   "autocommit", "timeout", "UsageCount", "Setup", "Description", "serverUri"}
KEY_ROW = re.compile(r'^DRUNE_CONNECTION_KEY\("[^"]*", "([^"]*)", "([^"]*)"')
LINK = re.compile(r"\]\(([^)#\s]+)(?:#[^)]*)?\)")
# A key with a value: `Key=1`, `...;Key=value;...`, `Key=` at a line's start
# in an ini block. The name starts with a letter; prefixed families
# (OAuth_*, QLSD_*) are checked by their prefix.
KEY_VALUE = re.compile(r"(?:^|[`;{ (])([A-Za-z][A-Za-z0-9_]*)=(?!=)")
CODE_SPAN = re.compile(r"`([^`]+)`")


def table_keys(source):
    keys = set()
    for line in (source / "Include/driver/Core/DruneConnectionKeys.def").read_text().splitlines():
        match = KEY_ROW.match(line)
        if match:
            keys.add(match.group(1).lower())
            keys.update(alias.lower() for alias in match.group(2).split("|") if alias)
    return keys


def documents(source):
    return [source / "README.md"] + sorted((source / "docs").glob("*.md"))


def code_blocks(text):
    """(language, lines) of each fenced block."""
    blocks, language, lines = [], None, None
    for line in text.splitlines():
        if line.startswith("```"):
            if lines is None:
                language, lines = line[3:].strip(), []
            else:
                blocks.append((language, lines))
                lines = None
        elif lines is not None:
            lines.append(line)
    return blocks


def key_names(line, in_ini_block):
    """The names given a value on a line: in code spans, and in ini blocks."""
    # A span with a call in it is code of a client (`sqlSave(fast=TRUE)`),
    # not a connection string.
    pieces = [span for span in CODE_SPAN.findall(line) if "(" not in span]
    if in_ini_block:
        pieces.append(line)
    for piece in pieces:
        for name in KEY_VALUE.findall(" " + piece):
            yield name


def check(source):
    faults = []
    keys = table_keys(source)
    prefixes = {key[:-1] for key in keys if key.endswith("*")}
    for document in documents(source):
        text = document.read_text()
        where = document.relative_to(source)
        ini_lines = {line for language, lines in code_blocks(text) if language == "ini" for line in lines}
        for number, line in enumerate(text.splitlines(), 1):
            for target in LINK.findall(line):
                if "://" not in target and not (document.parent / target).exists():
                    faults.append("%s:%d: the link %s names no file" % (where, number, target))
            for name in key_names(line, line in ini_lines):
                known = name.lower() in keys or any(name.lower().startswith(p) for p in prefixes)
                # ODBC attributes (SQL_...) and upper-case placeholders (KEY=VALUE)
                # are not keys.
                placeholder = name.isupper() and name not in ("UID", "PWD", "SSL")
                if not (known or name in NOT_DRIVER_KEYS or name.startswith("SQL_") or placeholder):
                    faults.append("%s:%d: %s is no key of the driver's key table" % (where, number, name))
    readme = (source / "README.md").read_text()
    for language, lines in code_blocks(readme):
        for line in lines if language == "sh" else []:
            for script in re.findall(r"(?:^|\s)(scripts/[\w./-]+)", line):
                if not (source / script).exists():
                    faults.append("README.md: the command's script %s does not exist" % script)
    cmake_text = "\n".join(path.read_text() for path in source.glob("**/CMakeLists.txt")
                           if "build" not in path.relative_to(source).parts)
    for target in re.findall(r"--target (\S+)", readme):
        if not re.search(r"(?:add_library|ferrow_driver_library)\(%s\b" % re.escape(target), cmake_text):
            faults.append("README.md: the build target %s is not defined" % target)
    for component in re.findall(r"--component (\S+)", readme):
        if "COMPONENT %s" % component not in cmake_text:
            faults.append("README.md: the install component %s is not defined" % component)
    return faults


if __name__ == "__main__":
    found = check(pathlib.Path(sys.argv[1]).resolve())
    for fault in found:
        print(fault)
    print("%d fault(s) in the documents" % len(found))
    sys.exit(1 if found else 0)
