// Statement texts the driver generates in the server's dialect for its own
// needs: the table description, the removal of a table, the LIMIT 0 form
// that reveals a query's columns, and the test for a query.
#pragma once

#include <string>

namespace Tavro {
namespace Drune {

class DruneSettings;

class DruneSQLizer
{
public:
    // "DESC " and the quoted name, schema first unless it is "#temp". A quote
    // inside a name is doubled. With no quote (quoted identifiers "none") a
    // name that is not a plain identifier is refused with
    // "DruneInvalidIdentifierForDesc" rather than spliced into the text.
    static std::string GenerateDescStatement(const std::string& in_schema, const std::string& in_table,
                                             const std::string& in_quote, const DruneSettings& in_settings);

    // "DROP TABLE IF EXISTS " and the backquoted name: the catalog (null for
    // none) only on a server with catalogs, the schema unless it is "#temp".
    // A synthetic catalog raises "TESyntheticCatalogInQueryError" unless
    // queries may name it; a "#temp" schema with a catalog raises
    // "TETempTableOrViewNotAssociatedWithEmptyStringCatalogError" when that
    // check is on.
    static std::string GenerateDropTableStatement(const std::string* in_catalog, const std::string& in_schema,
                                                  const std::string& in_table, const DruneSettings& in_settings);

    // SELECT * FROM (query) LIMIT_ZERO LIMIT 0.
    static std::string GenerateLimitZeroQuery(const std::string& in_query);

    // After leading blanks, the text begins with SELECT in any case.
    static bool IsQueryBeginsWithSelect(const std::string& in_query);
};

} // namespace Drune
} // namespace Tavro
