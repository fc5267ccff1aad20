#pragma once

#include "SQLEngine/AEBuilder/AEQColumnName.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEOperandNodeClass.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEColumnBlock.h"
#include "SQLEngine/AETree/Value/AEColumnForwarding.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/SEColumnNumbers.h"

#include <cstddef>
#include <cstdint>

namespace Tavro {
namespace SQLEngine {

class AENamedRelationalExpr;
class AERelationalExpr;
class ETRelationalExpr;

// Where a column reference was resolved: the scope whose tables held it (kept
// alive by the record), the named relation and the column's number in it, the
// execution node and column number the materializer gives it, and whether it
// is an outer reference.
class AEColumnInfo
{
public:
    AEColumnInfo();
    // The relation must not be null; the record is valid once a scope is set.
    AEColumnInfo(AENamedRelationalExpr* in_relation, uint16_t in_column);

    void SetQueryScopeResolved(AEQueryScope* in_scope);
    AEQueryScope* GetQueryScopeResolved() const { return m_scopeRef.Get(); }
    AENamedRelationalExpr* GetNamedRelationalExpr() const { return m_namedRelationalExpr; }
    void SetNamedRelationalExpr(AENamedRelationalExpr* in_relation) { m_namedRelationalExpr = in_relation; }
    ETRelationalExpr* GetMaterializedRelationalExpr() const { return m_materializedRelationalExpr; }
    void SetMaterializedRelationalExpr(ETRelationalExpr* in_relation) { m_materializedRelationalExpr = in_relation; }
    uint16_t GetColumnNumberInNamedRelationalExpr() const { return m_namedColumnNumber; }
    void SetColumnNumberInNamedRelationalExpr(uint16_t in_number) { m_namedColumnNumber = in_number; }
    uint16_t GetColumnNumberInMaterializedRelationalExpr() const { return m_materializedColumnNumber; }
    void SetColumnNumberInMaterializedRelationalExpr(uint16_t in_number) { m_materializedColumnNumber = in_number; }
    bool IsOuterRef() const { return m_isOuterRef; }
    void SetOuterRef(bool in_isOuterRef) { m_isOuterRef = in_isOuterRef; }

    // A scope, a relation and a column number are set.
    bool IsValid() const;

private:
    AEQueryScope* m_scope;
    AENamedRelationalExpr* m_namedRelationalExpr;
    ETRelationalExpr* m_materializedRelationalExpr;
    uint16_t m_namedColumnNumber;
    uint16_t m_materializedColumnNumber;
    bool m_isOuterRef;
    Support::SharedPtr<AEQueryScope> m_scopeRef;
};

// The column of record of a reference resolved to a named relation: it
// answers every column question from the relation's column, registered with
// the relation while that exists, and after materialization from the
// execution relation. Once the named relation is gone, it is only asked
// through the execution relation.
class AEColumn : public AETerminalExprT<AEValueExpr>
{
public:
    // The record must be valid.
    explicit AEColumn(const AEColumnInfo& in_info);
    // A column of a relation known without resolution; the relation must not
    // be null.
    AEColumn(AENamedRelationalExpr* in_relation, uint16_t in_column);
    AEColumn(const AEColumn& in_other);
    ~AEColumn() override;

    // A node on its own, or one of a block made for a run of columns.
    static void* operator new(size_t in_size);
    static void* operator new(size_t in_size, AEColumnBlock& io_block) { return io_block.Allocate(in_size); }
    static void operator delete(void* in_node) noexcept;
    // For a constructor that raises.
    static void operator delete(void* in_node, AEColumnBlock& io_block) noexcept;

    AE_DECLARE_NODE_OPERATIONS();
    AE_VALUE_DOWNCAST_TO_SELF(AEColumn, GetAsColumn)

    void GetDirectDependencies(std::vector<AENode*>& out_dependencies) override;
    // The same column of the same named and materialized relations.
    bool IsEqual(const AENode* in_another) const override;

    AE_DECLARE_FORWARDED_COLUMN_OPERATIONS();

    // The column the reference stands for: the execution join's column once
    // materialized into a join, else the named relation's; with the named
    // relation gone, the execution relation's of any kind.
    DSI::IColumn* GetColumn() const;

    AENamedRelationalExpr* GetNamedRelationalExpr() const { return m_colInfo.GetNamedRelationalExpr(); }
    AEQueryScope* GetQueryScopeResolved() const;
    bool IsOuterRef() const { return m_colInfo.IsOuterRef(); }
    ETRelationalExpr* GetMaterializedRelationalExpr() const { return m_colInfo.GetMaterializedRelationalExpr(); }
    void SetMaterializedRelationalExpr(ETRelationalExpr* in_relation);
    // Forgets the execution relation and column number of an earlier
    // materialization, whose tree may be gone.
    void ClearMaterialization();
    bool HasNamedRelation() const { return m_hasNamedRelation; }

    // The materialized number once a materialized relation is set, else the
    // named one; both operations work on the same one.
    uint16_t GetColumnNum() const;
    void SetColumnNum(uint16_t in_column);

    // Moves the reference to another relation, keeping the column number.
    void SetNamedRelationalExpr(AENamedRelationalExpr* in_relation);
    // Called by a relation being destroyed.
    void NotifyNamedRelationDestroyed(AERelationalExpr* in_relation);

private:
    void Register();
    // The named relation's column while it exists, else GetColumn().
    DSI::IColumn* GetNamingColumn() const;

    AEColumnInfo m_colInfo;
    bool m_hasNamedRelation;
};

// A column reference kept by its qualified name only, with no relation
// behind it (an UPSERT's target column); its type is a one-character wide
// string.
class AERelationshipColumn : public AETerminalExprT<AEValueExpr>
{
public:
    // The table and column parts must not be empty.
    explicit AERelationshipColumn(const AEQColumnName& in_name);
    AERelationshipColumn(const AERelationshipColumn&);

    AE_DECLARE_NODE_OPERATIONS();
    AE_VALUE_DOWNCAST_TO_SELF(AERelationshipColumn, GetAsRelationshipColumn)

    Support::tavro_wstring GetBaseName() override;
    void GetName(Support::tavro_wstring& out_name) override;
    Support::tavro_wstring GetBaseTableName() override;
    void GetTableName(Support::tavro_wstring& out_tableName) override;
    void GetCatalogName(Support::tavro_wstring& out_catalogName) override;
    void GetSchemaName(Support::tavro_wstring& out_schemaName) override;

    const AEQColumnName& GetQColumnName() const { return m_name; }

private:
    AEQColumnName m_name;
};

} // namespace SQLEngine
} // namespace Tavro
