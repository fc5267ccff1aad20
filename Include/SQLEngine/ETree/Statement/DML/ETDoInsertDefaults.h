#pragma once

#include "DSI/IResult.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/ETree/Statement/DML/ETDMLBatch.h"
#include "Support/AutoPtr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class ETNode;

// INSERT DEFAULT VALUES: one row per parameter set, every column its
// default.
class ETDoInsertDefaults
{
public:
    struct Params
    {
        Support::AutoPtr<ETTable> m_table;
        bool m_isCoalesced = true;
        std::vector<uint16_t> m_requestedColumns;
    };

    // A missing table, or a requested column beyond its columns, raises the
    // invalid-argument error.
    explicit ETDoInsertDefaults(Params in_params);
    ~ETDoInsertDefaults();

    // 0 the table.
    size_t GetChildCount() const { return 1; }
    ETNode* GetChild(size_t in_index);
    // Always the one row.
    uint64_t GetRowCount() const { return 1; }
    const std::vector<uint16_t>& GetRequestedColumns() const { return m_batch.GetRequestedColumns(); }

    void DoBeginExecution(uint64_t in_numParamSets);
    Support::AutoPtr<DSI::IResult> DoExecuteCurrentParamSet();
    Support::AutoPtr<DSI::IResult> DoEndExecution();

private:
    Support::AutoPtr<ETTable> m_table;
    ETDMLBatch m_batch;
};

} // namespace SQLEngine
} // namespace Tavro
