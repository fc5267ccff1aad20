// The platform object's start-up, shut-down and converters.
#include "Support/Platform.h"

#include "Support/CriticalSectionLock.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ICU/ODBCStringConverter.h"
#include "Support/ICU/WideStreamConverterFactory.h"
#include "Support/ICU/WideStringConverter.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <unicode/locid.h>

#include <cstdio>
#include <exception>
#include <mutex>
#include <set>

namespace Tavro {
namespace Support {

Platform* Platform::s_platform = nullptr;
int32_t Platform::s_initCount = 0;
bool Platform::s_traceToStdErr = false;

namespace {

// Start-up notes go to standard error as whole lines, flushed, so that they
// interleave sensibly with other writers.
void WriteLineToStdErr(const std::string& in_line)
{
    std::fprintf(stderr, "%s\n", in_line.c_str());
    std::fflush(stderr);
}

std::string CountNote(const char* in_entering, int32_t in_count)
{
    return std::string(in_entering) + " with s_initCount ==" + std::to_string(static_cast<uint32_t>(in_count)) + ".";
}

} // namespace

Platform::Platform()
    : m_wideConverter(new WideStringConverter()),
      // Optimized byte converters in use until the settings say otherwise.
      m_streamFactory(new WideStreamConverterFactory(true)),
      m_localeName(icu::Locale::getDefault().getName()),
      m_openSslHolder(nullptr, nullptr)
{
}

Platform::~Platform()
{
    // The ODBC converter borrows the wide-string converter, so it goes first.
    m_publishedOdbcConverter.store(nullptr);
    m_odbcConverter.reset();
    m_wideConverter.reset();
    m_streamFactory.reset();
    m_localeName.Clear();
    // Frees the wrapper's reference under the holder's lock.
    m_openSslHolder.reset();
}

Platform* Platform::InitializePlatform(bool in_verbose)
{
    if (in_verbose)
    {
        WriteLineToStdErr(CountNote("Entering Tavro::Platform::InitializePlatform(true)", s_initCount));
    }
    if (0 == s_initCount++)
    {
        if (s_platform)
        {
            tavro_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "!s_platform");
        }
        try
        {
            // Published only once whole: until then every string converts
            // through ICU directly.
            s_platform = new Platform();
            s_traceToStdErr = in_verbose;
        }
        catch (const ErrorException& e)
        {
            Impl::TraceError(__func__, __FILE__, __LINE__, e);
            s_initCount = 0;
            TAVRO_TRACE(1, "Rethrowing current exception");
            throw;
        }
        catch (const std::exception& e)
        {
            Impl::TraceError(__func__, __FILE__, __LINE__, "Exception: %s", e.what());
            s_initCount = 0;
            TAVRO_TRACE(1, "Rethrowing current exception");
            throw;
        }
        catch (...)
        {
            s_initCount = 0;
            TAVRO_TRACE(1, "Rethrowing current exception");
            throw;
        }
    }
    else if (in_verbose)
    {
        s_traceToStdErr = true;
    }
    return s_platform;
}

void Platform::UninitializePlatform()
{
    if (s_traceToStdErr)
    {
        WriteLineToStdErr(CountNote("Entering Tavro::Platform::UninitializePlatform()", s_initCount));
    }
    // A count at or below zero would mean more shut-downs than start-ups; no
    // object exists then and the check below ends the process.
    if (--s_initCount <= 0)
    {
        if (!s_platform)
        {
            tavro_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "s_platform");
        }
        // Unpublished before its members go, so that text converted while
        // they are destroyed goes through ICU directly.
        std::unique_ptr<Platform> platform(s_platform);
        s_platform = nullptr;
    }
}

void Platform::SetLogToStdErr(bool in_logToStdErr)
{
    s_traceToStdErr = in_logToStdErr;
}

void Platform::LogToStdErr(const std::string& in_message)
{
    if (tavro_trace_on())
    {
        tavro_trace(1, "LogToStdErr", __FILE__, __LINE__, "%s", in_message.c_str());
    }
    if (s_traceToStdErr)
    {
        WriteLineToStdErr(in_message);
    }
}

void Platform::TellStartupFailureOnce(const std::string& in_message)
{
    if (tavro_trace_on())
    {
        tavro_trace(1, "TellStartupFailureOnce", __FILE__, __LINE__, "%s", in_message.c_str());
    }
    // Every allocation of an environment tries the start-up again: the
    // same failure is told once.
    static std::mutex s_toldLock;
    static std::set<std::string> s_told;
    {
        std::lock_guard<std::mutex> lock(s_toldLock);
        if (!s_told.insert(in_message).second)
        {
            return;
        }
    }
    WriteLineToStdErr(in_message);
}

IWStringConverter* Platform::GetWStringConverter() const
{
    return m_wideConverter.get();
}

IWStreamConverterFactory* Platform::GetWStreamConverterFactory() const
{
    return m_streamFactory.get();
}

IODBCStringConverter* Platform::GetODBCStringConverter()
{
    // Asked several times by every statement: once made, the converter is
    // found without the lock.
    if (ODBCStringConverter* const made = m_publishedOdbcConverter.load(std::memory_order_acquire))
    {
        return made;
    }
    CriticalSectionLock lock(m_lock);
    if (!m_odbcConverter)
    {
        m_odbcConverter.reset(new ODBCStringConverter(*m_wideConverter));
        m_publishedOdbcConverter.store(m_odbcConverter.get(), std::memory_order_release);
    }
    return m_odbcConverter.get();
}

} // namespace Support
} // namespace Tavro
