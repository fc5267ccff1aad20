#pragma once

#include "Support/tavro_wstring.h"

#include <cstddef>

// The engine's fixed vocabulary, in one list: the names of functions,
// operators, statements and types that its messages, logs and type-name maps
// use. X(constant, wide text) or NARROW(constant, narrow text); the SQL-92
// type names that are not intervals are narrow literals, read in the
// application's encoding when they are first used.
// clang-format off
#define SE_SAME_NAME(X, word) X(SE_##word##_STR, L"" #word)
#define SE_ODBC_TYPE_NAME(X, word) X(SE_##word##_STR, L"SQL_" #word)
#define SE_TSI_NAME(X, word) X(SE_SCALAR_INTERVAL_##word, L"SQL_TSI_" #word)
#define SE_EXTRACT_FIELD_NAME(X, word) X(SE_SCALAR_EXTRACT_##word##_STRING, L"" #word)

#define SE_NAME_CONSTANT_LIST(X, NARROW)                                                \
    X(Q_NAME_SEPARATOR, L".")                                                           \
    /* String functions. */                                                             \
    SE_SAME_NAME(X, ASCII) SE_SAME_NAME(X, CONCAT) SE_SAME_NAME(X, LCASE)               \
    SE_SAME_NAME(X, LEFT) SE_SAME_NAME(X, LENGTH) SE_SAME_NAME(X, LOCATE)               \
    SE_SAME_NAME(X, LTRIM) SE_SAME_NAME(X, REPEAT) SE_SAME_NAME(X, REPLACE)             \
    SE_SAME_NAME(X, RIGHT) SE_SAME_NAME(X, RTRIM) SE_SAME_NAME(X, SOUNDEX)              \
    SE_SAME_NAME(X, SPACE) SE_SAME_NAME(X, SUBSTRING) SE_SAME_NAME(X, UCASE)            \
    SE_SAME_NAME(X, LOWER) SE_SAME_NAME(X, UPPER)                                       \
    /* Date and time functions. */                                                      \
    SE_SAME_NAME(X, CURDATE) SE_SAME_NAME(X, CURTIME) SE_SAME_NAME(X, CURRENT_DATE)     \
    SE_SAME_NAME(X, CURRENT_TIME) SE_SAME_NAME(X, CURRENT_TIMESTAMP)                    \
    SE_SAME_NAME(X, DAYNAME) SE_SAME_NAME(X, DAYOFMONTH) SE_SAME_NAME(X, DAYOFWEEK)     \
    SE_SAME_NAME(X, DAYOFYEAR) SE_SAME_NAME(X, EXTRACT) SE_SAME_NAME(X, HOUR)           \
    SE_SAME_NAME(X, MINUTE) SE_SAME_NAME(X, MONTH) SE_SAME_NAME(X, MONTHNAME)           \
    SE_SAME_NAME(X, NOW) SE_SAME_NAME(X, QUARTER) SE_SAME_NAME(X, SECOND)               \
    SE_SAME_NAME(X, TIMESTAMPADD) SE_SAME_NAME(X, TIMESTAMPDIFF) SE_SAME_NAME(X, WEEK)  \
    SE_SAME_NAME(X, WEEK_ISO) SE_SAME_NAME(X, YEAR)                                     \
    /* Numeric functions. */                                                            \
    SE_SAME_NAME(X, ABS) SE_SAME_NAME(X, ACOS) SE_SAME_NAME(X, ASIN)                    \
    SE_SAME_NAME(X, ATAN) SE_SAME_NAME(X, ATAN2) SE_SAME_NAME(X, CEILING)               \
    SE_SAME_NAME(X, COS) SE_SAME_NAME(X, COT) SE_SAME_NAME(X, DEGREES)                  \
    SE_SAME_NAME(X, EXP) SE_SAME_NAME(X, FLOOR) SE_SAME_NAME(X, LOG)                    \
    SE_SAME_NAME(X, LOG10) SE_SAME_NAME(X, MOD) SE_SAME_NAME(X, PI)                     \
    SE_SAME_NAME(X, POWER) SE_SAME_NAME(X, RADIANS) SE_SAME_NAME(X, RAND)               \
    SE_SAME_NAME(X, ROUND) SE_SAME_NAME(X, SIGN) SE_SAME_NAME(X, SIN)                   \
    SE_SAME_NAME(X, SQRT) SE_SAME_NAME(X, TAN) SE_SAME_NAME(X, TRUNCATE)                \
    /* System functions and conversions. */                                             \
    SE_SAME_NAME(X, DATABASE) SE_SAME_NAME(X, NULL) SE_SAME_NAME(X, IFNULL)             \
    SE_SAME_NAME(X, USER) SE_SAME_NAME(X, CONVERT) SE_SAME_NAME(X, CAST)                \
    SE_SAME_NAME(X, GREATEST) SE_SAME_NAME(X, LEAST)                                    \
    X(SE_CHARFN_STR, L"CHAR")                                                           \
    X(SE_INSERT_SCALAR_STR, L"INSERT")                                                  \
    /* Operator words of messages and logs. */                                          \
    X(SE_ARITH_ADDITION_STR, L"addition")                                               \
    X(SE_ARITH_SUBTRACTION_STR, L"subtraction")                                         \
    X(SE_ARITH_MULTIPLY_STR, L"multiplication")                                         \
    X(SE_ARITH_DIVIDE_STR, L"division")                                                 \
    X(SE_ARITH_NEGATION_STR, L"negation")                                               \
    X(SE_ADD_STR, L"binary plus")                                                       \
    X(SE_SUBTRACT_STR, L"binary minus")                                                 \
    X(SE_BOOLEAN_STR, L"boolean operation")                                             \
    X(SE_MULTIPLY_STR, L"multiply")                                                     \
    X(SE_DIVIDE_STR, L"divide")                                                         \
    X(SE_UNION_STR, L"union")                                                           \
    X(SE_EXCEPT_STR, L"except")                                                         \
    X(SE_INTERSECT_STR, L"intersect")                                                   \
    /* Statement words. */                                                              \
    SE_SAME_NAME(X, CREATE) SE_SAME_NAME(X, DROP) SE_SAME_NAME(X, TABLE)                \
    SE_SAME_NAME(X, INDEX) SE_SAME_NAME(X, VIEW) SE_SAME_NAME(X, DELETE)                \
    SE_SAME_NAME(X, INSERT) SE_SAME_NAME(X, MERGE) SE_SAME_NAME(X, UPDATE)              \
    SE_SAME_NAME(X, UPSERT)                                                             \
    /* ODBC type names. */                                                              \
    SE_ODBC_TYPE_NAME(X, BIGINT) SE_ODBC_TYPE_NAME(X, BINARY) SE_ODBC_TYPE_NAME(X, BIT) \
    SE_ODBC_TYPE_NAME(X, CHAR) SE_ODBC_TYPE_NAME(X, DATE) SE_ODBC_TYPE_NAME(X, DECIMAL) \
    SE_ODBC_TYPE_NAME(X, DOUBLE) SE_ODBC_TYPE_NAME(X, FLOAT) SE_ODBC_TYPE_NAME(X, GUID) \
    SE_ODBC_TYPE_NAME(X, INTEGER) SE_ODBC_TYPE_NAME(X, LONGVARBINARY)                   \
    SE_ODBC_TYPE_NAME(X, LONGVARCHAR) SE_ODBC_TYPE_NAME(X, NUMERIC)                     \
    SE_ODBC_TYPE_NAME(X, REAL) SE_ODBC_TYPE_NAME(X, SMALLINT) SE_ODBC_TYPE_NAME(X, TIME)\
    SE_ODBC_TYPE_NAME(X, TIMESTAMP) SE_ODBC_TYPE_NAME(X, TINYINT)                       \
    SE_ODBC_TYPE_NAME(X, VARBINARY) SE_ODBC_TYPE_NAME(X, VARCHAR)                       \
    SE_ODBC_TYPE_NAME(X, WCHAR) SE_ODBC_TYPE_NAME(X, WLONGVARCHAR)                      \
    SE_ODBC_TYPE_NAME(X, WVARCHAR)                                                      \
    SE_ODBC_TYPE_NAME(X, INTERVAL_YEAR) SE_ODBC_TYPE_NAME(X, INTERVAL_MONTH)            \
    SE_ODBC_TYPE_NAME(X, INTERVAL_DAY) SE_ODBC_TYPE_NAME(X, INTERVAL_HOUR)              \
    SE_ODBC_TYPE_NAME(X, INTERVAL_MINUTE) SE_ODBC_TYPE_NAME(X, INTERVAL_SECOND)         \
    SE_ODBC_TYPE_NAME(X, INTERVAL_YEAR_TO_MONTH) SE_ODBC_TYPE_NAME(X, INTERVAL_DAY_TO_HOUR) \
    SE_ODBC_TYPE_NAME(X, INTERVAL_DAY_TO_MINUTE) SE_ODBC_TYPE_NAME(X, INTERVAL_DAY_TO_SECOND) \
    SE_ODBC_TYPE_NAME(X, INTERVAL_HOUR_TO_MINUTE) SE_ODBC_TYPE_NAME(X, INTERVAL_HOUR_TO_SECOND) \
    SE_ODBC_TYPE_NAME(X, INTERVAL_MINUTE_TO_SECOND)                                     \
    X(SE_TYPEDATE_STR, L"SQL_TYPE_DATE")                                                \
    X(SE_TYPETIME_STR, L"SQL_TYPE_TIME")                                                \
    X(SE_TYPETIMESTAMP_STR, L"SQL_TYPE_TIMESTAMP")                                      \
    /* SQL-92 type names. */                                                            \
    NARROW(SE_SQL92_CHARACTER_STR, "CHARACTER")                                         \
    NARROW(SE_SQL92_CHAR_STR, "CHAR")                                                   \
    NARROW(SE_SQL92_CHARACTER_VARYING_STR, "CHARACTER VARYING")                         \
    NARROW(SE_SQL92_CHAR_VARYING_STR, "CHAR VARYING")                                   \
    NARROW(SE_SQL92_VARCHAR_STR, "VARCHAR")                                             \
    NARROW(SE_SQL92_NATIONAL_CHARACTER_STR, "NATIONAL CHARACTER")                       \
    NARROW(SE_SQL92_NATIONAL_CHAR_STR, "NATIONAL CHAR")                                 \
    NARROW(SE_SQL92_NCHAR_STR, "NCHAR")                                                 \
    NARROW(SE_SQL92_NATIONAL_CHARACTER_VARYING_STR, "NATIONAL CHARACTER VARYING")       \
    NARROW(SE_SQL92_NATIONAL_CHAR_VARYING_STR, "NATIONAL CHAR VARYING")                 \
    NARROW(SE_SQL92_NCHAR_VARYING_STR, "NCHAR VARYING")                                 \
    NARROW(SE_SQL92_BIT_STR, "BIT")                                                     \
    NARROW(SE_SQL92_BIT_VARYING_STR, "BIT VARYING")                                     \
    NARROW(SE_SQL92_NUMERIC_STR, "NUMERIC")                                             \
    NARROW(SE_SQL92_DECIMAL_STR, "DECIMAL")                                             \
    NARROW(SE_SQL92_DEC_STR, "DEC")                                                     \
    NARROW(SE_SQL92_INTEGER_STR, "INTEGER")                                             \
    NARROW(SE_SQL92_INT_STR, "INT")                                                     \
    NARROW(SE_SQL92_SMALLINT_STR, "SMALLINT")                                           \
    NARROW(SE_SQL92_DATE_STR, "DATE")                                                   \
    NARROW(SE_SQL92_TIME_STR, "TIME")                                                   \
    NARROW(SE_SQL92_TIMESTAMP_STR, "TIMESTAMP")                                         \
    NARROW(SE_SQL92_FLOAT_STR, "FLOAT")                                                 \
    NARROW(SE_SQL92_REAL_STR, "REAL")                                                   \
    NARROW(SE_SQL92_DOUBLE_PRECISION_STR, "DOUBLE PRECISION")                           \
    X(SE_SQL92_INTERVAL_YEAR_STR, L"INTERVAL YEAR")                                     \
    X(SE_SQL92_INTERVAL_MONTH_STR, L"INTERVAL MONTH")                                   \
    X(SE_SQL92_INTERVAL_DAY_STR, L"INTERVAL DAY")                                       \
    X(SE_SQL92_INTERVAL_HOUR_STR, L"INTERVAL HOUR")                                     \
    X(SE_SQL92_INTERVAL_MINUTE_STR, L"INTERVAL MINUTE")                                 \
    X(SE_SQL92_INTERVAL_SECOND_STR, L"INTERVAL SECOND")                                 \
    X(SE_SQL92_INTERVAL_YEAR_TO_MONTH_STR, L"INTERVAL YEAR TO MONTH")                   \
    X(SE_SQL92_INTERVAL_DAY_TO_HOUR_STR, L"INTERVAL DAY TO HOUR")                       \
    X(SE_SQL92_INTERVAL_DAY_TO_MINUTE_STR, L"INTERVAL DAY TO MINUTE")                   \
    X(SE_SQL92_INTERVAL_DAY_TO_SECOND_STR, L"INTERVAL DAY TO SECOND")                   \
    X(SE_SQL92_INTERVAL_HOUR_TO_MINUTE_STR, L"INTERVAL HOUR TO MINUTE")                 \
    X(SE_SQL92_INTERVAL_HOUR_TO_SECOND_STR, L"INTERVAL HOUR TO SECOND")                 \
    X(SE_SQL92_INTERVAL_MINUTE_TO_SECOND_STR, L"INTERVAL MINUTE TO SECOND")             \
    /* Aggregates. */                                                                   \
    SE_SAME_NAME(X, AVG) SE_SAME_NAME(X, COUNT) SE_SAME_NAME(X, MIN)                    \
    SE_SAME_NAME(X, MAX) SE_SAME_NAME(X, STDDEV) SE_SAME_NAME(X, STDDEV_POP)            \
    SE_SAME_NAME(X, SUM)                                                                \
    X(SE_VARIANCE_STR, L"VAR")                                                          \
    X(SE_VARIANCE_POP_STR, L"VAR_POP")                                                  \
    /* Set quantifiers. */                                                              \
    SE_SAME_NAME(X, ALL) SE_SAME_NAME(X, ANY) SE_SAME_NAME(X, DISTINCT)                 \
    /* The interval keywords of TIMESTAMPADD and TIMESTAMPDIFF. */                      \
    X(SE_SCALAR_INTERVAL_FRACTION, L"SQL_TSI_FRAC_SECOND")                              \
    SE_TSI_NAME(X, SECOND) SE_TSI_NAME(X, MINUTE) SE_TSI_NAME(X, HOUR)                  \
    SE_TSI_NAME(X, DAY) SE_TSI_NAME(X, WEEK) SE_TSI_NAME(X, MONTH)                      \
    SE_TSI_NAME(X, QUARTER) SE_TSI_NAME(X, YEAR)                                        \
    /* The field words of EXTRACT. */                                                   \
    SE_EXTRACT_FIELD_NAME(X, YEAR) SE_EXTRACT_FIELD_NAME(X, MONTH)                      \
    SE_EXTRACT_FIELD_NAME(X, DAY) SE_EXTRACT_FIELD_NAME(X, HOUR)                        \
    SE_EXTRACT_FIELD_NAME(X, MINUTE) SE_EXTRACT_FIELD_NAME(X, SECOND)                   \
    SE_EXTRACT_FIELD_NAME(X, WEEK) SE_EXTRACT_FIELD_NAME(X, QUARTER)                    \
    SE_EXTRACT_FIELD_NAME(X, DAYOFWEEK)
// clang-format on

namespace Tavro {
namespace SQLEngine {

// The position of every constant in the list.
#define SE_NAME_INDEX(constant, text) SE_NAME_INDEX_##constant,
enum SENameIndex : int32_t
{
    SE_NAME_CONSTANT_LIST(SE_NAME_INDEX, SE_NAME_INDEX) SE_NAME_COUNT
};
#undef SE_NAME_INDEX

// One name of the list. The object itself is a constant of the compiler (no
// static initialiser runs for it); its text is built with all the others the
// first time any of them is read, so a name may be used from any static
// initialiser and after the application's encoding is known.
class SENameConstant
{
public:
    explicit constexpr SENameConstant(SENameIndex in_index) : m_index(in_index) {}

    const Support::tavro_wstring& Get() const;

    operator const Support::tavro_wstring&() const { return Get(); }

    SENameIndex GetIndex() const { return m_index; }

private:
    SENameIndex m_index;
};

#define SE_NAME_DEFINE(constant, text) inline constexpr SENameConstant constant{SE_NAME_INDEX_##constant};
SE_NAME_CONSTANT_LIST(SE_NAME_DEFINE, SE_NAME_DEFINE)
#undef SE_NAME_DEFINE

} // namespace SQLEngine
} // namespace Tavro
