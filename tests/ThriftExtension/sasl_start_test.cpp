// The SASL library's client side is started once per process, by the first
// connection that needs it; a start that fails is reported and tried again by
// the next connection. A process of its own: the library's start is
// process-wide state. The failure is made real by handing the library a
// mutex allocator that fails while a flag is set (the library allocates its
// mutexes while it starts).
#include "ThriftExtension/TESettings.h"
#include "ThriftExtension/TETSaslClientTransport.h"
#include "ThriftExtension/TETSocket.h"
#include "Support/Exceptions/ErrorException.h"

#include <gtest/gtest.h>

#include <sasl/sasl.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace {

using Tavro::ThriftExtension::TESettings;
using Tavro::ThriftExtension::TETSaslClientTransport;

std::atomic<bool> g_failMutexes{false};

void* AllocateMutex()
{
    return g_failMutexes ? nullptr : new std::mutex();
}

int LockMutex(void* in_mutex)
{
    static_cast<std::mutex*>(in_mutex)->lock();
    return SASL_OK;
}

int UnlockMutex(void* in_mutex)
{
    static_cast<std::mutex*>(in_mutex)->unlock();
    return SASL_OK;
}

void FreeMutex(void* in_mutex)
{
    delete static_cast<std::mutex*>(in_mutex);
}

// The key of the error that making a PLAIN client raises, or "made".
std::string MakeClient(TESettings& in_settings)
{
    const auto socket = std::make_shared<apache::thrift::transport::TETSocket>("127.0.0.1", 9, in_settings);
    try
    {
        TETSaslClientTransport client(socket, in_settings, "localhost", nullptr);
        return "made";
    }
    catch (const Tavro::Support::ErrorException& failure)
    {
        return failure.GetMessageKeyOrText().GetAsUTF8();
    }
}

TEST(SaslLibraryStart, AFailedStartIsReportedAndTriedAgainByTheNextConnection)
{
    sasl_set_mutex(AllocateMutex, LockMutex, UnlockMutex, FreeMutex);
    TESettings settings;
    settings.m_saslAuthMech = Tavro::ThriftExtension::TE_SASL_PLAIN;
    settings.m_uid = "ferrow";
    settings.m_pwd = "pw";

    g_failMutexes = true;
    EXPECT_EQ("TEFailedInitializeSaslClientLib", MakeClient(settings));
    EXPECT_FALSE(TETSaslClientTransport::IsSaslLibraryStarted());

    g_failMutexes = false;
    EXPECT_EQ("made", MakeClient(settings));
    EXPECT_TRUE(TETSaslClientTransport::IsSaslLibraryStarted());
    // Started once: a later connection finds it started.
    EXPECT_EQ("made", MakeClient(settings));
}

} // namespace
