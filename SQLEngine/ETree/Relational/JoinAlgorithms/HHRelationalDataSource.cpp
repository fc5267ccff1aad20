/*
 * Turns the rows of a relational input into single-row blocks laid out as the hash join stores
 * them. The constructor sets up the data requests, with separate ones for long columns. A
 * successful DoMove clears the block, retrieves the needed columns in ascending order and appends
 * a zero in the hash column, so CacheBlock then holds just the current row. Long values go through
 * the long-data cache, and what it returns is stored in their place.
 */
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HHRelationalDataSource.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/JoinLongDataCache.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Tavro {
namespace SQLEngine {

namespace {

// Requests are reused from row to row, so the null flag and length left by the previous row are
// reset before the next retrieval.
void ClearValue(Support::SqlData* io_value)
{
    io_value->SetNull(false);
    io_value->SetLength(0);
}

} // namespace

HHRelationalDataSource::HHRelationalDataSource(ETRelationalExpr* in_input, JoinLongDataCache* in_cache,
                                               const std::vector<int16_t>& in_dataNeeded, uint16_t in_numNeededCols,
                                               const Support::SharedPtr<PartitionFile>& in_partitionFile)
    : IHHDataSource(in_dataNeeded, in_numNeededCols, in_cache, in_partitionFile),
      m_relational(in_input),
      m_longDataRequests(std::make_shared<std::map<uint16_t, std::shared_ptr<ETDataRequest>>>()),
      m_isOpen(false)
{
    TAVRO_ASSERT(m_relational);
    DSI::IColumns* columns = m_relational->GetColumns();
    BuildDataRequests(columns);
    for (uint16_t column = 0; column < HashColumn(); ++column)
    {
        // m_dataNeeded gives a column's stored position, or a negative number if it is not stored.
        // The long-data flags are indexed by that position, so the sign is tested first.
        const int16_t stored = m_dataNeeded[column];
        if ((stored >= 0) && m_longDataFlags[static_cast<size_t>(stored)])
        {
            auto request = std::make_shared<ETDataRequest>(columns->GetColumn(column)->GetMetadata(), false);
            request->SetMaxSize(m_longDataCache->GetRetrieveSize());
            (*m_longDataRequests)[column] = request;
        }
    }
}

HHRelationalDataSource::HHRelationalDataSource(const HHRelationalDataSource& in_other)
    : IHHDataSource(in_other),
      m_relational(in_other.m_relational),
      m_longDataRequests(in_other.m_longDataRequests),
      m_isOpen(in_other.m_isOpen)
{
    // The copy builds its own ordinary requests but shares the map of long-data requests, and so
    // their buffers, with the source it was copied from.
    BuildDataRequests(m_relational->GetColumns());
}

HHRelationalDataSource::~HHRelationalDataSource() = default;

MemBlock* HHRelationalDataSource::CacheBlock()
{
    TAVRO_ASSERT(m_memblock);
    return m_memblock;
}

bool HHRelationalDataSource::DoMove(const ETMoveRequest& in_request)
{
    const bool hasRow = m_relational->Move(in_request);
    // Set before the end-of-input test, so it also holds when the move finds no row.
    m_isInfoStale = true;
    if (!hasRow)
    {
        return false;
    }
    TAVRO_ASSERT(m_memblock);
    m_memblock->Clear();
    TAVRO_ASSERT(m_memblock->CanAppendRow(true));
    if (m_longDataCache)
    {
        m_longDataCache->SetSourceRelationalExpr(m_relational);
    }
    for (uint16_t column = 0; column < HashColumn(); ++column)
    {
        const int16_t stored = m_dataNeeded[column];
        if (stored < 0)
        {
            continue;
        }
        const bool isLong = m_longDataFlags[static_cast<size_t>(stored)];
        ETDataRequest& request = isLong ? *m_longDataRequests->at(column) : *m_dataRequests[static_cast<size_t>(stored)];
        Support::SqlData* value = request.GetSqlData();
        ClearValue(value);
        m_relational->RetrieveData(column, request);
        if (isLong && !value->IsNull())
        {
            // The cache pulls the whole value from the input itself.
            value = m_longDataCache->WriteData(column, value);
        }
        m_memblock->WriteData(value);
    }
    // A placeholder: the first hasher of the row sets its real value.
    const uint64_t placeholder = 0;
    // Written last because the hash column follows the needed columns in the stored row.
    m_memblock->WriteData(reinterpret_cast<const unsigned char*>(&placeholder), sizeof placeholder);
    return true;
}

Support::tavro_wstring HHRelationalDataSource::GetLogString() const
{
    return Support::tavro_wstring(L"HHRelationalDataSource");
}

} // namespace SQLEngine
} // namespace Tavro
