#include "SQLEngine/ETree/Boolean/ETBinaryBooleanExpr.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETBinaryBooleanExpr::ETBinaryBooleanExpr(Support::AutoPtr<ETBooleanExpr> in_left,
                                         Support::AutoPtr<ETBooleanExpr> in_right)
    : ETBinaryExprT(std::move(in_left), std::move(in_right))
{
}

void ETBinaryBooleanExpr::Close()
{
    m_leftOperand->Close();
    m_rightOperand->Close();
}

bool ETBinaryBooleanExpr::IsOpen()
{
    return m_leftOperand->IsOpen() && m_rightOperand->IsOpen();
}

void ETBinaryBooleanExpr::Reset()
{
    m_leftOperand->Reset();
    m_rightOperand->Reset();
}

void ETBinaryBooleanExpr::Open()
{
    m_leftOperand->Open();
    m_rightOperand->Open();
}

} // namespace SQLEngine
} // namespace Tavro
