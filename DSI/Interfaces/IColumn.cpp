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

const Support::SqlTypeMetadata* IColumn::GetReadOnlyMetadata()
{
    return GetMetadata();
}

const DSIColumnMetadata* IColumn::GetReadOnlyColumnMetadata()
{
    return GetColumnMetadata();
}

} // namespace DSI
} // namespace Tavro
