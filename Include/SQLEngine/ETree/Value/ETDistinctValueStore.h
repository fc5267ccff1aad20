#pragma once

#include "SQLEngine/SESortKeys.h"
#include "Support/AutoPtr.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {
class DSIResultSetColumns;
} // namespace DSI
namespace Support {
class SqlData;
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

class DSIExtExecutorContext;
class ETDataRequest;
class ETSortedTemporaryTable;

// The values of one group of a DISTINCT aggregate, in a one-column sorted
// temporary table of the engine: appended unsorted, sorted once at the first
// read, then read in the table's distinct move, each distinct value once, in
// ascending order. The table spills to swap storage under the memory budget;
// between groups it is emptied and reused.
//
// Per group: AppendCell and WriteData for each value, then MoveNext and
// RetrieveValue while MoveNext answers true, then Reset. Owned by one
// aggregate node and used by one thread at a time.
class ETDistinctValueStore
{
public:
    // The column is of the operand's SQL type alone (signed, default
    // precision, scale and length, the binary collation) and the column size
    // as its length. The table's row blocks aim at in_blockSizeHint bytes and
    // its sort keeps in_blockCount blocks; it compresses when the
    // connection's DSI_CONN_SHOULD_COMPRESS says so and orders NULLs as
    // DSI_CONN_NULL_COLLATION says. A null metadata or context is an internal
    // assertion.
    ETDistinctValueStore(Support::SqlTypeMetadata* in_metadata, unsigned int in_columnSize,
                         unsigned long in_blockSizeHint, unsigned int in_blockCount,
                         const std::atomic<bool>& in_isCanceled, DSIExtExecutorContext* in_context);
    ~ETDistinctValueStore();

    // Whether values of the type are kept whole beside the first bytes a
    // row holds (text and binary values of any length, long values): such
    // values must be written whole.
    static bool KeepsValuesWhole(const Support::SqlTypeMetadata& in_metadata);

    ETDistinctValueStore(const ETDistinctValueStore&) = delete;
    ETDistinctValueStore& operator=(const ETDistinctValueStore&) = delete;

    // Starts the row of a new value.
    void AppendCell();
    // The value of the row just started (the invalid-operation error
    // otherwise); answers the table's WriteData.
    bool WriteData(Support::SqlData* in_data, uint64_t in_offset);
    // Checks the cancel flag, sorts after the last append, and moves to the
    // next distinct value; false when there is none.
    bool MoveNext();
    // The current value from the request's offset, at most its maximum size
    // (the invalid-operation error when not reading); answers the table's
    // RetrieveData.
    bool RetrieveValue(ETDataRequest& io_request);
    // Discards every value; the table keeps its minimum of blocks.
    void Reset();
    // The next MoveNext starts again at the first distinct value, so that a
    // walk cut short by an error can be made again.
    void Rewind();

private:
    enum State : int32_t
    {
        STATE_IDLE = -1,
        STATE_READING = 0,
        STATE_APPENDING = 1
    };

    void PrepareColumn(Support::SqlTypeMetadata* in_metadata, unsigned int in_columnSize);

    Support::AutoPtr<DSI::DSIResultSetColumns> m_columns;
    Support::AutoPtr<ETSortedTemporaryTable> m_valuesTable;
    int32_t m_state;
    std::vector<SESortSpec> m_sortSpecs;
    bool m_isSorted;
    const std::atomic<bool>& m_isCanceled;
};

} // namespace SQLEngine
} // namespace Tavro
