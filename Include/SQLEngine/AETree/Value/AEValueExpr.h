#pragma once

#include "DSI/DSIColumnMetadata.h"
#include "DSI/IColumn.h"
#include "SQLEngine/AETree/AENode.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Tavro {
namespace SQLEngine {

// Base of value nodes. A value is at the same time the result column it
// produces (the IColumn face a projection or an aggregation returns) and a
// shared object, since value operands are held by reference. It owns its SQL
// type and column metadata; recomputing them belongs to the metadata rules,
// until then a value holds what it is given.
class AEValueExpr : public AENode, public DSI::IColumn, public Support::UnsafeSharedObject
{
public:
    ~AEValueExpr() override;

    bool IsValueExpr() const override { return true; }
    AEValueExpr* GetAsValueExpr() override { return this; }
    const AEValueExpr* GetAsValueExpr() const override { return this; }

    // Each raises the invalid-operation error unless the value is of that kind.
    virtual class AEColumn* GetAsColumn();
    virtual class AEParameter* GetAsParameter();
    virtual class AELiteral* GetAsLiteral();

    void SetMetadata(Support::AutoPtr<Support::SqlTypeMetadata> in_metadata);
    void SetColumnMetadata(Support::AutoPtr<DSI::DSIColumnMetadata> in_columnMetadata);

    // The IColumn face, answered from the owned metadata. The column size
    // needs a SQL type: without one it raises the invalid-operation error.
    uint32_t GetColumnSize() override;
    DSI::DSISearchable GetSearchable() override;
    void GetLabel(Support::tavro_wstring& out_label) override;
    void GetName(Support::tavro_wstring& out_name) override;
    void GetTableName(Support::tavro_wstring& out_tableName) override;
    void GetCatalogName(Support::tavro_wstring& out_catalogName) override;
    void GetSchemaName(Support::tavro_wstring& out_schemaName) override;
    Support::SqlTypeMetadata* GetMetadata() override { return m_metadata.Get(); }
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

protected:
    AEValueExpr();
    // A copy owns copies of the metadata and starts with no reference.
    AEValueExpr(const AEValueExpr& in_other);
    AEValueExpr& operator=(const AEValueExpr&) = delete;

private:
    Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
    Support::AutoPtr<DSI::DSIColumnMetadata> m_columnMetadata;
};

} // namespace SQLEngine
} // namespace Tavro
