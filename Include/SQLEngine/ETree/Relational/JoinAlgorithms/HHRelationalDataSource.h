#pragma once

#include "SQLEngine/ETree/Relational/JoinAlgorithms/IHHDataSource.h"

#include <map>
#include <memory>

namespace Tavro {
namespace SQLEngine {

// A whole input of a hash join as a data source: each move copies the
// input's current row once into the one-row cache block, long values into
// the long-data cache, and a placeholder hash the first hasher replaces. The
// input is not owned and is opened by the join.
class HHRelationalDataSource : public IHHDataSource
{
public:
    HHRelationalDataSource(ETRelationalExpr* in_input, JoinLongDataCache* in_cache,
                           const std::vector<int16_t>& in_dataNeeded, uint16_t in_numNeededCols,
                           const Support::SharedPtr<PartitionFile>& in_partitionFile);
    HHRelationalDataSource(const HHRelationalDataSource& in_other);
    ~HHRelationalDataSource() override;

    HHRelationalDataSource& operator=(const HHRelationalDataSource&) = delete;

    void Destroy() override { Close(); }
    bool IsFileDataSource() const override { return false; }

    uint16_t GetColumnCount() override { return m_relational->GetColumnCount(); }
    DSI::IColumn* GetColumn(uint16_t in_column) override { return m_relational->GetColumn(in_column); }
    using IHHDataSource::GetColumn;
    DSI::IColumns* GetColumns() override { return m_relational->GetColumns(); }
    bool GetRowCount(uint64_t& out_rowCount) override { return m_relational->GetRowCount(out_rowCount); }
    bool IsOffsetSupported() override { return m_relational->IsOffsetSupported(); }
    void Open(const Context&) override { m_isOpen = true; }
    bool IsOpen() override { return m_isOpen; }
    void Close() override { m_isOpen = false; }
    void Reset() override { m_relational->Reset(); }
    bool MarkCell(uint16_t in_column) override { return m_relational->MarkCell(in_column); }
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override
    {
        return m_relational->RetrieveData(in_column, io_request);
    }
    bool DoMove(const ETMoveRequest& in_request) override;
    Support::tavro_wstring GetLogString() const override;

protected:
    uint32_t CurrentRow() const override { return 0; }
    MemBlock* CacheBlock() override;

private:
    ETRelationalExpr* m_relational;
    // Requests that fetch a long value from the input, by input column.
    std::shared_ptr<std::map<uint16_t, std::shared_ptr<ETDataRequest>>> m_longDataRequests;
    bool m_isOpen;
};

} // namespace SQLEngine
} // namespace Tavro
