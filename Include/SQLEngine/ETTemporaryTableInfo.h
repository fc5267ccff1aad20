#pragma once

#include "DSI/TemporaryTable/TemporaryTable.h"

namespace Tavro {
namespace DSI {
class IColumns;
class IMemoryContext;
class IResult;
class IStatement;
} // namespace DSI

namespace SQLEngine {

class ETRelationalExpr;

// The description of an engine temporary table: its columns (at least one,
// an internal assertion) and which of them hold long data. A row keeps the
// first GetMaxCachedLOBSize() bytes of a long value, and over a relation the
// split width of a wide text value (RowProperties::GetSplitTextWidth), so
// that the rows of VARCHAR(n) in UTF-8 are not four times n bytes wide. The
// rest is found again through a bookmark kept in a hidden column after the
// described ones: the source's own bookmark, or that of a long-data cache
// table that copies the long values as rows are written. Without long-data
// columns there is neither bookmark column nor cache table.
class ETTemporaryTableInfo : public DSI::TemporaryTableInfo
{
public:
    // Over the rows of a result of the statement, whose factories make the
    // bookmark column: a result gives no bookmarks, so long values always go
    // to a cache table.
    ETTemporaryTableInfo(DSI::IStatement& in_statement, const DSI::IMemoryContext& in_memoryContext, bool in_compress,
                         DSI::IColumns& in_columns, DSI::IResult& in_source);
    // The same with the process's factories.
    ETTemporaryTableInfo(const DSI::IMemoryContext& in_memoryContext, bool in_compress, DSI::IColumns& in_columns,
                         DSI::IResult& in_source);
    // Over the rows of a relation (null: rows its owner appends, whose long
    // values keep their cached bytes only, or, when in_forceLongDataCache
    // asks for it, are cached whole as the owner writes them). Long values
    // are read again through the relation's bookmarks, or cached when it has
    // none or when in_forceLongDataCache asks for it.
    ETTemporaryTableInfo(const DSI::IMemoryContext& in_memoryContext, bool in_compress, DSI::IColumns* in_columns,
                         ETRelationalExpr* in_source, bool in_forceLongDataCache);
    ~ETTemporaryTableInfo() override;

private:
    template <typename Source>
    void UseCacheTable(const DSI::IMemoryContext& in_memoryContext, bool in_compress, Source* in_source);
};

} // namespace SQLEngine
} // namespace Tavro
