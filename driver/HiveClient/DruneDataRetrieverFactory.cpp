/*
 * Decides how each result column is read and builds the objects that read it. PlanColumnRead turns
 * the row set's form, the column's SQL type and the source C type into a plan, or throws when the
 * driver has no such conversion. The switches below it turn the run-time source and plan into
 * template arguments, for a retriever that delivers cells and, with columnar results, for a
 * preparer. Both are made from the same plan, so they agree on the C type between them. The two
 * Fill functions do this for a whole result and need the row context's column types filled first.
 * The last two functions count and check the rows of a fetched reply.
 */
#include "driver/HiveClient/DruneDataRetrieverFactory.h"

#include "driver/Core/DruneConstants.h"
#include "driver/HiveClient/DruneHS2ColumnarResultColPreparer.h"
#include "driver/HiveClient/DruneQueryExecutionContext.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"
#include "driver/HiveClient/DruneTResultColPreparer.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/Exceptions/TavroThrow.h"

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;
using Support::tavro_wstring;

namespace {

[[noreturn]] void ThrowUnknownType()
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR, tavro_wstring(L"DruneUnknownType")));
}

// Names the source by its C type and the target by the server's type name, unlike
// ThrowUnknownType, which carries no parameters.
[[noreturn]] void ThrowUnsupportedConversion(int32_t in_source, const char* in_serverType)
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                       tavro_wstring(L"UnsupportedDataConversionError"),
                                       {tavro_wstring(DruneCTypeName(in_source)), tavro_wstring(in_serverType)}));
}

// The eight C types HiveServer2 sends.
bool IsHS2SourceCType(int32_t in_source)
{
    // These eight must match the cases of MakeRetriever and MakePreparer: a source let through
    // here but missing there would pass the plan and then throw as an unknown type.
    switch (in_source)
    {
    case DRUNE_C_BOOL:
    case DRUNE_C_INT8:
    case DRUNE_C_INT16:
    case DRUNE_C_INT32:
    case DRUNE_C_INT64:
    case DRUNE_C_DOUBLE64:
    case DRUNE_C_STRING:
    case DRUNE_C_BINARY:
        return true;
    default:
        return false;
    }
}

// For forms that can be made from any of the eight sources. The destination is taken as given,
// because the source does not affect whether the conversion exists.
DruneColumnReadPlan FromEightSources(int32_t in_source, DruneColumnReadForm in_form, DruneCType in_destination)
{
    if (!IsHS2SourceCType(in_source))
    {
        ThrowUnknownType();
    }
    return {in_form, in_destination};
}

// For values that are parsed from text. A binary source is refused as well as the numeric ones,
// and the error names in_serverType, so the reader sees which column type was asked for.
DruneColumnReadPlan FromTextOnly(int32_t in_source, DruneColumnReadForm in_form, const char* in_serverType)
{
    if (DRUNE_C_STRING != in_source)
    {
        ThrowUnsupportedConversion(in_source, in_serverType);
    }
    return {in_form, DRUNE_C_STRING};
}

// The fixed-length targets by SQL type; DruneCType's own value 0 (bool) is
// never a target, so it marks "none".
DruneCType FixedLengthTargetOf(Support::TDWType in_sqlType)
{
    using namespace Support;
    // Signed and unsigned types have targets of their own, so that an unsigned BIGINT is not
    // squeezed through INT64. FLOAT goes with DOUBLE to 64 bits, and only REAL becomes 32 bits.
    switch (in_sqlType)
    {
    case TDW_SQL_BIT: return DRUNE_C_BIT;
    case TDW_SQL_STINYINT: return DRUNE_C_INT8;
    case TDW_SQL_UTINYINT: return DRUNE_C_UINT8;
    case TDW_SQL_SSMALLINT: return DRUNE_C_INT16;
    case TDW_SQL_USMALLINT: return DRUNE_C_UINT16;
    case TDW_SQL_SINTEGER: return DRUNE_C_INT32;
    case TDW_SQL_UINTEGER: return DRUNE_C_UINT32;
    case TDW_SQL_SBIGINT: return DRUNE_C_INT64;
    case TDW_SQL_UBIGINT: return DRUNE_C_UINT64;
    case TDW_SQL_REAL: return DRUNE_C_DOUBLE32;
    case TDW_SQL_FLOAT:
    case TDW_SQL_DOUBLE: return DRUNE_C_DOUBLE64;
    default: return DRUNE_C_BOOL;
    }
}

// ---- Retrievers ------------------------------------------------------------

struct RetrieverArgs
{
    // Gathered once in CreateHS2DataRetriever and passed down by reference, so that the template
    // layers need not repeat four parameters. It holds references itself and lives only for that
    // call.
    const Support::SqlTypeMetadata& m_metadata;
    Support::IWarningListener* m_listener;
    DruneResultSetCurrentRowContext& m_context;
    // Counted from 0, as the index of the column's type and of its retriever.
    uint16_t m_column;
};

// Builds the retrievers for one row set form R and one source C type S, both fixed at compile
// time. Make picks the form of the read at run time, and the helpers above it pair the accessor
// for R and S with the strategy for that form.
template <DruneHS2TResultType R, DruneCType S>
struct SourceRetrievers
{
    typedef typename DruneCTypeValue<S>::Type T;
    typedef DruneHS2TResultDataRetriever<R, T, S> Accessor;

    // Joins the strategy with a null checker for the same R and S, so that nulls are looked up in
    // the same kind of column as the values. The caller takes over the returned pointer.
    template <class Strategy>
    static IDruneDataRetriever* New(const RetrieverArgs& in_args)
    {
        return new DruneDataRetriever<Strategy, DruneHS2NullChecker<R, S>>(in_args.m_metadata, in_args.m_listener,
                                                                         in_args.m_context, in_args.m_column);
    }

    // Scratch is the C type that a source which is not text is converted into. Make passes the
    // same type that PlanColumnRead gives as the destination of the form, string for Character and
    // binary for Binary, and the preparer is built for that one; change them together.
    template <template <class, DruneCType> class Converter, DruneCType Scratch>
    static IDruneDataRetriever* TextOrBytes(const RetrieverArgs& in_args)
    {
        // Tested at compile time, so that the converter is not instantiated for a source that
        // needs none. Such a source is read as it is, with no conversion buffer, hence void.
        if constexpr (IsDruneTextCType(S))
        {
            return New<DruneCharacterOrBinaryDataRetriever<T, S, Accessor, DruneNoOpConverter<T, S>, void>>(in_args);
        }
        else
        {
            return New<DruneCharacterOrBinaryDataRetriever<T, S, Accessor, Converter<T, S>,
                                                           DruneHS2ConversionStringBufferRetriever<R, Scratch>>>(
                in_args);
        }
    }

    template <DruneCType Target>
    static IDruneDataRetriever* Fixed(const RetrieverArgs& in_args)
    {
        typedef typename DruneCTypeValue<Target>::Type V;
        return New<DruneFixLengthNumericDataRetriever<T, V, S, Target, Accessor>>(in_args);
    }

    // Covers the eleven targets that FixedLengthTargetOf can give; a new target there needs a case
    // here and in SourcePreparers::Make. The default is not reached through a plan from
    // PlanColumnRead.
    static IDruneDataRetriever* FixedLength(DruneCType in_target, const RetrieverArgs& in_args)
    {
        switch (in_target)
        {
        case DRUNE_C_BIT: return Fixed<DRUNE_C_BIT>(in_args);
        case DRUNE_C_INT8: return Fixed<DRUNE_C_INT8>(in_args);
        case DRUNE_C_UINT8: return Fixed<DRUNE_C_UINT8>(in_args);
        case DRUNE_C_INT16: return Fixed<DRUNE_C_INT16>(in_args);
        case DRUNE_C_UINT16: return Fixed<DRUNE_C_UINT16>(in_args);
        case DRUNE_C_INT32: return Fixed<DRUNE_C_INT32>(in_args);
        case DRUNE_C_UINT32: return Fixed<DRUNE_C_UINT32>(in_args);
        case DRUNE_C_INT64: return Fixed<DRUNE_C_INT64>(in_args);
        case DRUNE_C_UINT64: return Fixed<DRUNE_C_UINT64>(in_args);
        case DRUNE_C_DOUBLE32: return Fixed<DRUNE_C_DOUBLE32>(in_args);
        case DRUNE_C_DOUBLE64: return Fixed<DRUNE_C_DOUBLE64>(in_args);
        default: TAVROTHROW_INVALID_OPR(tavro_wstring(L"FixedLength"));
        }
    }

    // Make names the date, timestamp and interval strategies for all eight sources, but they can
    // only parse text. The compile-time test keeps them from being instantiated for the others,
    // which get a body that throws.
    template <template <class, DruneCType, class> class TextStrategy>
    static IDruneDataRetriever* FromText(const RetrieverArgs& in_args)
    {
        if constexpr (DRUNE_C_STRING == S)
        {
            return New<TextStrategy<T, S, Accessor>>(in_args);
        }
        else
        {
            // The plan admits only text sources for these forms.
            (void)in_args;
            TAVROTHROW_INVALID_OPR(tavro_wstring(L"FromText"));
        }
    }

    // The plan must come from PlanColumnRead for the same source S, since the forms are not
    // checked against S again, except in FromText. An INT64 column read as VARCHAR has the form
    // Character and gets the ToStringConverter; read as DECIMAL it gets the decimal retriever with
    // no change of its type.
    static IDruneDataRetriever* Make(const DruneColumnReadPlan& in_plan, const RetrieverArgs& in_args)
    {
        switch (in_plan.m_form)
        {
        case DruneColumnReadForm::Character: return TextOrBytes<ToStringConverter, DRUNE_C_STRING>(in_args);
        case DruneColumnReadForm::Binary: return TextOrBytes<ToBinaryConverter, DRUNE_C_BINARY>(in_args);
        case DruneColumnReadForm::FixedLength: return FixedLength(in_plan.m_destination, in_args);
        case DruneColumnReadForm::Decimal: return New<DruneDecimalDataRetriever<T, S, Accessor>>(in_args);
        case DruneColumnReadForm::Date: return FromText<DruneDateDataRetriever>(in_args);
        case DruneColumnReadForm::Timestamp: return FromText<DruneTimestampDataRetriever>(in_args);
        case DruneColumnReadForm::IntervalDaySecond: return FromText<DruneIntervalDaySecondDataRetriever>(in_args);
        case DruneColumnReadForm::IntervalYearMonth: return FromText<DruneIntervalYearMonthDataRetriever>(in_args);
        }
        // Reached only by a form with no case above. Leaving out a default lets the compiler warn
        // when an enumerator is added and not handled.
        TAVROTHROW_INVALID_OPR(tavro_wstring(L"Make"));
    }
};

// Turns the run-time source into the template argument S. Each case instantiates its own set of
// retrievers, and this happens once for each of the two row set forms, so a further source type
// adds a good deal of code.
template <DruneHS2TResultType R>
IDruneDataRetriever* MakeRetriever(const DruneColumnReadPlan& in_plan, int32_t in_source, const RetrieverArgs& in_args)
{
    switch (in_source)
    {
    case DRUNE_C_BOOL: return SourceRetrievers<R, DRUNE_C_BOOL>::Make(in_plan, in_args);
    case DRUNE_C_INT8: return SourceRetrievers<R, DRUNE_C_INT8>::Make(in_plan, in_args);
    case DRUNE_C_INT16: return SourceRetrievers<R, DRUNE_C_INT16>::Make(in_plan, in_args);
    case DRUNE_C_INT32: return SourceRetrievers<R, DRUNE_C_INT32>::Make(in_plan, in_args);
    case DRUNE_C_INT64: return SourceRetrievers<R, DRUNE_C_INT64>::Make(in_plan, in_args);
    case DRUNE_C_DOUBLE64: return SourceRetrievers<R, DRUNE_C_DOUBLE64>::Make(in_plan, in_args);
    case DRUNE_C_STRING: return SourceRetrievers<R, DRUNE_C_STRING>::Make(in_plan, in_args);
    case DRUNE_C_BINARY: return SourceRetrievers<R, DRUNE_C_BINARY>::Make(in_plan, in_args);
    default: ThrowUnknownType();
    }
}

// ---- Preparers --------------------------------------------------------------

template <DruneCType S>
struct SourcePreparers
{
    // D is the C type the values are wanted in, and S the one they arrive in; with both the same
    // there is nothing to convert.
    template <DruneCType D>
    static IDruneTResultColPreparer* New(DruneRowSetBuffer& in_buffer, uint16_t in_column)
    {
        return new DruneTResultColPreparer<DruneHS2ColumnarResultColPreparer<S, D>>(in_buffer, in_column);
    }

    static IDruneTResultColPreparer* Make(DruneCType in_destination, DruneRowSetBuffer& in_buffer, uint16_t in_column)
    {
        // The only way to a BOOL destination, which the switch has no case for. A DECIMAL column
        // keeps its source type as the destination, so a BOOL source read as DECIMAL comes here
        // with BOOL on both sides and would throw without this test.
        if (S == in_destination)
        {
            return New<S>(in_buffer, in_column);
        }
        switch (in_destination)
        {
        case DRUNE_C_BIT: return New<DRUNE_C_BIT>(in_buffer, in_column);
        case DRUNE_C_INT8: return New<DRUNE_C_INT8>(in_buffer, in_column);
        case DRUNE_C_UINT8: return New<DRUNE_C_UINT8>(in_buffer, in_column);
        case DRUNE_C_INT16: return New<DRUNE_C_INT16>(in_buffer, in_column);
        case DRUNE_C_UINT16: return New<DRUNE_C_UINT16>(in_buffer, in_column);
        case DRUNE_C_INT32: return New<DRUNE_C_INT32>(in_buffer, in_column);
        case DRUNE_C_UINT32: return New<DRUNE_C_UINT32>(in_buffer, in_column);
        case DRUNE_C_INT64: return New<DRUNE_C_INT64>(in_buffer, in_column);
        case DRUNE_C_UINT64: return New<DRUNE_C_UINT64>(in_buffer, in_column);
        case DRUNE_C_DOUBLE32: return New<DRUNE_C_DOUBLE32>(in_buffer, in_column);
        case DRUNE_C_DOUBLE64: return New<DRUNE_C_DOUBLE64>(in_buffer, in_column);
        case DRUNE_C_STRING: return New<DRUNE_C_STRING>(in_buffer, in_column);
        case DRUNE_C_BINARY: return New<DRUNE_C_BINARY>(in_buffer, in_column);
        default: TAVROTHROW_INVALID_OPR(tavro_wstring(L"SourcePreparers::Make"));
        }
    }
};

// The counterpart of MakeRetriever for preparers. It takes a destination and not a plan, so that
// CreateHS2ColumnarResultColumnPreparer can ask for text without a SQL type.
IDruneTResultColPreparer* MakePreparer(int32_t in_source, DruneCType in_destination, DruneRowSetBuffer& in_buffer,
                                       uint16_t in_column)
{
    switch (in_source)
    {
    case DRUNE_C_BOOL: return SourcePreparers<DRUNE_C_BOOL>::Make(in_destination, in_buffer, in_column);
    case DRUNE_C_INT8: return SourcePreparers<DRUNE_C_INT8>::Make(in_destination, in_buffer, in_column);
    case DRUNE_C_INT16: return SourcePreparers<DRUNE_C_INT16>::Make(in_destination, in_buffer, in_column);
    case DRUNE_C_INT32: return SourcePreparers<DRUNE_C_INT32>::Make(in_destination, in_buffer, in_column);
    case DRUNE_C_INT64: return SourcePreparers<DRUNE_C_INT64>::Make(in_destination, in_buffer, in_column);
    case DRUNE_C_DOUBLE64: return SourcePreparers<DRUNE_C_DOUBLE64>::Make(in_destination, in_buffer, in_column);
    case DRUNE_C_STRING: return SourcePreparers<DRUNE_C_STRING>::Make(in_destination, in_buffer, in_column);
    case DRUNE_C_BINARY: return SourcePreparers<DRUNE_C_BINARY>::Make(in_destination, in_buffer, in_column);
    default: ThrowUnknownType();
    }
}

} // namespace

// Decides and checks in one place, before anything is allocated. SBIGINT from a string source, for
// example, matches no case of the switch, gets INT64 from FixedLengthTargetOf and ends as the form
// FixedLength with destination INT64. A DATE from an INT32 source throws as an unsupported
// conversion, and a LONGVARCHAR in a row-based set as an unknown type.
DruneColumnReadPlan PlanColumnRead(DruneHS2TResultType in_form, Support::TDWType in_sqlType, int32_t in_source)
{
    using namespace Support;
    // Row-based row sets read no long character or binary types and no
    // intervals.
    const bool columnar = DRUNE_HS2_COLUMNAR == in_form;
    switch (in_sqlType)
    {
    case TDW_SQL_CHAR:
    case TDW_SQL_VARCHAR:
    case TDW_SQL_WCHAR:
    case TDW_SQL_WVARCHAR:
        return FromEightSources(in_source, DruneColumnReadForm::Character, DRUNE_C_STRING);
    case TDW_SQL_LONGVARCHAR:
    case TDW_SQL_WLONGVARCHAR:
        if (!columnar)
        {
            ThrowUnknownType();
        }
        return FromEightSources(in_source, DruneColumnReadForm::Character, DRUNE_C_STRING);
    // Kept apart from the other two binary types, because VARBINARY is read from row-based sets
    // too.
    case TDW_SQL_VARBINARY:
        return FromEightSources(in_source, DruneColumnReadForm::Binary, DRUNE_C_BINARY);
    case TDW_SQL_BINARY:
    case TDW_SQL_LONGVARBINARY:
        if (!columnar)
        {
            ThrowUnknownType();
        }
        return FromEightSources(in_source, DruneColumnReadForm::Binary, DRUNE_C_BINARY);
    case TDW_SQL_DECIMAL:
        // The destination is the source itself: the values stay in the type they arrived in, and
        // the decimal retriever converts them when a cell is read. The cast is harmless for an
        // unknown source, which FromEightSources refuses.
        return FromEightSources(in_source, DruneColumnReadForm::Decimal, static_cast<DruneCType>(in_source));
    case TDW_SQL_TYPE_DATE:
        return FromTextOnly(in_source, DruneColumnReadForm::Date, "DATE");
    case TDW_SQL_TYPE_TIMESTAMP:
        return FromTextOnly(in_source, DruneColumnReadForm::Timestamp, "TIMESTAMP");
    case TDW_SQL_INTERVAL_DAY:
    case TDW_SQL_INTERVAL_DAY_TO_HOUR:
    case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
    case TDW_SQL_INTERVAL_DAY_TO_SECOND:
    case TDW_SQL_INTERVAL_HOUR:
    case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
    case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
    case TDW_SQL_INTERVAL_MINUTE:
    case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
    case TDW_SQL_INTERVAL_SECOND:
        if (!columnar)
        {
            ThrowUnknownType();
        }
        return FromTextOnly(in_source, DruneColumnReadForm::IntervalDaySecond, "INTERVAL_DAY_TIME_TYPE");
    case TDW_SQL_INTERVAL_MONTH:
    case TDW_SQL_INTERVAL_YEAR:
    case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
        if (!columnar)
        {
            ThrowUnknownType();
        }
        return FromTextOnly(in_source, DruneColumnReadForm::IntervalYearMonth, "INTERVAL_YEAR_MONTH_TYPE");
    default:
        break;
    }
    const DruneCType target = FixedLengthTargetOf(in_sqlType);
    // BOOL stands for "no target" here. A SQL type that should really be read as BOOL would need
    // another marker first.
    if (DRUNE_C_BOOL == target)
    {
        // NUMERIC, TIME, GUID, the C types and anything else.
        ThrowUnknownType();
    }
    return FromEightSources(in_source, DruneColumnReadForm::FixedLength, target);
}

DruneCType DruneSourceCTypeOf(cli::TTypeId::type in_type)
{
    // Asked per column of every result: a switch, not a map search.
    switch (in_type)
    {
    case cli::TTypeId::BOOLEAN_TYPE: return DRUNE_C_BOOL;
    case cli::TTypeId::TINYINT_TYPE: return DRUNE_C_INT8;
    case cli::TTypeId::SMALLINT_TYPE: return DRUNE_C_INT16;
    case cli::TTypeId::INT_TYPE: return DRUNE_C_INT32;
    case cli::TTypeId::BIGINT_TYPE: return DRUNE_C_INT64;
    // FLOAT shares the double source, as its values come in the same 64-bit column as those of
    // DOUBLE.
    case cli::TTypeId::FLOAT_TYPE:
    case cli::TTypeId::DOUBLE_TYPE: return DRUNE_C_DOUBLE64;
    case cli::TTypeId::BINARY_TYPE: return DRUNE_C_BINARY;
    default:
        // Every other id travels as text.
        return DRUNE_C_STRING;
    }
}

// Falls back to text whenever the metadata does not tell the type: for a column past the end of
// the schema, one without type entries, or one whose first entry is not primitive. Queries flagged
// in_isSysEnvTableQuery are text whatever the metadata says.
DruneCType DruneColumnSourceCType(const cli::TGetResultSetMetadataResp& in_metadata, size_t in_column,
                                  bool in_isSysEnvTableQuery)
{
    if (in_isSysEnvTableQuery || in_column >= in_metadata.schema.columns.size())
    {
        return DRUNE_C_STRING;
    }
    const std::vector<cli::TTypeEntry>& types = in_metadata.schema.columns[in_column].typeDesc.types;
    // The test for empty comes first, because front() on an empty vector is undefined.
    if (types.empty() || !types.front().__isset.primitiveEntry)
    {
        return DRUNE_C_STRING;
    }
    return DruneSourceCTypeOf(types.front().primitiveEntry.type);
}

// The plan is made first, so a combination that cannot be read throws before a retriever exists.
// The caller owns the result.
IDruneDataRetriever* CreateHS2DataRetriever(DruneHS2TResultType in_form, Support::TDWType in_sqlType,
                                            int32_t in_source, const Support::SqlTypeMetadata& in_metadata,
                                            Support::IWarningListener* in_listener,
                                            DruneResultSetCurrentRowContext& in_context, uint16_t in_column)
{
    const DruneColumnReadPlan plan = PlanColumnRead(in_form, in_sqlType, in_source);
    const RetrieverArgs args{in_metadata, in_listener, in_context, in_column};
    // Here the form becomes a template argument; a value other than DRUNE_HS2_COLUMNAR is read as
    // row-based, the same split that PlanColumnRead makes.
    return DRUNE_HS2_COLUMNAR == in_form ? MakeRetriever<DRUNE_HS2_COLUMNAR>(plan, in_source, args)
                                         : MakeRetriever<DRUNE_HS2_ROW_BASED>(plan, in_source, args);
}

// Plans as columnar whatever the result is, so it is meant for columnar row sets only. The plan's
// form is dropped, since a preparer depends on the destination type alone.
IDruneTResultColPreparer* CreateHS2ColumnarPreparer(Support::TDWType in_sqlType, int32_t in_source,
                                                    DruneRowSetBuffer& in_buffer, uint16_t in_column)
{
    const DruneColumnReadPlan plan = PlanColumnRead(DRUNE_HS2_COLUMNAR, in_sqlType, in_source);
    return MakePreparer(in_source, plan.m_destination, in_buffer, in_column);
}

// Prepares a column as text without asking PlanColumnRead, so no SQL type is checked; an unknown
// source is still refused by MakePreparer.
template <>
IDruneTResultColPreparer* CreateHS2ColumnarResultColumnPreparer<DRUNE_C_STRING>(int32_t in_source,
                                                                                DruneRowSetBuffer& in_buffer,
                                                                                uint16_t in_column)
{
    return MakePreparer(in_source, DRUNE_C_STRING, in_buffer, in_column);
}

// Replaces all retrievers of the context by new ones for this result. The current row context and
// the result set schema must be set, and the schema must have a column for each entry of
// m_columnSqlTypes, as the loop dereferences both.
void FillDruneDataRetrievers(DruneHS2TResultType in_form, DruneQueryExecutionContext& io_context,
                             const cli::TGetResultSetMetadataResp& in_metadata, Support::IWarningListener* in_listener)
{
    DruneResultSetCurrentRowContext& row = *io_context.m_currentRowContext;
    // The count follows the driver's column types and not the server's schema; a column that the
    // schema lacks is read as text.
    const size_t count = row.m_columnSqlTypes.size();
    // The slots are made for every column before the first is filled, since Reset below addresses
    // them by index.
    io_context.m_dataRetrievers.DeleteResize(count, nullptr);
    for (size_t i = 0; i < count; ++i)
    {
        const uint16_t column = static_cast<uint16_t>(i);
        const DruneCType source = DruneColumnSourceCType(in_metadata, i, io_context.m_isSysEnvTableQuery);
        const Support::SqlTypeMetadata& metadata = *io_context.m_resultSetSchema->m_columns->GetColumn(column)->GetMetadata();
        io_context.m_dataRetrievers.Reset(
            i, CreateHS2DataRetriever(in_form, row.m_columnSqlTypes[i], source, metadata, in_listener, row, column));
    }
}

// Must be given the same row context and metadata as FillDruneDataRetrievers. Otherwise the
// preparer and the retriever of a column could be built from different plans and disagree on the
// type of its values.
void FillDruneColumnarPreparers(DruneRowSetBuffer& io_buffer, const DruneQueryExecutionContext& in_context,
                                const cli::TGetResultSetMetadataResp& in_metadata)
{
    const DruneResultSetCurrentRowContext& row = *in_context.m_currentRowContext;
    const size_t count = row.m_columnSqlTypes.size();
    io_buffer.m_colPreparers.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        const DruneCType source = DruneColumnSourceCType(in_metadata, i, in_context.m_isSysEnvTableQuery);
        // reset hands the new preparer to its slot and drops the one of an earlier result, which
        // resize leaves in place when the buffer is used again.
        io_buffer.m_colPreparers[i].reset(
            CreateHS2ColumnarPreparer(row.m_columnSqlTypes[i], source, io_buffer, static_cast<uint16_t>(i)));
    }
}

// Takes the number of values in the first column as the number of rows: three values in it make
// three rows, whatever the other columns hold. A reply without columns has none.
int64_t DruneColumnarRowCount(const cli::TRowSet& in_rows)
{
    if (in_rows.columns.empty())
    {
        return 0;
    }
    const cli::TColumn& first = in_rows.columns.front();
    // Whichever member is set tells the column's type. The binary and string columns keep their
    // cells in a container of their own, asked through CellCount, while the others are asked for
    // their size.
    if (first.__isset.binaryVal) return static_cast<int64_t>(first.binaryVal.values.CellCount());
    if (first.__isset.boolVal) return static_cast<int64_t>(first.boolVal.values.size());
    if (first.__isset.byteVal) return static_cast<int64_t>(first.byteVal.values.size());
    if (first.__isset.doubleVal) return static_cast<int64_t>(first.doubleVal.values.size());
    if (first.__isset.i16Val) return static_cast<int64_t>(first.i16Val.values.size());
    if (first.__isset.i32Val) return static_cast<int64_t>(first.i32Val.values.size());
    if (first.__isset.i64Val) return static_cast<int64_t>(first.i64Val.values.size());
    if (first.__isset.stringVal) return static_cast<int64_t>(first.stringVal.values.CellCount());
    // A first column with no member set gives no count at all, which is an error and not an empty
    // result.
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                       tavro_wstring(L"HS2ResultColNotSetError")));
}

// Makes sure that each row has a cell for every column before cells are addressed by column index.
// Additional cells are accepted, and a reply without rows passes. With three columns and only two
// cells in the second row, the message gets 2, 2 and 3: the row counted from 1, its cells and the
// columns wanted.
void CheckRowBasedCellCounts(const DruneRowSetBuffer& in_buffer, size_t in_columnCount)
{
    const std::vector<cli::TRow>& rows = in_buffer.m_fetchResultsResp.results.rows;
    for (size_t r = 0; r < rows.size(); ++r)
    {
        if (rows[r].colVals.size() < in_columnCount)
        {
            TAVROTHROW(Support::ErrorException(
                Support::DIAG_GENERAL_ERROR, DRUNE_ERROR, tavro_wstring(L"DruneRowSetRowTooShort"),
                {tavro_wstring(std::to_string(r + 1)), tavro_wstring(std::to_string(rows[r].colVals.size())),
                 tavro_wstring(std::to_string(in_columnCount))}));
        }
    }
}

} // namespace Drune
} // namespace Tavro
