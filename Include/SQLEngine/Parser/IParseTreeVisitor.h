#pragma once

namespace Tavro {
namespace SQLEngine {

class PSFlagParseNode;
class PSIdentifierParseNode;
class PSIntervalDataTypeParseNode;
class PSIntervalLiteralParseNode;
class PSLiteralParseNode;
class PSNonTerminalParseNode;
class PSNullParseNode;
class PSParameterParseNode;
class PSScalarOrAggrFnParseNode;

// A reader of parse trees by node class: every node's AcceptVisitor calls
// the operation for its own class. Implementations add their operations
// after these nine.
class IParseTreeVisitor
{
public:
    virtual ~IParseTreeVisitor() = default;

    virtual void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) = 0;
    virtual void VisitNullParseNode(PSNullParseNode* in_node) = 0;
    virtual void VisitFlagParseNode(PSFlagParseNode* in_node) = 0;
    virtual void VisitIdentifierParseNode(PSIdentifierParseNode* in_node) = 0;
    virtual void VisitParameterParseNode(PSParameterParseNode* in_node) = 0;
    virtual void VisitLiteralParseNode(PSLiteralParseNode* in_node) = 0;
    virtual void VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode* in_node) = 0;
    virtual void VisitIntervalDataTypeParseNode(PSIntervalDataTypeParseNode* in_node) = 0;
    virtual void VisitScalarOrAggrFnParseNode(PSScalarOrAggrFnParseNode* in_node) = 0;
};

} // namespace SQLEngine
} // namespace Tavro
