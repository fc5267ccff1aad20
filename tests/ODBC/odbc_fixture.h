// The fixture of the ODBC layer's tests: the shared singletons started once
// per test program with the in-memory test driver (registered through the
// driver factory), settings in a temporary file (the driver manager's wide
// encoding from FERROW_TEST_WIDE, "UTF-16" by default or "UTF-32", the
// project's message files, and the installer library FERROW_TEST_INSTALLER
// names), the driver's log captured; wide buffers in the
// driver manager's encoding; and a message source that counts its loads.
#pragma once

#include "FakeLogger.h"
#include "scoped_app_encoding.h"
#include "Support/EncodingInfo.h"
#include "Support/IMessageSource.h"
#include "Support/tavro_wstring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace FerrowTest {

class ODBCTestEnvironment
{
public:
    /// The source of the driver's message texts (the project's files).
    static Tavro::Support::IMessageSource& MessageSource();

    /// The driver's captured log.
    static FakeLogger& Log();

    /// The driver manager's wide encoding in force.
    static Tavro::Support::EncodingType WideEncoding();

    /// Bytes in one code unit of that encoding.
    static int CodeUnitBytes();
};

/// A buffer of wide text in the driver manager's encoding, filled with a
/// marker byte so that what was (not) written shows.
class WideBuffer
{
public:
    static constexpr unsigned char MARK = 0xAB;

    explicit WideBuffer(int in_codeUnits)
        : m_bytes(static_cast<size_t>(in_codeUnits * ODBCTestEnvironment::CodeUnitBytes()), MARK)
    {
    }

    void* Data() { return m_bytes.data(); }
    const std::vector<unsigned char>& Bytes() const { return m_bytes; }

    /// The text up to the first NUL code unit, as UTF-8; "<unterminated>"
    /// when there is none.
    std::string Text() const;

    /// True when no byte was written.
    bool IsUntouched() const;

private:
    std::vector<unsigned char> m_bytes;
};

/// Wide text in the driver manager's encoding, terminated.
std::vector<unsigned char> ToWide(const std::string& in_utf8);

Tavro::Support::tavro_wstring W(const std::string& in_utf8);

/// UTF-8 text in a single-byte or UTF-8 application encoding.
inline std::string Ansi(const std::string& in_utf8, Tavro::Support::EncodingType in_encoding)
{
    return W(in_utf8).GetAsAnsiString(in_encoding);
}

/// Texts "[locale] key: p1, p2" with native code 7; keys it is told are
/// missing give an explanation with code -1, as a real source does. Counts
/// the loads, per key.
class CountingMessageSource : public Tavro::Support::IMessageSource
{
public:
    static constexpr int32_t NATIVE_CODE = 7;

    void SetMissing(const std::string& in_key) { m_missing.insert(in_key); }
    int Loads(const std::string& in_key);

    int32_t GetNativeErrorCode(const Tavro::Support::tavro_wstring& in_key, int32_t in_componentId) override;
    void LoadMessage(const std::string& in_locale, const Tavro::Support::tavro_wstring& in_key, int32_t in_componentId,
                     Tavro::Support::tavro_wstring& out_message) override;
    void LoadMessage(const std::string& in_locale, const Tavro::Support::tavro_wstring& in_key, int32_t in_componentId,
                     Tavro::Support::tavro_wstring& out_message, int32_t& out_nativeErrorCode) override;
    void LoadMessage(const std::string& in_locale, const Tavro::Support::tavro_wstring& in_key, int32_t in_componentId,
                     const std::vector<Tavro::Support::tavro_wstring>& in_parameters,
                     Tavro::Support::tavro_wstring& out_message) override;
    void LoadMessage(const std::string& in_locale, const Tavro::Support::tavro_wstring& in_key, int32_t in_componentId,
                     const std::vector<Tavro::Support::tavro_wstring>& in_parameters,
                     Tavro::Support::tavro_wstring& out_message, int32_t& out_nativeErrorCode) override;

private:
    std::mutex m_mutex;
    std::set<std::string> m_missing;
    std::vector<std::string> m_loads;
};

} // namespace FerrowTest
