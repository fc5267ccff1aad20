// The column operations of the value nodes that stand for another column:
// each forwards to the same operation of the column a source expression gives.
#pragma once

#include "DSI/IColumn.h"
#include "Support/tavro_wstring.h"

namespace Tavro {
namespace SQLEngine {
namespace Impl {

// The catalog, schema and table parts that are not empty, each followed by
// "."; quoted between double quotes when asked.
Support::tavro_wstring JoinQualifier(const Support::tavro_wstring& in_catalog, const Support::tavro_wstring& in_schema,
                                     const Support::tavro_wstring& in_table, bool in_quoted);
// The same for a column's own names.
Support::tavro_wstring ColumnQualifier(DSI::IColumn& in_column, bool in_quoted);

} // namespace Impl
} // namespace SQLEngine
} // namespace Tavro

// In the class: the column operations every such node overrides.
#define AE_DECLARE_FORWARDED_COLUMN_OPERATIONS()                                   \
    void GetLabel(Support::tavro_wstring& out_label) override;                     \
    Support::tavro_wstring GetBaseName() override;                                 \
    void GetName(Support::tavro_wstring& out_name) override;                       \
    const Support::tavro_wstring* PeekName() override;                             \
    Support::tavro_wstring GetBaseTableName() override;                            \
    void GetTableName(Support::tavro_wstring& out_tableName) override;             \
    void GetCatalogName(Support::tavro_wstring& out_catalogName) override;         \
    void GetSchemaName(Support::tavro_wstring& out_schemaName) override;           \
    DSI::DSIColumnUpdatable GetUpdatable() override;                               \
    DSI::DSISearchable GetSearchable() override;                                   \
    uint32_t GetColumnSize() override;                                             \
    bool IsAutoUnique() override;                                                  \
    bool IsCaseSensitive() override;                                               \
    DSI::DSINullable IsNullable() override;                                        \
    bool IsUnnamed() override;                                                     \
    bool IsSortable() override;                                                    \
    DSI::DSICollatingCoercibility GetCollatingCoercibility() override;             \
    Support::SharedPtr<DSI::ICollation> GetCollation() override;                   \
    Support::SqlTypeMetadata* GetMetadata() override;                              \
    DSI::DSIColumnMetadata* GetColumnMetadata() override

// In the source: the names, label and naming flag from one column, the rest
// of the description from another (or the same).
#define AE_FORWARD_COLUMN_NAMING(Class, Source)                                                        \
    void Class::GetLabel(Support::tavro_wstring& out_label) { Source->GetLabel(out_label); }             \
    void Class::GetName(Support::tavro_wstring& out_name) { Source->GetName(out_name); }                 \
    const Support::tavro_wstring* Class::PeekName() { return Source->PeekName(); }                      \
    void Class::GetTableName(Support::tavro_wstring& out_name) { Source->GetTableName(out_name); }       \
    void Class::GetCatalogName(Support::tavro_wstring& out_name) { Source->GetCatalogName(out_name); }   \
    void Class::GetSchemaName(Support::tavro_wstring& out_name) { Source->GetSchemaName(out_name); }     \
    bool Class::IsUnnamed() { return Source->IsUnnamed(); }

#define AE_FORWARD_COLUMN_DESCRIPTION(Class, Source)                                                     \
    Support::tavro_wstring Class::GetBaseName() { return Source->GetBaseName(); }                        \
    Support::tavro_wstring Class::GetBaseTableName() { return Source->GetBaseTableName(); }              \
    DSI::DSIColumnUpdatable Class::GetUpdatable() { return Source->GetUpdatable(); }                     \
    DSI::DSISearchable Class::GetSearchable() { return Source->GetSearchable(); }                        \
    uint32_t Class::GetColumnSize() { return Source->GetColumnSize(); }                                  \
    bool Class::IsAutoUnique() { return Source->IsAutoUnique(); }                                        \
    bool Class::IsCaseSensitive() { return Source->IsCaseSensitive(); }                                  \
    DSI::DSINullable Class::IsNullable() { return Source->IsNullable(); }                                \
    bool Class::IsSortable() { return Source->IsSortable(); }                                            \
    DSI::DSICollatingCoercibility Class::GetCollatingCoercibility() { return Source->GetCollatingCoercibility(); } \
    Support::SharedPtr<DSI::ICollation> Class::GetCollation() { return Source->GetCollation(); }         \
    Support::SqlTypeMetadata* Class::GetMetadata() { return Source->GetMetadata(); }                     \
    DSI::DSIColumnMetadata* Class::GetColumnMetadata() { return Source->GetColumnMetadata(); }
