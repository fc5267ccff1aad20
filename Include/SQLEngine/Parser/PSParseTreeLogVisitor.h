#pragma once

#include "SQLEngine/Parser/IParseTreeVisitor.h"

#include <cstdint>
#include <deque>
#include <string>

namespace Tavro {
namespace SQLEngine {

class PSParseNode;
class PSParseTreeLog;

// Writes the line of each node it visits, indented by four blanks per level.
// Nodes must come in the pre-order of the tree (as WriteTree gives them):
// the visitor follows the depth from the child counts it sees.
class PSParseTreeLogVisitor : public IParseTreeVisitor
{
public:
    // The log is not owned.
    explicit PSParseTreeLogVisitor(PSParseTreeLog* in_log);

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;
    void VisitNullParseNode(PSNullParseNode* in_node) override;
    void VisitFlagParseNode(PSFlagParseNode* in_node) override;
    void VisitIdentifierParseNode(PSIdentifierParseNode* in_node) override;
    void VisitParameterParseNode(PSParameterParseNode* in_node) override;
    void VisitLiteralParseNode(PSLiteralParseNode* in_node) override;
    void VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode* in_node) override;
    void VisitIntervalDataTypeParseNode(PSIntervalDataTypeParseNode* in_node) override;
    void VisitScalarOrAggrFnParseNode(PSScalarOrAggrFnParseNode* in_node) override;

    // Writes the node's line, then sets the indent of the next one.
    virtual void WriteLogString(PSParseNode* in_node);

    // Visits the root and every node below it in pre-order, with a stack of
    // its own rather than by recursion, so that no depth of tree exhausts the
    // thread's stack. A null root raises the invalid-argument error.
    void WriteTree(PSParseNode* in_root);

protected:
    // Writes one finished line (without line feed) to the log at debug
    // level; a visitor that formats into another sink replaces it.
    virtual void WriteLine(const std::string& in_line);

private:
    void AdjustIndentWidth(PSParseNode* in_node);

    PSParseTreeLog* m_log;
    int16_t m_indentLevel;
    // One level for every sibling still to come, and the 0 of the end.
    std::deque<int16_t> m_pendingIndentLevels;
};

} // namespace SQLEngine
} // namespace Tavro
