#pragma once

#include "SQLEngine/AETree/AEQueryOperation.h"
#include "SQLEngine/AETree/Relational/AERenamedColumn.h"
#include "SQLEngine/DSIExtIndexMetadataList.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class AEColumn;
class AEColumnInfo;
class AEColumnNameIndex;
class AEQColumnName;
class AEQTableName;
class ETRelationalExpr;

// The relational kinds a relation can be cast to, in the order of their
// operations; a failed cast reports the operation's name.
#define AE_RELATIONAL_EXPR_DOWNCASTS(X)                  \
    X(AEBinaryRelationalExpr, GetAsBinaryRelationalExpr) \
    X(AEUnaryRelationalExpr, GetAsUnaryRelationalExpr)   \
    X(AENamedRelationalExpr, GetAsNamedRelationalExpr)   \
    X(AEAggregate, GetAsAggregate)                       \
    X(AECrossJoin, GetAsCrossJoin)                       \
    X(AEDistinct, GetAsDistinct)                         \
    X(AEDummyTable, GetAsDummyTable)                     \
    X(AEExcept, GetAsExcept)                             \
    X(AEIntersect, GetAsIntersect)                       \
    X(AEJoin, GetAsJoin)                                 \
    X(AEProcedure, GetAsProcedure)                       \
    X(AEProject, GetAsProject)                           \
    X(AESelect, GetAsSelect)                             \
    X(AESubQuery, GetAsSubQuery)                         \
    X(AETable, GetAsTable)                               \
    X(AETableConstructor, GetAsTableConstructor)         \
    X(AETop, GetAsTop)                                   \
    X(AEUnion, GetAsUnion)                               \
    X(AEUnpivot, GetAsUnpivot)                           \
    X(AEPivot, GetAsPivot)                               \
    X(AEInsertionTable, GetAsInsertionTable)             \
    X(AENativeRelationalExpr, GetAsNativeRelationalExpr)

#define AE_DECLARE_RELATIONAL_CLASS(Class, Operation) class Class;
AE_RELATIONAL_EXPR_DOWNCASTS(AE_DECLARE_RELATIONAL_CLASS)
#undef AE_DECLARE_RELATIONAL_CLASS

// Base of relations (tables, joins, selections, projections). A relation
// knows the column references that point at it, so that it can tell them
// when it is materialized and when it is destroyed; the references are not
// owned and a copy starts with none. The materializer reads the cache and
// outer-join flags and links the execution node it built, which the link
// never owns; a copy remembers the node it was copied from.
class AERelationalExpr : public AEQueryOperation
{
public:
    ~AERelationalExpr() override;

    bool IsRelationalExpr() const override { return true; }
    AERelationalExpr* GetAsRelationalExpr() override { return this; }
    const AERelationalExpr* GetAsRelationalExpr() const override { return this; }

    virtual bool IsBinaryRelationalExpr() const { return false; }
    virtual bool IsUnaryRelationalExpr() const { return false; }
    virtual bool IsNamed() const { return false; }

    // Each raises the invalid-operation error unless the relation is of that
    // kind.
#define AE_DECLARE_RELATIONAL_DOWNCAST(Class, Operation) \
    virtual Class* Operation();                          \
    virtual const Class* Operation() const;
    AE_RELATIONAL_EXPR_DOWNCASTS(AE_DECLARE_RELATIONAL_DOWNCAST)
#undef AE_DECLARE_RELATIONAL_DOWNCAST

    virtual void SetIsOuterJoinExpr(bool in_isOuterJoinExpr);
    virtual bool IsOuterJoinExpr() const;
    // Decides the cache flags of the subtree; the base decides nothing.
    virtual void EvaluateUseCaching();
    // The relation's own indexes (none unless a class says otherwise).
    virtual const IIndexMetadataList& GetIndexes() const;

    bool CanUseCache() const
    {
        return m_canUseCache;
    }
    // Sets the flag here and on every relation reached through relational
    // children; the relations inside conditions and values keep their own.
    void SetCanUseCache(bool in_canUseCache);
    ETRelationalExpr* GetMaterializedExpr() const
    {
        return m_materializedExpr;
    }
    void SetMaterializedExpr(ETRelationalExpr* in_expr)
    {
        m_materializedExpr = in_expr;
    }
    // The node a copy was made from; null for a node built directly.
    AERelationalExpr* GetOrigin() const
    {
        return m_origin;
    }

    // The registry keeps registration order; a removal takes the first entry
    // equal to the column, and an unregistered column changes nothing.
    // Room for this many more, so that a star's columns register without
    // the list growing step by step.
    void ReserveReferencedColumns(size_t in_count);
    virtual void AddReferencedColumn(AEColumn* in_column);
    virtual const std::vector<AEColumn*>& GetReferencedColumns() const;
    virtual void RemoveReferencedColumn(AEColumn* in_column);
    size_t GetReferencedColumnCount() const
    {
        return m_referencedColumns.size();
    }

    // Whether the rows must deliver the column (counted from 0).
    virtual void SetDataNeeded(uint16_t in_column, bool in_isNeeded) = 0;
    // Every referencing column reads from the execution node from now on,
    // then the same for the relational children.
    virtual void UpdateReferencedColumns(ETRelationalExpr* in_relation);

    // Looks a column name up among the relations this one exposes to an ON
    // condition, filling the record with the relation and column found. A
    // relation exposing none finds nothing.
    virtual bool FindQColumn(const AEQColumnName& in_name, bool in_isIdentifierCaseSensitive,
                             bool in_isQuotedCaseSensitive, AEColumnInfo& out_info);

protected:
    // A column count is 16 bits: a relation of more columns (65,535) would
    // misdescribe its result, and raises SE_ERR_MAX_COLUMNS_IN_SELECT_EXCEEDED.
    static void CheckColumnCount(size_t in_count);

    AERelationalExpr();
    // Keeps both flags, makes the source the origin, and starts unlinked with
    // no references and no indexes.
    AERelationalExpr(const AERelationalExpr& in_other);
    AERelationalExpr& operator=(const AERelationalExpr&) = delete;

private:
    DSIExtIndexMetadataList m_indexes;
    bool m_canUseCache;
    ETRelationalExpr* m_materializedExpr;
    AERelationalExpr* m_origin;
    std::vector<AEColumn*> m_referencedColumns;
    bool m_isOuterJoinExpr;
};

// A relation with an exposed name that column references resolve to: a
// correlation name (FROM t AS x) and, for a correlation spec (x(a, b)), one
// alias column per column of the relation. The alias columns wrap the
// relation's own columns, so a copy starts without them.
class AENamedRelationalExpr : public AERelationalExpr
{
public:
    ~AENamedRelationalExpr() override;

    bool IsNamed() const override { return true; }
    AE_DOWNCAST_TO_SELF(AENamedRelationalExpr, GetAsNamedRelationalExpr)

    // The correlation name when one was given, else the table's name.
    virtual void GetTableName(Support::tavro_wstring& out_name) const = 0;
    virtual void GetCatalogName(Support::tavro_wstring& out_name) const = 0;
    virtual void GetSchemaName(Support::tavro_wstring& out_name) const = 0;
    // The relation's own column, before any renaming.
    virtual DSI::IColumn* GetBaseColumn(uint16_t in_index) const = 0;

    // The alias column when there are any (an index beyond them raises the
    // invalid-argument error), else the base column.
    DSI::IColumn* GetColumn(uint16_t in_index) const override;

    void SetCorName(const Support::tavro_wstring& in_name) { m_corName = in_name; }
    const Support::tavro_wstring& GetCorName() const { return m_corName; }
    bool HasRenamedColumns() const { return !m_renamedColumns.empty(); }
    // The index of the column names kept beyond the statement by what the
    // relation reads (a driver table), for lookups and lists holding all its
    // columns: made on the first call, null where the relation cannot keep
    // one (its columns renamed, or of another kind). Find answers it only
    // once made.
    virtual const AEColumnNameIndex* KeepColumnNames() const { return nullptr; }
    virtual const AEColumnNameIndex* FindKeptColumnNames() const { return nullptr; }
    // Whether every column is known, from what is kept beyond the statement,
    // not to be flagged unnamed; false when not known.
    virtual bool AreColumnsKnownNamed() const { return false; }
    // The alias names in column order; empty without a correlation spec.
    void GetColumnNames(std::vector<Support::tavro_wstring>& out_names) const;
    // The three names; the quoted flags are left as they are.
    void GetQTableName(AEQTableName& out_name) const;

    // Whether a qualifier designates the relation: its table part (which must
    // not be empty) names the exposed name, and a schema or catalog part
    // written names the relation's. Each part compares under the sensitivity
    // of its own quoting.
    bool MatchName(const AEQTableName& in_name, bool in_isIdentifierCaseSensitive, bool in_isQuotedCaseSensitive) const;

    // A qualified name must match the relation; a matching one whose column
    // is missing raises SE_ERR_COLUMN_NOT_FOUND, an unqualified miss finds
    // nothing. An empty column part raises the invalid-argument error.
    bool FindQColumn(const AEQColumnName& in_name, bool in_isIdentifierCaseSensitive, bool in_isQuotedCaseSensitive,
                     AEColumnInfo& out_info) override;

    // One name per column, else SE_ERR_COR_SPEC_INVALID_NUM_COLUMNS (the
    // correlation name, the column count, the name count) and nothing changes.
    void OverrideColumnNames(const std::vector<Support::tavro_wstring>& in_names);
    // Takes the other relation's non-empty correlation name and, when it has
    // alias columns, their names: column i of this relation is named like the
    // other's alias column in_columnMap[i]. A null relation, a map of another
    // length than the column count, or an entry beyond the other's alias
    // columns raises the invalid-argument error.
    void OverrideCorrelationSpec(AENamedRelationalExpr* in_other, const std::vector<uint16_t>& in_columnMap);
    // The same with the identity map.
    void OverrideCorrelationSpec(AENamedRelationalExpr* in_other);

protected:
    AENamedRelationalExpr() = default;
    // Keeps the correlation name, not the alias columns.
    AENamedRelationalExpr(const AENamedRelationalExpr& in_other);

private:
    void AppendRenamedColumn(uint16_t in_index, const Support::tavro_wstring& in_name);

    Support::tavro_wstring m_corName;
    Support::AutoVector<AERenamedColumn> m_renamedColumns;
};

} // namespace SQLEngine
} // namespace Tavro
