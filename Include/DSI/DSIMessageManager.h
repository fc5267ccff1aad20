#pragma once

#include "DSI/DSIMessageCache.h"
#include "DSI/DSIXmlMessageReader.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/tavro_wstring.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Tavro {
namespace DSI {

// The message files of the framework, read for every locale.
extern const Support::tavro_wstring ODBC_MESSAGES;      // "ODBCMessages"
extern const Support::tavro_wstring SQLENGINE_MESSAGES; // "SQLEngineMessages"
extern const Support::tavro_wstring CSCOMMON_MESSAGES;  // "CSCommonMessages"
extern const Support::tavro_wstring SERVER_MESSAGES;    // "ServerMessages"
extern const Support::tavro_wstring OLEDB_MESSAGES;     // "OLEDBMessages"

// Finds the text and native error code of a message key of a component in a
// locale: component ids map to message-file base names, each file has one
// reader per locale, and every text read so far is cached. A lookup never
// fails: what cannot be answered gets an explanatory text with native error
// code -1. Shared by every connection; its recursive lock is always taken
// before the cache's.
class DSIMessageManager
{
public:
    explicit DSIMessageManager(bool in_useVendorName);
    ~DSIMessageManager();

    DSIMessageManager(const DSIMessageManager&) = delete;
    DSIMessageManager& operator=(const DSIMessageManager&) = delete;

    // The parameters, when given, appear only in failure texts. A locale that
    // is not a locale tag (letters and digits in parts joined by "-" or "_")
    // never reaches a file path: the driver's locale answers instead.
    void GetErrorMessage(const std::string& in_locale, const Support::tavro_wstring& in_key, int32_t in_componentId,
                         Support::tavro_wstring& out_message, int32_t& out_nativeErrorCode,
                         const std::vector<Support::tavro_wstring>* in_parameters = nullptr);

    // Raises "DuplicateComponentErr" for an id registered already; the ids
    // before it stay registered.
    void RegisterMessages(const Support::tavro_wstring& in_fileName, const std::vector<int32_t>& in_componentIds);

    // Stored and failure texts then begin with "[" + name + "]" (when the
    // manager uses the vendor name).
    void SetVendorName(const Support::tavro_wstring& in_vendorName);

    // Forgets every text and reader; files are read afresh, from the current
    // message directory. Registrations and the vendor name stay.
    void InvalidateCache();

    // The same at the start of the next lookup. For the settings reader's
    // notification, which arrives holding the reader's lock, possibly on
    // another thread and possibly from inside a lookup that is reading the
    // setting: invalidating at once would take the manager's lock in the
    // opposite order, or delete the reader in use.
    void RequestInvalidation() { m_isInvalidationRequested.store(true, std::memory_order_release); }

private:
    void InvalidateIfRequested();

    typedef Support::AutoValueMap<Support::tavro_wstring, DSIXmlMessageReader> ReaderMap;

    void FindMessage(const std::string& in_locale, const Support::tavro_wstring& in_key, int32_t in_componentId,
                     Support::tavro_wstring& out_message, int32_t& out_nativeErrorCode,
                     const std::vector<Support::tavro_wstring>* in_parameters);

    void OnError(const Support::tavro_wstring& in_key, const std::vector<Support::tavro_wstring>* in_parameters,
                 int32_t in_componentId, const Support::tavro_wstring& in_reason, Support::tavro_wstring& out_message,
                 int32_t& out_nativeErrorCode);

    void InitializeSDKMessages(const std::string& in_locale);
    ReaderMap& GetReaders(const std::string& in_locale);

    std::map<std::string, ReaderMap> m_readers;
    std::map<int32_t, Support::tavro_wstring> m_componentsToFileMap;
    DSIMessageCache m_cache;
    std::set<std::string> m_initializedLocales;
    Support::CriticalSection m_criticalSection;
    Support::tavro_wstring m_vendorName;
    bool m_useVendorName;
    std::atomic<bool> m_isInvalidationRequested;
};

} // namespace DSI
} // namespace Tavro
