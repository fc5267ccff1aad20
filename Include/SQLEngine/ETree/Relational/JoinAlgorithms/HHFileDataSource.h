#pragma once

#include "SQLEngine/ETree/Relational/JoinAlgorithms/IHHDataSource.h"

namespace Tavro {
namespace SQLEngine {

// One spilled partition of a hash join as a data source: written page by
// page through the spill file while the partition is filled, then read a
// page at a time into the cache block. Writing ends with the first move or
// reset.
class HHFileDataSource : public IHHDataSource
{
public:
    // Reads partition in_serialNum with the layout of in_source.
    HHFileDataSource(IHHDataSource* in_source, uint64_t in_serialNum);
    // A second reader of the same partition, at the same position.
    HHFileDataSource(const HHFileDataSource& in_other);
    ~HHFileDataSource() override;

    HHFileDataSource& operator=(const HHFileDataSource&) = delete;

    bool LoadBlock(MemBlock* io_block) override;
    MemBlockIterator LoadBlocks(MemBlockIterator::Position& io_first, MemBlockIterator::Position in_last) override;
    void WriteBlock(MemBlock* in_block) override;
    void Destroy() override {}
    bool IsFileDataSource() const override { return true; }
    uint64_t GetSerialNum() const { return m_serialNum; }

    uint16_t GetColumnCount() override;
    DSI::IColumn* GetColumn(uint16_t in_column) override;
    using IHHDataSource::GetColumn;
    DSI::IColumns* GetColumns() override { return m_columns; }
    // The rows written, once writing has ended.
    bool GetRowCount(uint64_t& out_rowCount) override;
    bool IsOffsetSupported() override { return false; }
    void Open(const Context& in_context) override;
    bool IsOpen() override { return m_isOpen; }
    void Close() override {}
    // Reading starts again at the first page.
    void Reset() override;
    bool MarkCell(uint16_t) override { return false; }
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override
    {
        return RetrieveStored(in_column, io_request);
    }
    bool DoMove(const ETMoveRequest& in_request) override;
    Support::tavro_wstring GetLogString() const override;

protected:
    uint32_t CurrentRow() const override;
    MemBlock* CacheBlock() override;

private:
    uint64_t m_serialNum;
    DSI::IColumns* m_columns;
    uint64_t m_numOfRows;
    // In the cache block; -1 before the first row of a page.
    int32_t m_currentRow;
    bool m_hasMorePages;
    bool m_isOpen;
    bool m_isWriting;
};

} // namespace SQLEngine
} // namespace Tavro
