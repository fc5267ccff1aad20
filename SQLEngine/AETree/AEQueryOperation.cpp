#include "SQLEngine/AETree/AEQueryOperation.h"

#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AETree/AEColumnHolder.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::tavro_wstring;

AESort* AEQueryOperation::GetAsSort()
{
    SETHROW_INVALID_OPR("GetAsSort");
}

const AESort* AEQueryOperation::GetAsSort() const
{
    SETHROW_INVALID_OPR("GetAsSort");
}

AETopNSort* AEQueryOperation::GetAsTopNSort()
{
    SETHROW_INVALID_OPR("GetAsTopNSort");
}

const AETopNSort* AEQueryOperation::GetAsTopNSort() const
{
    SETHROW_INVALID_OPR("GetAsTopNSort");
}

bool AEQueryOperation::FindColumn(const tavro_wstring& in_name, uint16_t& out_index, bool in_caseSensitive) const
{
    if (in_name.IsEmpty())
    {
        SETHROW_INVALID_ARG();
    }
    bool found = false;
    tavro_wstring name;
    const uint16_t count = GetColumnCount();
    for (uint16_t index = 0; index < count; ++index)
    {
        GetColumn(index)->GetName(name);
        if (!name.IsEqual(in_name, in_caseSensitive))
        {
            continue;
        }
        out_index = index;
        if (found)
        {
            SETHROW(SE_ERR_NON_UNIQUE_COL_REF, name);
        }
        found = true;
    }
    return found;
}

AutoPtr<DSI::DSIResultSetColumns> AEQueryOperation::CreateResultSetColumns() const
{
    std::vector<uint16_t> indexes(GetColumnCount());
    for (size_t index = 0; index < indexes.size(); ++index)
    {
        indexes[index] = static_cast<uint16_t>(index);
    }
    return CreateResultSetColumns(indexes);
}

AutoPtr<DSI::DSIResultSetColumns> AEQueryOperation::CreateResultSetColumns(const std::vector<uint16_t>& in_indexes) const
{
    AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
    for (const uint16_t index : in_indexes)
    {
        columns->AddColumn(AutoPtr<DSI::IColumn>(new AEColumnHolder(GetColumn(index))));
    }
    return columns;
}

} // namespace SQLEngine
} // namespace Tavro
