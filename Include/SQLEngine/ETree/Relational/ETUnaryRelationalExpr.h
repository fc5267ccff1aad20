#pragma once

#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/ETUnaryExprT.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <utility>

namespace Tavro {
namespace SQLEngine {

// A relation over one owned relation whose rows it passes on row for row:
// bookmarks and data-needed answers are the operand's.
class ETUnaryRelationalExpr : public ETUnaryExprT<ETRelationalExpr, ETRelationalExpr, Support::AutoPtr<ETRelationalExpr>>
{
public:
    bool GetDataNeeded(uint16_t in_column) override { return m_operand->GetDataNeeded(in_column); }
    uint32_t GetBookmarkSize() override { return m_operand->GetBookmarkSize(); }
    void GetBookmark(unsigned char* out_bookmark) override { m_operand->GetBookmark(out_bookmark); }
    bool GotoBookmark(const unsigned char* in_bookmark) override { return m_operand->GotoBookmark(in_bookmark); }

protected:
    // A null operand raises the invalid-argument error.
    explicit ETUnaryRelationalExpr(Support::AutoPtr<ETRelationalExpr> in_operand)
        : ETUnaryExprT(std::move(in_operand))
    {
    }
};

} // namespace SQLEngine
} // namespace Tavro
