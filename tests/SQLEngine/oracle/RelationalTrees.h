// The small execution trees the relational tests and benchmarks build over
// a relation's columns: a comparison of a column with a literal, and a
// projection of some columns.
#pragma once

#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/SEFunctionNames.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tavro {
namespace SQLEngine {
class AEValueList;
class DSIExtFunctorFactory;
} // namespace SQLEngine
} // namespace Tavro

namespace FerrowTest {

// column <comparison> literal over the relation's current row, as the
// comparison factory builds it for the SQL type (the literal's text
// unquoted).
Tavro::Support::AutoPtr<Tavro::SQLEngine::ETBooleanExpr>
CompareColumn(Tavro::SQLEngine::ETRelationalExpr* in_relation, uint16_t in_column, int16_t in_sqlType,
              Tavro::SQLEngine::SEComparisonType in_comparison, const std::string& in_literal,
              Tavro::SQLEngine::DSIExtFunctorFactory& in_functors);

// left column <comparison> right column over the current rows of the two
// relations (a join condition), as the comparison factory builds it for the
// SQL type of both.
Tavro::Support::AutoPtr<Tavro::SQLEngine::ETBooleanExpr>
CompareColumns(Tavro::SQLEngine::ETRelationalExpr* in_left, uint16_t in_leftColumn,
               Tavro::SQLEngine::ETRelationalExpr* in_right, uint16_t in_rightColumn, int16_t in_sqlType,
               Tavro::SQLEngine::SEComparisonType in_comparison, Tavro::SQLEngine::DSIExtFunctorFactory& in_functors);

// A projection over the input of the listed columns of in_rowsOf (a
// relation at or below the input), described by as many literals appended
// to io_described, which must outlive the projection.
Tavro::Support::AutoPtr<Tavro::SQLEngine::ETRelationalExpr>
ProjectColumns(Tavro::Support::AutoPtr<Tavro::SQLEngine::ETRelationalExpr> in_input,
               Tavro::SQLEngine::ETRelationalExpr* in_rowsOf, const std::vector<uint16_t>& in_columns,
               Tavro::SQLEngine::AEValueList& io_described);

} // namespace FerrowTest
