#pragma once

#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnArgumentsT.h"

namespace Tavro {
namespace SQLEngine {

// The holder of a one-argument function, with its argument by name.
template <class T>
class ETUnaryFnT : public ETScalarFnArgumentsT<T>
{
protected:
    ETUnaryFnT(std::vector<Support::SqlTypeMetadata*>& in_metadata, Support::AutoPtr<ETValueList> in_arguments)
        : ETScalarFnArgumentsT<T>(in_metadata, std::move(in_arguments)),
          m_argument(this->m_argumentNodes[0]),
          m_data(this->m_argumentData[0]),
          m_value(std::get<0>(this->m_argumentValues))
    {
    }

    ETValueExpr* const& m_argument;
    ETDataRequest& m_data;
    T* const m_value;
};

} // namespace SQLEngine
} // namespace Tavro
