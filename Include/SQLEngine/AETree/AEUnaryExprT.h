#pragma once

#include "SQLEngine/AETree/AEFixedArityExprT.h"

namespace Tavro {
namespace SQLEngine {

// A node with one operand over its kind base; the holder is AutoPtr (sole
// owner) or SharedPtr (one reference on a shared operand).
template <class KindBase, class Operand, class Holder = Support::AutoPtr<Operand>>
class AEUnaryExprT : public AEFixedArityExprT<KindBase, Holder>
{
    using Storage = AEFixedArityExprT<KindBase, Holder>;

public:
    AE_OPERAND_POSITION(, 0, Operand, Holder)

protected:
    explicit AEUnaryExprT(Holder in_operand) : Storage(std::move(in_operand)) {}
    // Without an operand yet, for a node that sets it itself (SetOperand).
    struct NoOperand
    {
    };
    explicit AEUnaryExprT(NoOperand) : Storage(typename Storage::LastOptional(), Holder()) {}
    AEUnaryExprT(const AEUnaryExprT&) = default;
};

} // namespace SQLEngine
} // namespace Tavro
