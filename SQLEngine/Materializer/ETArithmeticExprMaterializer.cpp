#include "SQLEngine/Materializer/ETArithmeticExprMaterializer.h"

#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "SQLEngine/ETree/Value/ETArithmeticExprFactory.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "Materializer/ETArithmeticExprMaterializer";

// The type an operand is brought to: the result's, except that a standard
// exact-numeric result takes the operand's own precision and scale.
Support::AutoPtr<Support::SqlTypeMetadata> TargetFor(const Support::SqlTypeMetadata& in_result,
                                                     const Support::SqlTypeMetadata& in_operand)
{
    Support::AutoPtr<Support::SqlTypeMetadata> target = in_result.Clone();
    if ((0 == in_result.GetUserDataType()) && in_result.IsExactNumericType())
    {
        target->SetPrecision(in_operand.GetPrecision());
        target->SetScale(in_operand.GetScale());
    }
    return target;
}

} // namespace

ETArithmeticExprMaterializer::ETArithmeticExprMaterializer(ETMaterializer* in_materializer)
    : m_materializer(in_materializer)
{
    if (nullptr == in_materializer)
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
}

Support::SharedPtr<ETValueExpr> ETArithmeticExprMaterializer::Materialize(AEBinaryValueExpr* in_node,
                                                                          SEArithmeticExprType in_operator)
{
    if (nullptr == in_node)
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    AEValueExpr* leftValue = in_node->GetLeftOperand();
    AEValueExpr* rightValue = in_node->GetRightOperand();
    Support::SharedPtr<ETValueExpr> left = m_materializer->MaterializeValueExpr(leftValue);
    Support::SharedPtr<ETValueExpr> right = m_materializer->MaterializeValueExpr(rightValue);
    Support::SqlTypeMetadata* result = in_node->GetMetadata();
    Support::SqlTypeMetadata* leftType = leftValue->GetMetadata();
    Support::SqlTypeMetadata* rightType = rightValue->GetMetadata();
    if (!in_node->IsConvertOperands())
    {
        return ETArithmeticExprFactory::MakeNewBinaryExpr(in_operator, result, leftType, std::move(left), rightType,
                                                          std::move(right), m_materializer->GetFunctorFactory());
    }
    Support::AutoPtr<Support::SqlTypeMetadata> leftTarget = TargetFor(*result, *leftType);
    Support::AutoPtr<Support::SqlTypeMetadata> rightTarget = TargetFor(*result, *rightType);
    Support::IWarningListener* listener = m_materializer->GetExecutorContext()->GetWarningListener();
    ETMaterializerUtils::AddConversionNode(leftValue, leftTarget.Get(), left, listener, false);
    ETMaterializerUtils::AddConversionNode(rightValue, rightTarget.Get(), right, listener, false);
    return ETArithmeticExprFactory::MakeNewBinaryExpr(in_operator, result, leftTarget.Get(), std::move(left),
                                                      rightTarget.Get(), std::move(right),
                                                      m_materializer->GetFunctorFactory());
}

Support::SharedPtr<ETValueExpr> ETArithmeticExprMaterializer::Materialize(AENegate* in_node)
{
    if (nullptr == in_node)
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    AEValueExpr* operandValue = in_node->GetOperand();
    Support::SharedPtr<ETValueExpr> operand = m_materializer->MaterializeValueExpr(operandValue);
    Support::SqlTypeMetadata* type = in_node->GetMetadata();
    ETMaterializerUtils::AddConversionNode(operandValue, type, operand,
                                           m_materializer->GetExecutorContext()->GetWarningListener(), false);
    return ETArithmeticExprFactory::MakeNewUnaryExpr(type, std::move(operand), m_materializer->GetFunctorFactory());
}

} // namespace SQLEngine
} // namespace Tavro
