#pragma once

#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Relational/AENamedUnaryRelationalExpr.h"
#include "SQLEngine/AETree/Value/AEPivotColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

#include <set>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class AEColumn;
class IPivotColumnGenerator;
class PSParseNode;

// PIVOT (aggregates FOR columns IN (entries)) AS name over its operand
// (child 0). Its columns are the operand's columns that no aggregate and no
// FOR column uses (the implicit grouping), then one generated column per
// aggregate and IN entry, aggregate-major, each a rename of a copy of the
// aggregate under the name the pivot column generator gives it. The names
// are generated once: a copy, and a pivot given a new operand, keep them.
class AEPivot : public AENamedUnaryRelationalExpr
{
public:
    // in_entryNodes holds the parse node of each IN entry, in order (its
    // first child holds the entry's values); they are read here only. A
    // missing operand or list raises the invalid-argument error. More columns
    // than a column count holds raise SE_ERR_MAX_COLUMNS_IN_SELECT_EXCEEDED
    // before any name is generated; a second aggregate without alias
    // SE_ERR_AGGR_FN_ALIAS_IN_PIVOT; a generated name met twice
    // (case-sensitively) or naming an operand column (in any case)
    // SE_ERR_DUPLICATED_COL_NAME.
    AEPivot(IPivotColumnGenerator& in_generator, Support::AutoPtr<AERelationalExpr> in_operand,
            Support::AutoPtr<AEValueList> in_aggregates, Support::AutoPtr<AEValueList> in_forColumns,
            Support::AutoPtr<AEPivotColumnList> in_pivotColumns, const std::vector<PSParseNode*>& in_entryNodes,
            const Support::tavro_wstring& in_corName);
    // Copies of the lists and of every generated column; nothing is
    // generated or checked again.
    AEPivot(const AEPivot& in_other);

    AE_DECLARE_NODE_OPERATIONS();
    AE_DOWNCAST_TO_SELF(AEPivot, GetAsPivot)

    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetBaseColumn(uint16_t in_index) const override;

    // Takes the new operand and builds the columns again under the names
    // generated before.
    void SetOperand(Support::AutoPtr<AERelationalExpr> in_operand);

    AEValueList* GetAggregateList() const { return m_aggregates.Get(); }
    AEValueList* GetForColumnList() const { return m_forColumns.Get(); }
    AEPivotColumnList* GetPivotColumnList() const { return m_pivotColumns.Get(); }
    // Not owned by this list: they are the operand's.
    DSI::DSIResultSetColumns& GetGroupByColumns() const { return m_groupByColumns; }
    DSI::DSIResultSetColumns& GetPivotMeasureColumns() const { return m_pivotMeasureColumns; }
    IPivotColumnGenerator& GetPivotColumnGenerator() const { return m_generator; }

private:
    size_t GetListCount() const override;
    AENode* GetList(size_t in_index) const override;
    void InitializeColumns(const std::vector<PSParseNode*>& in_entryNodes);
    struct GeneratedNames;
    // Generates the aggregate's columns from the value nodes of each entry,
    // adding their names to those generated before.
    void GenerateResultColumns(AEValueExpr& in_aggregate, std::vector<std::vector<PSParseNode*>>& io_entryValues,
                               GeneratedNames& io_names);
    void CheckNamesAgainstOperand(const std::vector<Support::tavro_wstring>& in_names) const;
    void ReInitializeColumns();
    void AddMeasureColumn(const AEValueExpr& in_aggregate, const Support::tavro_wstring& in_name);
    // Whether the reference is to the operand; in a copy, whose references
    // still point at the source's relations until they are re-pointed, the
    // relation the operand was copied from counts as the operand.
    bool IsOperandColumn(const AEColumn& in_column) const;
    void GetBaseColumnsInPivot(std::set<AEColumn*>& out_columns);
    // Which operand columns an aggregate or a FOR column uses, by number.
    std::vector<bool> MarkUsedColumns();
    // The operand columns no aggregate and no FOR column uses, in order.
    void CreateGroupbyColumns();

    IPivotColumnGenerator& m_generator;
    Support::AutoPtr<AEValueList> m_aggregates;
    Support::AutoPtr<AEValueList> m_forColumns;
    Support::AutoPtr<AEPivotColumnList> m_pivotColumns;
    mutable DSI::DSIResultSetColumns m_groupByColumns;
    mutable DSI::DSIResultSetColumns m_pivotMeasureColumns;
};

} // namespace SQLEngine
} // namespace Tavro
