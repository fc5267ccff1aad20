#include "SQLEngine/AETreeLog.h"

#include "SQLEngine/AETree/Statement/AEStatement.h"

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

AETreeLog::AETreeLog(const tavro_wstring& in_fileName) : m_file(in_fileName) {}

void AETreeLog::LogTrace(const tavro_wstring& in_line)
{
    m_file.WriteLine(in_line);
}

void AETreeLog::DumpToLog(const AENode* in_node)
{
    m_file.WriteLine(in_node ? in_node->GetLogString() : tavro_wstring(L"(null)"));
}

AEGraphVizLog::AEGraphVizLog(const tavro_wstring& in_fileName) : m_file(in_fileName) {}

void AEGraphVizLog::DumpToLog(const AENode* in_node)
{
    m_file.WriteLine(tavro_wstring(L"digraph AETree {"));
    if (in_node)
    {
        // Quotes inside a label would end it early.
        std::string label = in_node->GetLogString().GetAsUTF8();
        for (char& c : label)
        {
            if ('"' == c)
            {
                c = '\'';
            }
        }
        m_file.WriteLine(tavro_wstring("  n0 [label=\"" + label + "\"];"));
    }
    m_file.WriteLine(tavro_wstring(L"}"));
}

} // namespace SQLEngine
} // namespace Tavro
