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
// an internal assertion) and which of them hold long data.
class ETTemporaryTableInfo : public DSI::TemporaryTableInfo
{
public:
    // Over the rows of a result of the statement. A long-data column is
    // refused (HYC00, "FuncNotSupported") until the tables that cache long
    // values are built: catalog results have none.
    ETTemporaryTableInfo(DSI::IStatement& in_statement, const DSI::IMemoryContext& in_memoryContext, bool in_compress,
                         DSI::IColumns& in_columns, DSI::IResult& in_source);
    // Over rows its owner appends (no source relation: a non-null one is
    // refused as not supported until the relational sources are built). A
    // long-data cell keeps the first GetMaxCachedLOBSize() bytes of its value
    // and nothing more. The last flag asks for a long-data cache table
    // before the source's bookmarks; without a source there is neither.
    ETTemporaryTableInfo(const DSI::IMemoryContext& in_memoryContext, bool in_compress, DSI::IColumns* in_columns,
                         ETRelationalExpr* in_source, bool in_forceLongDataCache);
    ~ETTemporaryTableInfo() override;
};

} // namespace SQLEngine
} // namespace Tavro
