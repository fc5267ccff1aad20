// What every catalog source of the engine shares: writing one cell of a row
// into the value holder the metadata result hands in, and the two refusals
// of the sources (a direction other than next, a column they do not answer).
#pragma once

#include "DSI/DSIOutputMetadataColumnTag.h"
#include "DSI/DSIResultTypes.h"
#include "DSI/DSITypeUtilities.h"
#include "Support/TypedDataWrapper/SqlData.h"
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

// "ResultSetTraverseDirNotSupported" unless the direction is next.
void RequireMoveNext(DSI::DSIDirection in_direction);

// "InvalidColumnNum" naming the tag.
[[noreturn]] void ThrowUnansweredColumn(DSI::DSIOutputMetadataColumnTag in_tag);

} // namespace Impl
} // namespace SQLEngine
} // namespace Tavro

namespace Tavro {
namespace Support {
class ErrorException;
class ILogger;
} // namespace Support

namespace SQLEngine {
namespace Impl {

// Whether a failure to open a listed object must end the catalog call
// rather than skip the object: a lost connection, a cancel, a time-out or
// memory exhaustion would otherwise turn into a silently short result.
bool MustReachApplication(const Support::ErrorException& in_exception);

// One name of a log line: in double quotes with backslashes and double
// quotes escaped, or NULL for a null name; UTF-8.
std::string QuotedForLog(const Support::tavro_wstring& in_name);

// The log line about an object the helper listed that could not be opened:
// at error level after an exception (the exception is logged first), at
// warning level when the opener answered nothing. in_opener names the
// opening call, in_class the source.
void LogUnopenedObject(Support::ILogger* in_log, const char* in_class, const char* in_opener,
                       const Support::tavro_wstring& in_catalog, const Support::tavro_wstring& in_schema,
                       const Support::tavro_wstring& in_name, bool in_isAfterException);

} // namespace Impl
} // namespace SQLEngine
} // namespace Tavro
