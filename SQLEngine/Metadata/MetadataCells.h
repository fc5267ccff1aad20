// What every catalog source of the engine shares: writing one cell of a row
// into the value holder the metadata result hands in, and the two refusals
// of the sources (a direction other than next, a column they do not answer).
#pragma once

#include "DSI/DSIOutputMetadataColumnTag.h"
#include "DSI/DSIResultTypes.h"
#include "DSI/IDataEngine.h"
#include "DSI/DSITypeUtilities.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace Tavro {
namespace SQLEngine {
namespace Impl {

// A fixed-size number written whole; the answer is the sources' "no more
// data" for it.
template <class Number>
bool WriteNumber(Support::SqlData* io_data, Number in_value)
{
    std::memcpy(io_data->GetBuffer(), &in_value, sizeof(in_value));
    io_data->SetNull(false);
    return false;
}

inline bool WriteNull(Support::SqlData* io_data)
{
    io_data->SetNull(true);
    return false;
}

// The text from the byte offset, at most in_maxSize bytes; a null string is
// a NULL cell.
inline bool WriteText(const Support::tavro_wstring& in_text, Support::SqlData* io_data, int64_t in_offset,
                      int64_t in_maxSize)
{
    if (in_text.IsNull())
    {
        return WriteNull(io_data);
    }
    return DSI::DSITypeUtilities::OutputWVarCharStringData(in_text, io_data, in_offset, in_maxSize);
}

// The restriction of the tag, a null string when there is none.
Support::tavro_wstring RestrictionOf(const DSI::DSIMetadataRestrictions& in_restrictions,
                                     DSI::DSIOutputMetadataColumnTag in_tag);

// The cells of a column or parameter that come from its type alone:
// SQL_DATA_TYPE, SQL_DATETIME_SUB, UNSIGNED_ATTRIBUTE (numeric types only)
// and USER_DATA_TYPE. False when the tag is none of them.
bool WriteTypeCell(DSI::DSIOutputMetadataColumnTag in_tag, const Support::SqlTypeMetadata& in_type,
                   Support::SqlData* io_data);

// The identifier's catalog, schema or name under the source's tags; false
// when the tag is none of them. out_moreData is the writer's answer.
bool WriteIdentifierCell(DSI::DSIOutputMetadataColumnTag in_tag, DSI::DSIOutputMetadataColumnTag in_nameTag,
                         const Support::tavro_wstring& in_catalog, const Support::tavro_wstring& in_schema,
                         const Support::tavro_wstring& in_name, Support::SqlData* io_data, int64_t in_offset,
                         int64_t in_maxSize, bool& out_moreData);

// "ResultSetTraverseDirNotSupported" unless the direction is next.
void RequireMoveNext(DSI::DSIDirection in_direction);

// "InvalidColumnNum" naming the tag.
[[noreturn]] void ThrowUnansweredColumn(DSI::DSIOutputMetadataColumnTag in_tag);

} // namespace Impl
} // namespace SQLEngine
} // namespace Tavro

#include "SQLEngine/DSIExtMetadataHelper.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/SharedObject.h"

namespace Tavro {

namespace SQLEngine {

class DSIExtSqlDataEngine;

namespace Impl {

// The engine a source needs; null raises the invalid-argument error.
DSIExtSqlDataEngine* RequireEngine(DSIExtSqlDataEngine* in_dataEngine);

// Whether a failure to open a listed object must end the catalog call
// rather than skip the object: a lost connection, a cancel, a time-out or
// memory exhaustion would otherwise turn into a silently short result.
bool MustReachApplication(const Support::ErrorException& in_exception);

// One name of a log line: in double quotes with backslashes and double
// quotes escaped, or NULL for a null name; UTF-8.
std::string QuotedForLog(const Support::tavro_wstring& in_name);

// How a source opens the objects its helper lists: the opener's name, the
// arguments after the three names in the log lines, and the source's class.
struct ObjectOpener
{
    const char* m_class;
    const char* m_opener;
    const char* m_extraArguments;
    const char* m_nameLabel;
};

// The log line about an object the helper listed that could not be opened:
// at error level after an exception (logged first), at warning level when
// the opener answered nothing.
void LogUnopenedObject(Support::ILogger* in_log, const ObjectOpener& in_opener, const _Identifier& in_identifier,
                       bool in_isAfterException);

// The object in_open opens for the listed identifier, or null when it cannot
// be opened (logged); failures the application must see pass through.
template <class Object, class Open>
Support::SharedPtr<Object> OpenListedObject(Support::ILogger* in_log, const ObjectOpener& in_opener,
                                            const _Identifier& in_identifier, Open in_open)
{
    Support::SharedPtr<Object> object;
    try
    {
        object = in_open();
    }
    catch (const Support::ErrorException& e)
    {
        if (MustReachApplication(e))
        {
            throw;
        }
        if (in_log)
        {
            Support::ErrorException::LogCurrentException(*in_log, "Tavro::DSIExt", in_opener.m_class, "Move");
        }
        LogUnopenedObject(in_log, in_opener, in_identifier, true);
        return Support::SharedPtr<Object>();
    }
    if (object.IsNull())
    {
        LogUnopenedObject(in_log, in_opener, in_identifier, false);
    }
    return object;
}

} // namespace Impl
} // namespace SQLEngine
} // namespace Tavro
