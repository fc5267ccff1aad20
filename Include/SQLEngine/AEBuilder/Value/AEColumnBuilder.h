#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEQColumnName;
class AEQueryScope;
class DSIExtDataEngineContext;

// Builds a column reference: the name resolves through the scope and its
// enclosing scopes (marking the scopes in between correlated), and the
// column node reads the relation it names. A name the scope knows without a
// relation, as an UPSERT's scope does, becomes a relationship column that
// keeps the name for binding later.
class AEColumnBuilder : public AEBuilderBaseT<AEValueExpr, Support::SharedPtr<AEValueExpr>>
{
public:
    explicit AEColumnBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AEColumnBuilder() override;

    // The four parts of a column-reference node, with their quoted flags,
    // the catalog and schema reconciled with what the data source supports;
    // parts not written stay empty.
    static void GetQualifiedColumnName(DSIExtDataEngineContext* in_context, PSParseNode* in_node,
                                       AEQColumnName& out_name);

protected:
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;
    void VisitIdentifierParseNode(PSIdentifierParseNode* in_node) override;

    void BuildColumnReference(PSNonTerminalParseNode* in_node);
    // A bare column name, as column lists write it.
    void BuildColumnName(PSIdentifierParseNode* in_identifier);

private:
    // The column the resolved name designates.
    void BuildResolved(const AEQColumnName& in_name);

    Support::SharedPtr<AEQueryScope> m_queryScope;
};

} // namespace SQLEngine
} // namespace Tavro
