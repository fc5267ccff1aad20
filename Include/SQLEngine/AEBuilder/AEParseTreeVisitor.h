#pragma once

#include "SQLEngine/Parser/IParseTreeVisitor.h"

namespace Tavro {
namespace SQLEngine {

class PSParseNode;

// The parse-tree visitor of the tree builders: every node class goes to
// DefaultVisit, which refuses it as an invalid parse tree. A builder
// overrides the operations of the node classes it builds from, so that a
// parse node of any other kind is reported, never ignored.
class AEParseTreeVisitor : public IParseTreeVisitor
{
public:
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;
    void VisitNullParseNode(PSNullParseNode* in_node) override;
    void VisitFlagParseNode(PSFlagParseNode* in_node) override;
    void VisitIdentifierParseNode(PSIdentifierParseNode* in_node) override;
    void VisitParameterParseNode(PSParameterParseNode* in_node) override;
    void VisitLiteralParseNode(PSLiteralParseNode* in_node) override;
    void VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode* in_node) override;
    void VisitIntervalDataTypeParseNode(PSIntervalDataTypeParseNode* in_node) override;
    void VisitScalarOrAggrFnParseNode(PSScalarOrAggrFnParseNode* in_node) override;

protected:
    // Raises SEInvalidParseTreeException (SE_EK_INVALID_PT).
    [[noreturn]] virtual void DefaultVisit(PSParseNode* in_node);
};

} // namespace SQLEngine
} // namespace Tavro
