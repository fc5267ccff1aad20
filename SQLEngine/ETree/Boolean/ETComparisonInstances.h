// The typed comparison and IN nodes over every value type and relation, and
// the character ones over both empty-string choices: declared here, made
// once in the instance translation units, so that the factory does not
// compile all 182 classes itself.
#pragma once

#include "SQLEngine/ETree/Boolean/ComparisonAlgorithms/ETComparisonRelations.h"
#include "SQLEngine/ETree/Boolean/ETComparisonT.h"
#include "SQLEngine/ETree/Boolean/ETInSQPredicateT.h"
#include "SQLEngine/ETree/ETValueTypeList.h"

// The six comparisons and the IN predicate of one value type; prefix is
// extern for the declarations and empty for the definitions.
#define ET_TYPED_COMPARISON_INSTANCES(prefix, type)                                                  \
    prefix template class ::Tavro::SQLEngine::ETComparisonT<::Tavro::SQLEngine::ETEQFunctorT<type>>; \
    prefix template class ::Tavro::SQLEngine::ETComparisonT<::Tavro::SQLEngine::ETNEFunctorT<type>>; \
    prefix template class ::Tavro::SQLEngine::ETComparisonT<::Tavro::SQLEngine::ETGTFunctorT<type>>; \
    prefix template class ::Tavro::SQLEngine::ETComparisonT<::Tavro::SQLEngine::ETGEFunctorT<type>>; \
    prefix template class ::Tavro::SQLEngine::ETComparisonT<::Tavro::SQLEngine::ETLTFunctorT<type>>; \
    prefix template class ::Tavro::SQLEngine::ETComparisonT<::Tavro::SQLEngine::ETLEFunctorT<type>>; \
    prefix template class ::Tavro::SQLEngine::ETInSQPredicateT<::Tavro::SQLEngine::ETEQFunctorT<type>>;

// The same for the character nodes of one empty-string choice.
#define ET_CHAR_COMPARISON_INSTANCES(prefix, flag)                                                           \
    prefix template class ::Tavro::SQLEngine::ETCharComparisonT<::Tavro::SQLEngine::ETEQCharFunctorT<flag>>; \
    prefix template class ::Tavro::SQLEngine::ETCharComparisonT<::Tavro::SQLEngine::ETNECharFunctorT<flag>>; \
    prefix template class ::Tavro::SQLEngine::ETCharComparisonT<::Tavro::SQLEngine::ETGTCharFunctorT<flag>>; \
    prefix template class ::Tavro::SQLEngine::ETCharComparisonT<::Tavro::SQLEngine::ETGECharFunctorT<flag>>; \
    prefix template class ::Tavro::SQLEngine::ETCharComparisonT<::Tavro::SQLEngine::ETLTCharFunctorT<flag>>; \
    prefix template class ::Tavro::SQLEngine::ETCharComparisonT<::Tavro::SQLEngine::ETLECharFunctorT<flag>>; \
    prefix template class ::Tavro::SQLEngine::ETCharInSQPredicateT<::Tavro::SQLEngine::ETEQCharFunctorT<flag>>;

#define ET_DECLARE_TYPED_COMPARISON_INSTANCES(type, codes) ET_TYPED_COMPARISON_INSTANCES(extern, type)
ET_VALUE_TYPES(ET_DECLARE_TYPED_COMPARISON_INSTANCES)
#undef ET_DECLARE_TYPED_COMPARISON_INSTANCES
ET_CHAR_COMPARISON_INSTANCES(extern, false)
ET_CHAR_COMPARISON_INSTANCES(extern, true)

#define ET_DEFINE_TYPED_COMPARISON_INSTANCES(type, codes) ET_TYPED_COMPARISON_INSTANCES(, type)
