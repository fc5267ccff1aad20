#pragma once

#include "SQLEngine/ETree/ETBinaryExprT.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

// A value node over two shared operands, the left passed on first.
class ETBinaryValueExpr
    : public ETBinaryExprT<ETValueExpr, ETValueExpr, ETValueExpr, Support::SharedPtr, Support::SharedPtr>
{
public:
    void Close() override;
    // False without asking the right operand when the left is not open.
    bool IsOpen() override;
    void Reset() override;
    void Open() override;

protected:
    ETBinaryValueExpr(Support::SharedPtr<ETValueExpr> in_left, Support::SharedPtr<ETValueExpr> in_right);
};

} // namespace SQLEngine
} // namespace Tavro
