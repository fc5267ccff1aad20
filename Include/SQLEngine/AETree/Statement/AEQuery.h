#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEQueryOperation.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"

namespace Tavro {
namespace DSI {
class DSIResultSetColumns;
} // namespace DSI

namespace SQLEngine {

// A statement that answers a result: it holds the query operation at the top
// of the query's relational tree (child 0).
class AEQuery : public AEUnaryExprT<AEStatement, AEQueryOperation>
{
public:
    explicit AEQuery(Support::AutoPtr<AEQueryOperation> in_operation) : AEUnaryExprT(std::move(in_operation)) {}
    AEQuery(const AEQuery&) = default;

    void AcceptVisitor(AENodeVisitor& in_visitor) override;
    // The copy is validated: its column references are re-pointed to its
    // own relations, and a tree that cannot be so repaired is refused.
    Support::AutoPtr<AENode> Clone() const override;
    AENodeType GetNodeType() const override;
    Support::tavro_wstring GetLogString() const override;
    void Validate() override;

    AE_STATEMENT_DOWNCAST_TO_SELF(AEQuery, GetAsQuery)
    const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

    // A new list of the result columns at every call, owned by the caller;
    // the tree must outlive it.
    Support::AutoPtr<DSI::DSIResultSetColumns> CreateResultSetColumns() const;
};

} // namespace SQLEngine
} // namespace Tavro
