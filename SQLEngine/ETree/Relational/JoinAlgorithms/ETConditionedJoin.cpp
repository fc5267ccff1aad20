#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETConditionedJoin.h"

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/IJoinUnit.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SEUtilities.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/JoinAlgorithms/ETConditionedJoin.cpp";

} // namespace

void ETConditionedJoin::AcceptVisitor(ETNodeVisitor* in_visitor)
{
    in_visitor->VisitConditionedJoin(this);
}

ETNodeType ETConditionedJoin::GetNodeType() const
{
    return ET_NT_RX_CONDITIONED_JOIN;
}

Support::tavro_wstring ETConditionedJoin::GetLogString() const
{
    return Support::tavro_wstring("ETConditionedJoin");
}

ETConditionedJoin::ETConditionedJoin(Support::AutoPtr<ETBooleanExpr> in_condition,
                                     Support::AutoPtr<ETRelationalExpr> in_left,
                                     Support::AutoPtr<ETRelationalExpr> in_right,
                                     Support::AutoPtr<IJoinAlgorithmAdapter> in_algorithm,
                                     const std::atomic<bool>& in_isCanceled)
    : ETBinaryRelationalExpr(std::move(in_left), std::move(in_right)),
      m_joinCondition(std::move(in_condition)),
      m_joinAlgorithm(std::move(in_algorithm)),
      m_leftUnit(nullptr),
      m_rightUnit(nullptr),
      m_isOpen(false),
      m_state(NO_PAIR),
      m_isCanceled(in_isCanceled),
      m_leftColumnCount(m_leftOperand->GetColumnCount()),
      m_rightColumnCount(m_rightOperand->GetColumnCount())
{
    if (m_joinAlgorithm.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
}

ETConditionedJoin::~ETConditionedJoin() = default;

void ETConditionedJoin::SetJoinCondition(Support::AutoPtr<ETBooleanExpr> in_condition)
{
    m_joinCondition = std::move(in_condition);
}

size_t ETConditionedJoin::GetChildCount() const
{
    return m_joinCondition.IsNull() ? 2 : 3;
}

ETNode* ETConditionedJoin::GetChild(size_t in_index)
{
    if ((2 == in_index) && !m_joinCondition.IsNull())
    {
        return m_joinCondition.Get();
    }
    if (in_index < 2)
    {
        return ETBinaryRelationalExpr::GetChild(in_index);
    }
    SETHROW_INVALID_ARG_IN(SOURCE);
}

void ETConditionedJoin::Open(const Context& in_context)
{
    m_state = NO_PAIR;
    m_joinAlgorithm->Open(in_context.m_cursorType);
    if (!m_joinCondition.IsNull())
    {
        m_joinCondition->Open();
    }
    m_isOpen = true;
}

void ETConditionedJoin::Reset()
{
    m_joinAlgorithm->Reset();
    if (!m_joinCondition.IsNull())
    {
        m_joinCondition->Reset();
    }
    m_leftUnit = nullptr;
    m_rightUnit = nullptr;
    m_state = NO_PAIR;
}

void ETConditionedJoin::Close()
{
    m_joinAlgorithm->CloseRelations();
    if (!m_joinCondition.IsNull())
    {
        m_joinCondition->Close();
    }
    m_leftUnit = nullptr;
    m_rightUnit = nullptr;
    m_isOpen = false;
}

void ETConditionedJoin::FinishPair()
{
    m_leftUnit->Close();
    m_rightUnit->Close();
    m_leftUnit = nullptr;
    m_rightUnit = nullptr;
    m_state = NO_PAIR;
}

bool ETConditionedJoin::IsAccepted()
{
    return m_joinCondition.IsNull() || (ET_TRUE == m_joinCondition->Evaluate());
}

bool ETConditionedJoin::DoMove(const ETMoveRequest&)
{
    while (true)
    {
        switch (m_state)
        {
            case NO_PAIR:
            {
                CheckAndThrowIfCanceled(m_isCanceled);
                std::pair<IJoinUnit*, IJoinUnit*> units(nullptr, nullptr);
                if (!m_joinAlgorithm->LoadNextJoinUnit(units))
                {
                    return false;
                }
                m_leftUnit = units.first;
                m_rightUnit = units.second;
                m_state = NEEDS_MASTER_ROW;
                break;
            }
            case NEEDS_MASTER_ROW:
            case OUTER_MASTER_ROW:
            {
                const bool hasMasterRow = m_joinAlgorithm->MoveMaster();
                NotifyCacheInvalidationListeners();
                const bool isOuter = m_joinAlgorithm->IsOuterRow();
                if (hasMasterRow && isOuter)
                {
                    m_state = OUTER_MASTER_ROW;
                    return true;
                }
                if (hasMasterRow)
                {
                    m_state = TRYING_CANDIDATES;
                    m_joinAlgorithm->SeekSlave();
                }
                else if (isOuter)
                {
                    m_state = OUTER_SLAVE_ROWS;
                }
                else
                {
                    FinishPair();
                }
                break;
            }
            case TRYING_CANDIDATES:
                if (!m_joinAlgorithm->MoveSlave())
                {
                    m_state = NEEDS_MASTER_ROW;
                    break;
                }
                // Caches in the condition that read this row must see the
                // new pair.
                NotifyCacheInvalidationListeners();
                if (IsAccepted())
                {
                    m_joinAlgorithm->Match();
                    return true;
                }
                break;
            case OUTER_SLAVE_ROWS:
                if (!m_joinAlgorithm->MoveSlave())
                {
                    FinishPair();
                    break;
                }
                TAVRO_ASSERT(m_joinAlgorithm->IsOuterRow());
                NotifyCacheInvalidationListeners();
                return true;
            default:
                SETHROW_INVALID_OPR_IN("DoMove", SOURCE);
        }
    }
}

bool ETConditionedJoin::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    if ((nullptr == m_leftUnit) || (nullptr == m_rightUnit))
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    const bool isLeft = in_column < m_leftColumnCount;
    IJoinUnit* unit = isLeft ? m_leftUnit : m_rightUnit;
    const uint16_t column = isLeft ? in_column : static_cast<uint16_t>(in_column - m_leftColumnCount);
    const bool isMasterSide = (isLeft == m_joinAlgorithm->IsMasterJoinUnitOnLeft());
    switch (m_state)
    {
        case TRYING_CANDIDATES:
            return unit->RetrieveData(column, io_request);
        case OUTER_MASTER_ROW:
        case OUTER_SLAVE_ROWS:
            // The side without a row is NULL.
            if (isMasterSide == (OUTER_MASTER_ROW == m_state))
            {
                return unit->RetrieveData(column, io_request);
            }
            io_request.GetSqlData()->SetNull(true);
            return false;
        default:
            SETHROW_INVALID_OPR_IN("RetrieveData", SOURCE);
    }
}

uint16_t ETConditionedJoin::GetColumnCount()
{
    return static_cast<uint16_t>(m_leftColumnCount + m_rightColumnCount);
}

DSI::IColumn* ETConditionedJoin::GetColumn(uint16_t in_column)
{
    return (in_column < m_leftColumnCount)
               ? m_leftOperand->GetColumn(in_column)
               : m_rightOperand->GetColumn(static_cast<uint16_t>(in_column - m_leftColumnCount));
}

bool ETConditionedJoin::GetDataNeeded(uint16_t in_column)
{
    if (in_column < m_leftColumnCount)
    {
        return m_leftOperand->GetDataNeeded(in_column);
    }
    if (in_column < GetColumnCount())
    {
        return m_rightOperand->GetDataNeeded(static_cast<uint16_t>(in_column - m_leftColumnCount));
    }
    SETHROW_INVALID_ARG_IN(SOURCE);
}

bool ETConditionedJoin::IsOffsetSupported()
{
    return m_leftOperand->IsOffsetSupported() && m_rightOperand->IsOffsetSupported();
}

void ETConditionedJoin::GetBookmark(unsigned char*)
{
    SETHROW_INVALID_OPR_IN("GetBookmark", SOURCE);
}

bool ETConditionedJoin::GotoBookmark(const unsigned char*)
{
    SETHROW_INVALID_OPR_IN("GotoBookmark", SOURCE);
}

void ETConditionedJoin::RegisterManagerAgent(IMemManagerAgent* in_agent)
{
    m_joinAlgorithm->RegisterManagerAgent(in_agent);
}

uint64_t ETConditionedJoin::Assign(uint64_t in_bytes)
{
    return m_joinAlgorithm->Assign(in_bytes);
}

uint64_t ETConditionedJoin::GetRequiredMemory() const
{
    return m_joinAlgorithm->GetRequiredMemory();
}

} // namespace SQLEngine
} // namespace Tavro
