#include "SQLEngine/ETree/ETBinaryValueExpr.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETBinaryValueExpr::ETBinaryValueExpr(Support::SharedPtr<ETValueExpr> in_left, Support::SharedPtr<ETValueExpr> in_right)
    : ETBinaryExprT(std::move(in_left), std::move(in_right))
{
}

void ETBinaryValueExpr::Close()
{
    m_leftOperand->Close();
    m_rightOperand->Close();
}

bool ETBinaryValueExpr::IsOpen()
{
    return m_leftOperand->IsOpen() && m_rightOperand->IsOpen();
}

void ETBinaryValueExpr::Reset()
{
    m_leftOperand->Reset();
    m_rightOperand->Reset();
}

void ETBinaryValueExpr::Open()
{
    m_leftOperand->Open();
    m_rightOperand->Open();
}

} // namespace SQLEngine
} // namespace Tavro
