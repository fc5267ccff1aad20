// What a test server tells its tests: the calls it served, in order, and the
// sessions and operations still open.
#pragma once

#include <cstdint>
#include <string>

namespace FerrowTestServer {

struct CallRecord
{
    std::string call;            // the call's name on the wire
    std::int32_t sequenceId = 0; // as the client numbered it
    std::string session;         // hexadecimal id of the session the call named or, for OpenSession, opened
    std::string statement;       // the text of ExecuteStatement
    bool faulted = false;        // a fault rule applied to this call
    std::int64_t receivedMs = 0; // when the server took the call, in milliseconds of the system clock
    std::int32_t infoType = -1;  // the TGetInfoType a GetInfo asked for
};

struct OpenSessionRecord
{
    std::string session; // hexadecimal id
    std::int32_t protocol = 0;
    std::string currentSchema;
};

// Every operation the server started, closed or not.
struct OperationRecord
{
    std::string operation; // hexadecimal id
    std::string session;
    std::string statement;
    bool async = false;        // its statement ran on a worker of its own
    std::int32_t state = 0;    // TOperationState value it ends in (RUNNING_STATE while its statement runs)
    std::int64_t startedMs = 0; // milliseconds of the system clock
    std::int64_t endedMs = 0;   // when its statement stopped running; 0 while it runs
};

struct OpenOperationRecord
{
    std::string operation; // hexadecimal id
    std::string session;
    std::int32_t type = 0;  // TOperationType value
    std::int32_t state = 0; // TOperationState value
    std::string statement;
};

} // namespace FerrowTestServer
