/*
 * Holds the helpers the metadata sources share: looking up restrictions, writing cells that come
 * from a type or an identifier, refusing unsupported calls, and handling listed objects that fail
 * to open. The cell writers return whether they recognised the tag, so a source can try them in
 * turn before its own columns. For failed opens, MustReachApplication decides whether the error
 * goes on to the caller; otherwise LogUnopenedObject records the skipped object.
 */
#include "MetadataCells.h"

#include "DSI/DSIException.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {
namespace Impl {

// A restriction stored as a null string and one that was never set look the same to the caller.
Support::tavro_wstring RestrictionOf(const DSI::DSIMetadataRestrictions& in_restrictions,
                                     DSI::DSIOutputMetadataColumnTag in_tag)
{
    const auto found = in_restrictions.find(in_tag);
    return (in_restrictions.end() == found) ? Support::tavro_wstring() : found->second;
}

// Hands the same pointer back, so the check can sit inside an expression such as a constructor's
// initialiser.
DSIExtSqlDataEngine* RequireEngine(DSIExtSqlDataEngine* in_dataEngine)
{
    if (!in_dataEngine)
    {
        SETHROW_INVALID_ARG();
    }
    return in_dataEngine;
}

// The result says whether the tag was handled, not whether data remains. The writers' own answers
// are dropped because these cells are fixed-size or NULL and are complete after one call.
bool WriteTypeCell(DSI::DSIOutputMetadataColumnTag in_tag, const Support::SqlTypeMetadata& in_type,
                   Support::SqlData* io_data)
{
    switch (in_tag)
    {
    case DSI::DSI_SQL_DATA_TYPE_COLUMN_TAG:
        WriteNumber<int16_t>(io_data, in_type.GetVerboseType());
        return true;
    case DSI::DSI_SQL_DATETIME_SUB_COLUMN_TAG:
        (0 == in_type.GetIntervalCode()) ? WriteNull(io_data) : WriteNumber<int16_t>(io_data, in_type.GetIntervalCode());
        return true;
    case DSI::DSI_UNSIGNED_ATTRIBUTE_COLUMN_TAG:
        Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::GetInstance()->IsNumericType(in_type.GetSqlType())
            ? WriteNumber<int16_t>(io_data, in_type.IsUnsigned() ? 1 : 0)
            : WriteNull(io_data);
        return true;
    case DSI::DSI_USER_DATA_TYPE_COLUMN_TAG:
        WriteNumber<int16_t>(io_data, static_cast<int16_t>(in_type.GetUserDataType()));
        return true;
    default:
        return false;
    }
}

// in_nameTag lets sources whose name column differs share this code. Two results come back: the
// return value tells whether the tag matched, and out_moreData, set only on a match, tells whether
// text remains beyond this piece.
bool WriteIdentifierCell(DSI::DSIOutputMetadataColumnTag in_tag, DSI::DSIOutputMetadataColumnTag in_nameTag,
                         const Support::tavro_wstring& in_catalog, const Support::tavro_wstring& in_schema,
                         const Support::tavro_wstring& in_name, Support::SqlData* io_data, int64_t in_offset,
                         int64_t in_maxSize, bool& out_moreData)
{
    // Points at the caller's strings instead of copying them; null means that no tag matched.
    const Support::tavro_wstring* value = (DSI::DSI_CATALOG_NAME_COLUMN_TAG == in_tag)  ? &in_catalog
                                          : (DSI::DSI_SCHEMA_NAME_COLUMN_TAG == in_tag) ? &in_schema
                                          : (in_nameTag == in_tag)                      ? &in_name
                                                                                        : nullptr;
    if (!value)
    {
        return false;
    }
    out_moreData = WriteText(*value, io_data, in_offset, in_maxSize);
    return true;
}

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

// Compares by SQLSTATE, so the class of the exception does not matter. A state such as 42S02
// (table not found) gives false, and OpenListedObject then logs and skips that object.
bool MustReachApplication(const Support::ErrorException& in_exception)
{
    // A custom state takes precedence; the state key is used only when there is none.
    const Support::SQLState state = in_exception.HasCustomState() ? in_exception.GetCustomState()
                                                                  : Support::SQLState(in_exception.GetStateKey());
    // In ODBC's terms: link failure, cancelled operation, time-out, connection time-out and failed
    // memory allocation.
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
    // Unquoted, so a null name can be told apart from an object actually called NULL, which
    // appears in quotes.
    if (in_name.IsNull())
    {
        return "NULL";
    }
    std::string quoted("\"");
    // The name a"b comes out as "a\"b". Going byte by byte does not break UTF-8, because the bytes
    // of a multi-byte character are all above the ASCII range and match neither test.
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

void LogUnopenedObject(Support::ILogger* in_log, const ObjectOpener& in_opener, const _Identifier& in_identifier,
                       bool in_isAfterException)
{
    const Support::LogLevel needed = in_isAfterException ? Support::LOG_ERROR : Support::LOG_WARNING;
    // Tested before the text is built, so a missing log or one set to a lower level costs no
    // string work.
    if (!in_log || (in_log->GetLogLevel() < needed))
    {
        return;
    }
    // The extra arguments are appended straight after the name, so they must bring their own
    // leading comma, and be an empty string rather than null when there are none.
    const std::string call = std::string("Tavro::DSIExt::DSIExtSqlDataEngine::") + in_opener.m_opener + "(" +
                             QuotedForLog(in_identifier.m_catalog) + ", " + QuotedForLog(in_identifier.m_schema) +
                             ", " + QuotedForLog(in_identifier.m_name) + in_opener.m_extraArguments + ")";
    const std::string tail = std::string("even though that Catalog/Schema/") + in_opener.m_nameLabel +
                             " was returned from the metadata helper!";
    if (in_isAfterException)
    {
        // The built texts are passed as %s arguments, not as the format, so a percent sign in an
        // object's name is printed as it is.
        in_log->LogError("Tavro::DSIExt", in_opener.m_class, "Move", "Exception thrown when calling %s, %s",
                         call.c_str(), tail.c_str());
    }
    else
    {
        in_log->LogWarning("Tavro::DSIExt", in_opener.m_class, "Move", "%s returned NULL, %s", call.c_str(),
                           tail.c_str());
    }
}

} // namespace Impl
} // namespace SQLEngine
} // namespace Tavro
