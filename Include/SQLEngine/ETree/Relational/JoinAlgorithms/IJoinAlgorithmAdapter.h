#pragma once

#include "DSI/DSIResultTypes.h"
#include "SQLEngine/ETree/MemManager/IMemoryConsumer.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

class IJoinUnit;

// What a conditioned join asks of its join algorithm: pairs of join units
// one after the other, and, within a pair, master rows and their candidate
// slave rows; the join applies its condition to every candidate and tells
// the algorithm of each match.
class IJoinAlgorithmAdapter : public IMemoryConsumer
{
public:
    // The next pair as (left unit, right unit); false when the join is
    // finished.
    virtual bool LoadNextJoinUnit(std::pair<IJoinUnit*, IJoinUnit*>& out_units) = 0;
    virtual bool IsMasterJoinUnitOnLeft() const = 0;
    // The current master and slave rows satisfy the condition.
    virtual void Match() = 0;
    // The row just reached has no partner: the other side is NULL.
    virtual bool IsOuterRow() const = 0;
    virtual bool MoveMaster() = 0;
    virtual bool MoveSlave() = 0;
    // Before the candidates of the current master row.
    virtual void SeekSlave() = 0;
    // The end of an execution: inputs closed, memory given back.
    virtual void CloseRelations() = 0;
    virtual void Open(DSI::DSICursorType in_cursorType) = 0;
    // A new execution over the same inputs.
    virtual void Reset() = 0;
};

} // namespace SQLEngine
} // namespace Tavro
