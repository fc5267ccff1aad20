#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEOperandNodeClass.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

class AENamedRelationalExpr;
class AEQueryScope;
class AERelationalExpr;
class ETRelationalExpr;

// Where a column reference was resolved: the named relation and the column's
// number in it, the execution node and column number the materializer reads
// it from, the query scope of resolution and whether it is an outer reference.
class AEColumnInfo
{
public:
    AEColumnInfo(AEQueryScope* in_queryScope, bool in_isOuterReference)
        : m_namedRelationalExpr(nullptr),
          m_columnNumber(0),
          m_materializedRelationalExpr(nullptr),
          m_materializedColumnNumber(0),
          m_queryScope(in_queryScope),
          m_isOuterReference(in_isOuterReference)
    {
    }

    AENamedRelationalExpr* GetNamedRelationalExpr() const { return m_namedRelationalExpr; }
    void SetNamedRelationalExpr(AENamedRelationalExpr* in_relation) { m_namedRelationalExpr = in_relation; }
    uint16_t GetColumnNumberInNamedRelationalExpr() const { return m_columnNumber; }
    void SetColumnNumberInNamedRelationalExpr(uint16_t in_number) { m_columnNumber = in_number; }
    ETRelationalExpr* GetMaterializedRelationalExpr() const { return m_materializedRelationalExpr; }
    void SetMaterializedRelationalExpr(ETRelationalExpr* in_relation) { m_materializedRelationalExpr = in_relation; }
    uint16_t GetColumnNumberInMaterializedRelationalExpr() const { return m_materializedColumnNumber; }
    void SetColumnNumberInMaterializedRelationalExpr(uint16_t in_number) { m_materializedColumnNumber = in_number; }
    AEQueryScope* GetQueryScope() const { return m_queryScope; }
    bool IsOuterReference() const { return m_isOuterReference; }

private:
    AENamedRelationalExpr* m_namedRelationalExpr;
    uint16_t m_columnNumber;
    ETRelationalExpr* m_materializedRelationalExpr;
    uint16_t m_materializedColumnNumber;
    AEQueryScope* m_queryScope;
    bool m_isOuterReference;
};

// A column reference resolved to a named relation. Registration with the
// relation's registry of references comes with the named relations.
class AEColumn : public AETerminalExprT<AEValueExpr>
{
public:
    // The record must name the relation the column was resolved to.
    explicit AEColumn(const AEColumnInfo& in_info);
    AEColumn(const AEColumn&) = default;

    AE_DECLARE_NODE_OPERATIONS();

    AE_VALUE_DOWNCAST_TO_SELF(AEColumn, GetAsColumn)
    // The same column of the same relation.
    bool IsEqual(const AENode* in_another) const override;

    uint16_t GetColumnNum() const { return m_info.GetColumnNumberInNamedRelationalExpr(); }
    AENamedRelationalExpr* GetNamedRelationalExpr() const { return m_info.GetNamedRelationalExpr(); }
    AEQueryScope* GetQueryScopeResolved() const { return m_info.GetQueryScope(); }
    const AEColumnInfo& GetColumnInfo() const { return m_info; }

    void SetNamedRelationalExpr(AENamedRelationalExpr* in_relation);
    // Called by a relation's destructor: a reference to that relation forgets it.
    void NotifyNamedRelationDestroyed(AERelationalExpr* in_relation);
    void SetMaterializedRelationalExpr(ETRelationalExpr* in_relation);

private:
    AEColumnInfo m_info;
};

// A reference to a value computed elsewhere (a select-list entry seen from an
// ORDER BY or an outer query), with the query scope it was resolved in.
class AEProxyColumn : public AETerminalExprT<AEValueExpr>
{
public:
    AEProxyColumn(AEValueExpr* in_referenced, AEQueryScope* in_queryScope);
    AEProxyColumn(const AEProxyColumn&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    AE_VALUE_DOWNCAST_TO_SELF(AEProxyColumn, GetAsProxyColumn)

    // A reference to the same value.
    bool IsEqual(const AENode* in_another) const override;

    AEValueExpr* GetReferencedExpr() const { return m_referenced; }
    AEQueryScope* GetQueryScopeResolved() const { return m_queryScope; }

private:
    AEValueExpr* m_referenced;
    AEQueryScope* m_queryScope;
};

// A column reference kept by its name only, with no relation behind it (an
// UPSERT's target column); the name comes with the name resolution.
AE_DECLARE_VALUE_OPERAND_NODE_CLASS(AERelationshipColumn, AETerminalExprT<AEValueExpr>, GetAsRelationshipColumn)

} // namespace SQLEngine
} // namespace Tavro
