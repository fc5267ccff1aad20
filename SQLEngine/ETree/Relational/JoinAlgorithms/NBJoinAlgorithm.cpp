/*
 * Joins by nested blocks: the slave input is copied into memory one block at a time, and the
 * master input is read from its start for each block. Assign must supply memory before
 * LoadMasterSlave can copy rows, and Open or Reset first puts the slave on its first row. The flag
 * m_hasMoreSlaveRows says that a slave row still waits to be copied. It decides whether another
 * block follows, whether offered memory is of use and when an unmatched master row is final.
 */
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBJoinAlgorithm.h"

#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/MemManager/IMemManagerAgent.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/InMemJoinUnit.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/RelationWrapperJoinUnit.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SEUtilities.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/JoinAlgorithms/NBJoinAlgorithm.cpp";

} // namespace

// A right outer join takes the right input as slave and the left as master; the other join types
// do the reverse. The preserved side of a left or right outer join is thus the one held in memory.
// A full outer join preserves the master too, so for it alone the master unit is told to track its
// rows.
NBJoinAlgorithm::NBJoinAlgorithm(const DSI::IMemoryContext& in_memoryContext, ETRelationalExpr* in_left,
                                 ETRelationalExpr* in_right, AEJoinType in_joinType,
                                 const std::atomic<bool>& in_isCanceled)
    : AbstractJoinAlgorithmAdapter(in_joinType),
      m_slaveRelation((AE_RIGHT_OUTER_JOIN == in_joinType) ? in_right : in_left),
      m_inMemJoinUnit(new InMemJoinUnit(m_slaveRelation)),
      m_relationWrapperJoinUnit(new RelationWrapperJoinUnit(in_memoryContext,
                                                            (AE_RIGHT_OUTER_JOIN == in_joinType) ? in_left : in_right,
                                                            AE_FULL_OUTER_JOIN == in_joinType, in_isCanceled)),
      m_isMasterLeft(AE_RIGHT_OUTER_JOIN == in_joinType),
      m_hasMoreSlaveRows(true),
      m_isFirstBlockLoaded(false),
      m_memManagerAgent(nullptr),
      m_assignedMemory(0),
      m_blockCount(0),
      m_isCanceled(in_isCanceled)
{
}

NBJoinAlgorithm::~NBJoinAlgorithm() = default;

uint64_t NBJoinAlgorithm::GetRequiredMemory() const
{
    return m_inMemJoinUnit->GetRequiredMemory() + m_relationWrapperJoinUnit->GetRequiredMemory();
}

uint64_t NBJoinAlgorithm::Assign(uint64_t in_bytes)
{
    // The master unit takes what it still needs first, and the slave block gets all the rest. If
    // 100 bytes are offered and the master takes 30, the block gets 70 and the whole 100 counts as
    // taken. Once the slave side is used up the block could not fill more memory, so just the 30
    // are taken.
    uint64_t taken = m_relationWrapperJoinUnit->AssignMemory(in_bytes);
    if ((taken < in_bytes) && m_hasMoreSlaveRows)
    {
        m_inMemJoinUnit->AssignMemory(in_bytes - taken);
        taken = in_bytes;
    }
    m_assignedMemory += taken;
    return taken;
}

void NBJoinAlgorithm::MoveSlaveToFirstRow()
{
    // The slave cursor runs one row ahead of the block: the flag tells whether the row it stands
    // on exists and is still to be copied.
    m_hasMoreSlaveRows = m_slaveRelation->Move(ETMoveRequest(DSI::DSI_DIR_NEXT, 0));
}

void NBJoinAlgorithm::Open(DSI::DSICursorType in_cursorType)
{
    m_slaveRelation->Open(ETRelationalExpr::Context(in_cursorType, 0, false));
    MoveSlaveToFirstRow();
    m_inMemJoinUnit->Reset();
    m_relationWrapperJoinUnit->OpenRelation();
    m_isFirstBlockLoaded = false;
    m_blockCount = 0;
}

void NBJoinAlgorithm::Reset()
{
    m_slaveRelation->Reset();
    MoveSlaveToFirstRow();
    m_relationWrapperJoinUnit->Reset();
    m_inMemJoinUnit->Reset();
    m_isFirstBlockLoaded = false;
    m_blockCount = 0;
}

void NBJoinAlgorithm::CloseRelations()
{
    m_inMemJoinUnit->Close();
    m_slaveRelation->Close();
    // Set back to true so that an Assign before the next Open gives memory to the slave block
    // again.
    m_hasMoreSlaveRows = true;
    m_relationWrapperJoinUnit->CloseRelation();
    m_inMemJoinUnit->RecycleMemory();
    if ((0 != m_assignedMemory) && (nullptr != m_memManagerAgent))
    {
        m_memManagerAgent->RecycleMemory(m_assignedMemory);
    }
    m_assignedMemory = 0;
}

void NBJoinAlgorithm::LoadSlaveUnit()
{
    // An empty block needs no room: a full outer join over an empty slave
    // side loads one, also in an execution after the block gave its surplus
    // back.
    if (m_hasMoreSlaveRows && !m_inMemJoinUnit->CanAppendRow())
    {
        SETHROW_INVALID_OPR_IN("LoadSlaveUnit", SOURCE);
    }
    // Cancellation is checked once for each block, not for each row.
    CheckAndThrowIfCanceled(m_isCanceled);
    while (m_hasMoreSlaveRows && m_inMemJoinUnit->CanAppendRow())
    {
        m_inMemJoinUnit->AppendRow(m_slaveRelation);
        m_hasMoreSlaveRows = m_slaveRelation->Move(ETMoveRequest(DSI::DSI_DIR_NEXT, 1));
    }
}

bool NBJoinAlgorithm::LoadMasterSlave(std::pair<ISlaveJoinUnit*, IMasterJoinUnit*>& out_units)
{
    const bool isFirstBlock = !m_isFirstBlockLoaded;
    if (!isFirstBlock)
    {
        if (!m_hasMoreSlaveRows)
        {
            return false;
        }
        m_inMemJoinUnit->Reset();
        // The master is rewound but its match marks are kept, since a row unmatched in this block
        // may have matched in an earlier one.
        m_relationWrapperJoinUnit->ResetRelation();
    }
    else if ((AE_FULL_OUTER_JOIN != m_joinType) && !m_hasMoreSlaveRows)
    {
        return false;
    }
    LoadSlaveUnit();
    if (isFirstBlock && !m_hasMoreSlaveRows)
    {
        // The whole slave side fitted in one block: what it does not use
        // goes back to the statement.
        const uint64_t surplus = m_inMemJoinUnit->ReduceMemoryUsage();
        if ((0 != surplus) && (nullptr != m_memManagerAgent))
        {
            m_memManagerAgent->RecycleMemory(surplus);
            m_assignedMemory -= surplus;
        }
    }
    m_isFirstBlockLoaded = true;
    ++m_blockCount;
    out_units = std::make_pair(m_inMemJoinUnit.Get(), m_relationWrapperJoinUnit.Get());
    return true;
}

bool NBJoinAlgorithm::MoveMasterUnmatch()
{
    // While slave rows remain, a master row without a match may still find one in a later block,
    // so it is passed over. On the last block the unit's marks are asked, which throws unless rows
    // are tracked: this path is for full outer joins.
    if (!m_hasMoreSlaveRows && m_relationWrapperJoinUnit->IsCurRowUnmatched())
    {
        return AbstractJoinAlgorithmAdapter::MoveMasterUnmatch();
    }
    return m_relationWrapperJoinUnit->MoveToNextRow();
}

} // namespace SQLEngine
} // namespace Tavro
