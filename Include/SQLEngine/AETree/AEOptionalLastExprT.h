#pragma once

#include "SQLEngine/AETree/AEFixedArityExprT.h"

namespace Tavro {
namespace SQLEngine {

// A node whose operands before the last are required, as in the fixed-arity
// templates, and whose last operand is optional: while it is absent the node
// has one child less, and asking for it raises as for any index beyond the
// count.
template <class KindBase, class... Holders>
class AEOptionalLastExprT : public AEFixedArityExprT<KindBase, Holders...>
{
    using Storage = AEFixedArityExprT<KindBase, Holders...>;
    static constexpr size_t LAST = Storage::ARITY - 1;

public:
    size_t GetChildCount() const override { return HasLastOperand() ? Storage::ARITY : LAST; }

    AENode* GetChild(size_t in_index) override
    {
        CheckIndex(in_index);
        return Storage::GetChild(in_index);
    }

    const AENode* GetChild(size_t in_index) const override
    {
        CheckIndex(in_index);
        return Storage::GetChild(in_index);
    }

    void GetDirectDependencies(std::vector<AENode*>& out_dependencies) override
    {
        for (size_t index = 0; index < GetChildCount(); ++index)
        {
            out_dependencies.push_back(GetChild(index));
        }
    }

protected:
    explicit AEOptionalLastExprT(Holders... in_operands)
        : Storage(typename Storage::LastOptional(), std::move(in_operands)...)
    {
    }
    AEOptionalLastExprT(const AEOptionalLastExprT&) = default;

    bool HasLastOperand() const { return !this->template Slot<LAST>().IsNull(); }

private:
    void CheckIndex(size_t in_index) const
    {
        if (in_index >= GetChildCount())
        {
            SETHROW_INVALID_ARG_IN("../../../Include/SQLEngine/AETree/AEOptionalLastExprT");
        }
    }
};

} // namespace SQLEngine
} // namespace Tavro
