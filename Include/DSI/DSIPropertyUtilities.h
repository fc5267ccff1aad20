// Groups of connection properties that together say whether a connection
// supports catalogs, schemas and stored procedures, and whether its data
// source is read-only; each group is set and read as one unit.
#pragma once

namespace Tavro {
namespace DSI {

class IConnection;

class DSIPropertyUtilities
{
public:
    DSIPropertyUtilities() = delete;

    // The setters go through the connection's own SetProperty.

    /// DSI_CONN_CATALOG_NAME, DSI_CONN_CATALOG_TERM, DSI_CONN_CATALOG_USAGE.
    static void SetCatalogSupport(IConnection* in_connection, bool in_isSupported);

    /// DSI_CONN_SCHEMA_TERM, DSI_CONN_SCHEMA_USAGE, DSI_CONN_MAX_SCHEMA_NAME_LEN.
    static void SetSchemaSupport(IConnection* in_connection, bool in_isSupported);

    /// DSI_CONN_PROCEDURE_TERM, DSI_CONN_PROCEDURES.
    static void SetStoredProcedureSupport(IConnection* in_connection, bool in_isSupported);

    /// DSI_CONN_DATA_SOURCE_READ_ONLY; the access mode stays read-write
    /// either way, since it describes the connection, not the data source.
    static void SetReadOnly(IConnection* in_connection, bool in_isReadOnly);

    // The readers never raise: a failure to read (a missing property, for
    // example) is logged to the connection's log and traced, and the answer
    // is false.

    static bool HasCatalogSupport(IConnection* in_connection);
    static bool HasSchemaSupport(IConnection* in_connection);
    static bool HasStoredProcedureSupport(IConnection* in_connection);
};

} // namespace DSI
} // namespace Tavro
