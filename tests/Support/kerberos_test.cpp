// The GSSAPI wrapper and the Kerberos credential classes over the scripted
// GSSAPI library (kerberos_fake_gssapi.cpp) and, for loading and status texts,
// the system library. The real handshake against a KDC is in kerberos_kdc_test.cpp.

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/Security/GSSAPIWrapper.h"
#include "Support/Security/KerberosCredentialFactory.h"
#include "Support/Security/KerberosCredentials.h"
#include "Support/Security/KerberosSecurity.h"
#include "Support/Security/KerberosSecurityContext.h"

#include "exceptions_fakes.h"
#include "kerberos_fake_gssapi.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace Tavro::Support;

namespace {

const char* const FAKE_LIBRARY = FERROW_FAKE_GSSAPI;
const char* const MISSING_LIBRARY = "libferrow-no-such-gssapi.so.0";

// What an operation raised: the message key and the parameters as UTF-8, or
// an empty key when nothing was raised.
struct Raised
{
    std::string key;
    std::vector<std::string> parameters;
    bool invalidOperation = false;

    std::string Parameter(size_t in_index) const
    {
        return in_index < parameters.size() ? parameters[in_index] : std::string("<no parameter>");
    }
};

Raised Raise(const std::function<void()>& in_operation)
{
    Raised raised;
    try
    {
        in_operation();
    }
    catch (const InvalidOperationException& e)
    {
        raised.key = e.GetMessageKeyOrText().GetAsUTF8();
        for (const tavro_wstring& parameter : e.GetMessageParams())
        {
            raised.parameters.push_back(parameter.GetAsUTF8());
        }
        raised.invalidOperation = true;
    }
    catch (const ErrorException& e)
    {
        raised.key = e.GetMessageKeyOrText().GetAsUTF8();
        for (const tavro_wstring& parameter : e.GetMessageParams())
        {
            raised.parameters.push_back(parameter.GetAsUTF8());
        }
    }
    return raised;
}

AutoArrayPtr<unsigned char> Token(const std::string& in_text)
{
    AutoArrayPtr<unsigned char> token(in_text.size());
    std::memcpy(token.Get(), in_text.data(), in_text.size());
    return token;
}

std::string Text(const AutoArrayPtr<unsigned char>& in_token)
{
    return std::string(reinterpret_cast<const char*>(in_token.Get()), in_token.GetLength());
}

bool HasRecord(const FerrowTest::FakeLogger& in_log, const std::string& in_operation, const std::string& in_where,
               const std::string& in_textPrefix)
{
    for (const auto& record : in_log.Records())
    {
        if (record.operation == in_operation && record.where == in_where &&
            0 == record.text.compare(0, in_textPrefix.size(), in_textPrefix))
        {
            return true;
        }
    }
    return false;
}

// The wrapper over the scripted library, with the library's state reset.
class FakeGssapiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Held open for the whole case, so that the state outlives the
        // wrapper's own load and unload.
        m_library = dlopen(FAKE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, m_library) << dlerror();
        auto stateFunction = reinterpret_cast<FakeGssState* (*)()>(dlsym(m_library, "fake_gss_state"));
        ASSERT_NE(nullptr, stateFunction);
        m_state = stateFunction();
        *m_state = FakeGssState();
        m_state->grantedFlags = ~0u;
        std::strcpy(m_state->defaultPrincipal, "alice@FAKE.TEST");
        std::strcpy(m_state->clientName, "client@FAKE.TEST");
    }

    void TearDown() override
    {
        if (m_library)
        {
            dlclose(m_library);
        }
    }

    void ExpectNothingLeft() const
    {
        EXPECT_EQ(0, m_state->liveCredentials);
        EXPECT_EQ(0, m_state->liveNames);
        EXPECT_EQ(0, m_state->liveBuffers);
        EXPECT_EQ(0, m_state->liveContexts);
    }

    void* m_library = nullptr;
    FakeGssState* m_state = nullptr;
    GSSAPIWrapper m_gssApi{std::vector<std::string>{FAKE_LIBRARY}};
    FerrowTest::FakeLogger m_log{LOG_TRACE};
};

// --- Loading ---------------------------------------------------------------

TEST(GSSAPIWrapperLoadTest, DefaultCandidateIsTheSystemLibrary)
{
    EXPECT_EQ(std::vector<std::string>{"libgssapi_krb5.so.2"}, GSSAPIWrapper::GetDefaultLibraryNames());
    GSSAPIWrapper gssApi;
    EXPECT_FALSE(gssApi.IsLoaded());
    gssApi.CheckDelayLoad();
    EXPECT_TRUE(gssApi.IsLoaded());
}

TEST(GSSAPIWrapperLoadTest, FailedLoadRaisesEveryTimeAndLeavesNothingLoaded)
{
    struct Case
    {
        const char* library;
        const char* why;
    };
    const Case cases[] = {
        {MISSING_LIBRARY, "no such file"},
        {"libc.so.6", "opens, but has none of the entry points"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        GSSAPIWrapper gssApi(std::vector<std::string>{c.library});
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            OM_uint32 minorStatus = 0;
            gss_buffer_desc buffer = GSS_C_EMPTY_BUFFER;
            const Raised raised = Raise([&] { gssApi.gss_release_buffer(&minorStatus, &buffer); });
            EXPECT_EQ("GSSAPILoadFailed", raised.key);
            ASSERT_EQ(1u, raised.parameters.size());
            EXPECT_EQ(c.library, raised.parameters[0]);
            EXPECT_FALSE(gssApi.IsLoaded());
        }
    }
}

TEST(GSSAPIWrapperLoadTest, LaterCandidateLoadsWhenAnEarlierOneFails)
{
    GSSAPIWrapper gssApi(std::vector<std::string>{MISSING_LIBRARY, "libc.so.6", FAKE_LIBRARY});
    gssApi.CheckDelayLoad();
    EXPECT_TRUE(gssApi.IsLoaded());
}

TEST(GSSAPIWrapperLoadTest, LoadFailureReachesTheCredentialClasses)
{
    GSSAPIWrapper gssApi(std::vector<std::string>{MISSING_LIBRARY});
    TavroCredentialFactory factory(nullptr, &gssApi);
    AutoPtr<ICredentials> credentials = factory.GetLocalCredentials();
    EXPECT_EQ("GSSAPILoadFailed", Raise([&] { credentials->GetName(); }).key);
    AutoArrayPtr<unsigned char> reply;
    EXPECT_EQ("GSSAPILoadFailed", Raise([&] { factory.GetAuthenticatedCredentials(Token("x"), reply); }).key);
}

TEST_F(FakeGssapiTest, UnloadIsHarmlessUnloadedAndTheNextCallLoadsAgain)
{
    m_gssApi.Unload();
    EXPECT_FALSE(m_gssApi.IsLoaded());
    m_gssApi.CheckDelayLoad();
    EXPECT_TRUE(m_gssApi.IsLoaded());
    m_gssApi.Unload();
    EXPECT_FALSE(m_gssApi.IsLoaded());
    OM_uint32 minorStatus = 0;
    gss_buffer_desc buffer = GSS_C_EMPTY_BUFFER;
    EXPECT_EQ(GSS_S_COMPLETE, m_gssApi.gss_release_buffer(&minorStatus, &buffer));
    EXPECT_TRUE(m_gssApi.IsLoaded());
}

TEST_F(FakeGssapiTest, ConcurrentFirstCallsLoadOnce)
{
    std::vector<std::thread> threads;
    std::vector<OM_uint32> results(8, 1);
    for (size_t i = 0; i < results.size(); ++i)
    {
        threads.emplace_back([this, &results, i] {
            OM_uint32 minorStatus = 0;
            gss_buffer_desc buffer = GSS_C_EMPTY_BUFFER;
            results[i] = m_gssApi.gss_release_buffer(&minorStatus, &buffer);
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(std::vector<OM_uint32>(8, GSS_S_COMPLETE), results);
}

// --- Status texts ------------------------------------------------------------

TEST(GSSAPIWrapperStatusTest, SystemLibraryTexts)
{
    GSSAPIWrapper gssApi;
    EXPECT_EQ("Major: 0 Minor: 0", gssApi.GetErrorMessage(0, 0).GetAsUTF8());

    const std::string routineOnly = gssApi.GetErrorMessage(GSS_S_BAD_NAME, 0).GetAsUTF8();
    const std::string head = "Routine Error: \n";
    const std::string tail = "\nMajor: 131072 Minor: 0";
    ASSERT_GT(routineOnly.size(), head.size() + tail.size()) << routineOnly;
    EXPECT_EQ(head, routineOnly.substr(0, head.size()));
    EXPECT_EQ(tail, routineOnly.substr(routineOnly.size() - tail.size()));
    EXPECT_EQ(std::string::npos, routineOnly.find("Error retrieving")) << routineOnly;
}

TEST_F(FakeGssapiTest, StatusTextHasEveryFieldUnderItsHeadingInOrder)
{
    const OM_uint32 major = GSS_S_CALL_INACCESSIBLE_READ | GSS_S_BAD_NAME | GSS_S_CONTINUE_NEEDED;
    EXPECT_EQ("Routine Error: \ngss 131072\n"
              "Calling Error: \ngss 16777216\n"
              "Supplementary Info: \ngss 1\n"
              "Mechanism Info: \nmech 7\nmech 7 (more)\n"
              "Major: " + std::to_string(major) + " Minor: 7",
              m_gssApi.GetErrorMessage(major, 7).GetAsUTF8());
    EXPECT_EQ("Mechanism Info: \nmech 4294967295\nmech 4294967295 (more)\nMajor: 0 Minor: 4294967295",
              m_gssApi.GetErrorMessage(0, 0xFFFFFFFFu).GetAsUTF8());
    EXPECT_EQ(0, m_state->liveBuffers);
}

TEST_F(FakeGssapiTest, StatusTextSaysSoWhenTheLibraryCannotDescribeAStatus)
{
    m_state->displayStatusFails = true;
    EXPECT_EQ("Routine Error: \nError retrieving GSS error message.\n"
              "Mechanism Info: \nError retrieving GSS error message.\nMajor: 131072 Minor: 3",
              m_gssApi.GetErrorMessage(GSS_S_BAD_NAME, 3).GetAsUTF8());
}

// --- Security singleton --------------------------------------------------------

TEST(TavroSecurityTest, LastReleaseUnloadsTheLibrary)
{
    TavroSecurity security;
    security.AddRefAPI();
    security.AddRefAPI();
    security.GetGSSAPIWrapper().CheckDelayLoad();
    security.ReleaseRefAPI();
    EXPECT_TRUE(security.GetGSSAPIWrapper().IsLoaded());
    security.ReleaseRefAPI();
    EXPECT_FALSE(security.GetGSSAPIWrapper().IsLoaded());
    EXPECT_FALSE(security.CreateCredentialFactory(nullptr).IsNull());
}

// --- Local credentials -----------------------------------------------------------

TEST_F(FakeGssapiTest, PrincipalHandlesAreCachedCaseInsensitively)
{
    {
        TavroLocalCredentials credentials(&m_log, &m_gssApi, false);
        const gss_cred_id_t first = credentials.GetCredentialHandle(tavro_wstring(L"bob@FAKE.TEST"));
        EXPECT_EQ(first, credentials.GetCredentialHandle(tavro_wstring(L"BOB@fake.test")));
        EXPECT_EQ(1, m_state->acquireCalls);
        EXPECT_EQ(GSS_C_INITIATE, m_state->lastCredUsage);
        EXPECT_EQ("bob@FAKE.TEST", std::string(m_state->lastImportedName));
        EXPECT_EQ(0, m_state->liveNames);
    }
    ExpectNothingLeft();
}

TEST_F(FakeGssapiTest, DefaultCredentialsMatchingAnEarlierPrincipalReuseItsHandle)
{
    {
        TavroLocalCredentials credentials(&m_log, &m_gssApi, false);
        const gss_cred_id_t named = credentials.GetCredentialHandle(tavro_wstring(L"ALICE@fake.test"));
        EXPECT_EQ(named, credentials.GetCredentialHandle());
        EXPECT_EQ(2, m_state->acquireCalls);
        EXPECT_EQ(1, m_state->liveCredentials) << "the second acquisition must be released";
        EXPECT_EQ(named, credentials.GetCredentialHandle());
        EXPECT_EQ(2, m_state->acquireCalls);
        EXPECT_EQ("ALICE@fake.test", credentials.GetName().GetAsUTF8());
    }
    ExpectNothingLeft();
}

TEST_F(FakeGssapiTest, DefaultCredentialsAreFiledUnderTheirDisplayName)
{
    TavroLocalCredentials credentials(&m_log, &m_gssApi, true);
    const gss_cred_id_t defaultHandle = credentials.GetCredentialHandle();
    EXPECT_EQ(GSS_C_ACCEPT, m_state->lastCredUsage);
    EXPECT_EQ(defaultHandle, credentials.GetCredentialHandle(tavro_wstring(L"Alice@FAKE.TEST")));
    EXPECT_EQ(1, m_state->acquireCalls);
    EXPECT_EQ("alice@FAKE.TEST", credentials.GetName().GetAsUTF8());
}

TEST_F(FakeGssapiTest, NonAsciiNamesTravelAsApplicationEncodingBytes)
{
    // U+00FC is two bytes in UTF-8: the import takes the byte length, and the
    // display name comes back decoded in the same encoding.
    const tavro_wstring principal(L"j\u00fcrgen@FAKE.TEST");
    std::strcpy(m_state->defaultPrincipal, "j\xc3\xbcrgen@FAKE.TEST");
    TavroLocalCredentials credentials(&m_log, &m_gssApi, false);
    const gss_cred_id_t handle = credentials.GetCredentialHandle(principal);
    EXPECT_EQ(17u, m_state->lastImportedLength);
    EXPECT_EQ("j\xc3\xbcrgen@FAKE.TEST", std::string(m_state->lastImportedName));
    EXPECT_TRUE(principal == credentials.GetName(handle)) << credentials.GetName(handle).GetAsUTF8();
    EXPECT_TRUE(principal == credentials.GetName());
    EXPECT_EQ(handle, credentials.GetCredentialHandle());
}

TEST_F(FakeGssapiTest, AcquisitionFailuresRaiseWithTheStatusTextAndReleaseEverything)
{
    struct Case
    {
        const char* what;
        std::function<void(FakeGssState&)> script;
        std::function<void(TavroLocalCredentials&)> operation;
        const char* key;
        const char* logged;
        const char* statusTail;
    };
    const Case cases[] = {
        {"import fails",
         [](FakeGssState& s) { s.importMajor = GSS_S_BAD_NAME; },
         [](TavroLocalCredentials& c) { c.GetCredentialHandle(tavro_wstring(L"bob")); },
         "FailedToAcquireCredentials", "Failed to import name: bob", "Major: 131072 Minor: 0"},
        {"acquire by name fails",
         [](FakeGssState& s) { s.acquireMajor = GSS_S_NO_CRED; s.acquireMinor = 5; },
         [](TavroLocalCredentials& c) { c.GetCredentialHandle(tavro_wstring(L"bob")); },
         "FailedToAcquireCredentials", "Failed to acquire credentials: ", "Major: 458752 Minor: 5"},
        {"acquire default fails",
         [](FakeGssState& s) { s.acquireMajor = GSS_S_NO_CRED; },
         [](TavroLocalCredentials& c) { c.GetCredentialHandle(); },
         "FailedToAcquireCredentials", "Failed to acquire credentials: ", "Major: 458752 Minor: 0"},
        {"inquire fails",
         [](FakeGssState& s) { s.inquireMajor = GSS_S_NO_CRED; },
         [](TavroLocalCredentials& c) { c.GetName(); },
         "FailedToGetUsername", "Failed to inquire credentials for name: ", "Major: 458752 Minor: 0"},
        {"display fails",
         [](FakeGssState& s) { s.displayNameMajor = GSS_S_BAD_NAME; },
         [](TavroLocalCredentials& c) { c.GetName(); },
         "FailedToGetUsername", "Failed to get display name: ", "Major: 131072 Minor: 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        FerrowTest::FakeLogger log(LOG_TRACE);
        {
            TavroLocalCredentials credentials(&log, &m_gssApi, false);
            c.script(*m_state);
            const Raised raised = Raise([&] { c.operation(credentials); });
            EXPECT_EQ(c.key, raised.key);
            const std::string status = raised.Parameter(0);
            EXPECT_EQ(c.statusTail, status.substr(status.size() - std::min(status.size(), strlen(c.statusTail))))
                << status;
            EXPECT_TRUE(HasRecord(log, "LogError", std::string("Tavro::Support|TavroLocalCredentials|") +
                                                      (std::strcmp(c.key, "FailedToGetUsername") ? "DelayAcquireCredentials" : "GetName"),
                                  c.logged));
            EXPECT_EQ(0, m_state->liveCredentials);
            EXPECT_EQ(0, m_state->liveNames);
            EXPECT_EQ(0, m_state->liveBuffers);
        }
        TearDown();
    }
}

TEST_F(FakeGssapiTest, ExecuteAsRunsTheActionOnTheCallingThread)
{
    struct Action : ICredentials::PrivilegedAction
    {
        void DoAction() override { thread = std::this_thread::get_id(); }
        std::thread::id thread;
    } action;
    TavroCredentialFactory factory(&m_log, &m_gssApi);
    factory.GetLocalCredentials()->ExecuteAs(action);
    EXPECT_EQ(std::this_thread::get_id(), action.thread);
}

TEST_F(FakeGssapiTest, OperationsRecordTheirEntry)
{
    TavroLocalCredentials credentials(&m_log, &m_gssApi, false);
    credentials.GetCredentialHandle();
    EXPECT_TRUE(HasRecord(m_log, "LogFunctionEntrance", "Tavro::Support|TavroLocalCredentials|TavroLocalCredentials", ""));
    EXPECT_TRUE(HasRecord(m_log, "LogFunctionEntrance", "Tavro::Support|TavroLocalCredentials|GetCredentialHandle(Default)", ""));
    EXPECT_TRUE(HasRecord(m_log, "LogInfo", "Tavro::Support|TavroLocalCredentials|DelayAcquireCredentials",
                          "Successfully acquired credentials for current user."));

    FerrowTest::FakeLogger quiet(LOG_DEBUG);
    TavroLocalCredentials quietCredentials(&quiet, &m_gssApi, false);
    quietCredentials.GetCredentialHandle();
    for (const auto& record : quiet.Records())
    {
        EXPECT_NE("LogFunctionEntrance", record.operation) << "entries are logged above the debug level only";
    }
}

// --- Initiator -------------------------------------------------------------------

TEST_F(FakeGssapiTest, MutualHandshakeCompletesWhenTheFlagIsGranted)
{
    {
        TavroLocalCredentials credentials(&m_log, &m_gssApi, false);
        AutoPtr<ISecurityContext> context = credentials.GetSecurityContext(tavro_wstring(L"svc/host@FAKE.TEST"));
        EXPECT_EQ("svc/host@FAKE.TEST", std::string(m_state->lastImportedName));
        context->SetRequestMutualAuthentication(true);
        EXPECT_TRUE(context->GetRequestMutualAuthentication());
        EXPECT_FALSE(context->GetRequestDelegation());

        AutoArrayPtr<unsigned char> first = context->GetToken();
        EXPECT_TRUE(m_state->lastInputWasNoBuffer);
        EXPECT_EQ(static_cast<OM_uint32>(GSS_C_MUTUAL_FLAG), m_state->lastReqFlags);
        EXPECT_EQ(FAKE_TOKEN_FIRST, Text(first));

        AutoArrayPtr<unsigned char> last = context->UpdateToken(Token("reply-1"));
        EXPECT_FALSE(m_state->lastInputWasNoBuffer);
        EXPECT_TRUE(last.IsNull());
        EXPECT_EQ(0u, last.GetLength());
        EXPECT_TRUE(HasRecord(m_log, "LogInfo", "Tavro::Support|TavroSecurityContext|UpdateToken",
                              "Security context has been established."));
        EXPECT_TRUE(HasRecord(m_log, "LogDebug", "Tavro::Support|TavroSecurityContext|UpdateToken",
                              "Output token size: 7"));
        EXPECT_EQ(0, m_state->liveBuffers);
    }
    ExpectNothingLeft();
}

TEST_F(FakeGssapiTest, ContextThatWithholdsARequestedFlagFails)
{
    struct Case
    {
        const char* what;
        bool mutual;
        bool delegation;
        OM_uint32 granted;
        int stepsBeforeFailure;
        const char* named;
    };
    const Case cases[] = {
        {"mutual withheld", true, false, 0, 1, "mutual authentication"},
        {"delegation withheld", false, true, 0, 0, "credential delegation"},
        {"delegation withheld, mutual granted", true, true, GSS_C_MUTUAL_FLAG, 1, "credential delegation"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        {
            m_state->grantedFlags = c.granted;
            TavroLocalCredentials credentials(&m_log, &m_gssApi, false);
            AutoPtr<ISecurityContext> context = credentials.GetSecurityContext(tavro_wstring(L"svc@FAKE.TEST"));
            context->SetRequestMutualAuthentication(c.mutual);
            context->SetRequestDelegation(c.delegation);
            Raised raised;
            if (0 == c.stepsBeforeFailure)
            {
                raised = Raise([&] { context->GetToken(); });
            }
            else
            {
                EXPECT_EQ(FAKE_TOKEN_FIRST, Text(context->GetToken()));
                raised = Raise([&] { context->UpdateToken(Token("reply-1")); });
            }
            EXPECT_EQ("IntegratedSecurityAuthFailed", raised.key);
            EXPECT_NE(std::string::npos, raised.Parameter(0).find(c.named)) << raised.Parameter(0);
            EXPECT_EQ(0, m_state->liveBuffers);
        }
        ExpectNothingLeft();
        TearDown();
    }
}

TEST_F(FakeGssapiTest, DelegationIsRequestedOnlyBeforeTheFirstStep)
{
    TavroLocalCredentials credentials(&m_log, &m_gssApi, false);
    AutoPtr<ISecurityContext> context = credentials.GetSecurityContext(tavro_wstring(L"svc@FAKE.TEST"));
    context->SetRequestDelegation(true);
    EXPECT_EQ(FAKE_TOKEN_FIRST, Text(context->GetToken()));
    EXPECT_EQ(static_cast<OM_uint32>(GSS_C_DELEG_FLAG), m_state->lastReqFlags);
    EXPECT_EQ("SecurityContextInProgress", Raise([&] { context->SetRequestDelegation(false); }).key);
    EXPECT_EQ("SecurityContextInProgress", Raise([&] { context->SetRequestMutualAuthentication(true); }).key);
    EXPECT_TRUE(context->GetRequestDelegation());
    EXPECT_FALSE(context->GetRequestMutualAuthentication());
}

TEST_F(FakeGssapiTest, InitiatorFailuresRaiseAuthFailed)
{
    {
        TavroLocalCredentials credentials(&m_log, &m_gssApi, false);
        AutoPtr<ISecurityContext> context = credentials.GetSecurityContext(tavro_wstring(L"svc@FAKE.TEST"));
        context->SetRequestMutualAuthentication(true);
        context->GetToken();
        const Raised raised = Raise([&] { context->UpdateToken(Token("garbage")); });
        EXPECT_EQ("IntegratedSecurityAuthFailed", raised.key);
        EXPECT_NE(std::string::npos, raised.Parameter(0).find("Major: 589824 Minor: 0")) << raised.Parameter(0);
        EXPECT_TRUE(HasRecord(m_log, "LogError", "Tavro::Support|TavroSecurityContext|UpdateToken",
                              "Failed to initialize security context: Routine Error: "));

        m_state->importMajor = GSS_S_BAD_NAMETYPE;
        const Raised badTarget = Raise([&] { credentials.GetSecurityContext(tavro_wstring(L"??")); });
        EXPECT_EQ("IntegratedSecurityAuthFailed", badTarget.key);
        EXPECT_TRUE(HasRecord(m_log, "LogError", "Tavro::Support|TavroSecurityContext|TavroSecurityContext",
                              "Failed to initialize security context: "));
    }
    ExpectNothingLeft();
}

// --- Acceptor --------------------------------------------------------------------

TEST_F(FakeGssapiTest, AcceptHandshakeHandsOverTheContext)
{
    {
        TavroCredentialFactory factory(&m_log, &m_gssApi);
        std::strcpy(m_state->clientName, "cl\xc3\xa9ment@FAKE.TEST");
        AutoArrayPtr<unsigned char> reply = Token("stale");
        EXPECT_TRUE(factory.GetAuthenticatedCredentials(AutoArrayPtr<unsigned char>(), reply).IsNull());
        EXPECT_TRUE(m_state->lastInputWasNoBuffer);
        EXPECT_EQ("reply-1", Text(reply));
        EXPECT_TRUE(factory.IsAcceptInProgress());

        AutoPtr<ICredentials> client = factory.GetAuthenticatedCredentials(Token(FAKE_TOKEN_SECOND), reply);
        ASSERT_FALSE(client.IsNull());
        EXPECT_TRUE(reply.IsNull());
        EXPECT_FALSE(factory.IsAcceptInProgress());
        EXPECT_EQ(1, m_state->liveContexts) << "the context belongs to the credentials now";
        EXPECT_TRUE(tavro_wstring(L"cl\u00e9ment@FAKE.TEST") == client->GetName()) << client->GetName().GetAsUTF8();
        EXPECT_TRUE(HasRecord(m_log, "LogDebug", "Tavro::Support|TavroCredentialFactory|GetAuthenticatedCredentials",
                              "The size of received security token from client is : 7 bytes"));

        struct NoAction : ICredentials::PrivilegedAction
        {
            void DoAction() override { ADD_FAILURE() << "must not run"; }
        } action;
        TavroCredentials& credentials = static_cast<TavroCredentials&>(*client);
        const std::vector<std::pair<std::string, std::function<void()>>> unsupported = {
            {"TavroAuthenticatedCredentials::ExecuteAs", [&] { credentials.ExecuteAs(action); }},
            {"TavroAuthenticatedCredentials::GetCredentialHandle", [&] { credentials.GetCredentialHandle(); }},
            {"TavroAuthenticatedCredentials::GetCredentialHandle",
             [&] { credentials.GetCredentialHandle(tavro_wstring(L"x")); }},
            {"TavroAuthenticatedCredentials::GetSecurityContext",
             [&] { credentials.GetSecurityContext(tavro_wstring(L"t")); }},
            {"TavroAuthenticatedCredentials::GetSecurityContext",
             [&] { credentials.GetSecurityContext(tavro_wstring(L"p"), tavro_wstring(L"t")); }},
        };
        for (const auto& operation : unsupported)
        {
            const Raised raised = Raise(operation.second);
            EXPECT_TRUE(raised.invalidOperation) << operation.first;
            EXPECT_EQ("InvalidOperation", raised.key);
            EXPECT_EQ(operation.first, raised.Parameter(0));
        }

        m_state->inquireMajor = GSS_S_NO_CONTEXT;
        EXPECT_EQ("FailedToAcquireCredentials", Raise([&] { client->GetName(); }).key);
        m_state->inquireMajor = 0;
        m_state->displayNameMajor = GSS_S_BAD_NAME;
        EXPECT_EQ("FailedToAcquireCredentials", Raise([&] { client->GetName(); }).key);
        EXPECT_EQ(0, m_state->liveNames);
        EXPECT_EQ(0, m_state->liveBuffers);
    }
    ExpectNothingLeft();
}

TEST_F(FakeGssapiTest, FailedAcceptAbandonsTheHandshakeSoTheNextClientSucceeds)
{
    {
        TavroCredentialFactory factory(&m_log, &m_gssApi);
        AutoArrayPtr<unsigned char> reply = Token("stale");
        const Raised raised = Raise([&] { factory.GetAuthenticatedCredentials(Token(FAKE_TOKEN_BAD), reply); });
        EXPECT_EQ("IntegratedSecurityAuthFailed", raised.key);
        EXPECT_TRUE(HasRecord(m_log, "LogError", "Tavro::Support|TavroCredentialFactory|GetAuthenticatedCredentials",
                              "Failed to initialize security context: "));
        EXPECT_FALSE(factory.IsAcceptInProgress());
        EXPECT_EQ(0, m_state->liveContexts);

        EXPECT_TRUE(factory.GetAuthenticatedCredentials(Token(FAKE_TOKEN_FIRST), reply).IsNull());
        EXPECT_FALSE(factory.GetAuthenticatedCredentials(Token(FAKE_TOKEN_SECOND), reply).IsNull());
    }
    ExpectNothingLeft();
}

TEST_F(FakeGssapiTest, FactoryDeletesAPendingHandshake)
{
    {
        TavroCredentialFactory factory(&m_log, &m_gssApi);
        AutoArrayPtr<unsigned char> reply;
        EXPECT_TRUE(factory.GetAuthenticatedCredentials(Token(FAKE_TOKEN_FIRST), reply).IsNull());
        EXPECT_EQ(1, m_state->liveContexts);
    }
    ExpectNothingLeft();
}

} // namespace
