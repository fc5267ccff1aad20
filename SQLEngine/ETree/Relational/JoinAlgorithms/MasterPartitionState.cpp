#include "SQLEngine/ETree/Relational/JoinAlgorithms/MasterPartitionState.h"

#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

MasterPartitionState::MasterPartitionState(const Partition& in_partition, Partition* in_partner,
                                           uint64_t in_numOfMemBlocks, bool in_forRepartition)
    : Partition(in_partition)
{
    SetPaired(in_partner);
    if (m_dataSource->IsFileDataSource())
    {
        m_dataSource->Reset();
    }
    if (in_forRepartition)
    {
        return;
    }
    m_state = MASTER;
    TAVRO_ASSERT(1 == in_numOfMemBlocks);
    m_numOfAssignedMemBlocks = 1;
    m_cacheBlock.Attach(new MemBlock(m_dataSource->GetNumNeededCols(), m_rowSize));
    m_cacheBlock->IncreaseMemLimit(m_blockSize);
    m_dataSource->SetCache(m_cacheBlock.Get());
}

MasterPartitionState::~MasterPartitionState()
{
    m_dataSource->ReleaseCache();
}

bool MasterPartitionState::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    return m_dataSource->RetrieveData(in_column, io_request);
}

void MasterPartitionState::Close()
{
    m_dataSource->ReleaseCache();
    Partition::Close();
}

bool MasterPartitionState::MoveToNextRow()
{
    // Move tells the source's listeners, when it has any.
    return m_dataSource->Move(ETMoveRequest(DSI::DSI_DIR_NEXT, 1));
}

uint64_t MasterPartitionState::RecycleMemoryBlocks()
{
    m_dataSource->ReleaseCache();
    m_cacheBlock.Attach(nullptr);
    const uint64_t blocks = m_numOfAssignedMemBlocks;
    m_numOfAssignedMemBlocks = 0;
    return blocks;
}

} // namespace SQLEngine
} // namespace Tavro
