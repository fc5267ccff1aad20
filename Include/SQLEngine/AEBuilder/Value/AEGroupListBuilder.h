#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/SharedObject.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;

// Builds a GROUP BY list: every item is registered as a grouping expression
// of the scope and stands in the list as its proxy column (an item equal to
// an earlier one, when the scope coalesces them, adds nothing). An unsigned
// integer names the select-list expression at that 1-based position, which
// is built again in its place.
class AEGroupListBuilder : public AEBuilderBaseT<AEValueList>
{
public:
    // The select list's parse node must be given.
    AEGroupListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope, PSParseNode* in_selectList);
    ~AEGroupListBuilder() override;

    // Grouping-list positions written as select-list positions, mapped to
    // the 0-based position they named.
    const AEAggregate::OrdinalReferenceMap& GetGroupingListOrdinalReferenceMap() const { return m_ordinalReferences; }

    // Whether the value is a select-list position (an unsigned integer
    // literal); out_position receives it 0-based. 0 or a number beyond 16
    // bits raises SE_ERR_GROUP_BY_POS_NUM_OUT_OF_RANGE.
    static bool ProcessColumnNumber(AEValueExpr* in_value, uint16_t& out_position);

protected:
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

private:
    void PreProcessSelectList(PSParseNode* in_selectList);
    Support::SharedPtr<AEValueExpr> BuildOrdinal(uint16_t in_position);

    Support::SharedPtr<AEQueryScope> m_queryScope;
    std::vector<PSParseNode*> m_selectListExprs;
    bool m_hasStar;
    AEAggregate::OrdinalReferenceMap m_ordinalReferences;
};

} // namespace SQLEngine
} // namespace Tavro
