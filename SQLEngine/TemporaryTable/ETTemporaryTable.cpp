#include "SQLEngine/ETTemporaryTable.h"
#include "SQLEngine/ETTemporaryTableInfo.h"

#include "DSI/DSIException.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Tavro {
namespace SQLEngine {

ETTemporaryTableInfo::ETTemporaryTableInfo(DSI::IStatement&, const DSI::IMemoryContext&, bool,
                                           DSI::IColumns& in_columns, DSI::IResult&)
    : TemporaryTableInfo(&in_columns)
{
    const uint16_t count = in_columns.GetColumnCount();
    TAVRO_ASSERT(count > 0);
    m_longDataColumns.assign(count, 0);
    for (uint16_t column = 0; column < count; ++column)
    {
        if (in_columns.GetColumn(column)->GetMetadata()->IsLOBType())
        {
            TAVROTHROW(
                DSI::DSIException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, Support::tavro_wstring(L"FuncNotSupported")));
        }
    }
}

ETTemporaryTableInfo::ETTemporaryTableInfo(const DSI::IMemoryContext&, bool, DSI::IColumns* in_columns,
                                           ETRelationalExpr* in_source, bool)
    : TemporaryTableInfo(in_columns)
{
    TAVRO_ASSERT(nullptr != in_columns);
    const uint16_t count = in_columns->GetColumnCount();
    TAVRO_ASSERT(count > 0);
    if (nullptr != in_source)
    {
        TAVROTHROW(DSI::DSIException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, Support::tavro_wstring(L"FuncNotSupported")));
    }
    m_hasRelationSource = true;
    m_longDataColumns.assign(count, 0);
    for (uint16_t column = 0; column < count; ++column)
    {
        m_longDataColumns[column] = in_columns->GetColumn(column)->GetMetadata()->IsLOBType() ? 1 : 0;
    }
}

ETTemporaryTableInfo::~ETTemporaryTableInfo() = default;

ETTemporaryTable::ETTemporaryTable(const DSI::IMemoryContext& in_memoryContext,
                                   Support::AutoPtr<DSI::TemporaryTableInfo> in_info, unsigned long in_blockSizeHint,
                                   unsigned long in_minOwnedBlocks,
                                   Support::AutoPtr<DSI::ISwapAssistant> in_swapAssistant, bool in_compress)
    : TemporaryTable(in_memoryContext, std::move(in_info), GetMaxCachedLOBSize(), in_blockSizeHint, in_minOwnedBlocks,
                     std::move(in_swapAssistant), in_compress)
{
}

ETTemporaryTable::~ETTemporaryTable() = default;

} // namespace SQLEngine
} // namespace Tavro
