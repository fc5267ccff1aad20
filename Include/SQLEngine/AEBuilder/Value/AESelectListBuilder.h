#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AEBuilder/AETableSymbols.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;

// Builds the select list of a query block: * and T.* become one column
// reference per column of the tables they name, every other item a value
// expression, under an AERename when it has an alias.
class AESelectListBuilder : public AEBuilderBaseT<AEValueList>
{
public:
    explicit AESelectListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AESelectListBuilder() override;

protected:
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

    void BuildStarColumns(PSParseNode* in_node);
    void BuildSelListItem(PSParseNode* in_node);
    Support::SharedPtr<AEValueExpr> BuildDerivedColumn(PSParseNode* in_node);
    void ConstructColumns(AEColumnIterator in_columns);

private:
    Support::SharedPtr<AEQueryScope> m_queryScope;
};

} // namespace SQLEngine
} // namespace Tavro
