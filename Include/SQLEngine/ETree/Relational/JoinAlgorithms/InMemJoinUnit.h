#pragma once

#include "SQLEngine/ETree/Relational/JoinAlgorithms/IJoinUnit.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Tavro {
namespace Support {
class SqlData;
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

class ETRelationalExpr;
class JoinLongDataCache;
class MemBlock;

// The slave side of a nested block join: one block of the slave relation's
// needed columns in memory, a matched bit per row, and the long values of
// the block in a long-data cache (the block holds their markers). Every row
// of the block is a candidate for every master row.
class InMemJoinUnit : public ISlaveJoinUnit
{
public:
    // The needed columns of the relation, in ascending order, are the
    // block's columns; without any, the block only counts rows.
    explicit InMemJoinUnit(ETRelationalExpr* in_relation);
    ~InMemJoinUnit() override;

    InMemJoinUnit(const InMemJoinUnit&) = delete;
    InMemJoinUnit& operator=(const InMemJoinUnit&) = delete;

    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    // The block is emptied, its allocation kept.
    void Close() override;
    bool MoveToNextRow() override;
    void Match() override;
    // Rewinds: every row of the block is a candidate.
    void Seek(IRowView* in_masterRow) override;
    bool MoveOuter() override;
    void SetOutputOuter() override;
    bool HasOuterRows() override;

    // Copies the relation's current row into the block; a block without
    // room raises the invalid-operation error ("AppendRow").
    void AppendRow(ETRelationalExpr* in_relation);
    // Room for the largest row, measured by the memory the block uses.
    bool CanAppendRow();
    // An empty block and a fresh long-data cache.
    void Reset();
    uint64_t GetRequiredMemory();
    uint64_t ReduceMemoryUsage();
    // Pays the long-data cache's debt first; the rest raises the block's
    // limit.
    void AssignMemory(uint64_t in_bytes);
    void RecycleMemory();

    uint64_t GetNumRows() const { return m_numOfRows; }
    uint64_t GetMemLimit() const;
    int64_t GetMemoryBalance() const { return m_memoryBalance; }

private:
    void CreateLongDataCache();
    // The first row at or after in_from whose bit is clear.
    uint32_t NextUnmatchedRow(uint32_t in_from) const;
    static void ResetSqlData(Support::SqlData* io_sqlData);

    int32_t m_currentRow;
    std::vector<bool> m_matchedRows;
    int64_t m_memoryBalance;
    Support::AutoPtr<MemBlock> m_memBlock;
    std::map<uint16_t, uint16_t> m_columnIndexMap;
    Support::AutoVector<ETDataRequest> m_dataRequests;
    std::vector<bool> m_longDataFlags;
    Support::AutoPtr<JoinLongDataCache> m_longDataCache;
    Support::AutoPtr<Support::SqlTypeMetadata> m_longDataMarkerMetadata;
    Support::AutoPtr<Support::SqlData> m_longDataMarker;
    uint64_t m_numOfRows;
};

} // namespace SQLEngine
} // namespace Tavro
