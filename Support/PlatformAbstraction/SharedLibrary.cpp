#include "Support/SharedLibrary.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Support/LocalizableStringVecBuilder.h"
#include "Support/SupportError.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <dlfcn.h>

#include <string>

namespace Tavro {
namespace Support {

namespace {

const char* const LOG_NAMESPACE = "Tavro::Support";
const char* const LOG_CLASS = "SharedLibrary";
const char* const LOG_FUNCTION = "SharedLibrary";

// The loader's last error on this thread; never null.
std::string TakeLoaderMessage()
{
    const char* message = dlerror();
    return message ? std::string(message) : std::string();
}

bool LogsAbove(ILogger* in_log, LogLevel in_level)
{
    return in_log && in_log->GetLogLevel() > in_level;
}

// Logging must never make a successful load fail: its own errors are logged,
// traced and dropped.
void LogLoaded(ILogger* in_log, const std::string& in_escapedPath)
{
    TAVRO_TRACE(3, "%s has been loaded", in_escapedPath.c_str());
    try
    {
        if (LogsAbove(in_log, LOG_INFO))
        {
            in_log->LogDebug(LOG_NAMESPACE, LOG_CLASS, LOG_FUNCTION, "%s has been loaded", in_escapedPath.c_str());
        }
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(in_log, LOG_NAMESPACE, LOG_CLASS, LOG_FUNCTION)
}

void LogAccepted(ILogger* in_log, const std::string& in_escapedPath)
{
    TAVRO_TRACE(3, "%s accepted by passed-in predicate.", in_escapedPath.c_str());
    try
    {
        if (LogsAbove(in_log, LOG_INFO))
        {
            in_log->LogDebug(
                LOG_NAMESPACE, LOG_CLASS, LOG_FUNCTION, "%s accepted by passed-in predicate.", in_escapedPath.c_str());
        }
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(in_log, LOG_NAMESPACE, LOG_CLASS, LOG_FUNCTION)
}

void LogRejected(ILogger* in_log, const std::string& in_escapedPath)
{
    TAVRO_TRACE(2, "%s rejected by passed-in predicate.", in_escapedPath.c_str());
    try
    {
        if (LogsAbove(in_log, LOG_ERROR))
        {
            in_log->LogWarning(
                LOG_NAMESPACE, LOG_CLASS, LOG_FUNCTION, "%s rejected by passed-in predicate.", in_escapedPath.c_str());
        }
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(in_log, LOG_NAMESPACE, LOG_CLASS, LOG_FUNCTION)
}

void LogLoadFailure(ILogger* in_log, const std::string& in_escapedPath, const std::string& in_loaderMessage)
{
    TAVRO_TRACE(2, "Failed to load %s: %s", in_escapedPath.c_str(), in_loaderMessage.c_str());
    try
    {
        if (LogsAbove(in_log, LOG_ERROR))
        {
            in_log->LogWarning(LOG_NAMESPACE,
                               LOG_CLASS,
                               LOG_FUNCTION,
                               "Failed to load %s: %s",
                               in_escapedPath.c_str(),
                               in_loaderMessage.c_str());
        }
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(in_log, LOG_NAMESPACE, LOG_CLASS, LOG_FUNCTION)
}

[[noreturn]] void ThrowLoadError(const tavro_wstring& in_path, const std::string& in_loaderMessage)
{
    if (in_path.IsEmpty())
    {
        TAVROTHROW(SupportException(
            SupportError(QI_ERR_PROCESS_HANDLE),
            LocalizableStringVecBuilder(2).AddParameter("dlopen").AddParameter(in_loaderMessage).GetParameters()));
    }
    TAVROTHROW(SupportException(SupportError(QI_ERR_LIB_LOAD),
                                LocalizableStringVecBuilder(2)
                                    .AddParameter(SharedLibrary::EscapePath(in_path))
                                    .AddParameter(in_loaderMessage)
                                    .GetParameters()));
}

} // namespace

SharedLibrary::SharedLibrary(const tavro_wstring& in_sharedLibraryPath, ILogger* in_log)
    : m_sharedLibraryPath(in_sharedLibraryPath), m_libraryHandle(nullptr)
{
    std::string loaderMessage;
    if (!Load(m_sharedLibraryPath, loaderMessage))
    {
        ThrowLoadError(m_sharedLibraryPath, loaderMessage);
    }
    LogLoaded(in_log, EscapePath(m_sharedLibraryPath).GetAsUTF8());
}

SharedLibrary::SharedLibrary(const std::vector<tavro_wstring>& in_sharedLibraryPaths,
                             const Predicate& in_predicate,
                             ILogger* in_log)
    : m_libraryHandle(nullptr)
{
    TAVRO_ASSERT(!in_sharedLibraryPaths.empty());

    // Every candidate tried, in order, for the message when none is kept.
    std::vector<tavro_wstring> tried;
    tried.reserve(in_sharedLibraryPaths.size());

    for (const tavro_wstring& candidate : in_sharedLibraryPaths)
    {
        const tavro_wstring escaped = EscapePath(candidate);
        std::string loaderMessage;
        if (Load(candidate, loaderMessage))
        {
            m_sharedLibraryPath = candidate;
            bool accepted = false;
            try
            {
                accepted = in_predicate.IsAcceptable(*this);
            }
            catch (...)
            {
                Unload();
                throw;
            }
            if (accepted)
            {
                LogAccepted(in_log, escaped.GetAsUTF8());
                return;
            }
            Unload();
            LogRejected(in_log, escaped.GetAsUTF8());
        }
        else
        {
            LogLoadFailure(in_log, escaped.GetAsUTF8(), loaderMessage);
        }
        tried.push_back(escaped);
    }

    TAVROTHROW(SupportException(
        SupportError(QI_ERR_LIBS_LOAD),
        LocalizableStringVecBuilder(1)
            .AddParameter(tavro_wstring::Join(tried.begin(), tried.end(), tavro_wstring(L", ")))
            .GetParameters()));
}

SharedLibrary::~SharedLibrary()
{
    Unload();
}

void* SharedLibrary::GetSymbol(const char* in_symbol, bool in_throwIfMissing) const
{
    // A symbol may legitimately be null, so the loader's error state tells a
    // miss apart: clear it first, then ask.
    dlerror();
    void* symbol = dlsym(m_libraryHandle, in_symbol);
    if (symbol || !in_throwIfMissing)
    {
        return symbol;
    }

    const std::string loaderMessage = TakeLoaderMessage();
    if (m_sharedLibraryPath.IsEmpty())
    {
        TAVROTHROW(SupportException(
            SupportError(QI_ERR_LOAD_FCT_MAIN_PROC),
            LocalizableStringVecBuilder(2).AddParameter(in_symbol).AddParameter(loaderMessage).GetParameters()));
    }
    TAVROTHROW(SupportException(SupportError(QI_ERR_LIB_FCT_LOAD),
                                LocalizableStringVecBuilder(3)
                                    .AddParameter(EscapePath(m_sharedLibraryPath))
                                    .AddParameter(in_symbol)
                                    .AddParameter(loaderMessage)
                                    .GetParameters()));
}

void* SharedLibrary::GetSymbolFromProcess(const char* in_symbol, bool in_throwIfMissing, ILogger* in_log)
{
    const SharedLibrary process(tavro_wstring(), in_log);
    return process.GetSymbol(in_symbol, in_throwIfMissing);
}

tavro_wstring SharedLibrary::EscapePath(const tavro_wstring& in_path)
{
    TAVRO_TRACE(3, "%s", in_path.GetAsUTF8().c_str());
    const tavro_wstring quote(L"\"");
    tavro_wstring inner(in_path.IsNull() ? EMPTY_WSTR : in_path);
    inner.Replace(quote, tavro_wstring(L"\"\""));
    tavro_wstring escaped = quote + inner + quote;
    TAVRO_TRACE(3, "%s", escaped.GetAsUTF8().c_str());
    return escaped;
}

bool SharedLibrary::Load(const tavro_wstring& in_path, std::string& out_loaderMessage)
{
    // Lazy binding and no other flag, so the platform's own search rules
    // apply to a bare file name.
    if (in_path.IsEmpty())
    {
        m_libraryHandle = dlopen(nullptr, RTLD_LAZY);
    }
    else
    {
        m_libraryHandle = dlopen(in_path.GetAsPlatformString().c_str(), RTLD_LAZY);
    }
    if (!m_libraryHandle)
    {
        out_loaderMessage = TakeLoaderMessage();
        return false;
    }
    return true;
}

bool SharedLibrary::KeepImageLoadedForProcess(const void* in_address)
{
    Dl_info image;
    if ((0 == dladdr(in_address, &image)) || (nullptr == image.dli_fname))
    {
        TAVRO_TRACE(2, "No image holds %p: nothing is kept loaded.", in_address);
        return false;
    }
    void* pinned = dlopen(image.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    if (nullptr == pinned)
    {
        TAVRO_TRACE(2, "%s could not be kept loaded: %s", image.dli_fname, TakeLoaderMessage().c_str());
        return false;
    }
    dlclose(pinned);
    return true;
}

void SharedLibrary::KeepLoadedForProcess() const
{
    if ((nullptr == m_libraryHandle) || m_sharedLibraryPath.IsEmpty())
    {
        return; // the running program stays anyway
    }
    // Marks the loaded library never to be unloaded; the extra reference
    // this takes is given back at once.
    void* pinned =
        dlopen(m_sharedLibraryPath.GetAsPlatformString().c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    if (nullptr == pinned)
    {
        TAVRO_TRACE(2, "%s could not be kept loaded: %s", EscapePath(m_sharedLibraryPath).GetAsUTF8().c_str(),
                    TakeLoaderMessage().c_str());
        return;
    }
    dlclose(pinned);
}

void SharedLibrary::Unload()
{
    if (m_libraryHandle)
    {
        dlclose(m_libraryHandle);
        m_libraryHandle = nullptr;
    }
}

} // namespace Support
} // namespace Tavro
