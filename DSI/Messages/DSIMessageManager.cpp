/*
 * Answers message lookups: a key, component ID and locale give a text and a native error code.
 * GetErrorMessage tries the cache first; on a miss FindMessage maps the component to a file name,
 * picks or creates that file's reader for the locale and lets the cache read from it. A search
 * that fails comes back as a text from OnError with DSI_INVALID_ERRORCODE rather than as an
 * exception. m_criticalSection guards the readers, the component map and the vendor prefix;
 * methods that hold it call others that take it again, so it must be re-entrant.
 */
#include "DSI/DSIMessageManager.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIException.h"
#include "DSI/DSILocaleUtilities.h"
#include "DSI/IDriver.h"
#include "MessageLog.h"
#include "Support/CriticalSectionLock.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/IMessageSource.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"
#include "Support/TavroSettingReader.h"

namespace Tavro {
namespace DSI {

using Support::CriticalSectionLock;
using Support::tavro_wstring;

// Base names without directory, locale or extension; DSIXmlMessageReader::GetCandidatePaths adds
// those. They also serve as the keys of each locale's reader map.
const tavro_wstring ODBC_MESSAGES(L"ODBCMessages");
const tavro_wstring SQLENGINE_MESSAGES(L"SQLEngineMessages");
const tavro_wstring CSCOMMON_MESSAGES(L"CSCommonMessages");
const tavro_wstring SERVER_MESSAGES(L"ServerMessages");
const tavro_wstring OLEDB_MESSAGES(L"OLEDBMessages");

namespace {

const char* const CLASS_NAME = "DSIMessageManager";
const char* const DEFAULT_LOCALE = "en-US";

bool IsSDKComponent(int32_t in_componentId)
{
    return ((in_componentId >= 1) && (in_componentId <= 7)) || (11 == in_componentId);
}

// "['a', 'b']"; "[]" for none.
tavro_wstring FormatMessageParameters(const std::vector<tavro_wstring>* in_parameters)
{
    tavro_wstring text(L"[");
    if (in_parameters)
    {
        for (size_t i = 0; i < in_parameters->size(); ++i)
        {
            if (i > 0)
            {
                text += tavro_wstring(L", ");
            }
            text += tavro_wstring(L"'") + (*in_parameters)[i] + tavro_wstring(L"'");
        }
    }
    return text + tavro_wstring(L"]");
}

// Set while this thread turns a failed lookup's exception into text. That
// text comes through the message source, so a failure that repeats on every
// lookup (an unreadable configuration file) would otherwise recurse without
// end; the inner failure takes the exception's own text instead.
thread_local bool t_isDescribingFailure = false;

// Works on the exception being handled, so it must be called from a catch block.
tavro_wstring DescribeCurrentException(const std::string& in_locale)
{
    if (t_isDescribingFailure)
    {
        return Support::ErrorException::GetCurrentExceptionMessage();
    }
    // The destructor resets the flag also when the message source throws; otherwise this thread
    // would get the plain exception text from then on.
    struct Guard
    {
        Guard() { t_isDescribingFailure = true; }
        ~Guard() { t_isDescribingFailure = false; }
    } guard;
    IDriver* driver = DSIDriverSingleton::GetDSIDriver();
    Support::SharedPtr<Support::IMessageSource> source = driver ? driver->GetMessageSource() : nullptr;
    return Support::ErrorException::GetCurrentExceptionMessage(source.Get(), in_locale);
}

} // namespace

// No lock is needed here, as no other thread can have the object yet. The prefix starts empty; a
// vendor name arrives later through SetVendorName.
DSIMessageManager::DSIMessageManager(bool in_useVendorName)
    : m_useVendorName(in_useVendorName), m_isInvalidationRequested(false)
{
    // Several components may share a file, as the first three do; the component ID then keeps
    // their texts apart in the cache. IDs listed here cannot be registered again, because
    // RegisterMessages refuses an ID that is present.
    m_componentsToFileMap = {
        {Support::ODBC_ERROR, ODBC_MESSAGES},
        {Support::DSI_ERROR, ODBC_MESSAGES},
        {Support::SUPPORT_ERROR, ODBC_MESSAGES},
        {Support::SQL_ENGINE_ERROR, SQLENGINE_MESSAGES},
        {5, CSCOMMON_MESSAGES},
        {7, SERVER_MESSAGES},
        {11, OLEDB_MESSAGES},
    };
    m_vendorName = tavro_wstring(L"");
    InitializeSDKMessages(DEFAULT_LOCALE);
}

DSIMessageManager::~DSIMessageManager() = default;

void DSIMessageManager::GetErrorMessage(const std::string& in_locale, const tavro_wstring& in_key,
                                        int32_t in_componentId, tavro_wstring& out_message,
                                        int32_t& out_nativeErrorCode, const std::vector<tavro_wstring>* in_parameters)
{
    // Done before the cache is asked, so that malformed locales share the entries of the fallback
    // locale instead of filling the cache under names of their own.
    const std::string locale = DSILocaleUtilities::ToMessageLocale(in_locale);
    // A pending invalidation must be applied before the lookup, or a text from the old message
    // path could still be returned.
    InvalidateIfRequested();
    if (m_cache.GetErrorMessage(locale, in_key, in_componentId, out_message, out_nativeErrorCode))
    {
        return;
    }
    try
    {
        FindMessage(locale, in_key, in_componentId, out_message, out_nativeErrorCode, in_parameters);
    }
    catch (...)
    {
        // FindMessage's lock is released by now. Describing the failure can call the driver's
        // message source and so come back into this class; the lock is taken again only
        // afterwards, for OnError's read of m_vendorName.
        const tavro_wstring reason = DescribeCurrentException(locale);
        DSI_MESSAGE_LOG(LOG_ERROR, LogError, CLASS_NAME, "GetErrorMessage",
                        "Exception caught - in_locale='%s' in_messageID='%s' in_messageParameters=%s "
                        "in_sourceComponentID=%d : %s",
                        locale.c_str(), in_key.GetAsUTF8().c_str(),
                        FormatMessageParameters(in_parameters).GetAsUTF8().c_str(), in_componentId,
                        reason.GetAsUTF8().c_str());
        CriticalSectionLock lock(m_criticalSection);
        OnError(in_key, in_parameters, in_componentId, reason, out_message, out_nativeErrorCode);
    }
}

// Handles a cache miss under the manager's lock, so misses are resolved one at a time. Failures it
// detects itself go to OnError; exceptions pass on to GetErrorMessage, which turns them into a
// text.
void DSIMessageManager::FindMessage(const std::string& in_locale, const tavro_wstring& in_key, int32_t in_componentId,
                                    tavro_wstring& out_message, int32_t& out_nativeErrorCode,
                                    const std::vector<tavro_wstring>* in_parameters)
{
    CriticalSectionLock lock(m_criticalSection);
    // Reading the message directory may load the configuration and so ask for
    // an invalidation: that is done here, before a reader or the cache is in
    // use.
    Support::TavroSettingReader::GetErrorMessagesPath(std::string());
    InvalidateIfRequested();
    const auto fileEntry = m_componentsToFileMap.find(in_componentId);
    if (m_componentsToFileMap.end() == fileEntry)
    {
        OnError(in_key, in_parameters, in_componentId,
                tavro_wstring(L"Invalid source component ID: ") +
                    Support::NumberConverter::ConvertInt32ToWString(in_componentId),
                out_message, out_nativeErrorCode);
        return;
    }
    // A locale gets its SDK readers at its first miss since the last invalidation.
    // m_initializedLocales has to record this, since GetReaders adds an empty map for any new
    // locale it is asked about.
    if (0 == m_initializedLocales.count(in_locale))
    {
        InitializeSDKMessages(in_locale);
    }
    // InvalidateCache destroys these readers, so it must not run between here and the last use of
    // the reader below; this is why the pending request was handled first.
    ReaderMap& readers = GetReaders(in_locale);
    auto readerEntry = readers.find(fileEntry->second);
    if (readers.end() == readerEntry)
    {
        if (IsSDKComponent(in_componentId))
        {
            // The framework's own components answer from its own files only;
            // another locale falls back on the default locale's texts.
            if ((DEFAULT_LOCALE != in_locale) &&
                m_cache.GetErrorMessage(DEFAULT_LOCALE, in_key, in_componentId, out_message, out_nativeErrorCode))
            {
                return;
            }
            OnError(in_key, in_parameters, in_componentId,
                    tavro_wstring(L"No message found for the given MessageID/Component combination."), out_message,
                    out_nativeErrorCode);
            return;
        }
        // Files added through RegisterMessages get their reader at first use. It stays in the map
        // because it remembers how far its file has been read.
        readers.TakeOwnership(fileEntry->second, new DSIXmlMessageReader(fileEntry->second, in_locale));
        readerEntry = readers.find(fileEntry->second);
    }
    DSIXmlMessageReader& reader = *readerEntry->second;
    // The prefix is joined to the texts as they are read, so cached messages already carry it;
    // null means that none is added.
    const DSIMessageCache::LookupResult result =
        m_cache.GetErrorMessage(reader, in_locale, in_key, in_componentId, m_useVendorName ? &m_vendorName : nullptr,
                                out_message, out_nativeErrorCode);
    if (DSIMessageCache::NO_FILE == result)
    {
        // Names the two disk paths that were tried, quoted and joined by " or ", so that the
        // reader of the message can see where a file is expected.
        const std::vector<tavro_wstring> paths = reader.GetCandidatePaths(true);
        OnError(in_key, in_parameters, in_componentId,
                tavro_wstring(L"Could not open error message files - Check that ") +
                    tavro_wstring::Join(paths.begin(), paths.end(), tavro_wstring(L" or ")) +
                    tavro_wstring(L" exists and are accessible."),
                out_message, out_nativeErrorCode);
    }
    else if (DSIMessageCache::NOT_IN_FILE == result)
    {
        OnError(in_key, in_parameters, in_componentId,
                tavro_wstring(L"Message not found in file ") + reader.GetActualPath(), out_message,
                out_nativeErrorCode);
    }
}

// Builds the answer for a failed lookup and stores nothing in the cache, so the next request for
// the key searches again. For key K, component 5 and no parameters the text ends in "for key 'K'
// and component ID 5: " and the reason; parameters a and b put "with message parameters ['a',
// 'b']" after the key. The caller must hold m_criticalSection, since m_vendorName is read here.
void DSIMessageManager::OnError(const tavro_wstring& in_key, const std::vector<tavro_wstring>* in_parameters,
                                int32_t in_componentId, const tavro_wstring& in_reason, tavro_wstring& out_message,
                                int32_t& out_nativeErrorCode)
{
    tavro_wstring text = m_useVendorName ? m_vendorName : tavro_wstring(L"");
    text += tavro_wstring(L"[DSI] An error occurred while attempting to retrieve the error message for key '");
    text += in_key;
    if (in_parameters)
    {
        text += tavro_wstring(L"' with message parameters ") + FormatMessageParameters(in_parameters) +
                tavro_wstring(L" and component ID ");
    }
    else
    {
        text += tavro_wstring(L"' and component ID ");
    }
    text += Support::NumberConverter::ConvertInt32ToWString(in_componentId) + tavro_wstring(L": ") + in_reason;
    out_message = text;
    out_nativeErrorCode = DSI_INVALID_ERRORCODE;
}

// Binds component IDs to a message file, which is not opened until a lookup needs it. A wrong file
// name therefore shows up at the first lookup and not here.
void DSIMessageManager::RegisterMessages(const tavro_wstring& in_fileName, const std::vector<int32_t>& in_componentIds)
{
    TAVRO_ASSERT(!in_fileName.IsEmpty());
    CriticalSectionLock lock(m_criticalSection);
    for (const int32_t componentId : in_componentIds)
    {
        // emplace leaves an existing entry alone, so an ID that is taken throws even when the file
        // name is the same. The exception names the ID, the new file and the file already bound.
        // IDs earlier in the list stay registered.
        const auto inserted = m_componentsToFileMap.emplace(componentId, in_fileName);
        if (!inserted.second)
        {
            TAVROTHROW(
                DSIException(Support::DIAG_GENERAL_ERROR, tavro_wstring(L"DuplicateComponentErr"),
                             std::vector<tavro_wstring>{Support::NumberConverter::ConvertInt32ToWString(componentId),
                                                        in_fileName, inserted.first->second}));
        }
    }
}

void DSIMessageManager::SetVendorName(const tavro_wstring& in_vendorName)
{
    const tavro_wstring prefix = tavro_wstring(L"[") + in_vendorName + tavro_wstring(L"]");
    CriticalSectionLock lock(m_criticalSection);
    // A name X is kept as "[X]". Setting the same name again returns here and keeps the cache, so
    // no file has to be read anew.
    if (prefix == m_vendorName)
    {
        return;
    }
    m_vendorName = prefix;
    if (m_useVendorName)
    {
        // Cached texts carry the old prefix.
        InvalidateCache();
    }
}

// The first test takes no lock, which keeps lookups without a pending request cheap. The exchange
// under the lock lets just one of several waiting threads do the clearing. Resetting the flag
// before the clearing keeps a request that arrives meanwhile pending for the next call.
void DSIMessageManager::InvalidateIfRequested()
{
    if (m_isInvalidationRequested.load(std::memory_order_acquire))
    {
        CriticalSectionLock lock(m_criticalSection);
        if (m_isInvalidationRequested.exchange(false))
        {
            InvalidateCache();
        }
    }
}

// Texts and readers must go together: a reader that has finished its file reads nothing more, and
// a paused one would go on after the messages just dropped. New readers start from the beginning
// and search for their file again, which is how a changed message path takes effect.
void DSIMessageManager::InvalidateCache()
{
    CriticalSectionLock lock(m_criticalSection);
    m_cache.Clear();
    m_readers.clear();
    m_initializedLocales.clear();
    InitializeSDKMessages(DEFAULT_LOCALE);
}

// Creates the readers without opening a file; DSIXmlMessageReader does that at its first lookup.
// Apart from the constructor, callers hold m_criticalSection.
void DSIMessageManager::InitializeSDKMessages(const std::string& in_locale)
{
    ReaderMap& readers = GetReaders(in_locale);
    for (const tavro_wstring* fileName :
         {&ODBC_MESSAGES, &SQLENGINE_MESSAGES, &CSCOMMON_MESSAGES, &SERVER_MESSAGES, &OLEDB_MESSAGES})
    {
        readers.TakeOwnership(*fileName, new DSIXmlMessageReader(*fileName, in_locale));
    }
    m_initializedLocales.insert(in_locale);
}

DSIMessageManager::ReaderMap& DSIMessageManager::GetReaders(const std::string& in_locale)
{
    return m_readers[in_locale];
}

} // namespace DSI
} // namespace Tavro
