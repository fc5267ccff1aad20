#include "SQLEngine/Materializer/ETComparisonMaterializer.h"

#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtFunctorFactory.h"
#include "SQLEngine/DSIExtQueryExecutor.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/ETree/Boolean/ETInSQPredicate.h"
#include "SQLEngine/ETree/Boolean/ETInVLPredicate.h"
#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/Materializer/ETValueSetMaterializer.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "Materializer/ETComparisonMaterializer";

// The one value of a row value; a row value of other than one value is
// refused before anything is built.
AEValueExpr* SingleValue(AEValueList* in_list)
{
    TAVRO_ASSERT(in_list);
    if (1 != in_list->GetChildCount())
    {
        SETHROW(SE_ERR_ROW_CONSTRUCTOR_NOT_SUPPORTED);
    }
    return in_list->GetChild(0);
}

// Whether the subquery's rows stay the same while the predicate is open:
// nothing of an enclosing query reaches them.
bool HasSteadyRows(AERelationalExpr& in_subquery)
{
    return (AE_NT_RX_TABLE == in_subquery.GetNodeType()) ||
           ((AE_NT_RX_SUBQUERY == in_subquery.GetNodeType()) && !in_subquery.GetAsSubQuery()->IsCorrelated());
}

} // namespace

ETComparisonMaterializer::ETComparisonMaterializer(ETMaterializer* in_materializer) : m_materializer(in_materializer)
{
    if (nullptr == in_materializer)
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
}

Support::SharedPtr<ETValueExpr> ETComparisonMaterializer::DoMaterialize(AEValueExpr* in_node)
{
    return m_materializer->MaterializeValueExpr(in_node);
}

Support::AutoPtr<ETRelationalExpr> ETComparisonMaterializer::DoMaterialize(AERelationalExpr* in_node)
{
    TAVRO_ASSERT(in_node);
    Support::AutoPtr<ETMaterializer> fresh = m_materializer->GetExecutorContext()->GetExecutor()->CreateMaterializer();
    // The scopes go back to the statement's materializer however the
    // subquery ends.
    struct ContextLoan
    {
        ETMaterializer* m_owner;
        ETMaterializer* m_borrower;
        ~ContextLoan() { m_owner->TakeMaterializerContext(m_borrower); }
    };
    fresh->TakeMaterializerContext(m_materializer);
    const ContextLoan loan{m_materializer, fresh.Get()};
    Support::AutoPtr<ETRelationalExpr> relation = fresh->MaterializeRelationalExpr(in_node, nullptr);
    return relation;
}

Support::AutoPtr<ETBooleanExpr> ETComparisonMaterializer::Materialize(AEComparison* in_node)
{
    TAVRO_ASSERT(in_node);
    AEValueExpr* leftValue = SingleValue(in_node->GetLeftOperand());
    AEValueExpr* rightValue = SingleValue(in_node->GetRightOperand());
    Support::SharedPtr<ETValueExpr> left = DoMaterialize(leftValue);
    Support::SharedPtr<ETValueExpr> right = DoMaterialize(rightValue);
    Support::SqlTypeMetadata* type = in_node->GetMetadata();
    DSIExtExecutorContext* context = m_materializer->GetExecutorContext();
    ETMaterializerUtils::AddConversionNode(leftValue, type, left, context->GetWarningListener(), false);
    ETMaterializerUtils::AddConversionNode(rightValue, type, right, context->GetWarningListener(), false);
    return ETComparisonFactory::MakeNewComparison(in_node->GetComparisonOp(), type, *in_node->GetColumnMetadata(),
                                                  std::move(left), std::move(right),
                                                  m_materializer->GetFunctorFactory(),
                                                  context->GetDataEngineContext()->IsEmptyStringNull());
}

Support::AutoPtr<ETBooleanExpr> ETComparisonMaterializer::Materialize(AEInPredicate* in_node)
{
    TAVRO_ASSERT(in_node);
    AEValueExpr* leftValue = SingleValue(in_node->GetLeftOperand());
    Support::SqlTypeMetadata* type = in_node->GetMetadata();
    const DSI::DSIColumnMetadata& column = *in_node->GetColumnMetadata();
    DSIExtExecutorContext* context = m_materializer->GetExecutorContext();
    Support::IWarningListener* listener = context->GetWarningListener();
    const bool isEmptyStringNull = context->GetDataEngineContext()->IsEmptyStringNull();
    Support::SharedPtr<ETValueExpr> left = DoMaterialize(leftValue);
    ETMaterializerUtils::AddConversionNode(leftValue, type, left, listener, false);

    AENode* right = in_node->GetRightOperand();
    switch (right->GetNodeType())
    {
    case AE_NT_RX_SUBQUERY:
    case AE_NT_RX_TABLE:
    {
        AERelationalExpr* subquery = right->GetAsRelationalExpr();
        Support::AutoPtr<ETRelationalExpr> relation = DoMaterialize(subquery);
        ETMaterializerUtils::AddConversionNode(type, subquery, relation, listener);
        Support::AutoPtr<ETBooleanExpr> predicate = ETComparisonFactory::MakeNewInPredicate(
            type, column, std::move(left), std::move(relation), m_materializer->GetFunctorFactory(), isEmptyStringNull);
        if (HasSteadyRows(*subquery) && (ET_NT_BX_INSQ == predicate->GetNodeType()))
        {
            Support::AutoPtr<Support::IHasher> hasher = ETValueSetMaterializer(m_materializer).HasherFor(type, column);
            if (!hasher.IsNull())
            {
                static_cast<ETInSQPredicate*>(predicate.Get())
                    ->UseValueSet(std::move(hasher), Support::SharedPtr<ETValueExpr>(), false);
            }
        }
        return predicate;
    }
    case AE_NT_VALUELIST:
        break;
    default:
        AETHROW_INVALID_AET();
    }

    IFunctorFactory* functors = m_materializer->GetFunctorFactory();
    Support::AutoPtr<DSIExtBinaryBooleanFunctor> functor;
    if (nullptr != functors)
    {
        functor = functors->CreateComparisonFunctor(SE_COMP_EQ, type, column);
    }
    if (functor.IsNull())
    {
        return ETMaterializerUtils::ChainOrComparisons(m_materializer, right, std::move(left), type, column);
    }
    AEValueList* items = static_cast<AEValueList*>(right);
    Support::AutoPtr<ETValueList> values(new ETValueList());
    for (size_t index = 0; index < items->GetChildCount(); ++index)
    {
        AEValueExpr* item = items->GetChild(index);
        Support::SharedPtr<ETValueExpr> value = DoMaterialize(item);
        ETMaterializerUtils::AddConversionNode(item, type, value, listener, false);
        values->AppendNode(std::move(value));
    }
    return Support::AutoPtr<ETBooleanExpr>(
        new ETInVLPredicate(type, std::move(left), std::move(values), std::move(functor)));
}

Support::AutoPtr<ETBooleanExpr> ETComparisonMaterializer::Materialize(AEQuantifiedComparison* in_node)
{
    TAVRO_ASSERT(in_node);
    AEValueExpr* leftValue = SingleValue(in_node->GetLeftOperand());
    AERelationalExpr* subquery = in_node->GetRightOperand();
    Support::SharedPtr<ETValueExpr> left = DoMaterialize(leftValue);
    Support::AutoPtr<ETRelationalExpr> relation = DoMaterialize(subquery);
    Support::SqlTypeMetadata* type = in_node->GetMetadata();
    TAVRO_ASSERT(type);
    DSIExtExecutorContext* context = m_materializer->GetExecutorContext();
    ETMaterializerUtils::AddConversionNode(leftValue, type, left, context->GetWarningListener(), false);
    ETMaterializerUtils::AddConversionNode(type, subquery, relation, context->GetWarningListener());
    return ETComparisonFactory::MakeNewQuantifiedComparison(
        in_node->GetQuantifierType(), in_node->GetComparisonOp(), type, *in_node->GetColumnMetadata(),
        std::move(left), std::move(relation), context->GetDataEngineContext()->IsEmptyStringNull());
}

} // namespace SQLEngine
} // namespace Tavro
