#pragma once

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// The class of a parse node, as GetDataType reports it.
enum PSDataType : int32_t
{
    PS_DT_PARENT = 0, // PSNonTerminalParseNode
    PS_DT_IDENTIFIER = 1,
    PS_DT_NULL = 2, // an optional element that was left out
    PS_DT_FLAG = 3,
    PS_DT_SCALARORAGGRFN = 4,
    PS_DT_LITERAL = 5,
    PS_DT_PARAMETER = 6,
    PS_DT_INTERVAL_LITERAL = 7,
    PS_DT_INTERVAL_DATATYPE = 8
};

// The keyword a flag node stands for. Value 24 is unused and has no name;
// the texts are in PSFlagParseNode's table, where some values have none.
enum PSFlagValue : int32_t
{
    PS_FLAG_ALL = 0,
    PS_FLAG_ALL_PRIVILEGES = 1,
    PS_FLAG_AND = 2,
    PS_FLAG_ANY = 3,
    PS_FLAG_AS = 4,
    PS_FLAG_ASC = 5,
    PS_FLAG_CASCADE = 6,
    PS_FLAG_DEFAULT = 7,
    PS_FLAG_DELETE = 8,
    PS_FLAG_DESC = 9,
    PS_FLAG_DISTINCT = 10,
    PS_FLAG_EXCLUDE = 11,
    PS_FLAG_IS = 12,
    PS_FLAG_INCLUDE = 13,
    PS_FLAG_NOT = 14,
    PS_FLAG_NOT_NULL = 15,
    PS_FLAG_NULL = 16,
    PS_FLAG_OR = 17,
    PS_FLAG_PERCENT = 18,
    PS_FLAG_PRIMARY_KEY = 19,
    PS_FLAG_RETURN_VALUE = 20,
    PS_FLAG_PUBLIC = 21,
    PS_FLAG_RESTRICT = 22,
    PS_FLAG_SELECT = 23,
    PS_FLAG_STAR = 25,
    PS_FLAG_UNIQUE = 26,
    PS_FLAG_USAGE = 27,
    PS_FLAG_USER = 28
};

// The kind of a literal: plain literals use 0 to 10 and 24, interval
// literals 11 to 23. The algebraic tree's literals use the same numbers.
enum PSLiteralType : int32_t
{
    PS_LT_APPROX_NUM = 0,
    PS_LT_BINARY = 1,
    PS_LT_CHAR_STR = 2, // quotes included
    PS_LT_KEYWORD = 3,  // an SQL data type name given as a literal
    PS_LT_DATE = 4,
    PS_LT_DECIMAL = 5,
    PS_LT_FORMAT_TEMPLATE = 6, // the template of CAST ... FORMAT
    PS_LT_GUID = 7,
    PS_LT_TIME = 8,
    PS_LT_TIMESTAMP = 9,
    PS_LT_UNSIGNED_INT = 10,
    PS_LT_INTERVAL_YEAR = 11,
    PS_LT_INTERVAL_YEAR_TO_MONTH = 12,
    PS_LT_INTERVAL_MONTH = 13,
    PS_LT_INTERVAL_DAY = 14,
    PS_LT_INTERVAL_DAY_TO_HOUR = 15,
    PS_LT_INTERVAL_DAY_TO_MINUTE = 16,
    PS_LT_INTERVAL_DAY_TO_SECOND = 17,
    PS_LT_INTERVAL_HOUR = 18,
    PS_LT_INTERVAL_HOUR_TO_MINUTE = 19,
    PS_LT_INTERVAL_HOUR_TO_SECOND = 20,
    PS_LT_INTERVAL_MINUTE = 21,
    PS_LT_INTERVAL_MINUTE_TO_SECOND = 22,
    PS_LT_INTERVAL_SECOND = 23,
    PS_LT_NULL = 24 // the keyword NULL used as a literal
};

// The type of an interval data type node; its field words and ODBC type
// code are in PSIntervalDataTypeParseNode's table.
enum PSIntervalDataType : int32_t
{
    PS_IDT_YEAR = 0,
    PS_IDT_YEAR_TO_MONTH = 1,
    PS_IDT_MONTH = 2,
    PS_IDT_DAY = 3,
    PS_IDT_DAY_TO_HOUR = 4,
    PS_IDT_DAY_TO_MINUTE = 5,
    PS_IDT_DAY_TO_SECOND = 6,
    PS_IDT_HOUR = 7,
    PS_IDT_HOUR_TO_MINUTE = 8,
    PS_IDT_HOUR_TO_SECOND = 9,
    PS_IDT_MINUTE = 10,
    PS_IDT_MINUTE_TO_SECOND = 11,
    PS_IDT_SECOND = 12
};

} // namespace SQLEngine
} // namespace Tavro
