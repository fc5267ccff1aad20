/*
 * Turns a catalog request's stored parameters into one ordered list of values and has the
 * statement's connection run the catalog function with it. The tasks that take names receive them
 * as wide text already, so their wide and ANSI forms share one body, and they place any numeric
 * parameters before or after the names. AppendNames treats the first name apart from the rest, and
 * Execute is the single way out to the connection. The conversion helpers check a length before
 * the text it describes is read.
 */
#include "ODBC/CatalogTasks.h"

#include "DSI/DSIMetadataTableID.h"
#include "ODBC/CInterfaceUtilities.h"
#include "ODBC/Connection.h"
#include "ODBC/Environment.h"
#include "ODBC/EnvironmentAttributes.h"
#include "ODBC/Statement.h"
#include "Support/AttributeData.h"
#include "Support/ICU/IODBCStringConverter.h"
#include "Support/Platform.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace ODBC {

using Support::tavro_wstring;
using Support::Variant;

namespace CatalogTaskText {

tavro_wstring ConvertWide(const void* in_text, int16_t in_length)
{
    CInterfaceUtilities::CheckInputLength(in_length);
    tavro_wstring text;
    Support::Platform::s_platform->GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(
        static_cast<const uint8_t*>(in_text), in_length, false, text);
    return text;
}

// The bytes mean nothing without their encoding, so the caller supplies it; ApplicationEncoding
// gives the one set for the statement's connection. The number is cast to the converter's own type
// without a range check.
tavro_wstring ConvertNarrow(const void* in_text, int16_t in_length, int32_t in_encoding)
{
    CInterfaceUtilities::CheckInputLength(in_length);
    tavro_wstring text;
    Support::Platform::s_platform->GetODBCStringConverter()->ConvertSQLCHARCharsToWString(
        static_cast<const uint8_t*>(in_text), static_cast<Support::EncodingType>(in_encoding), in_length, false, text);
    return text;
}

int32_t ApplicationEncoding(Statement& in_statement)
{
    return in_statement.GetParentConnection()->GetAppCharEncoding();
}

} // namespace CatalogTaskText

namespace CatalogTaskWork {

// Needs at least one name, since the first is read without looking at in_count. That one goes
// through AddCatalogParameter with the statement and the pattern flag; the others are appended as
// they are, so their order in the array becomes their order in the argument list.
void AppendNames(CatalogFunctionId in_function, Statement& io_statement, const tavro_wstring* in_names, size_t in_count,
                 bool in_isPattern, std::vector<Variant>& io_arguments)
{
    // The cast keeps the number, so both enumerations must give the same value to a function
    // passed here.
    CInterfaceUtilities::AddCatalogParameter(static_cast<DSI::DSIMetadataTableID>(in_function), io_statement,
                                             in_names[0], in_isPattern, io_arguments);
    // Index 0 is already in: with four names the loop adds those at 1, 2 and 3.
    for (size_t i = 1; i < in_count; ++i)
    {
        io_arguments.emplace_back(in_names[i]);
    }
}

SQLRETURN Execute(Statement& io_statement, CatalogFunctionId in_function, const std::vector<Variant>& in_arguments)
{
    return io_statement.GetParentConnection()->ExecuteCatalogFunction(&io_statement, in_function, in_arguments);
}

} // namespace CatalogTaskWork

namespace {

/// A null catalog of SQLTables is matched as a pattern, except for an
/// application of ODBC 2.x.
bool IsNullCatalogPattern(Statement& in_statement)
{
    Environment* environment = in_statement.GetParentConnection()->GetParentEnvironment();
    TAVRO_ASSERT(environment);
    const Support::AttributeData* attrData = environment->GetAttributes()->GetAttribute(SQL_ATTR_ODBC_VERSION);
    TAVRO_ASSERT(attrData);
    // Only SQL_OV_ODBC2 gives false; an application that declared 3.x or 3.80 gets true.
    return SQL_OV_ODBC2 != attrData->GetInt32Value();
}

} // namespace

template <bool TWide>
SQLRETURN SQLTablesTask<TWide>::DoTables(Statement& io_statement, const TaskParameters&,
                                         const CachedParameters& in_names)
{
    // A catalog that was given makes this false without asking the environment for its version.
    const bool isPattern = in_names[0].IsNull() && IsNullCatalogPattern(io_statement);
    // Works on a copy because the shrinking below changes the list of types, while the caller's
    // names are const.
    CachedParameters names = in_names;
    if (TWide)
    {
        // The wide form takes the list of table types up to a NUL in it.
        names[3].ShrinkToNullChar(0);
    }
    std::vector<Variant> arguments;
    arguments.reserve(4);
    CatalogTaskWork::AppendNames(CATALOG_FUNCTION_TABLES, io_statement, names.data(), names.size(), isPattern,
                                 arguments);
    return CatalogTaskWork::Execute(io_statement, CATALOG_FUNCTION_TABLES, arguments);
}

template <bool TWide>
SQLRETURN SQLForeignKeysTask<TWide>::DoForeignKeys(Statement& io_statement, const TaskParameters&,
                                                   const CachedParameters& in_names)
{
    // No catalog here stands for the driver's null-catalog filter.
    const std::vector<Variant> arguments(in_names.begin(), in_names.end());
    return CatalogTaskWork::Execute(io_statement, CATALOG_FUNCTION_FOREIGN_KEYS, arguments);
}

// The arguments are told apart by position: identifier type, names, scope, nullability. Moving one
// append would shift the values after it into the wrong parameters.
template <bool TWide>
SQLRETURN SQLSpecialColumnsTask<TWide>::DoSpecialColumns(Statement& io_statement, const TaskParameters& in_parameters,
                                                         const CachedParameters& in_names)
{
    std::vector<Variant> arguments;
    // One place for the identifier type and two for scope and nullability leave three for the
    // names.
    arguments.reserve(6);
    arguments.emplace_back(in_parameters.m_identifierType);
    CatalogTaskWork::AppendNames(CATALOG_FUNCTION_SPECIAL_COLUMNS, io_statement, in_names.data(), in_names.size(),
                                 false, arguments);
    arguments.emplace_back(in_parameters.m_scope);
    arguments.emplace_back(in_parameters.m_nullable);
    return CatalogTaskWork::Execute(io_statement, CATALOG_FUNCTION_SPECIAL_COLUMNS, arguments);
}

// Both numbers follow the names here, whereas the special columns put one number in front.
template <bool TWide>
SQLRETURN SQLStatisticsTask<TWide>::DoStatistics(Statement& io_statement, const TaskParameters& in_parameters,
                                                 const CachedParameters& in_names)
{
    std::vector<Variant> arguments;
    arguments.reserve(5);
    CatalogTaskWork::AppendNames(CATALOG_FUNCTION_STATISTICS, io_statement, in_names.data(), in_names.size(), false,
                                 arguments);
    arguments.emplace_back(in_parameters.m_unique);
    arguments.emplace_back(in_parameters.m_reserved);
    return CatalogTaskWork::Execute(io_statement, CATALOG_FUNCTION_STATISTICS, arguments);
}

SQLRETURN SQLGetTypeInfoTask::DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
{
    const std::vector<Variant> arguments{Variant(in_parameters.m_dataType)};
    return CatalogTaskWork::Execute(io_statement, CATALOG_FUNCTION_TYPE_INFO, arguments);
}

// The template bodies are visible only in this source file, so both forms have to be instantiated
// here for other files to link against them.
template class SQLTablesTask<true>;
template class SQLTablesTask<false>;
template class SQLForeignKeysTask<true>;
template class SQLForeignKeysTask<false>;
template class SQLSpecialColumnsTask<true>;
template class SQLSpecialColumnsTask<false>;
template class SQLStatisticsTask<true>;
template class SQLStatisticsTask<false>;

} // namespace ODBC
} // namespace Tavro
