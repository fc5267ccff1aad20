#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

class AEStatement;
class ETMaterializer;
class ETStatement;

// Routes a statement to the materializer's operation for its kind, naming
// it on the executor context as the statement being materialized while it
// does. Statement kinds the engine cannot run are refused naming their
// visit; other nodes reach DefaultVisit, which raises.
class ETStatementMaterializer : public AENodeVisitor
{
public:
    // A null materializer raises the invalid-argument error.
    explicit ETStatementMaterializer(ETMaterializer* in_materializer);
    ~ETStatementMaterializer() override;

    // A null statement raises the invalid-argument error. The executor
    // context names no statement afterwards, also when this raises.
    Support::AutoPtr<ETStatement> Materialize(AEStatement* in_statement);

    void VisitQuery(AEQuery* in_node) override;
    void VisitProcedureCall(AEProcedureCall* in_node) override;
    void VisitInsert(AEInsert* in_node) override;
    void VisitInsertDefaults(AEInsertDefaults* in_node) override;
    void VisitSearchedDelete(AESearchedDelete* in_node) override;
    void VisitSearchedUpdate(AESearchedUpdate* in_node) override;
    void VisitSearchedUpsert(AESearchedUpsert* in_node) override;
    void VisitModifiedRows(AEModifiedRows* in_node) override;
    void VisitCreateIndex(AECreateIndex* in_node) override;
    void VisitCreateTable(AECreateTable* in_node) override;
    void VisitCreateTableAsSelect(AECreateTableAsSelect* in_node) override;
    void VisitDropIndex(AEDropIndex* in_node) override;
    void VisitDropTable(AEDropTable* in_node) override;

    // Refused: the invalid-operation error naming the visit.
    void VisitAlterTable(AEAlterTable* in_node) override;
    void VisitCreateView(AECreateView* in_node) override;
    void VisitDropView(AEDropView* in_node) override;
    void VisitGrant(AEGrant* in_node) override;
    void VisitMerge(AEMerge* in_node) override;
    void VisitRevoke(AERevoke* in_node) override;
    void VisitSetCatalog(AESetCatalog* in_node) override;
    void VisitSetSchema(AESetSchema* in_node) override;

private:
    ETMaterializer* m_materializer;
    Support::AutoPtr<ETStatement> m_etStatement;
};

} // namespace SQLEngine
} // namespace Tavro
