#pragma once

#include "DSI/IResult.h"
#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/Relational/ETUpdatableRelationalExpr.h"
#include "SQLEngine/ETree/Statement/DML/ETDMLBatch.h"
#include "Support/AutoPtr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class ETNode;

// DELETE with a condition: every row of the target whose condition is TRUE
// goes. The scan is not canceled part-way.
class ETDoSearchedDelete
{
public:
    struct Params
    {
        Support::AutoPtr<ETUpdatableRelationalExpr> m_target;
        Support::AutoPtr<ETBooleanExpr> m_condition;
        Support::AutoPtr<ETMemoryManager> m_memoryManager;
        bool m_isCoalesced = true;
        std::vector<uint16_t> m_requestedColumns;
    };

    // A missing part, or a requested column beyond the target's, raises the
    // invalid-argument error.
    explicit ETDoSearchedDelete(Params in_params);
    ~ETDoSearchedDelete();

    // 0 the target, 1 the condition.
    size_t GetChildCount() const { return 2; }
    ETNode* GetChild(size_t in_index);
    // The rows the last parameter set deleted.
    uint64_t GetRowCount() const { return m_rowCount; }
    const std::vector<uint16_t>& GetRequestedColumns() const { return m_batch.GetRequestedColumns(); }

    void DoBeginExecution(uint64_t in_numParamSets);
    Support::AutoPtr<DSI::IResult> DoExecuteCurrentParamSet();
    Support::AutoPtr<DSI::IResult> DoEndExecution();

private:
    Support::AutoPtr<ETUpdatableRelationalExpr> m_target;
    Support::AutoPtr<ETBooleanExpr> m_condition;
    Support::AutoPtr<ETMemoryManager> m_memoryManager;
    ETDMLBatch m_batch;
    bool m_isFiltering;
    uint64_t m_rowCount;
    bool m_isExecuting;
};

} // namespace SQLEngine
} // namespace Tavro
