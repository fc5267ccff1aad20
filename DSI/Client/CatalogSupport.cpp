/*
 * Answers questions about a connection's catalog behaviour by climbing to its environment, and
 * from there to the driver, and reading their properties. A property that is absent gets a
 * default, so callers need no check of their own.
 */
#include "DSI/CatalogSupport.h"

#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/DSIEnvPropertyKey.h"
#include "DSI/DSIException.h"
#include "DSI/DSIMetadataTableID.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace DSI {
namespace CatalogSupport {

namespace {

IEnvironment& EnvironmentOf(IConnection& in_connection)
{
    IEnvironment* environment = in_connection.GetParentEnvironment();
    TAVRO_ASSERT(environment);
    return *environment;
}

// The default stands in only for an absent property; a stored 0 is returned as 0.
int32_t Int32PropertyOr(IEnvironment& in_environment, DSIEnvPropertyKey in_key, int32_t in_default)
{
    const Support::AttributeData* value = in_environment.GetProperty(in_key);
    return value ? value->GetInt32Value() : in_default;
}

} // namespace

int32_t GetDataAccessApi(IConnection& in_connection)
{
    return Int32PropertyOr(EnvironmentOf(in_connection), DSI_ENV_DATA_ACCESS_API, DATA_ACCESS_API_ODBC);
}

int32_t GetOdbcVersion(IConnection& in_connection)
{
    // An environment that has no version set counts as ODBC 3.
    return Int32PropertyOr(EnvironmentOf(in_connection), DSI_ENV_ODBC_VERSION, 3);
}

bool IsFilteringInDSI(IConnection& in_connection)
{
    IDriver* driver = EnvironmentOf(in_connection).GetParentDriver();
    TAVRO_ASSERT(driver);
    const Support::AttributeData* value = driver->GetProperty(DSI_DRIVER_EXACT_CATALOG_RESTRICTIONS);
    // An absent property counts as 1, so filtering is on by default; any stored value other than 1
    // turns it off.
    return !value || (1 == value->GetUInt32Value());
}

// Takes a plain integer so that a value can be checked before it is used as an identifier. Both 0
// and DSI_MAX_METADATA_TABLE_ID pass; -1 or one above the maximum throws, with the number as
// message parameter.
void CheckMetadataTableID(int32_t in_tableId)
{
    if ((in_tableId < 0) || (in_tableId > DSI_MAX_METADATA_TABLE_ID))
    {
        TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR, Support::tavro_wstring(L"InvalidMetadataTableID"),
                                {Support::NumberConverter::ConvertInt32ToWString(in_tableId)}));
    }
}

} // namespace CatalogSupport
} // namespace DSI
} // namespace Tavro
