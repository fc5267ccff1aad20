#pragma once

#include "SQLEngine/ETree/Relational/JoinAlgorithms/IJoinUnit.h"
#include "Support/AutoPtr.h"

#include <atomic>
#include <cstdint>
#include <map>

namespace Tavro {
namespace DSI {
class DSIResultSetColumns;
class IMemoryContext;
} // namespace DSI

namespace SQLEngine {

class ETRelationalExpr;
class ETTemporaryTable;
class FileRowTracker;

// The master side of a nested block join, scanned once per block. When its
// matched rows are tracked across blocks (a full outer join), the needed
// columns are copied once into a temporary table, which every scan reads,
// so that row numbers stay the same from scan to scan; the copy holds its
// long values itself, as the relation is closed once copied.
class RelationWrapperJoinUnit : public IMasterJoinUnit
{
public:
    // The bytes a tracking unit needs: its tracker's page.
    static constexpr uint64_t TRACKING_MEMORY = 4096;

    RelationWrapperJoinUnit(const DSI::IMemoryContext& in_memContext, ETRelationalExpr* in_relation, bool in_trackRows,
                            const std::atomic<bool>& in_isCanceled);
    ~RelationWrapperJoinUnit() override;

    RelationWrapperJoinUnit(const RelationWrapperJoinUnit&) = delete;
    RelationWrapperJoinUnit& operator=(const RelationWrapperJoinUnit&) = delete;

    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    void Close() override {}
    bool MoveToNextRow() override;
    void Match() override;
    IRowView* GetRow() override { return nullptr; }

    // Opens the relation; when tracking, copies it and closes it again.
    void OpenRelation();
    void CloseRelation();
    // The next scan starts from the first row, the tracked rows cleared.
    void Reset();
    // The next scan starts from the first row.
    void ResetRelation();
    // Only when tracking; otherwise the invalid-argument error.
    bool IsCurRowUnmatched() const;
    uint64_t GetRequiredMemory() const { return m_requiredMemory; }
    // Takes at most what is still missing of the required memory.
    uint64_t AssignMemory(uint64_t in_bytes);

private:
    bool ReadsTable() const { return m_trackRows && !m_columnIndexMap.empty(); }
    void WriteDataToTempTable();

    const DSI::IMemoryContext& m_memContext;
    ETRelationalExpr* m_relation;
    int64_t m_currentRow;
    Support::AutoPtr<FileRowTracker> m_tracker;
    const bool m_trackRows;
    bool m_isFirstMove;
    uint64_t m_assignedMemory;
    uint64_t m_requiredMemory;
    Support::AutoPtr<ETTemporaryTable> m_tempTable;
    Support::AutoPtr<DSI::DSIResultSetColumns> m_columns;
    const std::atomic<bool>& m_isCanceled;
    std::map<uint16_t, uint16_t> m_columnIndexMap;
};

} // namespace SQLEngine
} // namespace Tavro
