#include "driver/SQLizer/DruneSQLizer.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/Utils/DruneUtils.h"

#include "ThriftExtension/TEComponentId.h"

#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NarrowStringUtilities.h"


namespace Tavro {
namespace Drune {

namespace {

const char TEMP_SCHEMA[] = "#temp";

// The name between quotes, each quote inside it doubled; bare only when it
// needs no quoting.
std::string QuoteName(const std::string& in_name, const std::string& in_quote)
{
    if (in_quote.empty())
    {
        if (!DruneUtils::IsPlainIdentifier(in_name))
        {
            TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                               Support::tavro_wstring("DruneInvalidIdentifierForDesc"),
                                               std::vector<Support::tavro_wstring>{Support::tavro_wstring(in_name)}));
        }
        return in_name;
    }
    std::string quoted = in_quote;
    size_t from = 0;
    for (size_t at = in_name.find(in_quote); std::string::npos != at; at = in_name.find(in_quote, from))
    {
        quoted.append(in_name, from, at - from).append(in_quote).append(in_quote);
        from = at + in_quote.size();
    }
    quoted.append(in_name, from, std::string::npos);
    return quoted + in_quote;
}

[[noreturn]] void ThrowQualifiedNameError(const char* in_key, std::vector<Support::tavro_wstring> in_parameters)
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, ThriftExtension::TE_ERROR,
                                       Support::tavro_wstring(in_key), std::move(in_parameters)));
}

// Appends [catalog.]schema.table, each part quoted. A catalog is written
// only on a server with catalogs (an empty one left out when the settings
// say so); a "#temp" schema is never written.
void AddQualifiedTableName(const std::string* in_catalog, const std::string& in_schema, const std::string& in_table,
                           const std::string& in_quote, std::string& io_out, const DruneSettings& in_settings)
{
    if (in_settings.m_isServerSupportsCatalogs && (nullptr != in_catalog))
    {
        if (!in_settings.m_isSyntheticCatalogAllowedInQuery && Support::IsEqualCI(*in_catalog, DRUNE_CATALOG))
        {
            ThrowQualifiedNameError("TESyntheticCatalogInQueryError", {});
        }
        if (!(in_settings.m_isExcludeEmptyStringCatalogInQuery && in_catalog->empty()))
        {
            io_out += QuoteName(*in_catalog, in_quote) + ".";
        }
    }
    if (!Support::IsEqualCI(in_schema, TEMP_SCHEMA))
    {
        io_out += QuoteName(in_schema, in_quote) + ".";
    }
    else if (in_settings.m_isEnableTempTableAndViewsEmptyStringCatalogCheck && (nullptr != in_catalog) &&
             !in_catalog->empty())
    {
        ThrowQualifiedNameError("TETempTableOrViewNotAssociatedWithEmptyStringCatalogError",
                                {Support::tavro_wstring(in_table), Support::tavro_wstring(*in_catalog)});
    }
    io_out += QuoteName(in_table, in_quote);
}

} // namespace

std::string DruneSQLizer::GenerateDescStatement(const std::string& in_schema, const std::string& in_table,
                                                const std::string& in_quote, const DruneSettings& in_settings)
{
    std::string statement = "DESC ";
    AddQualifiedTableName(nullptr, in_schema, in_table, in_quote, statement, in_settings);
    return statement;
}

std::string DruneSQLizer::GenerateDropTableStatement(const std::string* in_catalog, const std::string& in_schema,
                                                     const std::string& in_table, const DruneSettings& in_settings)
{
    std::string statement = "DROP TABLE IF EXISTS ";
    AddQualifiedTableName(in_catalog, in_schema, in_table, DRUNE_IDENTIFIER_QUOTE_CHAR, statement, in_settings);
    return statement;
}

std::string DruneSQLizer::GenerateLimitZeroQuery(const std::string& in_query)
{
    return std::string("SELECT * FROM (") + in_query + ") " + "LIMIT_ZERO" + " LIMIT 0";
}

bool DruneSQLizer::IsQueryBeginsWithSelect(const std::string& in_query)
{
    return !in_query.empty() && DruneUtils::IsStringBeginsWith(SELECT_UCASE, SELECT_LCASE, in_query);
}

} // namespace Drune
} // namespace Tavro
