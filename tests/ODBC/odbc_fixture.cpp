/*
 * Starts the driver once for the whole test program and supplies the text helpers its tests share.
 * A global test environment writes a settings file, names it in TAVROINI and then initializes the
 * shared singletons; teardown undoes this after the last test. The wide-text helpers ask for the
 * driver manager's encoding at each call, so their results depend on the setting in force at that
 * moment. The counting message source works apart from all this, keeping its own records under a
 * mutex.
 */
#include "odbc_fixture.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IDriver.h"
#include "DSI/SharedSingletonManager.h"
#include "Support/Exceptions/ErrorException.h"
#include "TempDirectory.h"
#include "TestDSIDriver.h"

#include <unicode/utf16.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>

using namespace Tavro::Support;

namespace FerrowTest {

namespace {

// The driver script is given this object's address. Static storage keeps it alive until after
// TearDown has stopped the singletons.
FakeLogger s_log(LOG_TRACE);

// Starts the shared singletons before the first test and stops them after
// the last, as the first and last environment handle of a process would.
class StartedDriver : public ::testing::Environment
{
public:
    // The order matters: the settings file must be complete and TAVROINI set before Initialize.
    // The script is reset before the log is assigned, so the assignment stands whatever the reset
    // clears.
    void SetUp() override
    {
        m_directory = std::make_unique<TempDirectory>("ferrow-odbc-");
        const char* wide = std::getenv("FERROW_TEST_WIDE");
        const std::string settings = m_directory->operator/("tavro.ini");
        // The stream is a temporary, destroyed at the end of the statement, so the file is flushed
        // and closed before it is reopened or read.
        std::ofstream(settings, std::ios::trunc)
            << "[Driver]\nDriverManagerEncoding=" << ((nullptr != wide) ? wide : "UTF-16")
            << "\nERRORMESSAGESPATH=" << FERROW_ERROR_MESSAGES_DIR << "\n";
        // The installer library data sources are read through, when a
        // program names one.
        const char* installer = std::getenv("FERROW_TEST_INSTALLER");
        if (nullptr != installer)
        {
            // Append mode keeps the lines already written, and the new one falls into the [Driver]
            // section, the only one in the file.
            std::ofstream(settings, std::ios::app) << "ODBCInstLib=" << installer << "\n";
        }
        setenv("TAVROINI", settings.c_str(), 1);
        TestDriverScript::Reset();
        TestDriverScript::s_driverLog = &s_log;
        Tavro::DSI::SharedSingletonManager::Initialize(false);
    }

    // The singletons stop first, while the script, its log, the variable and the settings file are
    // still in place.
    void TearDown() override
    {
        Tavro::DSI::SharedSingletonManager::Uninitialize();
        TestDriverScript::Reset();
        unsetenv("TAVROINI");
        m_directory.reset();
    }

private:
    std::unique_ptr<TempDirectory> m_directory;
};

::testing::Environment* const s_environment = ::testing::AddGlobalTestEnvironment(new StartedDriver());

std::string Utf8(const tavro_wstring& in_text)
{
    return in_text.GetAsUTF8();
}

} // namespace

// Reaches the source through the driver singleton, so it can be used only while the singletons are
// running, not from static initialisers.
IMessageSource& ODBCTestEnvironment::MessageSource()
{
    return *Tavro::DSI::DSIDriverSingleton::GetDSIDriver()->GetMessageSource();
}

FakeLogger& ODBCTestEnvironment::Log()
{
    return s_log;
}

EncodingType ODBCTestEnvironment::WideEncoding()
{
    return tavro_wstring::s_driverManagerEncoding.load();
}

// Any encoding other than the two UTF-32 ones counts as 2 bytes.
int ODBCTestEnvironment::CodeUnitBytes()
{
    return (ENC_UTF_32LE == WideEncoding() || ENC_UTF_32BE == WideEncoding()) ? 4 : 2;
}

// Looks for a whole unit of zeros at unit boundaries, since single zero bytes are part of ordinary
// text. With 2-byte little-endian units "amo" is 61 00 6D 00 6F 00 00 00: the scan stops at offset
// 6 and decodes the six bytes before it.
std::string WideBuffer::Text() const
{
    const size_t unit = static_cast<size_t>(ODBCTestEnvironment::CodeUnitBytes());
    for (size_t at = 0; at + unit <= m_bytes.size(); at += unit)
    {
        if (std::all_of(m_bytes.begin() + at, m_bytes.begin() + at + unit, [](unsigned char b) { return 0 == b; }))
        {
            return tavro_wstring(m_bytes.data(), static_cast<int32_t>(at), ODBCTestEnvironment::WideEncoding())
                .GetAsUTF8();
        }
    }
    return "<unterminated>";
}

bool WideBuffer::IsUntouched() const
{
    return std::all_of(m_bytes.begin(), m_bytes.end(), [](unsigned char b) { return MARK == b; });
}

tavro_wstring W(const std::string& in_utf8)
{
    return tavro_wstring(in_utf8.data(), static_cast<int32_t>(in_utf8.size()), ENC_UTF_8);
}

// Writes each unit low byte first, then one zero unit as terminator. The 2-byte branch copies
// UTF-16 units as they are, so a surrogate pair stays two units.
std::vector<unsigned char> ToWide(const std::string& in_utf8)
{
    const tavro_wstring text = W(in_utf8);
    std::vector<unsigned char> bytes;
    if (2 == ODBCTestEnvironment::CodeUnitBytes())
    {
        for (int32_t i = 0; i < text.GetLength(); ++i)
        {
            const UChar unit = text.GetConstBuffer()[i];
            bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
            bytes.push_back(static_cast<unsigned char>(unit >> 8));
        }
        bytes.insert(bytes.end(), 2, 0);
        return bytes;
    }
    // Advances by one or two UTF-16 units so that a surrogate pair becomes a single 4-byte unit:
    // U+1F600 is written once, as 00 F6 01 00.
    for (int32_t i = 0; i < text.GetLength(); i += U16_LENGTH(text.Char32At(i)))
    {
        const uint32_t c = static_cast<uint32_t>(text.Char32At(i));
        for (int b = 0; b < 4; ++b)
        {
            bytes.push_back(static_cast<unsigned char>((c >> (8 * b)) & 0xFF));
        }
    }
    bytes.insert(bytes.end(), 4, 0);
    return bytes;
}

int CountingMessageSource::Loads(const std::string& in_key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(std::count(m_loads.begin(), m_loads.end(), in_key));
}

// Does not add to the load counts; only the LoadMessage calls do.
int32_t CountingMessageSource::GetNativeErrorCode(const tavro_wstring& in_key, int32_t)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_missing.count(Utf8(in_key)) ? -1 : NATIVE_CODE;
}

// The shorter overloads forward to the last one, which alone takes the lock. They must not lock
// themselves, because std::mutex is not recursive.
void CountingMessageSource::LoadMessage(const std::string& in_locale, const tavro_wstring& in_key,
                                        int32_t in_componentId, tavro_wstring& out_message)
{
    int32_t code = 0;
    LoadMessage(in_locale, in_key, in_componentId, std::vector<tavro_wstring>(), out_message, code);
}

void CountingMessageSource::LoadMessage(const std::string& in_locale, const tavro_wstring& in_key,
                                        int32_t in_componentId, tavro_wstring& out_message,
                                        int32_t& out_nativeErrorCode)
{
    LoadMessage(in_locale, in_key, in_componentId, std::vector<tavro_wstring>(), out_message, out_nativeErrorCode);
}

void CountingMessageSource::LoadMessage(const std::string& in_locale, const tavro_wstring& in_key,
                                        int32_t in_componentId, const std::vector<tavro_wstring>& in_parameters,
                                        tavro_wstring& out_message)
{
    int32_t code = 0;
    LoadMessage(in_locale, in_key, in_componentId, in_parameters, out_message, code);
}

void CountingMessageSource::LoadMessage(const std::string& in_locale, const tavro_wstring& in_key, int32_t,
                                        const std::vector<tavro_wstring>& in_parameters, tavro_wstring& out_message,
                                        int32_t& out_nativeErrorCode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string key = Utf8(in_key);
    // Recorded before the missing check, so a failed lookup counts as a load too.
    m_loads.push_back(key);
    if (m_missing.count(key))
    {
        out_message = W("No message for key " + key);
        out_nativeErrorCode = -1;
        return;
    }
    std::string text = "[" + in_locale + "] " + key;
    for (size_t i = 0; i < in_parameters.size(); ++i)
    {
        // Parameters a and b for key K in locale en give "[en] K: a, b"; without parameters the
        // text ends at the key.
        text += (0 == i ? ": " : ", ") + Utf8(in_parameters[i]);
    }
    out_message = W(text);
    out_nativeErrorCode = NATIVE_CODE;
}

} // namespace FerrowTest
