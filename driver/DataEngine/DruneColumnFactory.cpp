#include "driver/DataEngine/DruneColumnFactory.h"

#include "driver/DataEngine/DruneTypeSynonyms.h"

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
    // A synonym or an SQL-92 name is the server's type it stands for, and is
    // written again by that name.
    const Support::tavro_wstring typeName = DruneServerTypeName(in_typeName);
    Support::AutoPtr<DSI::DSIResultSetColumn> column = DSIExtColumnFactory::CreateColumn(
        in_catalog, in_schema, in_table, in_column, typeName, in_typeParameters, in_nullable);
    Support::SqlTypeMetadata& metadata = *column->GetMetadata();
    if (typeName.IsEqual(Support::tavro_wstring("VARCHAR"), false))
    {
        metadata.SetUserDataType(VARCHAR_USER_DATA_TYPE);
    }
    DruneHiveResultSetUtilities::RectifyTypeName(metadata);
    return column;
}

} // namespace Drune
} // namespace Tavro
