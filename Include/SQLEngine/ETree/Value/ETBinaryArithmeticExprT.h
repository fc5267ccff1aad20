#pragma once

#include "SQLEngine/ETree/Value/ETBinaryArithmeticExpr.h"

#include <type_traits>
#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace Impl {
// Whether a functor binds fixed-size operands only, whose holders need only
// their NULL flags cleared before a fetch.
template <class F, class = void>
struct ETHasFixedSizeOperands : std::false_type
{
};
template <class F>
struct ETHasFixedSizeOperands<F, std::void_t<decltype(F::FIXED_SIZE_OPERANDS)>>
    : std::integral_constant<bool, F::FIXED_SIZE_OPERANDS>
{
};
} // namespace Impl

// A binary arithmetic node over a compiled functor F, which fixes the
// operator and the types: a row costs the two fetches and the functor, and
// allocates nothing. Both operands are always fetched; F applies the NULL
// rule and answers whether more remains.
template <class F>
class ETBinaryArithmeticExprT : public ETBinaryArithmeticExpr
{
public:
    // The operator names the one F computes (it gives the node type and log).
    ETBinaryArithmeticExprT(SEArithmeticExprType in_arithType, Support::SqlTypeMetadata* in_leftMetadata,
                            Support::SharedPtr<ETValueExpr> in_left, Support::SqlTypeMetadata* in_rightMetadata,
                            Support::SharedPtr<ETValueExpr> in_right)
        : ETBinaryArithmeticExpr(in_arithType, in_leftMetadata, std::move(in_left), in_rightMetadata,
                                 std::move(in_right), Support::AutoPtr<DSIExtBinaryValueFunctor>()),
          m_arithFunctor(m_leftRequest, m_rightRequest)
    {
    }

    bool RetrieveData(ETDataRequest& io_data) override
    {
        if constexpr (Impl::ETHasFixedSizeOperands<F>::value)
        {
            ResetFixedSizeCache();
        }
        else
        {
            ResetCache();
        }
        FetchOperands();
        return m_arithFunctor(io_data);
    }

private:
    F m_arithFunctor;
};

} // namespace SQLEngine
} // namespace Tavro
