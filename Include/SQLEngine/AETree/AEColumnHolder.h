#pragma once

#include "DSI/IColumn.h"

namespace Tavro {
namespace SQLEngine {

// The column placed in the list that describes a query's result: it stands
// for a column of the tree, passes every question on to it unchanged, and
// never deletes it.
class AEColumnHolder : public DSI::IColumn
{
public:
    // The column must not be null.
    explicit AEColumnHolder(DSI::IColumn* in_column);
    ~AEColumnHolder() override;

    // Makes the holder stand for another column, which must not be null.
    void Reset(DSI::IColumn* in_column);

    uint32_t GetColumnSize() override;
    DSI::DSISearchable GetSearchable() override;
    void GetLabel(Support::tavro_wstring& out_label) override;
    Support::tavro_wstring GetBaseName() override;
    void GetName(Support::tavro_wstring& out_name) override;
    const Support::tavro_wstring* PeekName() override;
    Support::tavro_wstring GetBaseTableName() override;
    void GetTableName(Support::tavro_wstring& out_tableName) override;
    void GetCatalogName(Support::tavro_wstring& out_catalogName) override;
    void GetSchemaName(Support::tavro_wstring& out_schemaName) override;
    Support::SqlTypeMetadata* GetMetadata() override;
    DSI::DSIColumnMetadata* GetColumnMetadata() override;
    DSI::DSIColumnUpdatable GetUpdatable() override;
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
};

} // namespace SQLEngine
} // namespace Tavro
