#pragma once

#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <vector>

namespace Tavro {
namespace Support {
class IWarningListener;
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

class ETRelationalExpr;
class ETValueExpr;

// The one way conversion nodes are made where two types meet. The operand is
// handed over to the new node; when that fails it is let go.
class ETConvertFactory
{
public:
    // A conversion over the operand, which delivers values of in_type; the
    // node converts each into the type of the request it fills, posting
    // conversion warnings to the listener.
    static Support::SharedPtr<ETValueExpr> MakeNewConvertNode(Support::SqlTypeMetadata* in_type,
                                                              Support::SharedPtr<ETValueExpr> in_operand,
                                                              Support::IWarningListener* in_warningListener);

    // The relational conversion of a one-column operand that delivers
    // in_type.
    static Support::AutoPtr<ETRelationalExpr> MakeNewRelationalConvertNode(
        Support::SqlTypeMetadata* in_type, Support::AutoPtr<ETRelationalExpr> in_operand,
        Support::IWarningListener* in_warningListener);
    // The relational conversion of the operand's columns: one entry per
    // column, the type in which the operand delivers it, or null for a
    // column passed through.
    static Support::AutoPtr<ETRelationalExpr> MakeNewRelationalConvertNode(
        const std::vector<Support::SqlTypeMetadata*>& in_types, Support::AutoPtr<ETRelationalExpr> in_operand,
        Support::IWarningListener* in_warningListener);
};

} // namespace SQLEngine
} // namespace Tavro
