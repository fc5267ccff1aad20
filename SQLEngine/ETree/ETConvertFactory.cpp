/*
 * Creates the execution-tree nodes that convert a value or a relation to other types, and returns
 * them as pointers to their base class. The operand's smart pointer is moved into the new node, so
 * the caller must not use its own afterwards. The types and the warning listener are passed on as
 * plain pointers.
 */
#include "SQLEngine/ETree/ETConvertFactory.h"

#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Relational/ETRelationalConvert.h"
#include "SQLEngine/ETree/Value/ETConvert.h"
#include "SQLEngine/SESqlEngineException.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

Support::SharedPtr<ETValueExpr> ETConvertFactory::MakeNewConvertNode(Support::SqlTypeMetadata* in_type,
                                                                     Support::SharedPtr<ETValueExpr> in_operand,
                                                                     Support::IWarningListener* in_warningListener)
{
    return Support::SharedPtr<ETValueExpr>(new ETConvert(in_type, std::move(in_operand), in_warningListener));
}

Support::AutoPtr<ETRelationalExpr> ETConvertFactory::MakeNewRelationalConvertNode(
    Support::SqlTypeMetadata* in_type, Support::AutoPtr<ETRelationalExpr> in_operand,
    Support::IWarningListener* in_warningListener)
{
    // A list of one type selects the overload below, which leaves a single place where relational
    // convert nodes are built.
    return MakeNewRelationalConvertNode(std::vector<Support::SqlTypeMetadata*>{in_type}, std::move(in_operand),
                                        in_warningListener);
}

Support::AutoPtr<ETRelationalExpr> ETConvertFactory::MakeNewRelationalConvertNode(
    const std::vector<Support::SqlTypeMetadata*>& in_types, Support::AutoPtr<ETRelationalExpr> in_operand,
    Support::IWarningListener* in_warningListener)
{
    return Support::AutoPtr<ETRelationalExpr>(
        new ETRelationalConvert(in_types, std::move(in_operand), in_warningListener));
}

} // namespace SQLEngine
} // namespace Tavro
