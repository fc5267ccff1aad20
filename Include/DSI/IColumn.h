#pragma once

#include "DSI/DSIColumnTypes.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class IHasher;
class ILogger;
class SqlTypeMetadata;
} // namespace Support

namespace DSI {

class DSIColumnMetadata;
class ICollation;

// One column of a result set.
class IColumn
{
public:
    virtual ~IColumn();

    // In characters for character types, in bytes for binary ones.
    virtual uint32_t GetColumnSize() = 0;
    virtual DSISearchable GetSearchable() = 0;
    virtual void GetLabel(Support::tavro_wstring& out_label) = 0;
    // Default: the column name.
    virtual Support::tavro_wstring GetBaseName();
    virtual void GetName(Support::tavro_wstring& out_name) = 0;
    // The name as the column holds it, read without a copy (a wide list reads
    // thousands of names per statement); null for a column that makes its
    // name when asked. Valid while the column stays unchanged. Default: null.
    virtual const Support::tavro_wstring* PeekName();
    // The held name, else the name copied into the scratch string.
    const Support::tavro_wstring& ReadName(Support::tavro_wstring& io_scratch)
    {
        if (const Support::tavro_wstring* held = PeekName())
        {
            return *held;
        }
        GetName(io_scratch);
        return io_scratch;
    }
    // Default: the table name.
    virtual Support::tavro_wstring GetBaseTableName();
    virtual void GetTableName(Support::tavro_wstring& out_tableName) = 0;
    virtual void GetCatalogName(Support::tavro_wstring& out_catalogName) = 0;
    virtual void GetSchemaName(Support::tavro_wstring& out_schemaName) = 0;
    // Both stay owned by the column.
    virtual Support::SqlTypeMetadata* GetMetadata() = 0;
    virtual DSIColumnMetadata* GetColumnMetadata() = 0;
    // The same two for a reader that changes nothing: a column sharing
    // immutable metadata answers these without making copies of its own,
    // which the writable getters above must give it first. Default: the
    // writable getters.
    virtual const Support::SqlTypeMetadata* GetReadOnlyMetadata();
    virtual const DSIColumnMetadata* GetReadOnlyColumnMetadata();
    virtual DSIColumnUpdatable GetUpdatable() = 0;
    virtual void LogColumn(Support::ILogger* in_log) = 0;
    virtual bool IsAutoUnique() = 0;
    virtual bool IsCaseSensitive() = 0;
    virtual DSINullable IsNullable() = 0;
    virtual bool IsUnnamed() = 0;
    virtual bool IsSortable() = 0;
    virtual DSICollatingCoercibility GetCollatingCoercibility() = 0;
    virtual Support::SharedPtr<ICollation> GetCollation() = 0;
    virtual Support::AutoPtr<Support::IHasher> CreateHasher(uint32_t in_seed) = 0;
};

} // namespace DSI
} // namespace Tavro
