// The OCI settings shared with the heartbeat thread: the token is copied
// under its lock and the key object is counted atomically.
#include "ThriftExtension/TEOCISettings.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace Tavro::ThriftExtension;

TEST(TEOCISettingsThreadsTest, ACopyWaitsForTheTokenLock)
{
    TEOCISettings source;
    source.SetToken("first");
    std::atomic<bool> copied(false);
    std::string copiedToken;
    source.m_tokenLock.Enter();
    std::thread copier([&] {
        TEOCISettings copy(source);
        copiedToken = copy.GetToken();
        copied = true;
    });
    // While the refresher holds the lock the copy cannot have finished.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(copied.load());
    source.m_token = "second";
    source.m_tokenLock.Leave();
    copier.join();
    EXPECT_TRUE(copied.load());
    EXPECT_EQ("second", copiedToken);
}

TEST(TEOCISettingsThreadsTest, CopiesOnManyThreadsKeepTheKeyCountExact)
{
    TEOCISettings source;
    source.m_keyPair = new TEAutoEVPPKey(EVP_PKEY_new());
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back([&source] {
            for (int i = 0; i < 20000; ++i)
            {
                TEOCISettings copy(source);
                copy.SetToken("t");
            }
        });
    }
    // Replacing the token while the copies read it.
    threads.emplace_back([&source] {
        for (int i = 0; i < 20000; ++i)
        {
            source.SetToken(std::to_string(i));
        }
    });
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    TEAutoEVPPKey* key = source.m_keyPair.Get();
    EXPECT_EQ(2u, key->Retain());
    key->Release();
}
