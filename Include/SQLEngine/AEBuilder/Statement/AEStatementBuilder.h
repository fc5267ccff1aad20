#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"

namespace Tavro {
namespace SQLEngine {

class DSIExtSqlDataEngine;

// The base of the statement builders: a builder over the data engine of the
// statement, which makes the query scopes it needs itself.
class AEStatementBuilderBase : public AEBuilderBaseT<AEStatement>
{
public:
    // The engine is not owned and must outlive the builder; null raises the
    // invalid-argument error.
    explicit AEStatementBuilderBase(DSIExtSqlDataEngine* in_dataEngine);
    ~AEStatementBuilderBase() override;

    DSIExtSqlDataEngine* GetDataEngine() const { return m_dataEngine; }

private:
    DSIExtSqlDataEngine* m_dataEngine;
};

// Builds the statement node for the root of a parse tree: queries, VALUES
// statements and procedure calls here, DDL and DML statements by their own
// builders. ALTER TABLE, CREATE and DROP VIEW, GRANT and REVOKE are refused
// as invalid operations; any other root as an invalid parse tree.
class AEStatementBuilder : public AEStatementBuilderBase
{
public:
    explicit AEStatementBuilder(DSIExtSqlDataEngine* in_dataEngine);
    ~AEStatementBuilder() override;

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

    void BuildQuery(PSNonTerminalParseNode* in_node);
    // The query of a VALUES list, its unnamed union columns named EXPR_1,
    // EXPR_2 ... in pre-order, one count for the whole statement.
    void BuildTableValueListQuery(PSNonTerminalParseNode* in_node);
    void BuildProcedure(PSNonTerminalParseNode* in_node);
    // CREATE and DROP TABLE, CREATE TABLE AS SELECT, CREATE and DROP INDEX,
    // by the DDL statement builder.
    void BuildDdl(PSNonTerminalParseNode* in_node);
    // INSERT, UPDATE, DELETE, MERGE, UPSERT and the return escape, by the
    // DML statement builder.
    void BuildDml(PSNonTerminalParseNode* in_node);
};

} // namespace SQLEngine
} // namespace Tavro
