// The checks a catalog function's arguments pass before the DSI is asked for
// its metadata: null arguments where SQL_ATTR_METADATA_ID forbids them, names
// longer than the connection's maxima, catalogs and schemas the data source
// cannot use, variable bookmarks on a forward-only cursor; and the catalog
// filter that stands for a null catalog.
//
// The checks read a handful of values of the statement and its connection,
// through ICatalogFunctionContext; they change nothing, so a failure leaves
// the statement as it was.
#pragma once

#include "DSI/DSIMetadataTableID.h"
#include "ODBC/CatalogFunctionId.h"
#include "Support/Variant.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace Support {
class AttributeData;
} // namespace Support

namespace ODBC {

/// What the catalog checks read of the statement they run for.
class ICatalogFunctionContext
{
public:
    virtual ~ICatalogFunctionContext();

    /// The connection's SQLGetInfo value of the type, null when it has none
    /// (the maximum name lengths, SQL_SEARCH_PATTERN_ESCAPE, SQL_CATALOG_NAME,
    /// SQL_SCHEMA_USAGE). Not owned.
    virtual const Support::AttributeData* GetInfo(uint16_t in_infoType) const = 0;

    /// Whether the DSI connection has schemas.
    virtual bool HasSchemaSupport() const = 0;

    /// A statement attribute as an unsigned number (SQL_ATTR_CURSOR_TYPE,
    /// SQL_ATTR_USE_BOOKMARKS).
    virtual uint64_t GetStatementAttribute(int32_t in_attribute) const = 0;

    /// The driver's filter for a null catalog of the table, as its ODBC
    /// semantics give it for the DSI statement (by default the connection's
    /// current catalog).
    virtual Support::tavro_wstring GetDriverFilterForNullCatalog(DSI::DSIMetadataTableID in_tableId) const = 0;
};

class CatalogFunctionUtilities
{
public:
    CatalogFunctionUtilities() = delete;

    /// The argument rules of the function, in its order; the first failure
    /// is raised (HY009, HY090, 22019). in_metadataId: SQL_ATTR_METADATA_ID
    /// is SQL_TRUE. An identifier above 13 raises HY000
    /// "InvalidCatalogFuncID".
    static void ValidateParametersForCatalogFunction(const ICatalogFunctionContext& in_context,
                                                     CatalogFunctionId in_id,
                                                     const std::vector<Support::Variant>& in_arguments,
                                                     bool in_metadataId);

    /// Catalogs and schemas given where the data source has none, variable
    /// bookmarks on a forward-only cursor (HYC00).
    static void CheckOptionalFeaturesSupportedForCatalogFunction(const ICatalogFunctionContext& in_context,
                                                                 CatalogFunctionId in_id,
                                                                 const std::vector<Support::Variant>& in_arguments);

    /// The catalog filter to use when the application gave no catalog; with
    /// in_escapeForPattern, escaped so that it matches itself as a search
    /// pattern.
    static Support::tavro_wstring GetFilterForNullCatalog(DSI::DSIMetadataTableID in_tableId,
                                                          const ICatalogFunctionContext& in_context,
                                                          bool in_escapeForPattern);

    /// The number of characters a search pattern stands for at least: "%"
    /// counts none, an escaped character one with its escape. The escape
    /// must be exactly one character, else 22019 "InvalidArgumentValue".
    static int32_t GetActualLength(const Support::tavro_wstring& in_pattern, const Support::tavro_wstring& in_escape);
};

} // namespace ODBC
} // namespace Tavro
