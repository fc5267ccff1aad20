#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace DSI {
class DSIResultSetColumns;
} // namespace DSI
namespace SQLEngine {

class AEQueryScope;

// Builds a native query ({native 'text' [PASSING (...)] [COLUMNS (...)]}):
// the text is handed to the driver unchanged, with the PASSING values, their
// types and names; the declared columns, when there are any, are the node's
// columns, else the driver's native result set describes them.
class AENativeRelationExprBuilder : public AEBuilderBaseT<AERelationalExpr>
{
public:
    // The scope is the new child scope the relational builder made.
    explicit AENativeRelationExprBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AENativeRelationExprBuilder() override;

protected:
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

    // A node of another shape (not three children, a first child that is no
    // literal, a column list of another kind or empty) is an invalid parse
    // tree; a declared column name met twice raises SE_ERR_NON_UNIQUE_COL_REF,
    // a parameter the driver leaves untyped SE_ERR_INVALID_SQL_TYPE_SPECIFIED.
    void BuildNativeQuery(PSNonTerminalParseNode* in_node);

private:
    // The declared columns, each name compared under the case rule of its
    // own quoting with the names before it.
    void BuildDeclaredColumns(PSParseNode* in_definitions, DSI::DSIResultSetColumns& io_columns);

    Support::SharedPtr<AEQueryScope> m_queryScope;
};

} // namespace SQLEngine
} // namespace Tavro
