// Sign-in with what a process reads from its environment: the browser named
// by FERROW_TEST_BROWSER (honoured only with test settings on), started by
// the driver's own launcher, and the auto-close time of the success page
// from the driver-wide configuration, read once per process. Each suite
// runs in a process of its own (CMakeLists.txt sets the variables).
#include "signin_client_testing.h"

#include "ThriftExtension/WebServer.h"

#include "DriverSupport/DSProductHelper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace FerrowTest;
using namespace Tavro::ThriftExtension;
using Tavro::Support::LOG_TRACE;
using Tavro::Support::tavro_wstring;

namespace hive = apache::hive::service::cli::thrift;

namespace {

std::string Variable(const char* in_name)
{
    const char* value = std::getenv(in_name);
    return value ? value : "";
}

TEST(BrowserVariable, WithTestSettingsOnTheNamedProgramSignsIn)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    TempDirectory directory("ferrow-browser-variable-");
    CertificateMaker maker(directory);
    ASSERT_TRUE(maker.Issue("localhost", "/CN=localhost", "subjectAltName=DNS:localhost"));
    setenv("FERROW_TEST_BROWSER_LOG", (directory / "urls").c_str(), 1);
    setenv("FERROW_TEST_BROWSER_CA", (directory / "ca.pem").c_str(), 1);
    TlsPeer page(directory / "localhost.pem", directory / "localhost.key");
    page.Serve([](SSL* in_ssl) { AnswerOneRequest(in_ssl, &SignInPage); });
    HS2Server server(SignInServer("https://localhost:" + std::to_string(page.Port()) + "/signin"));
    server.Start();
    TESettings settings = SignInSettings();
    settings.m_isTestSettingsEnabled = true;
    SignInStack stack(server, settings);
    hive::TOpenSessionResp opened;
    const CaughtError error = Caught([&] { stack.client.OpenSession(opened, hive::TOpenSessionReq()); });
    if (error.raised)
    {
        ListenerClient(page.Port()).Close();
    }
    page.Join();
    ASSERT_FALSE(error.raised) << error.key;
    EXPECT_EQ(hive::TStatusCode::SUCCESS_STATUS, opened.status.statusCode);
    EXPECT_EQ("signin-token-1", settings.m_accessToken);
    const std::string urls = FileText(directory / "urls");
    EXPECT_EQ(0u, urls.find("https://localhost:" + std::to_string(page.Port()) + "/signin?port=")) << urls;
}

TEST(BrowserVariable, WithTestSettingsOffTheVariableIsIgnored)
{
    ASSERT_NE("", Variable("FERROW_TEST_BROWSER"));
    EXPECT_EQ(Variable("FERROW_TEST_BROWSER"), WebBrowser::ChooseProgram(true));
    EXPECT_EQ("xdg-open", WebBrowser::ChooseProgram(false));
    std::vector<std::string> programs;
    const WebBrowser::Launcher previous =
        WebBrowser::SetLauncher([&](const std::string& in_program, const std::string&) {
            programs.push_back(in_program);
            return true;
        });
    FakeLogger log(LOG_TRACE);
    WebBrowser::OpenBrowser(" https://localhost/signin ", log, false);
    WebBrowser::OpenBrowser("https://localhost/signin", log);
    WebBrowser::SetLauncher(previous);
    EXPECT_EQ((std::vector<std::string>{"xdg-open", "xdg-open"}), programs);
    EXPECT_TRUE(AnyLineHolds(log, "Opening the browser: xdg-open https://localhost/signin"));
}

TEST(BrowserVariable, AProgramThatCannotStartFailsTheSignIn)
{
    FakeLogger log(LOG_TRACE);
    EXPECT_FALSE(WebBrowser::SpawnProgram("/nonexistent/ferrow-browser", "https://localhost/"));
    setenv("FERROW_TEST_BROWSER", "/nonexistent/ferrow-browser", 1);
    EXPECT_EQ("TEWebBrowserFailedToOpen", Caught([&] { WebBrowser::OpenBrowser("https://localhost/", log, true); }).key);
}

// The value FERROW_TEST_AUTO_CLOSE in the driver configuration; the page
// must show FERROW_TEST_AUTO_CLOSE_PAGE.
TEST(AutoClose, TheSuccessPageClosesAfterTheConfiguredTime)
{
    TempDirectory directory("ferrow-auto-close-");
    const std::string ini = directory / "tavro.ferrowodbc.ini";
    std::ofstream(ini) << "[Driver]\nAuthSuccessBrowserAutoCloseWaitTimeMs=" << Variable("FERROW_TEST_AUTO_CLOSE")
                       << "\n";
    setenv("TAVROFERROWINI", ini.c_str(), 1);
    Tavro::DriverSupport::DSProductHelper::SetProductInfo(tavro_wstring("none.did"), tavro_wstring("Ferrow ODBC Driver"),
                                                          tavro_wstring("2.7.1"), "Ferrow", L"FERROWINI",
                                                          L".ferrowodbc.ini", tavro_wstring("Tavro"));
    TESettings settings;
    FakeLogger log(LOG_TRACE);
    WebServer server(settings, log, 20, 0);
    server.Start();
    ListenerClient client(server.GetPort());
    client.Send(FormPost("token=t&status=true"));
    const std::string page = BodyOf(client.ReadAll());
    server.Join();
    EXPECT_NE(std::string::npos, page.find("}, " + Variable("FERROW_TEST_AUTO_CLOSE_PAGE") + ");  }</script>"))
        << page;
    if (Variable("FERROW_TEST_AUTO_CLOSE") != Variable("FERROW_TEST_AUTO_CLOSE_PAGE"))
    {
        EXPECT_TRUE(AnyLineHolds(log, "An error occurred while converting the value " +
                                          Variable("FERROW_TEST_AUTO_CLOSE") +
                                          " as an unsigned integer for the AuthSuccessBrowserAutoCloseWaitTimeMs "
                                          "configuration. Using the default 5000 MS for the configuration instead."));
    }
    unsetenv("TAVROFERROWINI");
}

} // namespace
