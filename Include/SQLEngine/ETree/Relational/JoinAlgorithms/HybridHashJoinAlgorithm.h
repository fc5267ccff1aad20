#pragma once

#include "SQLEngine/ETree/Relational/JoinAlgorithms/AbstractJoinAlgorithmAdapter.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBFallBackJoinAlgorithm.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace Tavro {
namespace DSI {
class DSIColumnMetadata;
class IMemoryContext;
} // namespace DSI
namespace Support {
class IWarningListener;
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

class DummySlaveUnit;
class ETKeySet;
class ETRelationalExpr;
class ETRowComparator;
class ETValueList;
class JoinLongDataCache;
class Partition;
class PartitionFile;

// The equi-join under a fixed budget of blocks. Both inputs are split by
// the hash of their key columns into partitions of one spill file; a pair
// whose smaller side fits is joined in memory (that side indexed, the other
// streamed), a pair that does not fit is split again by further hash bits
// while the rows that fit join at once, and a pair hashing cannot split
// (heavily repeated keys) falls back to a nested block join with key
// filters. Once Reset, the join keeps every partition, so later executions
// re-join from the spill file without reading the inputs again.
class HybridHashJoinAlgorithm : public AbstractJoinAlgorithmAdapter
{
public:
    using PartitionPair = std::pair<Partition*, Partition*>;

    // The inputs are not owned; the key lists are, pairwise equal in the
    // join condition, with the comparison's types per pair. A long-data key
    // raises the invalid-operation error ("CheckJoinOnLongData").
    HybridHashJoinAlgorithm(const DSI::IMemoryContext& in_memoryContext, ETRelationalExpr* in_left,
                            ETRelationalExpr* in_right, Support::AutoPtr<ETValueList> in_leftExprs,
                            Support::AutoPtr<ETValueList> in_rightExprs, AEJoinType in_joinType,
                            Support::AutoVector<Support::SqlTypeMetadata>& in_compSqlTypeMeta,
                            Support::AutoVector<DSI::DSIColumnMetadata>& in_compColMeta,
                            Support::IWarningListener* in_warningListener, DSIExtDataEngineContext* in_context,
                            IFunctorFactory* in_functorFactory, const std::atomic<bool>& in_isCanceled);
    ~HybridHashJoinAlgorithm() override;

    void RegisterManagerAgent(IMemManagerAgent* in_agent) override { m_managerAgent = in_agent; }
    // The long-data reserve first, then whole and partial blocks while the
    // join still accepts memory.
    uint64_t Assign(uint64_t in_bytes) override;
    // The long-data reserve and MIN_TOTAL_BLOCKS blocks.
    uint64_t GetRequiredMemory() const override;

    bool LoadNextJoinUnit(std::pair<IJoinUnit*, IJoinUnit*>& out_units) override;
    bool IsMasterJoinUnitOnLeft() const override;
    void Match() override;
    bool IsOuterRow() const override;
    bool MoveMaster() override;
    bool MoveSlave() override;
    void SeekSlave() override;
    void CloseRelations() override;
    void Open(DSI::DSICursorType in_cursorType) override;
    // The first switches keep mode on and reads the inputs again; later ones
    // re-join from the spill file alone.
    void Reset() override;
    bool LoadMasterSlave(std::pair<ISlaveJoinUnit*, IMasterJoinUnit*>& out_units) override;

    uint32_t GetBlockSize() const { return m_blockSize; }
    uint64_t GetAvailableBlocks() const { return m_availableBlocks; }
    bool IsKeepingPartitions() const { return m_isKeepingPartitions; }
    const PartitionFile& GetPartitionFile() const { return *m_partitionFile; }
    // Bytes the join holds: its blocks, those lent to the current pair, the
    // part of a block and the long-data reserve.
    uint64_t GetHeldMemory() const;
    // What the current pair is joined with.
    bool IsFallingBack() const { return !m_fallBack.IsNull(); }

private:
    struct Side
    {
        Support::AutoPtr<ETRelationalExpr> m_input;
        std::vector<uint16_t> m_hashColumns;
        std::vector<int16_t> m_dataNeeded;
        uint16_t m_numNeededCols = 0;
        uint64_t m_rowSize = 0;
        Support::AutoPtr<JoinLongDataCache> m_longDataCache;
    };

    void WrapInputRelation(Side& io_side, ETRelationalExpr* in_input, ETValueList* in_exprs,
                           Support::AutoVector<Support::SqlTypeMetadata>& in_types,
                           Support::AutoVector<DSI::DSIColumnMetadata>& in_columns,
                           Support::IWarningListener* in_warningListener);
    void CheckJoinOnLongData(Side& io_side, size_t in_keyCount);
    void CalculateRowSizeAndDataNeeded(Side& io_side);
    // The key columns compared by the wrapped left input's collations.
    void CreateHashColComparator(Support::AutoVector<Support::SqlTypeMetadata>& in_types);
    Partition* NewWholeInput(Side& io_side);
    void LoadFirstPartition();
    // Joins the pair in memory when a side fits.
    bool LoadFittingPair(const PartitionPair& in_pair, std::pair<ISlaveJoinUnit*, IMasterJoinUnit*>& out_units);
    void LoadRepartitionedPair(const PartitionPair& in_pair, bool in_holdRight,
                               std::pair<ISlaveJoinUnit*, IMasterJoinUnit*>& out_units);
    bool LoadFallBackPair(const PartitionPair& in_pair, std::pair<ISlaveJoinUnit*, IMasterJoinUnit*>& out_units);
    void DisposeCurrentPartition();
    // In keep mode, after a first pair that joined the whole left input.
    void RecycleBeyondTheSlavesRows();
    void PairPartitions(std::map<uint32_t, Partition*> in_left, std::map<uint32_t, Partition*> in_right,
                        std::deque<PartitionPair>& io_list);
    void CreateFallBack(Partition& in_left, Partition& in_right);
    void AssignBlocks(uint64_t in_blocksForMaster, bool in_lendRestToSlave);
    void RecycleBlocks(uint64_t in_blocks, bool in_fromSlave);
    void RecycleMemory(uint64_t in_keepBlocks);
    uint64_t CalculateRequiredMem() const;
    void DestroyLastJoinedPartitions();
    void DestroyBlocks();
    void CloseFallBack();
    Partition* SlaveState() const;
    // Blocks a partition needs to be joined in memory; saturating.
    static uint64_t BlocksNeeded(const Partition* in_partition);
    static void DestroyPartitions(std::deque<PartitionPair>& io_list);

    const DSI::IMemoryContext& m_memoryContext;
    Support::AutoPtr<ETValueList> m_leftExprs;
    Support::AutoPtr<ETValueList> m_rightExprs;
    Side m_left;
    Side m_right;
    Support::AutoPtr<ETKeySet> m_keySet;
    Support::AutoPtr<ETRowComparator> m_hashColComparator;
    bool m_hasDisposedPartition;
    uint32_t m_blockSize;
    Support::AutoPtr<NBFallBackJoinAlgorithm> m_fallBack;
    bool m_isKeepingPartitions;
    DSIExtDataEngineContext* m_context;
    IFunctorFactory* m_functorFactory;
    std::deque<PartitionPair> m_joinedPartitions;
    std::deque<PartitionPair> m_partitionsToJoin;
    PartitionPair m_currentPartitions;
    Support::AutoPtr<Partition> m_leftState;
    Support::AutoPtr<Partition> m_rightState;
    Support::AutoPtr<DummySlaveUnit> m_dummySlave;
    Support::SharedPtr<PartitionFile> m_partitionFile;
    uint64_t m_availableBlocks;
    uint64_t m_blocksForSlave;
    uint64_t m_blocksForMaster;
    bool m_acceptsMemory;
    IMemManagerAgent* m_managerAgent;
    Support::AutoPtr<FallBackAgentImpl> m_fallBackAgent;
    uint64_t m_extraMemory;
    int64_t m_longDataMemory;
    const std::atomic<bool>& m_isCanceled;
};

} // namespace SQLEngine
} // namespace Tavro
