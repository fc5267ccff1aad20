#include "DSI/IColumn.h"

namespace Tavro {
namespace DSI {

IColumn::~IColumn() = default;

Support::tavro_wstring IColumn::GetBaseName()
{
    Support::tavro_wstring name;
    GetName(name);
    return name;
}

const Support::tavro_wstring* IColumn::PeekName()
{
    return nullptr;
}

Support::tavro_wstring IColumn::GetBaseTableName()
{
    Support::tavro_wstring tableName;
    GetTableName(tableName);
    return tableName;
}

} // namespace DSI
} // namespace Tavro
