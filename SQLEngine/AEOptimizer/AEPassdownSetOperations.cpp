#include "SQLEngine/AEOptimizer/AEPassdownSetOperations.h"

#include "SQLEngine/AEOptimizer/AEOptimizerUtils.h"
#include "SQLEngine/AETree/Relational/AESetOperation.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/DSIExtOperationHandlerFactory.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SharedPtr;

namespace {

const char* const SET_OPERATIONS_SOURCE_PATH = "AEOptimizer/AEPassdownSetOperations";

template <class Node, class Handler>
AutoPtr<AERelationalExpr> PassdownSetOperation(Node* in_node, AutoPtr<Handler> in_handler)
{
    TAVRO_ASSERT(in_node && in_node->GetLeftOperand() && in_node->GetRightOperand());
    if ((AE_NT_RX_TABLE != in_node->GetLeftOperand()->GetNodeType()) ||
        (AE_NT_RX_TABLE != in_node->GetRightOperand()->GetNodeType()))
    {
        SETHROW_LOGIC_ERROR_IN(SET_OPERATIONS_SOURCE_PATH);
    }
    if (in_handler.IsNull())
    {
        return AutoPtr<AERelationalExpr>();
    }
    SharedPtr<DSIExtResultSet> result = in_handler->Passdown(in_node);
    if (result.IsNull())
    {
        return AutoPtr<AERelationalExpr>();
    }
    return AutoPtr<AERelationalExpr>(new AETable(std::move(result), in_node->GetLeftOperand()->GetAsTable(), SESortInfo()));
}

} // namespace

AEPassdownUnion::AEPassdownUnion(DSIExtOperationHandlerFactory* in_factory) : m_factory(in_factory)
{
    TAVRO_ASSERT(in_factory);
}

AutoPtr<AERelationalExpr> AEPassdownUnion::Passdown(AEUnion* in_node)
{
    return PassdownSetOperation(in_node, m_factory->CreateUnionHandler());
}

AEPassdownExcept::AEPassdownExcept(DSIExtOperationHandlerFactory* in_factory) : m_factory(in_factory)
{
    TAVRO_ASSERT(in_factory);
}

AutoPtr<AERelationalExpr> AEPassdownExcept::Passdown(AEExcept* in_node)
{
    return PassdownSetOperation(in_node, m_factory->CreateExceptHandler());
}

AEPassdownIntersect::AEPassdownIntersect(DSIExtOperationHandlerFactory* in_factory) : m_factory(in_factory)
{
    TAVRO_ASSERT(in_factory);
}

AutoPtr<AERelationalExpr> AEPassdownIntersect::Passdown(AEIntersect* in_node)
{
    return PassdownSetOperation(in_node, m_factory->CreateIntersectHandler());
}

} // namespace SQLEngine
} // namespace Tavro
