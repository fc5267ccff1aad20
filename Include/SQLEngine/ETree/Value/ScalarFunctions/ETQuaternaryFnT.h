/*
 * Gives the four slots of the base's argument arrays and tuple names, so a derived RetrieveData
 * can call FetchArguments and then read each argument without indexing.
 */
#pragma once

#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnArgumentsT.h"

namespace Tavro {
namespace SQLEngine {

// The holder of a four-argument function, with its arguments by name.
template <class T1, class T2, class T3, class T4>
class ETQuaternaryFnT : public ETScalarFnArgumentsT<T1, T2, T3, T4>
{
protected:
    // The base is built first, so its arrays and tuple exist when the members bind to them;
    // `this->` is needed because the base depends on the template parameters.
    ETQuaternaryFnT(std::vector<Support::SqlTypeMetadata*>& in_metadata, Support::AutoPtr<ETValueList> in_arguments)
        : ETScalarFnArgumentsT<T1, T2, T3, T4>(in_metadata, std::move(in_arguments)),
          m_firstArgument(this->m_argumentNodes[0]),
          m_secondArgument(this->m_argumentNodes[1]),
          m_thirdArgument(this->m_argumentNodes[2]),
          m_fourthArgument(this->m_argumentNodes[3]),
          m_firstData(this->m_argumentData[0]),
          m_secondData(this->m_argumentData[1]),
          m_thirdData(this->m_argumentData[2]),
          m_fourthData(this->m_argumentData[3]),
          m_firstValue(std::get<0>(this->m_argumentValues)),
          m_secondValue(std::get<1>(this->m_argumentValues)),
          m_thirdValue(std::get<2>(this->m_argumentValues)),
          m_fourthValue(std::get<3>(this->m_argumentValues))
    {
    }

    // A reference to the base's slot, not a copy of the pointer, so it follows Open and Close and
    // reads null while the node is closed.
    ETValueExpr* const& m_firstArgument;
    ETValueExpr* const& m_secondArgument;
    ETValueExpr* const& m_thirdArgument;
    ETValueExpr* const& m_fourthArgument;
    ETDataRequest& m_firstData;
    ETDataRequest& m_secondData;
    ETDataRequest& m_thirdData;
    ETDataRequest& m_fourthData;
    // Copied once at construction, which holds because fixed-size holders never move their value;
    // for character or binary arguments read the holder through the request instead.
    T1* const m_firstValue;
    T2* const m_secondValue;
    T3* const m_thirdValue;
    T4* const m_fourthValue;
};

} // namespace SQLEngine
} // namespace Tavro
