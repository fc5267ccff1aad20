// A fault the test server injects into one kind of call, as data: which
// call, which occurrence of it, and what goes wrong.
#pragma once

#include <cstdint>
#include <string>

namespace FerrowTestServer {

enum class FaultKind
{
    ErrorStatus,          // the reply's status: ERROR_STATUS with sqlState, errorCode and message
    ApplicationException, // an exception reply of applicationExceptionType with message
    Delay,                // the call is served delayMilliseconds late
    DropConnection,       // the connection is closed without a reply
    DropAfterServing,     // the call is served, then the connection is closed before the reply
    InvalidSession,       // the session the call names is forgotten and the call answered as for an unknown session
    NextPage,             // a FetchResults served as if it asked for the page after the one it names
    // The call is served and its reply mangled on the wire:
    TruncatedReply,  // the first half of the reply, then the connection closes
    GarbageReply,    // 64 random bytes instead of the reply, then the connection closes
    HugeLength,      // the reply's name claims 2 GiB - 1 bytes, then the connection closes
    OtherCallReply,  // the reply, under the name of another call
    BadMessageType,  // the reply with its message type byte 105, which is no message type; the connection stays
    // A FetchResults reply's page mangled:
    UnequalColumns,  // the second column one value short
    ShortNulls,      // every null bitmap cut to half its bytes
    TruncatedArrow,  // every Arrow batch cut to half its bytes, its buffers running past it
    GarbageResultFile // every result file the page links to overwritten with as many random bytes
};

struct FaultRule
{
    std::string call;   // the call's name on the wire, e.g. "ExecuteStatement"
    int occurrence = 1; // counted from 1 over all connections; 0 for every call of that name
    FaultKind kind = FaultKind::ErrorStatus;
    std::string sqlState = "HY000";
    std::int32_t errorCode = 0;
    std::string message = "Injected fault";
    std::int32_t applicationExceptionType = 6; // TApplicationException::INTERNAL_ERROR
    int delayMilliseconds = 0;
};

// A rule from its text form, comma-separated key=value pairs:
//   call=ExecuteStatement,occurrence=2,kind=error,sqlState=42000,errorCode=10001,message=...
// kind is one of error, exception, delay, drop, drop-after, invalid-session, next-page, truncate,
// garbage, huge-length, wrong-call, bad-message-type, unequal-columns, short-nulls, arrow-truncated,
// garbage-file; message comes last and takes the rest of the text.
// std::invalid_argument when the text is not such a rule.
FaultRule ParseFaultRule(const std::string& text);

} // namespace FerrowTestServer
