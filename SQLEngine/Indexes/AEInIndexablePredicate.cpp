#include "SQLEngine/Indexes/AEInIndexablePredicate.h"

#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

// The IN predicate's list, checked before the base takes it as parent.
AEValueList& ValueListOf(AEInPredicate* in_in)
{
    AENode* right = (nullptr == in_in) ? nullptr : in_in->GetRightOperand();
    if ((nullptr == right) || (AE_NT_VALUELIST != right->GetNodeType()))
    {
        SETHROW_INVALID_ARG();
    }
    return *right->GetAsValueList();
}

AEInPredicate* Checked(AEInPredicate* in_in)
{
    ValueListOf(in_in);
    return in_in;
}

} // namespace

AEInIndexablePredicate::AEInIndexablePredicate(AEInPredicate* in_in, AERelationalExpr* in_relation, uint16_t in_column)
    : AEIndexablePredicate(INDEXABLE_PRED_IN, Checked(in_in), in_relation, in_column)
{
    AEValueList& list = ValueListOf(in_in);
    m_values.reserve(list.GetChildCount());
    for (size_t index = 0; index < list.GetChildCount(); ++index)
    {
        m_values.push_back(list.GetChild(index));
    }
}

} // namespace SQLEngine
} // namespace Tavro
