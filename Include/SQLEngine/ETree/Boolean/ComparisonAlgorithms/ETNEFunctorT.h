#pragma once

#include "SQLEngine/ETree/Boolean/ComparisonAlgorithms/ETTypedFunctorBaseT.h"

namespace Tavro {
namespace SQLEngine {

// Left differs from right (see ETUnequalValues). Integers compare in their own width and signedness, value classes
// through their own operator. Called only when neither side is NULL.
template <class T>
class ETNEFunctorT : public ETTypedFunctorBaseT<T>
{
public:
    ETNEFunctorT(ETDataRequest& in_leftData, ETDataRequest& in_rightData)
        : ETTypedFunctorBaseT<T>(in_leftData, in_rightData)
    {
    }

    bool operator()() const { return ETUnequalValues(*this->m_leftBuffer, *this->m_rightBuffer); }
};

} // namespace SQLEngine
} // namespace Tavro
