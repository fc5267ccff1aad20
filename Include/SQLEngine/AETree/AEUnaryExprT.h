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
    Operand* GetOperand() const { return this->template Slot<0>().Get(); }
    Holder TakeOperand() { return this->template TakeSlot<0>("TakeOperand"); }
    void SetOperand(Holder in_operand) { this->template SetSlot<0>(std::move(in_operand), "SetOperand"); }

protected:
    explicit AEUnaryExprT(Holder in_operand) : Storage(std::move(in_operand)) {}
    AEUnaryExprT(const AEUnaryExprT&) = default;
};

} // namespace SQLEngine
} // namespace Tavro
