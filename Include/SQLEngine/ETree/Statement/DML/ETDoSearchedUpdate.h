#pragma once

#include "DSI/IColumns.h"
#include "DSI/IResult.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/Relational/ETUpdatableRelationalExpr.h"
#include "SQLEngine/ETree/Statement/DML/ETDMLBatch.h"
#include "SQLEngine/ETree/Statement/ETSetClause.h"
#include "Support/AutoPtr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class ETNode;

// UPDATE with a condition: the SET clauses are written, one after another,
// into every row of the target whose condition is TRUE. An upsert appends one
// row of the SET values (the other columns their defaults) when no row
// matched. The scan is not canceled part-way.
class ETDoSearchedUpdate
{
public:
    struct Params
    {
        Support::AutoPtr<ETUpdatableRelationalExpr> m_target;
        // Read for the column types while constructing only.
        Support::AutoPtr<DSI::IColumns> m_tableColumns;
        Support::AutoPtr<ETSetClauseList> m_setClauses;
        Support::AutoPtr<ETBooleanExpr> m_condition;
        Support::AutoPtr<ETMemoryManager> m_memoryManager;
        bool m_isUpsert = false;
        bool m_isCoalesced = true;
        std::vector<uint16_t> m_requestedColumns;
    };

    // A missing part, or a requested column beyond the target's, raises the
    // invalid-argument error.
    explicit ETDoSearchedUpdate(Params in_params);
    ~ETDoSearchedUpdate();

    // 0 the target, 1 the SET clauses, 2 the condition.
    size_t GetChildCount() const { return 3; }
    ETNode* GetChild(size_t in_index);
    // The rows the last parameter set updated (1 for an upsert's new row).
    uint64_t GetRowCount() const { return m_rowCount; }
    const std::vector<uint16_t>& GetRequestedColumns() const { return m_batch.GetRequestedColumns(); }

    void DoBeginExecution(uint64_t in_numParamSets);
    Support::AutoPtr<DSI::IResult> DoExecuteCurrentParamSet();
    Support::AutoPtr<DSI::IResult> DoEndExecution();

private:
    void InitDataRequests(DSI::IColumns& in_tableColumns);
    // Writes every SET clause into the target's current (or new) row.
    void UpdateCurrentRow();
    void UpdateMatchingRows();
    DSIExtResultSet::DMLType GetDMLType() const;

    Support::AutoPtr<ETUpdatableRelationalExpr> m_target;
    Support::AutoPtr<ETSetClauseList> m_setClauses;
    Support::AutoPtr<ETBooleanExpr> m_condition;
    Support::AutoPtr<ETMemoryManager> m_memoryManager;
    ETDMLBatch m_batch;
    bool m_isFiltering;
    // One per table column; set only for the columns a clause names.
    std::vector<Support::AutoPtr<ETDataRequest>> m_dataRequests;
    uint64_t m_rowCount;
    bool m_isExecuting;
    bool m_isUpsert;
    // The columns no clause names, ascending: an upsert's new row gives them
    // their defaults.
    std::vector<uint16_t> m_unnamedColumns;
};

} // namespace SQLEngine
} // namespace Tavro
