// The lines one operation of the transport extension writes: the
// driver-support log lines under the extension's namespace, whose function
// entry also writes "Entering function" to the trace channel.
#pragma once

#include "ThriftExtension/TEComponentId.h"

#include "DriverSupport/DSLogLines.h"

namespace Tavro {
namespace ThriftExtension {

// Booleans in the log.
inline const char* BoolText(bool in_value)
{
    return in_value ? "true" : "false";
}

class TELogLines : public DriverSupport::DSLogLines
{
public:
    // The log may be null.
    TELogLines(Support::ILogger* in_log, const char* in_class, const char* in_function)
        : DSLogLines(in_log, in_class, in_function, TE_LOG_NAMESPACE), m_class(in_class), m_function(in_function)
    {
    }

    // "Entering function" to the trace channel, the function entry to the
    // log at trace level.
    void Entrance();

private:
    const char* m_class;
    const char* m_function;
};

} // namespace ThriftExtension
} // namespace Tavro
