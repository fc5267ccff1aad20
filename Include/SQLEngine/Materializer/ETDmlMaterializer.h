#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEBooleanExpr;
class AERowCountStatement;
class AEValueList;
class ETBooleanExpr;
class ETMaterializer;
class ETPushDownContainer;
class ETRelationalExpr;
class ETSetClause;
class ETStatement;

// Builds the execution statements of INSERT, INSERT DEFAULT VALUES, DELETE,
// UPDATE and UPSERT over a table of the data engine, plain (reporting a row
// count) or returning columns of the modified rows, and the execution form of
// single SET clauses. The WHERE conjuncts are offered to the target table, so
// that the data engine can apply them itself; values stored into columns are
// converted whenever their type differs from the column's, character lengths
// included. One materializer serves one statement.
class ETDmlMaterializer : public AENodeVisitor
{
public:
    // A null materializer raises the invalid-argument error.
    explicit ETDmlMaterializer(ETMaterializer* in_materializer);
    ~ETDmlMaterializer() override;

    // A null statement raises the invalid-argument error; a statement of a
    // kind other than the five reaches DefaultVisit's refusal. The result is
    // an ETRowCountStatement.
    Support::AutoPtr<ETStatement> Materialize(AERowCountStatement* in_statement);
    // The same for the statement the node wraps, built in its modified-rows
    // form: the result is an ETModifiedRowsStatement returning the node's
    // columns, coalescing its parameter sets exactly when the connection's
    // DSI_CONN_PARAM_ARRAY_SELECTS is 2.
    Support::AutoPtr<ETStatement> Materialize(AEModifiedRows* in_statement);
    // "column = value": the value converted to the column's type when the
    // two differ, character lengths compared. A null clause raises the
    // invalid-argument error.
    Support::SharedPtr<ETSetClause> Materialize(AESetClause* in_clause);

    void VisitInsert(AEInsert* in_node) override;
    void VisitInsertDefaults(AEInsertDefaults* in_node) override;
    void VisitSearchedDelete(AESearchedDelete* in_node) override;
    void VisitSearchedUpdate(AESearchedUpdate* in_node) override;
    // A SET value reading the target table raises SESqlErrorException
    // ("UPSERTValueExpressionReferencesTable").
    void VisitSearchedUpsert(AESearchedUpsert* in_node) override;

    // The conjuncts of the WHERE condition the target did not take, ANDed in
    // their order; TRUE when it took all.
    Support::AutoPtr<ETBooleanExpr> MaterializeCondition(AEBooleanExpr& in_condition,
                                                         ETPushDownContainer& in_container);
    // The rows to insert in the target columns' types; read whole before the
    // first is inserted when they come from the target itself and the data
    // engine's cursors may see the new rows.
    Support::AutoPtr<ETRelationalExpr> MaterializeInsertValues(AEInsert* in_node);

private:
    // The UPDATE and UPSERT share everything but the upsert's check.
    void MaterializeETSearchedUpdate(AERowCountStatement* in_node);

    ETMaterializer* m_materializer;
    Support::AutoPtr<ETStatement> m_etDmlStatement;
    // The columns to return while building the modified-rows form; null
    // while building a plain statement.
    AEValueList* m_returnedColumns;
};

} // namespace SQLEngine
} // namespace Tavro
