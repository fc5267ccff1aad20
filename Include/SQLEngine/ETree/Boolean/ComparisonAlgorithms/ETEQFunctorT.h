#pragma once

#include "SQLEngine/ETree/Boolean/ComparisonAlgorithms/ETTypedFunctorBaseT.h"

namespace Tavro {
namespace SQLEngine {

// Left equals right (see ETEqualValues). Integers compare in their own width and signedness, value classes
// through their own operator. Called only when neither side is NULL.
template <class T>
class ETEQFunctorT : public ETTypedFunctorBaseT<T>
{
public:
    ETEQFunctorT(ETDataRequest& in_leftData, ETDataRequest& in_rightData)
        : ETTypedFunctorBaseT<T>(in_leftData, in_rightData)
    {
    }

    bool operator()() const { return ETEqualValues(*this->m_leftBuffer, *this->m_rightBuffer); }
};

} // namespace SQLEngine
} // namespace Tavro
