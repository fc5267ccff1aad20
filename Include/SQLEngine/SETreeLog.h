#pragma once

#include "DSI/DSILog.h"

namespace Tavro {
namespace SQLEngine {

// Base of the engine's tree logs (parse, algebraic and execution trees): a
// file of its own that takes every line, whatever the driver's log level,
// under the engine's namespace. Debug lines are written bare, so that a
// dumped tree is its outline alone.
class SETreeLog : public DSI::DSILog
{
public:
    explicit SETreeLog(const Support::tavro_wstring& in_fileName);

protected:
    // At debug level the message and a line feed alone; every other level
    // in DSILog's form.
    void FormatLogLine(Support::LogLevel in_logLevel, const char* in_namespace, const char* in_class,
                       const char* in_function, const char* in_format, std::string& out_line) override;
};

} // namespace SQLEngine
} // namespace Tavro
