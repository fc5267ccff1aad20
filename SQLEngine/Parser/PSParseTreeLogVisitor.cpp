#include "SQLEngine/Parser/PSParseTreeLogVisitor.h"

#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSIntervalDataTypeParseNode.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/Parser/PSScalarOrAggrFnParseNode.h"
#include "SQLEngine/Parser/PSParseTreeLog.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/NumberCast.h"
#include "Support/Tavro.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

namespace {

const size_t BLANKS_PER_LEVEL = 4;

} // namespace

PSParseTreeLogVisitor::PSParseTreeLogVisitor(PSParseTreeLog* in_log) : m_log(in_log), m_indentLevel(0)
{
    m_pendingIndentLevels.push_back(0);
}

void PSParseTreeLogVisitor::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    WriteLogString(in_node);
}

void PSParseTreeLogVisitor::VisitNullParseNode(PSNullParseNode* in_node)
{
    WriteLogString(in_node);
}

void PSParseTreeLogVisitor::VisitFlagParseNode(PSFlagParseNode* in_node)
{
    WriteLogString(in_node);
}

void PSParseTreeLogVisitor::VisitIdentifierParseNode(PSIdentifierParseNode* in_node)
{
    WriteLogString(in_node);
}

void PSParseTreeLogVisitor::VisitParameterParseNode(PSParameterParseNode* in_node)
{
    WriteLogString(in_node);
}

void PSParseTreeLogVisitor::VisitLiteralParseNode(PSLiteralParseNode* in_node)
{
    WriteLogString(in_node);
}

void PSParseTreeLogVisitor::VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode* in_node)
{
    WriteLogString(in_node);
}

void PSParseTreeLogVisitor::VisitIntervalDataTypeParseNode(PSIntervalDataTypeParseNode* in_node)
{
    WriteLogString(in_node);
}

void PSParseTreeLogVisitor::VisitScalarOrAggrFnParseNode(PSScalarOrAggrFnParseNode* in_node)
{
    WriteLogString(in_node);
}

void PSParseTreeLogVisitor::WriteLogString(PSParseNode* in_node)
{
    const size_t indent = Support::tavro_number_cast_throw<size_t>(m_indentLevel, __func__, __FILE__, __LINE__);
    WriteLine(std::string(BLANKS_PER_LEVEL * indent, ' ') + in_node->GetLogString().GetAsUTF8());
    AdjustIndentWidth(in_node);
}

void PSParseTreeLogVisitor::WriteTree(PSParseNode* in_root)
{
    if (nullptr == in_root)
    {
        SETHROW_INVALID_ARG();
    }
    std::vector<PSParseNode*> pending(1, in_root);
    while (!pending.empty())
    {
        PSParseNode* node = pending.back();
        pending.pop_back();
        node->AcceptVisitor(*this);
        if (PS_DT_PARENT == node->GetDataType())
        {
            // Last child first, so that the first is written next.
            for (size_t i = node->GetChildCount(); i > 0; --i)
            {
                pending.push_back(node->GetChild(i - 1));
            }
        }
    }
}

void PSParseTreeLogVisitor::WriteLine(const std::string& in_line)
{
    TAVRO_ASSERT(nullptr != m_log);
    m_log->LogDebug("Tavro::SQLEngine", "PSParseTreeLogVisitor", "WriteLogString", "%s", in_line.c_str());
}

// A non-terminal with children moves the next line one level in and leaves
// that level pending for each further child; any other node ends its branch,
// and the next line takes the level last left pending.
void PSParseTreeLogVisitor::AdjustIndentWidth(PSParseNode* in_node)
{
    const size_t childCount = (PS_DT_PARENT == in_node->GetDataType()) ? in_node->GetChildCount() : 0;
    if (0 < childCount)
    {
        ++m_indentLevel;
        m_pendingIndentLevels.insert(m_pendingIndentLevels.end(), childCount - 1, m_indentLevel);
        return;
    }
    // Empty only when nodes come after the end of a tree.
    if (m_pendingIndentLevels.empty())
    {
        m_indentLevel = 0;
        return;
    }
    m_indentLevel = m_pendingIndentLevels.back();
    m_pendingIndentLevels.pop_back();
}

} // namespace SQLEngine
} // namespace Tavro
