#pragma once

#include "Support/CriticalSection.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace Tavro {
namespace DSI {

class DSIXmlMessageReader;

// A complete stored text (vendor, component and code prefixes, placeholders
// still in it) with its native error code.
typedef std::pair<Support::tavro_wstring, int32_t> DSIMessageEntry;
// Message key (exact comparison) to entry.
typedef std::map<Support::tavro_wstring, DSIMessageEntry> DSIKeyMessageMap;
// Component id to the messages of that component.
typedef std::map<int32_t, DSIKeyMessageMap> DSIComponentMessageMap;
// Locale to the messages of that locale.
typedef std::map<std::string, DSIComponentMessageMap> DSILocaleMessageMap;

// Every message text read so far, per locale, component and key. Shared by all
// threads: every read and write takes the cache's own lock, which is always
// taken after the message manager's.
class DSIMessageCache
{
public:
    enum LookupResult : int32_t
    {
        FOUND = 0,
        NOT_IN_FILE = 1,
        NO_FILE = 2
    };

    DSIMessageCache() = default;
    DSIMessageCache(const DSIMessageCache&) = delete;
    DSIMessageCache& operator=(const DSIMessageCache&) = delete;

    // True on a hit.
    bool GetErrorMessage(const std::string& in_locale, const Support::tavro_wstring& in_key, int32_t in_componentId,
                         Support::tavro_wstring& out_message, int32_t& out_nativeErrorCode);

    bool GetErrorMessageNoLock(const std::string& in_locale, const Support::tavro_wstring& in_key,
                               int32_t in_componentId, Support::tavro_wstring& out_message,
                               int32_t& out_nativeErrorCode) const;

    // A miss reads on in the reader's file, storing every message it passes.
    LookupResult GetErrorMessage(DSIXmlMessageReader& in_reader, const std::string& in_locale,
                                 const Support::tavro_wstring& in_key, int32_t in_componentId,
                                 const Support::tavro_wstring* in_vendorPrefix, Support::tavro_wstring& out_message,
                                 int32_t& out_nativeErrorCode);

    void Clear();

private:
    DSILocaleMessageMap m_messages;
    Support::CriticalSection m_criticalSection;
};

} // namespace DSI
} // namespace Tavro
