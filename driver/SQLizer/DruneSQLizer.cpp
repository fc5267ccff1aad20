#include "driver/SQLizer/DruneSQLizer.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Utils/DruneUtils.h"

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

} // namespace

std::string DruneSQLizer::GenerateDescStatement(const std::string& in_schema, const std::string& in_table,
                                                const std::string& in_quote, const DruneSettings&)
{
    std::string statement = "DESC ";
    if (!Support::IsEqualCI(in_schema, TEMP_SCHEMA))
    {
        statement += QuoteName(in_schema, in_quote) + ".";
    }
    return statement + QuoteName(in_table, in_quote);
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
