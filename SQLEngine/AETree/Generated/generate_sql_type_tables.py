#!/usr/bin/env python3
"""Generates the SQL engine's result-type tables from their rules file.

Usage: generate_sql_type_tables.py RULES OUTPUT.inc [--csv OUTPUT.csv]

OUTPUT.inc defines the slot of every supported SQL type code and the six
tables of AESqlTypesLookupTable; the CSV lists every cell of every table by
name and code, for review and as the tests' golden file.
"""

import re
import sys

INVALID = -999


class RulesError(Exception):
    pass


class Rules:
    def __init__(self):
        self.slots = []  # (name, [codes])
        self.slot_of = {}
        self.families = {}
        self.orders = {}
        self.fields = {}  # field -> (kind, position)
        self.intervals = {}  # type -> (kind, lead, trail)
        self.tables = []  # (name, [[result slot or INVALID]])

    def code(self, name):
        return self.slots[self.slot_of[name]][1][0]

    def members(self, name):
        if name in self.slot_of:
            return [name]
        if name not in self.families:
            raise RulesError("unknown type or family " + name)
        return self.families[name]


def parse(path):
    rules = Rules()
    table = None
    for number, raw in enumerate(open(path, encoding="utf-8"), 1):
        line = raw.split("#", 1)[0].split()
        if not line:
            continue
        try:
            table = parse_line(rules, line, table)
        except RulesError as error:
            raise SystemExit("%s:%d: %s" % (path, number, error))
    return rules


def parse_line(rules, words, table):
    keyword = words[0]
    if len(words) == 4 and words[2] == "->":
        if table is None:
            raise RulesError("a rule outside a table")
        apply_rule(rules, table, words[0], words[1], words[3])
    elif keyword == "slot":
        rules.slot_of[words[1]] = len(rules.slots)
        rules.slots.append((words[1], [int(code) for code in words[2:]]))
    elif keyword == "family":
        members = []
        for word in words[2:]:
            members.extend(rules.members(word))
        rules.families[words[1]] = members
    elif keyword == "order":
        rules.orders[words[1]] = words[2:]
    elif keyword == "fields":
        for position, field in enumerate(words[2:]):
            rules.fields[field] = (words[1], position)
    elif keyword == "span" and len(words) in (3, 4):
        lead = rules.fields[words[2]]
        trail = rules.fields[words[-1]]
        rules.intervals[words[1]] = (lead[0], lead[1], trail[1])
    elif keyword == "table":
        size = len(rules.slots)
        table = [[INVALID] * size for _ in range(size)]
        rules.tables.append((words[1], table))
    else:
        raise RulesError("cannot read " + " ".join(words))
    return table


def apply_rule(rules, table, left_spec, right_spec, result):
    for left in rules.members(left_spec):
        for right in rules.members(right_spec):
            cell = evaluate(rules, result, left, right)
            if cell is not None:
                table[rules.slot_of[left]][rules.slot_of[right]] = cell


def evaluate(rules, result, left, right):
    """The result's slot, INVALID, or None to leave the cell as it is."""
    if result == "invalid":
        return INVALID
    if result == "left":
        return rules.slot_of[left]
    if result == "right":
        return rules.slot_of[right]
    if result == "same":
        return rules.slot_of[left] if left == right else None
    match = re.fullmatch(r"higher\((\w+)\)", result)
    if match:
        order = rules.orders[match.group(1)]
        return rules.slot_of[max(left, right, key=order.index)]
    if result == "N":
        return rules.slot_of[rule_n(rules, left, right)]
    if result == "I":
        name = rule_i(rules, left, right)
        return INVALID if name is None else rules.slot_of[name]
    if result == "concat":
        return rules.slot_of[concatenation(rules, left, right)]
    if result == "setchar":
        return rules.slot_of[set_character(rules, left, right)]
    if result in rules.slot_of:
        return rules.slot_of[result]
    raise RulesError("unknown result " + result)


def rule_n(rules, left, right):
    exact = rules.families["exact"]
    whole = ["BIT"] + rules.families["integer"]
    if left in exact and right in exact:
        return "NUMERIC" if left == right == "NUMERIC" else "DECIMAL"
    if left in exact and right in whole:
        return "DECIMAL"
    if left in whole and right in exact:
        return right
    if "FLOAT" in (left, right) and (left in exact or right in exact):
        return "FLOAT"
    return "DOUBLE"


def rule_i(rules, left, right):
    left_kind, left_lead, left_trail = rules.intervals[left]
    right_kind, right_lead, right_trail = rules.intervals[right]
    if left_kind != right_kind:
        return None
    fields = [field for field, (kind, _) in sorted(rules.fields.items(), key=lambda item: item[1][1])
              if kind == left_kind]
    lead = fields[min(left_lead, right_lead)]
    trail = fields[max(left_trail, right_trail)]
    return "INTERVAL_" + lead if lead == trail else "INTERVAL_%s_TO_%s" % (lead, trail)


def character_type(wide, length_class):
    return ("W" if wide else "") + {"fixed": "CHAR", "varying": "VARCHAR", "long": "LONGVARCHAR"}[length_class]


def length_class(rules, name):
    if name in rules.families["longcharacter"]:
        return "long"
    return "fixed" if name in rules.families["fixedcharacter"] else "varying"


def is_wide_pair(rules, left, right):
    wide = rules.families["wide"]
    return left in wide or right in wide


def concatenation(rules, left, right):
    long_pair = "long" in (length_class(rules, left), length_class(rules, right))
    return character_type(is_wide_pair(rules, left, right), "long" if long_pair else length_class(rules, left))


def set_character(rules, left, right):
    long_pair = "long" in (length_class(rules, left), length_class(rules, right))
    return character_type(is_wide_pair(rules, left, right), "long" if long_pair else "varying")


def cell_code(rules, cell):
    return INVALID if cell == INVALID else rules.slots[cell][1][0]


def write_include(rules, path):
    codes = [code for _, slot_codes in rules.slots for code in slot_codes]
    first, last = min(codes), max(codes)
    slot_by_code = [-1] * (last - first + 1)
    for slot, (_, slot_codes) in enumerate(rules.slots):
        for code in slot_codes:
            slot_by_code[code - first] = slot
    out = ["// Generated from AESqlTypeRules.txt by generate_sql_type_tables.py; do not edit.",
           "static_assert(%d == AESqlTypesLookupTable::AE_SLOT_COUNT, \"the rules file and the class disagree on the slots\");"
           % len(rules.slots),
           "static_assert(%d == AESqlTypesLookupTable::FIRST_SLOTTED_CODE, \"the lowest code differs\");" % first,
           "static_assert(%d == AESqlTypesLookupTable::SLOTTED_CODE_RANGE, \"the range of codes differs\");"
           % len(slot_by_code),
           "const int8_t AESqlTypesLookupTable::s_slotByCode[SLOTTED_CODE_RANGE] = {%s};"
           % ", ".join(str(slot) for slot in slot_by_code)]
    for name, table in rules.tables:
        out.append("const int16_t AESqlTypesLookupTable::%s[AE_SLOT_COUNT][AE_SLOT_COUNT] = {" % name)
        for left, row in enumerate(table):
            out.append("    // %s" % rules.slots[left][0])
            out.append("    {%s}," % ", ".join(str(cell_code(rules, cell)) for cell in row))
        out.append("};")
    with open(path, "w", encoding="utf-8") as stream:
        stream.write("\n".join(out) + "\n")


def write_csv(rules, path):
    with open(path, "w", encoding="utf-8") as stream:
        stream.write("table,left,left code,right,right code,result,result code\n")
        for name, table in rules.tables:
            for left, row in enumerate(table):
                for right, cell in enumerate(row):
                    stream.write("%s,%s,%d,%s,%d,%s,%d\n" % (
                        name, rules.slots[left][0], rules.slots[left][1][0], rules.slots[right][0],
                        rules.slots[right][1][0], "invalid" if cell == INVALID else rules.slots[cell][0],
                        cell_code(rules, cell)))


def main(arguments):
    if len(arguments) not in (2, 4) or (len(arguments) == 4 and arguments[2] != "--csv"):
        raise SystemExit(__doc__)
    rules = parse(arguments[0])
    write_include(rules, arguments[1])
    if len(arguments) == 4:
        write_csv(rules, arguments[3])


if __name__ == "__main__":
    main(sys.argv[1:])
