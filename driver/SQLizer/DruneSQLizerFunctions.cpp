// The server dialect's scalar functions: forms of the server's own for the
// functions whose ODBC meaning its function of the same name lacks (LENGTH,
// MOD) or that it has under another name or shape (INSERT, TRUNCATE,
// DAYNAME, MONTHNAME, CURTIME, DATABASE and the SQL-92 lengths), CAST for
// CAST and CONVERT with the server's type names, CONCAT for the + of
// strings, emulations of ATAN2, LEFT, RIGHT and CHAR for servers without
// them, and TIMESTAMPADD and TIMESTAMPDIFF as interval arithmetic on newer
// servers and through the date functions on older ones.
#include "driver/SQLizer/DruneSQLizer.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/DataEngine/DruneLengthFunction.h"
#include "driver/SQLizer/SQLizerNodeClasses.h"

#include "SQLizerNarrowText.h"

#include "DSI/IParameterSource.h"
#include "SQLEngine/SEFunctionNames.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include <sqlext.h>
#include <strings.h>

namespace Tavro {
namespace Drune {

using namespace SQLEngine;
using ::Tavro::SQLizer::NarrowText;

namespace {

const char* const SQLIZER_SOURCE_PATH = "SQLizer/DruneSQLizer";

const char FRAC_SECOND[] = "'SQL_TSI_FRAC_SECOND'";
const char SECOND[] = "'SQL_TSI_SECOND'";
const char MINUTE[] = "'SQL_TSI_MINUTE'";
const char HOUR[] = "'SQL_TSI_HOUR'";
const char DAY[] = "'SQL_TSI_DAY'";
const char WEEK[] = "'SQL_TSI_WEEK'";
const char MONTH[] = "'SQL_TSI_MONTH'";
const char QUARTER[] = "'SQL_TSI_QUARTER'";
const char YEAR[] = "'SQL_TSI_YEAR'";

// The longest CHAR and VARCHAR the server declares.
const int32_t MAX_CHAR_LENGTH = 255;
const int32_t MAX_VARCHAR_LENGTH = 65535;

// The character type names of CONVERT and CAST and the server's name for
// each; names are compared exactly, so a lower-case name stays as written.
// Keyed by the UTF-8 text, so that building it before main needs no
// character conversion.
const std::map<std::string, std::string> DRUNE_CAST_CHAR_VARCHAR_MAP = {
    {"SQL_CHAR", "CHAR"},
    {"SQL_WCHAR", "CHAR"},
    {"CHARACTER", "CHAR"},
    {"NATIONAL CHARACTER", "CHAR"},
    {"NATIONAL CHAR", "CHAR"},
    {"NCHAR", "CHAR"},
    {"SQL_VARCHAR", "VARCHAR"},
    {"SQL_WVARCHAR", "VARCHAR"},
    {"CHARACTER VARYING", "VARCHAR"},
    {"CHAR VARYING", "VARCHAR"},
    {"NATIONAL CHARACTER VARYING", "VARCHAR"},
    {"NATIONAL CHAR VARYING", "VARCHAR"},
    {"NCHAR VARYING", "VARCHAR"},
};

// The server's name of each non-character CAST target; DECIMAL's precision
// and scale are added apart.
const std::map<int16_t, const char*> CAST_TYPE_NAMES = {
    {SQL_DECIMAL, "DECIMAL"},     {SQL_INTEGER, "INT"},        {SQL_SMALLINT, "SMALLINT"},
    {SQL_REAL, "FLOAT"},          {SQL_DOUBLE, "DOUBLE"},      {SQL_DATE, "DATE"},
    {SQL_TYPE_DATE, "DATE"},      {SQL_TIMESTAMP, "TIMESTAMP"}, {SQL_TYPE_TIMESTAMP, "TIMESTAMP"},
    {SQL_BIT, "BOOLEAN"},         {SQL_TINYINT, "TINYINT"},    {SQL_BIGINT, "BIGINT"},
    // ODBC's FLOAT is double precision; NUMERIC is the server's DECIMAL.
    {SQL_FLOAT, "DOUBLE"},        {SQL_NUMERIC, "DECIMAL"},
    // The server has one binary type, of any length.
    {SQL_BINARY, "BINARY"},       {SQL_VARBINARY, "BINARY"},   {SQL_LONGVARBINARY, "BINARY"},
};

// The server's form of a function, its arguments written where $1 to $4
// stand. Each form keeps the function's ODBC meaning: LENGTH leaves out
// trailing blanks, MOD's remainder has the dividend's sign (the server's
// PMOD is a modulo), TRUNCATE cuts towards zero; the names the server lacks
// are written through the functions it has.
struct FunctionForm
{
    SEScalarFnID m_id;
    const char* m_form;
};

const char CURRENT_TIME_FORM[] = "date_format(current_timestamp(), 'HH:mm:ss')";

const FunctionForm FUNCTION_FORMS[] = {
    {SE_FN_LENGTH, "length(rtrim($1))"},
    {SE_FN_MOD, "(($1) % ($2))"},
    {SE_FN_INSERT, "overlay($1 placing $4 from $2 for $3)"},
    // The server's own cut at a place keeps a DECIMAL exact; scaling by
    // POWER(10, n) would run in binary floating point (0.29 at two places
    // would give 0.28).
    {SE_FN_TRUNCATE, "(CASE WHEN ($1) < 0 THEN CEIL($1, $2) ELSE FLOOR($1, $2) END)"},
    {SE_FN_DAYNAME, "date_format($1, 'EEEE')"},
    {SE_FN_MONTHNAME, "date_format($1, 'MMMM')"},
    {SE_FN_CURTIME, CURRENT_TIME_FORM},
    {SE_FN_CURRENT_TIME, CURRENT_TIME_FORM},
    {SE_FN_CURRENT_TIME1, CURRENT_TIME_FORM},
    // The server's current_timestamp() takes no precision and gives
    // microseconds; the precision asked for is left out.
    {SE_FN_CURRENT_TIMESTAMP1, "current_timestamp()"},
    {SE_FN_DATABASE, "current_database()"},
};

const FunctionForm* FormOf(SEScalarFnID in_id)
{
    for (const FunctionForm& form : FUNCTION_FORMS)
    {
        if (form.m_id == in_id)
        {
            return &form;
        }
    }
    return nullptr;
}

[[noreturn]] void RaiseDruneError(const char* in_key, const std::vector<std::string>& in_parameters = {})
{
    std::vector<Support::tavro_wstring> parameters;
    for (const std::string& parameter : in_parameters)
    {
        parameters.emplace_back(parameter);
    }
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR, Support::tavro_wstring(in_key),
                                       parameters));
}

[[noreturn]] void RaiseUnsupportedInterval(const std::string& in_interval)
{
    RaiseDruneError("DruneUnsupportedTimestampInterval", {in_interval});
}

bool IsCharacterSqlType(int16_t in_type)
{
    return (SQL_CHAR == in_type) || (SQL_VARCHAR == in_type) || (SQL_WCHAR == in_type) || (SQL_WVARCHAR == in_type);
}

AELiteral* LiteralOrNull(AENode* in_node)
{
    return (AE_NT_VX_LITERAL == in_node->GetNodeType()) ? in_node->GetAsValueExpr()->GetAsLiteral() : nullptr;
}

size_t ArgumentCount(AEScalarFn* in_node)
{
    AEValueList* arguments = in_node->GetArguments();
    return (nullptr == arguments) ? 0 : arguments->GetChildCount();
}

// Both operands are typed as text or bytes, which the server joins with
// CONCAT and would otherwise add as numbers.
bool IsCharOrBinaryAddition(AEAdd* in_node)
{
    for (size_t index = 0; index < 2; ++index)
    {
        AEValueExpr* operand = in_node->GetChild(index)->GetAsValueExpr();
        Support::SqlTypeMetadata* type = (nullptr == operand) ? nullptr : operand->GetMetadata();
        if ((nullptr == type) || !type->IsCharacterOrBinaryType())
        {
            return false;
        }
    }
    return true;
}

} // namespace

const std::map<std::string, DruneSQLizer::LegacyInterval> DruneSQLizer::s_intervalMap =
    DruneSQLizer::InitializeIntervalMap();
const std::map<std::string, DruneSQLizer::MakeIntervalArgument> DruneSQLizer::s_intervalToMakeIntervalMap =
    DruneSQLizer::InitializeMakeIntervalMap();

std::map<std::string, DruneSQLizer::LegacyInterval> DruneSQLizer::InitializeIntervalMap()
{
    return {
        {FRAC_SECOND, {FRAC_SECOND, 1}}, {SECOND, {SECOND, 1}}, {MINUTE, {SECOND, 60}},
        {HOUR, {SECOND, 3600}},          {DAY, {DAY, 1}},       {WEEK, {DAY, 7}},
        {MONTH, {MONTH, 1}},             {QUARTER, {MONTH, 3}}, {YEAR, {MONTH, 12}},
    };
}

std::map<std::string, DruneSQLizer::MakeIntervalArgument> DruneSQLizer::InitializeMakeIntervalMap()
{
    // make_interval takes years, months, weeks, days, hours, minutes and
    // seconds. A fraction of a second counts nanoseconds, as ODBC does; the
    // factor is exact text, since the nearest float would be a millionth.
    return {
        {YEAR, {0, 1.0f, nullptr}},   {MONTH, {1, 1.0f, nullptr}},  {QUARTER, {1, 3.0f, nullptr}},
        {WEEK, {2, 1.0f, nullptr}},   {DAY, {3, 1.0f, nullptr}},    {HOUR, {4, 1.0f, nullptr}},
        {MINUTE, {5, 1.0f, nullptr}}, {SECOND, {6, 1.0f, nullptr}}, {FRAC_SECOND, {6, 1e-9f, "0.000000001"}},
    };
}

std::string DruneSQLizer::ArgumentText(AEScalarFn* in_node, size_t in_index)
{
    if (ArgumentCount(in_node) <= in_index)
    {
        SETHROW_INVALID_OPR_IN("DruneSQLizer::ArgumentText", SQLIZER_SOURCE_PATH);
    }
    return TextOf(in_node->GetArguments()->GetChild(in_index));
}

void DruneSQLizer::WriteForm(const char* in_form, const std::vector<std::string>& in_arguments,
                             std::string& io_out)
{
    for (const char* at = in_form; '\0' != *at; ++at)
    {
        const size_t index = static_cast<size_t>(at[1] - '1');
        if (('$' == *at) && ('1' <= at[1]) && ('4' >= at[1]))
        {
            if (index >= in_arguments.size())
            {
                SETHROW_INVALID_OPR_IN("DruneSQLizer::WriteForm", SQLIZER_SOURCE_PATH);
            }
            io_out += in_arguments[index];
            ++at;
            continue;
        }
        io_out += *at;
    }
}

std::vector<std::string> DruneSQLizer::ArgumentTexts(AEValueList* in_arguments)
{
    std::vector<std::string> texts;
    const size_t count = (nullptr == in_arguments) ? 0 : in_arguments->GetChildCount();
    for (size_t index = 0; index < count; ++index)
    {
        texts.push_back(TextOf(in_arguments->GetChild(index)));
    }
    return texts;
}

void DruneSQLizer::HandleScalarFn(AEScalarFn* in_node, std::string& io_out)
{
    io_out.clear();
    if (const FunctionForm* form = FormOf(in_node->GetScalarFnID()))
    {
        WriteForm(form->m_form, ArgumentTexts(in_node->GetArguments()), io_out);
        return;
    }
    switch (in_node->GetScalarFnID())
    {
    case SE_FN_CHAR:
        HandleChar(in_node, io_out);
        break;
    case SE_FN_LEFT:
        HandleLeft(in_node, io_out);
        break;
    case SE_FN_RIGHT:
        HandleRight(in_node, io_out);
        break;
    case SE_FN_EXTRACT:
        HandleExtract(in_node, io_out);
        break;
    case SE_FN_TIMESTAMPADD:
        HandleTimestampAdd(in_node, io_out);
        break;
    case SE_FN_TIMESTAMPDIFF:
        HandleTimestampDiff(in_node, io_out);
        break;
    case SE_FN_ATAN2:
        HandleAtan2(in_node, io_out);
        break;
    case SE_FN_CONVERT:
    case SE_FN_CAST:
        HandleCast(in_node, io_out);
        break;
    case SE_FN_GREATEST:
    case SE_FN_LEAST:
        // The server's own, which pass over NULLs as the engine's do.
        io_out = (SE_FN_GREATEST == in_node->GetScalarFnID()) ? "greatest(" : "least(";
        AppendTextOf(in_node->GetArguments(), io_out);
        io_out += ')';
        break;
    default:
        SQLizerBase::HandleScalarFn(in_node, io_out);
        break;
    }
}

void DruneSQLizer::HandleCustomScalarFn(AECustomScalarFn* in_node, std::string& io_out)
{
    // The data engine's own functions are the SQL-92 lengths, each with a
    // server form; any other would send broken text.
    io_out.clear();
    const char* form = DruneLengthFunctionForm(in_node->GetScalarFnName());
    if (nullptr == form)
    {
        DefaultHandle(in_node, io_out);
        return;
    }
    WriteForm(form, ArgumentTexts(in_node->GetArguments()), io_out);
}

void DruneSQLizer::HandleCast(AEScalarFn* in_node, std::string& io_out)
{
    Support::SqlTypeMetadata* result = in_node->GetMetadata();
    const int16_t sqlType = (nullptr == result) ? 0 : result->GetSqlType();
    const bool isCharacter = IsCharacterSqlType(sqlType);
    const auto named = CAST_TYPE_NAMES.find(sqlType);
    if (!isCharacter && (CAST_TYPE_NAMES.end() == named))
    {
        static const Support::SqlDataTypeUtilities utilities;
        RaiseDruneError("DruneUnsupportSQLType", {utilities.GetStringForSqlType(sqlType).GetAsUTF8()});
    }
    io_out = HQL_KEYWORD_CAST;
    io_out += '(';
    io_out += ArgumentText(in_node, 0);
    io_out += " AS ";
    if (isCharacter)
    {
        AppendCharacterCastType(in_node, io_out);
    }
    else
    {
        io_out += named->second;
        if (((SQL_DECIMAL == sqlType) || (SQL_NUMERIC == sqlType)) && (4 == GetSettings()->m_hiveVersionClass))
        {
            io_out += '(';
            io_out += std::to_string(result->GetPrecision());
            io_out += ',';
            io_out += std::to_string(result->GetScale());
            io_out += ')';
        }
    }
    io_out += ')';
}

void DruneSQLizer::AppendCharacterCastType(AEScalarFn* in_node, std::string& io_out)
{
    const size_t count = ArgumentCount(in_node);
    if (count < 2)
    {
        RaiseDruneError("CastArgumentsWrongNumber", {std::to_string(count)});
    }
    AEValueList* arguments = in_node->GetArguments();
    AELiteral* typeName = LiteralOrNull(arguments->GetChild(1));
    if (nullptr == typeName)
    {
        RaiseDruneError("CastArgumentTypeMismatch");
    }
    const std::string written = NarrowText(typeName->GetLiteralValue());
    const auto mapped = DRUNE_CAST_CHAR_VARCHAR_MAP.find(written);
    const std::string& name = (DRUNE_CAST_CHAR_VARCHAR_MAP.end() == mapped) ? written : mapped->second;
    io_out += name;
    const bool isChar = (0 == strcasecmp(name.c_str(), "CHAR"));
    if (!isChar && (0 != strcasecmp(name.c_str(), "VARCHAR")))
    {
        return;
    }
    AELiteral* length = (3 == count) ? LiteralOrNull(arguments->GetChild(2)) : nullptr;
    if ((nullptr != length) && (PS_LT_UNSIGNED_INT == length->GetLiteralType()))
    {
        io_out += '(';
        io_out += NarrowText(length->GetLiteralValue());
        io_out += ')';
        return;
    }
    const DruneSettings& settings = *GetSettings();
    const int32_t defaultLength = settings.m_defaultStringColumnLength;
    const int32_t bound = isChar ? MAX_CHAR_LENGTH : MAX_VARCHAR_LENGTH;
    if (settings.m_isSpark22OrLater && (0 < defaultLength) && (defaultLength <= bound))
    {
        io_out += '(';
        io_out += std::to_string(defaultLength);
        io_out += ')';
    }
}

void DruneSQLizer::HandleAdd(AEAdd* in_node, std::string& io_out)
{
    // "||" is written as CONCAT whatever its operands are: as a sum the
    // server would add their numbers.
    if (in_node->IsConcatenation() || IsCharOrBinaryAddition(in_node))
    {
        HandleAddCharOrBinary(in_node, io_out);
        return;
    }
    SQLizerBase::HandleAdd(in_node, io_out);
}

void DruneSQLizer::HandleAddCharOrBinary(AEAdd* in_node, std::string& io_out)
{
    const std::string left = TextOf(in_node->GetChild(0));
    const std::string right = TextOf(in_node->GetChild(1));
    io_out += "CONCAT(";
    io_out += left;
    io_out += ", ";
    io_out += right;
    io_out += ')';
}

void DruneSQLizer::HandleAtan2(AEScalarFn* in_node, std::string& io_out)
{
    if (GetSettings()->m_isSupportsAtan2ScalarFuncNatively)
    {
        SQLizerBase::HandleAtan2(in_node, io_out);
        return;
    }
    const std::string a = ArgumentText(in_node, 0);
    const std::string b = ArgumentText(in_node, 1);
    const std::string quotient = "(ATAN(" + a + "/" + b + ")";
    io_out += "( CASE WHEN (" + b + " > 0) THEN " + quotient + ") ";
    io_out += "WHEN ((" + b + " < 0) and (" + a + " >= 0)) THEN " + quotient + " + pi()) ";
    io_out += "WHEN ((" + b + " < 0) and (" + a + " < 0)) THEN " + quotient + " - pi()) ";
    io_out += "WHEN ((" + b + " = 0) and (" + a + " > 0)) THEN (pi()/2) ";
    io_out += "WHEN ((" + b + " = 0) and (" + a + " < 0)) THEN (-pi()/2) ";
    io_out += "WHEN ((" + b + " = 0) and (" + a + " = 0)) THEN 0 ELSE NULL END)";
}

void DruneSQLizer::HandleLeft(AEScalarFn* in_node, std::string& io_out)
{
    if (GetSettings()->m_isSupportsLeftScalarFuncNatively)
    {
        SQLizerBase::HandleLeft(in_node, io_out);
        return;
    }
    const std::string a = ArgumentText(in_node, 0);
    const std::string b = ArgumentText(in_node, 1);
    io_out += "SUBSTRING(" + a + ", 1, " + b + ")";
}

void DruneSQLizer::HandleRight(AEScalarFn* in_node, std::string& io_out)
{
    if (GetSettings()->m_isSupportsRightScalarFuncNatively)
    {
        SQLizerBase::HandleRight(in_node, io_out);
        return;
    }
    const std::string a = ArgumentText(in_node, 0);
    const std::string b = ArgumentText(in_node, 1);
    // The server counts a start below 1 from the end of the string, so a
    // count longer than the string must still start at its first character.
    io_out += "SUBSTRING(" + a + ", GREATEST(CAST(LENGTH(" + a + ") - " + b + " + 1 AS INT), 1))";
}

void DruneSQLizer::HandleChar(AEScalarFn* in_node, std::string& io_out)
{
    if (GetSettings()->m_isSupportsCharScalarFuncNatively)
    {
        SQLizerBase::HandleChar(in_node, io_out);
        return;
    }
    io_out += "CAST(UNHEX(HEX(CAST(" + ArgumentText(in_node, 0) + " AS INT))) AS STRING)";
}

bool DruneSQLizer::IsSecondIntervalSupported() const
{
    const DruneSettings& settings = *GetSettings();
    return (1 < settings.m_sparkMajorVersion) ||
           ((1 == settings.m_sparkMajorVersion) && (4 < settings.m_sparkMinorVersion));
}

bool DruneSQLizer::IsMicrosecondCountSupported() const
{
    const DruneSettings& settings = *GetSettings();
    return (3 < settings.m_sparkMajorVersion) ||
           ((3 == settings.m_sparkMajorVersion) && (1 <= settings.m_sparkMinorVersion));
}

int16_t DruneSQLizer::WrittenSqlTypeOf(AEValueExpr* in_operand) const
{
    // A marker takes the type its place expects, but its value is written
    // in the type the application bound: a date bound there is written as
    // a DATE.
    if ((AE_NT_VX_PARAMETER == in_operand->GetNodeType()) && m_isInlineParameters && (nullptr != m_paramSources))
    {
        const size_t position = static_cast<size_t>(in_operand->GetAsParameter()->GetIndex());
        if ((0 < position) && (position <= m_paramSources->size()) && (nullptr != (*m_paramSources)[position - 1]) &&
            !(*m_paramSources)[position - 1]->IsNull())
        {
            return (*m_paramSources)[position - 1]->GetSqlType();
        }
    }
    Support::SqlTypeMetadata* type = in_operand->GetMetadata();
    return (nullptr == type) ? SQL_TYPE_TIMESTAMP : type->GetSqlType();
}

std::string DruneSQLizer::TimestampOperandText(AEScalarFn* in_node, size_t in_index)
{
    std::string text = ArgumentText(in_node, in_index);
    AEValueExpr* operand = in_node->GetArguments()->GetChild(in_index)->GetAsValueExpr();
    // A DATE plus an interval stays a DATE on the server; to_timestamp is
    // there from 2.2.
    const int16_t type = (nullptr == operand) ? SQL_TYPE_TIMESTAMP : WrittenSqlTypeOf(operand);
    if ((SQL_TYPE_TIMESTAMP != type) && (SQL_TIMESTAMP != type) && GetSettings()->m_isSpark22OrLater)
    {
        text = "to_timestamp(" + text + ")";
    }
    return text;
}

void DruneSQLizer::HandleTimestampAdd(AEScalarFn* in_node, std::string& io_out)
{
    std::string interval = ArgumentText(in_node, 0);
    Support::StrToUpper(interval);
    const std::string count = ArgumentText(in_node, 1);
    const std::string timestamp = TimestampOperandText(in_node, 2);
    const DruneSettings& settings = *GetSettings();
    // Server 3.0.0 itself lacks the seconds argument of make_interval.
    const bool isSecondBased = (SECOND == interval) || (FRAC_SECOND == interval);
    if (settings.m_isSpark3OrLater && !(isSecondBased && !settings.m_isSparkLaterThan300))
    {
        io_out += timestamp;
        io_out += " + ";
        GenerateMakeIntervalFunction(interval, count, io_out);
        return;
    }
    GenerateLegacyTimestampAdd(interval, count, timestamp, io_out);
}

void DruneSQLizer::GenerateMakeIntervalFunction(const std::string& in_interval, const std::string& in_count,
                                                std::string& io_out)
{
    const auto found = s_intervalToMakeIntervalMap.find(in_interval);
    if (s_intervalToMakeIntervalMap.end() == found)
    {
        RaiseUnsupportedInterval(in_interval);
    }
    io_out += "make_interval(";
    for (int32_t position = 0; position < found->second.m_position; ++position)
    {
        io_out += "0, ";
    }
    const MakeIntervalArgument& argument = found->second;
    if (nullptr != argument.m_exactMultiplier)
    {
        io_out += argument.m_exactMultiplier;
        io_out += " * ";
    }
    else if (1.0f != argument.m_multiplier)
    {
        io_out += Support::NumberConverter::ConvertDouble32ToString(argument.m_multiplier);
        io_out += " * ";
    }
    io_out += in_count;
    io_out += ')';
}

void DruneSQLizer::GenerateLegacyTimestampAdd(const std::string& in_interval, std::string in_count,
                                              const std::string& in_timestamp, std::string& io_out)
{
    const auto found = s_intervalMap.find(in_interval);
    if ((s_intervalMap.end() == found) || (FRAC_SECOND == found->second.m_base))
    {
        RaiseUnsupportedInterval(in_interval);
    }
    const std::string& base = found->second.m_base;
    size_t split = 11;
    if (SECOND == base)
    {
        if (!IsSecondIntervalSupported())
        {
            RaiseUnsupportedInterval(in_interval);
        }
        in_count = "CAST(" + in_count + " AS BIGINT)";
        split = 20;
    }
    if (1 != found->second.m_multiplier)
    {
        in_count = std::to_string(found->second.m_multiplier) + " * (" + in_count + ")";
    }
    io_out += "CAST(concat(";
    if (MONTH == base)
    {
        io_out += "add_months(" + in_timestamp + ", " + in_count + "), ";
    }
    else if (DAY == base)
    {
        io_out += "date_add(" + in_timestamp + ", " + in_count + "), ";
    }
    else
    {
        io_out += "from_unixtime(unix_timestamp(substring(" + in_timestamp + ", 1, " + std::to_string(split - 1) +
                  ")) + (" + in_count + ")), ";
    }
    io_out += "substring(" + in_timestamp + ", " + std::to_string(split) + ")) AS TIMESTAMP)";
}

void DruneSQLizer::HandleTimestampDiff(AEScalarFn* in_node, std::string& io_out)
{
    std::string interval = ArgumentText(in_node, 0);
    Support::StrToUpper(interval);
    const std::string start = ArgumentText(in_node, 1);
    const std::string end = ArgumentText(in_node, 2);
    if (IsMicrosecondCountSupported())
    {
        GenerateWholeIntervalsDiff(interval, start, end, io_out);
        return;
    }
    const bool isMonthBased = (YEAR == interval) || (QUARTER == interval) || (MONTH == interval);
    if (GetSettings()->m_isSpark2OrLater && isMonthBased)
    {
        GenerateMonthsBetween(interval, start, end, io_out);
        return;
    }
    GenerateLegacyTimestampDiff(interval, start, end, io_out);
}

void DruneSQLizer::GenerateMonthsBetween(const std::string& in_interval, const std::string& in_start,
                                         const std::string& in_end, std::string& io_out)
{
    io_out += "CAST((months_between(" + in_end + " ," + in_start + ")";
    if (YEAR == in_interval)
    {
        io_out += " / 12";
    }
    else if (QUARTER == in_interval)
    {
        io_out += " / 3";
    }
    io_out += ") AS INT)";
}

// The whole intervals by which end is later than start, truncated toward
// zero, so that swapping the operands only changes the sign. Both are read
// as the wall-clock times they show in the session's time zone, every part
// in that one zone: the date (unix_date), the time of day (HOUR, MINUTE,
// SECOND) and, from unix_micros, which counts from the UTC epoch, only the
// microseconds within the second, which no zone's offset changes. A
// fixed-length interval (a nanosecond up to a week) divides the
// microseconds between the two wall-clock times. A month-based one counts
// the months between their months, less one toward zero when the later
// one's day and time of day fall before the earlier one's; quarters and
// years are whole thirds and twelfths of that.
void DruneSQLizer::GenerateWholeIntervalsDiff(const std::string& in_interval, const std::string& in_start,
                                              const std::string& in_end, std::string& io_out)
{
    static const std::map<std::string, const char*> MICROSECONDS = {
        {SECOND, "1000000"}, {MINUTE, "60000000"}, {HOUR, "3600000000"}, {DAY, "86400000000"},
        {WEEK, "604800000000"},
    };
    static const std::map<std::string, const char*> MONTHS = {{MONTH, "1"}, {QUARTER, "3"}, {YEAR, "12"}};
    // The wall-clock microseconds from the start of its day to the value.
    const auto timeOfDay = [](const std::string& in_value) {
        return "HOUR(" + in_value + ") * 3600000000 + MINUTE(" + in_value + ") * 60000000 + SECOND(" + in_value +
               ") * 1000000 + pmod(unix_micros(" + in_value + "), 1000000)";
    };
    // The wall-clock microseconds from 1970-01-01 00:00:00 to the value.
    const auto wallClock = [&timeOfDay](const std::string& in_value) {
        return "(unix_date(CAST(" + in_value + " AS DATE)) * 86400000000 + " + timeOfDay(in_value) + ")";
    };
    const std::string micros = "(" + wallClock(in_end) + " - " + wallClock(in_start) + ")";
    if (FRAC_SECOND == in_interval)
    {
        io_out += "(" + micros + " * 1000)";
        return;
    }
    const auto fixed = MICROSECONDS.find(in_interval);
    if (MICROSECONDS.end() != fixed)
    {
        // The quotient of an exact multiple: the server's "/" divides as
        // DOUBLE, which ROUND brings back to the whole number.
        const std::string unit = fixed->second;
        io_out += "CAST(ROUND((" + micros + " - " + micros + " % " + unit + ") / " + unit + ") AS BIGINT)";
        return;
    }
    const auto monthly = MONTHS.find(in_interval);
    if (MONTHS.end() == monthly)
    {
        RaiseUnsupportedInterval(in_interval);
    }
    const std::string months = "((YEAR(" + in_end + ") - YEAR(" + in_start + ")) * 12 + (MONTH(" + in_end +
                               ") - MONTH(" + in_start + ")))";
    // The wall-clock microseconds from the start of its month to the value.
    const auto inMonth = [&timeOfDay](const std::string& in_value) {
        return "(DAYOFMONTH(" + in_value + ") * 86400000000 + " + timeOfDay(in_value) + ")";
    };
    const std::string whole = "(" + months + " - CASE WHEN " + months + " > 0 AND " + inMonth(in_start) + " > " +
                              inMonth(in_end) + " THEN 1 WHEN " + months + " < 0 AND " + inMonth(in_start) + " < " +
                              inMonth(in_end) + " THEN -1 ELSE 0 END)";
    if (MONTH == in_interval)
    {
        io_out += whole;
        return;
    }
    io_out += "CAST(" + whole + " / " + monthly->second + " AS BIGINT)";
}

void DruneSQLizer::GenerateLegacyTimestampDiff(const std::string& in_interval, const std::string& in_start,
                                               const std::string& in_end, std::string& io_out)
{
    const bool isSecondBased =
        (HOUR == in_interval) || (MINUTE == in_interval) || (SECOND == in_interval) || (FRAC_SECOND == in_interval);
    if ((FRAC_SECOND == in_interval) || (isSecondBased && !IsSecondIntervalSupported()))
    {
        RaiseUnsupportedInterval(in_interval);
    }
    const std::string seconds = "(UNIX_TIMESTAMP(" + in_end + ") - UNIX_TIMESTAMP(" + in_start + "))";
    const std::string days = "DATEDIFF(CAST(" + in_end + " AS STRING), CAST(" + in_start + " AS STRING))";
    // The server's "/" divides as DOUBLE; whole units are counted, as ODBC
    // and the engine's own TIMESTAMPDIFF count them.
    const auto whole = [](const std::string& in_quotient) { return "CAST(FLOOR(" + in_quotient + ") AS BIGINT)"; };
    if (YEAR == in_interval)
    {
        io_out += "(YEAR(" + in_end + ") - YEAR(" + in_start + "))";
    }
    else if (QUARTER == in_interval)
    {
        io_out += whole("(((YEAR(" + in_end + ") - YEAR(" + in_start + ")) * 4) + ((MONTH(" + in_end + ") - MONTH(" +
                        in_start + ")) / 3))");
    }
    else if (MONTH == in_interval)
    {
        io_out += "(((YEAR(" + in_end + ") - YEAR(" + in_start + ")) * 12) + (MONTH(" + in_end + ") - MONTH(" +
                  in_start + ")))";
    }
    else if (WEEK == in_interval)
    {
        io_out += whole("(" + days + " / 7)");
    }
    else if (DAY == in_interval)
    {
        io_out += "(" + days + ")";
    }
    else if (HOUR == in_interval)
    {
        io_out += whole("(" + seconds + " / 3600)");
    }
    else if (MINUTE == in_interval)
    {
        io_out += whole("(" + seconds + " / 60)");
    }
    else if (SECOND == in_interval)
    {
        io_out += "(" + seconds + ")";
    }
    else
    {
        RaiseUnsupportedInterval(in_interval);
    }
}

} // namespace Drune
} // namespace Tavro
