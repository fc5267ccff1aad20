#pragma once

#include "DSI/TemporaryTable/TemporaryTable.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace DSI {
class IMemoryContext;
} // namespace DSI

namespace SQLEngine {

// An engine temporary table over the row blocks of a swap manager. Long
// values beyond the cached bytes would be read again from the source; no
// table has one yet.
class ETTemporaryTable : public DSI::TemporaryTable
{
public:
    // The largest cached long value is the base table's.
    ETTemporaryTable(const DSI::IMemoryContext& in_memoryContext, Support::AutoPtr<DSI::TemporaryTableInfo> in_info,
                     unsigned long in_blockSizeHint, unsigned long in_minOwnedBlocks,
                     Support::AutoPtr<DSI::ISwapAssistant> in_swapAssistant, bool in_compress);
    ~ETTemporaryTable() override;
};

} // namespace SQLEngine
} // namespace Tavro
