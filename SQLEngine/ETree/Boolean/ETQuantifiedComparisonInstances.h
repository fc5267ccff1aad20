// The quantified comparison nodes over every value type and relation, and
// the character ones over both empty-string choices: declared here, made
// once in the instance translation units (ANY and ALL apart, so that no one
// unit compiles all 312 classes), and so not compiled by the factory.
#pragma once

#include "SQLEngine/ETree/Boolean/ComparisonAlgorithms/ETComparisonRelations.h"
#include "SQLEngine/ETree/Boolean/ETCharQuantifiedComparisonT.h"
#include "SQLEngine/ETree/Boolean/ETQuantifiedComparisonT.h"
#include "SQLEngine/ETree/ETValueTypeList.h"

// The six nodes of one quantifier's template over one value type; prefix
// is extern for the declarations and empty for the definitions.
#define ET_QUANTIFIED_INSTANCES(prefix, node, type)                                                \
    prefix template class ::Tavro::SQLEngine::node<::Tavro::SQLEngine::ETRelationEQ::Typed<type>>; \
    prefix template class ::Tavro::SQLEngine::node<::Tavro::SQLEngine::ETRelationNE::Typed<type>>; \
    prefix template class ::Tavro::SQLEngine::node<::Tavro::SQLEngine::ETRelationGT::Typed<type>>; \
    prefix template class ::Tavro::SQLEngine::node<::Tavro::SQLEngine::ETRelationGE::Typed<type>>; \
    prefix template class ::Tavro::SQLEngine::node<::Tavro::SQLEngine::ETRelationLT::Typed<type>>; \
    prefix template class ::Tavro::SQLEngine::node<::Tavro::SQLEngine::ETRelationLE::Typed<type>>;

// The same for a character template and one empty-string choice.
#define ET_CHAR_QUANTIFIED_INSTANCES(prefix, node, flag)                                          \
    prefix template class ::Tavro::SQLEngine::node<::Tavro::SQLEngine::ETRelationEQ::Char<flag>>; \
    prefix template class ::Tavro::SQLEngine::node<::Tavro::SQLEngine::ETRelationNE::Char<flag>>; \
    prefix template class ::Tavro::SQLEngine::node<::Tavro::SQLEngine::ETRelationGT::Char<flag>>; \
    prefix template class ::Tavro::SQLEngine::node<::Tavro::SQLEngine::ETRelationGE::Char<flag>>; \
    prefix template class ::Tavro::SQLEngine::node<::Tavro::SQLEngine::ETRelationLT::Char<flag>>; \
    prefix template class ::Tavro::SQLEngine::node<::Tavro::SQLEngine::ETRelationLE::Char<flag>>;

#define ET_DECLARE_ALL_INSTANCES(type, codes) ET_QUANTIFIED_INSTANCES(extern, ETAllQuantifiedComparisonT, type)
#define ET_DECLARE_ANY_INSTANCES(type, codes) ET_QUANTIFIED_INSTANCES(extern, ETAnyQuantifiedComparisonT, type)
ET_VALUE_TYPES(ET_DECLARE_ALL_INSTANCES)
ET_VALUE_TYPES(ET_DECLARE_ANY_INSTANCES)
#undef ET_DECLARE_ANY_INSTANCES
#undef ET_DECLARE_ALL_INSTANCES
ET_CHAR_QUANTIFIED_INSTANCES(extern, ETAllCharQuantifiedComparisonT, false)
ET_CHAR_QUANTIFIED_INSTANCES(extern, ETAllCharQuantifiedComparisonT, true)
ET_CHAR_QUANTIFIED_INSTANCES(extern, ETAnyCharQuantifiedComparisonT, false)
ET_CHAR_QUANTIFIED_INSTANCES(extern, ETAnyCharQuantifiedComparisonT, true)

#define ET_DEFINE_ALL_INSTANCES(type, codes) ET_QUANTIFIED_INSTANCES(, ETAllQuantifiedComparisonT, type)
#define ET_DEFINE_ANY_INSTANCES(type, codes) ET_QUANTIFIED_INSTANCES(, ETAnyQuantifiedComparisonT, type)
