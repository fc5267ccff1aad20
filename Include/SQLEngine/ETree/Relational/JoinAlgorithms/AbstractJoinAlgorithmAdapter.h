#pragma once

#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/IJoinAlgorithmAdapter.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

class IMasterJoinUnit;
class ISlaveJoinUnit;

// The outer-join bookkeeping every algorithm shares. The master side is
// preserved (its rows without a match come out NULL-extended) in a left
// outer join with the master on the left, a right outer join with the master
// on the right and a full outer join; the slave side in the other outer
// cases. A slave side's unmatched rows come out after the pair's master
// rows.
class AbstractJoinAlgorithmAdapter : public IJoinAlgorithmAdapter
{
public:
    explicit AbstractJoinAlgorithmAdapter(AEJoinType in_joinType);
    ~AbstractJoinAlgorithmAdapter() override;

    bool LoadNextJoinUnit(std::pair<IJoinUnit*, IJoinUnit*>& out_units) override;
    void SeekSlave() override;
    bool MoveSlave() override;
    void Match() override;
    bool IsOuterRow() const override;
    // The next master row; a preserved master row that matched nothing
    // comes out once more, as an outer row, first.
    bool MoveMaster() override;

    // The current master row is output as an outer row.
    virtual bool MoveMasterUnmatch();
    // The algorithm's next pair as (slave, master); false when none is left.
    virtual bool LoadMasterSlave(std::pair<ISlaveJoinUnit*, IMasterJoinUnit*>& out_units) = 0;

protected:
    bool IsMasterPreserved() const;
    bool IsSlavePreserved() const;

    const AEJoinType m_joinType;
    bool m_isMasterOuterRow;
    bool m_isSlaveOuterPhase;
    bool m_isMasterMatched;
    IMasterJoinUnit* m_masterUnit;
    ISlaveJoinUnit* m_slaveUnit;
    bool m_isMasterOnLeft;
};

} // namespace SQLEngine
} // namespace Tavro
