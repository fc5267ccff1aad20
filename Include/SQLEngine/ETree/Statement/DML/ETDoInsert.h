#pragma once

#include "DSI/IColumns.h"
#include "DSI/IResult.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/ETree/Statement/DML/ETDMLBatch.h"
#include "SQLEngine/ETree/Statement/DML/ETStoreLengthRule.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "Support/AutoPtr.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class ETNode;

// INSERT from a source of rows (a VALUES list or a query): every source row
// becomes a row of the table, its columns written into the listed table
// columns (all of them in order without a list) and every other column
// given its default. The insert stops before the next row once canceled.
class ETDoInsert
{
public:
    struct Params
    {
        Support::AutoPtr<ETTable> m_table;
        Support::AutoPtr<DSI::IColumns> m_tableColumns;
        // Column references naming the table's columns; null without a list.
        Support::AutoPtr<ETValueList> m_insertColumns;
        Support::AutoPtr<ETRelationalExpr> m_source;
        Support::AutoPtr<ETMemoryManager> m_memoryManager;
        // Must outlive the operation.
        const std::atomic<bool>* m_isCanceled = nullptr;
        bool m_isCoalesced = true;
        std::vector<uint16_t> m_requestedColumns;
    };

    // A missing part, or a requested column beyond the table's, raises the
    // invalid-argument error.
    explicit ETDoInsert(Params in_params);
    ~ETDoInsert();

    // 0 the table, 1 the source, 2 the insert columns when listed.
    size_t GetChildCount() const;
    ETNode* GetChild(size_t in_index);
    // The rows the last parameter set inserted.
    uint64_t GetRowCount() const { return m_rowCount; }
    const std::vector<uint16_t>& GetRequestedColumns() const { return m_batch.GetRequestedColumns(); }

    void DoBeginExecution(uint64_t in_numParamSets);
    Support::AutoPtr<DSI::IResult> DoExecuteCurrentParamSet();
    Support::AutoPtr<DSI::IResult> DoEndExecution();

private:
    // A table column fed by a source column.
    struct Slot
    {
        Slot(Support::SqlTypeMetadata* in_type, uint16_t in_sourcePosition)
            : m_request(in_type, false), m_sourcePosition(in_sourcePosition)
        {
        }

        ETDataRequest m_request;
        uint16_t m_sourcePosition;
        // For a CHAR(n) or VARCHAR(n) column.
        std::optional<ETStoreLengthRule> m_lengthRule;
    };

    void InitDataRequests();
    void Insert();
    // The source's size times in_numParamSets, or unknown.
    uint64_t GetAnnouncedRowCount(uint64_t in_numParamSets);
    void CloseInsertColumns();

    Support::AutoPtr<ETTable> m_table;
    Support::AutoPtr<DSI::IColumns> m_tableColumns;
    Support::AutoPtr<ETValueList> m_insertColumns;
    Support::AutoPtr<ETRelationalExpr> m_source;
    Support::AutoPtr<ETMemoryManager> m_memoryManager;
    ETDMLBatch m_batch;
    // One per table column; empty for a column given its default.
    std::vector<Support::AutoPtr<Slot>> m_dataRequests;
    uint64_t m_rowCount;
    bool m_isExecuting;
    const std::atomic<bool>& m_isCanceled;
};

} // namespace SQLEngine
} // namespace Tavro
