// The choice of a column's retriever and preparer: one matrix per row-set
// form maps the column's SQL type and the C type in which the server sends it
// to a way of reading it (DruneColumnReadPlan), and both the retriever and
// the preparer are made from that plan, so that they accept and refuse the
// same pairs with the same errors.
#pragma once

#include "driver/HiveClient/DruneCType.h"
#include "driver/HiveClient/DruneDataRetriever.h"
#include "driver/HiveClient/IDruneTResultColPreparer.h"

#include "Support/TypedDataWrapper/TDWType.h"

#include <thrift-generated/TCLIService_types.h>

#include <cstdint>

namespace Tavro {
namespace Support {
class IWarningListener;
class SqlTypeMetadata;
} // namespace Support

namespace Drune {

class DruneQueryExecutionContext;
class DruneRowSetBuffer;

// How a column is read.
enum class DruneColumnReadForm
{
    Character,         // text: the bytes as sent, or converted to text
    Binary,            // bytes: as sent, or the value's native bytes
    FixedLength,       // bit, integers and floating point: in place, as m_target
    Decimal,           // exact numeric from decimal text
    Date,              // from text only
    Timestamp,         // from text only
    IntervalDaySecond, // from text only
    IntervalYearMonth  // from text only
};

struct DruneColumnReadPlan
{
    DruneColumnReadForm m_form;
    // The C type the column is read as: FixedLength's target, string for the
    // character, date, time-stamp and interval forms, binary for the binary
    // form, the source itself for decimals.
    DruneCType m_destination;
};

// The matrix of the row-set form: the plan of a column, or HY000
// "DruneUnknownType" (no reading of that SQL type, or a source outside the
// eight that HiveServer2 sends) or "UnsupportedDataConversionError" (a
// date, time-stamp or interval column not sent as text).
DruneColumnReadPlan PlanColumnRead(DruneHS2TResultType in_form, Support::TDWType in_sqlType, int32_t in_source);

// The C type in which the server sends a primitive TTypeId: string for every
// id other than the boolean, integer, floating and binary ones.
DruneCType DruneSourceCTypeOf(apache::hive::service::cli::thrift::TTypeId::type in_type);

// A column's source C type: string for the system environment query, else
// by the first type entry of its description (string for a complex type or
// a column the metadata does not describe).
DruneCType DruneColumnSourceCType(const apache::hive::service::cli::thrift::TGetResultSetMetadataResp& in_metadata,
                                  size_t in_column, bool in_isSysEnvTableQuery);

// A new retriever of the plan's kind, owned by the caller.
IDruneDataRetriever* CreateHS2DataRetriever(DruneHS2TResultType in_form, Support::TDWType in_sqlType,
                                            int32_t in_source, const Support::SqlTypeMetadata& in_metadata,
                                            Support::IWarningListener* in_listener,
                                            DruneResultSetCurrentRowContext& in_context, uint16_t in_column);

// A new columnar preparer (source, destination of the plan), owned by the
// caller.
IDruneTResultColPreparer* CreateHS2ColumnarPreparer(Support::TDWType in_sqlType, int32_t in_source,
                                                    DruneRowSetBuffer& in_buffer, uint16_t in_column);

// The preparer of a column read as Destination from in_source; only the
// string destination is made this way. "DruneUnknownType" for a source
// outside the eight.
template <DruneCType Destination>
IDruneTResultColPreparer* CreateHS2ColumnarResultColumnPreparer(int32_t in_source, DruneRowSetBuffer& in_buffer,
                                                                uint16_t in_column);
template <>
IDruneTResultColPreparer* CreateHS2ColumnarResultColumnPreparer<DRUNE_C_STRING>(int32_t in_source,
                                                                                DruneRowSetBuffer& in_buffer,
                                                                                uint16_t in_column);

// One retriever per column of the execution's current-row context into its
// retriever list, from the metadata reply; refusals throw, and the
// retrievers already made stay in the list.
void FillDruneDataRetrievers(DruneHS2TResultType in_form, DruneQueryExecutionContext& io_context,
                             const apache::hive::service::cli::thrift::TGetResultSetMetadataResp& in_metadata,
                             Support::IWarningListener* in_listener);

// One preparer per column into the buffer's list, the same way.
void FillDruneColumnarPreparers(DruneRowSetBuffer& io_buffer, const DruneQueryExecutionContext& in_context,
                                const apache::hive::service::cli::thrift::TGetResultSetMetadataResp& in_metadata);

// The rows of a columnar page: the values of its first column, from the
// first of its value lists that is present; HY000 "HS2ResultColNotSetError"
// when none is. A page without columns has none.
int64_t DruneColumnarRowCount(const apache::hive::service::cli::thrift::TRowSet& in_rows);

// A row-based page's rows each hold a cell for every column; HY000 naming
// the first row that does not.
void CheckRowBasedCellCounts(const DruneRowSetBuffer& in_buffer, size_t in_columnCount);

} // namespace Drune
} // namespace Tavro
