/*
 * Works out, for a call to a built-in scalar function, the type of its result, the column metadata
 * of a text result and the type each argument is to be converted to. Control enters at the static
 * MakeNewMetadata, which builds a short-lived factory; the member of the same name finds the
 * function's row in a constant table, checks the argument count, then either follows the row or
 * calls a maker written for that function. The count check has to come first, because the makers
 * fetch arguments by position. Where two types must be merged, the data source's coercion handler
 * is asked before the engine's own lookup tables. The expected types travel as raw pointers in a
 * vector that the caller owns on success and that is emptied and freed on failure.
 */
#include "SQLEngine/AEBuilder/Value/AEScalarFnMetadataFactory.h"

#include "../../AETree/AETypeUtilities.h"
#include "AEScalarFnTables.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtCoercionHandler.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SETypeNameMaps.h"
#include "DSI/DSIParameterLengths.h"
#include "Support/EncodingInfo.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/NumberCast.h"
#include "Support/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/SupportError.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <algorithm>
#include <limits>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SqlTypeMetadata;
using Support::tavro_wstring;

// The rules of the functions' table: how many arguments a function takes,
// how its result and each expected argument are made, and which column
// metadata a string result gets.
enum AECountRule : uint8_t
{
    // No count is checked for such a row. The rows that use it have rules which don't read an
    // argument at all, or which look at the count first, as the time precision does; a row that
    // reads argument 1 needs a checked count instead.
    AE_COUNT_UNCHECKED,
    // The argument count must equal the row's count; one too few and one too many raise the same
    // error.
    AE_COUNT_EXACT,
    // CAST and CONVERT: a value and a type name, then a length or precision
    // and a scale.
    AE_COUNT_CONVERSION,
    // The row's count or more.
    AE_COUNT_AT_LEAST
};

// The rule also decides which fields of the row matter. CHAR1, STRING and NULL read both the type
// and the length, TYPE, TIME_PRECISION and DATABASE read the type alone, and the rules based on
// argument 1 ignore both. A new enumerator needs its own case in MakeRuleResult, otherwise the
// call ends in a logic error.
enum AEResultRule : uint8_t
{
    // A maker of the function's own.
    AE_RESULT_SPECIAL,
    // New metadata of the row's type.
    AE_RESULT_TYPE,
    // CHAR of one character.
    AE_RESULT_CHAR1,
    // String metadata of the row's type and length.
    AE_RESULT_STRING,
    // String metadata of argument 1's type and length.
    AE_RESULT_ARG_STRING,
    // REPEAT: 4096 characters for a short argument, the longest otherwise.
    AE_RESULT_REPEAT,
    // Argument 1's numeric type.
    AE_RESULT_NUMERIC,
    // SIGN: argument 1's own type when numeric.
    AE_RESULT_SIGN,
    // The row's time type with the precision that argument 1 gives.
    AE_RESULT_TIME_PRECISION,
    // WVARCHAR as long as a catalog name.
    AE_RESULT_DATABASE,
    // WCHAR(1).
    AE_RESULT_NULL
};

// A row lists one of these for each argument it expects, in argument order, and the list ends at
// the first AE_ARG_NONE.
enum AEArgRule : uint8_t
{
    // Must stay the first enumerator: its value is zero, and the array elements a row leaves out
    // are zero-initialised. {STR, INT} therefore becomes STR, INT, NONE, NONE, which is what stops
    // the loop over the arguments after two.
    AE_ARG_NONE,
    // String metadata of the argument's own type and length.
    AE_ARG_STRING,
    // The argument's numeric type.
    AE_ARG_NUMERIC,
    // SIGN: DOUBLE for a dynamic parameter, else as the result.
    AE_ARG_SIGN,
    // POWER's exponent: DOUBLE or INTEGER by the engine's property.
    AE_ARG_POWER_EXPONENT,
    // This rule and the next two give a fixed type without looking at the argument, which is why
    // rows with an unchecked count can use them.
    AE_ARG_INTEGER,
    AE_ARG_DOUBLE,
    AE_ARG_TIMESTAMP
};

// The copying rules read the column of argument 1, so a row that uses them also needs a checked
// argument count. The result's type has to exist before the rule is applied, because some rules
// take the column's length from it.
enum AEColumnRule : uint8_t
{
    // The caller's column holder stays null, as for results that are numbers or dates.
    AE_COLUMN_NONE,
    // A clone of argument 1's column, sized to the result.
    AE_COLUMN_COPY,
    // A new column of the row's size.
    AE_COLUMN_FRESH,
    // A new column of the row's size for a dynamic parameter, else a copy.
    AE_COLUMN_COPY_OR_FRESH,
    // A new column as long as a catalog name.
    AE_COLUMN_FRESH_CATALOG
};

// The longest row fills three of the four places. The loop over the arguments tests this bound as
// well, so a row with all four filled would need no end marker.
constexpr size_t AE_MAX_RULE_ARGS = 4;

// A plain aggregate, which lets the whole table be a compile-time constant. Rows are initialised
// by position, so a field that is added or moved here has to be added or moved in the same place
// in every row.
struct AEScalarFnRule
{
    // Not used to find the row, which is picked by its index; it lets the compiler check that
    // index and id agree.
    SEScalarFnID m_id;
    AECountRule m_countRule;
    // Read for the exact and the at-least rule. Unchecked rows hold 0, which does not mean that
    // the function takes no arguments: CHAR has 0 here and still expects an INTEGER.
    uint8_t m_count;
    // The count error names the function as written rather than by its SQL name.
    bool m_isNamedAsWritten;
    // With AE_RESULT_SPECIAL the fields below are not consulted; the function's own maker decides
    // everything they would have said.
    AEResultRule m_result;
    // An ODBC type code, or 0 where the type comes from an argument or from a special maker. For
    // string results it picks between narrow and wide rather than the exact type: SQL_CHAR with
    // AE_RESULT_STRING ends up as VARCHAR.
    int16_t m_type;
    // Counted in characters. It is 0 where the rule takes the length from an argument, from a
    // property or needs none.
    uint32_t m_length;
    // The index in this array is also the index of the argument in the call.
    AEArgRule m_args[AE_MAX_RULE_ARGS];
    AEColumnRule m_column;
    // Read by AE_COLUMN_FRESH, and by AE_COLUMN_COPY_OR_FRESH when argument 1 is a dynamic
    // parameter; the other column rules ignore it.
    uint32_t m_columnSize;
};

namespace {

// Handed to the error macros and to the checked number casts as the place where a failure arose.
const char* const SOURCE_PATH = "AEBuilder/Value/AEScalarFnMetadataFactory";

// A string result of this many characters or more is a long type.
constexpr uint64_t FIRST_LONG_STRING_LENGTH = 4098;
// The longest string a result declares.
constexpr uint64_t MAX_STRING_LENGTH = 2147483647;
// REPEAT and REPLACE declare this many characters for short arguments.
constexpr uint64_t SHORT_REPEAT_LENGTH = 4096;
// The length of a type name and of a value without a string length of its own.
constexpr uint64_t DEFAULT_STRING_LENGTH = 256;
// A dynamic parameter not bound yet counts as text of this many characters.
constexpr uint64_t PARAMETER_LENGTH = 255;
// Stands in when the connection's property for the longest catalog name is absent or zero.
constexpr uint64_t DEFAULT_CATALOG_NAME_LENGTH = 128;
// Nine digits reach down to nanoseconds. Used where neither a literal nor an argument says how
// many fraction digits are wanted, so that none are cut.
constexpr int16_t MAX_FRACTION_DIGITS = 9;
// The leading precision given to an interval result of a conversion, whatever the type of the
// value.
constexpr int16_t INTERVAL_LEADING_PRECISION = 9;

// These short names exist for the rows of the table below; the code that interprets the rows uses
// the full enumerators.
constexpr AECountRule UNCHECKED = AE_COUNT_UNCHECKED;
constexpr AECountRule EXACT = AE_COUNT_EXACT;
constexpr AECountRule CONVERSION = AE_COUNT_CONVERSION;
constexpr AEResultRule SPECIAL = AE_RESULT_SPECIAL;
constexpr AEResultRule TYPE = AE_RESULT_TYPE;
constexpr AEArgRule STR = AE_ARG_STRING;
constexpr AEArgRule NUM = AE_ARG_NUMERIC;
constexpr AEArgRule INT = AE_ARG_INTEGER;
constexpr AEArgRule DBL = AE_ARG_DOUBLE;
constexpr AEArgRule TS = AE_ARG_TIMESTAMP;
constexpr AEColumnRule NONE = AE_COLUMN_NONE;
constexpr AEColumnRule COPY = AE_COLUMN_COPY;
constexpr AEColumnRule FRESH = AE_COLUMN_FRESH;

// One row per function, in the order of the functions' ids.
// clang-format off
constexpr AEScalarFnRule FUNCTION_RULES[] = {
    {SE_FN_ASCII,              EXACT,      1, false, TYPE,                     SQL_INTEGER,        0,   {STR},                     NONE,                     0},
    {SE_FN_CHAR,               UNCHECKED,  0, false, AE_RESULT_CHAR1,          SQL_CHAR,           1,   {INT},                     NONE,                     0},
    {SE_FN_CONCAT,             EXACT,      2, false, SPECIAL,                  0,                  0,   {},                        NONE,                     0},
    {SE_FN_INSERT,             EXACT,      4, false, SPECIAL,                  0,                  0,   {},                        NONE,                     0},
    {SE_FN_LCASE,              EXACT,      1, true,  AE_RESULT_ARG_STRING,     0,                  0,   {STR},                     AE_COLUMN_COPY_OR_FRESH,  255},
    {SE_FN_LEFT,               EXACT,      2, false, AE_RESULT_ARG_STRING,     0,                  0,   {STR, INT},                COPY,                     0},
    {SE_FN_LENGTH,             EXACT,      1, false, TYPE,                     SQL_INTEGER,        0,   {STR},                     NONE,                     0},
    {SE_FN_LOCATE2,            EXACT,      2, false, SPECIAL,                  0,                  0,   {},                        NONE,                     0},
    {SE_FN_LOCATE3,            EXACT,      3, false, SPECIAL,                  0,                  0,   {},                        NONE,                     0},
    {SE_FN_LTRIM,              EXACT,      1, false, AE_RESULT_ARG_STRING,     0,                  0,   {STR},                     COPY,                     0},
    {SE_FN_REPEAT,             EXACT,      2, false, AE_RESULT_REPEAT,         0,                  0,   {STR, INT},                COPY,                     0},
    {SE_FN_REPLACE,            EXACT,      3, false, SPECIAL,                  0,                  0,   {},                        NONE,                     0},
    {SE_FN_RIGHT,              EXACT,      2, false, AE_RESULT_ARG_STRING,     0,                  0,   {STR, INT},                COPY,                     0},
    {SE_FN_RTRIM,              EXACT,      1, false, AE_RESULT_ARG_STRING,     0,                  0,   {STR},                     COPY,                     0},
    {SE_FN_SOUNDEX,            EXACT,      1, false, AE_RESULT_STRING,         SQL_CHAR,           4,   {STR},                     COPY,                     0},
    {SE_FN_SPACE,              UNCHECKED,  0, false, AE_RESULT_STRING,         SQL_WCHAR,          256, {INT},                     FRESH,                    0},
    {SE_FN_SUBSTRING3,         EXACT,      3, false, AE_RESULT_ARG_STRING,     0,                  0,   {STR, INT, INT},           COPY,                     0},
    {SE_FN_SUBSTRING2,         EXACT,      2, false, AE_RESULT_ARG_STRING,     0,                  0,   {STR, INT},                COPY,                     0},
    {SE_FN_UCASE,              EXACT,      1, true,  AE_RESULT_ARG_STRING,     0,                  0,   {STR},                     COPY,                     0},
    {SE_FN_CURDATE,            UNCHECKED,  0, false, TYPE,                     SQL_TYPE_DATE,      0,   {},                        NONE,                     0},
    {SE_FN_CURTIME,            UNCHECKED,  0, false, TYPE,                     SQL_TYPE_TIME,      0,   {},                        NONE,                     0},
    {SE_FN_CURRENT_DATE,       UNCHECKED,  0, false, TYPE,                     SQL_TYPE_DATE,      0,   {},                        NONE,                     0},
    {SE_FN_CURRENT_TIME,       UNCHECKED,  0, false, TYPE,                     SQL_TYPE_TIME,      0,   {},                        NONE,                     0},
    {SE_FN_CURRENT_TIME1,      UNCHECKED,  0, false, AE_RESULT_TIME_PRECISION, SQL_TYPE_TIME,      0,   {INT},                     NONE,                     0},
    {SE_FN_CURRENT_TIMESTAMP,  UNCHECKED,  0, false, TYPE,                     SQL_TYPE_TIMESTAMP, 0,   {},                        NONE,                     0},
    {SE_FN_CURRENT_TIMESTAMP1, UNCHECKED,  0, false, AE_RESULT_TIME_PRECISION, SQL_TYPE_TIMESTAMP, 0,   {INT},                     NONE,                     0},
    {SE_FN_DAYNAME,            UNCHECKED,  0, false, AE_RESULT_STRING,         SQL_WCHAR,          64,  {TS},                      FRESH,                    64},
    {SE_FN_DAYOFMONTH,         UNCHECKED,  0, false, TYPE,                     SQL_INTEGER,        0,   {TS},                      NONE,                     0},
    {SE_FN_DAYOFWEEK,          UNCHECKED,  0, false, TYPE,                     SQL_INTEGER,        0,   {TS},                      NONE,                     0},
    {SE_FN_DAYOFYEAR,          UNCHECKED,  0, false, TYPE,                     SQL_INTEGER,        0,   {TS},                      NONE,                     0},
    {SE_FN_EXTRACT,            EXACT,      2, false, SPECIAL,                  0,                  0,   {},                        NONE,                     0},
    {SE_FN_HOUR,               UNCHECKED,  0, false, TYPE,                     SQL_INTEGER,        0,   {TS},                      NONE,                     0},
    {SE_FN_MINUTE,             UNCHECKED,  0, false, TYPE,                     SQL_INTEGER,        0,   {TS},                      NONE,                     0},
    {SE_FN_MONTH,              UNCHECKED,  0, false, TYPE,                     SQL_INTEGER,        0,   {TS},                      NONE,                     0},
    {SE_FN_MONTHNAME,          UNCHECKED,  0, false, AE_RESULT_STRING,         SQL_WCHAR,          64,  {TS},                      FRESH,                    64},
    {SE_FN_NOW,                UNCHECKED,  0, false, TYPE,                     SQL_TYPE_TIMESTAMP, 0,   {},                        NONE,                     0},
    {SE_FN_QUARTER,            UNCHECKED,  0, false, TYPE,                     SQL_INTEGER,        0,   {TS},                      NONE,                     0},
    {SE_FN_SECOND,             UNCHECKED,  0, false, TYPE,                     SQL_INTEGER,        0,   {TS},                      NONE,                     0},
    {SE_FN_TIMESTAMPADD,       EXACT,      3, false, SPECIAL,                  0,                  0,   {},                        NONE,                     0},
    {SE_FN_TIMESTAMPDIFF,      EXACT,      3, false, SPECIAL,                  0,                  0,   {},                        NONE,                     0},
    {SE_FN_WEEK,               UNCHECKED,  0, false, TYPE,                     SQL_INTEGER,        0,   {TS},                      NONE,                     0},
    {SE_FN_WEEK_ISO,           UNCHECKED,  0, false, TYPE,                     SQL_INTEGER,        0,   {TS},                      NONE,                     0},
    {SE_FN_YEAR,               UNCHECKED,  0, false, TYPE,                     SQL_INTEGER,        0,   {TS},                      NONE,                     0},
    {SE_FN_ABS,                EXACT,      1, false, AE_RESULT_NUMERIC,        0,                  0,   {NUM},                     NONE,                     0},
    {SE_FN_ACOS,               UNCHECKED,  0, false, TYPE,                     SQL_DOUBLE,         0,   {DBL},                     NONE,                     0},
    {SE_FN_ASIN,               UNCHECKED,  0, false, TYPE,                     SQL_DOUBLE,         0,   {DBL},                     NONE,                     0},
    {SE_FN_ATAN,               UNCHECKED,  0, false, TYPE,                     SQL_DOUBLE,         0,   {DBL},                     NONE,                     0},
    {SE_FN_ATAN2,              UNCHECKED,  0, false, TYPE,                     SQL_DOUBLE,         0,   {DBL, DBL},                NONE,                     0},
    {SE_FN_CEILING,            EXACT,      1, false, AE_RESULT_NUMERIC,        0,                  0,   {NUM},                     NONE,                     0},
    {SE_FN_COS,                UNCHECKED,  0, false, TYPE,                     SQL_DOUBLE,         0,   {DBL},                     NONE,                     0},
    {SE_FN_COT,                UNCHECKED,  0, false, TYPE,                     SQL_DOUBLE,         0,   {DBL},                     NONE,                     0},
    {SE_FN_DEGREES,            UNCHECKED,  0, false, TYPE,                     SQL_DOUBLE,         0,   {DBL},                     NONE,                     0},
    {SE_FN_EXP,                UNCHECKED,  0, false, TYPE,                     SQL_DOUBLE,         0,   {DBL},                     NONE,                     0},
    {SE_FN_FLOOR,              EXACT,      1, false, AE_RESULT_NUMERIC,        0,                  0,   {NUM},                     NONE,                     0},
    {SE_FN_LOG,                UNCHECKED,  0, false, TYPE,                     SQL_DOUBLE,         0,   {DBL},                     NONE,                     0},
    {SE_FN_LOG10,              UNCHECKED,  0, false, TYPE,                     SQL_DOUBLE,         0,   {DBL},                     NONE,                     0},
    {SE_FN_MOD,                EXACT,      2, false, SPECIAL,                  0,                  0,   {},                        NONE,                     0},
    {SE_FN_PI,                 UNCHECKED,  0, false, TYPE,                     SQL_DOUBLE,         0,   {},                        NONE,                     0},
    {SE_FN_POWER,              UNCHECKED,  0, false, TYPE,                     SQL_DOUBLE,         0,   {DBL, AE_ARG_POWER_EXPONENT}, NONE,                  0},
    {SE_FN_RADIANS,            UNCHECKED,  0, false, TYPE,                     SQL_DOUBLE,         0,   {DBL},                     NONE,                     0},
    {SE_FN_RAND0,              UNCHECKED,  0, false, TYPE,                     SQL_DOUBLE,         0,   {},                        NONE,                     0},
    {SE_FN_RAND1,              UNCHECKED,  0, false, TYPE,                     SQL_DOUBLE,         0,   {INT},                     NONE,                     0},
    {SE_FN_ROUND,              EXACT,      2, false, AE_RESULT_NUMERIC,        0,                  0,   {NUM, INT},                NONE,                     0},
    {SE_FN_SIGN,               EXACT,      1, false, AE_RESULT_SIGN,           0,                  0,   {AE_ARG_SIGN},             NONE,                     0},
    {SE_FN_SIN,                UNCHECKED,  0, false, TYPE,                     SQL_DOUBLE,         0,   {DBL},                     NONE,                     0},
    {SE_FN_SQRT,               UNCHECKED,  0, false, TYPE,                     SQL_DOUBLE,         0,   {DBL},                     NONE,                     0},
    {SE_FN_TAN,                UNCHECKED,  0, false, TYPE,                     SQL_DOUBLE,         0,   {DBL},                     NONE,                     0},
    {SE_FN_TRUNCATE,           EXACT,      2, false, AE_RESULT_NUMERIC,        0,                  0,   {NUM, INT},                NONE,                     0},
    {SE_FN_DATABASE,           UNCHECKED,  0, false, AE_RESULT_DATABASE,       SQL_WCHAR,          0,   {},                        AE_COLUMN_FRESH_CATALOG,  0},
    {SE_FN_IFNULL,             EXACT,      2, false, SPECIAL,                  0,                  0,   {},                        NONE,                     0},
    {SE_FN_NULL,               UNCHECKED,  0, false, AE_RESULT_NULL,           SQL_WCHAR,          1,   {},                        FRESH,                    1},
    {SE_FN_USER,               UNCHECKED,  0, false, AE_RESULT_STRING,         SQL_WCHAR,          128, {},                        FRESH,                    128},
    {SE_FN_CONVERT,            CONVERSION, 2, false, SPECIAL,                  0,                  0,   {},                        NONE,                     0},
    {SE_FN_CAST,               CONVERSION, 2, false, SPECIAL,                  0,                  0,   {},                        NONE,                     0},
    {SE_FN_LOWER,              EXACT,      1, true,  AE_RESULT_ARG_STRING,     0,                  0,   {STR},                     AE_COLUMN_COPY_OR_FRESH,  255},
    {SE_FN_UPPER,              EXACT,      1, true,  AE_RESULT_ARG_STRING,     0,                  0,   {STR},                     COPY,                     0},
    {SE_FN_GREATEST,           AE_COUNT_AT_LEAST, 2, false, SPECIAL,           0,                  0,   {},                        NONE,                     0},
    {SE_FN_LEAST,              AE_COUNT_AT_LEAST, 2, false, SPECIAL,           0,                  0,   {},                        NONE,                     0},
};
// clang-format on

constexpr size_t RULE_COUNT = sizeof(FUNCTION_RULES) / sizeof(FUNCTION_RULES[0]);
// Built-in ids run from 0 up to this enumerator, so its value is also their number. Adding an id
// without a row stops the build here, rather than letting a lookup run past the table.
static_assert(RULE_COUNT == size_t(SE_FN_NOT_BUILT_IN), "one rule per built-in function");


// The words accepted as the first argument of TIMESTAMPADD and TIMESTAMPDIFF; ValidateIntervalType
// compares against the whole list.
const SENameConstant INTERVAL_KEYWORDS[] = {
    SE_SCALAR_INTERVAL_FRACTION, SE_SCALAR_INTERVAL_SECOND,  SE_SCALAR_INTERVAL_MINUTE,
    SE_SCALAR_INTERVAL_HOUR,     SE_SCALAR_INTERVAL_DAY,     SE_SCALAR_INTERVAL_WEEK,
    SE_SCALAR_INTERVAL_MONTH,    SE_SCALAR_INTERVAL_QUARTER, SE_SCALAR_INTERVAL_YEAR};

// One factory shared by all the makers through a singleton; the reference is not owned by whoever
// asks for it.
Support::SqlTypeMetadataFactory& TypeFactory()
{
    return *Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance();
}

// The returned pointer owns the new metadata. Types are signed unless asked otherwise, and MOD is
// the one maker here that passes the second argument.
AutoPtr<SqlTypeMetadata> NewType(int16_t in_sqlType, bool in_isUnsigned = false)
{
    return TypeFactory().CreateNewSqlTypeMetadata(in_sqlType, in_isUnsigned, Support::TDW_BUFFER_OWNED);
}

// For the time types used here the precision is the number of fraction digits: SQL_TYPE_TIMESTAMP
// with 3 holds milliseconds.
AutoPtr<SqlTypeMetadata> NewTypeWithPrecision(int16_t in_sqlType, int16_t in_precision)
{
    AutoPtr<SqlTypeMetadata> type = NewType(in_sqlType);
    type->SetPrecision(in_precision);
    return type;
}

// The argument's own metadata, which every argument has.
SqlTypeMetadata* OwnMetadata(AEValueExpr* in_argument)
{
    // Taken from the node as it stands. For a negated value this is the metadata of the negation,
    // whereas GetOperandMetadata steps through the minus to the value below it.
    SqlTypeMetadata* metadata = in_argument->GetMetadata();
    TAVRO_ASSERT(metadata);
    return metadata;
}

bool IsNegate(const AEValueExpr* in_operand)
{
    return AE_NT_VX_NEGATE == in_operand->GetNodeType();
}

// False for a negated literal such as -5, whose top node is the minus; DirectLiteral is the helper
// that accepts both forms.
bool IsLiteral(const AEValueExpr* in_operand)
{
    return AE_NT_VX_LITERAL == in_operand->GetNodeType();
}

// The operand must be a negation. One minus is removed, no more: for -(-5) the result is itself a
// negation, so DirectLiteral finds no literal there.
AEValueExpr* NegatedOperand(AEValueExpr* in_operand)
{
    AENode* child = in_operand->GetChild(0);
    TAVRO_ASSERT(child);
    return child->GetAsValueExpr();
}

// The literal of an operand (under a unary minus, its child), or null.
AELiteral* DirectLiteral(AEValueExpr* in_operand)
{
    // For -5 this yields the literal with the text "5". The sign is lost, so a caller that needs
    // the value has to test IsNegate for itself.
    AEValueExpr* operand = IsNegate(in_operand) ? NegatedOperand(in_operand) : in_operand;
    return IsLiteral(operand) ? operand->GetAsLiteral() : nullptr;
}

// The literal an argument of the literal positions (a keyword, a type name,
// a length) must be.
const AELiteral& RequiredLiteral(AEValueExpr* in_argument)
{
    // The test is on the node itself, so a negated number is refused too: a length written as -5
    // ends here instead of being read as 5.
    if (!IsLiteral(in_argument))
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    return *in_argument->GetAsLiteral();
}

// Built on first use and then shared, which avoids making a new string for each search.
// Initialisation of a local static is thread-safe in C++.
const tavro_wstring& DecimalPoint()
{
    static const tavro_wstring point(L".");
    return point;
}

// The characters after the first (or last) "." of the text, 0 without one.
uint64_t DigitsAfterPoint(const tavro_wstring& in_text, bool in_isLastPoint)
{
    const tavro_wstring& point = DecimalPoint();
    // First and last differ just for texts with several points. In "1.2.34" the first point leaves
    // four characters behind it, the last one two.
    const int32_t position = in_isLastPoint ? in_text.FindLast(point) : in_text.Find(point);
    // "12:30:45.123" has 12 characters and its point at index 8, so 12 - 8 - 1 = 3 digits. A text
    // that ends in its point gives 0, the same as one without a point. Nothing checks that the
    // characters counted are digits, so trailing blanks count too.
    return (position < 0) ? 0 : uint64_t(in_text.GetLength() - position - 1);
}

// The count comes from the text of a literal, which may be of any length, so it is narrowed with a
// check rather than a plain cast that could wrap to a negative precision.
int16_t FractionDigits(uint64_t in_digits)
{
    return Support::tavro_number_cast_throw<int16_t>(in_digits, __func__, SOURCE_PATH, __LINE__);
}

// Intervals that end in another field, such as DAY TO HOUR or YEAR, give false: they have no
// seconds and so no fraction digits to describe.
bool IsIntervalWithSeconds(int16_t in_sqlType)
{
    return (SQL_INTERVAL_SECOND == in_sqlType) || (SQL_INTERVAL_DAY_TO_SECOND == in_sqlType) ||
           (SQL_INTERVAL_HOUR_TO_SECOND == in_sqlType) || (SQL_INTERVAL_MINUTE_TO_SECOND == in_sqlType);
}

// Decides where a digit count belongs. For these types fraction digits are kept as the precision;
// for the others a conversion stores them as the scale.
bool HasFractionalSeconds(const SqlTypeMetadata& in_type)
{
    return in_type.IsDatetimeType() || IsIntervalWithSeconds(in_type.GetSqlType());
}

// Stops at the largest value instead of wrapping, because a wrapped sum would look like a short,
// acceptable length.
uint64_t SaturatingSum(uint64_t in_left, uint64_t in_right)
{
    // The room left is compared before anything is added, so the test itself cannot overflow: with
    // left at the maximum and right at 1, max > max - 1 holds and the maximum is returned.
    return (in_left > std::numeric_limits<uint64_t>::max() - in_right) ? std::numeric_limits<uint64_t>::max()
                                                                       : in_left + in_right;
}

uint64_t CappedStringLength(uint64_t in_left, uint64_t in_right)
{
    // The saturating sum comes first, since the cap below works only on a sum that has not
    // wrapped. 2147483000 + 1000 gives 2147484000, which is cut to 2147483647.
    const uint64_t sum = SaturatingSum(in_left, in_right);
    return (sum > MAX_STRING_LENGTH) ? MAX_STRING_LENGTH : sum;
}

// Lengths are 64 bits wide in the type metadata and 32 in the column. A value that does not fit is
// refused rather than truncated; anything capped at MAX_STRING_LENGTH fits.
uint32_t ColumnLength(uint64_t in_length)
{
    return Support::tavro_number_cast_throw<uint32_t>(in_length, __func__, SOURCE_PATH, __LINE__);
}

// Everything except the coercibility and the length keeps what the column's constructor sets; in
// particular no name or collation is taken from an argument.
AutoPtr<DSI::DSIColumnMetadata> FreshColumn(uint32_t in_size)
{
    AutoPtr<DSI::DSIColumnMetadata> column(new DSI::DSIColumnMetadata());
    // A function's own string is the weakest party of a collation merge.
    column->m_collatingCoercibility = static_cast<DSI::DSICollatingCoercibility>(0);
    column->m_charOrBinaryLength = in_size;
    return column;
}

AutoPtr<DSI::DSIColumnMetadata> CopiedColumn(AEValueExpr* in_source, uint64_t in_length)
{
    // The argument's column stays untouched, since the clone is what gets resized. A minus in
    // front of the argument is stepped through, so the clone comes from the value underneath.
    AutoPtr<DSI::DSIColumnMetadata> column = GetOperandColumnMetadata(in_source)->Clone();
    column->m_charOrBinaryLength = ColumnLength(in_length);
    return column;
}

// "(INTEGER, VARCHAR)": the values' types, for an incompatibility error.
tavro_wstring TypeListOf(const std::vector<DSI::IColumn*>& in_values)
{
    // Types are listed in argument order. One value gives "(INTEGER)" and an empty list "()".
    tavro_wstring list(L"(");
    for (size_t position = 0; position < in_values.size(); ++position)
    {
        // The separator goes in front of every entry but the first, so none is left dangling at
        // the end.
        if (0 != position)
        {
            list += tavro_wstring(L", ");
        }
        list += GetSqlTypeUtilities().GetStringForSqlType(in_values[position]->GetMetadata()->GetSqlType());
    }
    return list + tavro_wstring(L")");
}

// Moves the new objects into the caller's list, which owns them from there.
void Expect(std::vector<SqlTypeMetadata*>& io_expected, AutoPtr<SqlTypeMetadata> in_type)
{
    // The slot is made before the pointer is released. Growing the vector can throw, and at that
    // moment in_type still owns the object; once the slot exists, storing the pointer cannot fail.
    // Pushing a detached pointer directly would leak it if the growth threw.
    io_expected.push_back(nullptr);
    io_expected.back() = in_type.Detach();
}

// Makes two separate copies because each entry of the list is freed on its own; the same pointer
// stored twice would be deleted twice.
void ExpectTwice(std::vector<SqlTypeMetadata*>& io_expected, const SqlTypeMetadata& in_type)
{
    Expect(io_expected, AEUtils::CloneMetadata(&in_type));
    Expect(io_expected, AEUtils::CloneMetadata(&in_type));
}

// The length by the rules of GetTypeAndLength, so an unbound marker that is not described as text
// of any length counts as 255 characters.
uint64_t ArgLength(AEValueExpr* in_argument)
{
    int16_t type = 0;
    uint64_t length = 0;
    GetTypeAndLength(in_argument, type, length);
    return length;
}

// The text form of an argument. A CHAR(10) column gives VARCHAR(10), an unbound marker usually
// VARCHAR(255), and an INTEGER gives WVARCHAR(256), because its own length says nothing about its
// text.
AutoPtr<SqlTypeMetadata> ArgString(AEValueExpr* in_argument)
{
    int16_t type = 0;
    uint64_t length = 0;
    GetTypeAndLength(in_argument, type, length);
    return CreateStringMetadata(type, length);
}

// Shared by the double and the integer reader, which differ in the conversion they pass and in the
// error they want raised. The operand must be a literal or a negated literal; callers test that
// with HasDirectLiteralChild first.
template <class Value, class Convert>
Value ReadLiteralNumber(AEValueExpr* in_operand, SESqlErrorType in_error, Convert in_convert)
{
    TAVRO_ASSERT(in_operand && "in_operand");
    const bool isNegated = IsNegate(in_operand);
    AEValueExpr* operand = isNegated ? NegatedOperand(in_operand) : in_operand;
    TAVRO_ASSERT(IsLiteral(operand));
    // The text holds no sign, as the minus is a node of its own.
    const tavro_wstring& text = operand->GetAsLiteral()->GetLiteralValue();
    Value value = 0;
    try
    {
        // The converter's own exception is replaced by the function's error below, so the user
        // sees which literal was refused instead of a general number error.
        value = in_convert(text);
    }
    catch (const Support::ProductException&)
    {
        SETHROW(in_error, text);
    }
    // The sign is put back after the conversion: -5 is read as "5", converted to 5 and returned as
    // -5.
    return isNegated ? -value : value;
}

} // namespace

// The name is used in the error text alone. Which spelling that is, the function's SQL name or the
// one in the statement, is the caller's choice.
void CheckNumArgs(const AEValueList* in_arguments, unsigned long in_count, const tavro_wstring& in_name)
{
    if (CountArgs(in_arguments) != in_count)
    {
        SETHROW(SE_ERR_INVALID_SCALAR_FN_ARG_COUNT, in_name);
    }
}

// The bound is inclusive: with a minimum of 2, two arguments pass and one is refused.
void CheckMinNumArgs(const AEValueList* in_arguments, unsigned long in_count, const tavro_wstring& in_name)
{
    if (CountArgs(in_arguments) < in_count)
    {
        SETHROW(SE_ERR_INVALID_SCALAR_FN_ARG_COUNT, in_name);
    }
}

// Inclusive as well. Together with the minimum it gives CAST and CONVERT their range of two to
// four arguments.
void CheckMaxNumArgs(const AEValueList* in_arguments, unsigned long in_count, const tavro_wstring& in_name)
{
    if (CountArgs(in_arguments) > in_count)
    {
        SETHROW(SE_ERR_INVALID_SCALAR_FN_ARG_COUNT, in_name);
    }
}

// Compares the whole text with each keyword, ignoring case. Nothing is trimmed, so a keyword with
// a blank around it is not recognised. The caller raises the error, because TIMESTAMPADD and
// TIMESTAMPDIFF each have their own.
bool ValidateIntervalType(const tavro_wstring& in_text)
{
    for (const SENameConstant& keyword : INTERVAL_KEYWORDS)
    {
        if (in_text.IsEqual(keyword.Get(), false))
        {
            return true;
        }
    }
    return false;
}

// Steps through one unary minus, so -x is described like x. The metadata still belongs to the
// node; a caller that wants to change or keep it has to clone it.
SqlTypeMetadata* GetOperandMetadata(AEValueExpr* in_operand)
{
    TAVRO_ASSERT(in_operand && "in_operand");
    AEValueExpr* operand = IsNegate(in_operand) ? NegatedOperand(in_operand) : in_operand;
    return OwnMetadata(operand);
}

// The counterpart of GetOperandMetadata for columns. The pointer belongs to the node, and the code
// here that hands it on as a result clones it first. Unlike the type, the column is not asserted
// to exist.
DSI::DSIColumnMetadata* GetOperandColumnMetadata(AEValueExpr* in_operand)
{
    TAVRO_ASSERT(in_operand && "in_operand");
    AEValueExpr* operand = IsNegate(in_operand) ? NegatedOperand(in_operand) : in_operand;
    return operand->GetColumnMetadata();
}

// True for 5 and for -5, false for 2 + 3, even though that is constant too. It is the precondition
// of the functions that read a literal's value.
bool HasDirectLiteralChild(AEValueExpr* in_operand)
{
    TAVRO_ASSERT(in_operand && "in_operand");
    return nullptr != DirectLiteral(in_operand);
}

// The marker an operand is (a plain one, not negated), or null.
AEParameter* PlainMarker(AEValueExpr* in_operand)
{
    return (AE_NT_VX_PARAMETER == in_operand->GetNodeType()) ? in_operand->GetAsParameter() : nullptr;
}

// False for anything but a plain marker, so it cannot be used alone to tell that an operand is not
// a parameter.
bool IsBoundMarker(AEValueExpr* in_operand)
{
    const AEParameter* marker = PlainMarker(in_operand);
    return marker && marker->HasBoundType();
}

// Tries three sources in order: the description of a marker for text of any length, a fixed guess
// for a marker without a bound type, and the operand's metadata for everything else. The order
// matters, because the first case has to apply to bound and unbound markers alike.
void GetTypeAndLength(AEValueExpr* in_operand, int16_t& out_sqlType, uint64_t& out_length)
{
    TAVRO_ASSERT(in_operand && "in_operand");
    // Text of any length is as long as its column is described: bound or
    // not, a function of it is described alike.
    AEParameter* marker = PlainMarker(in_operand);
    // The length is the described column size rather than the one in the metadata, so preparing a
    // statement and binding it lead to the same description.
    if (marker && marker->DescribesTextOfAnyLength())
    {
        out_sqlType = marker->GetMetadata()->GetSqlType();
        out_length = marker->GetColumnSize();
        return;
    }
    // Once bound, a marker's value is as long as the application bound it:
    // a result sized by a fixed length would cut longer values.
    if (AEUtils::IsDynamicParameter(in_operand) && !IsBoundMarker(in_operand))
    {
        // Nothing is known about the value yet, so it is treated as narrow text: LEFT(?, 3) is
        // described as VARCHAR(255) until a binding gives the marker its type.
        out_sqlType = SQL_CHAR;
        out_length = PARAMETER_LENGTH;
        return;
    }
    // Columns, literals, expressions and bound markers arrive here. A negated operand is described
    // by the value under the minus. For an interval the number returned is its leading precision,
    // not a count of characters.
    const SqlTypeMetadata* metadata = GetOperandMetadata(in_operand);
    out_sqlType = metadata->GetSqlType();
    out_length = metadata->GetLengthOrIntervalPrecision();
}

double GetDoubleLiteralValue(AEValueExpr* in_operand)
{
    return ReadLiteralNumber<double>(in_operand, SE_ERR_SCALAR_FN_LITERAL_ERROR, [](const tavro_wstring& in_text) {
        return Support::NumberConverter::ConvertWStringToDouble(in_text, true);
    });
}

// Text that is no integer, or one that the 32-bit converter refuses, ends in the integer literal
// error. The precision argument of CURRENT_TIME and CURRENT_TIMESTAMP is read this way.
int32_t GetIntegerLiteralValue(AEValueExpr* in_operand)
{
    return ReadLiteralNumber<int32_t>(
        in_operand, SE_ERR_SCALAR_FN_INTEGER_LITERAL_ERROR,
        [](const tavro_wstring& in_text) { return Support::NumberConverter::ConvertWStringToInt32(in_text, true); });
}

// Parses the literal as a timestamp and turns a failure into an error that quotes the literal.
// TIMESTAMPADD calls it for the check alone and drops the value.
Support::TDWTimestamp GetTimestampLiteralValue(AEValueExpr* in_operand)
{
    TAVRO_ASSERT(in_operand && "in_operand");
    // The plain literal has a path of its own, since its text can be quoted in the error just as
    // it stands.
    if (!IsNegate(in_operand))
    {
        TAVRO_ASSERT(IsLiteral(in_operand));
        const tavro_wstring& text = in_operand->GetAsLiteral()->GetLiteralValue();
        try
        {
            return Support::TDWTimestamp(text, true);
        }
        catch (const Support::ProductException&)
        {
            SETHROW(SE_ERR_SCALAR_FN_LITERAL_ERROR, text);
        }
    }
    AEValueExpr* child = NegatedOperand(in_operand);
    TAVRO_ASSERT(IsLiteral(child));
    // The node under the minus holds the text without its sign, so the sign is added again for the
    // error messages; they then show what the statement contains.
    const tavro_wstring signedText = tavro_wstring(L"-") + child->GetAsLiteral()->GetLiteralValue();
    Support::TDWTimestamp value;
    try
    {
        value = Support::TDWTimestamp(child->GetAsLiteral()->GetLiteralValue(), false);
    }
    catch (const Support::ProductException&)
    {
        SETHROW(SE_ERR_SCALAR_FN_LITERAL_ERROR, signedText);
    }
    // The parse above can end without an exception and still leave a value that is no timestamp,
    // so validity is tested separately.
    if (!value.IsValid())
    {
        const std::vector<Support::LocalizableString> parameters{Support::LocalizableString(signedText)};
        TAVROTHROW(
            Support::SupportException(Support::SupportError(Support::QI_ERR_INVALID_TIMESTAMP_FORMAT), parameters));
    }
    return value;
}

// Makes a variable-length text type from any type code, whose sole influence is narrow, wide or
// neither. CHAR, VARCHAR and LONGVARCHAR codes all lead to the same result for the same length, so
// a caller that needs a true CHAR must build it by hand.
AutoPtr<SqlTypeMetadata> CreateStringMetadata(int16_t in_sqlType, uint64_t in_length)
{
    // A length of 4097 still gives VARCHAR and 4098 gives LONGVARCHAR. The 4096 characters that
    // REPEAT and REPLACE declare for short arguments thus stay on the VARCHAR side.
    const bool isLong = in_length >= FIRST_LONG_STRING_LENGTH;
    const Support::SqlDataTypeUtilities& utilities = GetSqlTypeUtilities();
    if (utilities.IsCharacterType(in_sqlType))
    {
        AutoPtr<SqlTypeMetadata> type = NewType(isLong ? SQL_LONGVARCHAR : SQL_VARCHAR);
        type->SetLengthOrIntervalPrecision(in_length);
        // For narrow text one character is counted as one byte.
        type->SetOctetLength(in_length);
        return type;
    }
    AutoPtr<SqlTypeMetadata> type = NewType(isLong ? SQL_WLONGVARCHAR : SQL_WVARCHAR);
    if (utilities.IsWideCharacterType(in_sqlType))
    {
        // The encoding is set first and the octet length then follows from it: UTF-16 takes two
        // bytes a code unit, so 255 characters need 510 bytes.
        type->SetEncoding(Support::ENC_UTF_16LE);
        type->SetLengthOrIntervalPrecision(in_length);
        // Compares with half the maximum before doubling, because a text described as unbounded
        // may have a length whose double would wrap to a small number.
        const uint64_t octets = (in_length > std::numeric_limits<uint64_t>::max() / 2)
                                    ? std::numeric_limits<uint64_t>::max()
                                    : in_length * 2;
        type->SetOctetLength(octets);
        return type;
    }
    // A number or a date shown as text.
    type->SetLengthOrIntervalPrecision(DEFAULT_STRING_LENGTH);
    // The length passed in is not used here, as it measures something other than text. The 256
    // characters are multiplied by the size of a code unit in the new type's encoding, giving 512
    // bytes for a two-byte one.
    type->SetOctetLength(DEFAULT_STRING_LENGTH * Support::EncodingInfo::GetNumBytesInCodeUnit(type->GetEncoding()));
    return type;
}

// Used both for the result and for the matching argument of ABS, CEILING, FLOOR, ROUND and
// TRUNCATE, which keeps the two types equal.
AutoPtr<SqlTypeMetadata> CreateNumericMetadata(AEValueExpr* in_operand)
{
    TAVRO_ASSERT(in_operand && "in_operand");
    // Tested before the metadata is read, so even a bound marker is typed as DOUBLE by this
    // function, whatever its own type says.
    if (AEUtils::IsDynamicParameter(in_operand))
    {
        return NewType(SQL_DOUBLE);
    }
    const SqlTypeMetadata* metadata = GetOperandMetadata(in_operand);
    // A DECIMAL(10,2) is cloned with its precision and scale. Text and other non-numeric values
    // become DOUBLE, so ABS('3.5') is computed as a double.
    return AEUtils::IsTypeNumeric(metadata) ? AEUtils::CloneMetadata(metadata) : NewType(SQL_DOUBLE);
}

namespace {

// Step 4 of a conversion: the length the result keeps of the value.
void SetConversionLength(SqlTypeMetadata& io_result, const SqlTypeMetadata& in_value)
{
    // Length carries over just between types that measure it alike. VARCHAR(40) to CHAR keeps 40,
    // while VARCHAR to BINARY does not, as characters and bytes are different units.
    const bool bothCharacter = io_result.IsAnyCharacterType() && in_value.IsAnyCharacterType();
    const bool bothBinary = io_result.IsBinaryType() && in_value.IsBinaryType();
    if (bothCharacter || bothBinary)
    {
        io_result.SetLengthOrIntervalPrecision(in_value.GetLengthOrIntervalPrecision());
    }
    else if (io_result.IsIntervalType())
    {
        // For an interval this field holds the leading precision, so a string length must not be
        // put into it.
        io_result.SetLengthOrIntervalPrecision(INTERVAL_LEADING_PRECISION);
    }
    else
    {
        // Covers INTEGER to VARCHAR, which has no length to inherit, and also results that are no
        // strings. A length written in the statement replaces this later for text and binary
        // results.
        io_result.SetLengthOrIntervalPrecision(DEFAULT_STRING_LENGTH);
    }
}

// The precision or scale the value's literal gives the result; false when
// the literal gives none.
bool SetConversionDigitsFromLiteral(int16_t in_sqlType, AEValueExpr* in_value, const SqlTypeMetadata& in_valueType,
                                    SqlTypeMetadata& io_result)
{
    // Steps through a minus, so -1.25 counts as a literal as well.
    AELiteral* literal = DirectLiteral(in_value);
    if (nullptr == literal)
    {
        return false;
    }
    if (PS_LT_CHAR_STR == literal->GetLiteralType())
    {
        // A copy is trimmed so that blanks after the number aren't counted as digits: "1.5  "
        // would otherwise appear to have three fraction digits instead of one. The literal in the
        // tree keeps its text.
        tavro_wstring text = literal->GetLiteralValue();
        const int16_t digits = FractionDigits(DigitsAfterPoint(text.Trim(), false));
        // '10:20:30.25' converted to TIMESTAMP gets precision 2, and '12.345' converted to DECIMAL
        // gets scale 3. A text without a point gives 0 in both cases.
        if (HasFractionalSeconds(io_result))
        {
            io_result.SetPrecision(digits);
        }
        else
        {
            io_result.SetScale(digits);
        }
        return true;
    }
    // Of the literals that are no strings, numbers alone can give digits, and then just to an
    // exact target such as DECIMAL.
    const bool isNumber =
        in_valueType.IsIntegerType() || in_valueType.IsApproximateNumericType() || in_valueType.IsExactNumericType();
    if (isNumber && GetSqlTypeUtilities().IsExactNumericType(in_sqlType))
    {
        // The literal is read as the exact type, whose scale its digits give.
        literal->UpdateSqlType(in_sqlType);
        // The order matters: the literal is first retyped in the tree, and the scale is then read
        // from its changed metadata. The change stays on the node after this call.
        io_result.SetScale(GetOperandMetadata(in_value)->GetScale());
        return true;
    }
    // The caller then falls back on the scale of the value's type, or on nine fraction digits for
    // time types.
    return false;
}

// Returns a reference into the literal node, valid as long as the tree is. An argument that is no
// literal raises an error instead.
const tavro_wstring& LiteralText(AEValueList* in_arguments, size_t in_position)
{
    return RequiredLiteral(Argument(in_arguments, in_position)).GetLiteralValue();
}

} // namespace

// Builds the result in layers, each overriding the one before: a length taken from the value, then
// digits from its literal or type, then whatever length, precision or scale is written in the
// call. Two expected types are added at the end, for the value and for the type name; the written
// numbers get none.
void MakeConversionMetadata(int16_t in_sqlType, AEValueList* in_arguments, AutoPtr<SqlTypeMetadata>& out_resultType,
                            AutoPtr<DSI::DSIColumnMetadata>& out_columnMetadata,
                            std::vector<SqlTypeMetadata*>& out_expectedArgMetadata)
{
    out_resultType = NewType(in_sqlType);
    SqlTypeMetadata& result = *out_resultType;
    // REAL, FLOAT and DOUBLE need no length or scale, so the steps below are skipped and written
    // numbers are not even read. A type with a user data type goes the long way.
    if ((0 == result.GetUserDataType()) && result.IsApproximateNumericType())
    {
        // The value is expected in the result's own type, and the type name as text.
        Expect(out_expectedArgMetadata, AEUtils::CloneMetadata(&result));
        Expect(out_expectedArgMetadata, CreateStringMetadata(SQL_CHAR, DEFAULT_STRING_LENGTH));
        return;
    }
    AEValueExpr* value = Argument(in_arguments, 0);
    const SqlTypeMetadata& valueType = *OwnMetadata(value);
    SetConversionLength(result, valueType);
    if (!SetConversionDigitsFromLiteral(in_sqlType, value, valueType, result))
    {
        if (HasFractionalSeconds(result))
        {
            // The value gives no digit count, so the most digits are kept. This comes before the
            // scale branch because time types keep their digits as precision.
            result.SetPrecision(MAX_FRACTION_DIGITS);
        }
        else if (!result.IsIntervalType())
        {
            // An exact value hands on its scale: a DECIMAL(10,2) column converted to NUMERIC keeps
            // 2. Intervals without seconds are left alone, as they have no fraction to describe.
            result.SetScale(valueType.GetScale());
        }
    }
    const size_t count = CountArgs(in_arguments);
    if (result.IsCharacterOrBinaryType())
    {
        // The third argument is the written length: with three arguments and the text "10" there,
        // VARCHAR is declared with 10, whatever the value's own length was.
        if (count >= 3)
        {
            result.SetLengthOrIntervalPrecision(
                Support::NumberConverter::ConvertWStringToUInt64(LiteralText(in_arguments, 2), true));
        }
        if (result.IsAnyCharacterType())
        {
            // Text made from text keeps the value's column properties, such as its collation. Text
            // made from a number or date has no such source and gets a new column. Binary results
            // leave the column null.
            out_columnMetadata =
                valueType.IsAnyCharacterType() ? GetOperandColumnMetadata(value)->Clone() : FreshColumn(0);
        }
    }
    if (result.IsExactNumericType())
    {
        // For DECIMAL(10, 2) the call has four arguments, so 10 becomes the precision and 2 the
        // scale. With a precision alone, the scale worked out from the value above stays.
        if (count >= 3)
        {
            result.SetPrecision(Support::NumberConverter::ConvertWStringToInt16(LiteralText(in_arguments, 2), true));
        }
        if (4 == count)
        {
            result.SetScale(Support::NumberConverter::ConvertWStringToInt16(LiteralText(in_arguments, 3), true));
        }
    }
    // Cloned after all the changes above, so the value is converted to exactly the type the result
    // declares.
    Expect(out_expectedArgMetadata, AEUtils::CloneMetadata(&result));
    Expect(out_expectedArgMetadata, CreateStringMetadata(SQL_CHAR, DEFAULT_STRING_LENGTH));
}

namespace {

// Text or bytes made from an argument of any length may be of any length
// too, whatever length the result is described with.
void KeepUnboundedLength(AEValueList* in_arguments, SqlTypeMetadata& io_result)
{
    // A length has no meaning for numbers and dates, so for them even an unbounded argument
    // changes nothing: LENGTH of an unbounded text is still a plain INTEGER.
    if (!io_result.IsCharacterOrBinaryType())
    {
        return;
    }
    // One unbounded argument is enough, whichever position it has. Just the flag is set; the
    // length already described for the result stays as it is.
    for (size_t position = 0; position < CountArgs(in_arguments); ++position)
    {
        if (Argument(in_arguments, position)->GetMetadata()->IsLengthUnbounded())
        {
            io_result.SetIsLengthUnbounded(true);
            return;
        }
    }
}

// A marker not bound yet that a function takes as text is described as text
// of any length, as other text markers are: the application may send a
// value of any length, and the function is typed again by the binding.
void ExpectTextOfAnyLengthOfMarkers(AEValueList* in_arguments, std::vector<SqlTypeMetadata*>& io_expected)
{
    // The two lists may differ in size: a CAST with a precision and a scale has four arguments but
    // two expected types. The shorter one bounds the loop.
    const size_t count = std::min(CountArgs(in_arguments), io_expected.size());
    for (size_t position = 0; position < count; ++position)
    {
        AEParameter* marker = PlainMarker(Argument(in_arguments, position));
        // A reference to the slot in the list, so that the entry can be exchanged in place further
        // down.
        SqlTypeMetadata*& expected = io_expected[position];
        // Skips arguments that are no plain markers, markers whose binding already gave them a
        // type, and expected types that are no text: the INTEGER for the count in LEFT(?, ?) stays
        // an INTEGER.
        if ((nullptr == marker) || marker->HasBoundType() || (nullptr == expected) ||
            !GetSqlTypeUtilities().IsAnyCharacterType(expected->GetSqlType()))
        {
            continue;
        }
        // Made as the function's other text arguments are, in their encoding.
        AutoPtr<SqlTypeMetadata> text =
            CreateStringMetadata(expected->GetSqlType(), DSI::DSI_UNBOUNDED_TEXT_PARAMETER_LENGTH);
        // The old type is taken over after its replacement exists. Had making the new one thrown,
        // the list would still hold the old pointer for the entry function to free. The old type
        // is deleted at the end of this pass.
        const AutoPtr<SqlTypeMetadata> replaced(expected);
        expected = text.Detach();
    }
}

} // namespace

// The entry point. Outputs must arrive empty; on return the caller owns the expected types, and a
// null column means that the function's rule gave none. Two adjustments that apply to all
// functions, for unbounded text and for unbound markers, are made here once the function's own
// maker has finished.
void AEScalarFnMetadataFactory::MakeNewMetadata(DSIExtDataEngineContext* in_context, const tavro_wstring& in_name,
                                                SEScalarFnID in_functionId, AEValueList* in_arguments,
                                                AutoPtr<SqlTypeMetadata>& out_resultType,
                                                AutoPtr<DSI::DSIColumnMetadata>& out_columnMetadata,
                                                std::vector<SqlTypeMetadata*>& out_expectedArgMetadata)
{
    // The list must start empty because the handler below frees all that it holds; an entry put in
    // by the caller beforehand would be deleted with the rest.
    TAVRO_ASSERT(out_expectedArgMetadata.size() <= 0 && "out_argsMetadata.size() <= 0");
    TAVRO_ASSERT(out_resultType.IsNull() && "out_scalarMetadata.IsNull()");
    TAVRO_ASSERT(out_columnMetadata.IsNull() && "out_columnMetadata.IsNull()");
    try
    {
        // The factory holds the context for the length of this statement and is then gone; nothing
        // it produces refers back to it.
        AEScalarFnMetadataFactory(in_context)
            .MakeNewMetadata(in_name, in_functionId, in_arguments, out_resultType, out_columnMetadata,
                             out_expectedArgMetadata);
        if (!out_resultType.IsNull())
        {
            KeepUnboundedLength(in_arguments, *out_resultType);
        }
        // Has to follow the maker, since it replaces entries that the maker has put into the list.
        ExpectTextOfAnyLengthOfMarkers(in_arguments, out_expectedArgMetadata);
    }
    catch (...)
    {
        // The caller owns the expected types only when the call succeeds: a
        // refusal after some were made (EXTRACT from a BIT) frees them.
        Support::AutoVector<SqlTypeMetadata> made;
        for (SqlTypeMetadata* type : out_expectedArgMetadata)
        {
            made.TakeOwnership(type);
        }
        // The pointers now belong to the local vector, which deletes them when the handler ends.
        // Clearing the list keeps the caller from seeing, or freeing again, objects that no longer
        // exist.
        out_expectedArgMetadata.clear();
        // Rethrows the original exception, so the caller still gets the specific error that the
        // maker raised.
        throw;
    }
}

// Does not check the id. It must lie within the built-in range, which the dispatching function
// tests before calling.
const tavro_wstring& GetScalarFnSqlName(SEScalarFnID in_functionId)
{
    // The SQL names of the functions by id, for their argument-count errors.
#define AE_SCALAR_FN_NAME(value, enumerator, constant, count) constant,
// One entry of the function list comes without a name constant; the name of EXTRACT is filled in
// for it, so that the array has no gap and later names stay at their ids.
#define AE_SCALAR_FN_NO_NAME(value, enumerator) SE_EXTRACT_STR,
    // The list is expanded with a macro that keeps just the name of each function. The array
    // follows the list's order, and that order must match the ids for the index below to be right.
    static const SENameConstant FUNCTION_NAMES[] = {SE_SCALAR_FN_LIST(AE_SCALAR_FN_NAME, AE_SCALAR_FN_NO_NAME)};
#undef AE_SCALAR_FN_NO_NAME
#undef AE_SCALAR_FN_NAME
    return FUNCTION_NAMES[in_functionId].Get();
}

// Picks the row, checks the count, then hands over to the generic maker or to a special one. The
// order is fixed: the id is checked before it is used as an index, and the count before any
// argument is fetched.
void AEScalarFnMetadataFactory::MakeNewMetadata(const tavro_wstring& in_name, SEScalarFnID in_functionId,
                                                AEValueList* in_arguments, TypeHolder& out_resultType,
                                                ColumnHolder& out_columnMetadata,
                                                ExpectedTypes& out_expectedArgMetadata)
{
    static_assert(IsIndexedByFunctionId(FUNCTION_RULES), "the rules are indexed by function id");
    // The negative test comes before the cast, which would turn a negative id into a huge number.
    // SE_FN_NOT_BUILT_IN equals the number of rows and is therefore refused here as well.
    if ((in_functionId < 0) || (size_t(in_functionId) >= RULE_COUNT))
    {
        SETHROW(SE_ERR_INVALID_SCALAR_FN_NAME, in_name);
    }
    const AEScalarFnRule& rule = FUNCTION_RULES[in_functionId];
    // LCASE, UCASE, LOWER and UPPER are reported as the user wrote them; the other functions by
    // the name in the list.
    const tavro_wstring& countName = rule.m_isNamedAsWritten ? in_name : GetScalarFnSqlName(in_functionId);
    if (AE_COUNT_EXACT == rule.m_countRule)
    {
        CheckNumArgs(in_arguments, rule.m_count, countName);
    }
    else if (AE_COUNT_CONVERSION == rule.m_countRule)
    {
        // Two arguments are the value and the type name, a third is a length or precision, a
        // fourth a scale.
        CheckMinNumArgs(in_arguments, 2, countName);
        CheckMaxNumArgs(in_arguments, 4, countName);
    }
    else if (AE_COUNT_AT_LEAST == rule.m_countRule)
    {
        CheckMinNumArgs(in_arguments, rule.m_count, countName);
    }
    // Most functions are finished by this branch; the switch below is for those whose types depend
    // on several arguments or on the text of one.
    if (AE_RESULT_SPECIAL != rule.m_result)
    {
        MakeNewMetadataFromRule(rule, in_arguments, out_resultType, out_columnMetadata, out_expectedArgMetadata);
        return;
    }
    // Each row marked special needs a case here. The argument counts have been checked, so the
    // makers fetch their fixed positions without testing again.
    switch (in_functionId)
    {
    case SE_FN_CONCAT:
        return MakeNewMetadataConcat(in_arguments, out_resultType, out_columnMetadata, out_expectedArgMetadata);
    case SE_FN_INSERT:
        return MakeNewMetadataInsert(in_arguments, out_resultType, out_columnMetadata, out_expectedArgMetadata);
    // Both forms share a maker, which looks at the count to see whether a start position was
    // given.
    case SE_FN_LOCATE2:
    case SE_FN_LOCATE3:
        return MakeNewMetadataLocate(in_arguments, out_resultType, out_expectedArgMetadata);
    case SE_FN_REPLACE:
        return MakeNewMetadataReplace(in_arguments, out_resultType, out_columnMetadata, out_expectedArgMetadata);
    case SE_FN_EXTRACT:
        return MakeNewMetadataExtract(in_arguments, out_resultType, out_expectedArgMetadata);
    case SE_FN_TIMESTAMPADD:
        return MakeNewMetadataTimestampAdd(in_arguments, out_resultType, out_expectedArgMetadata);
    case SE_FN_TIMESTAMPDIFF:
        return MakeNewMetadataTimestampDiff(in_arguments, out_resultType, out_expectedArgMetadata);
    case SE_FN_MOD:
        return MakeNewMetadataMod(in_arguments, out_resultType, out_expectedArgMetadata);
    case SE_FN_IFNULL:
        return MakeNewMetadataIfNull(in_arguments, out_resultType, out_columnMetadata, out_expectedArgMetadata);
    // The id is passed on because CAST and CONVERT look up their type names in different places.
    case SE_FN_CONVERT:
    case SE_FN_CAST:
        return MakeNewMetadataCast(in_functionId, in_arguments, out_resultType, out_columnMetadata,
                                   out_expectedArgMetadata);
    // Both functions return one of their arguments, so their types are found in the same way.
    case SE_FN_GREATEST:
    case SE_FN_LEAST:
        return MakeNewMetadataExtreme(in_arguments, out_resultType, out_columnMetadata, out_expectedArgMetadata);
    // Reached if a row is marked special and has no case above, which is a mistake in the table
    // and not in the user's statement.
    default:
        SETHROW_LOGIC_ERROR_IN(SOURCE_PATH);
    }
}

// Turns a row into metadata: the result first, then the expected arguments, then the column. The
// result has to lead, because the column takes its length from it.
void AEScalarFnMetadataFactory::MakeNewMetadataFromRule(const AEScalarFnRule& in_rule, AEValueList* in_arguments,
                                                        TypeHolder& out_resultType, ColumnHolder& out_columnMetadata,
                                                        ExpectedTypes& out_expectedArgMetadata)
{
    out_resultType = MakeRuleResult(in_rule, in_arguments);
    // A timestamp the data source computes holds its fraction digits,
    // whatever a precision argument asks for.
    ICoercionHandler* handler = GetCoercionHandler();
    // -1 means that there is no handler to ask. A negative answer leaves the precision alone,
    // while 0 is a real answer and gives a timestamp without a fraction.
    const int16_t digits = (nullptr == handler) ? int16_t(-1) : handler->GetTimestampFractionDigits();
    if ((digits >= 0) && (SQL_TYPE_TIMESTAMP == out_resultType->GetSqlType()))
    {
        // Overrides what the rule chose: for CURRENT_TIMESTAMP(3) with a handler that answers 6,
        // the result is described with six digits. Times and dates are not affected.
        out_resultType->SetPrecision(digits);
    }
    // Stops at the first empty rule or after four, so the expected list has one entry for each
    // rule in the row, even if the call has fewer or more arguments.
    for (size_t position = 0; (position < AE_MAX_RULE_ARGS) && (AE_ARG_NONE != in_rule.m_args[position]); ++position)
    {
        Expect(out_expectedArgMetadata, MakeRuleArgument(in_rule, position, in_arguments));
    }
    const uint64_t length = out_resultType->GetLengthOrIntervalPrecision();
    switch (in_rule.m_column)
    {
    case AE_COLUMN_NONE:
        return;
    case AE_COLUMN_COPY_OR_FRESH:
        // A parameter has no column of its own worth copying, so LCASE(?) gets a new one of 255
        // characters, while LCASE of a column copies that column.
        if (AEUtils::IsDynamicParameter(Argument(in_arguments, 0)))
        {
            out_columnMetadata = FreshColumn(in_rule.m_columnSize);
            return;
        }
        // The copy gets the result's length, which can differ from that of the argument's own
        // column.
        out_columnMetadata = CopiedColumn(Argument(in_arguments, 0), length);
        return;
    case AE_COLUMN_COPY:
        // Made for parameters too: UCASE and UPPER take this path where LCASE and LOWER take the
        // one above.
        out_columnMetadata = CopiedColumn(Argument(in_arguments, 0), length);
        return;
    case AE_COLUMN_FRESH:
        out_columnMetadata = FreshColumn(in_rule.m_columnSize);
        return;
    case AE_COLUMN_FRESH_CATALOG:
        // As long as the declared result, whose length came from the connection's property.
        out_columnMetadata = FreshColumn(ColumnLength(length));
        return;
    }
}

AEScalarFnMetadataFactory::TypeHolder AEScalarFnMetadataFactory::MakeRuleResult(const AEScalarFnRule& in_rule,
                                                                                AEValueList* in_arguments)
{
    switch (in_rule.m_result)
    {
    case AE_RESULT_TYPE:
        // A bare type, with no length or precision beyond what the factory gives it. Timestamps
        // get theirs adjusted by the caller.
        return NewType(in_rule.m_type);
    case AE_RESULT_CHAR1:
    {
        // Built by hand because CreateStringMetadata would turn SQL_CHAR into VARCHAR. One narrow
        // character takes one byte, so the same number serves for both lengths.
        TypeHolder type = NewType(in_rule.m_type);
        type->SetLengthOrIntervalPrecision(in_rule.m_length);
        type->SetOctetLength(in_rule.m_length);
        return type;
    }
    case AE_RESULT_STRING:
        // SOUNDEX, whose row says SQL_CHAR and 4, comes out as VARCHAR(4); SPACE as WVARCHAR(256).
        return CreateStringMetadata(in_rule.m_type, in_rule.m_length);
    case AE_RESULT_ARG_STRING:
        // These functions are described as being as long as their argument: LEFT of a VARCHAR(40)
        // is VARCHAR(40), even if the count asks for fewer characters.
        return ArgString(Argument(in_arguments, 0));
    case AE_RESULT_REPEAT:
    {
        int16_t type = 0;
        uint64_t length = 0;
        GetTypeAndLength(Argument(in_arguments, 0), type, length);
        // The repeat count isn't looked at. An argument of up to 4096 characters gives
        // VARCHAR(4096), and one of 4097 gives LONGVARCHAR with 2147483647, since the real length
        // isn't known here.
        return CreateStringMetadata(type, (length <= SHORT_REPEAT_LENGTH) ? SHORT_REPEAT_LENGTH : MAX_STRING_LENGTH);
    }
    case AE_RESULT_NUMERIC:
        return CreateNumericMetadata(Argument(in_arguments, 0));
    case AE_RESULT_SIGN:
    {
        // A dynamic parameter's own type decides too, unlike N(1).
        const SqlTypeMetadata* metadata = GetOperandMetadata(Argument(in_arguments, 0));
        return AEUtils::IsTypeNumeric(metadata) ? AEUtils::CloneMetadata(metadata) : NewType(SQL_DOUBLE);
    }
    case AE_RESULT_TIME_PRECISION:
    {
        // Kept when the argument is absent, or is something other than a literal whose value could
        // be read now.
        int16_t precision = MAX_FRACTION_DIGITS;
        // The rows with this rule don't check their count, so the argument may be missing and has
        // to be tested for before it is fetched.
        AEValueExpr* argument = (CountArgs(in_arguments) > 0) ? Argument(in_arguments, 0) : nullptr;
        if ((nullptr != argument) && HasDirectLiteralChild(argument))
        {
            // CURRENT_TIME(3) gives precision 3. The literal is read as a 32-bit number and
            // narrowed with a check, so a value too large for the precision field is refused
            // instead of wrapping.
            precision = Support::tavro_number_cast_throw<int16_t>(GetIntegerLiteralValue(argument), __func__,
                                                                  SOURCE_PATH, __LINE__);
        }
        return NewTypeWithPrecision(in_rule.m_type, precision);
    }
    case AE_RESULT_DATABASE:
        // WVARCHAR of 128 characters when the connection states no limit; a limit of 64 gives 64.
        return CreateStringMetadata(in_rule.m_type, GetCatalogNameLength());
    case AE_RESULT_NULL:
    {
        // Built by hand for the same reason as CHAR: the string maker would turn WCHAR into
        // WVARCHAR. One character takes one code unit of the type's encoding.
        TypeHolder type = NewType(in_rule.m_type);
        type->SetLengthOrIntervalPrecision(in_rule.m_length);
        type->SetOctetLength(Support::EncodingInfo::GetNumBytesInCodeUnit(type->GetEncoding()));
        return type;
    }
    case AE_RESULT_SPECIAL:
        break;
    }
    // Special rows never get this far from the dispatcher; an unknown rule value ends here as
    // well.
    SETHROW_LOGIC_ERROR_IN(SOURCE_PATH);
}

// The position serves twice, as the index of the rule in the row and as that of the argument in
// the call. The result is a new object that the caller adds to the expected list.
AEScalarFnMetadataFactory::TypeHolder AEScalarFnMetadataFactory::MakeRuleArgument(const AEScalarFnRule& in_rule,
                                                                                  size_t in_position,
                                                                                  AEValueList* in_arguments)
{
    switch (in_rule.m_args[in_position])
    {
    case AE_ARG_STRING:
        // Each text argument keeps its own length and its own narrow or wide kind; rules of this
        // sort don't bring several arguments to one type.
        return ArgString(Argument(in_arguments, in_position));
    case AE_ARG_NUMERIC:
        return CreateNumericMetadata(Argument(in_arguments, in_position));
    case AE_ARG_SIGN:
        if (AEUtils::IsDynamicParameter(Argument(in_arguments, in_position)))
        {
            // The result of SIGN follows the parameter's own metadata, so for a marker the type
            // expected here and the type of the result can differ.
            return NewType(SQL_DOUBLE);
        }
        // For anything but a parameter, argument and result have the same type, so the result is
        // made a second time; the list needs an object of its own.
        return MakeRuleResult(in_rule, in_arguments);
    case AE_ARG_POWER_EXPONENT:
        // An integer exponent is the default; the data source has to ask for DOUBLE through the
        // property.
        return NewType(IsPowerExponentDouble() ? SQL_DOUBLE : SQL_INTEGER);
    case AE_ARG_INTEGER:
        return NewType(SQL_INTEGER);
    case AE_ARG_DOUBLE:
        return NewType(SQL_DOUBLE);
    case AE_ARG_TIMESTAMP:
        return NewType(SQL_TYPE_TIMESTAMP);
    case AE_ARG_NONE:
        break;
    }
    SETHROW_LOGIC_ERROR_IN(SOURCE_PATH);
}

// Null at any link of the chain (no context, no provider, no handler) means that the engine's own
// rules apply, and every caller has to be ready for that. The handler stays the provider's
// property and must not be deleted.
ICoercionHandler* AEScalarFnMetadataFactory::GetCoercionHandler() const
{
    DSIExtCustomBehaviorProvider* behaviours = m_context ? m_context->GetCustomBehaviorProvider() : nullptr;
    return behaviours ? behaviours->GetCoercionHandler() : nullptr;
}

// Needs a context, unlike the handler lookup, which copes without one.
uint64_t AEScalarFnMetadataFactory::GetCatalogNameLength() const
{
    TAVRO_ASSERT(m_context);
    const Support::AttributeData* value = m_context->GetProperty(DSI::DSI_CONN_MAX_CATALOG_NAME_LEN);
    const uint16_t length = value ? value->GetUInt16Value() : 0;
    // ODBC reports 0 when there is no limit or it isn't known, so 0 is no usable length and is
    // replaced by 128, like a property that isn't there.
    return (0 == length) ? DEFAULT_CATALOG_NAME_LENGTH : length;
}

bool AEScalarFnMetadataFactory::IsPowerExponentDouble() const
{
    TAVRO_ASSERT(m_context);
    static const tavro_wstring yes(L"Y");
    const Support::AttributeData* value = m_context->GetProperty(DSIEXT_ENGINE_POWER_DOUBLE_EXPONENT);
    const tavro_wstring* text = value ? value->GetWStringValue() : nullptr;
    // A missing property, one without a text value and any text but "Y", in either case, all mean
    // an INTEGER exponent.
    return text && text->IsEqual(yes, false);
}

// Finds the one type in which two text arguments are treated. Just the type code is returned; the
// callers combine it with each argument's own length. INSERT and LOCATE use it.
int16_t AEScalarFnMetadataFactory::CoerceStringOperands(AEValueExpr* in_left, AEValueExpr* in_right)
{
    SqlTypeMetadata* left = OwnMetadata(in_left);
    SqlTypeMetadata* right = OwnMetadata(in_right);
    if (ICoercionHandler* handler = GetCoercionHandler())
    {
        const TypeHolder coerced =
            handler->CoerceOtherType(left, right, in_left->GetColumnSize(), in_right->GetColumnSize());
        // An empty answer means that the handler has no rule for this pair, not that the pair is
        // wrong, so the engine's table is asked next.
        if (!coerced.IsNull())
        {
            return coerced->GetSqlType();
        }
    }
    return AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN, left, right);
}

namespace {

// The column of a string result merged from two string arguments' columns.
AutoPtr<DSI::DSIColumnMetadata> CoercedColumn(SEOperatorID in_operator, ICoercionHandler* in_handler,
                                              const SqlTypeMetadata& in_result, AEValueExpr* in_left,
                                              AEValueExpr* in_right)
{
    // Three steps in a fixed order: the engine merges both columns, the data source may then
    // revise the merge, and the length is set last so that neither of them can change it.
    AutoPtr<DSI::DSIColumnMetadata> column(new DSI::DSIColumnMetadata());
    const DSI::DSIColumnMetadata& left = *in_left->GetColumnMetadata();
    const DSI::DSIColumnMetadata& right = *in_right->GetColumnMetadata();
    AEMetadataUtils::CoerceColumnMetadata(in_operator, in_result.GetSqlType(), false, left, right, *column);
    if (in_handler)
    {
        in_handler->CoerceOtherColumnMetadata(left, right, column.Get());
    }
    // The column must agree with the result's type in length, whatever the merged columns had.
    column->m_charOrBinaryLength = ColumnLength(in_result.GetLengthOrIntervalPrecision());
    return column;
}

// A CONCAT operand's length: a value that is no string counts by its display size.
uint64_t ConcatLength(AEValueExpr* in_argument)
{
    const uint64_t length = ArgLength(in_argument);
    const SqlTypeMetadata& type = *OwnMetadata(in_argument);
    if (type.IsCharacterOrBinaryType())
    {
        return length;
    }
    // A number's length isn't the width of its text, so the display size is used: ODBC counts 11
    // characters for an INTEGER, ten digits and a sign. A binary value is not treated this way and
    // keeps its own length.
    return type.GetDisplaySize(Support::tavro_number_cast_throw<uint32_t>(length, __func__, SOURCE_PATH, __LINE__));
}

} // namespace

// The result is as long as both operands together, in a type common to both. The data source is
// asked for that type first; otherwise one wide operand makes the whole result wide.
void AEScalarFnMetadataFactory::MakeNewMetadataConcat(AEValueList* in_arguments, TypeHolder& out_resultType,
                                                      ColumnHolder& out_columnMetadata,
                                                      ExpectedTypes& out_expectedArgMetadata)
{
    AEValueExpr* left = Argument(in_arguments, 0);
    AEValueExpr* right = Argument(in_arguments, 1);
    TAVRO_ASSERT(left && "lChild");
    TAVRO_ASSERT(right && "rChild");
    int16_t leftType = 0;
    int16_t rightType = 0;
    uint64_t unused = 0;
    // Just the types are wanted from these two calls; the lengths come from ConcatLength, which
    // also handles values that are no text. An unbound marker counts as narrow text here.
    GetTypeAndLength(left, leftType, unused);
    GetTypeAndLength(right, rightType, unused);
    const uint64_t leftLength = ConcatLength(left);
    const uint64_t rightLength = ConcatLength(right);

    ICoercionHandler* handler = GetCoercionHandler();
    int16_t sqlType = 0;
    TypeHolder coerced;
    if (handler)
    {
        // Asks with the operands' own metadata and column sizes, not with the lengths worked out
        // above.
        coerced = handler->CoerceOtherType(OwnMetadata(left), OwnMetadata(right), left->GetColumnSize(),
                                           right->GetColumnSize());
    }
    if (!coerced.IsNull())
    {
        sqlType = coerced->GetSqlType();
    }
    else
    {
        const Support::SqlDataTypeUtilities& utilities = GetSqlTypeUtilities();
        const bool isWide = utilities.IsWideCharacterType(leftType) || utilities.IsWideCharacterType(rightType);
        // VARCHAR with WVARCHAR gives WVARCHAR, so no character of the wide side is lost. Two
        // numbers, neither of them wide, give VARCHAR.
        sqlType = isWide ? SQL_WVARCHAR : SQL_VARCHAR;
    }
    // VARCHAR(10) and VARCHAR(20) give VARCHAR(30). Two operands of 2000000000 each stop at
    // 2147483647, which still fits the 32-bit column length set next.
    out_resultType = CreateStringMetadata(sqlType, CappedStringLength(leftLength, rightLength));
    out_columnMetadata = CoercedColumn(SE_OP_CONCAT, handler, *out_resultType, left, right);
    // Both operands are converted to the common type, but each keeps its own length.
    Expect(out_expectedArgMetadata, CreateStringMetadata(sqlType, leftLength));
    Expect(out_expectedArgMetadata, CreateStringMetadata(sqlType, rightLength));
}

void AEScalarFnMetadataFactory::MakeNewMetadataInsert(AEValueList* in_arguments, TypeHolder& out_resultType,
                                                      ColumnHolder& out_columnMetadata,
                                                      ExpectedTypes& out_expectedArgMetadata)
{
    // INSERT takes a text, a start, a count and a replacement. The first and fourth are the texts
    // that make up the result; the two numbers have no effect on its type.
    AEValueExpr* source = Argument(in_arguments, 0);
    AEValueExpr* replacement = Argument(in_arguments, 3);
    // The length assumes that nothing is removed, which is the longest case: 20 characters with 5
    // inserted are described as 25.
    const uint64_t sourceLength = ArgLength(source);
    const uint64_t replacementLength = ArgLength(replacement);
    const int16_t sqlType = CoerceStringOperands(source, replacement);
    // Capped as CONCAT is: an uncapped sum of two long strings fails the
    // 32-bit column size and refuses a valid statement.
    out_resultType = CreateStringMetadata(sqlType, CappedStringLength(sourceLength, replacementLength));
    out_columnMetadata = CoercedColumn(SE_OP_INSERT, GetCoercionHandler(), *out_resultType, source, replacement);
    // Four entries follow, in the order of the arguments; their position in the list is what ties
    // them to the call.
    Expect(out_expectedArgMetadata, CreateStringMetadata(sqlType, sourceLength));
    Expect(out_expectedArgMetadata, NewType(SQL_INTEGER));
    Expect(out_expectedArgMetadata, NewType(SQL_INTEGER));
    Expect(out_expectedArgMetadata, CreateStringMetadata(sqlType, replacementLength));
}

void AEScalarFnMetadataFactory::MakeNewMetadataLocate(AEValueList* in_arguments, TypeHolder& out_resultType,
                                                      ExpectedTypes& out_expectedArgMetadata)
{
    AEValueExpr* search = Argument(in_arguments, 0);
    AEValueExpr* source = Argument(in_arguments, 1);
    // Both texts are brought to one type so that the search compares like with like. The result is
    // an INTEGER whatever that type is.
    const int16_t sqlType = CoerceStringOperands(search, source);
    out_resultType = NewType(SQL_INTEGER);
    Expect(out_expectedArgMetadata, CreateStringMetadata(sqlType, ArgLength(search)));
    Expect(out_expectedArgMetadata, CreateStringMetadata(sqlType, ArgLength(source)));
    // The optional third argument is the start position. An entry added for the two-argument form
    // would describe an argument that doesn't exist.
    if (3 == CountArgs(in_arguments))
    {
        Expect(out_expectedArgMetadata, NewType(SQL_INTEGER));
    }
}

// Brings three texts to one type in two steps: the first two are merged, then that pair with the
// third. The column is merged from the first two alone.
void AEScalarFnMetadataFactory::MakeNewMetadataReplace(AEValueList* in_arguments, TypeHolder& out_resultType,
                                                       ColumnHolder& out_columnMetadata,
                                                       ExpectedTypes& out_expectedArgMetadata)
{
    AEValueExpr* arguments[3] = {Argument(in_arguments, 0), Argument(in_arguments, 1), Argument(in_arguments, 2)};
    SqlTypeMetadata* types[3] = {OwnMetadata(arguments[0]), OwnMetadata(arguments[1]), OwnMetadata(arguments[2])};
    int16_t sqlTypes[3] = {};
    uint64_t lengths[3] = {};
    for (size_t position = 0; position < 3; ++position)
    {
        // Types and lengths by the marker rules, while the metadata array above keeps each node's
        // own; the lookups below use some of both.
        GetTypeAndLength(arguments[position], sqlTypes[position], lengths[position]);
    }
    DSI::DSIColumnMetadata& left = *arguments[0]->GetColumnMetadata();
    DSI::DSIColumnMetadata& right = *arguments[1]->GetColumnMetadata();
    ColumnHolder column(new DSI::DSIColumnMetadata());
    // Kept separately because the later lookup takes bare type codes, which no longer say whether
    // the pair was unsigned.
    const bool isPairUnsigned = types[0]->IsUnsigned() && types[1]->IsUnsigned();
    ICoercionHandler* handler = GetCoercionHandler();
    TypeHolder pair;
    if (handler)
    {
        pair =
            handler->CoerceOtherType(types[0], types[1], arguments[0]->GetColumnSize(), arguments[1]->GetColumnSize());
    }
    int16_t sqlType = 0;
    if (!pair.IsNull())
    {
        // The handler can be used without a test, as the pair exists just when a handler made it.
        // The merge has to come first, because its length is passed as the pair's size in the next
        // question.
        handler->CoerceOtherColumnMetadata(left, right, column.Get());
        const TypeHolder all =
            handler->CoerceOtherType(pair.Get(), types[2], column->m_charOrBinaryLength, arguments[2]->GetColumnSize());
        // The handler may know the pair and still have no rule for pair and third text; the
        // engine's table then settles that second step.
        sqlType = !all.IsNull() ? all->GetSqlType()
                                : AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN, pair->GetSqlType(), isPairUnsigned,
                                                                  sqlTypes[2], types[2]->IsUnsigned());
    }
    else
    {
        // Without an answer for the first two, the engine's table is used for both steps, so the
        // two sets of rules aren't mixed in this branch.
        const int16_t pairType = AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN, types[0], types[1]);
        AEMetadataUtils::CoerceColumnMetadata(SE_OP_COMPARISON, pairType, false, left, right, *column);
        sqlType = AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN, pairType, isPairUnsigned, sqlTypes[2],
                                                  types[2]->IsUnsigned());
    }
    // One long argument is enough for the longest result. Lengths of 100, 5 and 20 give 4096,
    // while 100, 5 and 5000 give 2147483647, because a short search text may occur many times.
    const bool isShort = (lengths[0] <= SHORT_REPEAT_LENGTH) && (lengths[1] <= SHORT_REPEAT_LENGTH) &&
                         (lengths[2] <= SHORT_REPEAT_LENGTH);
    const bool isWide = GetSqlTypeUtilities().IsWideCharacterType(sqlType);
    // The common type is reduced to narrow or wide; with the lengths chosen here the type becomes
    // VARCHAR in the short case and LONGVARCHAR in the long one, or their wide forms.
    out_resultType =
        CreateStringMetadata(isWide ? SQL_WCHAR : SQL_CHAR, isShort ? SHORT_REPEAT_LENGTH : MAX_STRING_LENGTH);
    // Set after the merge, which left a length of its own in the column, and before the column is
    // moved to the caller.
    column->m_charOrBinaryLength = ColumnLength(out_resultType->GetLengthOrIntervalPrecision());
    out_columnMetadata = std::move(column);
    for (size_t position = 0; position < 3; ++position)
    {
        // The arguments keep their own lengths in the common type; the large length belongs to the
        // result alone.
        Expect(out_expectedArgMetadata, CreateStringMetadata(sqlType, lengths[position]));
    }
}

void AEScalarFnMetadataFactory::MakeNewMetadataExtract(AEValueList* in_arguments, TypeHolder& out_resultType,
                                                       ExpectedTypes& out_expectedArgMetadata)
{
    static const tavro_wstring secondField(L"SECOND");
    // The field has to be a literal, since the result's type depends on its text and must be known
    // before the statement runs.
    const bool isSecond = RequiredLiteral(Argument(in_arguments, 0)).GetLiteralValue().IsEqual(secondField, false);
    // Seconds may have a fraction, so they come back as NUMERIC with a scale; the other fields are
    // whole numbers.
    out_resultType = NewType(isSecond ? SQL_NUMERIC : SQL_INTEGER);
    Expect(out_expectedArgMetadata, CreateStringMetadata(SQL_CHAR, DEFAULT_STRING_LENGTH));
    AEValueExpr* source = Argument(in_arguments, 1);
    const SqlTypeMetadata& type = *OwnMetadata(source);
    // Filled in by the branches below and applied at the end for SECOND alone.
    int16_t precision = 0;
    int16_t scale = 0;
    if (type.IsIntervalType())
    {
        // An interval is passed as it is, while the other accepted sources are brought to a
        // timestamp.
        Expect(out_expectedArgMetadata, AEUtils::CloneMetadata(&type));
        // For other fields the INTEGER needs nothing more. An interval without seconds has no
        // fraction digits to copy, so its NUMERIC stays as it was made.
        if (!isSecond || !IsIntervalWithSeconds(type.GetSqlType()))
        {
            return;
        }
        // In INTERVAL SECOND the seconds are the leading field and can go beyond 59, so its
        // leading precision counts: 4 with 6 fraction digits gives NUMERIC(10,6). In the other
        // intervals seconds are at most two digits, which gives NUMERIC(8,6).
        const int16_t leading = (SQL_INTERVAL_SECOND == type.GetSqlType())
                                    ? Support::tavro_number_cast_throw<int16_t>(type.GetLengthOrIntervalPrecision(),
                                                                                __func__, SOURCE_PATH, __LINE__)
                                    : int16_t(2);
        precision = int16_t(leading + type.GetPrecision());
        scale = type.GetPrecision();
    }
    else if (type.IsDatetimeType())
    {
        // Both the older ODBC code and the current one for a timestamp have to be recognised.
        const bool isTimestamp = (SQL_TIMESTAMP == type.GetSqlType()) || (SQL_TYPE_TIMESTAMP == type.GetSqlType());
        // A timestamp keeps its own type. A DATE or TIME is expected as a timestamp with the same
        // number of fraction digits, so nothing is cut on the way.
        Expect(out_expectedArgMetadata, isTimestamp ? AEUtils::CloneMetadata(&type)
                                                    : NewTypeWithPrecision(SQL_TYPE_TIMESTAMP, type.GetPrecision()));
        // Two digits for the whole seconds and the rest for the fraction: TIMESTAMP(3) gives
        // NUMERIC(5,3), enough for 59.123.
        precision = int16_t(type.GetPrecision() + 2);
        scale = type.GetPrecision();
    }
    else if (type.IsAnyCharacterType())
    {
        // The content of a text column isn't known yet, so nine digits are assumed and SECOND
        // becomes NUMERIC(11,9).
        int16_t digits = MAX_FRACTION_DIGITS;
        if (isSecond && IsLiteral(source))
        {
            // A literal can be looked at now: '10:20:30.25' has two digits after its point, so the
            // result is NUMERIC(4,2) and the argument a timestamp with precision 2.
            digits = FractionDigits(DigitsAfterPoint(source->GetAsLiteral()->GetLiteralValue(), false));
        }
        Expect(out_expectedArgMetadata, NewTypeWithPrecision(SQL_TYPE_TIMESTAMP, digits));
        precision = int16_t(digits + 2);
        scale = digits;
    }
    else
    {
        // Numbers, BIT and other types have no date or time fields. The type name already stored
        // in the expected list is freed by the entry function.
        SETHROW(SE_ERR_INCOMP_ARG_TYPE_FOR_SCALAR_FN, GetSqlTypeUtilities().GetStringForSqlType(type.GetSqlType()),
                tavro_wstring(L"2"), SE_EXTRACT_STR.Get());
    }
    if (isSecond)
    {
        out_resultType->SetPrecision(precision);
        out_resultType->SetScale(scale);
    }
}

void AEScalarFnMetadataFactory::MakeNewMetadataTimestampAdd(AEValueList* in_arguments, TypeHolder& out_resultType,
                                                            ExpectedTypes& out_expectedArgMetadata)
{
    // The interval must be a literal, because it decides the precision of the result.
    const tavro_wstring& keyword = RequiredLiteral(Argument(in_arguments, 0)).GetLiteralValue();
    if (!ValidateIntervalType(keyword))
    {
        SETHROW(SE_ERR_INVALID_FIRST_ARG_FOR_TSADD);
    }
    AEValueExpr* timestamp = Argument(in_arguments, 2);
    // The starting point is the precision of the timestamp's own type; a literal can correct it
    // below.
    int16_t digits = GetOperandMetadata(timestamp)->GetPrecision();
    int16_t precision = MAX_FRACTION_DIGITS;
    // Fractions of a second are added in units that may need every digit, so for them the result
    // keeps nine, however few the timestamp has. Adding larger units creates no new digits, so
    // there the timestamp's count is enough.
    if (!keyword.IsEqual(SE_SCALAR_INTERVAL_FRACTION.Get(), false))
    {
        if (HasDirectLiteralChild(timestamp))
        {
            // Called for its check: a literal that is no timestamp is refused here, before digits
            // are counted in its text. The value isn't needed.
            GetTimestampLiteralValue(timestamp);
            const tavro_wstring& text = DirectLiteral(timestamp)->GetLiteralValue();
            if (text.Find(DecimalPoint()) >= 0)
            {
                // '2020-01-01 10:00:00.25' gives 2. The last point is used, so points earlier in
                // the text don't count. A literal without any point keeps the precision of its
                // type.
                digits = FractionDigits(DigitsAfterPoint(text, true));
            }
        }
        precision = digits;
    }
    // Result and argument may differ: with the fraction interval a timestamp of three digits is
    // expected with 3 and returned with 9.
    out_resultType = NewTypeWithPrecision(SQL_TYPE_TIMESTAMP, precision);
    Expect(out_expectedArgMetadata, CreateStringMetadata(SQL_CHAR, DEFAULT_STRING_LENGTH));
    // The number of intervals to add; a 64-bit integer leaves room for counts in very small units.
    Expect(out_expectedArgMetadata, NewType(SQL_BIGINT));
    Expect(out_expectedArgMetadata, NewTypeWithPrecision(SQL_TYPE_TIMESTAMP, digits));
}

void AEScalarFnMetadataFactory::MakeNewMetadataTimestampDiff(AEValueList* in_arguments, TypeHolder& out_resultType,
                                                             ExpectedTypes& out_expectedArgMetadata)
{
    if (!ValidateIntervalType(RequiredLiteral(Argument(in_arguments, 0)).GetLiteralValue()))
    {
        SETHROW(SE_ERR_INVALID_FIRST_ARG_FOR_TSDIFF);
    }
    // A difference counted in fractions of a second soon exceeds 32 bits, hence BIGINT for all
    // intervals.
    out_resultType = NewType(SQL_BIGINT);
    Expect(out_expectedArgMetadata, CreateStringMetadata(SQL_CHAR, DEFAULT_STRING_LENGTH));
    // Both timestamps are taken with all nine digits, so that neither is shortened before the
    // difference is formed.
    Expect(out_expectedArgMetadata, NewTypeWithPrecision(SQL_TYPE_TIMESTAMP, MAX_FRACTION_DIGITS));
    Expect(out_expectedArgMetadata, NewTypeWithPrecision(SQL_TYPE_TIMESTAMP, MAX_FRACTION_DIGITS));
}

// Both operands are converted to the type of the result. That type comes from the data source if
// it has a rule for the pair, otherwise from the engine's table with a precision and scale worked
// out here.
void AEScalarFnMetadataFactory::MakeNewMetadataMod(AEValueList* in_arguments, TypeHolder& out_resultType,
                                                   ExpectedTypes& out_expectedArgMetadata)
{
    AEValueExpr* dividend = Argument(in_arguments, 0);
    AEValueExpr* divisor = Argument(in_arguments, 1);
    // With two markers there's nothing to go by, so BIGINT is chosen for all three. With one
    // marker its metadata takes part below like that of any other operand.
    if (AEUtils::IsDynamicParameter(dividend) && AEUtils::IsDynamicParameter(divisor))
    {
        out_resultType = NewType(SQL_BIGINT);
        ExpectTwice(out_expectedArgMetadata, *out_resultType);
        return;
    }
    // Differs from CreateNumericMetadata in that a parameter isn't forced to DOUBLE; its own
    // numeric type is used. Non-numeric operands such as text still become DOUBLE.
    const auto numericOf = [](AEValueExpr* in_argument) {
        const SqlTypeMetadata* metadata = GetOperandMetadata(in_argument);
        return AEUtils::IsTypeNumeric(metadata) ? AEUtils::CloneMetadata(metadata) : NewType(SQL_DOUBLE);
    };
    const TypeHolder left = numericOf(dividend);
    const TypeHolder right = numericOf(divisor);
    if (ICoercionHandler* handler = GetCoercionHandler())
    {
        // The handler expects column sizes, which are derived from the cleaned-up numeric types
        // rather than from the arguments. The function's name is spelled out because __func__
        // inside a lambda names the lambda's call operator.
        const auto sizeOf = [](const SqlTypeMetadata& in_type) {
            return in_type.GetColumnSize(Support::tavro_number_cast_throw<uint32_t>(
                in_type.GetLengthOrIntervalPrecision(), "MakeNewMetadataMod", SOURCE_PATH, __LINE__));
        };
        out_resultType = handler->CoerceOtherType(left.Get(), right.Get(), sizeOf(*left), sizeOf(*right));
    }
    if (out_resultType.IsNull())
    {
        const int16_t sqlType = AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN, left.Get(), right.Get());
        // Unsigned just when both operands are; one signed operand may make the remainder
        // negative.
        out_resultType = NewType(sqlType, left->IsUnsigned() && right->IsUnsigned());
        if (out_resultType->IsExactNumericType())
        {
            // DECIMAL and NUMERIC need both numbers set, as a new type doesn't know them. They
            // follow the rule for a UNION of the two types, and both are computed from the
            // operands, not from each other.
            const int16_t precisions[2] = {left->GetPrecision(), right->GetPrecision()};
            const int16_t scales[2] = {left->GetScale(), right->GetScale()};
            out_resultType->SetPrecision(
                AEMetadataUtils::CalcPrecision(SE_OP_UNION, precisions[0], precisions[1], scales[0], scales[1]));
            out_resultType->SetScale(
                AEMetadataUtils::CalcScale(SE_OP_UNION, precisions[0], precisions[1], scales[0], scales[1]));
        }
    }
    ExpectTwice(out_expectedArgMetadata, *out_resultType);
}

void AEScalarFnMetadataFactory::MakeNewMetadataIfNull(AEValueList* in_arguments, TypeHolder& out_resultType,
                                                      ColumnHolder& out_columnMetadata,
                                                      ExpectedTypes& out_expectedArgMetadata)
{
    // IFNULL(a, b) means COALESCE(a, b) and is typed as it is: by the common
    // type of both values, a NULL left out. The first value's type alone
    // would cut a fractional fallback and refuse a negative or large one.
    AEValueExpr* values[2] = {Argument(in_arguments, 0), Argument(in_arguments, 1)};
    std::vector<DSI::IColumn*> typed;
    for (AEValueExpr* value : values)
    {
        // NULL has no type of its own worth considering: IFNULL(NULL, 1.5) takes the type of 1.5.
        // Markers do stay in the list, unlike in GREATEST and LEAST.
        if (AE_NT_VX_NULL != value->GetNodeType())
        {
            typed.push_back(value);
        }
    }
    ICoercionHandler* handler = GetCoercionHandler();
    // Tested just when neither value is a literal NULL, and true when exactly one of the two is
    // text.
    const bool mixesTextAndOther = (2 == typed.size()) && (OwnMetadata(values[0])->IsAnyCharacterType() !=
                                                            OwnMetadata(values[1])->IsAnyCharacterType());
    if (mixesTextAndOther)
    {
        // A value and a text have no common type in a UNION, but the server
        // answers either as text, as its COALESCE does.
        const size_t text = OwnMetadata(values[0])->IsAnyCharacterType() ? 0 : 1;
        AEValueExpr* other = values[1 - text];
        out_resultType = AEUtils::CloneMetadata(OwnMetadata(values[text]));
        // The text type is widened if the other value needs more room: VARCHAR(5) with a column
        // size of 10 gives length 10, while VARCHAR(40) keeps 40.
        out_resultType->SetLengthOrIntervalPrecision(
            std::max<uint64_t>(out_resultType->GetLengthOrIntervalPrecision(), other->GetColumnSize()));
    }
    else if ((2 == typed.size()) && handler)
    {
        AEMetadataUtils::CoerceMetadataForUnion(*handler, typed, out_resultType, out_columnMetadata);
        // The merged column may carry the name of one of the values, but the result of a function
        // is an expression without a name.
        out_columnMetadata->m_unnamed = true;
    }
    else
    {
        // Reached with both values NULL, with one of them NULL, or with two values and no handler.
        // The sole typed value, or the first of two, then decides; with two NULLs it is the
        // metadata of the first. The cast back is valid because the list was filled from these
        // same nodes.
        AEValueExpr* only = typed.empty() ? values[0] : static_cast<AEValueExpr*>(typed.front());
        out_resultType = AEUtils::CloneMetadata(OwnMetadata(only));
    }
    // Both arguments are converted to the result's type, so either can be returned without a
    // further conversion.
    ExpectTwice(out_expectedArgMetadata, *out_resultType);
}

void AEScalarFnMetadataFactory::MakeNewMetadataExtreme(AEValueList* in_arguments, TypeHolder& out_resultType,
                                                       ColumnHolder& out_columnMetadata,
                                                       ExpectedTypes& out_expectedArgMetadata)
{
    // GREATEST and LEAST compare their values in the type they all widen to,
    // as a CASE over them would; a NULL or a marker takes that type. By the
    // engine's own rules text has no order in common with other values; a
    // data source's rules may widen them to text, as its COALESCE does.
    const size_t count = CountArgs(in_arguments);
    std::vector<DSI::IColumn*> typed;
    for (size_t position = 0; position < count; ++position)
    {
        AEValueExpr* value = Argument(in_arguments, position);
        // Markers are left out as well as NULLs, because the type of the other values is what
        // gives them theirs.
        if ((AE_NT_VX_NULL != value->GetNodeType()) && !AEUtils::IsDynamicParameter(value))
        {
            typed.push_back(value);
        }
    }
    if (typed.empty())
    {
        // When all arguments are NULLs or markers, the first one's own type is taken, and the
        // column stays null.
        out_resultType = AEUtils::CloneMetadata(OwnMetadata(Argument(in_arguments, 0)));
    }
    else
    {
        ICoercionHandler* handler = GetCoercionHandler();
        DSI::IColumn* first = typed.front();
        // The first typed value sets the kind that the others are compared with, so each value is
        // tested against it and not against its neighbour.
        const bool isText = first->GetMetadata()->IsAnyCharacterType();
        for (DSI::IColumn* value : typed)
        {
            // Reads from left to right: values of the same kind pass at once; for a mix of text
            // and other values a handler must exist and know a common type. Its answer is tested
            // and dropped, since the real merge happens below.
            if ((value->GetMetadata()->IsAnyCharacterType() != isText) &&
                ((nullptr == handler) || handler->CoerceUnionType(first->GetMetadata(), value->GetMetadata(),
                                                                  first->GetColumnSize(), value->GetColumnSize())
                                             .IsNull()))
            {
                // The message lists all the typed values, not just the pair that failed; for an
                // INTEGER and a VARCHAR it reads "(INTEGER, VARCHAR)".
                SETHROW(SE_ERR_INCOMP_COLUMN_TYPES, TypeListOf(typed));
            }
        }
        // Stands in when the data source has no handler, so one call serves both cases. It has to
        // live until that call returns.
        DSIExtCoercionHandler engineRules;
        AEMetadataUtils::CoerceMetadataForUnion(handler ? *handler : engineRules, typed, out_resultType,
                                                out_columnMetadata);
    }
    // These functions take any number of arguments from two up, so the number of entries follows
    // the call. Each gets its own clone, as each is freed separately.
    for (size_t position = 0; position < count; ++position)
    {
        Expect(out_expectedArgMetadata, AEUtils::CloneMetadata(out_resultType.Get()));
    }
}

// Asks the data source about the written type first. If it has no answer, the name is looked up
// and the engine's conversion rules alone apply; if it has one, those rules still run for the
// argument types, and the data source's type then replaces their result.
void AEScalarFnMetadataFactory::MakeNewMetadataCast(SEScalarFnID in_functionId, AEValueList* in_arguments,
                                                    TypeHolder& out_resultType, ColumnHolder& out_columnMetadata,
                                                    ExpectedTypes& out_expectedArgMetadata)
{
    const tavro_wstring& typeName = LiteralText(in_arguments, 1);
    TypeHolder dialectType;
    ICoercionHandler* handler = GetCoercionHandler();
    if (handler)
    {
        // The numbers written after the type name, in order: for DECIMAL(10, 2) the list is 10 and
        // 2, for a bare name it is empty. Each must be a literal.
        std::vector<uint32_t> attributes;
        for (size_t position = 2; position < CountArgs(in_arguments); ++position)
        {
            attributes.push_back(
                Support::NumberConverter::ConvertWStringToUInt32(LiteralText(in_arguments, position), true));
        }
        dialectType = handler->CoerceCastType(typeName, attributes);
    }
    if (dialectType.IsNull())
    {
        // The handler didn't accept the name with its numbers, so the name alone is resolved, with
        // the rules that belong to CAST or to CONVERT.
        const int16_t sqlType = GetConversionTargetType(in_functionId, typeName);
        MakeConversionMetadata(sqlType, in_arguments, out_resultType, out_columnMetadata, out_expectedArgMetadata);
        return;
    }
    // The value is converted as to the engine's type of that code; the
    // result is described as the data source types it.
    MakeConversionMetadata(dialectType->GetSqlType(), in_arguments, out_resultType, out_columnMetadata,
                           out_expectedArgMetadata);
    // Done after the conversion metadata is complete, as that step sets the result itself and
    // would overwrite this one.
    out_resultType = std::move(dialectType);
    // The value is converted to that type too, not to a length written.
    TAVRO_ASSERT(!out_expectedArgMetadata.empty());
    const TypeHolder replaced(out_expectedArgMetadata.front());
    out_expectedArgMetadata.front() = AEUtils::CloneMetadata(out_resultType.Get()).Detach();
    // Keeps the column in step with the replaced result, whose length may differ from the one
    // written or inherited. Nothing to do when no column was made.
    if (!out_columnMetadata.IsNull() && out_resultType->IsCharacterOrBinaryType())
    {
        out_columnMetadata->m_charOrBinaryLength = Support::tavro_number_cast_throw<uint32_t>(
            out_resultType->GetLengthOrIntervalPrecision(), "MakeNewMetadataCast", SOURCE_PATH, __LINE__);
    }
}

// Returns a type code or throws; 0 stands for "not found" in every lookup here and never leaves
// the function.
int16_t AEScalarFnMetadataFactory::GetConversionTargetType(SEScalarFnID in_functionId,
                                                           const tavro_wstring& in_typeName) const
{
    if (SE_FN_CONVERT == in_functionId)
    {
        // CONVERT names its target by the ODBC names alone.
        const int16_t sqlType = SETypeNameMaps::TypeNameToSQLType(in_typeName);
        // No further source is tried for CONVERT: a name that just the data source knows is
        // refused at this point.
        if (0 == sqlType)
        {
            SETHROW(SE_ERR_INVALID_SECOND_ARG_FOR_CONVERT);
        }
        return sqlType;
    }
    // The data source's own names first, as it types a CAST.
    ICoercionHandler* handler = GetCoercionHandler();
    // Asked with the name alone, without numbers; without a handler the empty holder leads
    // straight on to the next source.
    const TypeHolder dialectType = handler ? handler->CoerceCastType(in_typeName, {}) : TypeHolder();
    int16_t sqlType = dialectType.IsNull() ? int16_t(0) : dialectType->GetSqlType();
    // The first source that knows the name wins, so the order matters where two of them read a
    // name differently: handler, context, SQL-92 names, then ODBC names.
    if ((0 == sqlType) && m_context)
    {
        sqlType = m_context->GetSqlTypeForTypeName(in_typeName);
    }
    // The standard's names go before the ODBC ones, as CAST belongs to standard SQL; the ODBC
    // names come last, so that they work in a CAST too.
    if (0 == sqlType)
    {
        sqlType = SETypeNameMaps::SQL92TypeNameToSQLType(in_typeName);
    }
    if (0 == sqlType)
    {
        sqlType = SETypeNameMaps::TypeNameToSQLType(in_typeName);
    }
    if (0 == sqlType)
    {
        // No source knows the name; the error quotes it as written.
        SETHROW(SE_ERR_INVALID_SQL_TYPE_SPECIFIED, in_typeName);
    }
    return sqlType;
}

} // namespace SQLEngine
} // namespace Tavro
