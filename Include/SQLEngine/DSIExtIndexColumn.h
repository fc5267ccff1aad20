#pragma once

#include "DSI/IColumn.h"

namespace Tavro {
namespace SQLEngine {

// The order in which an index holds a column.
enum ColumnSortOrder : int32_t
{
    DSIEXT_SORT_ASCENDING = 0,
    DSIEXT_SORT_DESCENDING = 1,
    DSIEXT_SORT_NONE = 2
};

// One column of an index: a table column (not owned) and its sort order.
// Answers every column question as the table column does; copies refer to
// the same table column.
class DSIExtIndexColumn : public DSI::IColumn
{
public:
    // The column must not be null (an internal assertion).
    DSIExtIndexColumn(DSI::IColumn* in_column, ColumnSortOrder in_order);
    DSIExtIndexColumn(const DSIExtIndexColumn& in_other) = default;
    DSIExtIndexColumn& operator=(const DSIExtIndexColumn& in_other) = default;
    ~DSIExtIndexColumn() override;

    ColumnSortOrder GetSortOrder() const { return m_sortOrder; }

    uint32_t GetColumnSize() override;
    DSI::DSISearchable GetSearchable() override;
    void GetLabel(Support::tavro_wstring& out_label) override;
    void GetName(Support::tavro_wstring& out_name) override;
    void GetTableName(Support::tavro_wstring& out_tableName) override;
    void GetCatalogName(Support::tavro_wstring& out_catalogName) override;
    void GetSchemaName(Support::tavro_wstring& out_schemaName) override;
    Support::SqlTypeMetadata* GetMetadata() override;
    DSI::DSIColumnMetadata* GetColumnMetadata() override;
    DSI::DSIColumnUpdatable GetUpdatable() override;
    // The logger must not be null (an internal assertion).
    void LogColumn(Support::ILogger* in_log) override;
    bool IsAutoUnique() override;
    bool IsCaseSensitive() override;
    DSI::DSINullable IsNullable() override;
    bool IsUnnamed() override;
    bool IsSortable() override;
    DSI::DSICollatingCoercibility GetCollatingCoercibility() override;
    Support::SharedPtr<DSI::ICollation> GetCollation() override;
    Support::AutoPtr<Support::IHasher> CreateHasher(uint32_t in_seed) override;

private:
    DSI::IColumn* m_column;
    ColumnSortOrder m_sortOrder;
};

} // namespace SQLEngine
} // namespace Tavro
