/*
 * Holds what the nodes comparing a value with a subquery share: the left value, the subquery on
 * the right, and one data holder for each, both of the same type. Opening, closing and resetting
 * pass to both operands, and a derived node clears the holders and fills them while it evaluates.
 */
#include "SQLEngine/ETree/Boolean/ETComplexBooleanExpr.h"

#include "ETOperandRequests.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETComplexBooleanExpr::ETComplexBooleanExpr(Support::SqlTypeMetadata* in_type, Support::SharedPtr<ETValueExpr> in_left,
                                           Support::AutoPtr<ETRelationalExpr> in_subquery)
    : ETBinaryExprT(std::move(in_left), std::move(in_subquery)), m_leftData(in_type, true), m_rightData(in_type, true)
{
    PrepareOperandRequests(m_leftData, m_rightData);
}

ETComplexBooleanExpr::~ETComplexBooleanExpr() = default;

void ETComplexBooleanExpr::Close()
{
    m_leftOperand->Close();
    m_rightOperand->Close();
}

bool ETComplexBooleanExpr::IsOpen()
{
    return m_leftOperand->IsOpen() && m_rightOperand->IsOpen();
}

void ETComplexBooleanExpr::Reset()
{
    m_leftOperand->Reset();
    m_rightOperand->Reset();
}

void ETComplexBooleanExpr::Open()
{
    m_leftOperand->Open();
    // Forward only: the rows are read in order, and going through them again takes a Reset().
    m_rightOperand->Open(ETRelationalExpr::Context(DSI::DSI_FORWARD_ONLY, 0, false));
}

void ETComplexBooleanExpr::ResetCache()
{
    ClearOperandHolder(m_leftData);
    ClearOperandHolder(m_rightData);
}

void ETComplexBooleanExpr::FillRightData()
{
    ClearOperandHolder(m_rightData);
    m_rightOperand->RetrieveData(0, m_rightData);
}

} // namespace SQLEngine
} // namespace Tavro
