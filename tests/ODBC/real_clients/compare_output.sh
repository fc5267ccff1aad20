# Sourced by the scripts that run isql and iusql sessions: compare NAME
# EXPECTED checks $work/NAME.out, the client's output, against the file
# EXPECTED, and $work/NAME.err against the one line the client writes to
# standard error for the session's bad query; any difference sets status=1.
compare() {
    if ! diff -u "$2" "$work/$1.out" >&2; then
        echo "$1 printed other output" >&2
        status=1
    fi
    if [ "$(cat "$work/$1.err")" != "[ISQL]ERROR: Could not SQLPrepare" ]; then
        echo "$1 reported other errors:" >&2
        cat "$work/$1.err" >&2
        status=1
    fi
}
