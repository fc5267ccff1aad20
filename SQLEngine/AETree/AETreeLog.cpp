/*
 * Writes an AE tree to the debug log by walking it parent before child and sending each node a
 * visitor that indents its text by depth.
 */
#include "SQLEngine/AETree/AETreeLog.h"

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AETreeWalker.h"

#include <string>

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

namespace {

const size_t BLANKS_PER_LEVEL = 4;

} // namespace

AETreeLog::AETreeLog(const tavro_wstring& in_fileName) : SETreeLog(in_fileName)
{
}

void AETreeLog::DumpToLog(AENode* in_root)
{
    AETreeLogVisitor visitor(*this);
    for (AETreeWalker walker(in_root); walker.HasMore();)
    {
        // The level must be read before GetNext, which moves the walker on to another node.
        visitor.SetCurLevel(walker.GetNextLevel());
        walker.GetNext()->AcceptVisitor(visitor);
    }
}

AETreeLogVisitor::AETreeLogVisitor(AETreeLog& in_log) : m_log(in_log), m_curLevel(0) {}

void AETreeLogVisitor::DefaultVisit(AENode* in_node)
{
    // A node at level 2 is indented by 8 blanks, the root by none.
    const std::string line = std::string(BLANKS_PER_LEVEL * m_curLevel, ' ') +
                             in_node->GetLogString().GetAsAnsiString(tavro_wstring::s_appCharEncoding);
    m_log.LogDebug("Tavro::SQLEngine", "AETreeLogVisitor", "DefaultVisit", "%s", line.c_str());
}

} // namespace SQLEngine
} // namespace Tavro
