#pragma once

#include "SQLEngine/SENameConstants.h"
#include "SQLEngine/SEQuantifierType.h"

#include <cstdint>

// The engine's identifiers of scalar functions, one line each in numeric
// order: X(value, enumerator, name constant, argument count) where the count
// tells apart the variants of one function (none: -1), or NO_NAME(value,
// enumerator) for the one identifier that has no name of its own.
// clang-format off
#define SE_SCALAR_FN_LIST(X, NO_NAME)                                  \
    X(0, SE_FN_ASCII, SE_ASCII_STR, -1)                                \
    X(1, SE_FN_CHAR, SE_CHARFN_STR, -1)                                \
    X(2, SE_FN_CONCAT, SE_CONCAT_STR, -1)                              \
    X(3, SE_FN_INSERT, SE_INSERT_SCALAR_STR, -1)                       \
    X(4, SE_FN_LCASE, SE_LCASE_STR, -1)                                \
    X(5, SE_FN_LEFT, SE_LEFT_STR, -1)                                  \
    X(6, SE_FN_LENGTH, SE_LENGTH_STR, -1)                              \
    X(7, SE_FN_LOCATE2, SE_LOCATE_STR, 2)                              \
    X(8, SE_FN_LOCATE3, SE_LOCATE_STR, 3)                              \
    X(9, SE_FN_LTRIM, SE_LTRIM_STR, -1)                                \
    X(10, SE_FN_REPEAT, SE_REPEAT_STR, -1)                             \
    X(11, SE_FN_REPLACE, SE_REPLACE_STR, -1)                           \
    X(12, SE_FN_RIGHT, SE_RIGHT_STR, -1)                               \
    X(13, SE_FN_RTRIM, SE_RTRIM_STR, -1)                               \
    X(14, SE_FN_SOUNDEX, SE_SOUNDEX_STR, -1)                           \
    X(15, SE_FN_SPACE, SE_SPACE_STR, -1)                               \
    X(16, SE_FN_SUBSTRING3, SE_SUBSTRING_STR, 3)                       \
    X(17, SE_FN_SUBSTRING2, SE_SUBSTRING_STR, 2)                       \
    X(18, SE_FN_UCASE, SE_UCASE_STR, -1)                               \
    X(19, SE_FN_CURDATE, SE_CURDATE_STR, -1)                           \
    X(20, SE_FN_CURTIME, SE_CURTIME_STR, -1)                           \
    X(21, SE_FN_CURRENT_DATE, SE_CURRENT_DATE_STR, -1)                 \
    X(22, SE_FN_CURRENT_TIME, SE_CURRENT_TIME_STR, -1)                 \
    X(23, SE_FN_CURRENT_TIME1, SE_CURRENT_TIME_STR, 1)                 \
    X(24, SE_FN_CURRENT_TIMESTAMP, SE_CURRENT_TIMESTAMP_STR, -1)       \
    X(25, SE_FN_CURRENT_TIMESTAMP1, SE_CURRENT_TIMESTAMP_STR, 1)       \
    X(26, SE_FN_DAYNAME, SE_DAYNAME_STR, -1)                           \
    X(27, SE_FN_DAYOFMONTH, SE_DAYOFMONTH_STR, -1)                     \
    X(28, SE_FN_DAYOFWEEK, SE_DAYOFWEEK_STR, -1)                       \
    X(29, SE_FN_DAYOFYEAR, SE_DAYOFYEAR_STR, -1)                       \
    NO_NAME(30, SE_FN_EXTRACT)                                         \
    X(31, SE_FN_HOUR, SE_HOUR_STR, -1)                                 \
    X(32, SE_FN_MINUTE, SE_MINUTE_STR, -1)                             \
    X(33, SE_FN_MONTH, SE_MONTH_STR, -1)                               \
    X(34, SE_FN_MONTHNAME, SE_MONTHNAME_STR, -1)                       \
    X(35, SE_FN_NOW, SE_NOW_STR, -1)                                   \
    X(36, SE_FN_QUARTER, SE_QUARTER_STR, -1)                           \
    X(37, SE_FN_SECOND, SE_SECOND_STR, -1)                             \
    X(38, SE_FN_TIMESTAMPADD, SE_TIMESTAMPADD_STR, -1)                 \
    X(39, SE_FN_TIMESTAMPDIFF, SE_TIMESTAMPDIFF_STR, -1)               \
    X(40, SE_FN_WEEK, SE_WEEK_STR, -1)                                 \
    X(41, SE_FN_WEEK_ISO, SE_WEEK_ISO_STR, -1)                         \
    X(42, SE_FN_YEAR, SE_YEAR_STR, -1)                                 \
    X(43, SE_FN_ABS, SE_ABS_STR, -1)                                   \
    X(44, SE_FN_ACOS, SE_ACOS_STR, -1)                                 \
    X(45, SE_FN_ASIN, SE_ASIN_STR, -1)                                 \
    X(46, SE_FN_ATAN, SE_ATAN_STR, -1)                                 \
    X(47, SE_FN_ATAN2, SE_ATAN2_STR, -1)                               \
    X(48, SE_FN_CEILING, SE_CEILING_STR, -1)                           \
    X(49, SE_FN_COS, SE_COS_STR, -1)                                   \
    X(50, SE_FN_COT, SE_COT_STR, -1)                                   \
    X(51, SE_FN_DEGREES, SE_DEGREES_STR, -1)                           \
    X(52, SE_FN_EXP, SE_EXP_STR, -1)                                   \
    X(53, SE_FN_FLOOR, SE_FLOOR_STR, -1)                               \
    X(54, SE_FN_LOG, SE_LOG_STR, -1)                                   \
    X(55, SE_FN_LOG10, SE_LOG10_STR, -1)                               \
    X(56, SE_FN_MOD, SE_MOD_STR, -1)                                   \
    X(57, SE_FN_PI, SE_PI_STR, -1)                                     \
    X(58, SE_FN_POWER, SE_POWER_STR, -1)                               \
    X(59, SE_FN_RADIANS, SE_RADIANS_STR, -1)                           \
    X(60, SE_FN_RAND0, SE_RAND_STR, 0)                                 \
    X(61, SE_FN_RAND1, SE_RAND_STR, 1)                                 \
    X(62, SE_FN_ROUND, SE_ROUND_STR, -1)                               \
    X(63, SE_FN_SIGN, SE_SIGN_STR, -1)                                 \
    X(64, SE_FN_SIN, SE_SIN_STR, -1)                                   \
    X(65, SE_FN_SQRT, SE_SQRT_STR, -1)                                 \
    X(66, SE_FN_TAN, SE_TAN_STR, -1)                                   \
    X(67, SE_FN_TRUNCATE, SE_TRUNCATE_STR, -1)                         \
    X(68, SE_FN_DATABASE, SE_DATABASE_STR, -1)                         \
    X(69, SE_FN_IFNULL, SE_IFNULL_STR, -1)                             \
    X(70, SE_FN_NULL, SE_NULL_STR, -1)                                 \
    X(71, SE_FN_USER, SE_USER_STR, -1)                                 \
    X(72, SE_FN_CONVERT, SE_CONVERT_STR, -1)                           \
    X(73, SE_FN_CAST, SE_CAST_STR, -1)                                 \
    X(74, SE_FN_LOWER, SE_LOWER_STR, -1)                               \
    X(75, SE_FN_UPPER, SE_UPPER_STR, -1)                               \
    X(76, SE_FN_GREATEST, SE_GREATEST_STR, -1)                         \
    X(77, SE_FN_LEAST, SE_LEAST_STR, -1)
// clang-format on

namespace Tavro {
namespace SQLEngine {

// The engine's aggregates; 2 is COUNT(*), which has no name of its own.
enum SEAggrFunctionID : int32_t
{
    SE_FUNCT_AVG = 0,
    SE_FUNCT_COUNT = 1,
    SE_FUNCT_COUNT_STAR = 2,
    SE_FUNCT_MAX = 3,
    SE_FUNCT_MIN = 4,
    SE_FUNCT_STDDEV = 5,
    SE_FUNCT_STDDEV_POP = 6,
    SE_FUNCT_SUM = 7,
    SE_FUNCT_VARIANCE = 8,
    SE_FUNCT_VARIANCE_POP = 9
};

enum SEArithmeticExprType : int32_t
{
    SE_ARITH_ADDITION = 0,
    SE_ARITH_SUBTRACTION = 1,
    SE_ARITH_MULTIPLICATION = 2,
    SE_ARITH_DIVISION = 3,
    SE_ARITH_NEGATION = 4
};

enum SEComparisonType : int32_t
{
    SE_COMP_EQ = 0,
    SE_COMP_NE = 1,
    SE_COMP_GT = 2,
    SE_COMP_GE = 3,
    SE_COMP_LT = 4,
    SE_COMP_LE = 5
};

// The built-in scalar functions; SE_FN_NOT_BUILT_IN, one past the last,
// stands for a name that is no built-in function.
#define SE_SCALAR_FN_ENUMERATOR(value, enumerator, constant, count) enumerator = value,
#define SE_SCALAR_FN_UNNAMED_ENUMERATOR(value, enumerator) enumerator = value,
enum SEScalarFnID : int32_t
{
    SE_SCALAR_FN_LIST(SE_SCALAR_FN_ENUMERATOR, SE_SCALAR_FN_UNNAMED_ENUMERATOR) SE_FN_NOT_BUILT_IN
};
#undef SE_SCALAR_FN_UNNAMED_ENUMERATOR
#undef SE_SCALAR_FN_ENUMERATOR

// The names of functions and operators for messages and logs. An identifier
// outside its list, or one without a name of its own, raises the internal
// invalid-argument error.
const Support::tavro_wstring& SEGetStringForAggrFn(SEAggrFunctionID in_function);
const Support::tavro_wstring& SEGetStringForArithmeticFn(SEArithmeticExprType in_operator);
// "EQ", "NE", "GT", "GE", "LT", "LE".
Support::tavro_wstring SEGetStringForComparisonType(SEComparisonType in_comparison);
// The function's name, followed for the variants by their argument count
// ("LOCATE2", "RAND0").
Support::tavro_wstring SEGetStringForScalarFn(SEScalarFnID in_function);

// The entity's name for "not found" messages: with in_isQualified the
// catalog, schema and entity joined by the separator (empty parts included),
// otherwise the entity alone.
Support::tavro_wstring GetSchemaQualifiedNameForEntity(bool in_isQualified, const Support::tavro_wstring& in_catalog,
                                                       const Support::tavro_wstring& in_schema,
                                                       const Support::tavro_wstring& in_entity,
                                                       const Support::tavro_wstring& in_separator);

} // namespace SQLEngine
} // namespace Tavro
