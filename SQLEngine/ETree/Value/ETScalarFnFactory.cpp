#include "SQLEngine/ETree/Value/ETScalarFnFactory.h"

#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/ETCellComparators.h"
#include "SQLEngine/ETKeySet.h"
#include "SQLEngine/SEFixedValueTypes.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETAbsFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETByteStringFns.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETCeilingFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETDateTimeFns.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETDoubleFns.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETExtractFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETExtremeFns.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETFloorFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETModFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETPiFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETPowerFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETRandFns.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETRoundFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETSignFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETStringFns.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETSystemFns.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETTruncateFn.h"
#include "SQLEngine/SENameConstants.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/LocalizableStringVecBuilder.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include <sqlext.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace Tavro {
namespace SQLEngine {

using namespace Support;

namespace {

// What one call hands the makers: the algebraic node, the engine context,
// the expected argument types and the argument list, which a maker moves
// into the node it builds.
struct Call
{
    AEScalarFn* m_node;
    DSIExtDataEngineContext* m_context;
    std::vector<SqlTypeMetadata*> m_metadata;
    AutoPtr<ETValueList>& m_arguments;
};

using Node = SharedPtr<ETScalarFn>;
// A maker builds the row's node from its deciding value.
using Maker = Node (*)(Call&, int32_t);
using Creator = Node (*)(Call&);

// ---- Errors -----------------------------------------------------------------------

tavro_wstring TypeName(int16_t in_sqlType)
{
    return SqlDataTypeUtilities().GetStringForSqlType(in_sqlType);
}

[[noreturn]] void RefuseType(int16_t in_sqlType, int in_line)
{
    SETHROW(SE_ERR_INVALID_SQL_TYPE, TypeName(in_sqlType), Support::Impl::SourceFileName(__FILE__),
            std::to_string(in_line));
}

// The typed rows name the call's result type, whatever decided.
[[noreturn]] void RefuseResultType(const Call& in_call, int in_line)
{
    RefuseType(in_call.m_node->GetMetadata()->GetSqlType(), in_line);
}

[[noreturn]] void RefuseConversion(int in_line)
{
    TAVROTHROW(SELogicErrorException(SE_EK_LOGIC_ERROR, LocalizableStringVecBuilder(2)
                                                            .AddParameter(Support::Impl::SourceFileName(__FILE__))
                                                            .AddParameter(std::to_string(in_line))
                                                            .GetParameters()));
}

// ---- Construction ------------------------------------------------------------------

template <class Fn>
Node OnHolder(Call& io_call)
{
    return Node(new Fn(io_call.m_metadata, std::move(io_call.m_arguments)));
}

template <class Fn>
Node Nullary(Call&)
{
    return Node(new Fn());
}

template <class Fn>
Node Fixed(Call& io_call, int32_t)
{
    return OnHolder<Fn>(io_call);
}

template <class Fn>
Node FixedNullary(Call& io_call, int32_t)
{
    return Nullary<Fn>(io_call);
}

template <class Fn>
Node WithContext(Call& io_call, int32_t)
{
    return Node(new Fn(io_call.m_context));
}

// CONCAT and REPEAT are capped by the result's declared length and
// encoding, SPACE encodes its blanks in the result's encoding.
template <class Fn>
Node WithResultCap(Call& io_call, int32_t)
{
    const SqlTypeMetadata& result = *io_call.m_node->GetMetadata();
    // A result of text of any length has only the cap's own bound.
    const uint64_t length = result.IsLengthUnbounded() ? std::numeric_limits<uint64_t>::max()
                                                       : result.GetLengthOrIntervalPrecision();
    return Node(new Fn(io_call.m_metadata, std::move(io_call.m_arguments), length, result.GetEncoding()));
}

Node MakeSpace(Call& io_call, int32_t)
{
    return Node(new ETSpaceFn(io_call.m_metadata, std::move(io_call.m_arguments),
                              io_call.m_node->GetMetadata()->GetEncoding()));
}

Node MakeConversion(Call&, int32_t)
{
    RefuseConversion(__LINE__);
}

// ---- Sub-tables --------------------------------------------------------------------

template <class Key>
struct Form
{
    Key m_key;
    Creator m_creator;
};

// The creator of the key's row, or null.
template <class Key, size_t N>
Creator Find(const std::array<Form<Key>, N>& in_table, Key in_key)
{
    for (const Form<Key>& form : in_table)
    {
        if (form.m_key == in_key)
        {
            return form.m_creator;
        }
    }
    return nullptr;
}

// The character families: narrow text by std::string, wide by tavro_wstring.
template <template <class> class Fn>
constexpr std::array<Form<int32_t>, 6> CHARACTER_FORMS = {{{SQL_CHAR, &OnHolder<Fn<std::string>>},
                                                           {SQL_VARCHAR, &OnHolder<Fn<std::string>>},
                                                           {SQL_LONGVARCHAR, &OnHolder<Fn<std::string>>},
                                                           {SQL_WCHAR, &OnHolder<Fn<tavro_wstring>>},
                                                           {SQL_WVARCHAR, &OnHolder<Fn<tavro_wstring>>},
                                                           {SQL_WLONGVARCHAR, &OnHolder<Fn<tavro_wstring>>}}};

template <template <class> class Fn>
Node ByCharacterFamily(Call& io_call, int32_t in_sqlType)
{
    const Creator creator = Find(CHARACTER_FORMS<Fn>, in_sqlType);
    if (!creator)
    {
        RefuseResultType(io_call, __LINE__);
    }
    return creator(io_call);
}

// INSERT and LENGTH: the narrow flag alone decides; no error.
template <template <class> class Fn>
Node ByNarrowFlag(Call& io_call, int32_t in_isNarrow)
{
    return in_isNarrow ? OnHolder<Fn<std::string>>(io_call) : OnHolder<Fn<tavro_wstring>>(io_call);
}

// ABS, CEILING, FLOOR, MOD, ROUND and TRUNCATE, by the result's TDWType.
template <template <class> class Fn>
constexpr std::array<Form<int32_t>, 13> NUMERIC_FORMS = {{{TDW_SQL_NUMERIC, &OnHolder<Fn<TDWExactNumericType>>},
                                                          {TDW_SQL_DECIMAL, &OnHolder<Fn<TDWExactNumericType>>},
                                                          {TDW_SQL_STINYINT, &OnHolder<Fn<signed char>>},
                                                          {TDW_SQL_UTINYINT, &OnHolder<Fn<unsigned char>>},
                                                          {TDW_SQL_SSMALLINT, &OnHolder<Fn<short>>},
                                                          {TDW_SQL_USMALLINT, &OnHolder<Fn<unsigned short>>},
                                                          {TDW_SQL_SINTEGER, &OnHolder<Fn<int>>},
                                                          {TDW_SQL_UINTEGER, &OnHolder<Fn<unsigned int>>},
                                                          {TDW_SQL_SBIGINT, &OnHolder<Fn<long long>>},
                                                          {TDW_SQL_UBIGINT, &OnHolder<Fn<unsigned long long>>},
                                                          {TDW_SQL_REAL, &OnHolder<Fn<float>>},
                                                          {TDW_SQL_FLOAT, &OnHolder<Fn<double>>},
                                                          {TDW_SQL_DOUBLE, &OnHolder<Fn<double>>}}};

template <template <class> class Fn>
Node ByNumericType(Call& io_call, int32_t in_tdwType)
{
    const Creator creator = Find(NUMERIC_FORMS<Fn>, in_tdwType);
    if (!creator)
    {
        RefuseResultType(io_call, __LINE__);
    }
    return creator(io_call);
}

// SIGN, by the result's SQL type whatever its signedness.
constexpr std::array<Form<int32_t>, 9> SIGN_FORMS = {{{SQL_TINYINT, &OnHolder<ETSignFn<signed char>>},
                                                      {SQL_BIGINT, &OnHolder<ETSignFn<long long>>},
                                                      {SQL_NUMERIC, &OnHolder<ETSignFn<TDWExactNumericType>>},
                                                      {SQL_DECIMAL, &OnHolder<ETSignFn<TDWExactNumericType>>},
                                                      {SQL_INTEGER, &OnHolder<ETSignFn<int>>},
                                                      {SQL_SMALLINT, &OnHolder<ETSignFn<short>>},
                                                      {SQL_REAL, &OnHolder<ETSignFn<float>>},
                                                      {SQL_FLOAT, &OnHolder<ETSignFn<double>>},
                                                      {SQL_DOUBLE, &OnHolder<ETSignFn<double>>}}};

Node MakeSign(Call& io_call, int32_t in_sqlType)
{
    const Creator creator = Find(SIGN_FORMS, in_sqlType);
    if (!creator)
    {
        RefuseResultType(io_call, __LINE__);
    }
    return creator(io_call);
}

// POWER, by the exponent's SQL type.
constexpr std::array<Form<int32_t>, 2> POWER_FORMS = {
    {{SQL_INTEGER, &OnHolder<ETPowerFn<int>>}, {SQL_DOUBLE, &OnHolder<ETPowerFn<double>>}}};

Node MakePower(Call& io_call, int32_t in_sqlType)
{
    const Creator creator = Find(POWER_FORMS, in_sqlType);
    if (!creator)
    {
        SETHROW(SE_ERR_INCOMP_ARG_TYPE_FOR_SCALAR_FN,
                NumberConverter::ConvertInt16ToWString(static_cast<short>(in_sqlType)), tavro_wstring(L"2"),
                SE_POWER_STR.Get());
    }
    return creator(io_call);
}

// EXTRACT, by the source's SQL type: the form and the field codes accepted
// (a bit per code).
using ExtractCreator = Node (*)(Call&, SEExtractType);

struct ExtractForm
{
    int16_t m_sqlType;
    ExtractCreator m_creator;
    uint32_t m_fields;
};

// The form over its holder, with the field set.
template <class T>
Node ExtractOn(Call& io_call, SEExtractType in_field)
{
    ETExtractFn<T>* const function = new ETExtractFn<T>(io_call.m_metadata, std::move(io_call.m_arguments));
    Node node(function);
    function->SetExtractType(in_field);
    return node;
}

constexpr uint32_t Fields(std::initializer_list<SEExtractType> in_fields)
{
    uint32_t bits = 0;
    for (const SEExtractType field : in_fields)
    {
        bits |= (1u << field);
    }
    return bits;
}

constexpr uint32_t TIMESTAMP_FIELDS = Fields({SE_EXTRACT_YEAR, SE_EXTRACT_MONTH, SE_EXTRACT_DAY, SE_EXTRACT_HOUR,
                                              SE_EXTRACT_MINUTE, SE_EXTRACT_SECOND, SE_EXTRACT_UNKNOWN});

constexpr std::array<ExtractForm, 15> EXTRACT_FORMS = {{
    {SQL_TIMESTAMP, &ExtractOn<TDWTimestamp>, TIMESTAMP_FIELDS},
    {SQL_TYPE_TIMESTAMP, &ExtractOn<TDWTimestamp>, TIMESTAMP_FIELDS},
    {SQL_INTERVAL_YEAR, &ExtractOn<TDWSingleFieldInterval>, Fields({SE_EXTRACT_YEAR})},
    {SQL_INTERVAL_MONTH, &ExtractOn<TDWSingleFieldInterval>, Fields({SE_EXTRACT_MONTH})},
    {SQL_INTERVAL_DAY, &ExtractOn<TDWSingleFieldInterval>, Fields({SE_EXTRACT_DAY})},
    {SQL_INTERVAL_HOUR, &ExtractOn<TDWSingleFieldInterval>, Fields({SE_EXTRACT_HOUR})},
    {SQL_INTERVAL_MINUTE, &ExtractOn<TDWSingleFieldInterval>, Fields({SE_EXTRACT_MINUTE})},
    {SQL_INTERVAL_SECOND, &ExtractOn<TDWSecondInterval>, Fields({SE_EXTRACT_SECOND})},
    {SQL_INTERVAL_YEAR_TO_MONTH, &ExtractOn<TDWYearMonthInterval>, Fields({SE_EXTRACT_YEAR, SE_EXTRACT_MONTH})},
    {SQL_INTERVAL_DAY_TO_HOUR, &ExtractOn<TDWDayHourInterval>, Fields({SE_EXTRACT_DAY, SE_EXTRACT_HOUR})},
    {SQL_INTERVAL_DAY_TO_MINUTE, &ExtractOn<TDWDayMinuteInterval>,
     Fields({SE_EXTRACT_DAY, SE_EXTRACT_HOUR, SE_EXTRACT_MINUTE})},
    {SQL_INTERVAL_DAY_TO_SECOND, &ExtractOn<TDWDaySecondInterval>,
     Fields({SE_EXTRACT_DAY, SE_EXTRACT_HOUR, SE_EXTRACT_MINUTE, SE_EXTRACT_SECOND})},
    {SQL_INTERVAL_HOUR_TO_MINUTE, &ExtractOn<TDWHourMinuteInterval>, Fields({SE_EXTRACT_HOUR, SE_EXTRACT_MINUTE})},
    {SQL_INTERVAL_HOUR_TO_SECOND, &ExtractOn<TDWHourSecondInterval>,
     Fields({SE_EXTRACT_HOUR, SE_EXTRACT_MINUTE, SE_EXTRACT_SECOND})},
    {SQL_INTERVAL_MINUTE_TO_SECOND, &ExtractOn<TDWMinuteSecondInterval>,
     Fields({SE_EXTRACT_MINUTE, SE_EXTRACT_SECOND})},
}};

Node MakeExtract(Call& io_call, int32_t in_sqlType)
{
    // The literal first: a field word that is not one fails before the type.
    const tavro_wstring word =
        io_call.m_node->GetArguments()->GetChild(0)->GetAsValueExpr()->GetAsLiteral()->GetLiteralValue();
    const SEExtractType field = SEGetExtractTypeFromString(word);
    const ExtractForm* form = nullptr;
    for (const ExtractForm& candidate : EXTRACT_FORMS)
    {
        if (candidate.m_sqlType == in_sqlType)
        {
            form = &candidate;
        }
    }
    if (!form)
    {
        RefuseType(static_cast<int16_t>(in_sqlType), __LINE__);
    }
    if (0 == (form->m_fields & (1u << field)))
    {
        // Both timestamp codes are named by the older one here.
        const int16_t named = (SQL_TYPE_TIMESTAMP == in_sqlType) ? SQL_TIMESTAMP : static_cast<int16_t>(in_sqlType);
        SETHROW(SE_ERR_INVALID_EXTRACT_TYPE, TypeName(named), word);
    }
    return form->m_creator(io_call, field);
}

// ---- The routing table -------------------------------------------------------------

// GREATEST and LEAST compare in the result's type: as index keys of that
// type compare, text by its column's collation (by its bytes without one).
template <bool IS_GREATEST>
Node MakeExtreme(Call& io_call, int32_t)
{
    SqlTypeMetadata& result = *io_call.m_node->GetMetadata();
    const DSI::DSIColumnMetadata& column = *io_call.m_node->GetColumnMetadata();
    SEValueKind kind = SE_VALUE_BINARY;
    AutoPtr<ICellComparator> comparator;
    if (FindValueKind(result, kind) && (SE_VALUE_CHARACTER == kind) && column.m_collation.IsNull())
    {
        comparator.Attach(new ETBinaryCellComparator());
    }
    else
    {
        comparator =
            ETIndexComparator::CreateCellComparator(result, column, io_call.m_context->GetCustomBehaviorProvider());
    }
    return Node(
        new ETExtremeFn(IS_GREATEST, io_call.m_metadata, std::move(io_call.m_arguments), std::move(comparator)));
}

// The value a row's choice rests on, read once.
enum class Decider
{
    NONE,
    RESULT,
    RESULT_TDW_TYPE,
    RESULT_IS_NARROW,
    ARG0,
    ARG1,
    ARGUMENT_IS_NARROW
};

struct Route
{
    Maker m_maker;
    Decider m_decider;
};

constexpr std::array<Route, 78> ROUTES = {{
    /* 0 ASCII */ {&ByCharacterFamily<ETAsciiFn>, Decider::ARG0},
    /* 1 CHAR */ {&Fixed<ETCharFn>, Decider::NONE},
    /* 2 CONCAT */ {&WithResultCap<ETConcatFn>, Decider::NONE},
    /* 3 INSERT */ {&ByNarrowFlag<ETInsertFn>, Decider::RESULT_IS_NARROW},
    /* 4 LCASE */ {&ByCharacterFamily<ETLCaseFn>, Decider::RESULT},
    /* 5 LEFT */ {&ByCharacterFamily<ETLeftFn>, Decider::RESULT},
    /* 6 LENGTH */ {&ByNarrowFlag<ETLengthFn>, Decider::ARGUMENT_IS_NARROW},
    /* 7 LOCATE2 */ {&ByCharacterFamily<ETLocate2Fn>, Decider::ARG0},
    /* 8 LOCATE3 */ {&ByCharacterFamily<ETLocate3Fn>, Decider::ARG0},
    /* 9 LTRIM */ {&ByCharacterFamily<ETLTrimFn>, Decider::RESULT},
    /* 10 REPEAT */ {&WithResultCap<ETRepeatFn>, Decider::NONE},
    /* 11 REPLACE */ {&ByCharacterFamily<ETReplaceFn>, Decider::RESULT},
    /* 12 RIGHT */ {&ByCharacterFamily<ETRightFn>, Decider::RESULT},
    /* 13 RTRIM */ {&ByCharacterFamily<ETRTrimFn>, Decider::RESULT},
    /* 14 SOUNDEX */ {&ByCharacterFamily<ETSoundExFn>, Decider::ARG0},
    /* 15 SPACE */ {&MakeSpace, Decider::NONE},
    /* 16 SUBSTRING3 */ {&ByCharacterFamily<ETSubstring3Fn>, Decider::RESULT},
    /* 17 SUBSTRING2 */ {&ByCharacterFamily<ETSubstring2Fn>, Decider::RESULT},
    /* 18 UCASE */ {&ByCharacterFamily<ETUCaseFn>, Decider::RESULT},
    /* 19 CURDATE */ {&FixedNullary<ETCurDateFn>, Decider::NONE},
    /* 20 CURTIME */ {&FixedNullary<ETCurTimeFn>, Decider::NONE},
    /* 21 CURRENT_DATE */ {&FixedNullary<ETCurDateFn>, Decider::NONE},
    /* 22 CURRENT_TIME */ {&FixedNullary<ETCurTimeFn>, Decider::NONE},
    /* 23 CURRENT_TIME1 */ {&Fixed<ETCurrentTime1Fn>, Decider::NONE},
    /* 24 CURRENT_TIMESTAMP */ {&FixedNullary<ETCurTimestampFn>, Decider::NONE},
    /* 25 CURRENT_TIMESTAMP1 */ {&Fixed<ETCurTimestamp1Fn>, Decider::NONE},
    /* 26 DAYNAME */ {&Fixed<ETDayNameFn>, Decider::NONE},
    /* 27 DAYOFMONTH */ {&Fixed<ETDayOfMonthFn>, Decider::NONE},
    /* 28 DAYOFWEEK */ {&Fixed<ETDayOfWeekFn>, Decider::NONE},
    /* 29 DAYOFYEAR */ {&Fixed<ETDayOfYearFn>, Decider::NONE},
    /* 30 EXTRACT */ {&MakeExtract, Decider::ARG1},
    /* 31 HOUR */ {&Fixed<ETHourFn>, Decider::NONE},
    /* 32 MINUTE */ {&Fixed<ETMinuteFn>, Decider::NONE},
    /* 33 MONTH */ {&Fixed<ETMonthFn>, Decider::NONE},
    /* 34 MONTHNAME */ {&Fixed<ETMonthNameFn>, Decider::NONE},
    /* 35 NOW */ {&FixedNullary<ETNowFn>, Decider::NONE},
    /* 36 QUARTER */ {&Fixed<ETQuarterFn>, Decider::NONE},
    /* 37 SECOND */ {&Fixed<ETSecondFn>, Decider::NONE},
    /* 38 TIMESTAMPADD */ {&Fixed<ETTimestampAddFn>, Decider::NONE},
    /* 39 TIMESTAMPDIFF */ {&Fixed<ETTimestampDiffFn>, Decider::NONE},
    /* 40 WEEK */ {&Fixed<ETWeekFn>, Decider::NONE},
    /* 41 WEEK_ISO */ {&Fixed<ETWeekIsoFn>, Decider::NONE},
    /* 42 YEAR */ {&Fixed<ETYearFn>, Decider::NONE},
    /* 43 ABS */ {&ByNumericType<ETAbsFn>, Decider::RESULT_TDW_TYPE},
    /* 44 ACOS */ {&Fixed<ETACosFn>, Decider::NONE},
    /* 45 ASIN */ {&Fixed<ETASinFn>, Decider::NONE},
    /* 46 ATAN */ {&Fixed<ETATanFn>, Decider::NONE},
    /* 47 ATAN2 */ {&Fixed<ETATan2Fn>, Decider::NONE},
    /* 48 CEILING */ {&ByNumericType<ETCeilingFn>, Decider::RESULT_TDW_TYPE},
    /* 49 COS */ {&Fixed<ETCosFn>, Decider::NONE},
    /* 50 COT */ {&Fixed<ETCotFn>, Decider::NONE},
    /* 51 DEGREES */ {&Fixed<ETDegreesFn>, Decider::NONE},
    /* 52 EXP */ {&Fixed<ETExpFn>, Decider::NONE},
    /* 53 FLOOR */ {&ByNumericType<ETFloorFn>, Decider::RESULT_TDW_TYPE},
    /* 54 LOG */ {&Fixed<ETLogFn>, Decider::NONE},
    /* 55 LOG10 */ {&Fixed<ETLog10Fn>, Decider::NONE},
    /* 56 MOD */ {&ByNumericType<ETModFn>, Decider::RESULT_TDW_TYPE},
    /* 57 PI */ {&FixedNullary<ETPiFn>, Decider::NONE},
    /* 58 POWER */ {&MakePower, Decider::ARG1},
    /* 59 RADIANS */ {&Fixed<ETRadiansFn>, Decider::NONE},
    /* 60 RAND0 */ {&FixedNullary<ETRand0Fn>, Decider::NONE},
    /* 61 RAND1 */ {&Fixed<ETRand1Fn>, Decider::NONE},
    /* 62 ROUND */ {&ByNumericType<ETRoundFn>, Decider::RESULT_TDW_TYPE},
    /* 63 SIGN */ {&MakeSign, Decider::RESULT},
    /* 64 SIN */ {&Fixed<ETSinFn>, Decider::NONE},
    /* 65 SQRT */ {&Fixed<ETSqrtFn>, Decider::NONE},
    /* 66 TAN */ {&Fixed<ETTanFn>, Decider::NONE},
    /* 67 TRUNCATE */ {&ByNumericType<ETTruncateFn>, Decider::RESULT_TDW_TYPE},
    /* 68 DATABASE */ {&WithContext<ETDatabaseFn>, Decider::NONE},
    /* 69 IFNULL */ {&Fixed<ETIfNullFn>, Decider::NONE},
    /* 70 NULL */ {&FixedNullary<ETNullFn>, Decider::NONE},
    /* 71 USER */ {&WithContext<ETUserFn>, Decider::NONE},
    /* 72 CONVERT */ {&MakeConversion, Decider::NONE},
    /* 73 CAST */ {&MakeConversion, Decider::NONE},
    /* 74 LOWER */ {&ByCharacterFamily<ETLCaseFn>, Decider::RESULT},
    /* 75 UPPER */ {&ByCharacterFamily<ETUCaseFn>, Decider::RESULT},
    /* 76 GREATEST */ {&MakeExtreme<true>, Decider::NONE},
    /* 77 LEAST */ {&MakeExtreme<false>, Decider::NONE},
}};
static_assert(ROUTES.size() == size_t(SE_FN_NOT_BUILT_IN), "one route per built-in function");

int32_t DecidingValue(const Call& in_call, Decider in_decider)
{
    switch (in_decider)
    {
    case Decider::NONE:
        return 0;
    case Decider::RESULT:
        return in_call.m_node->GetMetadata()->GetSqlType();
    case Decider::RESULT_TDW_TYPE:
        return in_call.m_node->GetMetadata()->GetTDWType();
    case Decider::RESULT_IS_NARROW:
        return in_call.m_node->GetMetadata()->IsCharacterType();
    case Decider::ARG0:
        return in_call.m_metadata.at(0)->GetSqlType();
    case Decider::ARG1:
        return in_call.m_metadata.at(1)->GetSqlType();
    case Decider::ARGUMENT_IS_NARROW:
        return in_call.m_node->GetArguments()->GetChild(0)->GetAsValueExpr()->GetMetadata()->IsCharacterType();
    }
    return 0;
}

} // namespace

SharedPtr<ETScalarFn> ETScalarFnFactory::MakeNewScalarFn(AEScalarFn* in_node,
                                                         DSIExtDataEngineContext* in_dataEngineContext,
                                                         AutoPtr<ETValueList> in_arguments)
{
    TAVRO_ASSERT(in_node);
    TAVRO_ASSERT(in_dataEngineContext);
    const SEScalarFnID id = in_node->GetScalarFnID();
    if ((id < 0) || (static_cast<size_t>(id) >= ROUTES.size()))
    {
        SETHROW_INVALID_ARG();
    }
    Call call{in_node, in_dataEngineContext, in_node->GetExpectedArgMetadata().GetVector(), in_arguments};
    const Route& route = ROUTES[static_cast<size_t>(id)];
    return route.m_maker(call, DecidingValue(call, route.m_decider));
}

} // namespace SQLEngine
} // namespace Tavro
