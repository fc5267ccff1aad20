/*
 * Writes a query tree as a Graphviz digraph: the walker hands over nodes one by one, and the
 * visitor logs an edge and a label line for each non-null child. Nodes are thus written from their
 * parent's visit.
 */
#include "SQLEngine/AETree/AEGraphVizLog.h"

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "Support/TavroSettingReader.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

AEGraphVizLog::AEGraphVizLog(const tavro_wstring& in_fileName)
    : m_file(tavro_wstring(Support::TavroSettingReader::GetLogPath()) + in_fileName, Support::OPENMODE_WRITE_NEW,
             nullptr, true)
{
}

void AEGraphVizLog::DumpToLog(AENode* in_root)
{
    TAVRO_ASSERT(in_root);
    LogLine("digraph query {");
    AEGraphVizLogVisitor visitor(*this);
    for (AETreeWalker walker(in_root); walker.HasMore();)
    {
        walker.GetNext()->AcceptVisitor(visitor);
    }
    LogLine("}");
}

void AEGraphVizLog::LogLine(const std::string& in_line)
{
    m_file.WriteLine(in_line);
}

AEGraphVizLogVisitor::AEGraphVizLogVisitor(AEGraphVizLog& in_log) : m_log(in_log) {}

void AEGraphVizLogVisitor::DefaultVisit(AENode* in_node)
{
    std::string prefix;
    const size_t count = in_node->GetChildCount();
    for (size_t index = 0; index < count; ++index)
    {
        const AENode* child = in_node->GetChild(index);
        if (!child)
        {
            continue;
        }
        if (prefix.empty())
        {
            // Built at the first non-null child, so a node without children logs nothing in its
            // own visit.
            prefix = QuotedName(in_node) + " -> ";
        }
        const std::string childName = QuotedName(child);
        m_log.LogLine(prefix + childName);
        m_log.LogLine(childName + "[label = \"" + child->GetLogString().GetAsUTF8() + "\"]");
    }
}

std::string AEGraphVizLogVisitor::QuotedName(const AENode* in_node)
{
    // The size is taken before the insertion, so new nodes get 0, 1, 2 and so on, while a known
    // node keeps its number. Two nodes with the same log text therefore stay distinct in the
    // graph.
    const size_t number = m_numbers.emplace(in_node, m_numbers.size()).first->second;
    return "\"" + in_node->GetLogString().GetAsUTF8() + std::to_string(number) + "\"";
}

} // namespace SQLEngine
} // namespace Tavro
