/*
 * Checks the arguments of a built-in scalar function call and throws when they do not fit;
 * returning normally is the only sign of success. The function id indexes a constant table whose
 * row gives the argument count and the form of check. The count is tested first, then either a
 * method of the function's own runs or ValidateFromCheck works through the row: argument kinds,
 * then literal values, then the function's domain. An argument fits a kind when the custom
 * behavior provider supports converting its type to one of that kind's target types.
 */
#include "SQLEngine/AEBuilder/Value/AEScalarFnMetadataFactory.h"

#include "../../AETree/AETypeUtilities.h"
#include "AEScalarFnTables.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtSupportedConversions.h"
#include "SQLEngine/SESqlEngineException.h"

#include <sqlext.h>

#include <string>

namespace Tavro {
namespace SQLEngine {

using Support::SqlTypeMetadata;
using Support::tavro_wstring;

// How a function's arguments are checked beyond its row's kinds and reads.
enum AECheckForm : uint8_t
{
    // No arguments at all.
    AE_CHECK_NO_ARGS,
    // The row alone: count, kinds, literal reads, domain.
    AE_CHECK_ROW,
    // As a row, the count error naming the function as written.
    AE_CHECK_ROW_NAMED_AS_WRITTEN,
    // As a row, after the interval keyword of argument 1.
    AE_CHECK_ROW_TSADD,
    // Checked like the form above; it is a separate value so that a bad keyword raises the error
    // meant for TIMESTAMPDIFF.
    AE_CHECK_ROW_TSDIFF,
    // As a row, but the literals are read only when every argument is one.
    AE_CHECK_ROW_ALL_LITERALS,
    // An interval source is accepted as well as a datetime one, which a single kind in a row
    // cannot express.
    AE_CHECK_EXTRACT,
    // The kind of the exponent depends on a setting, so it cannot stand in a constant row.
    AE_CHECK_POWER,
    // The two arguments are checked against each other and not against a fixed kind.
    AE_CHECK_IFNULL,
    // Used by CONVERT and CAST, where argument 2 is a type name that decides which conversion is
    // checked.
    AE_CHECK_CONVERSION,
    // Two values or more, of any kinds their metadata can order.
    AE_CHECK_TWO_OR_MORE
};

// How an argument is read when it is a literal. Double and integer reads pass a value to the
// domain check, while a timestamp read passes none. The value for no read has to stay first,
// because reads left out of a table row are zero.
enum AELiteralRead : uint8_t
{
    AE_READ_NONE,
    AE_READ_DOUBLE,
    AE_READ_INTEGER,
    AE_READ_TIMESTAMP
};

// The domain check handed the literal values read.
enum AEDomainCheck : uint8_t
{
    AE_DOMAIN_NONE,
    AE_DOMAIN_ACOS,
    AE_DOMAIN_ASIN,
    // Needs both arguments, so its row uses the form that reads literals only when all of them are
    // literals.
    AE_DOMAIN_ATAN2,
    AE_DOMAIN_COT,
    AE_DOMAIN_LOG,
    AE_DOMAIN_LOG10,
    AE_DOMAIN_SQRT,
    // On argument 2, the divisor.
    AE_DOMAIN_MOD
};

// The width of the arrays in a row and of the value buffers; INSERT, with four arguments, fills
// it.
constexpr size_t AE_MAX_CHECKED_ARGS = 4;
// A position without a kind check.
constexpr uint8_t AE_NO_KIND = 0xFF;

// One function's row in the check table. Kinds left out of a row are zero, which is not
// AE_NO_KIND, so loops over the arrays must stop at m_count and not at the array size.
struct AEScalarFnCheck
{
    // Must equal the row's index, since lookup goes by index and does not compare this field.
    SEScalarFnID m_id;
    AECheckForm m_form;
    // The exact number of arguments for the row forms, but only the minimum for
    // AE_CHECK_TWO_OR_MORE. Conversions have their own limits in ValidateMetadata.
    uint8_t m_count;
    // The function a kind error names: LOWER and UPPER report as LCASE and UCASE.
    SEScalarFnID m_reportedAs;
    // An SEFnArgType for each argument, or AE_NO_KIND where the argument is checked in some other
    // way.
    uint8_t m_kinds[AE_MAX_CHECKED_ARGS];
    AELiteralRead m_reads[AE_MAX_CHECKED_ARGS];
    // Runs on values read from literals, so a row with a domain also needs a read for the argument
    // the check looks at.
    AEDomainCheck m_domain;
};

namespace {

const char* const SOURCE_PATH = "AEBuilder/Value/AEScalarFnArgValidators";

// Short names keep a table row on one line. This one marks the interval keyword of TIMESTAMPADD
// and TIMESTAMPDIFF, which is checked by its text and not by its type.
constexpr uint8_t NK = AE_NO_KIND;
constexpr uint8_t STR = SE_FN_ARG_CHARACTER_STRING;
constexpr uint8_t EXA = SE_FN_ARG_EXACT_NUMERIC;
constexpr uint8_t APX = SE_FN_ARG_APPROXIMATE_NUMERIC;
constexpr uint8_t INT = SE_FN_ARG_INTEGER;
constexpr uint8_t DAT = SE_FN_ARG_DATE;
constexpr uint8_t TIM = SE_FN_ARG_TIME;
constexpr uint8_t DTM = SE_FN_ARG_DATETIME;
constexpr uint8_t POS = SE_FN_ARG_COUNT_OR_POSITION;
// Holds the place of an argument that is not read: {R_, RI} for REPEAT skips the string and reads
// the count.
constexpr AELiteralRead R_ = AE_READ_NONE;
constexpr AELiteralRead RD = AE_READ_DOUBLE;
constexpr AELiteralRead RI = AE_READ_INTEGER;
constexpr AELiteralRead RT = AE_READ_TIMESTAMP;
constexpr AECheckForm NO_ARGS = AE_CHECK_NO_ARGS;
constexpr AECheckForm ROW = AE_CHECK_ROW;
constexpr AECheckForm AS_WRITTEN = AE_CHECK_ROW_NAMED_AS_WRITTEN;
constexpr AEDomainCheck NONE = AE_DOMAIN_NONE;

// One row per function, in the order of the functions' ids.
// clang-format off
constexpr AEScalarFnCheck FUNCTION_CHECKS[] = {
    {SE_FN_ASCII,              ROW,                       1, SE_FN_ASCII,              {STR},           {},              NONE},
    {SE_FN_CHAR,               ROW,                       1, SE_FN_CHAR,               {INT},           {RI},            NONE},
    {SE_FN_CONCAT,             ROW,                       2, SE_FN_CONCAT,             {STR, STR},      {},              NONE},
    {SE_FN_INSERT,             ROW,                       4, SE_FN_INSERT,             {STR, POS, POS, STR}, {},         NONE},
    {SE_FN_LCASE,              AS_WRITTEN,                1, SE_FN_LCASE,              {STR},           {},              NONE},
    {SE_FN_LEFT,               ROW,                       2, SE_FN_LEFT,               {STR, POS},      {},              NONE},
    {SE_FN_LENGTH,             ROW,                       1, SE_FN_LENGTH,             {STR},           {},              NONE},
    {SE_FN_LOCATE2,            ROW,                       2, SE_FN_LOCATE2,            {STR, STR},      {},              NONE},
    {SE_FN_LOCATE3,            ROW,                       3, SE_FN_LOCATE3,            {STR, STR, POS}, {},              NONE},
    {SE_FN_LTRIM,              ROW,                       1, SE_FN_LTRIM,              {STR},           {},              NONE},
    {SE_FN_REPEAT,             ROW,                       2, SE_FN_REPEAT,             {STR, INT},      {R_, RI},        NONE},
    {SE_FN_REPLACE,            ROW,                       3, SE_FN_REPLACE,            {STR, STR, STR}, {},              NONE},
    {SE_FN_RIGHT,              ROW,                       2, SE_FN_RIGHT,              {STR, POS},      {},              NONE},
    {SE_FN_RTRIM,              ROW,                       1, SE_FN_RTRIM,              {STR},           {},              NONE},
    {SE_FN_SOUNDEX,            ROW,                       1, SE_FN_SOUNDEX,            {STR},           {},              NONE},
    {SE_FN_SPACE,              ROW,                       1, SE_FN_SPACE,              {POS},           {RI},            NONE},
    {SE_FN_SUBSTRING3,         ROW,                       3, SE_FN_SUBSTRING3,         {STR, POS, POS}, {},              NONE},
    {SE_FN_SUBSTRING2,         ROW,                       2, SE_FN_SUBSTRING2,         {STR, POS},      {},              NONE},
    {SE_FN_UCASE,              AS_WRITTEN,                1, SE_FN_UCASE,              {STR},           {},              NONE},
    {SE_FN_CURDATE,            NO_ARGS,                   0, SE_FN_CURDATE,            {},              {},              NONE},
    {SE_FN_CURTIME,            NO_ARGS,                   0, SE_FN_CURTIME,            {},              {},              NONE},
    {SE_FN_CURRENT_DATE,       NO_ARGS,                   0, SE_FN_CURRENT_DATE,       {},              {},              NONE},
    {SE_FN_CURRENT_TIME,       NO_ARGS,                   0, SE_FN_CURRENT_TIME,       {},              {},              NONE},
    {SE_FN_CURRENT_TIME1,      ROW,                       1, SE_FN_CURRENT_TIME1,      {POS},           {RI},            NONE},
    {SE_FN_CURRENT_TIMESTAMP,  NO_ARGS,                   0, SE_FN_CURRENT_TIMESTAMP,  {},              {},              NONE},
    {SE_FN_CURRENT_TIMESTAMP1, ROW,                       1, SE_FN_CURRENT_TIMESTAMP1, {POS},           {RI},            NONE},
    {SE_FN_DAYNAME,            ROW,                       1, SE_FN_DAYNAME,            {DAT},           {RT},            NONE},
    {SE_FN_DAYOFMONTH,         ROW,                       1, SE_FN_DAYOFMONTH,         {DAT},           {RT},            NONE},
    {SE_FN_DAYOFWEEK,          ROW,                       1, SE_FN_DAYOFWEEK,          {DAT},           {RT},            NONE},
    {SE_FN_DAYOFYEAR,          ROW,                       1, SE_FN_DAYOFYEAR,          {DAT},           {RT},            NONE},
    {SE_FN_EXTRACT,            AE_CHECK_EXTRACT,          2, SE_FN_EXTRACT,            {},              {},              NONE},
    {SE_FN_HOUR,               ROW,                       1, SE_FN_HOUR,               {TIM},           {RT},            NONE},
    {SE_FN_MINUTE,             ROW,                       1, SE_FN_MINUTE,             {TIM},           {RT},            NONE},
    {SE_FN_MONTH,              ROW,                       1, SE_FN_MONTH,              {DAT},           {},              NONE},
    {SE_FN_MONTHNAME,          ROW,                       1, SE_FN_MONTHNAME,          {DAT},           {},              NONE},
    {SE_FN_NOW,                NO_ARGS,                   0, SE_FN_NOW,                {},              {},              NONE},
    {SE_FN_QUARTER,            ROW,                       1, SE_FN_QUARTER,            {DAT},           {},              NONE},
    {SE_FN_SECOND,             ROW,                       1, SE_FN_SECOND,             {TIM},           {RT},            NONE},
    {SE_FN_TIMESTAMPADD,       AE_CHECK_ROW_TSADD,        3, SE_FN_TIMESTAMPADD,       {NK, INT, DTM},  {R_, RI, RT},    NONE},
    {SE_FN_TIMESTAMPDIFF,      AE_CHECK_ROW_TSDIFF,       3, SE_FN_TIMESTAMPDIFF,      {NK, DTM, DTM},  {R_, RT, RT},    NONE},
    {SE_FN_WEEK,               ROW,                       1, SE_FN_WEEK,               {DAT},           {RT},            NONE},
    {SE_FN_WEEK_ISO,           ROW,                       1, SE_FN_WEEK_ISO,           {DAT},           {RT},            NONE},
    {SE_FN_YEAR,               ROW,                       1, SE_FN_YEAR,               {DAT},           {},              NONE},
    {SE_FN_ABS,                ROW,                       1, SE_FN_ABS,                {EXA},           {RD},            NONE},
    {SE_FN_ACOS,               ROW,                       1, SE_FN_ACOS,               {APX},           {RD},            AE_DOMAIN_ACOS},
    {SE_FN_ASIN,               ROW,                       1, SE_FN_ASIN,               {APX},           {RD},            AE_DOMAIN_ASIN},
    {SE_FN_ATAN,               ROW,                       1, SE_FN_ATAN,               {APX},           {RD},            NONE},
    {SE_FN_ATAN2,              AE_CHECK_ROW_ALL_LITERALS, 2, SE_FN_ATAN2,              {APX, APX},      {RD, RD},        AE_DOMAIN_ATAN2},
    {SE_FN_CEILING,            ROW,                       1, SE_FN_CEILING,            {EXA},           {RD},            NONE},
    {SE_FN_COS,                ROW,                       1, SE_FN_COS,                {APX},           {RD},            NONE},
    {SE_FN_COT,                ROW,                       1, SE_FN_COT,                {APX},           {RD},            AE_DOMAIN_COT},
    {SE_FN_DEGREES,            ROW,                       1, SE_FN_DEGREES,            {EXA},           {RD},            NONE},
    {SE_FN_EXP,                ROW,                       1, SE_FN_EXP,                {APX},           {RD},            NONE},
    {SE_FN_FLOOR,              ROW,                       1, SE_FN_FLOOR,              {EXA},           {RD},            NONE},
    {SE_FN_LOG,                ROW,                       1, SE_FN_LOG,                {APX},           {RD},            AE_DOMAIN_LOG},
    {SE_FN_LOG10,              ROW,                       1, SE_FN_LOG10,              {APX},           {RD},            AE_DOMAIN_LOG10},
    {SE_FN_MOD,                ROW,                       2, SE_FN_MOD,                {EXA, EXA},      {RD, RD},        AE_DOMAIN_MOD},
    {SE_FN_PI,                 NO_ARGS,                   0, SE_FN_PI,                 {},              {},              NONE},
    {SE_FN_POWER,              AE_CHECK_POWER,            2, SE_FN_POWER,              {},              {},              NONE},
    {SE_FN_RADIANS,            ROW,                       1, SE_FN_RADIANS,            {EXA},           {RD},            NONE},
    {SE_FN_RAND0,              NO_ARGS,                   0, SE_FN_RAND0,              {},              {},              NONE},
    {SE_FN_RAND1,              ROW,                       1, SE_FN_RAND1,              {INT},           {RI},            NONE},
    {SE_FN_ROUND,              ROW,                       2, SE_FN_ROUND,              {EXA, INT},      {RD, RI},        NONE},
    {SE_FN_SIGN,               ROW,                       1, SE_FN_SIGN,               {EXA},           {RD},            NONE},
    {SE_FN_SIN,                ROW,                       1, SE_FN_SIN,                {APX},           {RD},            NONE},
    {SE_FN_SQRT,               ROW,                       1, SE_FN_SQRT,               {APX},           {RD},            AE_DOMAIN_SQRT},
    {SE_FN_TAN,                ROW,                       1, SE_FN_TAN,                {APX},           {RD},            NONE},
    {SE_FN_TRUNCATE,           ROW,                       2, SE_FN_TRUNCATE,           {EXA, INT},      {RD, RI},        NONE},
    {SE_FN_DATABASE,           NO_ARGS,                   0, SE_FN_DATABASE,           {},              {},              NONE},
    {SE_FN_IFNULL,             AE_CHECK_IFNULL,           2, SE_FN_IFNULL,             {},              {},              NONE},
    {SE_FN_NULL,               NO_ARGS,                   0, SE_FN_NULL,               {},              {},              NONE},
    {SE_FN_USER,               NO_ARGS,                   0, SE_FN_USER,               {},              {},              NONE},
    {SE_FN_CONVERT,            AE_CHECK_CONVERSION,       2, SE_FN_CONVERT,            {},              {},              NONE},
    {SE_FN_CAST,               AE_CHECK_CONVERSION,       2, SE_FN_CAST,               {},              {},              NONE},
    {SE_FN_LOWER,              AS_WRITTEN,                1, SE_FN_LCASE,              {STR},           {},              NONE},
    {SE_FN_UPPER,              AS_WRITTEN,                1, SE_FN_UCASE,              {STR},           {},              NONE},
    {SE_FN_GREATEST,           AE_CHECK_TWO_OR_MORE,      2, SE_FN_GREATEST,           {},              {},              NONE},
    {SE_FN_LEAST,              AE_CHECK_TWO_OR_MORE,      2, SE_FN_LEAST,              {},              {},              NONE},
};
// clang-format on

constexpr size_t CHECK_COUNT = sizeof(FUNCTION_CHECKS) / sizeof(FUNCTION_CHECKS[0]);
// A new function id without a row stops the build here; otherwise its lookup would run past the
// end of the table.
static_assert(CHECK_COUNT == size_t(SE_FN_NOT_BUILT_IN), "one check per built-in function");

// The size test alone would accept two swapped rows, and each of those functions would then get
// the other's checks.
static_assert(IsIndexedByFunctionId(FUNCTION_CHECKS), "the checks are indexed by function id");

// The target SQL types of each kind, in the order they are tried.
struct AEKindTargets
{
    // Points into one of the constant arrays below and owns nothing.
    const int16_t* m_types;
    size_t m_count;
};

// clang-format off
constexpr int16_t CHARACTER_TARGETS[] = {SQL_CHAR, SQL_VARCHAR, SQL_LONGVARCHAR, SQL_WCHAR, SQL_WVARCHAR,
                                         SQL_WLONGVARCHAR};
// These are types to convert to, not the only types accepted: an SQL_INTEGER argument passes when
// its conversion to SQL_NUMERIC or SQL_DECIMAL is supported.
constexpr int16_t EXACT_TARGETS[] = {SQL_NUMERIC, SQL_DECIMAL};
constexpr int16_t APPROXIMATE_TARGETS[] = {SQL_FLOAT, SQL_REAL};
constexpr int16_t INTEGER_TARGETS[] = {SQL_INTEGER, SQL_TINYINT, SQL_SMALLINT, SQL_BIGINT};
// Character types are targets too, so a source that converts to SQL_CHAR is accepted even when it
// has no conversion to a date type. Whether a literal's text is a date is left to the literal
// read.
constexpr int16_t DATE_TARGETS[] = {SQL_TYPE_DATE, SQL_TYPE_TIMESTAMP, SQL_DATE, SQL_TIMESTAMP,
                                    SQL_CHAR, SQL_VARCHAR, SQL_WCHAR, SQL_WVARCHAR};
// As for dates, a timestamp or character target is enough, with the time types tried first.
constexpr int16_t TIME_TARGETS[] = {SQL_TYPE_TIME, SQL_TYPE_TIMESTAMP, SQL_TIME, SQL_TIMESTAMP,
                                    SQL_CHAR, SQL_VARCHAR, SQL_WCHAR, SQL_WVARCHAR};
// Covers date, time and timestamp, for arguments that may be any of them, but holds no interval
// type; ValidateExtract lets those pass before it uses this kind.
constexpr int16_t DATETIME_TARGETS[] = {SQL_TYPE_TIMESTAMP, SQL_TYPE_TIME, SQL_TYPE_DATE, SQL_TIMESTAMP, SQL_TIME,
                                        SQL_DATE, SQL_CHAR, SQL_VARCHAR, SQL_WCHAR, SQL_WVARCHAR};
constexpr int16_t INTERVAL_TARGETS[] = {
    SQL_INTERVAL_DAY, SQL_INTERVAL_DAY_TO_HOUR, SQL_INTERVAL_DAY_TO_MINUTE, SQL_INTERVAL_DAY_TO_SECOND,
    SQL_INTERVAL_HOUR, SQL_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_HOUR_TO_SECOND, SQL_INTERVAL_MINUTE,
    SQL_INTERVAL_MINUTE_TO_SECOND, SQL_INTERVAL_MONTH, SQL_INTERVAL_SECOND, SQL_INTERVAL_YEAR,
    SQL_INTERVAL_YEAR_TO_MONTH, SQL_CHAR, SQL_VARCHAR, SQL_WCHAR, SQL_WVARCHAR};
constexpr int16_t POSITION_TARGETS[] = {SQL_NUMERIC, SQL_TINYINT, SQL_SMALLINT, SQL_INTEGER};
// clang-format on

template <size_t N>
constexpr AEKindTargets Targets(const int16_t (&in_types)[N])
{
    // The count is taken from the array's type, so adding a target to a list needs no second edit.
    return AEKindTargets{in_types, N};
}

// By SEFnArgType; the last kind (any) has no targets and passes at once.
constexpr AEKindTargets KIND_TARGETS[] = {
    Targets(CHARACTER_TARGETS), Targets(EXACT_TARGETS),    Targets(APPROXIMATE_TARGETS),
    Targets(INTEGER_TARGETS),   Targets(DATE_TARGETS),     Targets(TIME_TARGETS),
    Targets(DATETIME_TARGETS),  Targets(INTERVAL_TARGETS), Targets(POSITION_TARGETS)};
// The kinds below SE_FN_ARG_ANY are used as indexes into this array, so each needs its entry, in
// enum order.
static_assert(sizeof(KIND_TARGETS) / sizeof(KIND_TARGETS[0]) == size_t(SE_FN_ARG_ANY), "targets of every kind");

// The literal an argument of the literal positions (a keyword, a type name)
// must be.
const tavro_wstring& RequiredLiteralText(AEValueExpr* in_argument)
{
    // The text is needed while the statement is being checked, so a column or a computed value
    // cannot stand here.
    if (AE_NT_VX_LITERAL != in_argument->GetNodeType())
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    // The reference is to text held by the literal and is good only as long as the argument lives.
    return in_argument->GetAsLiteral()->GetLiteralValue();
}

// Picks the name for a count error. LCASE, UCASE, LOWER and UPPER appear as the user typed them,
// others under the name of their id. LOWER with two arguments is thus reported as written, though
// its type error says LCASE.
const tavro_wstring& CountName(const AEScalarFnCheck& in_check, const tavro_wstring& in_name)
{
    return (AE_CHECK_ROW_NAMED_AS_WRITTEN == in_check.m_form) ? in_name : GetScalarFnSqlName(in_check.m_id);
}

tavro_wstring PositionText(uint16_t in_position)
{
    // Expects the position counted from 1, as it is shown to the user.
    return tavro_wstring(std::to_string(in_position));
}

// The name of the function in its argument-type error. EXTRACT has no entry
// of its own in the function names, and a user's bad source must not turn
// into an internal error.
tavro_wstring ReportedName(SEScalarFnID in_functionId)
{
    return (SE_FN_EXTRACT == in_functionId) ? SE_EXTRACT_STR.Get() : SEGetStringForScalarFn(in_functionId);
}

// Reads the argument when it is a literal (or the negation of one); false
// when there is nothing to read.
bool ReadLiteral(AELiteralRead in_read, AEValueExpr* in_argument, double& out_value)
{
    // A column or other computed argument ends here, and since nothing was read, its domain is not
    // checked.
    if ((AE_READ_NONE == in_read) || !HasDirectLiteralChild(in_argument))
    {
        return false;
    }
    switch (in_read)
    {
    case AE_READ_DOUBLE:
        out_value = GetDoubleLiteralValue(in_argument);
        return true;
    case AE_READ_INTEGER:
        out_value = GetIntegerLiteralValue(in_argument);
        return true;
    default:
        // The value is dropped and false is returned, so the call matters only for an error it may
        // raise on the text.
        GetTimestampLiteralValue(in_argument);
        return false;
    }
}

void CheckDomain(AEDomainCheck in_domain, const double (&in_values)[AE_MAX_CHECKED_ARGS],
                 const bool (&in_isRead)[AE_MAX_CHECKED_ARGS])
{
    using Factory = AEScalarFnMetadataFactory;
    // The check runs only if the argument it depends on was read: the second for MOD, the first
    // for the others. MOD(x, 0) is therefore checked although x is a column. ATAN2 can rely on the
    // first flag because its form reads both literals or neither.
    if ((AE_DOMAIN_NONE == in_domain) || !in_isRead[(AE_DOMAIN_MOD == in_domain) ? 1 : 0])
    {
        return;
    }
    switch (in_domain)
    {
    case AE_DOMAIN_ACOS:
        return Factory::ValidateACosArgs(in_values[0]);
    case AE_DOMAIN_ASIN:
        return Factory::ValidateASinArgs(in_values[0]);
    case AE_DOMAIN_ATAN2:
        return Factory::ValidateATan2Args(in_values[0], in_values[1]);
    case AE_DOMAIN_COT:
        return Factory::ValidateCotArgs(in_values[0]);
    case AE_DOMAIN_LOG:
        return Factory::ValidateLogArgs(in_values[0]);
    case AE_DOMAIN_LOG10:
        return Factory::ValidateLog10Args(in_values[0]);
    case AE_DOMAIN_SQRT:
        return Factory::ValidateSqrtArgs(in_values[0]);
    case AE_DOMAIN_MOD:
        // Only the divisor is passed on; the dividend does not matter here.
        return Factory::ValidateModArgs(in_values[1]);
    default:
        // Reached only by a domain value that has no case above, which is an internal mistake and
        // not a user error.
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
}

bool AreAllLiterals(AEValueList* in_arguments)
{
    // An empty list would count as all literals, but the argument count has been checked before
    // this is called.
    for (size_t position = 0; position < CountArgs(in_arguments); ++position)
    {
        if (!HasDirectLiteralChild(Argument(in_arguments, position)))
        {
            return false;
        }
    }
    return true;
}

} // namespace

void AEScalarFnMetadataFactory::ValidateMetadata(DSIExtDataEngineContext* in_context, const tavro_wstring& in_name,
                                                 SEScalarFnID in_functionId, AEValueList* in_arguments)
{
    // The factory is a temporary that holds the context for this one check.
    AEScalarFnMetadataFactory(in_context).ValidateMetadata(in_name, in_functionId, in_arguments);
}

void AEScalarFnMetadataFactory::ValidateMetadata(const tavro_wstring& in_name, SEScalarFnID in_functionId,
                                                 AEValueList* in_arguments)
{
    // The id becomes an array index below, so both ends are tested. SE_FN_NOT_BUILT_IN equals the
    // table size and is refused here with the name the user wrote.
    if ((in_functionId < 0) || (size_t(in_functionId) >= CHECK_COUNT))
    {
        SETHROW(SE_ERR_INVALID_SCALAR_FN_NAME, in_name);
    }
    const AEScalarFnCheck& check = FUNCTION_CHECKS[in_functionId];
    const tavro_wstring& countName = CountName(check, in_name);
    // The count is settled before anything else because the later checks fetch arguments by fixed
    // position without testing that they exist.
    if (AE_CHECK_CONVERSION == check.m_form)
    {
        CheckMinNumArgs(in_arguments, 2, countName);
        // CONVERT and CAST may carry up to two arguments after the type name; these are counted
        // here but not looked at by ValidateCast.
        CheckMaxNumArgs(in_arguments, 4, countName);
    }
    else if (AE_CHECK_TWO_OR_MORE == check.m_form)
    {
        // There is a lower limit only, so GREATEST with ten arguments passes.
        CheckMinNumArgs(in_arguments, check.m_count, countName);
    }
    else
    {
        CheckNumArgs(in_arguments, check.m_count, countName);
    }
    switch (check.m_form)
    {
    case AE_CHECK_NO_ARGS:
    case AE_CHECK_TWO_OR_MORE:
        return;
    case AE_CHECK_EXTRACT:
        return ValidateExtract(in_arguments);
    case AE_CHECK_POWER:
        return ValidatePower(in_arguments);
    case AE_CHECK_IFNULL:
        return ValidateIfNull(in_arguments);
    case AE_CHECK_CONVERSION:
        return ValidateCast(in_functionId, in_arguments);
    // The forms left are the ones driven by the table row: plain, named as written, all literals,
    // and the two with an interval keyword.
    default:
        return ValidateFromCheck(check, in_arguments);
    }
}

void AEScalarFnMetadataFactory::ValidateFromCheck(const AEScalarFnCheck& in_check, AEValueList* in_arguments)
{
    // The kind check skips the keyword's position in these two rows, so without this step argument
    // 1 would go unchecked.
    if ((AE_CHECK_ROW_TSADD == in_check.m_form) || (AE_CHECK_ROW_TSDIFF == in_check.m_form))
    {
        if (!ValidateIntervalType(RequiredLiteralText(Argument(in_arguments, 0))))
        {
            // The two functions differ only in the error they raise for an unknown keyword.
            SETHROW((AE_CHECK_ROW_TSADD == in_check.m_form) ? SE_ERR_INVALID_FIRST_ARG_FOR_TSADD
                                                            : SE_ERR_INVALID_FIRST_ARG_FOR_TSDIFF);
        }
    }
    // Types come before values, so a literal is read as a number or a timestamp only after its
    // type has been accepted.
    ValidateKinds(in_check, in_arguments);
    // With ATAN2(x, 0) and a column x, the pair cannot be judged yet, so neither literal is read.
    if ((AE_CHECK_ROW_ALL_LITERALS == in_check.m_form) && !AreAllLiterals(in_arguments))
    {
        return;
    }
    // Both arrays start zeroed, so a position that is not read has a defined value and counts as
    // unread.
    double values[AE_MAX_CHECKED_ARGS] = {};
    bool isRead[AE_MAX_CHECKED_ARGS] = {};
    for (size_t position = 0; position < in_check.m_count; ++position)
    {
        // Reading is not tied to a domain: ABS has a read but no domain, and a literal that cannot
        // be read as a double can still be reported.
        isRead[position] = ReadLiteral(in_check.m_reads[position], Argument(in_arguments, position), values[position]);
    }
    CheckDomain(in_check.m_domain, values, isRead);
}

void AEScalarFnMetadataFactory::ValidateKinds(const AEScalarFnCheck& in_check, AEValueList* in_arguments)
{
    for (size_t position = 0; position < in_check.m_count; ++position)
    {
        const uint8_t kind = in_check.m_kinds[position];
        if (AE_NO_KIND != kind)
        {
            const int16_t sqlType = GetOperandMetadata(Argument(in_arguments, position))->GetSqlType();
            // Errors count arguments from 1, so index 0 is reported as 1. The reported id may
            // differ from the function called: UPPER is named as UCASE.
            ValidateArgumentType(in_check.m_reportedAs, sqlType, SEFnArgType(kind), uint16_t(position + 1));
        }
    }
}

void AEScalarFnMetadataFactory::ValidateExtract(AEValueList* in_arguments)
{
    // Argument 1 gets no check here; only the source at index 1 does.
    AEValueExpr* source = Argument(in_arguments, 1);
    SqlTypeMetadata* type = source->GetMetadata();
    TAVRO_ASSERT(type);
    // Intervals have to leave early because the datetime kind lists no interval target and could
    // refuse them.
    if (type->IsIntervalType())
    {
        return;
    }
    // The source is EXTRACT's argument 2 as the user wrote it, the position
    // the result metadata's own refusal names too.
    ValidateArgumentType(SE_FN_EXTRACT, type->GetSqlType(), SE_FN_ARG_DATETIME, 2);
    // Reached only for a source of an accepted type; the value read is not used further.
    if (HasDirectLiteralChild(source))
    {
        GetTimestampLiteralValue(source);
    }
}

void AEScalarFnMetadataFactory::ValidatePower(AEValueList* in_arguments)
{
    AEValueExpr* base = Argument(in_arguments, 0);
    AEValueExpr* exponent = Argument(in_arguments, 1);
    // Read once and used twice: the kind demanded of the exponent and the way its literal is read
    // must agree.
    const bool isDouble = IsPowerExponentDouble();
    ValidateArgumentType(SE_FN_POWER, GetOperandMetadata(base)->GetSqlType(), SE_FN_ARG_EXACT_NUMERIC, 1);
    ValidateArgumentType(SE_FN_POWER, GetOperandMetadata(exponent)->GetSqlType(),
                         isDouble ? SE_FN_ARG_APPROXIMATE_NUMERIC : SE_FN_ARG_INTEGER, 2);
    // Whether a power is defined depends on base and exponent together, so POWER(x, 2) with a
    // column x stops after the type checks.
    if (!HasDirectLiteralChild(base) || !HasDirectLiteralChild(exponent))
    {
        return;
    }
    const double baseValue = GetDoubleLiteralValue(base);
    if (isDouble)
    {
        ValidatePowerArgs<double>(baseValue, GetDoubleLiteralValue(exponent));
    }
    else
    {
        // The template argument follows the same setting, so an integer exponent is checked as an
        // int and not widened to double.
        ValidatePowerArgs<int>(baseValue, GetIntegerLiteralValue(exponent));
    }
}

void AEScalarFnMetadataFactory::ValidateIfNull(AEValueList* in_arguments)
{
    const SqlTypeMetadata* first = Argument(in_arguments, 0)->GetMetadata();
    const SqlTypeMetadata* second = Argument(in_arguments, 1)->GetMetadata();
    TAVRO_ASSERT(first && "meta1");
    TAVRO_ASSERT(second && "meta2");
    // The question runs one way, from the first argument's type to the second's. On refusal the
    // error names the type and position of the second argument.
    if (!IsSupportedConversion(first->GetSqlType(), second->GetSqlType()))
    {
        SETHROW(SE_ERR_INCOMP_ARG_TYPE_FOR_SCALAR_FN, GetSqlTypeUtilities().GetStringForSqlType(second->GetSqlType()),
                PositionText(2), SEGetStringForScalarFn(SE_FN_IFNULL));
    }
}

void AEScalarFnMetadataFactory::ValidateCast(SEScalarFnID in_functionId, AEValueList* in_arguments)
{
    const tavro_wstring& typeName = RequiredLiteralText(Argument(in_arguments, 1));
    // The type name is resolved per function, as the id goes along with it. This comes before the
    // source is looked at, so an error over the name is raised first.
    const int16_t target = GetConversionTargetType(in_functionId, typeName);
    const SqlTypeMetadata* source = GetOperandMetadata(Argument(in_arguments, 0));
    if (!IsSupportedConversion(source->GetSqlType(), target))
    {
        // CONVERT and CAST have separate messages, but both show the source's type name and the
        // target as the user wrote it.
        SETHROW((SE_FN_CONVERT == in_functionId) ? SE_ERR_CONVERT_CONV_NOT_SUPPORTED : SE_ERR_CAST_CONV_NOT_SUPPORTED,
                source->GetTypeName(), typeName);
    }
}

void AEScalarFnMetadataFactory::ValidateArgumentType(SEScalarFnID in_functionId, int16_t in_sqlType,
                                                     SEFnArgType in_kind, uint16_t in_position)
{
    // This kind sits just past the end of KIND_TARGETS, so it has to return before the lookup.
    if (SE_FN_ARG_ANY == in_kind)
    {
        return;
    }
    // Guards the index below; a larger value, AE_NO_KIND included, would read beyond the array.
    if (in_kind > SE_FN_ARG_ANY)
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    const AEKindTargets& targets = KIND_TARGETS[in_kind];
    for (size_t index = 0; index < targets.m_count; ++index)
    {
        // One supported conversion is enough. For an approximate argument SQL_FLOAT is tried
        // first, then SQL_REAL, and the error follows only when both are refused.
        if (IsSupportedConversion(in_sqlType, targets.m_types[index]))
        {
            return;
        }
    }
    SETHROW(SE_ERR_INCOMP_ARG_TYPE_FOR_SCALAR_FN, GetSqlTypeUtilities().GetStringForSqlType(in_sqlType),
            PositionText(in_position), ReportedName(in_functionId));
}

bool AEScalarFnMetadataFactory::IsSupportedConversion(int16_t in_sourceType, int16_t in_targetType) const
{
    TAVRO_ASSERT(m_context);
    DSIExtCustomBehaviorProvider* behaviours = m_context->GetCustomBehaviorProvider();
    TAVRO_ASSERT(behaviours);
    // The provider's conversion table decides, so the same call can pass with one provider and
    // fail with another.
    return behaviours->GetSupportedConversions()->IsSupportedConversion(in_sourceType, in_targetType);
}

void AEScalarFnMetadataFactory::ThrowDomainError(SEScalarFnID in_functionId)
{
    // The message carries the function's name but neither the argument's position nor its value.
    SETHROW(SE_ERR_SCALAR_FN_DOMAIN_ERROR, SEGetStringForScalarFn(in_functionId));
}

void AEScalarFnMetadataFactory::ThrowDivisionByZero()
{
    // Unlike the domain error, this one names no function.
    SETHROW(SE_ERR_DIVISION_BY_ZERO);
}

} // namespace SQLEngine
} // namespace Tavro
