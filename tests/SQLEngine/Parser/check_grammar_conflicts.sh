#!/bin/sh
# The grammar's conflict check: without the PERCENT alternative of TOP, the
# grammar has exactly the 37 shift-reduce conflicts it is designed with (the
# six after a cross join settled by precedence as reductions, the others
# left to bison's shift), no reduce-reduce conflict, and the designed numbers
# of rules, non-terminal and terminal symbols. (The build itself pins the
# count with PERCENT.)
# Usage: check_grammar_conflicts.sh BISON GRAMMAR
set -eu
bison=$1
grammar=$2
expected_total=37
expected_by_precedence=6
expected_rules=618
expected_nonterminals=254
expected_tokens=172

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# The PERCENT alternative is the one line of Percent_Opt that reads T_PERCENT.
grep -c '^    | T_PERCENT ' "$grammar" | grep -qx 1 || { echo "no single PERCENT alternative found"; exit 1; }
grep -v '^    | T_PERCENT ' "$grammar" | grep -v '^%expect' > "$work/grammar.y"

"$bison" -Wno-conflicts-sr -Wno-conflicts-rr --report=state,solved --report-file="$work/grammar.output" \
    -o "$work/grammar.cpp" "$work/grammar.y"

sr=$(sed -n 's/^State [0-9]* conflicts: \([0-9]*\) shift\/reduce.*/\1/p' "$work/grammar.output" |
     awk '{ total += $1 } END { print total + 0 }')
by_precedence=$(grep -c 'Conflict between rule [0-9]* and token T_[A-Z]* resolved as reduce' "$work/grammar.output" || true)
other_resolutions=$(grep 'Conflict between rule' "$work/grammar.output" | grep -vc 'resolved as reduce' || true)
rr=$(grep -c 'reduce/reduce' "$work/grammar.output" || true)
define() { sed -n "s/^#define $1 *\([0-9]*\)$/\1/p" "$work/grammar.cpp"; }
rules=$(define YYNRULES)
nonterminals=$(define YYNNTS)
tokens=$(define YYNTOKENS)

echo "shift-reduce $sr left to shifting and $by_precedence settled by precedence, reduce-reduce $rr," \
     "rules $rules, non-terminals $nonterminals, terminals $tokens"
status=0
[ "$((sr + by_precedence))" -eq "$expected_total" ] || { echo "expected $expected_total shift-reduce conflicts"; status=1; }
[ "$by_precedence" -eq "$expected_by_precedence" ] && [ "$other_resolutions" -eq 0 ] ||
    { echo "expected $expected_by_precedence conflicts settled by precedence, all as reductions"; status=1; }
[ "$rr" -eq 0 ] || { echo "expected no reduce-reduce conflict"; status=1; }
[ "$rules" -eq "$expected_rules" ] || { echo "expected $expected_rules rules"; status=1; }
[ "$nonterminals" -eq "$expected_nonterminals" ] || { echo "expected $expected_nonterminals non-terminals"; status=1; }
[ "$tokens" -eq "$expected_tokens" ] || { echo "expected $expected_tokens terminals"; status=1; }
# Every conflict left is settled by shifting: bison marks the reductions it
# drops in brackets, and no shift may be dropped.
if grep -q '\[shift' "$work/grammar.output"; then
    echo "a conflict is settled by reducing"
    status=1
fi
exit $status
