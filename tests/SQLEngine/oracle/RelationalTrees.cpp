/*
 * Builds comparisons and projections directly from execution tree nodes, with no SQL text to
 * parse. The columns are reached through ETColumnRef nodes on relations passed as plain pointers,
 * which these functions do not take over. Both comparison functions get their type metadata from
 * the SqlTypeMetadataFactory singleton, which must be installed before they are called.
 */
#include "RelationalTrees.h"

#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtFunctorFactory.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/ETree/Relational/ETProject.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Value/ETLiteralFactory.h"
#include "SQLEngine/Parser/PSTypes.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <utility>

namespace FerrowTest {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;

AutoPtr<ETBooleanExpr> CompareColumn(ETRelationalExpr* in_relation, uint16_t in_column, int16_t in_sqlType,
                                     SEComparisonType in_comparison, const std::string& in_literal,
                                     DSIExtFunctorFactory& in_functors)
{
    // One metadata object types both the literal and the comparison. No conversion is added around
    // the column, so its data must already be of in_sqlType.
    AutoPtr<Tavro::Support::SqlTypeMetadata> type =
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
            ->CreateNewSqlTypeMetadata(in_sqlType);
    // A default description that says nothing about the real column; the type comes from the
    // metadata above.
    const Tavro::DSI::DSIColumnMetadata column;
    SharedPtr<ETValueExpr> value(new ETColumnRef(in_relation, in_column, false));
    SharedPtr<ETValueExpr> literal(
        ETLiteralFactory::MakeNewLiteral(Tavro::Support::tavro_wstring(in_literal), type.Get()).Get());
    return ETComparisonFactory::MakeNewComparison(in_comparison, type.Get(), column, value, literal, &in_functors,
                                                  false);
}

AutoPtr<ETBooleanExpr> CompareColumns(ETRelationalExpr* in_left, uint16_t in_leftColumn, ETRelationalExpr* in_right,
                                      uint16_t in_rightColumn, int16_t in_sqlType, SEComparisonType in_comparison,
                                      DSIExtFunctorFactory& in_functors)
{
    AutoPtr<Tavro::Support::SqlTypeMetadata> type =
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
            ->CreateNewSqlTypeMetadata(in_sqlType);
    const Tavro::DSI::DSIColumnMetadata column;
    // The left column is passed first, which matters for ordering comparisons. Neither side is
    // converted, so both columns must hold in_sqlType.
    return ETComparisonFactory::MakeNewComparison(in_comparison, type.Get(), column,
                                                  SharedPtr<ETValueExpr>(new ETColumnRef(in_left, in_leftColumn, false)),
                                                  SharedPtr<ETValueExpr>(new ETColumnRef(in_right, in_rightColumn, false)),
                                                  &in_functors, false);
}

// The output follows in_columns, which may reorder or repeat: {2, 0, 2} gives three columns, the
// first and last both read from column 2.
AutoPtr<ETRelationalExpr> ProjectColumns(AutoPtr<ETRelationalExpr> in_input, ETRelationalExpr* in_rowsOf,
                                         const std::vector<uint16_t>& in_columns, AEValueList& io_described)
{
    AutoPtr<ETValueList> list(new ETValueList());
    for (const uint16_t column : in_columns)
    {
        list->AppendNode(SharedPtr<ETValueExpr>(new ETColumnRef(in_rowsOf, column, false)));
        // One literal per column keeps io_described in step with the list. As this only appends,
        // the caller should pass an empty list for the two counts to match. The projected values
        // come from the column references, not from 'x'.
        io_described.AddNode(SharedPtr<AEValueExpr>(
            new AELiteral(PS_LT_CHAR_STR, Tavro::Support::tavro_wstring("'x'"), false, true)));
    }
    // Only the ownership of the input moves, not the relation itself, so the references to
    // in_rowsOf stay valid. A caller projecting the input itself must take its pointer before
    // handing it over.
    return AutoPtr<ETRelationalExpr>(new ETProject(std::move(in_input), std::move(list), &io_described));
}

} // namespace FerrowTest
