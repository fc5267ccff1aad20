/*
 * Names the three argument slots that the base owns and fills, adding no storage for nodes or
 * requests, so derived functions fetch through the base and read here.
 */
#pragma once

#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnArgumentsT.h"

namespace Tavro {
namespace SQLEngine {

// The holder of a three-argument function, with its arguments by name.
template <class T1, class T2, class T3>
class ETTernaryFnT : public ETScalarFnArgumentsT<T1, T2, T3>
{
protected:
    // The list is moved into the base and must hold three items; in_arguments is empty afterwards,
    // so the initializers below read the base's members.
    ETTernaryFnT(std::vector<Support::SqlTypeMetadata*>& in_metadata, Support::AutoPtr<ETValueList> in_arguments)
        : ETScalarFnArgumentsT<T1, T2, T3>(in_metadata, std::move(in_arguments)),
          m_firstArgument(this->m_argumentNodes[0]),
          m_secondArgument(this->m_argumentNodes[1]),
          m_thirdArgument(this->m_argumentNodes[2]),
          m_firstData(this->m_argumentData[0]),
          m_secondData(this->m_argumentData[1]),
          m_thirdData(this->m_argumentData[2]),
          m_firstValue(std::get<0>(this->m_argumentValues)),
          m_secondValue(std::get<1>(this->m_argumentValues)),
          m_thirdValue(std::get<2>(this->m_argumentValues))
    {
    }

    ETValueExpr* const& m_firstArgument;
    ETValueExpr* const& m_secondArgument;
    ETValueExpr* const& m_thirdArgument;
    // The same request FetchArguments fills, so its holder's NULL flag describes the latest fetch.
    ETDataRequest& m_firstData;
    ETDataRequest& m_secondData;
    ETDataRequest& m_thirdData;
    // Meaningful after FetchArguments has returned true for the row; before that it may still show
    // an earlier row's value.
    T1* const m_firstValue;
    T2* const m_secondValue;
    T3* const m_thirdValue;
};

} // namespace SQLEngine
} // namespace Tavro
