/*
 * Holds message texts and native error codes by locale, component ID and key, and fills itself
 * from a DSIXmlMessageReader on a miss. The reader writes straight into m_messages, so the lock is
 * held for the whole read and lookups from other threads wait until it ends.
 */
#include "DSI/DSIMessageCache.h"

#include "DSI/DSIXmlMessageReader.h"
#include "Support/CriticalSectionLock.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace DSI {

using Support::CriticalSectionLock;
using Support::tavro_wstring;

bool DSIMessageCache::GetErrorMessage(const std::string& in_locale, const tavro_wstring& in_key, int32_t in_componentId,
                                      tavro_wstring& out_message, int32_t& out_nativeErrorCode)
{
    CriticalSectionLock lock(m_criticalSection);
    return GetErrorMessageNoLock(in_locale, in_key, in_componentId, out_message, out_nativeErrorCode);
}

// Expects the caller to hold m_criticalSection. Searches with find, so a miss adds no empty maps,
// and then leaves both out parameters untouched.
bool DSIMessageCache::GetErrorMessageNoLock(const std::string& in_locale, const tavro_wstring& in_key,
                                            int32_t in_componentId, tavro_wstring& out_message,
                                            int32_t& out_nativeErrorCode) const
{
    const auto locale = m_messages.find(in_locale);
    if (m_messages.end() == locale)
    {
        return false;
    }
    const auto component = locale->second.find(in_componentId);
    if (locale->second.end() == component)
    {
        return false;
    }
    const auto message = component->second.find(in_key);
    if (component->second.end() == message)
    {
        return false;
    }
    out_message = message->second.first;
    out_nativeErrorCode = message->second.second;
    return true;
}

DSIMessageCache::LookupResult DSIMessageCache::GetErrorMessage(DSIXmlMessageReader& in_reader,
                                                               const std::string& in_locale,
                                                               const tavro_wstring& in_key, int32_t in_componentId,
                                                               const tavro_wstring* in_vendorPrefix,
                                                               tavro_wstring& out_message, int32_t& out_nativeErrorCode)
{
    CriticalSectionLock lock(m_criticalSection);
    // Another thread may have stored the message since the caller's first try, and the reader does
    // not go back to a message it has passed.
    if (GetErrorMessageNoLock(in_locale, in_key, in_componentId, out_message, out_nativeErrorCode))
    {
        return FOUND;
    }
    bool found = false;
    if (!in_reader.GetErrorMessage(in_key, in_componentId, in_vendorPrefix, m_messages, found))
    {
        return NO_FILE;
    }
    if (!found)
    {
        return NOT_IN_FILE;
    }
    // The reader stores under its own locale, so in_locale must be the locale it was built with;
    // otherwise this lookup misses and ends in tavro_abort.
    const bool stored = GetErrorMessageNoLock(in_locale, in_key, in_componentId, out_message, out_nativeErrorCode);
    if (!stored)
    {
        Support::tavro_abort(__func__, __FILE__, __LINE__, "Should never happen.");
    }
    return FOUND;
}

// Readers keep their place in the file, so they must be dropped together with the texts, as
// DSIMessageManager::InvalidateCache does.
void DSIMessageCache::Clear()
{
    CriticalSectionLock lock(m_criticalSection);
    m_messages.clear();
}

} // namespace DSI
} // namespace Tavro
