#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

class AERowCountStatement;
class ETMaterializer;
class ETStatement;

// Builds the execution statements of CREATE and DROP of tables and indexes,
// which carry the statement's descriptors to the data engine unchanged, and
// of CREATE TABLE AS SELECT, whose new table takes its columns from the
// materialized query. Nothing about the request is checked here: the data
// engine and the statements decide.
class ETDdlMaterializer : public AENodeVisitor
{
public:
    // A null materializer raises the invalid-argument error.
    explicit ETDdlMaterializer(ETMaterializer* in_materializer);
    ~ETDdlMaterializer() override;

    // A null statement raises the invalid-argument error; a statement of
    // another kind reaches DefaultVisit's refusal.
    Support::AutoPtr<ETStatement> Materialize(AERowCountStatement* in_statement);

    void VisitCreateIndex(AECreateIndex* in_node) override;
    void VisitCreateTable(AECreateTable* in_node) override;
    // The new table's columns are the query's execution columns, named by
    // the statement's list when it has one. Their count is the query's own,
    // whatever its top node: a name list of another length raises
    // SE_ERR_AS_CLAUSE_INVALID_NUM_COLUMNS with the query's count and the
    // list's.
    void VisitCreateTableAsSelect(AECreateTableAsSelect* in_node) override;
    void VisitDropIndex(AEDropIndex* in_node) override;
    void VisitDropTable(AEDropTable* in_node) override;

private:
    ETMaterializer* m_materializer;
    Support::AutoPtr<ETStatement> m_etDdlStatement;
};

} // namespace SQLEngine
} // namespace Tavro
