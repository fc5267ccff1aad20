#include "SQLEngine/ETree/Boolean/ETUnaryBooleanExpr.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETUnaryBooleanExpr::ETUnaryBooleanExpr(Support::AutoPtr<ETBooleanExpr> in_operand)
    : ETUnaryExprT(std::move(in_operand))
{
}

void ETUnaryBooleanExpr::Close()
{
    m_operand->Close();
}

bool ETUnaryBooleanExpr::IsOpen()
{
    return m_operand->IsOpen();
}

void ETUnaryBooleanExpr::Reset()
{
    m_operand->Reset();
}

void ETUnaryBooleanExpr::Open()
{
    m_operand->Open();
}

} // namespace SQLEngine
} // namespace Tavro
