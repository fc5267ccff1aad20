#include "SQLEngine/ETree/Relational/JoinAlgorithms/IndexRowView.h"

#include "DSI/DSIHasherFactory.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HashRowView.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MemBlock.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <cstring>

namespace Tavro {
namespace SQLEngine {

namespace {

const int16_t LONG_DATA_MARKER_TYPE = -2;
const uint32_t LONG_DATA_MARKER_LENGTH = 16;

} // namespace

IndexRowView::IndexRowView(const std::vector<MemBlock*>& in_blocks, DSI::IColumns* in_columnMeta,
                           const std::vector<int16_t>& in_dataNeeded, uint16_t in_storedColumnCount)
    : m_isInfoStale(false),
      m_infoValue(0),
      m_memBlocks(in_blocks),
      m_dataNeeded(in_dataNeeded),
      m_currentRow(-1),
      m_currentBlock(-1),
      m_columnMeta(in_columnMeta)
{
    InitializeDataRequests(in_storedColumnCount);
}

IndexRowView::IndexRowView(const Support::AutoVector<MemBlock>& in_blocks, DSI::IColumns* in_columnMeta,
                           const std::vector<int16_t>& in_dataNeeded, uint16_t in_storedColumnCount)
    : IndexRowView(in_blocks.GetVector(), in_columnMeta, in_dataNeeded, in_storedColumnCount)
{
}

IndexRowView::IndexRowView(MemBlock* in_block, DSI::IColumns* in_columnMeta, const std::vector<int16_t>& in_dataNeeded,
                           uint16_t in_storedColumnCount)
    : IndexRowView(std::vector<MemBlock*>{in_block}, in_columnMeta, in_dataNeeded, in_storedColumnCount)
{
}

IndexRowView::~IndexRowView() = default;

uint16_t IndexRowView::InfoColumn() const
{
    return static_cast<uint16_t>(m_dataNeeded.size() - 1);
}

void IndexRowView::InitializeDataRequests(uint16_t in_storedColumnCount)
{
    m_dataRequests.DeleteResize(in_storedColumnCount, nullptr);
    for (uint16_t column = 0; column < InfoColumn(); ++column)
    {
        const int16_t stored = m_dataNeeded[column];
        if (stored < 0)
        {
            continue;
        }
        Support::SqlTypeMetadata* metadata = m_columnMeta->GetColumn(column)->GetMetadata();
        if (metadata->IsLOBType())
        {
            if (m_longDataMarkerMetadata.IsNull())
            {
                m_longDataMarkerMetadata =
                    Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()
                        ->CreateNewSqlTypeMetadata(LONG_DATA_MARKER_TYPE);
                m_longDataMarkerMetadata->SetLengthOrIntervalPrecision(LONG_DATA_MARKER_LENGTH);
            }
            metadata = m_longDataMarkerMetadata.Get();
        }
        m_dataRequests.Reset(static_cast<size_t>(stored), new ETDataRequest(metadata, false));
        m_dataRequests[static_cast<size_t>(stored)]->SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    }
    const int16_t infoStored = m_dataNeeded.back();
    if (infoStored >= 0)
    {
        m_dataRequests.Reset(static_cast<size_t>(infoStored), new ETDataRequest(HashRowView::GetMetadata(), false));
        m_dataRequests[static_cast<size_t>(infoStored)]->SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    }
}

void IndexRowView::Reset(const std::vector<MemBlock*>& in_blocks)
{
    m_memBlocks = in_blocks;
    m_currentBlock = -1;
    m_currentRow = -1;
}

void IndexRowView::Reset(MemBlock* in_block)
{
    Reset(std::vector<MemBlock*>{in_block});
}

const void* IndexRowView::GetColumn(uint32_t& out_length, uint16_t in_column)
{
    TAVRO_ASSERT(m_dataNeeded[in_column] >= 0);
    const uint16_t mappedCol = static_cast<uint16_t>(m_dataNeeded[in_column]);
    MemBlock* block = CurrentBlock();
    TAVRO_ASSERT(m_currentRow >= 0);
    ETDataRequest& request = *m_dataRequests[mappedCol];
    if ((0 == request.GetOffset()) && (ETDataRequest::RETRIEVE_ALL_DATA == request.GetMaxSize()))
    {
        // The whole value: its bytes where the block holds them, without a
        // copy into the request's holder (hashing reads every stored key).
        // The block asserts that the cell lies inside it.
        int32_t length = 0;
        const unsigned char* bytes = block->GetCell(mappedCol, static_cast<uint32_t>(m_currentRow), length);
        out_length = bytes ? static_cast<uint32_t>(length) : 0;
        return bytes;
    }
    TAVRO_ASSERT(mappedCol < block->GetNumCols() && static_cast<uint32_t>(m_currentRow) < block->GetNumRows());
    Support::SqlData* value = request.GetSqlData();
    value->SetNull(false);
    value->SetLength(0);
    block->RetrieveData(mappedCol, static_cast<uint32_t>(m_currentRow), value, request.GetOffset(),
                        request.GetMaxSize());
    out_length = value->GetLength();
    return value->IsNull() ? nullptr : value->GetBuffer();
}

DSI::IColumn* IndexRowView::GetColumn(uint16_t in_column)
{
    TAVRO_ASSERT(m_dataNeeded[in_column] >= 0 && in_column < m_columnMeta->GetColumnCount());
    return m_columnMeta->GetColumn(in_column);
}

uint64_t IndexRowView::ReadInfoColumn()
{
    if (!m_isInfoStale)
    {
        return m_infoValue;
    }
    uint32_t length = 0;
    const void* bytes = GetColumn(length, InfoColumn());
    TAVRO_ASSERT(bytes && (length == DSI::DSIHasherFactory::LENGTH_OF_HASH_VALUE));
    uint64_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

void IndexRowView::UpdateInfoColumn(const unsigned char* in_bytes, int32_t in_length)
{
    const int16_t stored = m_dataNeeded.back();
    TAVRO_ASSERT(stored >= 0 && m_currentRow >= 0);
    CurrentBlock()->UpdateColumn(in_bytes, in_length, static_cast<uint32_t>(stored),
                                 static_cast<uint32_t>(m_currentRow));
}

} // namespace SQLEngine
} // namespace Tavro
