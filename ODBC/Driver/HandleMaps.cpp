#include "ODBC/HandleMaps.h"

namespace Tavro {
namespace ODBC {

Impl::HandleMapStorage Impl::s_handleMapStorage;

HandleMapSet& HandleMapSet::Make()
{
    // Placement into the static storage, so that Get() reads it at a fixed
    // address; never destroyed.
    static HandleMapSet* const made = ::new (static_cast<void*>(Impl::s_handleMapStorage.m_bytes)) HandleMapSet();
    return *made;
}

void HandleMapSet::ForgetEveryObject()
{
    m_statementMap.ForgetEveryObject();
    m_connectionMap.ForgetEveryObject();
    m_environmentMap.ForgetEveryObject();
    m_implDescriptorMap.ForgetEveryObject();
    m_appDescriptorMap.ForgetEveryObject();
}

namespace {

// Made while the library loads, before any call can look a handle up.
[[maybe_unused]] HandleMapSet& s_madeAtLoad = HandleMapSet::Make();

} // namespace

} // namespace ODBC
} // namespace Tavro
