/*
 * Wraps one non-null boolean expression offered for push-down and starts it out as not pushed
 * down.
 */
#include "SQLEngine/Materializer/ETPushDownFilter.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

ETPushDownFilter::ETPushDownFilter(AEBooleanExpr* in_filter) : m_filter(in_filter), m_isPushedDown(false)
{
    if (nullptr == in_filter)
    {
        SETHROW_INVALID_ARG();
    }
}

} // namespace SQLEngine
} // namespace Tavro
