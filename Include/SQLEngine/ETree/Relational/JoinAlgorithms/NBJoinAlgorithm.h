#pragma once

#include "SQLEngine/ETree/Relational/JoinAlgorithms/AbstractJoinAlgorithmAdapter.h"
#include "Support/AutoPtr.h"

#include <atomic>
#include <cstdint>

namespace Tavro {
namespace DSI {
class IMemoryContext;
} // namespace DSI

namespace SQLEngine {

class ETRelationalExpr;
class IMemManagerAgent;
class InMemJoinUnit;
class RelationWrapperJoinUnit;

// The nested block join: the slave operand read into blocks as large as the
// join's memory allows, the master operand scanned once per block. The left
// operand is the slave but in a right outer join (so that the preserved side
// of an outer join is the slave, whose unmatched rows are known after each
// block); a full outer join also tracks the master rows that matched in any
// block, and outputs an unmatched one during the last block's scan. The
// output order depends on the block size, and so on the memory given.
class NBJoinAlgorithm : public AbstractJoinAlgorithmAdapter
{
public:
    // The operands are not owned.
    NBJoinAlgorithm(const DSI::IMemoryContext& in_memoryContext, ETRelationalExpr* in_left, ETRelationalExpr* in_right,
                    AEJoinType in_joinType, const std::atomic<bool>& in_isCanceled);
    ~NBJoinAlgorithm() override;

    void RegisterManagerAgent(IMemManagerAgent* in_agent) override { m_memManagerAgent = in_agent; }
    // The master unit's share first; the rest goes to the block while slave
    // rows remain, and is declined otherwise.
    uint64_t Assign(uint64_t in_bytes) override;
    // Room for one slave row, the long-data cache's piece and the master
    // unit's page.
    uint64_t GetRequiredMemory() const override;
    bool IsMasterJoinUnitOnLeft() const override { return m_isMasterLeft; }
    void CloseRelations() override;
    void Open(DSI::DSICursorType in_cursorType) override;
    void Reset() override;
    bool MoveMasterUnmatch() override;
    bool LoadMasterSlave(std::pair<ISlaveJoinUnit*, IMasterJoinUnit*>& out_units) override;

    uint64_t GetAssignedMemory() const { return m_assignedMemory; }
    // The blocks loaded since the last Open or Reset: the master is scanned
    // once for each.
    uint64_t GetBlockCount() const { return m_blockCount; }

private:
    // Fills the block with consecutive slave rows; a block without room for
    // one row raises the invalid-operation error ("LoadSlaveUnit") while
    // slave rows remain.
    void LoadSlaveUnit();
    // Stands the slave relation on its first row.
    void MoveSlaveToFirstRow();

    ETRelationalExpr* m_slaveRelation;
    Support::AutoPtr<InMemJoinUnit> m_inMemJoinUnit;
    Support::AutoPtr<RelationWrapperJoinUnit> m_relationWrapperJoinUnit;
    const bool m_isMasterLeft;
    bool m_hasMoreSlaveRows;
    bool m_isFirstBlockLoaded;
    IMemManagerAgent* m_memManagerAgent;
    uint64_t m_assignedMemory;
    uint64_t m_blockCount;
    const std::atomic<bool>& m_isCanceled;
};

} // namespace SQLEngine
} // namespace Tavro
