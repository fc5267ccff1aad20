/*
 * Turns two macro lists into namespace-scope wide-string constants: the word list below gives the
 * SQL texts, and the non-terminal list from the included header gives one log-name constant per
 * kind. Small helper macros state what a row becomes; each list is expanded with them, a few
 * single constants follow, and the helpers are undefined, while the word list itself stays defined
 * for includers. The helpers must therefore be defined before the expansions and undefined after
 * the last use. Because static objects are destroyed in reverse order of construction, an ordinary
 * static object in an including source file can still read these constants in its destructor.
 */
#pragma once

#include "SQLEngine/Parser/PSNonTerminalTypeList.h"
#include "Support/tavro_wstring.h"

// The parser's constant texts, in one list: the SQL words, punctuation,
// function names and type names from which the engine's SQL writers build
// their output. PSNonTerminalTypeList.h names these constants as the SQL
// texts of the non-terminal kinds.
// clang-format off
#define PS_SQL_WORD_LIST(X) \
    X(PS_SELECT_STR, L"SELECT")                              \
    X(PS_TOP_STR, L"TOP")                                    \
    X(PS_LIMIT_STR, L"LIMIT")                                \
    X(PS_PERCENT_STR, L"PERCENT")                            \
    X(PS_FROM_STR, L"FROM")                                  \
    X(PS_WHERE_STR, L"WHERE")                                \
    X(PS_ORDERBY_STR, L"ORDER BY")                           \
    X(PS_GROUPBY_STR, L"GROUP BY")                           \
    X(PS_HAVING_STR, L"HAVING")                              \
    X(PS_AS_STR, L"AS")                                      \
    X(PS_STAR_STR, L"*")                                     \
    X(PS_EXCEPT_STR, L"EXCEPT")                              \
    X(PS_EXCEPTALL_STR, L"EXCEPT ALL")                       \
    X(PS_INTERSECT_STR, L"INTERSECT")                        \
    X(PS_INTERSECTALL_STR, L"INTERSECT ALL")                 \
    X(PS_UNION_STR, L"UNION")                                \
    X(PS_UNIONALL_STR, L"UNION ALL")                         \
    X(PS_CROSSJOIN_STR, L"CROSS JOIN")                       \
    X(PS_FULLOUTERJOIN_STR, L"FULL OUTER JOIN")              \
    X(PS_INNERJOIN_STR, L"INNER JOIN")                       \
    X(PS_LEFTOUTERJOIN_STR, L"LEFT OUTER JOIN")              \
    X(PS_ON_STR, L"ON")                                      \
    X(PS_OUTERJOINVT_STR, L"OJ")                             \
    X(PS_RIGHTOUTERJOIN_STR, L"RIGHT OUTER JOIN")            \
    X(PS_DATELITERAL_STR, L"d")                              \
    X(PS_GUIDLITERAL_STR, L"guid")                           \
    X(PS_TIMELITERAL_STR, L"t")                              \
    X(PS_TIMESTAMPLITERAL_STR, L"ts")                        \
    X(PS_COMMA_STR, L",")                                    \
    X(PS_PARAMETER_STR, L"?")                                \
    X(PS_PERIOD_STR, L".")                                   \
    X(PS_LBRACE_STR, L"{")                                   \
    X(PS_RBRACE_STR, L"}")                                   \
    X(PS_LPAREN_STR, L"(")                                   \
    X(PS_RPAREN_STR, L")")                                   \
    X(PS_SINGLEQUOTE_STR, L"'")                              \
    X(PS_TWO_SINGLEQUOTE_STR, L"''")                         \
    X(PS_DOUBLEQUOTE_STR, L"\"")                             \
    X(PS_TWO_DOUBLEQUOTES_STR, L"\"\"")                      \
    X(PS_SPACE_STR, L" ")                                    \
    X(PS_CASE_STR, L"CASE")                                  \
    X(PS_END_STR, L"END")                                    \
    X(PS_WHEN_STR, L"WHEN")                                  \
    X(PS_THEN_STR, L"THEN")                                  \
    X(PS_NULLIF_STR, L"NULLIF")                              \
    X(PS_COALESCE_STR, L"COALESCE")                          \
    X(PS_COUNT_STR, L"COUNT")                                \
    X(PS_AVG_STR, L"AVG")                                    \
    X(PS_MIN_STR, L"MIN")                                    \
    X(PS_MAX_STR, L"MAX")                                    \
    X(PS_SUM_STR, L"SUM")                                    \
    X(PS_STDDEV_STR, L"STDDEV")                              \
    X(PS_STDDEV_POP_STR, L"STDDEV_POP")                      \
    X(PS_VARIANCE_STR, L"VAR")                               \
    X(PS_VARIANCE_POP_STR, L"VAR_POP")                       \
    X(PS_CUSTOM_AGGR_STR, L"CUSTOM_AGGR")                    \
    X(PS_AND_STR, L"AND")                                    \
    X(PS_OR_STR, L"OR")                                      \
    X(PS_CONCAT_STR, L"+")                                   \
    X(PS_DIVIDE_STR, L"/")                                   \
    X(PS_EQUALS_STR, L"=")                                   \
    X(PS_GREATERTHAN_STR, L">")                              \
    X(PS_GREATERTHANOREQUALS_STR, L">=")                     \
    X(PS_LESSTHAN_STR, L"<")                                 \
    X(PS_LESSTHANOREQUALS_STR, L"<=")                        \
    X(PS_MINUS_STR, L"-")                                    \
    X(PS_MULTIPLY_STR, L"*")                                 \
    X(PS_NOTEQUALS_STR, L"!=")                               \
    X(PS_PLUS_STR, L"+")                                     \
    X(PS_BETWEEN_STR, L"BETWEEN")                            \
    X(PS_ESCAPE_STR, L"ESCAPE")                              \
    X(PS_EXISTS_STR, L"EXISTS")                              \
    X(PS_IN_STR, L"IN")                                      \
    X(PS_IS_STR, L"IS")                                      \
    X(PS_LIKE_STR, L"LIKE")                                  \
    X(PS_NOT_STR, L"NOT")                                    \
    X(PS_NOTNULL_STR, L"NOT NULL")                           \
    X(PS_NULL_STR, L"NULL")                                  \
    X(PS_ALL_STR, L"ALL")                                    \
    X(PS_ANY_STR, L"ANY")                                    \
    X(PS_ASC_STR, L"ASC")                                    \
    X(PS_DESC_STR, L"DESC")                                  \
    X(PS_DISTINCT_STR, L"DISTINCT")                          \
    X(PS_EXCLUDE_STR, L"EXCLUDE")                            \
    X(PS_INCLUDE_STR, L"INCLUDE")                            \
    X(PS_PRIMARY_KEY_STR, L"PRIMARY KEY")                    \
    X(PS_DEFAULT_STR, L"DEFAULT")                            \
    X(PS_PROCEDURECALL_STR, L"CALL")                         \
    X(PS_RETURNVAL_STR, L"? = ")                             \
    X(PS_FN_STR, L"FN")                                      \
    X(PS_SF_CAST_STR, L"CAST")                               \
    X(PS_SF_CAST_FORMAT_STR, L"FORMAT")                      \
    X(PS_SF_CONCAT_STR, L"CONCAT")                           \
    X(PS_SF_CONVERT_STR, L"CONVERT")                         \
    X(PS_SF_CURRENTDATE_STR, L"CURRENT_DATE")                \
    X(PS_SF_CURRENTTIME_STR, L"CURRENT_TIME")                \
    X(PS_SF_CURRENTTIMESTAMP_STR, L"CURRENT_TIMESTAMP")      \
    X(PS_SF_CURTIME_STR, L"CURTIME")                         \
    X(PS_SF_DAYNAME_STR, L"DAYNAME")                         \
    X(PS_SF_DAYOFMONTH_STR, L"DAYOFMONTH")                   \
    X(PS_SF_DAYOFWEEK_STR, L"DAYOFWEEK")                     \
    X(PS_SF_DAYOFYEAR_STR, L"DAYOFYEAR")                     \
    X(PS_SF_EXTRACT_STR, L"EXTRACT")                         \
    X(PS_SF_HOUR_STR, L"HOUR")                               \
    X(PS_SF_LCASE_STR, L"LCASE")                             \
    X(PS_SF_LENGTH_STR, L"LENGTH")                           \
    X(PS_SF_LOCATE_STR, L"LOCATE")                           \
    X(PS_SF_LOWER_STR, L"LOWER")                             \
    X(PS_SF_MINUTE_STR, L"MINUTE")                           \
    X(PS_SF_MOD_STR, L"MOD")                                 \
    X(PS_SF_MONTHNAME_STR, L"MONTHNAME")                     \
    X(PS_SF_NOW_STR, L"NOW")                                 \
    X(PS_SF_QUARTER_STR, L"QUARTER")                         \
    X(PS_SF_SECOND_STR, L"SECOND")                           \
    X(PS_SF_TRUNCATE_STR, L"TRUNCATE")                       \
    X(PS_SF_UCASE_STR, L"UCASE")                             \
    X(PS_SF_UPPER_STR, L"UPPER")                             \
    X(PS_SF_WEEK_STR, L"WEEK")                               \
    X(PS_CREATEINDEX_STR, L"CREATE INDEX")                   \
    X(PS_CREATETABLE_STR, L"CREATE TABLE")                   \
    X(PS_CREATETABLEASSELECT_STR, L"CREATE TABLE AS SELECT") \
    X(PS_CREATEVIEW_STR, L"CREATE VIEW")                     \
    X(PS_DELETE_STR, L"DELETE")                              \
    X(PS_DROPINDEX_STR, L"DROP INDEX")                       \
    X(PS_DROPTABLE_STR, L"DROP TABLE")                       \
    X(PS_DROPVIEW_STR, L"DROP VIEW")                         \
    X(PS_UNIQUE_STR, L"UNIQUE")                              \
    X(PS_RETURN_STR, L"RETURN")                              \
    X(PS_GRANT_STR, L"GRANT")                                \
    X(PS_INSERT_STR, L"INSERT")                              \
    X(PS_MERGE_STR, L"MERGE")                                \
    X(PS_REVOKE_STR, L"REVOKE")                              \
    X(PS_SETCATALOG_STR, L"SET CATALOG")                     \
    X(PS_SETSCHEMA_STR, L"SET SCHEMA")                       \
    X(PS_TABLEVALUELIST_STR, L"VALUES")                      \
    X(PS_UPDATE_STR, L"UPDATE")                              \
    X(PS_ELSE_STR, L"ELSE")                                  \
    X(PS_IF_STR, L"IF")                                      \
    X(PS_PRIVILEGES_STR, L"ALL PRIVILEGES")                  \
    X(PS_EMPTY_STR, L"")                                     \
    X(PS_YEAR_STR, L"YEAR")                                  \
    X(PS_MONTH_STR, L"MONTH")                                \
    X(PS_DAY_STR, L"DAY")                                    \
    X(PS_HOUR_STR, L"HOUR")                                  \
    X(PS_MINUTE_STR, L"MINUTE")                              \
    X(PS_SECOND_STR, L"SECOND")                              \
    X(PS_TO_STR, L"TO")                                      \
    X(PS_CHAR_STR, L"char")                                  \
    X(PS_VARCHAR_STR, L"varchar")                            \
    X(PS_LONGVARCHAR_STR, L"text")                           \
    X(PS_WCHAR_STR, L"nchar")                                \
    X(PS_WVARCHAR_STR, L"nvarchar")                          \
    X(PS_WLONGVARCHAR_STR, L"ntext")                         \
    X(PS_BINARY_STR, L"binary")                              \
    X(PS_VARBINARY_STR, L"varbinary")                        \
    X(PS_LONGVARBINARY_STR, L"image")                        \
    X(PS_BIT_STR, L"bit")                                    \
    X(PS_DECIMAL_STR, L"decimal")                            \
    X(PS_FLOAT_STR, L"float")                                \
    X(PS_GUID_STR, L"guid")                                  \
    X(PS_BIGINT_STR, L"bigint")                              \
    X(PS_INTEGER_STR, L"int")                                \
    X(PS_REAL_STR, L"real")                                  \
    X(PS_SMALLINT_STR, L"smallint")                          \
    X(PS_TINYINT_STR, L"tinyint")                            \
    X(PS_DATE_STR, L"date")                                  \
    X(PS_TIME_STR, L"time")                                  \
    X(PS_TIMESTAMP_STR, L"timestamp")
// clang-format on

namespace Tavro {
namespace SQLEngine {

// The constants are inline variables: one object each in the process, and a
// translation unit that includes this header finds them built before any
// static object of its own (inline variables are initialised in the order of
// their definitions), so no user depends on the order in which translation
// units are initialised.
#define PS_DEFINE_TEXT(name, text) inline const Support::tavro_wstring name{text};
// Takes the four-column rows, with the parameters in the order in which PSNonTerminalType.h reads
// the same rows for the enumerators, so a change to the columns has to be made in both headers.
// The value and the SQL text are dropped here. Pasting _STR onto the name keeps the constant apart
// from the enumerator, which lives in the same namespace. The wide prefix joins with the adjacent
// literal and makes the whole text wide, which works only while the log name is a string literal,
// not a variable. A row with name PS_NT_AND and log name "PS_NT_AND" becomes PS_NT_AND_STR holding
// L"PS_NT_AND".
#define PS_DEFINE_LOG_NAME(value, name, logName, sqlText) inline const Support::tavro_wstring name##_STR{L"" logName};
// Takes the two-column rows, which carry no log name of their own, so the text is the enumerator's
// spelling turned into a literal by the # operator and then widened by the prefix beside it.
// PS_NT_UPDATE_SOURCE thus gives PS_NT_UPDATE_SOURCE_STR holding L"PS_NT_UPDATE_SOURCE". Renaming
// such an enumerator changes both the constant's name and its text, whereas in a four-column row
// the text stays as the log-name column has it.
#define PS_DEFINE_UNMAPPED_LOG_NAME(value, name) inline const Support::tavro_wstring name##_STR{L"" #name};

// Each row becomes one definition, in list order: X(PS_TOP_STR, L"TOP") turns into an inline
// constant PS_TOP_STR built from L"TOP". The helper supplies the semicolon, so none follows here.
// Every row but the last must end in a backslash, or the list stops early. A new name must differ
// from the log-name constants too, as they share the namespace. Texts need not be unique:
// PS_STAR_STR and PS_MULTIPLY_STR are both "*", PS_CONCAT_STR and PS_PLUS_STR both "+", so a text
// does not tell which constant it came from. PS_RETURNVAL_STR brings its own blanks, while a word
// such as SELECT has none around it.
PS_SQL_WORD_LIST(PS_DEFINE_TEXT)

// The log-name constant of every kind (PS_NT_AND_STR is "PS_NT_AND"),
// PS_NT_UPDATE_SOURCE_STR, which no map uses, and the name of no kind.
PS_NON_TERMINAL_TYPE_LIST(PS_DEFINE_LOG_NAME, PS_DEFINE_UNMAPPED_LOG_NAME)
PS_DEFINE_TEXT(PS_NT_INVALID_STR, L"PS_NT_INVALID")

// The prefixes of the terminal nodes' log strings.
PS_DEFINE_TEXT(PS_DT_IDENTIFIER_STR, L"PS_DT_IDENTIFIER")
PS_DEFINE_TEXT(PS_DT_NULL_STR, L"PS_DT_NULL")
PS_DEFINE_TEXT(PS_DT_FLAG_STR, L"PS_DT_FLAG")
PS_DEFINE_TEXT(PS_DT_SCALARORAGGRFN_STR, L"PS_DT_SCALARORAGGRFN")
PS_DEFINE_TEXT(PS_DT_LITERAL_STR, L"PS_DT_LITERAL")
PS_DEFINE_TEXT(PS_DT_PARAMETER_STR, L"PS_DT_PARAMETER")
PS_DEFINE_TEXT(PS_DT_INTERVAL_LITERAL_STR, L"PS_DT_INTERVAL_LITERAL")
PS_DEFINE_TEXT(PS_DT_INTERVAL_DATATYPE_STR, L"PS_DT_INTERVAL_DATATYPE")

#undef PS_DEFINE_UNMAPPED_LOG_NAME
#undef PS_DEFINE_LOG_NAME
#undef PS_DEFINE_TEXT

} // namespace SQLEngine
} // namespace Tavro
