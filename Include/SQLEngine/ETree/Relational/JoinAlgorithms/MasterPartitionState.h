#pragma once

#include "SQLEngine/ETree/Relational/JoinAlgorithms/Partition.h"

namespace Tavro {
namespace SQLEngine {

// The streamed side of a pair joined in memory: one row at a time through a
// one-page cache block lent to its data source.
class MasterPartitionState : public Partition, public IMasterJoinUnit
{
public:
    // With in_forRepartition the repartitioning master sets itself up.
    MasterPartitionState(const Partition& in_partition, Partition* in_partner, uint64_t in_numOfMemBlocks,
                         bool in_forRepartition);
    ~MasterPartitionState() override;

    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    bool MarkCell(uint16_t) override { return false; }
    void Close() override;
    bool MoveToNextRow() override;
    void Match() override {}
    IRowView* GetRow() override { return m_dataSource.Get(); }
    uint64_t RecycleMemoryBlocks() override;

protected:
    Support::AutoPtr<MemBlock> m_cacheBlock;
};

} // namespace SQLEngine
} // namespace Tavro
