#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AEBuilder/AEColumnNameIndex.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/SESortKeys.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class AELiteral;
class AEQueryScope;

// Builds the ORDER BY list of a query block against its select list as built
// so far: one sort expression and one sort specification per key, in key
// order. A key that is a column name naming a select item, or a positive
// integer literal, gets that item's position; any other key is left at
// SE_INVALID_COLUMN_NUMBER for the SELECT block builder.
class AEOrderByListBuilder : public AEBuilderBaseT<AEValueList>
{
public:
    // The select list is not owned and must outlive the builder.
    AEOrderByListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope, AEValueList& in_selectList);
    ~AEOrderByListBuilder() override;

    // The sort specifications of the last build; none raises the
    // invalid-operation error.
    Support::AutoPtr<std::vector<SESortSpec>> TakeSortSpecs();

protected:
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

    // The first select item the column key names (0-based), or false. An
    // unsortable item raises SE_ERR_INVALID_ORDER_BY_COLUMN; two different
    // items SE_ERR_NON_UNIQUE_COL_REF.
    bool FindColumnInSelList(PSParseNode* in_key, uint16_t& out_column);
    // The 0-based position an unsigned integer literal names; another literal
    // raises SE_ERR_INVALID_ORDER_BY_EXPR, 0 or a number beyond 16 bits
    // SE_ERR_ORDER_BY_POS_NUM_OUT_OF_RANGE.
    static uint16_t DecodeColumnNumber(const AELiteral* in_literal);
    // No direction, or ASC.
    static bool IsOrderSpecAscending(PSParseNode* in_direction);

private:
    // The select items a key's column name can name, ascending; the names
    // are indexed on the first key that needs them.
    std::vector<uint16_t> ItemsNamed(const Support::tavro_wstring& in_name);
    // Runs of items that are all the columns of a relation of the block in
    // order (a star's expansion) are named as the relation's columns: when
    // a lookup in the block (WHERE, GROUP BY) has indexed the relation, or
    // the relation keeps an index beyond the statement (a driver table),
    // they are found through that index. The other items go into
    // m_itemNames.
    void IndexItemNames();

    Support::SharedPtr<AEQueryScope> m_queryScope;
    AEValueList& m_selectList;
    // The first item of each run with its relation's names.
    std::vector<std::pair<uint16_t, const AEColumnNameIndex*>> m_relationRuns;
    // The names of the items outside the runs, and the item of each entry
    // (none when no run was looked for: each entry is then its item).
    AEColumnNameIndex m_itemNames;
    std::vector<uint16_t> m_otherItems;
    bool m_isItemNamesIndexed = false;
    Support::AutoPtr<std::vector<SESortSpec>> m_sortSpecs;
};

} // namespace SQLEngine
} // namespace Tavro
