#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEQueryOperation.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"

namespace Tavro {
namespace SQLEngine {

// A statement that answers a result: it holds the query operation.
class AEQuery : public AEUnaryExprT<AEStatement, AEQueryOperation>
{
public:
    explicit AEQuery(Support::AutoPtr<AEQueryOperation> in_operation) : AEUnaryExprT(std::move(in_operation)) {}
    AEQuery(const AEQuery&) = default;

    AE_DECLARE_NODE_OPERATIONS();
};

} // namespace SQLEngine
} // namespace Tavro
