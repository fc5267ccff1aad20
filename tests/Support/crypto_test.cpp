// The crypto library loaded at run time and the AES-256 block cipher on it.
#include "Support/BlockEncryptionFactory.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Platform.h"
#include "Support/Security/OpenSslAes256BlockEncryption.h"
#include "Support/Security/OpenSslWrapper.h"
#include "Support/TavroSettingReader.h"
#include "ini_test_support.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tavro::Support;
using namespace IniTesting;

namespace {

typedef void (*LockingFunction)(int, int, const char*, int);

// What an ErrorException carried, as UTF-8 text. An empty key means that nothing was raised.
struct Raised
{
    std::string m_key;
    std::vector<std::string> m_parameters;
};

// Runs the call and records the ErrorException it throws. A call that returns normally gives an
// empty key, so comparing with an expected key also fails when no error came. Other exception
// types pass through and fail the test.
template <typename Call>
Raised RaisedBy(Call in_call)
{
    Raised raised;
    try
    {
        in_call();
    }
    catch (const ErrorException& e)
    {
        raised.m_key = e.GetMessageKeyOrText().GetAsUTF8();
        for (const tavro_wstring& parameter : e.GetMessageParams())
        {
            raised.m_parameters.push_back(parameter.GetAsUTF8());
        }
    }
    return raised;
}

// A wrapper over the candidates, held by the caller alone.
SharedPtr<const OpenSslWrapper> Load(const std::vector<std::string>& in_candidates)
{
    std::vector<tavro_wstring> candidates;
    for (const std::string& candidate : in_candidates)
    {
        candidates.push_back(tavro_wstring(candidate));
    }
    const OpenSslWrapper::LibPred predicate(nullptr);
    const OpenSslWrapper* wrapper = new OpenSslWrapper(candidates, nullptr, predicate);
    // The SharedPtr has to take its reference before Free gives up the one from creation, or the
    // wrapper could be destroyed before it is returned. Afterwards the caller holds the last
    // reference, which the tests of the wrapper's clean-up depend on.
    SharedPtr<const OpenSslWrapper> held(wrapper);
    OpenSslWrapperDeleter::Free(wrapper); // the reference the platform object would hold
    return held;
}

// A function of a stand-in library, looked up in the copy already loaded.
template <class T>
T FakeFunction(const char* in_library, const char* in_name)
{
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so the function
    // returned works on the same globals the wrapper uses. With nothing loaded, the handle is null
    // and the expectation fails.
    void* handle = dlopen(in_library, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(nullptr, handle) << in_library;
    T function = handle ? reinterpret_cast<T>(dlsym(handle, in_name)) : nullptr;
    if (handle)
    {
        // This gives back just the count that dlopen added above. The returned pointer therefore
        // stays usable only while a wrapper or another handle keeps the library loaded.
        dlclose(handle);
    }
    EXPECT_NE(nullptr, function) << in_name;
    return function;
}

// Only the address matters: the tests compare it with the callback the library holds.
void ForeignLockingCallback(int, int, const char*, int) {}

// Loader --------------------------------------------------------------------------------------------

TEST(OpenSslWrapperTest, CurrentLibraryIsTakenWithoutInitialisation)
{
    // A library of this version needs no start-up calls and no locking callbacks, so the wrapper
    // only resolves its entry points.
    SharedPtr<const OpenSslWrapper> wrapper = Load({FERROW_FAKECRYPTO_V3});
    EXPECT_EQ(FERROW_FAKECRYPTO_V3, wrapper->GetLibraryPath().GetAsUTF8());
    EXPECT_FALSE(wrapper->InstalledLockingCallbacks());
    EXPECT_NE(nullptr, wrapper->EVP_aes_256_cbc);
    EXPECT_NE(nullptr, wrapper->OPENSSL_cleanse);
}

TEST(OpenSslWrapperTest, CandidatesOutsideTheVersionWindowAreSkipped)
{
    // Four unusable candidates stand before the good one: a version above the window, one below
    // it, a library with no version getter and a path that does not exist. Reaching the fifth
    // shows that none of them ends the search.
    SharedPtr<const OpenSslWrapper> wrapper =
        Load({FERROW_FAKECRYPTO_TOO_NEW, FERROW_FAKECRYPTO_SSLEAY_TOO_OLD, FERROW_FAKECRYPTO_NO_VERSION,
              "/nonexistent/libcrypto.so", FERROW_FAKECRYPTO_V11});
    EXPECT_EQ(FERROW_FAKECRYPTO_V11, wrapper->GetLibraryPath().GetAsUTF8());

    // When no candidate is left, the search ends in an error instead of an empty wrapper.
    const Raised raised = RaisedBy([] { Load({FERROW_FAKECRYPTO_TOO_NEW, FERROW_FAKECRYPTO_NO_VERSION}); });
    EXPECT_EQ("LibsLoadErr", raised.m_key);
}

TEST(OpenSslWrapperTest, LibraryWithOnlySSLeayIsJudgedByIt)
{
    // SSLeay is the older version getter. A library that exports only this one is still held to
    // the same window, so it can be accepted or refused.
    EXPECT_EQ(FERROW_FAKECRYPTO_SSLEAY_ONLY, Load({FERROW_FAKECRYPTO_SSLEAY_ONLY})->GetLibraryPath().GetAsUTF8());
    EXPECT_EQ("LibsLoadErr", RaisedBy([] { Load({FERROW_FAKECRYPTO_SSLEAY_TOO_OLD}); }).m_key);
}

TEST(OpenSslWrapperTest, MissingEntryPointNamesTheSymbol)
{
    // A library of a fitting version that lacks a function raises its own key, apart from the
    // LibsLoadErr of a search without result. The second of the three parameters is the symbol.
    const Raised raised = RaisedBy([] { Load({FERROW_FAKECRYPTO_V3_NO_RAND}); });
    EXPECT_EQ("LibFunctLoadErr", raised.m_key);
    ASSERT_EQ(3u, raised.m_parameters.size());
    EXPECT_EQ("RAND_bytes", raised.m_parameters[1]);
}

TEST(OpenSslWrapperTest, OldLibraryIsInitialisedAndGetsLockingCallbacksUntilTheWrapperGoes)
{
    // Kept loaded past the wrapper, to see what the wrapper leaves behind.
    void* keep = dlopen(FERROW_FAKECRYPTO_V102, RTLD_NOW);
    ASSERT_NE(nullptr, keep);
    auto initCalls = FakeFunction<int (*)()>(FERROW_FAKECRYPTO_V102, "fake_init_calls");
    // The counter lives in the library and may already have been raised by an earlier test, so
    // only the difference is checked.
    const int callsBefore = initCalls();

    SharedPtr<const OpenSslWrapper> wrapper = Load({FERROW_FAKECRYPTO_V102});
    EXPECT_TRUE(wrapper->InstalledLockingCallbacks());
    // One call each to OPENSSL_config, OPENSSL_add_all_algorithms_conf and
    // ERR_load_crypto_strings.
    EXPECT_EQ(callsBefore + 3, initCalls());
    LockingFunction installed = FakeFunction<LockingFunction (*)()>(FERROW_FAKECRYPTO_V102, "fake_locking_callback")();
    ASSERT_NE(nullptr, installed);
    // The callbacks lock and unlock the library's locks, numbered from 1.
    installed(1, 41, __FILE__, __LINE__);
    installed(2, 41, __FILE__, __LINE__);
    EXPECT_NE(nullptr, FakeFunction<void* (*)()>(FERROW_FAKECRYPTO_V102, "fake_dynlock_create_callback")());
    // This returns false if one of the three dynamic lock callbacks is missing or no lock is
    // created, so true covers the whole life of a lock.
    EXPECT_TRUE(FakeFunction<bool (*)()>(FERROW_FAKECRYPTO_V102, "fake_exercise_dynlock")());

    // Drops the last reference, which destroys the wrapper. The library stays loaded through keep,
    // so its globals can still be read below.
    wrapper.Reset();
    EXPECT_TRUE(FakeFunction<bool (*)()>(FERROW_FAKECRYPTO_V102, "fake_all_callbacks_cleared")());
    dlclose(keep);
}

TEST(OpenSslWrapperTest, CallbacksOfAnotherComponentAreLeftAlone)
{
    // The handle keeps one copy of the library, and so its callback pointers, alive across both
    // wrappers. Without it the library could be unloaded between them and lose the state under
    // test.
    void* keep = dlopen(FERROW_FAKECRYPTO_V102, RTLD_NOW);
    ASSERT_NE(nullptr, keep);
    auto install = FakeFunction<void (*)(LockingFunction)>(FERROW_FAKECRYPTO_V102, "fake_install_foreign_callback");
    auto current = FakeFunction<LockingFunction (*)()>(FERROW_FAKECRYPTO_V102, "fake_locking_callback");

    // Installed before the wrapper: it installs nothing and removes nothing.
    install(&ForeignLockingCallback);
    {
        SharedPtr<const OpenSslWrapper> wrapper = Load({FERROW_FAKECRYPTO_V102});
        EXPECT_FALSE(wrapper->InstalledLockingCallbacks());
    }
    // Read after the scope has ended, when the wrapper has already been destroyed.
    EXPECT_EQ(&ForeignLockingCallback, current());

    // Replaced after the wrapper installed its own: they stay.
    install(nullptr);
    {
        SharedPtr<const OpenSslWrapper> wrapper = Load({FERROW_FAKECRYPTO_V102});
        EXPECT_TRUE(wrapper->InstalledLockingCallbacks());
        // Only the static locking callback is replaced here, so on destruction the wrapper finds a
        // pointer that is not its own.
        install(&ForeignLockingCallback);
    }
    EXPECT_EQ(&ForeignLockingCallback, current());
    // Leaves the library without a foreign callback, which a later test on the same loaded copy
    // would otherwise meet.
    install(nullptr);
    dlclose(keep);
}

TEST(OpenSslWrapperTest, OldLibraryNeedsItsStartUpFunctionsButNotItsLockingOnes)
{
    // Without the start-up functions an old library is no usable candidate. Without the locking
    // functions it still loads, and the wrapper just installs no callbacks.
    EXPECT_EQ("LibsLoadErr", RaisedBy([] { Load({FERROW_FAKECRYPTO_V102_NO_INIT}); }).m_key);
    SharedPtr<const OpenSslWrapper> wrapper = Load({FERROW_FAKECRYPTO_V102_NO_LOCKING});
    EXPECT_FALSE(wrapper->InstalledLockingCallbacks());
}

// The process-wide instance and the library-name setting --------------------------------------------

class CryptoSettingsTest : public ::testing::Test
{
protected:
    // HOME points into the temporary directory, which keeps the lookup of settings away from the
    // real home. The empty settings are in place before the platform starts.
    CryptoSettingsTest() : m_home("HOME", m_dir.Path().c_str()), m_variable("TAVROINI", nullptr)
    {
        UseSettings("");
        Platform::InitializePlatform(false);
    }

    // Undoes the constructor in reverse: the platform goes first, then the settings reader.
    ~CryptoSettingsTest() override
    {
        Platform::UninitializePlatform();
        TavroSettingReader::Finalize();
    }

    // Writes the lines under the Driver section and makes the reader load them. A test may call it
    // again to change settings midway; each line needs its own line end.
    void UseSettings(const std::string& in_lines)
    {
        const std::string path = m_dir / "crypto.ini";
        WriteFile(path, "[Driver]\n" + in_lines);
        setenv("TAVROINI", path.c_str(), 1);
        // The old reader has to go first, so that the instance created next reads the file just
        // written.
        TavroSettingReader::Finalize();
        TavroSettingReader::InitializeInstance(tavro_wstring("crypto.ini"), tavro_wstring("TAVROINI"),
                                               tavro_wstring("Driver"));
    }

    // The order of declaration matters: m_home is initialised from the path of m_dir, so m_dir
    // must be constructed before it.
    TempDir m_dir;
    ScopedEnv m_home;
    ScopedEnv m_variable;
};

TEST_F(CryptoSettingsTest, DefaultNamesAreTheSystemLibraries)
{
    // With no setting the newer library comes first, and the loader takes the first candidate that
    // fits.
    const std::vector<tavro_wstring> names = OpenSslWrapper::GetLibNames(nullptr);
    ASSERT_EQ(2u, names.size());
    EXPECT_EQ("libcrypto.so.3", names[0].GetAsUTF8());
    EXPECT_EQ("libcrypto.so.1.1", names[1].GetAsUTF8());
}

TEST_F(CryptoSettingsTest, SettingNamesTheOnlyCandidate)
{
    UseSettings(std::string("OPENSSLWRAPPER_LIB_NAME=") + FERROW_FAKECRYPTO_TOO_NEW + "\n");
    const std::vector<tavro_wstring> names = OpenSslWrapper::GetLibNames(nullptr);
    ASSERT_EQ(1u, names.size());
    EXPECT_EQ(FERROW_FAKECRYPTO_TOO_NEW, names[0].GetAsUTF8());
    // The system library would load, but only the named file is tried; a
    // later request tries again.
    EXPECT_EQ("LibsLoadErr", RaisedBy([] { OpenSslWrapper::GetInstance(nullptr); }).m_key);

    // The failure above is not remembered: the same process now loads the newly named file.
    UseSettings(std::string("OPENSSLWRAPPER_LIB_NAME=") + FERROW_FAKECRYPTO_V3 + "\n");
    SharedPtr<const OpenSslWrapper> first = OpenSslWrapper::GetInstance(nullptr);
    EXPECT_EQ(FERROW_FAKECRYPTO_V3, first->GetLibraryPath().GetAsUTF8());
    // Both requests give the same object, not two wrappers over one library.
    EXPECT_EQ(first.Get(), OpenSslWrapper::GetInstance(nullptr).Get());
}

TEST_F(CryptoSettingsTest, KeyFailureRaisesWithTheLibraryText)
{
    UseSettings(std::string("OPENSSLWRAPPER_LIB_NAME=") + FERROW_FAKECRYPTO_V3 + "\n");
    // The wrapper has to be held before the lookup below, because FakeFunction finds only
    // libraries that are already loaded.
    SharedPtr<const OpenSslWrapper> wrapper = OpenSslWrapper::GetInstance(nullptr);
    auto failRand = FakeFunction<void (*)(bool)>(FERROW_FAKECRYPTO_V3, "fake_fail_rand");
    failRand(true);
    const Raised raised = RaisedBy([] { OpenSslAes256BlockEncryption cipher(nullptr); });
    // The flag is a global of the library, so it is cleared before the checks and cannot disturb
    // later key generation.
    failRand(false);
    EXPECT_EQ("SwapFileEncryptErr", raised.m_key);
    EXPECT_EQ((std::vector<std::string>{"RAND_bytes(m_value, sizeof(m_value))", "fake random source failed"}),
              raised.m_parameters);
}

// AES-256 on the system's library ---------------------------------------------------------------------

class AesTest : public CryptoSettingsTest
{
protected:
    // The base class has already started the platform with empty settings, so the cipher gets the
    // default library.
    AesTest() : m_cipher(BlockEncryptionFactory::CreateDefaultBlockEncryption(nullptr)) {}

    // Byte i is the seed plus 7 times i, modulo 256: seed 3 gives 3, 10, 17. The values repeat
    // only after 256 bytes, so neighbouring cipher blocks differ.
    static std::vector<unsigned char> Pattern(size_t in_length, unsigned char in_seed)
    {
        std::vector<unsigned char> bytes(in_length);
        for (size_t i = 0; i < in_length; ++i)
        {
            bytes[i] = static_cast<unsigned char>(in_seed + i * 7);
        }
        return bytes;
    }

    // The output is exactly as long as the input, so this suits only lengths that are multiples of
    // 16.
    std::vector<unsigned char> Encrypt(IBlockEncryption& in_cipher, int64_t in_position,
                                       const std::vector<unsigned char>& in_plain)
    {
        std::vector<unsigned char> out(in_plain.size());
        EXPECT_EQ(in_plain.size(),
                  in_cipher.EncryptBlock(in_position, in_plain.data(), in_plain.size(), out.data(), out.size()));
        return out;
    }

    // A wrong key or position still gives the full length without an error, so callers have to
    // compare the bytes.
    std::vector<unsigned char> Decrypt(IBlockEncryption& in_cipher, int64_t in_position,
                                       const std::vector<unsigned char>& in_encrypted)
    {
        std::vector<unsigned char> out(in_encrypted.size());
        EXPECT_EQ(in_encrypted.size(), in_cipher.DecryptBlock(in_position, in_encrypted.data(), in_encrypted.size(),
                                                              out.data(), out.size()));
        return out;
    }

    // Destroyed before the base destructor runs, so the cipher is gone when the platform is shut
    // down.
    AutoPtr<IBlockEncryption> m_cipher;
};

TEST_F(AesTest, LoadsTheSystemLibrary)
{
    SharedPtr<const OpenSslWrapper> wrapper = OpenSslWrapper::GetInstance(nullptr);
    // Passes only where the system has a usable libcrypto.so.3, the first of the default names.
    EXPECT_EQ("libcrypto.so.3", wrapper->GetLibraryPath().GetAsUTF8());
}

TEST_F(AesTest, EncryptedSizeIsWholeCipherBlocks)
{
    // Sizes round up to the next multiple of 16, so 17 gives 32. A full block gets no extra
    // padding block: 16 stays 16.
    const std::pair<uint64_t, uint64_t> cases[] = {{0, 0}, {1, 16}, {15, 16}, {16, 16}, {17, 32}, {4096, 4096}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.second, m_cipher->ComputeEncryptedSize(c.first)) << c.first;
    }
}

TEST_F(AesTest, BlocksRoundTripOnlyAtTheirOwnPosition)
{
    const std::vector<unsigned char> plain = Pattern(4096, 3);
    const std::vector<unsigned char> encrypted = Encrypt(*m_cipher, 8192, plain);
    EXPECT_NE(plain, encrypted);
    EXPECT_EQ(plain, Decrypt(*m_cipher, 8192, encrypted));

    // CBC: another position changes only the first cipher block of the result.
    const std::vector<unsigned char> elsewhere = Decrypt(*m_cipher, 4096, encrypted);
    // CBC decryption mixes the initialisation vector into bytes 0 to 15 only. Each later block is
    // mixed with the cipher block before it, which is the same at both positions.
    EXPECT_NE(std::vector<unsigned char>(plain.begin(), plain.begin() + 16),
              std::vector<unsigned char>(elsewhere.begin(), elsewhere.begin() + 16));
    EXPECT_EQ(std::vector<unsigned char>(plain.begin() + 16, plain.end()),
              std::vector<unsigned char>(elsewhere.begin() + 16, elsewhere.end()));

    // The same text at two positions gives two cipher texts.
    EXPECT_NE(encrypted, Encrypt(*m_cipher, 0, plain));
}

TEST_F(AesTest, EveryInstanceHasItsOwnKey)
{
    AutoPtr<IBlockEncryption> other = BlockEncryptionFactory::CreateDefaultBlockEncryption(nullptr);
    const std::vector<unsigned char> plain = Pattern(64, 9);
    const std::vector<unsigned char> mine = Encrypt(*m_cipher, 0, plain);
    // Text and position are equal, so only the key can make the difference.
    EXPECT_NE(mine, Encrypt(*other, 0, plain));
    EXPECT_NE(plain, Decrypt(*other, 0, mine));
}

TEST_F(AesTest, LengthErrorsNameTheFailedStep)
{
    const std::vector<unsigned char> input(32, 1);
    std::vector<unsigned char> output(16);
    // Ten bytes are no whole cipher block and the cipher adds no padding, so the final step fails
    // although 16 bytes of output are enough.
    const Raised unpadded = RaisedBy([&] { m_cipher->EncryptBlock(0, input.data(), 10, output.data(), 16); });
    EXPECT_EQ("SwapFileEncryptErr", unpadded.m_key);
    ASSERT_EQ(2u, unpadded.m_parameters.size());
    EXPECT_EQ("EVP_EncryptFinal_ex(context.Get(), outputPtr, &operationLength)", unpadded.m_parameters[0]);

    // Ten bytes need 16 bytes of output, so 15 are refused by the length check before the cipher
    // runs.
    EXPECT_EQ((std::vector<std::string>{"OpenSslAes256BlockEncryption::EncryptBlock", "Output buffer too short"}),
              RaisedBy([&] { m_cipher->EncryptBlock(0, input.data(), 10, output.data(), 15); }).m_parameters);

    // Each length breaks another rule: 0 is empty, 20 is not a multiple of 16, and 32 is a
    // multiple but exceeds the 16 bytes of output.
    for (uint64_t length : {0, 20, 32})
    {
        EXPECT_EQ((std::vector<std::string>{"OpenSslAes256BlockEncryption::DecryptBlock",
                                            "Invalid input buffer length or output buffer too short"}),
                  RaisedBy([&] { m_cipher->DecryptBlock(0, input.data(), length, output.data(), 16); }).m_parameters)
            << length;
    }
}

} // namespace
