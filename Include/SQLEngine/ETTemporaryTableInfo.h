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
    ~ETTemporaryTableInfo() override;
};

} // namespace SQLEngine
} // namespace Tavro
