#include "SQLEngine/ETree/ETConvertFactory.h"

#include "SQLEngine/ETree/Value/ETConvert.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

Support::SharedPtr<ETValueExpr> ETConvertFactory::MakeNewConvertNode(Support::SqlTypeMetadata* in_type,
                                                                     Support::SharedPtr<ETValueExpr> in_operand,
                                                                     Support::IWarningListener* in_warningListener)
{
    return Support::SharedPtr<ETValueExpr>(new ETConvert(in_type, std::move(in_operand), in_warningListener));
}

} // namespace SQLEngine
} // namespace Tavro
