#include "SQLEngine/ETree/Relational/JoinAlgorithms/AbstractJoinAlgorithmAdapter.h"

#include "SQLEngine/ETree/Relational/JoinAlgorithms/IJoinUnit.h"

namespace Tavro {
namespace SQLEngine {

AbstractJoinAlgorithmAdapter::AbstractJoinAlgorithmAdapter(AEJoinType in_joinType)
    : m_joinType(in_joinType),
      m_isMasterOuterRow(false),
      m_isSlaveOuterPhase(false),
      m_isMasterMatched(false),
      m_masterUnit(nullptr),
      m_slaveUnit(nullptr),
      m_isMasterOnLeft(false)
{
}

AbstractJoinAlgorithmAdapter::~AbstractJoinAlgorithmAdapter() = default;

bool AbstractJoinAlgorithmAdapter::IsMasterPreserved() const
{
    return ((AE_LEFT_OUTER_JOIN == m_joinType) && m_isMasterOnLeft) ||
           ((AE_RIGHT_OUTER_JOIN == m_joinType) && !m_isMasterOnLeft) || (AE_FULL_OUTER_JOIN == m_joinType);
}

bool AbstractJoinAlgorithmAdapter::IsSlavePreserved() const
{
    return ((AE_LEFT_OUTER_JOIN == m_joinType) && !m_isMasterOnLeft) ||
           ((AE_RIGHT_OUTER_JOIN == m_joinType) && m_isMasterOnLeft) || (AE_FULL_OUTER_JOIN == m_joinType);
}

bool AbstractJoinAlgorithmAdapter::LoadNextJoinUnit(std::pair<IJoinUnit*, IJoinUnit*>& out_units)
{
    // Set, so that the pair's first MoveMaster moves to its first row.
    m_isMasterMatched = true;
    m_isMasterOuterRow = false;
    m_isSlaveOuterPhase = false;
    std::pair<ISlaveJoinUnit*, IMasterJoinUnit*> units(nullptr, nullptr);
    if (!LoadMasterSlave(units))
    {
        return false;
    }
    m_slaveUnit = units.first;
    m_masterUnit = units.second;
    m_isMasterOnLeft = IsMasterJoinUnitOnLeft();
    out_units = m_isMasterOnLeft ? std::pair<IJoinUnit*, IJoinUnit*>(m_masterUnit, m_slaveUnit)
                                 : std::pair<IJoinUnit*, IJoinUnit*>(m_slaveUnit, m_masterUnit);
    return true;
}

void AbstractJoinAlgorithmAdapter::SeekSlave()
{
    m_isMasterMatched = false;
    m_slaveUnit->Seek(m_masterUnit->GetRow());
}

bool AbstractJoinAlgorithmAdapter::MoveSlave()
{
    return m_isSlaveOuterPhase ? m_slaveUnit->MoveOuter() : m_slaveUnit->MoveToNextRow();
}

void AbstractJoinAlgorithmAdapter::Match()
{
    m_isMasterMatched = true;
    m_slaveUnit->Match();
    m_masterUnit->Match();
}

bool AbstractJoinAlgorithmAdapter::IsOuterRow() const
{
    return m_isMasterOuterRow || m_isSlaveOuterPhase;
}

bool AbstractJoinAlgorithmAdapter::MoveMasterUnmatch()
{
    m_isMasterOuterRow = true;
    return true;
}

bool AbstractJoinAlgorithmAdapter::MoveMaster()
{
    m_isMasterOuterRow = false;
    bool hasRow = false;
    if (m_isMasterMatched || !IsMasterPreserved())
    {
        hasRow = m_masterUnit->MoveToNextRow();
    }
    else
    {
        hasRow = MoveMasterUnmatch();
        m_isMasterMatched = true;
    }
    if (hasRow)
    {
        return true;
    }
    if (IsSlavePreserved() && m_slaveUnit->HasOuterRows())
    {
        m_isSlaveOuterPhase = true;
        m_slaveUnit->SetOutputOuter();
    }
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
