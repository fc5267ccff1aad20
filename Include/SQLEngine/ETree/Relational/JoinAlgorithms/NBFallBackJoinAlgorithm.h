#pragma once

#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/ETree/MemManager/IMemManagerAgent.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/IJoinAlgorithmAdapter.h"
#include "SQLEngine/SEFunctionNames.h"
#include "Support/AutoPtr.h"

#include <atomic>
#include <cstdint>

namespace Tavro {
namespace DSI {
class IMemoryContext;
} // namespace DSI

namespace SQLEngine {

class DSIExtDataEngineContext;
class ETBooleanExpr;
class ETJoinedUnitWrapper;
class IFunctorFactory;
class IHHDataSource;
class MemBlock;
class NBJoinAlgorithm;

// The memory agent of a hash join's fallback: the fallback lives on what the
// hash join lends it, so it is granted nothing and gives nothing back.
class FallBackAgentImpl : public IMemManagerAgent
{
public:
    void RecycleMemory(uint64_t) override {}
    uint64_t Require(uint64_t) override { return 0; }
};

// A nested block join over a pair of hash partitions that hashing cannot
// split further (heavily repeated keys). Rows of such a pair agree only in
// their hash value, so each candidate slave row must also pass one equality
// filter per key before the join's own condition sees it.
class NBFallBackJoinAlgorithm : public IJoinAlgorithmAdapter
{
public:
    // Neither source is owned.
    NBFallBackJoinAlgorithm(const DSI::IMemoryContext& in_memoryContext, IHHDataSource* in_left,
                            IHHDataSource* in_right, AEJoinType in_joinType, uint64_t in_leftRowSize,
                            uint64_t in_rightRowSize, uint32_t in_blockSize, DSIExtDataEngineContext* in_context,
                            IFunctorFactory* in_functorFactory, const std::atomic<bool>& in_isCanceled);
    ~NBFallBackJoinAlgorithm() override;

    // Only equality is a key filter; any other comparison raises the
    // invalid-argument error.
    virtual void AddFilter(uint16_t in_leftColumn, uint16_t in_rightColumn, SEComparisonType in_type);

    void RegisterManagerAgent(IMemManagerAgent* in_agent) override;
    // The two page buffers first, once; the rest goes to the nested join.
    uint64_t Assign(uint64_t in_bytes) override;
    uint64_t GetRequiredMemory() const override;
    void Open(DSI::DSICursorType in_cursorType) override;
    bool LoadNextJoinUnit(std::pair<IJoinUnit*, IJoinUnit*>& out_units) override;
    bool IsMasterJoinUnitOnLeft() const override;
    void Match() override;
    bool IsOuterRow() const override;
    bool MoveMaster() override;
    // The next slave row whose keys equal the master row's; an outer row
    // is not filtered.
    bool MoveSlave() override;
    void SeekSlave() override;
    void CloseRelations() override;
    void Reset() override;

    size_t GetFilterCount() const { return m_filters.size(); }

private:
    bool PassesFilters();

    Support::AutoPtr<ETJoinedUnitWrapper> m_leftWrapper;
    Support::AutoPtr<ETJoinedUnitWrapper> m_rightWrapper;
    IHHDataSource* m_leftSource;
    IHHDataSource* m_rightSource;
    Support::AutoVector<ETBooleanExpr> m_filters;
    Support::AutoPtr<NBJoinAlgorithm> m_nbJoin;
    DSIExtDataEngineContext* m_dataEngineContext;
    IFunctorFactory* m_functorFactory;
    const uint32_t m_blockSize;
    Support::AutoVector<MemBlock> m_blocks;
    const uint64_t m_leftRowSize;
    const uint64_t m_rightRowSize;
    uint16_t m_numBlocksAvailable;
};

} // namespace SQLEngine
} // namespace Tavro
