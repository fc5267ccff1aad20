/*
 * Matches words against the SQL keywords and the SQL_TSI_ interval names, ignoring ASCII letter
 * case. One macro list yields the keyword table, and from that table the compiler derives a range
 * of entries per first letter. FindKeyword folds the word's first byte, picks that letter's range
 * and compares the entries in it; the interval names are few and scanned from the start. The
 * tables are constant, so lookups share no changing state.
 */
#include "PSKeywordTable.h"

#include "PSBisonParser.h"

namespace Tavro {
namespace SQLEngine {

// Every keyword yields the token of its own name; relaxed ones also hand on
// their text.
#define PS_KEYWORD_LIST(KEYWORD, RELAXED) \
    KEYWORD(ADD) \
    KEYWORD(ALL) \
    KEYWORD(ALTER) \
    KEYWORD(AND) \
    KEYWORD(ANY) \
    KEYWORD(AS) \
    KEYWORD(ASC) \
    RELAXED(AVG) \
    KEYWORD(BETWEEN) \
    KEYWORD(BY) \
    KEYWORD(CALL) \
    KEYWORD(CASCADE) \
    KEYWORD(CASE) \
    KEYWORD(CAST) \
    KEYWORD(CATALOG) \
    RELAXED(CHECK) \
    KEYWORD(COALESCE) \
    KEYWORD(COLUMN) \
    RELAXED(COLUMNS) \
    KEYWORD(CONSTRAINT) \
    KEYWORD(CONVERT) \
    KEYWORD(CORRESPONDING) \
    RELAXED(COUNT) \
    KEYWORD(CREATE) \
    KEYWORD(CROSS) \
    RELAXED(CURRENT_DATE) \
    RELAXED(CURRENT_TIME) \
    RELAXED(CURRENT_TIMESTAMP) \
    RELAXED(DATE) \
    RELAXED(DAY) \
    RELAXED(DAYOFWEEK) \
    KEYWORD(DEFAULT) \
    KEYWORD(DELETE) \
    KEYWORD(DESC) \
    KEYWORD(DISTINCT) \
    KEYWORD(DROP) \
    KEYWORD(ELSE) \
    RELAXED(END) \
    KEYWORD(ESCAPE) \
    KEYWORD(EXCEPT) \
    RELAXED(EXCLUDE) \
    KEYWORD(EXISTS) \
    RELAXED(EXTRACT) \
    KEYWORD(FN) \
    KEYWORD(FOR) \
    KEYWORD(FOREIGN) \
    RELAXED(FORMAT) \
    KEYWORD(FROM) \
    KEYWORD(FULL) \
    KEYWORD(GRANT) \
    KEYWORD(GROUP) \
    KEYWORD(HAVING) \
    RELAXED(HOUR) \
    KEYWORD(IF) \
    KEYWORD(IN) \
    RELAXED(INCLUDE) \
    KEYWORD(INDEX) \
    KEYWORD(INNER) \
    KEYWORD(INSERT) \
    KEYWORD(INTERSECT) \
    KEYWORD(INTERVAL) \
    KEYWORD(INTO) \
    KEYWORD(IS) \
    KEYWORD(JOIN) \
    KEYWORD(KEY) \
    KEYWORD(LEFT) \
    KEYWORD(LIKE) \
    RELAXED(LIMIT) \
    KEYWORD(MATCHED) \
    RELAXED(MAX) \
    KEYWORD(MERGE) \
    RELAXED(MIN) \
    RELAXED(MINUTE) \
    RELAXED(MONTH) \
    RELAXED(NATIVE) \
    KEYWORD(NOT) \
    KEYWORD(NULL) \
    RELAXED(NULLS) \
    KEYWORD(NULLIF) \
    KEYWORD(ON) \
    KEYWORD(OPTION) \
    KEYWORD(OR) \
    KEYWORD(ORDER) \
    KEYWORD(OUTER) \
    RELAXED(PASSING) \
    RELAXED(PERCENT) \
    RELAXED(PIVOT) \
    RELAXED(POSITION) \
    KEYWORD(PRIMARY) \
    KEYWORD(PRIVILEGES) \
    KEYWORD(PROCEDURE) \
    KEYWORD(PUBLIC) \
    RELAXED(QUARTER) \
    KEYWORD(REFERENCES) \
    KEYWORD(RESTRICT) \
    RELAXED(RETURN) \
    RELAXED(RETURNING) \
    KEYWORD(REVOKE) \
    KEYWORD(RIGHT) \
    KEYWORD(SCHEMA) \
    RELAXED(SECOND) \
    KEYWORD(SELECT) \
    KEYWORD(SET) \
    KEYWORD(SOME) \
    KEYWORD(STDDEV) \
    KEYWORD(STDDEV_POP) \
    RELAXED(SUM) \
    KEYWORD(SVBEGIN) \
    KEYWORD(SVEND) \
    KEYWORD(TABLE) \
    KEYWORD(THEN) \
    RELAXED(TIME) \
    RELAXED(TIMESTAMP) \
    KEYWORD(TIMESTAMPADD) \
    KEYWORD(TIMESTAMPDIFF) \
    KEYWORD(TO) \
    KEYWORD(TOP) \
    KEYWORD(UNION) \
    KEYWORD(UNIQUE) \
    KEYWORD(UPDATE) \
    RELAXED(UNPIVOT) \
    RELAXED(UPSERT) \
    KEYWORD(USAGE) \
    RELAXED(USER) \
    KEYWORD(USING) \
    KEYWORD(VALUES) \
    KEYWORD(VAR) \
    KEYWORD(VAR_POP) \
    KEYWORD(VIEW) \
    RELAXED(WEEK) \
    KEYWORD(WHEN) \
    KEYWORD(WHERE) \
    KEYWORD(WITH) \
    RELAXED(YEAR)

// ADD becomes {"ADD", T_ADD, false}. The # and ## operators take the word unexpanded, so a keyword
// that is also defined as a macro keeps its spelling.
#define PS_KEYWORD_ENTRY(word) {#word, T_##word, false},
#define PS_RELAXED_ENTRY(word) {#word, T_##word, true},

constexpr PSKeyword KWTab[] = {PS_KEYWORD_LIST(PS_KEYWORD_ENTRY, PS_RELAXED_ENTRY){"", 0, false}};
// The closing entry is left out: 135 - 1 = 134.
constexpr size_t KWTAB_KEYWORD_COUNT_VALUE = sizeof(KWTab) / sizeof(KWTab[0]) - 1;
const size_t KWTAB_KEYWORD_COUNT = KWTAB_KEYWORD_COUNT_VALUE;



#undef PS_KEYWORD_ENTRY
#undef PS_RELAXED_ENTRY
#undef PS_KEYWORD_LIST

namespace {

constexpr size_t CountRelaxed()
{
    size_t count = 0;
    for (const PSKeyword& keyword : KWTab)
    {
        count += keyword.m_isRelaxed ? 1 : 0;
    }
    return count;
}

// Adding or removing a keyword means changing this number, and for a relaxed one also the number
// below.
static_assert(sizeof(KWTab) / sizeof(KWTab[0]) == 135, "134 keywords and the closing entry");
static_assert(CountRelaxed() == 39, "39 relaxed keywords");

// Folds a to z and leaves other bytes alone, UTF-8 bytes included, whatever the locale.
char FoldAscii(char in_byte)
{
    return (('a' <= in_byte) && (in_byte <= 'z')) ? static_cast<char>(in_byte - 'a' + 'A') : in_byte;
}

// Whether the word equals the upper-case text in ASCII letter case.
bool EqualsFolded(const char* in_word, size_t in_length, const char* in_upper)
{
    size_t index = 0;
    for (; index < in_length; ++index)
    {
        // The test for the closing NUL comes first, so a word longer than the text does not read
        // past it: INTO against IN stops at index 2.
        if (('\0' == in_upper[index]) || (FoldAscii(in_word[index]) != FoldAscii(in_upper[index])))
        {
            return false;
        }
    }
    // Rejects a word that is a mere prefix: IN against INTO ends with T still unread.
    return '\0' == in_upper[index];
}

} // namespace

const char* const TSIDataTypeTab[] = {"SQL_TSI_DAY",    "SQL_TSI_HOUR",  "SQL_TSI_FRAC_SECOND",
                                      "SQL_TSI_MINUTE", "SQL_TSI_MONTH", "SQL_TSI_QUARTER",
                                      "SQL_TSI_SECOND", "SQL_TSI_WEEK",  "SQL_TSI_YEAR",
                                      nullptr};

namespace {

// The entries whose text starts with a letter lie between the first and past
// the last entry that does; every keyword starts with an upper-case letter.
struct LetterRange
{
    size_t m_begin;
    size_t m_end;
};

struct LetterRanges
{
    LetterRange m_ranges[26];
};

// Widens a letter's range as its entries come by. The eight words in A give begin 0 and end 8, the
// two in B give 8 and 10; a letter without keywords, such as X, keeps the empty range 0 to 0.
constexpr LetterRanges MakeLetterRanges()
{
    LetterRanges ranges{};
    for (size_t index = 0; index < KWTAB_KEYWORD_COUNT_VALUE; ++index)
    {
        LetterRange& range = ranges.m_ranges[KWTab[index].m_text[0] - 'A'];
        // An empty range means that no entry of this letter has been seen yet, so the begin is set
        // once and later entries move the end alone.
        if (range.m_begin == range.m_end)
        {
            range.m_begin = index;
        }
        range.m_end = index + 1;
    }
    return ranges;
}

constexpr LetterRanges LETTER_RANGES = MakeLetterRanges();

} // namespace

const PSKeyword* FindKeyword(const char* in_word, size_t in_length)
{
    // Without this test the first byte of an empty word would be read.
    if (0 == in_length)
    {
        return nullptr;
    }
    // Only the entries of the word's first letter are compared; the keywords
    // are distinct, so this answers as the scan in table order.
    const char first = FoldAscii(in_word[0]);
    // Also keeps the index below within the 26 ranges; a word that starts with a digit, an
    // underscore or a non-ASCII byte is no keyword.
    if ((first < 'A') || (first > 'Z'))
    {
        return nullptr;
    }
    const LetterRange& range = LETTER_RANGES.m_ranges[first - 'A'];
    for (size_t index = range.m_begin; index < range.m_end; ++index)
    {
        const PSKeyword& keyword = KWTab[index];
        // The range may hold other letters if the table is not grouped by first letter; this test
        // skips them.
        if ((first == keyword.m_text[0]) && EqualsFolded(in_word, in_length, keyword.m_text))
        {
            return &keyword;
        }
    }
    return nullptr;
}

std::string TSIDataTypeNames()
{
    std::string names;
    for (const char* const* name = TSIDataTypeTab; *name; ++name)
    {
        names += names.empty() ? "" : ", ";
        names += *name;
    }
    return names;
}

bool IsTSIDataType(const char* in_word, size_t in_length)
{
    for (const char* const* name = TSIDataTypeTab; *name; ++name)
    {
        if (EqualsFolded(in_word, in_length, *name))
        {
            return true;
        }
    }
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
