/*
 * Joins two inputs by hash within a memory budget counted in blocks. Open queues one pair of
 * partitions that spans both inputs. LoadMasterSlave takes pairs from the front of
 * m_partitionsToJoin and holds one side in memory, splits both sides into sub-partitions, or hands
 * the pair to a fallback join. The next load first disposes of the finished pair, which queues its
 * sub-partitions and takes back the blocks lent to its states. Memory must be assigned before
 * units are loaded. From the first Reset on, partitions are kept so that later passes can join
 * them again.
 */
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HybridHashJoinAlgorithm.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/ETKeySet.h"
#include "SQLEngine/ETRowComparator.h"
#include "SQLEngine/ETree/MemManager/IMemManagerAgent.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETAddColRelation.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HHRelationalDataSource.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HashBuckets.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/JoinLongDataCache.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MasterPartitionState.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/PartitionFile.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/RepartitionStates.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/SlavePartitionState.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/AttributeData.h"
#include "Support/NumberCast.h"

#include <algorithm>
#include <limits>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/JoinAlgorithms/HybridHashJoinAlgorithm.cpp";

// A long value is sized as this many bytes in a stored row: the rest lives
// in the long-data cache.
const uint32_t LONG_DATA_WIDTH = 256;

// Per stored column its length, and the hash column.
const uint64_t CELL_OVERHEAD = 8;

// What BlocksNeeded returns when adding its two blocks would overflow, so a partition of unknown
// size counts as not fitting.
const uint64_t NO_LIMIT = std::numeric_limits<uint64_t>::max();

// Tells whether a state carries sub-partitions. The two Take functions below cast without checking
// further, so this test has to come first.
bool IsRepartitionState(const Partition& in_state)
{
    return (Partition::SLAVE_REPARTITION == in_state.GetState()) ||
           (Partition::MASTER_REPARTITION == in_state.GetState());
}

// Any state other than the slave's is cast to the master's, so the caller must already know that
// it is a repartition state.
std::map<uint32_t, Partition*> TakeSubPartitions(Partition& io_state)
{
    if (Partition::SLAVE_REPARTITION == io_state.GetState())
    {
        return static_cast<SlaveRepartitionState&>(io_state).TakeSubPartitions();
    }
    return static_cast<MasterRepartitionState&>(io_state).TakeSubPartitions();
}

std::map<uint32_t, Partition*> TakeProcessedPartitions(Partition& io_state)
{
    if (Partition::SLAVE_REPARTITION == io_state.GetState())
    {
        return static_cast<SlaveRepartitionState&>(io_state).TakeProcessedPartitions();
    }
    return static_cast<MasterRepartitionState&>(io_state).TakeProcessedPartitions();
}

// Accepts null because a one-sided pair has an empty half. Destroy has to run while the object
// still exists, hence before the delete.
void DestroyPartition(Partition* in_partition)
{
    if (in_partition)
    {
        in_partition->Destroy();
        delete in_partition;
    }
}

} // namespace

HybridHashJoinAlgorithm::HybridHashJoinAlgorithm(
    const DSI::IMemoryContext& in_memoryContext, ETRelationalExpr* in_left, ETRelationalExpr* in_right,
    Support::AutoPtr<ETValueList> in_leftExprs, Support::AutoPtr<ETValueList> in_rightExprs, AEJoinType in_joinType,
    Support::AutoVector<Support::SqlTypeMetadata>& in_compSqlTypeMeta,
    Support::AutoVector<DSI::DSIColumnMetadata>& in_compColMeta, Support::IWarningListener* in_warningListener,
    DSIExtDataEngineContext* in_context, IFunctorFactory* in_functorFactory, const std::atomic<bool>& in_isCanceled)
    : AbstractJoinAlgorithmAdapter(in_joinType),
      m_memoryContext(in_memoryContext),
      m_leftExprs(std::move(in_leftExprs)),
      m_rightExprs(std::move(in_rightExprs)),
      m_hasDisposedPartition(false),
      m_blockSize(0),
      m_isKeepingPartitions(false),
      m_context(in_context),
      m_functorFactory(in_functorFactory),
      m_currentPartitions(nullptr, nullptr),
      m_partitionFile(new PartitionFile()),
      m_availableBlocks(0),
      m_blocksForSlave(0),
      m_blocksForMaster(0),
      m_acceptsMemory(true),
      m_managerAgent(nullptr),
      m_extraMemory(0),
      m_longDataMemory(0),
      m_isCanceled(in_isCanceled)
{
    // The order of the steps matters: wrapping adds the key columns, the row sizes count them, the
    // block size depends on the row sizes, and the comparator reads the wrapped left input.
    const size_t keyCount = m_leftExprs->GetChildCount();
    TAVRO_ASSERT((keyCount == m_rightExprs->GetChildCount()) && (in_compSqlTypeMeta.size() == in_compColMeta.size()) &&
                 (keyCount == in_compSqlTypeMeta.size()));
    WrapInputRelation(m_left, in_left, m_leftExprs.Get(), in_compSqlTypeMeta, in_compColMeta, in_warningListener);
    WrapInputRelation(m_right, in_right, m_rightExprs.Get(), in_compSqlTypeMeta, in_compColMeta, in_warningListener);
    CheckJoinOnLongData(m_left, keyCount);
    CheckJoinOnLongData(m_right, keyCount);
    CalculateRowSizeAndDataNeeded(m_left);
    CalculateRowSizeAndDataNeeded(m_right);
    // Both sides share one partition file, so its block must hold the wider row of the two. With a
    // 65,536-byte block and a 100,000-byte row, one doubling to 131,072 is enough.
    while (std::max(m_left.m_rowSize, m_right.m_rowSize) > m_partitionFile->GetBlockSize(false))
    {
        m_partitionFile->DoubleBlockSize();
    }
    m_blockSize = m_partitionFile->GetBlockSize(false);
    CreateHashColComparator(in_compSqlTypeMeta);
}

HybridHashJoinAlgorithm::~HybridHashJoinAlgorithm()
{
    // The fallback and the states work on partitions owned by the lists below, so they are
    // released before those partitions are destroyed.
    m_fallBack.Attach(nullptr);
    m_leftState.Attach(nullptr);
    m_rightState.Attach(nullptr);
    DestroyPartition(m_currentPartitions.first);
    DestroyPartition(m_currentPartitions.second);
    DestroyPartitions(m_partitionsToJoin);
    DestroyPartitions(m_joinedPartitions);
}

// Puts the join keys behind the input's own columns as extra columns. With 5 input columns and 2
// keys, the hash columns become 5 and 6. Both sides use the same key types, which lets their keys
// be compared directly.
void HybridHashJoinAlgorithm::WrapInputRelation(Side& io_side, ETRelationalExpr* in_input, ETValueList* in_exprs,
                                                Support::AutoVector<Support::SqlTypeMetadata>& in_types,
                                                Support::AutoVector<DSI::DSIColumnMetadata>& in_columns,
                                                Support::IWarningListener* in_warningListener)
{
    const uint16_t inputColumns = in_input->GetColumnCount();
    Support::AutoPtr<DSI::DSIResultSetColumns> added(new DSI::DSIResultSetColumns());
    for (size_t key = 0; key < in_types.size(); ++key)
    {
        added->AddColumn(Support::AutoPtr<DSI::IColumn>(new DSI::DSIResultSetColumn(
            in_types[key]->Clone(),
            Support::AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata(*in_columns[key])))));
        // The cast throws if the column number no longer fits in 16 bits.
        io_side.m_hashColumns.push_back(
            Support::tavro_number_cast_throw<uint16_t>(inputColumns + key, __func__, __FILE__, __LINE__));
    }
    io_side.m_input.Attach(
        new ETAddColRelation(in_input, in_exprs, Support::AutoPtr<DSI::IColumns>(added.Detach()), in_warningListener));
}

// Refuses long data as a join key by throwing. It reads m_hashColumns, so the side must have been
// wrapped first.
void HybridHashJoinAlgorithm::CheckJoinOnLongData(Side& io_side, size_t in_keyCount)
{
    for (size_t key = 0; key < in_keyCount; ++key)
    {
        if (io_side.m_input->GetColumn(io_side.m_hashColumns[key])->GetMetadata()->IsLOBType())
        {
            SETHROW_INVALID_OPR_IN("CheckJoinOnLongData", SOURCE);
        }
    }
}

// Maps input columns to stored positions and adds up the largest row size. If columns 0, 2 and 3
// of 4 are needed, m_dataNeeded becomes 0, -1, 1, 2, 3, where the last entry is the hash column,
// and m_numNeededCols is 4. The overhead is then 8 * 4 + 8 = 40 bytes on top of the column widths.
void HybridHashJoinAlgorithm::CalculateRowSizeAndDataNeeded(Side& io_side)
{
    ETRelationalExpr& input = *io_side.m_input;
    const uint16_t columns = input.GetColumnCount();
    io_side.m_dataNeeded.assign(columns + 1u, -1);
    int16_t next = 0;
    for (uint16_t column = 0; column < columns; ++column)
    {
        if (!input.GetDataNeeded(column))
        {
            continue;
        }
        io_side.m_dataNeeded[column] = next++;
        DSI::IColumn* described = input.GetColumn(column);
        // One cache serves all long columns of a side, so it is made at the first one found.
        if (described->GetMetadata()->IsLOBType() && io_side.m_longDataCache.IsNull())
        {
            io_side.m_longDataCache.Attach(new JoinLongDataCache());
            io_side.m_longDataCache->SetSourceRelationalExpr(&input);
            // The reserve is counted once, even if both sides have a cache. A negative value means
            // it is still owed to the join, a positive one that it is held; Assign and
            // CloseRelations flip the sign.
            if (0 == m_longDataMemory)
            {
                m_longDataMemory = -static_cast<int64_t>(io_side.m_longDataCache->GetRetrieveSize());
            }
        }
        io_side.m_rowSize += DSI::RowProperties::GetMaxColumnWidth(described, LONG_DATA_WIDTH);
    }
    io_side.m_dataNeeded[columns] = next;
    io_side.m_numNeededCols = Support::tavro_number_cast_throw<uint16_t>(next + 1, __func__, __FILE__, __LINE__);
    io_side.m_rowSize += CELL_OVERHEAD * io_side.m_numNeededCols + CELL_OVERHEAD;
}

void HybridHashJoinAlgorithm::CreateHashColComparator(Support::AutoVector<Support::SqlTypeMetadata>& in_types)
{
    TAVRO_ASSERT(m_context);
    std::vector<ETColumnKeyInfo> keys;
    for (size_t key = 0; key < in_types.size(); ++key)
    {
        // Keys are numbered from 0 by their place among the hash columns, not by their column in
        // the input. The left side's collation is used for comparing both sides.
        keys.push_back(ETColumnKeyInfo{static_cast<uint16_t>(key), in_types[key],
                                       m_left.m_input->GetColumn(m_left.m_hashColumns[key])->GetCollation(), true});
    }
    const Support::AttributeData* nullCollation = m_context->GetProperty(DSI::DSI_CONN_NULL_COLLATION);
    TAVRO_ASSERT(nullCollation);
    m_keySet.Attach(new ETKeySet(keys, m_context->GetCustomBehaviorProvider(), nullCollation->GetUInt32Value()));
    m_hashColComparator.Attach(new ETRowComparator(*m_keySet));
}

uint64_t HybridHashJoinAlgorithm::GetRequiredMemory() const
{
    // The absolute value is taken because the long-data reserve counts whether it is still owed or
    // already held. Below MIN_TOTAL_BLOCKS, CalculateNumHashBuckets would throw.
    return static_cast<uint64_t>(std::abs(m_longDataMemory)) + MIN_TOTAL_BLOCKS * m_blockSize;
}

uint64_t HybridHashJoinAlgorithm::GetHeldMemory() const
{
    // Blocks lent to the master and slave states still belong to the join and are counted with the
    // free ones. A long-data reserve that is still owed counts as 0.
    const uint64_t blocks = m_availableBlocks + m_blocksForSlave + m_blocksForMaster;
    return static_cast<uint64_t>(m_blockSize) * blocks + m_extraMemory +
           static_cast<uint64_t>(std::max<int64_t>(0, m_longDataMemory));
}

// Pays the long-data reserve first and keeps the rest as loose bytes, returning what was taken.
// With 1,000 bytes owed and 5,000 offered, 4,000 go to m_extraMemory and 5,000 is returned. Once
// RecycleMemory has stopped further intake, the same call would take just the 1,000.
uint64_t HybridHashJoinAlgorithm::Assign(uint64_t in_bytes)
{
    uint64_t taken = 0;
    if (m_longDataMemory < 0)
    {
        m_longDataMemory = -m_longDataMemory;
        taken = std::min(static_cast<uint64_t>(m_longDataMemory), in_bytes);
        in_bytes -= taken;
    }
    if (m_acceptsMemory && (0 != in_bytes))
    {
        // The bytes stay loose until LoadMasterSlave turns them into whole blocks.
        m_extraMemory += in_bytes;
        taken += in_bytes;
    }
    return taken;
}

void HybridHashJoinAlgorithm::Open(DSI::DSICursorType in_cursorType)
{
    const ETRelationalExpr::Context context(in_cursorType, 0, false);
    m_left.m_input->Open(context);
    m_right.m_input->Open(context);
    for (Side* side : {&m_left, &m_right})
    {
        // A fresh cache drops the long values of an earlier execution. A side without long columns
        // has no cache to replace.
        if (!side->m_longDataCache.IsNull())
        {
            side->m_longDataCache.Attach(new JoinLongDataCache());
            side->m_longDataCache->SetSourceRelationalExpr(side->m_input.Get());
        }
    }
    // Marks the coming pair as the first of this execution, which DisposeCurrentPartition checks
    // before it gives memory back early.
    m_hasDisposedPartition = false;
    DestroyPartitions(m_partitionsToJoin);
    DestroyPartitions(m_joinedPartitions);
    LoadFirstPartition();
}

Partition* HybridHashJoinAlgorithm::NewWholeInput(Side& io_side)
{
    Support::AutoPtr<IHHDataSource> source(
        new HHRelationalDataSource(io_side.m_input.Get(), io_side.m_longDataCache.Get(), io_side.m_dataNeeded,
                                   io_side.m_numNeededCols, m_partitionFile));
    Partition* partition = new Partition(m_partitionFile->GetNextPartitionSerialNum(), std::move(source),
                                         io_side.m_hashColumns, io_side.m_rowSize, m_blockSize);
    // The size of an unread input is unknown. Setting it to the maximum keeps the pair from being
    // taken for one that fits in memory.
    partition->SetSizeToMax();
    return partition;
}

void HybridHashJoinAlgorithm::LoadFirstPartition()
{
    // The smart pointers keep ownership until the pair is in the queue, so nothing leaks if adding
    // it throws. After that the queue owns both partitions.
    Support::AutoPtr<Partition> left(NewWholeInput(m_left));
    Support::AutoPtr<Partition> right(NewWholeInput(m_right));
    m_partitionsToJoin.emplace_back(left.Get(), right.Get());
    left.Detach();
    right.Detach();
}

bool HybridHashJoinAlgorithm::LoadNextJoinUnit(std::pair<IJoinUnit*, IJoinUnit*>& out_units)
{
    // An active fallback is used up before the base class moves on to further pairs. It must be
    // closed first, because the calls below go to it for as long as it exists.
    if (!m_fallBack.IsNull())
    {
        if (m_fallBack->LoadNextJoinUnit(out_units))
        {
            return true;
        }
        CloseFallBack();
    }
    return AbstractJoinAlgorithmAdapter::LoadNextJoinUnit(out_units);
}

// Does nothing when no fallback is active, so CloseRelations and Reset can call it without a
// check.
void HybridHashJoinAlgorithm::CloseFallBack()
{
    if (!m_fallBack.IsNull())
    {
        m_fallBack->CloseRelations();
        m_fallBack.Attach(nullptr);
    }
}

bool HybridHashJoinAlgorithm::IsMasterJoinUnitOnLeft() const
{
    // m_isMasterOnLeft describes the pair loaded by this class; the fallback picks its own sides
    // and has to be asked.
    return m_fallBack.IsNull() ? m_isMasterOnLeft : m_fallBack->IsMasterJoinUnitOnLeft();
}

// Goes to the fallback while one is active, as do the four methods that follow, because the
// current rows are then held there.
void HybridHashJoinAlgorithm::Match()
{
    m_fallBack.IsNull() ? AbstractJoinAlgorithmAdapter::Match() : m_fallBack->Match();
}

bool HybridHashJoinAlgorithm::IsOuterRow() const
{
    return m_fallBack.IsNull() ? AbstractJoinAlgorithmAdapter::IsOuterRow() : m_fallBack->IsOuterRow();
}

bool HybridHashJoinAlgorithm::MoveMaster()
{
    return m_fallBack.IsNull() ? AbstractJoinAlgorithmAdapter::MoveMaster() : m_fallBack->MoveMaster();
}

bool HybridHashJoinAlgorithm::MoveSlave()
{
    return m_fallBack.IsNull() ? AbstractJoinAlgorithmAdapter::MoveSlave() : m_fallBack->MoveSlave();
}

void HybridHashJoinAlgorithm::SeekSlave()
{
    m_fallBack.IsNull() ? AbstractJoinAlgorithmAdapter::SeekSlave() : m_fallBack->SeekSlave();
}

// Blocks needed to hold a partition in memory: its own size, one for the other side's master and
// one cache block. A partition of 10 blocks needs 12.
uint64_t HybridHashJoinAlgorithm::BlocksNeeded(const Partition* in_partition)
{
    const uint64_t size = in_partition->GetSizeInBlock();
    return (size > NO_LIMIT - 2) ? NO_LIMIT : size + 2;
}

bool HybridHashJoinAlgorithm::LoadMasterSlave(std::pair<ISlaveJoinUnit*, IMasterJoinUnit*>& out_units)
{
    // Must come first: it returns the lent blocks and may queue new pairs, so both the block count
    // and the test for an empty queue depend on it.
    DisposeCurrentPartition();
    if (!m_hasDisposedPartition || (m_extraMemory >= m_blockSize))
    {
        // Whole blocks are taken from the loose bytes and the remainder stays. With 4,096-byte
        // blocks, 10,000 bytes give 2 blocks and leave 1,808.
        m_availableBlocks += m_extraMemory / m_blockSize;
        m_extraMemory %= m_blockSize;
    }
    if (m_partitionsToJoin.empty())
    {
        return false;
    }
    const PartitionPair pair = m_partitionsToJoin.front();
    m_partitionsToJoin.pop_front();
    // A pair being split stays here and is destroyed with its states. The other paths move it to
    // m_joinedPartitions and clear this member, so that it has one owner.
    m_currentPartitions = pair;
    if ((nullptr == pair.first) || (nullptr == pair.second))
    {
        // A one-sided pair: its rows come out as outer rows.
        m_joinedPartitions.push_back(pair);
        m_currentPartitions = PartitionPair(nullptr, nullptr);
        m_isMasterOnLeft = (nullptr == pair.second);
        Partition* present = m_isMasterOnLeft ? pair.first : pair.second;
        MasterPartitionState* master = new MasterPartitionState(*present, nullptr, 1, false);
        (m_isMasterOnLeft ? m_leftState : m_rightState).Attach(master);
        // The dummy slave needs no memory, so the rest stays available instead of being lent.
        AssignBlocks(1, false);
        m_dummySlave.Attach(new DummySlaveUnit());
        out_units = {m_dummySlave.Get(), master};
        return true;
    }
    if (LoadFittingPair(pair, out_units))
    {
        return true;
    }
    const bool canSplitLeft = pair.first->CanRepartition();
    const bool canSplitRight = pair.second->CanRepartition();
    // Picks the side to hold. If just one side can be split, that side is held. If both can, an
    // outer join's preserved side becomes the master, and otherwise the larger side is held, the
    // left one on a tie. For an inner join of 40 blocks on the left and 90 on the right, the right
    // is held.
    const bool holdRight =
        !canSplitLeft ||
        (canSplitRight && (AE_RIGHT_OUTER_JOIN != m_joinType) &&
         ((pair.first->GetSizeInBlock() < pair.second->GetSizeInBlock()) || (AE_LEFT_OUTER_JOIN == m_joinType)));
    // True just when neither side can be split, since a left side that can be split would have
    // been held instead.
    if (holdRight && !canSplitRight)
    {
        return LoadFallBackPair(pair, out_units);
    }
    LoadRepartitionedPair(pair, holdRight, out_units);
    return true;
}

// Joins a pair directly if at least one side fits in memory. With 20 blocks available and sides of
// 10 and 30, the needs are 12 and 32, so the first is held and the second streamed. If it returns
// false, nothing has been changed and the caller can go on to splitting.
bool HybridHashJoinAlgorithm::LoadFittingPair(const PartitionPair& in_pair,
                                              std::pair<ISlaveJoinUnit*, IMasterJoinUnit*>& out_units)
{
    const uint64_t available = m_availableBlocks;
    const bool leftFits = BlocksNeeded(in_pair.first) <= available;
    const bool rightFits = BlocksNeeded(in_pair.second) <= available;
    if (!leftFits && !rightFits)
    {
        return false;
    }
    // Both fitting, the larger is held: fewer rows are streamed past it.
    const bool holdLeft =
        leftFits && (!rightFits || (in_pair.first->GetSizeInBlock() >= in_pair.second->GetSizeInBlock()));
    Partition* slavePart = holdLeft ? in_pair.first : in_pair.second;
    Partition* masterPart = holdLeft ? in_pair.second : in_pair.first;
    m_isMasterOnLeft = !holdLeft;
    SlavePartitionState* slave =
        new SlavePartitionState(*slavePart, masterPart, m_hashColComparator.Get(), available - 1, false);
    (holdLeft ? m_leftState : m_rightState).Attach(slave);
    MasterPartitionState* master = new MasterPartitionState(*masterPart, slave, 1, false);
    (holdLeft ? m_rightState : m_leftState).Attach(master);
    // The pair stays alive in the joined list, because the states read from its partitions and
    // Reset may queue it again.
    m_joinedPartitions.push_back(in_pair);
    m_currentPartitions = PartitionPair(nullptr, nullptr);
    // Must match the shares given to the two states above, one block for the master and the rest
    // for the slave. RecycleBlocks asserts that the same numbers come back.
    AssignBlocks(1, true);
    out_units = {slave, master};
    return true;
}

// Splits both sides into the same number of buckets, so rows with equal keys land under the same
// bucket number. With 102 blocks available, the root of 100 is 10, the quotient is 10 and the next
// power of two is 16. The master then gets 17 blocks and the slave 85.
void HybridHashJoinAlgorithm::LoadRepartitionedPair(const PartitionPair& in_pair, bool in_holdRight,
                                                    std::pair<ISlaveJoinUnit*, IMasterJoinUnit*>& out_units)
{
    const uint64_t available = m_availableBlocks;
    // Throws if fewer than MIN_TOTAL_BLOCKS are available.
    const uint64_t buckets = CalculateNumHashBuckets(available);
    const uint32_t bucketCount = Support::tavro_number_cast_throw<uint32_t>(buckets, __func__, __FILE__, __LINE__);
    Partition* slavePart = in_holdRight ? in_pair.second : in_pair.first;
    Partition* masterPart = in_holdRight ? in_pair.first : in_pair.second;
    // The master is preserved if its unmatched rows must appear in the result: in a full join, or
    // in a one-sided outer join that keeps the master's side.
    const bool isMasterPreserved =
        (AE_FULL_OUTER_JOIN == m_joinType) || ((in_holdRight ? AE_LEFT_OUTER_JOIN : AE_RIGHT_OUTER_JOIN) == m_joinType);
    m_isMasterOnLeft = in_holdRight;
    SlaveRepartitionState* slave =
        new SlaveRepartitionState(*slavePart, masterPart, m_hashColComparator.Get(), available - (buckets + 1),
                                  m_isKeepingPartitions, bucketCount, m_isCanceled);
    (in_holdRight ? m_rightState : m_leftState).Attach(slave);
    MasterRepartitionState* master = new MasterRepartitionState(*masterPart, slave, buckets + 1, bucketCount,
                                                                m_isCanceled, m_isKeepingPartitions, isMasterPreserved);
    (in_holdRight ? m_leftState : m_rightState).Attach(master);
    // The pair stays in m_currentPartitions, since its sub-partitions will take its place and the
    // parents can then be destroyed.
    AssignBlocks(buckets + 1, true);
    out_units = {slave, master};
}

// Hands a pair to the fallback when it neither fits nor can be split. No states are attached, so
// the next DisposeCurrentPartition returns at once.
bool HybridHashJoinAlgorithm::LoadFallBackPair(const PartitionPair& in_pair,
                                               std::pair<ISlaveJoinUnit*, IMasterJoinUnit*>& out_units)
{
    CreateFallBack(*in_pair.first, *in_pair.second);
    // The fallback reads the data sources of these partitions, so they have to outlive it; the
    // joined list keeps them.
    m_joinedPartitions.push_back(in_pair);
    m_currentPartitions = PartitionPair(nullptr, nullptr);
    std::pair<IJoinUnit*, IJoinUnit*> units(nullptr, nullptr);
    if (!m_fallBack->LoadNextJoinUnit(units))
    {
        // Both partitions empty: the next pair follows.
        CloseFallBack();
        // Returns the next pair's units, or false once the queue is empty.
        return LoadMasterSlave(out_units);
    }
    const bool isMasterOnLeft = m_fallBack->IsMasterJoinUnitOnLeft();
    // The fallback reports its units as left and right, while the caller expects slave and master.
    IJoinUnit* slave = isMasterOnLeft ? units.second : units.first;
    IJoinUnit* master = isMasterOnLeft ? units.first : units.second;
    out_units = {dynamic_cast<ISlaveJoinUnit*>(slave), dynamic_cast<IMasterJoinUnit*>(master)};
    TAVRO_ASSERT(out_units.first && out_units.second);
    return true;
}

// Builds the fallback over the pair's data sources with an equality filter for each key. It works
// with the free blocks and loose bytes of this join, which stay counted here and are not entered
// as lent.
void HybridHashJoinAlgorithm::CreateFallBack(Partition& in_left, Partition& in_right)
{
    m_fallBack.Attach(new NBFallBackJoinAlgorithm(m_memoryContext, in_left.GetDataSource(), in_right.GetDataSource(),
                                                  m_joinType, m_left.m_rowSize, m_right.m_rowSize, m_blockSize,
                                                  m_context, m_functorFactory, m_isCanceled));
    for (size_t key = 0; key < m_left.m_hashColumns.size(); ++key)
    {
        m_fallBack->AddFilter(m_left.m_hashColumns[key], m_right.m_hashColumns[key], SE_COMP_EQ);
    }
    m_fallBackAgent.Attach(new FallBackAgentImpl());
    m_fallBack->RegisterManagerAgent(m_fallBackAgent.Get());
    uint64_t have = static_cast<uint64_t>(m_blockSize) * m_availableBlocks + m_extraMemory;
    const uint64_t required = m_fallBack->GetRequiredMemory();
    // If the memory held is too small, just the difference is requested: with 40,000 bytes held
    // and 64,000 required, 24,000. The grant is added to m_extraMemory, so it goes back with the
    // rest later.
    if (have < required)
    {
        const uint64_t balance = required - have;
        const uint64_t assigned = m_managerAgent ? m_managerAgent->Require(balance) : 0;
        if (0 == assigned)
        {
            // Dropped before throwing, so that later calls are not sent to a fallback that was
            // never opened. A missing manager counts as a refusal.
            m_fallBack.Attach(nullptr);
            throw SESqlEngineException(Support::DIAG_MEM_ALLOC_ERR, L"MemAllocErr");
        }
        TAVRO_ASSERT(assigned == balance);
        m_extraMemory += assigned;
        have = required;
    }
    // The memory has to be in place before the fallback is opened.
    m_fallBack->Assign(have);
    m_fallBack->Open(DSI::DSI_FORWARD_ONLY);
}

Partition* HybridHashJoinAlgorithm::SlaveState() const
{
    return m_isMasterOnLeft ? m_rightState.Get() : m_leftState.Get();
}

// Finishes the pair loaded last: queues its sub-partitions, takes back its blocks and, when
// partitions are kept, returns memory that no remaining pair can use. With no states attached, as
// before the first pair or after a fallback, there is nothing to do.
void HybridHashJoinAlgorithm::DisposeCurrentPartition()
{
    if (m_leftState.IsNull() && m_rightState.IsNull())
    {
        return;
    }
    // Testing the left state is enough, because repartition states are attached to both sides
    // together.
    if (!m_leftState.IsNull() && IsRepartitionState(*m_leftState))
    {
        std::map<uint32_t, Partition*> leftSubPartitions = TakeSubPartitions(*m_leftState);
        // Has to be read before the map is moved away in the next statement.
        const bool isLeftJoined = leftSubPartitions.empty();
        PairPartitions(std::move(leftSubPartitions), TakeSubPartitions(*m_rightState), m_partitionsToJoin);
        if (m_isKeepingPartitions)
        {
            // Partitions already joined in this pass are paired as well, so that the next Reset
            // can join them again.
            PairPartitions(TakeProcessedPartitions(*m_leftState), TakeProcessedPartitions(*m_rightState),
                           m_joinedPartitions);
            // Applies just to the first pair of an execution, and just if no left sub-partitions
            // are left to join.
            if (!m_hasDisposedPartition && isLeftJoined)
            {
                RecycleBeyondTheSlavesRows();
            }
        }
    }
    // Comes after the pairing, because it deletes the states from which the sub-partitions were
    // taken.
    DestroyLastJoinedPartitions();
    if (m_isKeepingPartitions)
    {
        // A pair the fallback joins may need more blocks than the join
        // holds: it keeps what it holds and gives nothing back.
        const uint64_t required = CalculateRequiredMem();
        if (required <= m_availableBlocks)
        {
            RecycleMemory(required);
        }
    }
    m_hasDisposedPartition = true;
}

void HybridHashJoinAlgorithm::RecycleBeyondTheSlavesRows()
{
    // The whole left input was joined in the first pair: what follows never
    // holds more than the slave held in memory, and a pair's master and
    // cache block.
    Partition* slave = SlaveState();
    Partition* master = (slave == m_leftState.Get()) ? m_rightState.Get() : m_leftState.Get();
    TAVRO_ASSERT(Partition::SLAVE_REPARTITION == slave->GetState());
    // Read before the blocks are recycled, while the slave still has them.
    const uint64_t slaveBlocks = static_cast<SlaveRepartitionState*>(slave)->GetMemoryUsageInBlock();
    RecycleBlocks(slave->RecycleMemoryBlocks(), true);
    RecycleBlocks(master->RecycleMemoryBlocks(), false);
    // Works on the available blocks, so both states must have returned theirs. If the slave used
    // 30 blocks, 32 are kept and the others go back to the manager.
    RecycleMemory(slaveBlocks + 2);
}

// Takes ownership of both maps and pairs partitions by bucket number. With left buckets 1 and 2
// and right buckets 2 and 3, bucket 2 becomes a full pair. Bucket 1 is kept alone in a left or
// full join, bucket 3 alone in a right or full join, and otherwise they are destroyed.
void HybridHashJoinAlgorithm::PairPartitions(std::map<uint32_t, Partition*> in_left,
                                             std::map<uint32_t, Partition*> in_right,
                                             std::deque<PartitionPair>& io_list)
{
    const bool keepsLeft = (AE_LEFT_OUTER_JOIN == m_joinType) || (AE_FULL_OUTER_JOIN == m_joinType);
    const bool keepsRight = (AE_RIGHT_OUTER_JOIN == m_joinType) || (AE_FULL_OUTER_JOIN == m_joinType);
    for (auto& entry : in_left)
    {
        const auto partner = in_right.find(entry.first);
        if (partner != in_right.end())
        {
            io_list.emplace_back(entry.second, partner->second);
            // Removing the partner leaves just the unmatched right partitions for the second loop.
            in_right.erase(partner);
        }
        else if (keepsLeft)
        {
            io_list.emplace_back(entry.second, nullptr);
        }
        else
        {
            // Its rows can produce no output.
            DestroyPartition(entry.second);
        }
    }
    for (auto& entry : in_right)
    {
        if (keepsRight)
        {
            io_list.emplace_back(nullptr, entry.second);
        }
        else
        {
            DestroyPartition(entry.second);
        }
    }
}

void HybridHashJoinAlgorithm::DestroyLastJoinedPartitions()
{
    // Looked up before the loop clears the states, since it tells which loan the returned blocks
    // belong to.
    Partition* slave = SlaveState();
    for (Support::AutoPtr<Partition>* state : {&m_leftState, &m_rightState})
    {
        if (!state->IsNull())
        {
            const bool isSlave = (state->Get() == slave);
            RecycleBlocks((*state)->RecycleMemoryBlocks(), isSlave);
            // The state goes before the partition it works on, which is destroyed after the loop.
            state->Attach(nullptr);
        }
    }
    DestroyPartition(m_currentPartitions.first);
    DestroyPartition(m_currentPartitions.second);
    m_currentPartitions = PartitionPair(nullptr, nullptr);
    m_dummySlave.Attach(nullptr);
}

// Moves free blocks to the master and, on request, lends the remainder to the slave. From 20
// blocks with 1 for the master, the slave gets 19 and none stay available.
void HybridHashJoinAlgorithm::AssignBlocks(uint64_t in_blocksForMaster, bool in_lendRestToSlave)
{
    // Strictly less, so at least one block remains after the master has its share.
    TAVRO_ASSERT(in_blocksForMaster < m_availableBlocks);
    m_blocksForMaster += in_blocksForMaster;
    m_availableBlocks -= in_blocksForMaster;
    if (in_lendRestToSlave)
    {
        m_blocksForSlave = m_availableBlocks;
        m_availableBlocks = 0;
    }
}

// A loan comes back whole, in one step. A second call for the same side passes the assertion just
// with 0 blocks.
void HybridHashJoinAlgorithm::RecycleBlocks(uint64_t in_blocks, bool in_fromSlave)
{
    uint64_t& lent = in_fromSlave ? m_blocksForSlave : m_blocksForMaster;
    TAVRO_ASSERT(in_blocks == lent);
    m_availableBlocks += in_blocks;
    lent = 0;
}

// Keeps in_keepBlocks and gives the other free blocks and the loose bytes back to the manager.
// With 4,096-byte blocks, 10 available, 4 to keep and 100 loose bytes, that is 6 * 4,096 + 100 =
// 24,676 bytes.
void HybridHashJoinAlgorithm::RecycleMemory(uint64_t in_keepBlocks)
{
    TAVRO_ASSERT(in_keepBlocks <= m_availableBlocks);
    // From here on, Assign takes nothing beyond an owed long-data reserve, until CloseRelations
    // lifts this.
    m_acceptsMemory = false;
    const uint64_t bytes = static_cast<uint64_t>(m_blockSize) * (m_availableBlocks - in_keepBlocks) + m_extraMemory;
    if (m_managerAgent && (0 != bytes))
    {
        m_managerAgent->RecycleMemory(bytes);
    }
    m_availableBlocks = in_keepBlocks;
    m_extraMemory = 0;
}

// Finds the largest need among the pairs, where a full pair counts with its smaller side because
// holding one side is enough. Pairs of 10 and 30 blocks and of 25 and 8 need 12 and 10, so 12 is
// returned. Joined pairs count too, since Reset queues them again.
uint64_t HybridHashJoinAlgorithm::CalculateRequiredMem() const
{
    // A one-sided pair streams its side through one block, and assigning it
    // leaves at least one more available.
    const uint64_t oneSidedPairBlocks = 2;
    uint64_t required = 0;
    for (const std::deque<PartitionPair>* list : {&m_partitionsToJoin, &m_joinedPartitions})
    {
        for (const PartitionPair& pair : *list)
        {
            const bool isOneSided = (nullptr == pair.first) || (nullptr == pair.second);
            required = std::max(required, isOneSided ? oneSidedPairBlocks
                                                     : std::min(BlocksNeeded(pair.first), BlocksNeeded(pair.second)));
        }
    }
    return required;
}

// Turns the free blocks back into loose bytes so that they can be returned as one sum. Lent blocks
// must have come back before.
void HybridHashJoinAlgorithm::DestroyBlocks()
{
    TAVRO_ASSERT((0 == m_blocksForSlave) && (0 == m_blocksForMaster));
    m_extraMemory += static_cast<uint64_t>(m_blockSize) * m_availableBlocks;
    m_availableBlocks = 0;
}

void HybridHashJoinAlgorithm::DestroyPartitions(std::deque<PartitionPair>& io_list)
{
    for (PartitionPair& pair : io_list)
    {
        DestroyPartition(pair.first);
        DestroyPartition(pair.second);
    }
    // Cleared so that a later call does not destroy the same partitions twice.
    io_list.clear();
}

void HybridHashJoinAlgorithm::CloseRelations()
{
    // The fallback reads from partitions in the joined list, so it is closed before they are
    // destroyed.
    CloseFallBack();
    m_left.m_input->Close();
    m_right.m_input->Close();
    DestroyPartitions(m_partitionsToJoin);
    DestroyPartitions(m_joinedPartitions);
    // Brings the lent blocks back, which DestroyBlocks asserts before it counts the memory to
    // return.
    DestroyLastJoinedPartitions();
    DestroyBlocks();
    uint64_t bytes = m_extraMemory;
    if (m_longDataMemory > 0)
    {
        bytes += static_cast<uint64_t>(m_longDataMemory);
        // Back to negative: the reserve is owed again, and the next Assign will refill it.
        m_longDataMemory = -m_longDataMemory;
    }
    if (m_managerAgent && (0 != bytes))
    {
        m_managerAgent->RecycleMemory(bytes);
    }
    m_extraMemory = 0;
    // Allows memory to be assigned again for the next execution.
    m_acceptsMemory = true;
}

// Prepares another pass over the same join. The first call turns on the keeping of partitions and
// starts again from the inputs, since the pass before it did not keep its processed partitions.
// Later calls join the stored partitions again and no longer need the inputs.
void HybridHashJoinAlgorithm::Reset()
{
    CloseFallBack();
    if (!m_isKeepingPartitions)
    {
        m_isKeepingPartitions = true;
        m_left.m_input->Reset();
        m_right.m_input->Reset();
        DestroyLastJoinedPartitions();
        DestroyPartitions(m_partitionsToJoin);
        DestroyPartitions(m_joinedPartitions);
        // The restarted pass treats its first pair as the first again, including the early return
        // of memory.
        m_hasDisposedPartition = false;
        LoadFirstPartition();
        return;
    }
    for (Partition* state : {m_leftState.Get(), m_rightState.Get()})
    {
        if (state && (Partition::MASTER_REPARTITION == state->GetState()))
        {
            // Done before DisposeCurrentPartition, which collects the sub-partitions and the
            // processed partitions from this state.
            static_cast<MasterRepartitionState*>(state)->FinishExecution();
        }
    }
    DisposeCurrentPartition();
    // Joined pairs go behind those not yet joined, so the queue again covers everything that was
    // kept.
    m_partitionsToJoin.insert(m_partitionsToJoin.end(), m_joinedPartitions.begin(), m_joinedPartitions.end());
    m_joinedPartitions.clear();
    for (Side* side : {&m_left, &m_right})
    {
        // The stored partitions now supply the rows. A further Reset finds the inputs already
        // closed, hence the check.
        if (side->m_input->IsOpen())
        {
            side->m_input->Close();
        }
    }
}

} // namespace SQLEngine
} // namespace Tavro
