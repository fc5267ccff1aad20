#pragma once

#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Statement/DML/ETDMLBatch.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// Whether a searched statement's condition must be evaluated: the
// constant-true condition selects every row unread.
bool IsFilteringCondition(const ETBooleanExpr& in_condition);

// Calls in_onRow for every row of the open target (from its start) whose
// condition is TRUE and answers how many there were; rows whose condition is
// FALSE or UNKNOWN are passed over. With in_isFiltering the condition is open
// only during the scan.
template <class OnRow>
uint64_t ForEachMatchingRow(ETRelationalExpr& io_target, ETBooleanExpr& io_condition, bool in_isFiltering,
                            OnRow&& in_onRow)
{
    const ETMoveRequest next(DSI::DSI_DIR_NEXT, 1);
    uint64_t matched = 0;
    auto scan = [&] {
        while (io_target.Move(next))
        {
            if (in_isFiltering && (ET_TRUE != io_condition.Evaluate()))
            {
                continue;
            }
            in_onRow();
            ++matched;
        }
    };
    if (in_isFiltering)
    {
        io_condition.Open();
        RunThenCleanUp(scan, [&] { io_condition.Close(); });
    }
    else
    {
        scan();
    }
    return matched;
}

} // namespace SQLEngine
} // namespace Tavro
