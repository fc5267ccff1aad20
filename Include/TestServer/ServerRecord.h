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
};

struct OpenSessionRecord
{
    std::string session; // hexadecimal id
    std::int32_t protocol = 0;
    std::string currentSchema;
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
