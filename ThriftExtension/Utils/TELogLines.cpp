/*
 * Traces a function entry, with or without a log, before the base class logs it.
 */
#include "TELogLines.h"

#include "Tools/trace.h"

namespace Tavro {
namespace ThriftExtension {

void TELogLines::Entrance()
{
    TAVRO_TRACE(4, "%s::%s: Entering function", m_class, m_function);
    DSLogLines::Entrance();
}

} // namespace ThriftExtension
} // namespace Tavro
