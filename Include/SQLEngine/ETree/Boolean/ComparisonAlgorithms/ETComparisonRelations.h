#pragma once

#include "SQLEngine/ETree/Boolean/ComparisonAlgorithms/ETCharFunctorT.h"
#include "SQLEngine/ETree/Boolean/ComparisonAlgorithms/ETEQFunctorT.h"
#include "SQLEngine/ETree/Boolean/ComparisonAlgorithms/ETGEFunctorT.h"
#include "SQLEngine/ETree/Boolean/ComparisonAlgorithms/ETGTFunctorT.h"
#include "SQLEngine/ETree/Boolean/ComparisonAlgorithms/ETLEFunctorT.h"
#include "SQLEngine/ETree/Boolean/ComparisonAlgorithms/ETLTFunctorT.h"
#include "SQLEngine/ETree/Boolean/ComparisonAlgorithms/ETNEFunctorT.h"
#include "SQLEngine/SEFunctionNames.h"

namespace Tavro {
namespace SQLEngine {

// The six relations, each naming its typed functor (over a value type) and
// its character functor (over the empty-string-as-NULL choice), so that a
// builder chooses the relation once and the value type once.
#define ET_COMPARISON_RELATIONS(X) \
    X(SE_COMP_EQ, EQ)              \
    X(SE_COMP_NE, NE)              \
    X(SE_COMP_GT, GT)              \
    X(SE_COMP_GE, GE)              \
    X(SE_COMP_LT, LT)              \
    X(SE_COMP_LE, LE)

#define ET_DEFINE_RELATION(comparisonType, name) \
    struct ETRelation##name                      \
    {                                            \
        template <class T>                       \
        using Typed = ET##name##FunctorT<T>;     \
        template <bool B>                        \
        using Char = ET##name##CharFunctorT<B>;  \
    };
ET_COMPARISON_RELATIONS(ET_DEFINE_RELATION)
#undef ET_DEFINE_RELATION

// Calls in_maker.template Make<Relation>() for the relation of the
// comparison type and answers true; false for a value outside 0 to 5.
template <class Maker>
bool ETDispatchOnComparisonType(SEComparisonType in_comparisonType, Maker& in_maker)
{
    switch (in_comparisonType)
    {
#define ET_DISPATCH_RELATION(comparisonType, name)  \
    case comparisonType:                            \
        in_maker.template Make<ETRelation##name>(); \
        return true;
        ET_COMPARISON_RELATIONS(ET_DISPATCH_RELATION)
#undef ET_DISPATCH_RELATION
    }
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
