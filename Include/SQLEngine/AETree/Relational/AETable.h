#pragma once

#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AETree/AEColumnHolder.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/SESortKeys.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <cstdint>
#include <set>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// A table the driver opened: its result set (never null) and one column
// holder per select column, which stay the same objects when the result set
// is exchanged, so that references to them stay valid. It also carries the
// DML target mark, the columns an UPDATE or UPSERT assigns, and the order in
// which the driver delivers the rows when the table replaces a passed-down
// operation. With a correlation name, that is its only name.
class AETable : public AETerminalExprT<AENamedRelationalExpr>
{
public:
    enum DmlKind : int32_t
    {
        AE_TABLE_PLAIN = 0,
        AE_TABLE_UPDATE = 1,
        AE_TABLE_DELETE = 2,
        AE_TABLE_UPSERT = 3
    };

    // A null table raises the invalid-argument error, one without select
    // columns AEInvalidAetException.
    explicit AETable(Support::SharedPtr<DSIExtResultSet> in_table);
    // A table in place of a passed-down operation: its rows come in that
    // order, and it takes the replaced relation's correlation spec.
    AETable(Support::SharedPtr<DSIExtResultSet> in_table, AENamedRelationalExpr* in_replaced, SESortInfo in_sortInfo);
    // Shares the result set, with holders of its own.
    AETable(const AETable& in_other);
    ~AETable() override;

    AE_DECLARE_NODE_OPERATIONS();
    AE_DOWNCAST_TO_SELF(AETable, GetAsTable)

    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetBaseColumn(uint16_t in_index) const override;
    void GetCatalogName(Support::tavro_wstring& out_name) const override;
    void GetSchemaName(Support::tavro_wstring& out_name) const override;
    void GetTableName(Support::tavro_wstring& out_name) const override;
    const IIndexMetadataList& GetIndexes() const override;
    void SetDataNeeded(uint16_t in_column, bool in_isNeeded) override;
    // The result set's own index while the table keeps its columns' names.
    const AEColumnNameIndex* KeepColumnNames() const override;
    const AEColumnNameIndex* FindKeptColumnNames() const override;
    bool AreColumnsKnownNamed() const override;

    Support::SharedPtr<DSIExtResultSet> GetTable() const { return m_table; }
    // The new table must have as many columns (else the invalid-argument
    // error and nothing changes); the holders are re-pointed at its columns.
    void SetTable(Support::SharedPtr<DSIExtResultSet> in_table);

    // Another AETable of the same driver table: the catalog, schema and
    // table names of both result sets, compared exactly. Correlation names
    // play no part, so FROM t AS x is still t.
    bool IsEqual(const AENode* in_another) const override;
    bool IsEqualComprehensive(const AETable& in_other) const;

    void SetIsUpdate() { m_dmlKind = AE_TABLE_UPDATE; }
    void SetIsDelete() { m_dmlKind = AE_TABLE_DELETE; }
    void SetIsUpsert() { m_dmlKind = AE_TABLE_UPSERT; }
    bool IsUpdate() const { return AE_TABLE_UPDATE == m_dmlKind; }
    bool IsDelete() const { return AE_TABLE_DELETE == m_dmlKind; }
    bool IsUpsert() const { return AE_TABLE_UPSERT == m_dmlKind; }
    // Only on an update or upsert target, else the invalid-argument error.
    void SetUpdatedColumnIndexes(const std::set<uint16_t>& in_columns);
    const std::set<uint16_t>& GetUpdatedColumnIndexes() const { return m_updatedColumns; }
    const SESortInfo& GetSortInfo() const { return m_sortInfo; }

private:
    void InitializeColumns();

    Support::SharedPtr<DSIExtResultSet> m_table;
    // Sized once per result set: the holders never move.
    std::vector<AEColumnHolder> m_columns;
    std::set<uint16_t> m_updatedColumns;
    DmlKind m_dmlKind;
    SESortInfo m_sortInfo;
};

} // namespace SQLEngine
} // namespace Tavro
