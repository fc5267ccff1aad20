/*
 * Gives value expressions their default behaviour: Reset() and Update() do nothing, MarkCell()
 * returns false, and each GetAs method throws. A node that really is of the requested kind has to
 * override its GetAs methods, so callers should know the kind before they ask.
 */
#include "SQLEngine/ETree/ETValueExpr.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

bool ETValueExpr::IsValueExpr() const
{
    return true;
}

void ETValueExpr::Reset() {}

bool ETValueExpr::MarkCell()
{
    return false;
}

void ETValueExpr::Update() {}

ETParameter* ETValueExpr::GetAsParameter()
{
    SETHROW_INVALID_OPR("GetAsParameter");
}

const ETParameter* ETValueExpr::GetAsParameter() const
{
    SETHROW_INVALID_OPR("GetAsParameter");
}

ETColumnRef* ETValueExpr::GetAsColumnRef()
{
    SETHROW_INVALID_OPR("GetAsColumnRef");
}

const ETColumnRef* ETValueExpr::GetAsColumnRef() const
{
    SETHROW_INVALID_OPR("GetAsColumnRef");
}

ETNativeValueExpr* ETValueExpr::GetAsNativeValueExpr()
{
    SETHROW_INVALID_OPR("GetAsNativeValueExpr");
}

const ETNativeValueExpr* ETValueExpr::GetAsNativeValueExpr() const
{
    SETHROW_INVALID_OPR("GetAsNativeValueExpr");
}

} // namespace SQLEngine
} // namespace Tavro
