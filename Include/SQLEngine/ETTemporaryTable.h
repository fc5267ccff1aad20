#pragma once

#include "DSI/TemporaryTable/TemporaryTable.h"
#include "SQLEngine/ETDataRequest.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Tavro {
namespace DSI {
class IMemoryContext;
} // namespace DSI

namespace SQLEngine {

class ETRelationalExpr;

// An engine temporary table over the row blocks of a swap manager, filled by
// its owner or copied block by block from a relation (not owned; may be
// null). Long values beyond the bytes a row keeps are read again from the
// relation through the row's bookmark, or from the information's long-data
// cache table.
class ETTemporaryTable : public DSI::TemporaryTable
{
public:
    // The largest cached long value is the base table's.
    ETTemporaryTable(const DSI::IMemoryContext& in_memoryContext, Support::AutoPtr<DSI::TemporaryTableInfo> in_info,
                     ETRelationalExpr* in_source, unsigned long in_blockSizeHint, unsigned long in_minOwnedBlocks,
                     Support::AutoPtr<DSI::ISwapAssistant> in_swapAssistant, bool in_compress);
    ~ETTemporaryTable() override;

    // The table column comes from the source column; a column is mapped once
    // (an internal assertion).
    void SetMappedIndex(uint16_t in_columnIndex, uint16_t in_sourceIndex);

    // Copies source rows until a block is full (true: more may follow) or the
    // source ends (false). Every table column must be mapped first. The
    // cursor stays where it was.
    bool CacheBlock();

protected:
    bool RetrieveDataFromSource(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset,
                                int64_t in_maxSize) override;
    void WriteDataToCacheFromSource(uint16_t in_column, uint16_t in_sourceColumn, Support::SqlData* in_sqlData,
                                    uint64_t in_offset) override;

    ETRelationalExpr* m_relExpr;
    std::map<uint16_t, uint16_t> m_columnIndexMap;
    std::vector<ETDataRequest> m_dataRequests;

private:
    uint16_t SourceColumnOf(uint16_t in_column) const;
    void RestoreCursor(bool in_wasStarted, uint64_t in_row);
};

} // namespace SQLEngine
} // namespace Tavro
