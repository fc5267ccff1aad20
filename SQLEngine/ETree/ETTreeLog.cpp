/*
 * Writes an execution tree out in the walker's order, one entry per node, either to the log
 * through a visitor or into a single string indented by four spaces per level.
 */
#include "SQLEngine/ETree/ETTreeLog.h"

#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/ETree/ETTreeLogVisitor.h"
#include "SQLEngine/ETree/ETTreeWalker.h"
#include "Support/Tavro.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

ETTreeLog::ETTreeLog(const tavro_wstring& in_fileName) : SETreeLog(in_fileName)
{
}

void ETTreeLog::DumpToLog(ETNode* in_root)
{
    ETTreeLogVisitor visitor(*this);
    for (ETTreeWalker walker(in_root); walker.HasMore();)
    {
        // The level has to be read first, because GetNext moves the walker on to the following
        // node.
        visitor.SetCurLevel(walker.GetNextLevel());
        walker.GetNext()->AcceptVisitor(&visitor);
    }
}

tavro_wstring ETTreeLog::DumpToString(ETNode* in_root)
{
    TAVRO_ASSERT(in_root);
    size_t count = 0;
    // This first walk only counts, so that the lines are reserved in one go.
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

} // namespace SQLEngine
} // namespace Tavro
