#include "DSI/DSIPropertyUtilities.h"

#include "DSI/IConnection.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/KeyName.h"
#include "Support/Tavro.h"

#include <sql.h>
#include <sqlext.h>

namespace Tavro {
namespace DSI {

using Support::AttributeData;
using Support::tavro_wstring;

namespace {

const char LOG_NAMESPACE[] = "Tavro::DSI";
const char LOG_CLASS[] = "DSIPropertyUtilities";

void SetText(IConnection& in_connection, DSIConnPropertyKey in_key, const char* in_text)
{
    in_connection.SetProperty(in_key, AttributeData::MakeNewWStringAttributeData(Support::KeyName(in_text)));
}

void SetUInt32(IConnection& in_connection, DSIConnPropertyKey in_key, uint32_t in_value)
{
    in_connection.SetProperty(in_key, AttributeData::MakeNewUInt32AttributeData(in_value));
}

void SetUInt16(IConnection& in_connection, DSIConnPropertyKey in_key, uint16_t in_value)
{
    in_connection.SetProperty(in_key, AttributeData::MakeNewUInt16AttributeData(in_value));
}

IConnection& Checked(IConnection* in_connection)
{
    TAVRO_ASSERT(nullptr != in_connection);
    return *in_connection;
}

bool HasText(IConnection& in_connection, DSIConnPropertyKey in_key)
{
    return !in_connection.GetProperty(in_key)->GetWStringValue()->IsEmpty();
}

// Runs a reader; whatever it raises is logged and traced and reads as false.
template <typename Reader>
bool ReadWithoutRaising(IConnection& in_connection, const char* in_function, Reader in_reader)
{
    try
    {
        return in_reader();
    }
    catch (...)
    {
        Support::Impl::LogAndSwallowCurrentException(in_connection.GetLog(), LOG_NAMESPACE, LOG_CLASS, in_function,
                                                     __FILE__, __LINE__);
    }
    return false;
}

} // namespace

void DSIPropertyUtilities::SetCatalogSupport(IConnection* in_connection, bool in_isSupported)
{
    IConnection& connection = Checked(in_connection);
    SetText(connection, DSI_CONN_CATALOG_NAME, in_isSupported ? "Y" : "N");
    SetText(connection, DSI_CONN_CATALOG_TERM, in_isSupported ? "catalog" : "");
    SetUInt32(connection, DSI_CONN_CATALOG_USAGE, in_isSupported ? 31 : 0);
}

void DSIPropertyUtilities::SetSchemaSupport(IConnection* in_connection, bool in_isSupported)
{
    IConnection& connection = Checked(in_connection);
    SetText(connection, DSI_CONN_SCHEMA_TERM, in_isSupported ? "schema" : "");
    SetUInt32(connection, DSI_CONN_SCHEMA_USAGE, in_isSupported ? 31 : 0);
    SetUInt16(connection, DSI_CONN_MAX_SCHEMA_NAME_LEN, in_isSupported ? 256 : 0);
}

void DSIPropertyUtilities::SetStoredProcedureSupport(IConnection* in_connection, bool in_isSupported)
{
    IConnection& connection = Checked(in_connection);
    SetText(connection, DSI_CONN_PROCEDURE_TERM, in_isSupported ? "procedure" : "");
    SetText(connection, DSI_CONN_PROCEDURES, in_isSupported ? "Y" : "N");
}

void DSIPropertyUtilities::SetReadOnly(IConnection* in_connection, bool in_isReadOnly)
{
    IConnection& connection = Checked(in_connection);
    SetUInt32(connection, DSI_CONN_ACCESS_MODE, SQL_MODE_READ_WRITE);
    SetText(connection, DSI_CONN_DATA_SOURCE_READ_ONLY, in_isReadOnly ? "Y" : "N");
}

bool DSIPropertyUtilities::HasCatalogSupport(IConnection* in_connection)
{
    IConnection& connection = Checked(in_connection);
    return ReadWithoutRaising(connection, "HasCatalogSupport", [&] {
        return HasText(connection, DSI_CONN_CATALOG_NAME) && HasText(connection, DSI_CONN_CATALOG_TERM) &&
               (0 != connection.GetProperty(DSI_CONN_CATALOG_USAGE)->GetUInt32Value());
    });
}

bool DSIPropertyUtilities::HasSchemaSupport(IConnection* in_connection)
{
    IConnection& connection = Checked(in_connection);
    return ReadWithoutRaising(connection, "HasSchemaSupport", [&] {
        return HasText(connection, DSI_CONN_SCHEMA_TERM) &&
               (0 != connection.GetProperty(DSI_CONN_SCHEMA_USAGE)->GetUInt32Value());
    });
}

bool DSIPropertyUtilities::HasStoredProcedureSupport(IConnection* in_connection)
{
    IConnection& connection = Checked(in_connection);
    return ReadWithoutRaising(connection, "HasStoredProcedureSupport", [&] {
        return HasText(connection, DSI_CONN_PROCEDURE_TERM) &&
               (tavro_wstring("Y") == *connection.GetProperty(DSI_CONN_PROCEDURES)->GetWStringValue());
    });
}

} // namespace DSI
} // namespace Tavro
