// The SQL words and punctuation the generators write, taken from the
// engine's wide keyword constants and converted to narrow text once, on
// first use, so that no handler converts a keyword per node.
#pragma once

#include <string>

namespace Tavro {
namespace SQLizer {

// clang-format off
#define SQLIZER_KEYWORD_LIST(X)                                                                       \
    X(PS_SELECT_STR) X(PS_FROM_STR) X(PS_WHERE_STR) X(PS_GROUPBY_STR) X(PS_HAVING_STR)               \
    X(PS_ORDERBY_STR) X(PS_AS_STR) X(PS_DISTINCT_STR) X(PS_ALL_STR) X(PS_ANY_STR) X(PS_TOP_STR)       \
    X(PS_PERCENT_STR) X(PS_ON_STR) X(PS_CROSSJOIN_STR) X(PS_INNERJOIN_STR) X(PS_LEFTOUTERJOIN_STR)    \
    X(PS_RIGHTOUTERJOIN_STR) X(PS_FULLOUTERJOIN_STR) X(PS_UNION_STR) X(PS_EXCEPT_STR)                 \
    X(PS_INTERSECT_STR) X(PS_AND_STR) X(PS_OR_STR) X(PS_NOT_STR) X(PS_IS_STR) X(PS_NULL_STR)          \
    X(PS_IN_STR) X(PS_LIKE_STR) X(PS_ESCAPE_STR) X(PS_EXISTS_STR) X(PS_CASE_STR) X(PS_WHEN_STR)       \
    X(PS_THEN_STR) X(PS_ELSE_STR) X(PS_END_STR) X(PS_ASC_STR) X(PS_DESC_STR) X(PS_COUNT_STR)          \
    X(PS_AVG_STR) X(PS_MIN_STR) X(PS_MAX_STR) X(PS_SUM_STR) X(PS_CREATETABLE_STR) X(PS_EQUALS_STR)    \
    X(PS_NOTEQUALS_STR) X(PS_GREATERTHAN_STR) X(PS_GREATERTHANOREQUALS_STR) X(PS_LESSTHAN_STR)        \
    X(PS_LESSTHANOREQUALS_STR) X(PS_PLUS_STR) X(PS_MINUS_STR) X(PS_MULTIPLY_STR) X(PS_DIVIDE_STR)     \
    X(PS_STAR_STR) X(PS_PARAMETER_STR) X(PS_COMMA_STR) X(PS_PERIOD_STR) X(PS_SPACE_STR)               \
    X(PS_LPAREN_STR) X(PS_RPAREN_STR) X(PS_SINGLEQUOTE_STR) X(PS_YEAR_STR) X(PS_MONTH_STR)            \
    X(PS_DAY_STR) X(PS_HOUR_STR) X(PS_MINUTE_STR) X(PS_SECOND_STR) X(PS_TO_STR)
// clang-format on

// One member per keyword constant, named as the constant.
struct SQLizerKeywordTexts
{
    SQLizerKeywordTexts();

#define SQLIZER_KEYWORD_MEMBER(name) std::string name;
    SQLIZER_KEYWORD_LIST(SQLIZER_KEYWORD_MEMBER)
#undef SQLIZER_KEYWORD_MEMBER
};

// Built on the first call, in the application's ANSI encoding.
const SQLizerKeywordTexts& SQLizerKeywords();

} // namespace SQLizer
} // namespace Tavro
