#pragma once

#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Relational/AENamedUnaryRelationalExpr.h"
#include "SQLEngine/AETree/Value/AEUnpivotGroupDefinition.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class ICoercionHandler;

// UNPIVOT ((measures) FOR (names) IN (groups)) AS name over its operand
// (child 0), with its groups (child 1). Its columns are the operand's columns
// that no group uses, in operand order, then one column per measure name,
// typed as the union of the group columns at that position, then one column
// per name column, typed as the union of the groups' name literals (a group
// without literals is named by its columns' names). They are worked out once,
// when the node is made.
class AEUnpivot : public AENamedUnaryRelationalExpr
{
public:
    // A missing operand or group list raises the invalid-argument error;
    // more columns than a column count holds
    // SE_ERR_MAX_COLUMNS_IN_SELECT_EXCEEDED; values without a common type
    // SE_ERR_INCOMP_COLUMN_TYPES.
    AEUnpivot(Support::AutoPtr<AERelationalExpr> in_operand, const std::vector<Support::tavro_wstring>& in_measureNames,
              const std::vector<Support::tavro_wstring>& in_unpivotNames,
              Support::AutoPtr<AEUnpivotGroupDefinitionList> in_groups, ICoercionHandler& in_handler,
              bool in_includeNulls, const Support::tavro_wstring& in_corName);
    // Copies of the operand, the groups and every column description.
    AEUnpivot(const AEUnpivot& in_other);

    AE_DECLARE_NODE_OPERATIONS();
    AE_DOWNCAST_TO_SELF(AEUnpivot, GetAsUnpivot)

    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetBaseColumn(uint16_t in_index) const override;

    const std::vector<Support::tavro_wstring>& GetMeasureColumnNames() const { return m_measureNames; }
    const std::vector<Support::tavro_wstring>& GetUnpivotColumnNames() const { return m_unpivotNames; }
    AEUnpivotGroupDefinitionList* GetGroupDefinitionList() const { return m_groups.Get(); }
    // The operand columns passed through, in order.
    const std::vector<uint16_t>& GetUnreferencedColumnIndexes() const { return m_unreferencedIndexes; }
    bool IsIncludeNulls() const { return m_includeNulls; }
    ICoercionHandler& GetCoercionHandler() const { return m_handler; }

private:
    size_t GetListCount() const override;
    AENode* GetList(size_t in_index) const override;
    void FindUnreferencedColumns();
    void AddMeasureColumns();
    void AddUnpivotColumns();
    // The column list of group in_group's child in_child.
    AEValueList& GroupList(size_t in_group, size_t in_child) const;
    // Appends the union of the candidates under the name.
    void AddUnionColumn(const std::vector<DSI::IColumn*>& in_candidates, const Support::tavro_wstring& in_name);
    static void AddColumnNamesToLogString(Support::tavro_wstring& io_text,
                                          const std::vector<Support::tavro_wstring>& in_names);

    std::vector<Support::tavro_wstring> m_measureNames;
    std::vector<Support::tavro_wstring> m_unpivotNames;
    Support::AutoPtr<AEUnpivotGroupDefinitionList> m_groups;
    ICoercionHandler& m_handler;
    Support::AutoPtr<DSI::DSIResultSetColumns> m_columns;
    std::vector<uint16_t> m_unreferencedIndexes;
    bool m_includeNulls;
};

} // namespace SQLEngine
} // namespace Tavro
