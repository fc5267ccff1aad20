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
// enclosing scopes, and the column node reads the relation it names.
// So far it builds references to relations only; a name resolving to no
// relation (an UPSERT's relationship column) is refused as an invalid parse
// tree until the value builders are complete.
class AEColumnBuilder : public AEBuilderBaseT<AEValueExpr, Support::SharedPtr<AEValueExpr>>
{
public:
    explicit AEColumnBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AEColumnBuilder() override;

    // The four parts of a column-reference node, with their quoted flags;
    // parts not written stay empty.
    static void GetQualifiedColumnName(DSIExtDataEngineContext* in_context, PSParseNode* in_node,
                                       AEQColumnName& out_name);

protected:
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

private:
    Support::SharedPtr<AEQueryScope> m_queryScope;
};

} // namespace SQLEngine
} // namespace Tavro
