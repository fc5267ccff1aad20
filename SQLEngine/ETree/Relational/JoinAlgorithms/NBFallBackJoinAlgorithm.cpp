/*
 * Runs an equality join by nested blocks over two paged row sources. The inner NBJoinAlgorithm
 * walks candidate pairs of rows, and the filters added here drop the pairs whose keys do not
 * compare as true. The filters read both sides through two unit wrappers, which LoadNextJoinUnit
 * points at the units just loaded. Filters are added before Open, and Assign must have set the two
 * page buffers aside by then. CloseRelations deletes the buffers, and the next Open makes them
 * again.
 */
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBFallBackJoinAlgorithm.h"

#include "DSI/IColumn.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETJoinedUnitWrapper.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/IHHDataSource.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MemBlock.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBJoinAlgorithm.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/JoinAlgorithms/NBFallBackJoinAlgorithm.cpp";

// The two page buffers: one for each source.
const uint16_t PAGE_BUFFERS = 2;

} // namespace

NBFallBackJoinAlgorithm::NBFallBackJoinAlgorithm(const DSI::IMemoryContext& in_memoryContext, IHHDataSource* in_left,
                                                 IHHDataSource* in_right, AEJoinType in_joinType,
                                                 uint64_t in_leftRowSize, uint64_t in_rightRowSize,
                                                 uint32_t in_blockSize, DSIExtDataEngineContext* in_context,
                                                 IFunctorFactory* in_functorFactory,
                                                 const std::atomic<bool>& in_isCanceled)
    : m_leftWrapper(new ETJoinedUnitWrapper(in_left)),
      m_rightWrapper(new ETJoinedUnitWrapper(in_right)),
      m_leftSource(in_left),
      m_rightSource(in_right),
      m_nbJoin(new NBJoinAlgorithm(in_memoryContext, in_left, in_right, in_joinType, in_isCanceled)),
      m_dataEngineContext(in_context),
      m_functorFactory(in_functorFactory),
      m_blockSize(in_blockSize),
      m_leftRowSize(in_leftRowSize),
      m_rightRowSize(in_rightRowSize),
      m_numBlocksAvailable(0)
{
}

NBFallBackJoinAlgorithm::~NBFallBackJoinAlgorithm() = default;

// Builds one key comparison over column references that are bound to the wrappers, not to a join
// unit, so the same filter stays usable when later blocks are loaded. A comparison other than
// equality is refused with an exception. The left column's metadata alone is passed to describe
// the comparison.
void NBFallBackJoinAlgorithm::AddFilter(uint16_t in_leftColumn, uint16_t in_rightColumn, SEComparisonType in_type)
{
    if (SE_COMP_EQ != in_type)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    Support::SharedPtr<ETValueExpr> left(new ETColumnRef(m_leftWrapper.Get(), in_leftColumn, false));
    Support::SharedPtr<ETValueExpr> right(new ETColumnRef(m_rightWrapper.Get(), in_rightColumn, false));
    DSI::IColumn* column = m_leftWrapper->GetColumn(in_leftColumn);
    Support::AutoPtr<ETBooleanExpr> filter(
        ETComparisonFactory::MakeNewComparison(SE_COMP_EQ, column->GetMetadata(), *column->GetColumnMetadata(), left,
                                               right, m_functorFactory, m_dataEngineContext->IsEmptyStringNull()));
    TAVRO_ASSERT(!filter.IsNull());
    m_filters.TakeOwnership(filter.Detach());
}

void NBFallBackJoinAlgorithm::RegisterManagerAgent(IMemManagerAgent* in_agent)
{
    m_nbJoin->RegisterManagerAgent(in_agent);
}

uint64_t NBFallBackJoinAlgorithm::GetRequiredMemory() const
{
    // The cast makes the product 64 bits wide: two buffers of 2^31 bytes would come to 0 in 32-bit
    // arithmetic.
    return m_nbJoin->GetRequiredMemory() + PAGE_BUFFERS * static_cast<uint64_t>(m_blockSize);
}

uint64_t NBFallBackJoinAlgorithm::Assign(uint64_t in_bytes)
{
    const uint64_t buffers = PAGE_BUFFERS * static_cast<uint64_t>(m_blockSize);
    // The buffers are set aside once, from the first offer large enough for both. With blocks of
    // 64 KB, an offer of 1024 KB keeps 128 KB here and passes 896 KB on, while an offer of 100 KB
    // is passed on whole and the buffers wait for a later one.
    if ((0 == m_numBlocksAvailable) && (in_bytes >= buffers))
    {
        m_numBlocksAvailable = PAGE_BUFFERS;
        return m_nbJoin->Assign(in_bytes - buffers);
    }
    return m_nbJoin->Assign(in_bytes);
}

void NBFallBackJoinAlgorithm::Open(DSI::DSICursorType in_cursorType)
{
    // The blocks are missing at the first Open and after CloseRelations. The memory set aside by
    // Assign stays counted in between, so it need not be granted twice.
    if (m_blocks.empty())
    {
        TAVRO_ASSERT(PAGE_BUFFERS == m_numBlocksAvailable);
        Support::AutoPtr<MemBlock> left(new MemBlock(m_leftSource->GetNumNeededCols(), m_leftRowSize));
        left->IncreaseMemLimit(m_blockSize);
        m_blocks.TakeOwnership(left.Detach());
        Support::AutoPtr<MemBlock> right(new MemBlock(m_rightSource->GetNumNeededCols(), m_rightRowSize));
        right->IncreaseMemLimit(m_blockSize);
        m_blocks.TakeOwnership(right.Detach());
    }
    TAVRO_ASSERT(PAGE_BUFFERS == m_blocks.size());
    // The caches must be in place before the inner join opens, because its Open already moves the
    // slave source to its first row.
    m_leftSource->SetCache(m_blocks[0]);
    m_rightSource->SetCache(m_blocks[1]);
    m_nbJoin->Open(in_cursorType);
    for (ETBooleanExpr* filter : m_filters)
    {
        filter->Open();
    }
}

bool NBFallBackJoinAlgorithm::LoadNextJoinUnit(std::pair<IJoinUnit*, IJoinUnit*>& out_units)
{
    if (!m_nbJoin->LoadNextJoinUnit(out_units))
    {
        return false;
    }
    // Must follow each successful load: the filters would otherwise read rows of the units loaded
    // before.
    m_leftWrapper->SetJoinUnit(out_units.first);
    m_rightWrapper->SetJoinUnit(out_units.second);
    return true;
}

bool NBFallBackJoinAlgorithm::IsMasterJoinUnitOnLeft() const
{
    return m_nbJoin->IsMasterJoinUnitOnLeft();
}

void NBFallBackJoinAlgorithm::Match()
{
    m_nbJoin->Match();
}

bool NBFallBackJoinAlgorithm::IsOuterRow() const
{
    return m_nbJoin->IsOuterRow();
}

bool NBFallBackJoinAlgorithm::MoveMaster()
{
    return m_nbJoin->MoveMaster();
}

bool NBFallBackJoinAlgorithm::MoveSlave()
{
    while (m_nbJoin->MoveSlave())
    {
        // An outer row has no partner whose key could be compared, so it passes without the
        // filters being evaluated. Other pairs are skipped until one passes or the inner join has
        // no more slave rows.
        if (m_nbJoin->IsOuterRow() || PassesFilters())
        {
            return true;
        }
    }
    return false;
}

bool NBFallBackJoinAlgorithm::PassesFilters()
{
    // UNKNOWN (a NULL key) skips the row as FALSE does.
    for (ETBooleanExpr* filter : m_filters)
    {
        if (ET_TRUE != filter->Evaluate())
        {
            return false;
        }
    }
    return true;
}

void NBFallBackJoinAlgorithm::SeekSlave()
{
    m_nbJoin->SeekSlave();
}

void NBFallBackJoinAlgorithm::CloseRelations()
{
    // The sources let go of the blocks before these are deleted, or they would be left with
    // pointers to freed memory.
    m_leftSource->ReleaseCache();
    m_rightSource->ReleaseCache();
    m_blocks.DeleteClear();
    for (ETBooleanExpr* filter : m_filters)
    {
        filter->Close();
    }
    m_nbJoin->CloseRelations();
}

void NBFallBackJoinAlgorithm::Reset()
{
    m_nbJoin->Reset();
}

} // namespace SQLEngine
} // namespace Tavro
