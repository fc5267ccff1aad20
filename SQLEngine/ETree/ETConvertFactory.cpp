#include "SQLEngine/ETree/ETConvertFactory.h"

#include "SQLEngine/ETree/ETRelationalExpr.h"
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
    return MakeNewRelationalConvertNode(std::vector<Support::SqlTypeMetadata*>{in_type}, std::move(in_operand),
                                        in_warningListener);
}

Support::AutoPtr<ETRelationalExpr> ETConvertFactory::MakeNewRelationalConvertNode(
    const std::vector<Support::SqlTypeMetadata*>&, Support::AutoPtr<ETRelationalExpr> in_operand,
    Support::IWarningListener*)
{
    // The operand goes with its holder as the refusal leaves.
    static_cast<void>(in_operand);
    SETHROW(SE_ERR_OPT_FEAT_NOT_IMPL);
}

} // namespace SQLEngine
} // namespace Tavro
