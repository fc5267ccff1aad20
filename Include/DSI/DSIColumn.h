#pragma once

#include "DSI/DSIColumnMetadata.h"
#include "DSI/IColumn.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstdint>

namespace Tavro {
namespace DSI {

// A column over its SQL type and its column metadata, both owned. Every
// IColumn answer comes from the two objects.
class DSIColumn : public IColumn
{
public:
    // Takes both over; a missing one, or column metadata without a
    // collation, is an invalid argument (and both are freed).
    DSIColumn(Support::SqlTypeMetadata* in_metadata, DSIColumnMetadata* in_columnMetadata);
    DSIColumn(Support::AutoPtr<Support::SqlTypeMetadata> in_metadata,
              Support::AutoPtr<DSIColumnMetadata> in_columnMetadata);
    ~DSIColumn() override;

    DSIColumn(const DSIColumn&) = delete;
    DSIColumn& operator=(const DSIColumn&) = delete;

    // The type's size for the column metadata's character or binary length.
    uint32_t GetColumnSize() override;
    DSISearchable GetSearchable() override;
    void GetLabel(Support::tavro_wstring& out_label) override;
    // The base name, or the name when no base name was set.
    Support::tavro_wstring GetBaseName() override;
    void GetName(Support::tavro_wstring& out_name) override;
    const Support::tavro_wstring* PeekName() override;
    // The base table name, or the table name when none was set.
    Support::tavro_wstring GetBaseTableName() override;
    void GetTableName(Support::tavro_wstring& out_tableName) override;
    void GetCatalogName(Support::tavro_wstring& out_catalogName) override;
    void GetSchemaName(Support::tavro_wstring& out_schemaName) override;
    Support::SqlTypeMetadata* GetMetadata() override;
    DSIColumnMetadata* GetColumnMetadata() override;
    DSIColumnUpdatable GetUpdatable() override;
    // Trace lines with the column's name and type name; the log must be set.
    void LogColumn(Support::ILogger* in_log) override;
    bool IsAutoUnique() override;
    bool IsCaseSensitive() override;
    DSINullable IsNullable() override;
    bool IsUnnamed() override;
    bool IsSortable() override;
    DSICollatingCoercibility GetCollatingCoercibility() override;
    Support::SharedPtr<ICollation> GetCollation() override;
    // Empty for a type with a user data type.
    Support::AutoPtr<Support::IHasher> CreateHasher(uint32_t in_seed) override;

protected:
    Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
    Support::AutoPtr<DSIColumnMetadata> m_dsiColumnMetadata;

private:
    void CheckParts() const;
};

// The column class of result sets.
class DSIResultSetColumn : public DSIColumn
{
public:
    using DSIColumn::DSIColumn;
    ~DSIResultSetColumn() override;
};

// A driver-defined extra column of a catalog result, recognised by its
// metadata source through the custom tag.
class DSICustomMetadataColumn : public DSIColumn
{
public:
    DSICustomMetadataColumn(Support::SqlTypeMetadata* in_metadata, DSIColumnMetadata* in_columnMetadata,
                            uint16_t in_customColumnTag);
    ~DSICustomMetadataColumn() override;

    uint16_t GetCustomMetadataColumnTag() const { return m_customColumnTag; }

private:
    uint16_t m_customColumnTag;
};

} // namespace DSI
} // namespace Tavro
