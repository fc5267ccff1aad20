#include "MetadataCells.h"

#include "DSI/DSIException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NumberConverter.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {
namespace Impl {

void RequireMoveNext(DSI::DSIDirection in_direction)
{
    if (DSI::DSI_DIR_NEXT != in_direction)
    {
        TAVROTHROW(DSI::DSIException(Support::DIAG_GENERAL_ERROR,
                                     Support::tavro_wstring(L"ResultSetTraverseDirNotSupported"),
                                     {Support::NumberConverter::ConvertInt32ToWString(in_direction)}));
    }
}

void ThrowUnansweredColumn(DSI::DSIOutputMetadataColumnTag in_tag)
{
    TAVROTHROW(DSI::BadColumnException(Support::LocalizableDiagnostic(
        Support::DSI_ERROR, L"InvalidColumnNum",
        std::vector<Support::tavro_wstring>{Support::NumberConverter::ConvertInt32ToWString(in_tag)})));
}

} // namespace Impl
} // namespace SQLEngine
} // namespace Tavro

#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/SQLState.h"

namespace Tavro {
namespace SQLEngine {
namespace Impl {

bool MustReachApplication(const Support::ErrorException& in_exception)
{
    const Support::SQLState state = in_exception.HasCustomState() ? in_exception.GetCustomState()
                                                                  : Support::SQLState(in_exception.GetStateKey());
    for (const char* raised : {"08S01", "HY008", "HYT00", "HYT01", "HY001"})
    {
        if (Support::SQLState(raised) == state)
        {
            return true;
        }
    }
    return false;
}

std::string QuotedForLog(const Support::tavro_wstring& in_name)
{
    if (in_name.IsNull())
    {
        return "NULL";
    }
    std::string quoted("\"");
    for (const char character : in_name.GetAsUTF8())
    {
        if (('\\' == character) || ('"' == character))
        {
            quoted += '\\';
        }
        quoted += character;
    }
    return quoted + "\"";
}

void LogUnopenedObject(Support::ILogger* in_log, const char* in_class, const char* in_opener,
                       const Support::tavro_wstring& in_catalog, const Support::tavro_wstring& in_schema,
                       const Support::tavro_wstring& in_name, bool in_isAfterException)
{
    const Support::LogLevel needed = in_isAfterException ? Support::LOG_ERROR : Support::LOG_WARNING;
    if (!in_log || (in_log->GetLogLevel() < needed))
    {
        return;
    }
    const std::string catalog = QuotedForLog(in_catalog);
    const std::string schema = QuotedForLog(in_schema);
    const std::string name = QuotedForLog(in_name);
    if (in_isAfterException)
    {
        in_log->LogError("Tavro::DSIExt", in_class, "Move",
                         "Exception thrown when calling Tavro::DSIExt::DSIExtSqlDataEngine::%s(%s, %s, %s, "
                         "TABLE_OPEN_READ_ONLY) returned NULL, even though that Catalog/Schema/TableName was "
                         "returned from the metadata helper!",
                         in_opener, catalog.c_str(), schema.c_str(), name.c_str());
    }
    else
    {
        in_log->LogWarning("Tavro::DSIExt", in_class, "Move",
                           "Tavro::DSIExt::DSIExtSqlDataEngine::%s(%s, %s, %s, TABLE_OPEN_READ_ONLY) returned NULL, "
                           "even though that Catalog/Schema/TableName was returned from the metadata helper!",
                           in_opener, catalog.c_str(), schema.c_str(), name.c_str());
    }
}

} // namespace Impl
} // namespace SQLEngine
} // namespace Tavro
