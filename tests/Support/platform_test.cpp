#include "Support/Platform.h"
#include "Support/Security/OpenSslWrapper.h"

#include "Support/ICU/IODBCStringConverter.h"
#include "Support/ICU/ODBCStringConverter.h"
#include "Support/ICU/WideStringConverter.h"
#include "threads_sync.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <unicode/locid.h>

#include <atomic>
#include <functional>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Ids of the wrappers destroyed so far.
std::vector<int> g_freedWrappers;

// A wrapper over a stand-in crypto library that records its destruction, so
// that the tests see when the platform object lets go of it.
class NumberedWrapper : public Tavro::Support::OpenSslWrapper
{
public:
    explicit NumberedWrapper(int in_id)
        : OpenSslWrapper({Tavro::Support::tavro_wstring(FERROW_FAKECRYPTO_V3)}, nullptr, LibPred(nullptr)), m_id(in_id)
    {
    }

    ~NumberedWrapper() override { g_freedWrappers.push_back(m_id); }

    int m_id;
};
} // namespace

using Tavro::Support::EncodingType;
using Tavro::Support::IODBCStringConverter;
using Tavro::Support::ODBCStringConverter;
using Tavro::Support::OpenSslWrapper;
using Tavro::Support::Platform;
using Tavro::Support::tavro_wstring;
using Tavro::Support::WideStringConverter;
using namespace Tavro::Support;

namespace
{

// Every test starts and ends without a platform object.
class PlatformTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(nullptr, Platform::s_platform);
        g_freedWrappers.clear();
    }

    void TearDown() override
    {
        while (Platform::s_platform)
        {
            Platform::UninitializePlatform();
        }
        Platform::SetLogToStdErr(false);
    }
};

class NumberedFactory : public Platform::OpenSSLWrapperFactory
{
public:
    explicit NumberedFactory(int in_id) : m_id(in_id) {}

    OpenSslWrapper* Create() const override
    {
        ++m_calls;
        return new NumberedWrapper(m_id);
    }

    int Calls() const { return m_calls; }

private:
    int m_id;
    mutable int m_calls = 0;
};

class FailingFactory : public Platform::OpenSSLWrapperFactory
{
public:
    OpenSslWrapper* Create() const override { throw std::runtime_error("no crypto library"); }
};

std::string CaptureStdErr(const std::function<void()>& in_action)
{
    ::testing::internal::CaptureStderr();
    in_action();
    return ::testing::internal::GetCapturedStderr();
}

} // namespace

TEST_F(PlatformTest, CountedStartUpKeepsOneObjectUntilTheLastShutDown)
{
    Platform* first = Platform::InitializePlatform(false);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, Platform::s_platform);
    EXPECT_EQ(first, Platform::InitializePlatform(false));

    Platform::UninitializePlatform();
    EXPECT_EQ(first, Platform::s_platform);
    Platform::UninitializePlatform();
    EXPECT_EQ(nullptr, Platform::s_platform);

    // A new start-up after the last shut-down builds a fresh object.
    Platform* second = Platform::InitializePlatform(false);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(nullptr, second->GetWStringConverter());
    EXPECT_NE(nullptr, second->GetWStreamConverterFactory());
}

TEST_F(PlatformTest, VerboseStartUpNotesTheCountsAndSwitchesTheCopyToStdErrOn)
{
    // The first, quiet start-up leaves the copy off.
    std::string written = CaptureStdErr([] {
        Platform::InitializePlatform(false);
        Platform::LogToStdErr("not copied");
    });
    EXPECT_EQ("", written);

    // A verbose call on the existing object only switches the copy on.
    Platform* existing = Platform::s_platform;
    written = CaptureStdErr([] {
        Platform::InitializePlatform(true);
        Platform::LogToStdErr("copied");
    });
    EXPECT_EQ("Entering Tavro::Platform::InitializePlatform(true) with s_initCount ==1.\ncopied\n", written);
    EXPECT_EQ(existing, Platform::s_platform);

    written = CaptureStdErr([] {
        Platform::UninitializePlatform();
        Platform::UninitializePlatform();
    });
    EXPECT_EQ("Entering Tavro::Platform::UninitializePlatform() with s_initCount ==2.\n"
              "Entering Tavro::Platform::UninitializePlatform() with s_initCount ==1.\n",
              written);
    EXPECT_EQ(nullptr, Platform::s_platform);

    // The switch outlives the object; SetLogToStdErr turns it off again.
    Platform::SetLogToStdErr(false);
    EXPECT_EQ("", CaptureStdErr([] { Platform::LogToStdErr("quiet again"); }));
}

TEST_F(PlatformTest, VerboseCreationSetsTheCopyFromTheFlag)
{
    const std::string written = CaptureStdErr([] {
        Platform::InitializePlatform(true);
        Platform::LogToStdErr("first message");
    });
    EXPECT_EQ("Entering Tavro::Platform::InitializePlatform(true) with s_initCount ==0.\nfirst message\n", written);
}

TEST_F(PlatformTest, MoreShutDownsThanStartUpsEndTheProcess)
{
    EXPECT_DEATH(Platform::UninitializePlatform(), "s_platform");
}

TEST_F(PlatformTest, OdbcStringConverterIsCreatedOnceWithTheDriverManagerEncodingOfThatMoment)
{
    const EncodingType previous = tavro_wstring::s_driverManagerEncoding;
    tavro_wstring::SetDriverManagerEncoding(ENC_UTF_32LE);
    Platform* platform = Platform::InitializePlatform(false);

    // Concurrent first callers get one converter.
    constexpr int THREADS = 8;
    ThreadsTest::Latch start(THREADS);
    std::vector<IODBCStringConverter*> seen(THREADS, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; ++i)
    {
        threads.emplace_back([&, i] {
            start.ArriveAndWait();
            seen[static_cast<size_t>(i)] = platform->GetODBCStringConverter();
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    ASSERT_NE(nullptr, seen[0]);
    for (IODBCStringConverter* converter : seen)
    {
        EXPECT_EQ(seen[0], converter);
    }

    // A later change of the process encoding does not reach it.
    tavro_wstring::SetDriverManagerEncoding(ENC_UTF_16LE);
    ODBCStringConverter* converter = dynamic_cast<ODBCStringConverter*>(platform->GetODBCStringConverter());
    ASSERT_EQ(seen[0], converter);
    EXPECT_EQ(ENC_UTF_32LE, converter->GetEncoding());

    uint8_t buffer[16] = {};
    bool truncated = true;
    EXPECT_EQ(2, converter->ConvertWStringToSQLWCHARString(tavro_wstring("ab"), buffer, 4, false, truncated));
    EXPECT_FALSE(truncated);
    EXPECT_EQ('a', buffer[0]);
    EXPECT_EQ(0, buffer[1]);
    EXPECT_EQ('b', buffer[4]);
    tavro_wstring::SetDriverManagerEncoding(previous);
}

TEST_F(PlatformTest, OpenSslWrapperIsMadeByTheFirstFactoryAndFreedWithThePlatform)
{
    Platform* platform = Platform::InitializePlatform(false);
    const NumberedFactory first(1);
    const NumberedFactory second(2);

    const OpenSslWrapper* wrapper = platform->GetOrCreateOpenSSLWrapper(first);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(1, static_cast<const NumberedWrapper*>(wrapper)->m_id);
    EXPECT_EQ(wrapper, platform->GetOrCreateOpenSSLWrapper(second));
    EXPECT_EQ(1, first.Calls());
    EXPECT_EQ(0, second.Calls());

    EXPECT_TRUE(g_freedWrappers.empty());
    Platform::UninitializePlatform();
    EXPECT_EQ(std::vector<int>{1}, g_freedWrappers);
}

TEST_F(PlatformTest, FailingOpenSslFactoryLeavesNoWrapperAndALaterRequestTriesAgain)
{
    Platform* platform = Platform::InitializePlatform(false);
    EXPECT_THROW(platform->GetOrCreateOpenSSLWrapper(FailingFactory()), std::runtime_error);

    const NumberedFactory factory(7);
    const OpenSslWrapper* wrapper = platform->GetOrCreateOpenSSLWrapper(factory);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(7, static_cast<const NumberedWrapper*>(wrapper)->m_id);
    Platform::UninitializePlatform();
    EXPECT_EQ(std::vector<int>{7}, g_freedWrappers);
}

TEST_F(PlatformTest, PlatformWithoutAWrapperFreesNothing)
{
    Platform::InitializePlatform(false);
    Platform::UninitializePlatform();
    EXPECT_TRUE(g_freedWrappers.empty());
}

TEST_F(PlatformTest, ProcessQueries)
{
    EXPECT_EQ("support_platform_test", Platform::GetApplicationName().GetAsUTF8());
    EXPECT_EQ(std::to_string(getpid()), Platform::GetDriverProcessId().GetAsUTF8());

    const struct passwd* entry = getpwuid(getuid());
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(entry->pw_name, Platform::GetCurrentUserName().GetAsUTF8());
}

TEST_F(PlatformTest, UserWithoutPasswordEntryHasAnEmptyName)
{
    if (0 != getuid())
    {
        GTEST_SKIP() << "changing to a user id without a password entry needs root";
    }
    // An id far outside the ranges a system hands out.
    const uid_t unknownUser = 3999999;
    ASSERT_EQ(nullptr, getpwuid(unknownUser));
    EXPECT_EXIT(
        {
            if (0 != setuid(unknownUser))
            {
                std::_Exit(2);
            }
            const tavro_wstring name = Platform::GetCurrentUserName();
            std::_Exit(!name.IsNull() && name.IsEmpty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "");
}

TEST_F(PlatformTest, LocaleNameIsFixedAtCreationWhileTheLanguageFollowsTheDefault)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale previous = icu::Locale::getDefault();
    icu::Locale::setDefault(icu::Locale("de_CH"), status);
    ASSERT_TRUE(U_SUCCESS(status));

    Platform* platform = Platform::InitializePlatform(false);
    EXPECT_EQ("de_CH", platform->GetLocaleName().GetAsUTF8());
    EXPECT_EQ("de", Platform::GetLocaleLanguage().GetAsUTF8());

    icu::Locale::setDefault(icu::Locale("tr_TR"), status);
    EXPECT_EQ("de_CH", platform->GetLocaleName().GetAsUTF8());
    EXPECT_EQ("tr", Platform::GetLocaleLanguage().GetAsUTF8());

    icu::Locale::setDefault(previous, status);
}

// ---------------------------------------------------------------------------
// Strings convert through the platform's converter once it exists, with the
// same results as ICU gives them directly.

namespace
{

struct DecodeCase
{
    const char* name;
    std::string bytes;
    EncodingType encoding;
};

const DecodeCase DECODE_CASES[] = {
    {"ascii utf8", "plain text", ENC_UTF_8},
    {"utf8 multibyte", "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80", ENC_UTF_8},
    {"utf8 malformed", "a\xC3 b\xFF\xFE c\xE2\x82", ENC_UTF_8},
    {"latin1", "caf\xE9 \xFF", ENC_LATIN1},
    {"cp1252", "\x80 \x93quoted\x94", ENC_CP1252},
    {"utf16be", std::string("\x00h\x00i\xD8\x3D\xDE\x00", 8), ENC_UTF_16BE},
    {"utf16le", std::string("h\x00i\x00", 4), ENC_UTF_16LE},
    {"utf32le", std::string("A\x00\x00\x00\x00\xF6\x01\x00", 8), ENC_UTF_32LE},
    {"shift_jis", "\x93\xFA\x96\x7B\x8C\xEA", ENC_SHIFT_JIS},
    {"euc-kr", "\xC7\xD1\xB1\xB9", ENC_EUC_KR},
    {"empty", "", ENC_UTF_8},
};

std::u16string Units(const tavro_wstring& in_text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(in_text.GetConstBuffer()),
                          static_cast<size_t>(in_text.GetLength()));
}

const EncodingType ENCODE_TARGETS[] = {ENC_UTF_8, ENC_LATIN1, ENC_CP1252, ENC_SHIFT_JIS, ENC_EUC_KR};

} // namespace

TEST_F(PlatformTest, StringsConvertAlikeWithAndWithoutThePlatform)
{
    std::vector<tavro_wstring> direct;
    std::vector<std::vector<std::string>> directEncoded;
    for (const DecodeCase& c : DECODE_CASES)
    {
        direct.emplace_back(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), c.encoding);
        directEncoded.emplace_back();
        for (EncodingType target : ENCODE_TARGETS)
        {
            directEncoded.back().push_back(direct.back().GetAsAnsiString(target));
        }
    }
    // Wide encodings, whose code units are more than one byte.
    const tavro_wstring wide(L"a\u00FC");
    const std::string wideUtf16 = wide.GetAsEncodedBytes(ENC_UTF_16LE);
    const std::string wideUtf32 = wide.GetAsEncodedBytes(ENC_UTF_32BE);
    EXPECT_EQ(std::string("a\0\xFC\0", 4), wideUtf16);
    EXPECT_EQ(std::string("\0\0\0a\0\0\0\xFC", 8), wideUtf32);

    Platform::InitializePlatform(false);
    EXPECT_EQ(wideUtf16, wide.GetAsEncodedBytes(ENC_UTF_16LE));
    EXPECT_EQ(wideUtf32, wide.GetAsEncodedBytes(ENC_UTF_32BE));
    for (size_t i = 0; i < std::size(DECODE_CASES); ++i)
    {
        const DecodeCase& c = DECODE_CASES[i];
        SCOPED_TRACE(c.name);
        const tavro_wstring routed(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), c.encoding);
        EXPECT_FALSE(routed.IsNull());
        EXPECT_EQ(Units(direct[i]), Units(routed));
        for (size_t t = 0; t < std::size(ENCODE_TARGETS); ++t)
        {
            EXPECT_EQ(directEncoded[i][t], routed.GetAsAnsiString(ENCODE_TARGETS[t])) << "target " << t;
        }
    }

    // Wide literals and narrow text in the application encoding too.
    EXPECT_EQ(u"gr\u00FC\u00DF", Units(tavro_wstring(L"gr\u00FC\u00DF")));
    EXPECT_EQ(u"gr\u00FC\u00DF", Units(tavro_wstring(std::string("gr\xC3\xBC\xC3\x9F"))));
    EXPECT_EQ("gr\xC3\xBC\xC3\x9F", tavro_wstring(L"gr\u00FC\u00DF").GetAsPlatformString());
}

TEST_F(PlatformTest, StringsUseThePlatformsConverterPools)
{
    Platform* platform = Platform::InitializePlatform(false);
    WideStringConverter* converter = dynamic_cast<WideStringConverter*>(platform->GetWStringConverter());
    ASSERT_NE(nullptr, converter);
    ASSERT_EQ(0u, converter->GetPooledConverterCount(ENC_SHIFT_JIS));

    // Shift-JIS has no fast converter: the conversion takes an ICU converter
    // from the platform's pool and gives it back.
    const tavro_wstring text("\x93\xFA\x96\x7B", 4, ENC_SHIFT_JIS);
    EXPECT_EQ(u"\u65E5\u672C", Units(text));
    EXPECT_EQ(1u, converter->GetPooledConverterCount(ENC_SHIFT_JIS));
    EXPECT_EQ("\x93\xFA\x96\x7B", text.GetAsAnsiString(ENC_SHIFT_JIS));
    EXPECT_EQ(1u, converter->GetPooledConverterCount(ENC_SHIFT_JIS));

    // After the shut-down strings convert directly again.
    Platform::UninitializePlatform();
    EXPECT_EQ(u"\u65E5\u672C", Units(tavro_wstring("\x93\xFA\x96\x7B", 4, ENC_SHIFT_JIS)));
}
