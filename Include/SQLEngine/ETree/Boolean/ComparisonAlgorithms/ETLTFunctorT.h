#pragma once

#include "SQLEngine/ETree/Boolean/ComparisonAlgorithms/ETTypedFunctorBaseT.h"

namespace Tavro {
namespace SQLEngine {

// Left before right; a NaN on either side gives false. Integers compare in their own width and signedness, value classes
// through their own operator. Called only when neither side is NULL.
template <class T>
class ETLTFunctorT : public ETTypedFunctorBaseT<T>
{
public:
    ETLTFunctorT(ETDataRequest& in_leftData, ETDataRequest& in_rightData)
        : ETTypedFunctorBaseT<T>(in_leftData, in_rightData)
    {
    }

    bool operator()() const { return *this->m_leftBuffer < *this->m_rightBuffer; }
};

} // namespace SQLEngine
} // namespace Tavro
