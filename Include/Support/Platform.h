// The process-wide platform object: the text converters every tavro_wstring
// goes through, the process's locale, the holder of the shared OpenSSL
// wrapper, and answers about the process itself.
#pragma once

#include "Support/CriticalSection.h"
#include "Support/Security/OpenSslWrapper.h"
#include "Support/tavro_wstring.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

namespace Tavro {
namespace Support {

class IODBCStringConverter;
class IWStreamConverterFactory;
class IWStringConverter;
class ODBCStringConverter;
class WideStreamConverterFactory;
class WideStringConverter;

/// Created by the first InitializePlatform and destroyed by the matching last
/// UninitializePlatform. Start-up and shut-down of the driver framework call
/// that pair (and SetLogToStdErr) under the framework's own lock, before any
/// other thread converts text; the object is read-only in between, except for
/// the lazily created ODBC string converter and OpenSSL wrapper.
class Platform
{
public:
    /// How the caller creates the shared OpenSSL wrapper.
    typedef Tavro::Support::OpenSSLWrapperFactory OpenSSLWrapperFactory;

    /// The platform object, null before the first InitializePlatform and after
    /// the last UninitializePlatform.
    static Platform* s_platform;

    /// Counted start-up: the first call creates the object. A verbose call
    /// writes a start-up note to standard error and turns on copying
    /// LogToStdErr messages there. A failing creation leaves no object and a
    /// count of 0, so the next call tries again; the exception propagates.
    static Platform* InitializePlatform(bool in_verbose = false);

    /// Counted shut-down: the call matching the first InitializePlatform
    /// destroys the object. Calling it more often than InitializePlatform is a
    /// programming error and ends the process.
    static void UninitializePlatform();

    /// Whether LogToStdErr copies its messages to standard error.
    static void SetLogToStdErr(bool in_logToStdErr);

    /// A start-up message: traced at level 1 when tracing is on, and written
    /// with a line end to standard error when copying is switched on.
    static void LogToStdErr(const std::string& in_message);

    /// A start-up failure only the user can mend (a setting's value): traced
    /// when tracing is on, and written once per process to standard error
    /// whatever the copying switch, since a driver manager shows its caller
    /// no more than its own failure code.
    static void TellStartupFailureOnce(const std::string& in_message);

    /// The file name of the running executable; "Unknown" when the process
    /// cannot tell.
    static tavro_wstring GetApplicationName();

    /// The login name of the process's real user; empty when it has none.
    static tavro_wstring GetCurrentUserName();

    /// The process id as decimal text.
    static tavro_wstring GetDriverProcessId();

    /// The language code of ICU's default locale now (for example "en").
    static tavro_wstring GetLocaleLanguage();

    /// Whether the language code of ICU's default locale now is one of
    /// in_codes. Asked a few hundred times a connect: compares the bytes,
    /// building no wide string.
    static bool IsLocaleLanguageOneOf(std::initializer_list<const char*> in_codes);

    ~Platform();

    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    /// The full name of ICU's default locale when the object was created.
    const tavro_wstring& GetLocaleName() const { return m_localeName; }

    /// The process's wide-string converter.
    IWStringConverter* GetWStringConverter() const;

    /// The factory of stream converters between encodings.
    IWStreamConverterFactory* GetWStreamConverterFactory() const;

    /// The converter between strings and ODBC application buffers, created at
    /// the first call with the driver manager's encoding then in force. The
    /// platform object keeps ownership.
    IODBCStringConverter* GetODBCStringConverter();

    /// The shared OpenSSL wrapper, created through the factory of the first
    /// successful call; later calls return the same wrapper whatever factory
    /// they pass. A failing creation propagates and leaves none.
    const OpenSslWrapper* GetOrCreateOpenSSLWrapper(const OpenSSLWrapperFactory& in_factory);

private:
    /// Releases the holder through the deleter that made it (see
    /// GetOrCreateOpenSSLWrapper).
    typedef void (*HolderDeleter)(OpenSslWrapperSingleton*);

    Platform();

    static int32_t s_initCount;
    static bool s_traceToStdErr;

    // Destroyed in this order by the destructor.
    CriticalSection m_lock;
    std::unique_ptr<ODBCStringConverter> m_odbcConverter;
    // m_odbcConverter once made, for readers that take no lock.
    std::atomic<ODBCStringConverter*> m_publishedOdbcConverter{nullptr};
    std::unique_ptr<WideStringConverter> m_wideConverter;
    std::unique_ptr<WideStreamConverterFactory> m_streamFactory;
    tavro_wstring m_localeName;

    // The OpenSSL wrapper's holder is made at the first request, in the unit
    // that serves it: only programs that use the wrapper then link its
    // deleter. Empty until then, which is what a fresh holder would be.
    std::unique_ptr<OpenSslWrapperSingleton, HolderDeleter> m_openSslHolder;
};

} // namespace Support
} // namespace Tavro
