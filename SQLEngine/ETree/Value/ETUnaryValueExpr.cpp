#include "SQLEngine/ETree/ETUnaryValueExpr.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETUnaryValueExpr::ETUnaryValueExpr(Support::SharedPtr<ETValueExpr> in_operand) : ETUnaryExprT(std::move(in_operand))
{
}

void ETUnaryValueExpr::Close()
{
    m_operand->Close();
}

bool ETUnaryValueExpr::IsOpen()
{
    return m_operand->IsOpen();
}

void ETUnaryValueExpr::Reset()
{
    m_operand->Reset();
}

void ETUnaryValueExpr::Open()
{
    m_operand->Open();
}

} // namespace SQLEngine
} // namespace Tavro
