// Writes an algebraic tree as one XML text for the log: an element per node,
// named after the node's type, with the node's identity and the attributes
// that matter for its kind, and the node's children nested inside. Every
// node gives an element; a type without a tag name gets "UNKNOWN". Nothing
// reads the text back.
#pragma once

#include "SQLEngine/AETree/AENodeType.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Parser/PSTypes.h"
#include "SQLEngine/SEFunctionNames.h"

#include <string>

namespace Tavro {
namespace Drune {

class DruneAETreeXmlGenerator : public SQLEngine::AENodeVisitor
{
public:
    DruneAETreeXmlGenerator() : m_output(nullptr) {}
    DruneAETreeXmlGenerator(const DruneAETreeXmlGenerator&) = delete;
    DruneAETreeXmlGenerator& operator=(const DruneAETreeXmlGenerator&) = delete;

    // Empties *out_xml and writes the root's element into it; no XML
    // declaration, no enclosing element, nothing between elements.
    void Generate(SQLEngine::AENode* in_root, std::string* out_xml);

    void VisitCastFn(SQLEngine::AECastFn* in_node) override;
    void VisitComparison(SQLEngine::AEComparison* in_node) override;
    void VisitQuantifiedComparison(SQLEngine::AEQuantifiedComparison* in_node) override;
    void VisitExcept(SQLEngine::AEExcept* in_node) override;
    void VisitIntersect(SQLEngine::AEIntersect* in_node) override;
    void VisitJoin(SQLEngine::AEJoin* in_node) override;
    void VisitSubQuery(SQLEngine::AESubQuery* in_node) override;
    void VisitTable(SQLEngine::AETable* in_node) override;
    void VisitTop(SQLEngine::AETop* in_node) override;
    void VisitTopNSort(SQLEngine::AETopNSort* in_node) override;
    void VisitUnion(SQLEngine::AEUnion* in_node) override;
    void VisitAggrFunction(SQLEngine::AEAggrFunction* in_node) override;
    void VisitColumn(SQLEngine::AEColumn* in_node) override;
    void VisitLiteral(SQLEngine::AELiteral* in_node) override;
    void VisitIntervalLiteral(SQLEngine::AEIntervalLiteral* in_node) override;
    void VisitParameter(SQLEngine::AEParameter* in_node) override;
    void VisitProxyColumn(SQLEngine::AEProxyColumn* in_node) override;
    void VisitRename(SQLEngine::AERename* in_node) override;
    void VisitScalarFn(SQLEngine::AEScalarFn* in_node) override;
    void VisitValueSubQuery(SQLEngine::AEValueSubQuery* in_node) override;
    void VisitSort(SQLEngine::AESort* in_node) override;
    // Every other node: the tag name and the identity only.
    void DefaultVisit(SQLEngine::AENode* in_node) override;

    // Each appends its part to the output.
    void GenerateTagName(SQLEngine::AENodeType in_type);
    void GenerateIDAttributeValue(const void* in_identity);
    void GenerateComparisonOperator(SQLEngine::SEComparisonType in_type);
    void GenerateLiteralType(SQLEngine::PSLiteralType in_type);
    // The text up to its first zero byte, with the five XML escapes.
    void GenerateEscapedString(const std::string& in_text);
    // "/>" for a node without children, else ">", the children and the end
    // tag.
    void GenerateAfterAttributes(SQLEngine::AENode* in_node);

private:
    // "<", the tag and the identity attribute.
    void StartElement(SQLEngine::AENode* in_node);
    // A blank, the name, "=" and the value in double quotes, as given.
    void AddAttribute(const char* in_name, const std::string& in_value);
    void AddEscapedAttribute(const char* in_name, const Support::tavro_wstring& in_value);
    void AddFlagAttribute(const char* in_name, bool in_value);
    // ">", then the children that are present, then the end tag.
    void GenerateChildrenAndEndTag(SQLEngine::AENode* in_node);
    void GenerateChildren(SQLEngine::AENode* in_node);
    void GenerateEndTag(SQLEngine::AENode* in_node);
    void GenerateSetOperation(SQLEngine::AENode* in_node, bool in_isAll);

    std::string* m_output;
};

} // namespace Drune
} // namespace Tavro
