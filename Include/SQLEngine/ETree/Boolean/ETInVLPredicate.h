#pragma once

#include "SQLEngine/DSIExtFunctorFactory.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETBinaryExprT.h"
#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

// value IN (v1, v2, ...) through the driver's equality functor, built only
// when the driver supplies one (otherwise the list becomes OR-chained
// comparisons). A NULL on either side makes that element UNKNOWN without
// asking the functor; every element is retrieved until one matches.
class ETInVLPredicate
    : public ETBinaryExprT<ETBooleanExpr, ETValueExpr, ETValueList, Support::SharedPtr, Support::AutoPtr>
{
public:
    // The functor, when there is one, is given both requests. Null operand,
    // list or type raise the invalid-argument error.
    ETInVLPredicate(Support::SqlTypeMetadata* in_type, Support::SharedPtr<ETValueExpr> in_left,
                    Support::AutoPtr<ETValueList> in_list, Support::AutoPtr<DSIExtBinaryBooleanFunctor> in_functor);
    ~ETInVLPredicate() override;

    ET_DECLARE_NODE_OPERATIONS();
    void Close() override;
    // The operand's answer alone.
    bool IsOpen() override;
    void Reset() override;
    void Open() override;
    // The functor must exist (an internal assertion) once a pair is compared.
    ETBoolean Evaluate() override;

private:
    ETDataRequest m_leftData;
    ETDataRequest m_rightData;
    Support::AutoPtr<DSIExtBinaryBooleanFunctor> m_functor;
};

} // namespace SQLEngine
} // namespace Tavro
