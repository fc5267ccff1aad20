#pragma once

#include "DSI/ExecutedSQLInfo.h"
#include "SQLEngine/AETree/AENode.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <cstdint>
#include <map>
#include <vector>

// The statement kinds a statement can be cast to, in the order of the casts;
// each cast raises unless the statement is of the kind. ALTER TABLE, CREATE
// VIEW, DROP VIEW, GRANT, REVOKE, SET CATALOG, SET SCHEMA and the procedure
// (a relation, called through AEProcedureCall) have no statement class, so
// their casts always raise.
#define AE_STATEMENT_DOWNCASTS(X)                                  \
    X(AEAlterTable, GetAsAlterTable)                               \
    X(AECreateIndex, GetAsCreateIndex)                             \
    X(AECreateTable, GetAsCreateTable)                             \
    X(AECreateTableAsSelect, GetAsCreateTableAsSelect)             \
    X(AECreateView, GetAsCreateView)                               \
    X(AEDropIndex, GetAsDropIndex)                                 \
    X(AEDropTable, GetAsDropTable)                                 \
    X(AEDropView, GetAsDropView)                                   \
    X(AEGrant, GetAsGrant)                                         \
    X(AEInsert, GetAsInsert)                                       \
    X(AEInsertDefaults, GetAsInsertDefaults)                       \
    X(AEMerge, GetAsMerge)                                         \
    X(AEModifiedRows, GetAsModifiedRows)                           \
    X(AEProcedure, GetAsProcedure)                                 \
    X(AEQuery, GetAsQuery)                                         \
    X(AERevoke, GetAsRevoke)                                       \
    X(AERowCountStatement, GetAsRowCountStatement)                 \
    X(AESearchedDelete, GetAsSearchedDelete)                       \
    X(AESearchedUpdate, GetAsSearchedUpdate)                       \
    X(AESearchedUpsert, GetAsSearchedUpsert)                       \
    X(AESetCatalog, GetAsSetCatalog)                               \
    X(AESetSchema, GetAsSetSchema)

// In a statement class: its own cast answers itself.
#define AE_STATEMENT_DOWNCAST_TO_SELF(Class, Operation) \
    Class* Operation() override { return this; }        \
    const Class* Operation() const override { return this; }

namespace Tavro {
namespace SQLEngine {

class AEBooleanExpr;
class AENamedRelationalExpr;
class AEParameter;
class ETParameterData;

#define AE_DECLARE_STATEMENT_CLASS(Class, Operation) class Class;
AE_STATEMENT_DOWNCASTS(AE_DECLARE_STATEMENT_CLASS)
#undef AE_DECLARE_STATEMENT_CLASS

// Base of statements: the root of one tree. Beside the tree it keeps what
// ties the prepared statement to its execution trees: one value record per
// parameter number, shared by every execution node of that parameter; nodes
// the materializer made that the execution tree keeps using; and the named
// relations whose columns the statement reads.
class AEStatement : public AENode
{
public:
    using ParameterDatas = std::map<uint16_t, Support::SharedPtr<ETParameterData>>;

    // A copy starts without cached nodes and parameter records.
    AEStatement();
    AEStatement(const AEStatement& in_other);
    ~AEStatement() override;

    bool IsStatement() const override { return true; }
    AEStatement* GetAsStatement() override { return this; }
    const AEStatement* GetAsStatement() const override { return this; }

#define AE_DECLARE_STATEMENT_DOWNCAST(Class, Operation) \
    virtual Class* Operation();                         \
    virtual const Class* Operation() const;
    AE_STATEMENT_DOWNCASTS(AE_DECLARE_STATEMENT_DOWNCAST)
#undef AE_DECLARE_STATEMENT_DOWNCAST

    // The kind of statement, as the application is told it.
    virtual const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const = 0;

    // Kept until the next Reset; a null expression is ignored.
    void CacheBooleanExpr(Support::AutoPtr<AEBooleanExpr> in_expr);
    void CacheValueExpr(Support::SharedPtr<AEValueExpr> in_expr);

    // The record of the parameter's number, made from the parameter's current
    // value the first time the number is asked for; later calls for the
    // number share that record without asking the parameter again.
    Support::SharedPtr<ETParameterData> GetOrCreateParameterData(AEParameter* in_parameter);
    const ParameterDatas& GetParameterDatas() const { return m_parameterDatas; }

    // The named relations of the tree, in walk order, of which a column is
    // referenced; recomputed at every call.
    std::vector<AENamedRelationalExpr*>& GetReferencedNamedRelations();

    // Drops what the last materialization left: the cached nodes, the
    // parameter records and every value node's link to its execution node.
    void Reset();

private:
    Support::AutoVector<AEBooleanExpr> m_cachedBooleanExprs;
    std::vector<Support::SharedPtr<AEValueExpr>> m_cachedValueExprs;
    ParameterDatas m_parameterDatas;
    std::vector<AENamedRelationalExpr*> m_referencedNamedRelations;
};

// Base of the statements that answer a count of rows (DDL and DML).
class AERowCountStatement : public AEStatement
{
public:
    AE_STATEMENT_DOWNCAST_TO_SELF(AERowCountStatement, GetAsRowCountStatement)
};

} // namespace SQLEngine
} // namespace Tavro
