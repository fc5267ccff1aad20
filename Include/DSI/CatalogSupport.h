// What the catalog machinery reads from a connection's environment and
// driver, and its common check of catalog-function identifiers.
#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {

class IConnection;

namespace CatalogSupport {

// The data-access interface of the client (0 ODBC, 3 OLE DB); 0 when the
// environment does not say.
constexpr int32_t DATA_ACCESS_API_ODBC = 0;
constexpr int32_t DATA_ACCESS_API_OLEDB = 3;
int32_t GetDataAccessApi(IConnection& in_connection);

// The application's ODBC version (2 or 3); 3 when the environment does not say.
int32_t GetOdbcVersion(IConnection& in_connection);

// Whether catalog results filter their rows in the DSI layer (the driver's
// exact-catalog-restrictions property is 1, its default).
bool IsFilteringInDSI(IConnection& in_connection);

// Raises "InvalidMetadataTableID" for an identifier outside 0 to 17.
void CheckMetadataTableID(int32_t in_tableId);

} // namespace CatalogSupport
} // namespace DSI
} // namespace Tavro
