#include "SQLEngine/PSParser.h"

#include "SQLEngine/PSParseTreeLog.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

PSParseNode::~PSParseNode() = default;

PSRootParseNode::PSRootParseNode(Support::AutoPtr<PSParseNode> in_root) : m_root(std::move(in_root))
{
    if (m_root.IsNull())
    {
        SETHROW_INVALID_ARG();
    }
}

Support::AutoPtr<PSRootParseNode> PSParser::Parse(DSI::IConnection*, const tavro_wstring&, bool)
{
    SETHROW(SE_ERR_OPT_FEAT_NOT_IMPL);
}

PSParseTreeLog::PSParseTreeLog(const tavro_wstring& in_fileName) : m_file(in_fileName) {}

void PSParseTreeLog::LogTrace(const tavro_wstring& in_line)
{
    m_file.WriteLine(in_line);
}

void PSParseTreeLog::DumpParseTreeToLog(const PSParseNode* in_node)
{
    if (in_node)
    {
        DumpNode(*in_node, 0);
    }
}

void PSParseTreeLog::DumpNode(const PSParseNode& in_node, size_t in_depth)
{
    m_file.WriteLine(tavro_wstring(std::string(2 * in_depth, ' ')) + in_node.ToString());
    for (size_t i = 0; i < in_node.GetChildCount(); ++i)
    {
        DumpNode(*in_node.GetChild(i), in_depth + 1);
    }
}

} // namespace SQLEngine
} // namespace Tavro
