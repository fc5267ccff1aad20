#include "SQLEngine/ETree/ETTreeLog.h"

#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/ETree/ETTreeLogVisitor.h"
#include "SQLEngine/ETree/ETTreeWalker.h"
#include "Support/Tavro.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

ETTreeLog::ETTreeLog(const tavro_wstring& in_fileName) : DSI::DSILog(in_fileName)
{
    SetLogLevel(Support::LOG_TRACE);
    SetLogNamespace("Tavro::SQLEngine");
}

void ETTreeLog::DumpToLog(ETNode* in_root)
{
    ETTreeLogVisitor visitor(*this);
    for (ETTreeWalker walker(in_root); walker.HasMore();)
    {
        visitor.SetCurLevel(walker.GetNextLevel());
        walker.GetNext()->AcceptVisitor(&visitor);
    }
}

tavro_wstring ETTreeLog::DumpToString(ETNode* in_root)
{
    TAVRO_ASSERT(in_root);
    size_t count = 0;
    for (ETTreeWalker walker(in_root); walker.HasMore(); walker.GetNext())
    {
        ++count;
    }
    std::vector<tavro_wstring> lines;
    lines.reserve(count);
    const tavro_wstring indent("    ");
    for (ETTreeWalker walker(in_root); walker.HasMore();)
    {
        const size_t level = walker.GetNextLevel();
        lines.push_back(indent.Repeat(level) + walker.GetNext()->GetLogString());
    }
    return tavro_wstring::Join(lines.begin(), lines.end(), tavro_wstring("\n"));
}

void ETTreeLog::FormatLogLine(Support::LogLevel in_logLevel, const char* in_namespace, const char* in_class,
                              const char* in_function, const char* in_format, std::string& out_line)
{
    if (Support::LOG_DEBUG != in_logLevel)
    {
        DSILog::FormatLogLine(in_logLevel, in_namespace, in_class, in_function, in_format, out_line);
        return;
    }
    out_line = in_format ? in_format : "";
    out_line += '\n';
}

} // namespace SQLEngine
} // namespace Tavro
