// The relational operations of the engine's materializer that do not rest
// on ordering, aggregation or joins.
#include "SQLEngine/Materializer/ETTavroMaterializer.h"

#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Relational/AEDummyTable.h"
#include "SQLEngine/AETree/Relational/AEInsertionTable.h"
#include "SQLEngine/AETree/Relational/AESetOperation.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AETableConstructor.h"
#include "SQLEngine/ETree/Relational/ETDummyTable.h"
#include "SQLEngine/ETree/Relational/ETTableConstructor.h"
#include "SQLEngine/Materializer/ETTableMaterializer.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "Materializer/ETTavroMaterializer";

Support::AutoPtr<ETTableConstructor> NewTableConstructor(const AEQueryOperation& in_node)
{
    return Support::AutoPtr<ETTableConstructor>(
        new ETTableConstructor(Support::AutoPtr<DSI::IColumns>(in_node.CreateResultSetColumns().Detach())));
}

} // namespace

Support::AutoPtr<ETRelationalExpr> ETTavroMaterializer::MaterializeDummyTable(AEDummyTable* in_node,
                                                                              IPushDownContainer*)
{
    TAVRO_ASSERT(in_node);
    return Support::AutoPtr<ETRelationalExpr>(new ETDummyTable());
}

// The engine evaluates neither set operation: the optimizer hands them to
// the data source, or the statement fails here.
Support::AutoPtr<ETRelationalExpr> ETTavroMaterializer::MaterializeExcept(AEExcept* in_node, IPushDownContainer*)
{
    TAVRO_ASSERT(in_node);
    SETHROW_INVALID_OPR_IN("MaterializeExcept", SOURCE_PATH);
}

Support::AutoPtr<ETRelationalExpr> ETTavroMaterializer::MaterializeIntersect(AEIntersect* in_node, IPushDownContainer*)
{
    TAVRO_ASSERT(in_node);
    SETHROW_INVALID_OPR_IN("MaterializeIntersect", SOURCE_PATH);
}

Support::AutoPtr<ETRelationalExpr> ETTavroMaterializer::MaterializeTable(AETable* in_node,
                                                                         IPushDownContainer* in_pushDownContainer)
{
    TAVRO_ASSERT(in_node);
    return ETTableMaterializer(this).Materialize(in_node, in_pushDownContainer);
}

Support::AutoPtr<ETRelationalExpr> ETTavroMaterializer::MaterializeTableConstructor(AETableConstructor* in_node,
                                                                                    IPushDownContainer*)
{
    TAVRO_ASSERT(in_node);
    Support::AutoPtr<ETTableConstructor> result = NewTableConstructor(*in_node);
    result->AddRow(*in_node->GetOperand(), *this);
    in_node->SetMaterializedExpr(result.Get());
    return Support::AutoPtr<ETRelationalExpr>(result.Detach());
}

Support::AutoPtr<ETRelationalExpr> ETTavroMaterializer::MaterializeInsertionTable(AEInsertionTable* in_node,
                                                                                  IPushDownContainer*)
{
    TAVRO_ASSERT(in_node);
    TAVRO_ASSERT((in_node->GetChildCount() >= 1) && (in_node->GetColumnCount() >= 1));
    Support::AutoPtr<ETTableConstructor> result = NewTableConstructor(*in_node);
    for (size_t row = 0; row < in_node->GetChildCount(); ++row)
    {
        AEValueList* values = in_node->GetChild(row)->GetAsValueList();
        TAVRO_ASSERT(values);
        result->AddRow(*values, *this);
    }
    return Support::AutoPtr<ETRelationalExpr>(result.Detach());
}

} // namespace SQLEngine
} // namespace Tavro
