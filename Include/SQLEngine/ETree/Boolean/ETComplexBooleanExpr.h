#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETBinaryExprT.h"
#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/ETMoveRequest.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

// A value operand (child 0, shared) against the first column of an owned
// subquery (child 1): the base of IN and of the quantified comparisons. One
// request per side, made once for the comparison type.
class ETComplexBooleanExpr
    : public ETBinaryExprT<ETBooleanExpr, ETValueExpr, ETRelationalExpr, Support::SharedPtr, Support::AutoPtr>
{
public:
    ~ETComplexBooleanExpr() override;

    void Close() override;
    // The subquery is asked only when the operand is open.
    bool IsOpen() override;
    void Reset() override;
    // The subquery without a row limit.
    void Open() override;

protected:
    // Null operand, subquery or type raise the invalid-argument error.
    ETComplexBooleanExpr(Support::SqlTypeMetadata* in_type, Support::SharedPtr<ETValueExpr> in_left,
                         Support::AutoPtr<ETRelationalExpr> in_subquery);

    // Before every evaluation: neither value NULL, both of length 0.
    void ResetCache();
    // Column 0 of the subquery's current row into the right request, whose
    // holder is cleared first (flag and length, so that a row that writes no
    // bytes does not show the previous row's).
    void FillRightData();
    // The same two for holders of fixed-size values, whose length never
    // changes: only the NULL flags are cleared.
    void ResetFixedSizeCache()
    {
        m_leftData.GetSqlData()->SetNull(false);
        m_rightData.GetSqlData()->SetNull(false);
    }
    void FillFixedSizeRightData()
    {
        m_rightData.GetSqlData()->SetNull(false);
        m_rightOperand->RetrieveData(0, m_rightData);
    }

    // Row after row of the subquery (each step told to its listeners), the
    // first column into the right request, then in_rowTest: Decisive at the
    // first row that gives it (no further row is read); else UNKNOWN when
    // some row gave UNKNOWN, else in_exhausted.
    template <ETBoolean Decisive, bool IsFixedSize, class RowTest>
    ETBoolean ScanRows(const ETMoveRequest& in_next, ETBoolean in_exhausted, const RowTest& in_rowTest)
    {
        bool isUnknownSeen = false;
        while (m_rightOperand->Move(in_next))
        {
            if (IsFixedSize)
            {
                FillFixedSizeRightData();
            }
            else
            {
                FillRightData();
            }
            const ETBoolean rowResult = in_rowTest();
            if (Decisive == rowResult)
            {
                return Decisive;
            }
            isUnknownSeen = isUnknownSeen || (ET_UNKNOWN == rowResult);
        }
        return isUnknownSeen ? ET_UNKNOWN : in_exhausted;
    }

    ETDataRequest m_leftData;
    ETDataRequest m_rightData;
};

} // namespace SQLEngine
} // namespace Tavro
