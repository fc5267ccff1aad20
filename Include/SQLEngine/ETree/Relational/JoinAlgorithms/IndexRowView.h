#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/IRowView.h"
#include "Support/AutoPtr.h"
#include "Support/Tavro.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {
class IColumns;
} // namespace DSI

namespace SQLEngine {

class MemBlock;

// A row held in a set of blocks, (block, row) at a time. in_dataNeeded maps
// each column of the input relation to its stored column, negative when it
// is not stored; its last entry is the stored column of the row's extra
// (hash) value. Long values are stored as their 16-byte long-data marker.
// The view neither owns nor watches the blocks.
class IndexRowView : public IRowView
{
public:
    IndexRowView(const std::vector<MemBlock*>& in_blocks, DSI::IColumns* in_columnMeta,
                 const std::vector<int16_t>& in_dataNeeded, uint16_t in_storedColumnCount);
    IndexRowView(const Support::AutoVector<MemBlock>& in_blocks, DSI::IColumns* in_columnMeta,
                 const std::vector<int16_t>& in_dataNeeded, uint16_t in_storedColumnCount);
    IndexRowView(MemBlock* in_block, DSI::IColumns* in_columnMeta, const std::vector<int16_t>& in_dataNeeded,
                 uint16_t in_storedColumnCount);
    ~IndexRowView() override;

    IndexRowView(const IndexRowView&) = delete;
    IndexRowView& operator=(const IndexRowView&) = delete;

    // The block must be one of the view's (an internal assertion).
    void SetRowNum(uint32_t in_blockNum, uint32_t in_rowNum)
    {
        TAVRO_ASSERT(in_blockNum < m_memBlocks.size());
        m_currentBlock = static_cast<int32_t>(in_blockNum);
        m_currentRow = static_cast<int32_t>(in_rowNum);
    }
    // Other blocks; no row is current.
    void Reset(const std::vector<MemBlock*>& in_blocks);
    void Reset(MemBlock* in_block);

    // Only a stored column of a current row (internal assertions).
    const void* GetColumn(uint32_t& out_length, uint16_t in_column) override;
    DSI::IColumn* GetColumn(uint16_t in_column) override;
    // The remembered value, or, while it is stale, the 8 stored bytes.
    uint64_t ReadInfoColumn() override;
    void UpdateInfoColumn(const unsigned char* in_bytes, int32_t in_length) override;
    void UpdateInfoColumn(uint64_t in_value) override { m_infoValue = in_value; }
    void SetIsInfoStale(bool in_isStale) override { m_isInfoStale = in_isStale; }
    bool GetIsInfoStale() override { return m_isInfoStale; }

private:
    void InitializeDataRequests(uint16_t in_storedColumnCount);
    MemBlock* CurrentBlock()
    {
        TAVRO_ASSERT(m_currentBlock >= 0 &&
                     static_cast<uint32_t>(m_currentBlock) < static_cast<uint32_t>(m_memBlocks.size()));
        return m_memBlocks[static_cast<size_t>(m_currentBlock)];
    }
    uint16_t InfoColumn() const;

    bool m_isInfoStale;
    uint64_t m_infoValue;
    std::vector<MemBlock*> m_memBlocks;
    const std::vector<int16_t>& m_dataNeeded;
    int32_t m_currentRow;
    int32_t m_currentBlock;
    DSI::IColumns* m_columnMeta;
    Support::AutoVector<ETDataRequest> m_dataRequests;
    Support::AutoPtr<Support::SqlTypeMetadata> m_longDataMarkerMetadata;
};

} // namespace SQLEngine
} // namespace Tavro
