#pragma once

#include "SQLEngine/ETree/ETBinaryExprT.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <utility>

namespace Tavro {
namespace SQLEngine {

// A relation over two owned relations (the joins, UNION ALL).
class ETBinaryRelationalExpr
    : public ETBinaryExprT<ETRelationalExpr, ETRelationalExpr, ETRelationalExpr, Support::AutoPtr, Support::AutoPtr>
{
protected:
    // A null operand raises the invalid-argument error.
    ETBinaryRelationalExpr(Support::AutoPtr<ETRelationalExpr> in_left, Support::AutoPtr<ETRelationalExpr> in_right)
        : ETBinaryExprT(std::move(in_left), std::move(in_right))
    {
    }
};

// A relation over an owned relation (left) and an owned expression list or
// condition (right) that computes or filters its rows (projection,
// aggregation, selection): bookmarks and data-needed answers are the left
// operand's.
template <class Right>
class ETBinaryLeftRelationalExpr
    : public ETBinaryExprT<ETRelationalExpr, ETRelationalExpr, Right, Support::AutoPtr, Support::AutoPtr>
{
    using Base = ETBinaryExprT<ETRelationalExpr, ETRelationalExpr, Right, Support::AutoPtr, Support::AutoPtr>;

public:
    bool GetDataNeeded(uint16_t in_column) override { return this->m_leftOperand->GetDataNeeded(in_column); }
    uint32_t GetBookmarkSize() override { return this->m_leftOperand->GetBookmarkSize(); }
    void GetBookmark(unsigned char* out_bookmark) override { this->m_leftOperand->GetBookmark(out_bookmark); }
    bool GotoBookmark(const unsigned char* in_bookmark) override
    {
        return this->m_leftOperand->GotoBookmark(in_bookmark);
    }

protected:
    // A null operand raises the invalid-argument error.
    ETBinaryLeftRelationalExpr(Support::AutoPtr<ETRelationalExpr> in_left, Support::AutoPtr<Right> in_right)
        : Base(std::move(in_left), std::move(in_right))
    {
    }
};

} // namespace SQLEngine
} // namespace Tavro
