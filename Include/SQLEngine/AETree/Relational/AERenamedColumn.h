#pragma once

#include "DSI/DSIColumnMetadata.h"
#include "DSI/IColumn.h"
#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

namespace Tavro {
namespace SQLEngine {

// An alias column of a correlation spec: the underlying column (not owned)
// under another name. Its name and label are the alias, in its own copy of
// the column metadata; everything else, the base names included, is the
// underlying column's, so the origin stays known.
class AERenamedColumn : public DSI::IColumn
{
public:
    // The column must not be null.
    AERenamedColumn(DSI::IColumn* in_column, const Support::tavro_wstring& in_name);
    ~AERenamedColumn() override;

    AERenamedColumn(const AERenamedColumn&) = delete;
    AERenamedColumn& operator=(const AERenamedColumn&) = delete;

    uint32_t GetColumnSize() override;
    DSI::DSISearchable GetSearchable() override;
    void GetLabel(Support::tavro_wstring& out_label) override;
    Support::tavro_wstring GetBaseName() override;
    void GetName(Support::tavro_wstring& out_name) override;
    const Support::tavro_wstring* PeekName() override { return &m_name; }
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
    Support::tavro_wstring m_name;
    Support::AutoPtr<DSI::DSIColumnMetadata> m_columnMetadata;
};

} // namespace SQLEngine
} // namespace Tavro
