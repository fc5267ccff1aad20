#include "driver/DataEngine/DruneColumnFactory.h"

#include "driver/HiveClient/DruneHiveResultSetUtilities.h"

#include "DSI/DSIColumn.h"

namespace Tavro {
namespace Drune {

namespace {

// What the result retrieval reads as a VARCHAR of the server.
const uint16_t VARCHAR_USER_DATA_TYPE = 1;

} // namespace

Support::AutoPtr<DSI::DSIResultSetColumn>
DruneColumnFactory::CreateColumn(const Support::tavro_wstring& in_catalog, const Support::tavro_wstring& in_schema,
                                 const Support::tavro_wstring& in_table, const Support::tavro_wstring& in_column,
                                 const Support::tavro_wstring& in_typeName,
                                 const std::vector<Support::tavro_wstring>& in_typeParameters,
                                 DSI::DSINullable in_nullable)
{
    Support::AutoPtr<DSI::DSIResultSetColumn> column = DSIExtColumnFactory::CreateColumn(
        in_catalog, in_schema, in_table, in_column, in_typeName, in_typeParameters, in_nullable);
    Support::SqlTypeMetadata& metadata = *column->GetMetadata();
    if (in_typeName.IsEqual(Support::tavro_wstring("VARCHAR"), false))
    {
        metadata.SetUserDataType(VARCHAR_USER_DATA_TYPE);
    }
    DruneHiveResultSetUtilities::RectifyTypeName(metadata);
    return column;
}

} // namespace Drune
} // namespace Tavro
