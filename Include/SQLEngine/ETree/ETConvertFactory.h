#pragma once

#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace Support {
class IWarningListener;
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

class ETValueExpr;

// The one way conversion nodes are made where two types meet.
class ETConvertFactory
{
public:
    // A conversion over the operand, which delivers values of in_type; the
    // node converts each into the type of the request it fills.
    static Support::SharedPtr<ETValueExpr> MakeNewConvertNode(Support::SqlTypeMetadata* in_type,
                                                              Support::SharedPtr<ETValueExpr> in_operand,
                                                              Support::IWarningListener* in_warningListener);
};

} // namespace SQLEngine
} // namespace Tavro
