#pragma once

#include "SQLEngine/AETree/AEQueryOperation.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

class AEColumn;
class AEColumnInfo;
class AEQColumnName;
class AEQTableName;
class ETRelationalExpr;

// Base of relations (tables, joins, selections, projections). A relation
// knows the column references that point at it, so that it can tell them
// when it is materialized and when it is destroyed; the references are not
// owned and a copy starts with none.
class AERelationalExpr : public AEQueryOperation
{
public:
    ~AERelationalExpr() override;

    bool IsRelationalExpr() const override { return true; }
    AERelationalExpr* GetAsRelationalExpr() override { return this; }
    const AERelationalExpr* GetAsRelationalExpr() const override { return this; }
    // Whether the relation has an exposed name (an AENamedRelationalExpr).
    virtual bool IsNamed() const { return false; }

    void AddReferencedColumn(AEColumn* in_column);
    void RemoveReferencedColumn(AEColumn* in_column);
    // Every referencing column reads from the execution node from now on.
    void UpdateReferencedColumns(ETRelationalExpr* in_relation);
    size_t GetReferencedColumnCount() const { return m_referencedColumns.size(); }

    // Looks a column name up among the relations this one exposes to an ON
    // condition, filling the record with the relation and column found. A
    // relation exposing none finds nothing.
    virtual bool FindQColumn(const AEQColumnName& in_name, bool in_isIdentifierCaseSensitive,
                             bool in_isQuotedCaseSensitive, AEColumnInfo& out_info);

protected:
    AERelationalExpr() = default;
    AERelationalExpr(const AERelationalExpr& in_other);
    AERelationalExpr& operator=(const AERelationalExpr&) = delete;

private:
    std::vector<AEColumn*> m_referencedColumns;
};

// A relation with an exposed name that column references resolve to.
class AENamedRelationalExpr : public AERelationalExpr
{
public:
    bool IsNamed() const override { return true; }

    // The correlation name when one was given, else the table's name.
    virtual void GetTableName(Support::tavro_wstring& out_name) const = 0;
    virtual void GetCatalogName(Support::tavro_wstring& out_name) const = 0;
    virtual void GetSchemaName(Support::tavro_wstring& out_name) const = 0;

    // Whether a qualifier designates the relation: its table part (which must
    // not be empty) names the exposed name, and a schema or catalog part
    // written names the relation's. Each part compares under the sensitivity
    // of its own quoting.
    bool MatchName(const AEQTableName& in_name, bool in_isIdentifierCaseSensitive,
                   bool in_isQuotedCaseSensitive) const;

    // A qualified name must match the relation; a matching one whose column
    // is missing raises SE_ERR_COLUMN_NOT_FOUND, an unqualified miss finds
    // nothing. An empty column part raises the invalid-argument error.
    bool FindQColumn(const AEQColumnName& in_name, bool in_isIdentifierCaseSensitive, bool in_isQuotedCaseSensitive,
                     AEColumnInfo& out_info) override;
};

} // namespace SQLEngine
} // namespace Tavro
