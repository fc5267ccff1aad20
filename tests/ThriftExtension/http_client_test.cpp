// The requests the HTTP client sends and what it makes of replies: golden
// request texts per authentication type and proxy form, cookies, refused
// line breaks, status and header rules, Retry-After and the login time-out,
// over a socket to a scripted raw responder on 127.0.0.1.
#include "http_client_testing.h"

#include "ThriftExtension/TEUtils.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>

using namespace FerrowTest;
using namespace Tavro::ThriftExtension;

namespace {

const std::string OK_REPLY = Reply("HTTP/1.1 200 OK", "ok");
// Tests append the status number, as in UNRECOGNIZED + "503", and compare the whole message.
const std::string UNRECOGNIZED = "transport: Bad Status: Unrecognized response with no error message header. "
                                 "Status code: ";
const std::string LINE_BREAK = "transport: An HTTP request line holds a line break: the request is not sent";

// The search resumes behind the inserted text, so a replacement that itself holds in_from is not
// replaced again. in_from needs at least one character, because an empty text is found at every
// position and the loop would not end.
std::string Replaced(std::string in_text, const std::string& in_from, const std::string& in_to)
{
    for (size_t at = in_text.find(in_from); std::string::npos != at; at = in_text.find(in_from, at + in_to.size()))
    {
        in_text.replace(at, in_from.size(), in_to);
    }
    return in_text;
}

// The fixed part of every request after the cookies.
const std::string FIXED_HEADERS = "Content-Type: application/x-thrift\r\nContent-Length: 3\r\n"
                                  "Accept: application/x-thrift\r\nUser-Agent: FerrowTest/1.0\r\n"
                                  "Cache-Control: no-cache\r\n";

// One row of the table: configure changes the plain settings, expected is the complete request
// text, and hooks lists the hook calls that the client must record, in order.
struct RequestCase
{
    const char* name;
    std::function<void(TESettings&)> configure;
    // "{HOST}" stands for 127.0.0.1:port.
    std::string expected;
    std::vector<std::string> hooks;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name instead of
// the bytes of the structure.
void PrintTo(const RequestCase& in_case, std::ostream* out_stream)
{
    *out_stream << in_case.name;
}

std::vector<RequestCase> RequestCases()
{
    // The port is known only once a responder is listening, so the rows carry a placeholder that
    // the test fills in. The body "req" is the three bytes that the fixed Content-Length
    // announces.
    const std::string head = "POST /cliservice HTTP/1.1\r\nHost: {HOST}\r\n";
    return {
        {"no authentication", [](TESettings&) {}, head + FIXED_HEADERS + "\r\nreq", {}},
        {"basic",
         [](TESettings& io) {
             io.m_httpAuthType = TE_HTTP_AUTH_BASIC;
             // These credentials go out exactly as they are set. The proxy rows differ: they give
             // user and password apart, and the client joins and encodes them.
             io.m_basicAuthCredentials = "dXNlcjpwdw==";
         },
         head + FIXED_HEADERS + "Authorization: Basic dXNlcjpwdw==\r\n\r\nreq",
         {}},
        {"negotiate", [](TESettings& io) { io.m_httpAuthType = TE_HTTP_AUTH_NEGOTIATE; },
         head + FIXED_HEADERS + "Authorization: Negotiate a3JiLXRva2Vu\r\n\r\nreq", {}},
        {"bearer through the token hook",
         [](TESettings& io) {
             // The row sets no token itself; the hook has to run for "refreshed-token" to be sent.
             io.m_httpAuthType = TE_HTTP_AUTH_TOKEN;
             io.m_tokenAuthMode = 0;
         },
         head + FIXED_HEADERS + "Authorization: Bearer refreshed-token\r\n\r\nreq",
         {"CheckOAuthAccessToken"}},
        {"token pass-through",
         [](TESettings& io) {
             // Mode 1 with flow 1 must give the same request and the same hook call as mode 0
             // above.
             io.m_httpAuthType = TE_HTTP_AUTH_TOKEN;
             io.m_tokenAuthMode = 1;
             io.m_tokenAuthFlow = 1;
         },
         head + FIXED_HEADERS + "Authorization: Bearer refreshed-token\r\n\r\nreq",
         {"CheckOAuthAccessToken"}},
        {"browser sign-in with the port header",
         [](TESettings& io) {
             // Mode 1 with flow 0 sends the stored token without calling the hook. The identifier
             // begins with a blank, as a value captured from a reply does, and the expected line
             // has one blank after the colon, so the client must not add another.
             io.m_httpAuthType = TE_HTTP_AUTH_TOKEN;
             io.m_tokenAuthMode = 1;
             io.m_tokenAuthFlow = 0;
             io.m_samlSettings.m_tokenResponsePort = "5555";
             io.m_samlSettings.m_clientIdentifier = " client-7";
             io.m_accessToken = "sso-token";
         },
         head + "X-Hive-Client-Identifier: client-7\r\n" + FIXED_HEADERS +
             "X-Hive-Token-Response-Port: 5555\r\nAuthorization: Bearer sso-token\r\n\r\nreq",
         {}},
        {"client credentials send no token",
         [](TESettings& io) {
             // With flow 2 the token is set on purpose, to show that it is neither sent nor
             // refreshed through the hook.
             io.m_httpAuthType = TE_HTTP_AUTH_TOKEN;
             io.m_tokenAuthMode = 1;
             io.m_tokenAuthFlow = 2;
             io.m_accessToken = "unused";
         },
         head + FIXED_HEADERS + "\r\nreq",
         {}},
        {"plain HTTP proxy with credentials and custom headers last",
         [](TESettings& io) {
             // Without TLS the proxy needs the absolute address in the request line, and its own
             // credentials come right after Host. X-B is set before X-A, yet X-A is sent first,
             // because the map is walked in name order.
             io.m_httpProxySettings.m_useProxy = true;
             io.m_httpProxySettings.m_proxyAuthType = 1;
             io.m_httpProxySettings.m_user = "pu";
             io.m_httpProxySettings.m_password = "pp";
             io.m_httpAuthType = TE_HTTP_AUTH_BASIC;
             io.m_basicAuthCredentials = "dXNlcjpwdw==";
             io.m_customHttpHeaders["X-B"] = "2";
             io.m_customHttpHeaders["X-A"] = "1";
         },
         "POST http://{HOST}/cliservice HTTP/1.1\r\nHost: {HOST}\r\nProxy-Authorization: Basic cHU6cHA=\r\n" +
             FIXED_HEADERS + "Authorization: Basic dXNlcjpwdw==\r\nX-A: 1\r\nX-B: 2\r\n\r\nreq",
         {}},
        {"proxy with TLS sends the path alone",
         [](TESettings& io) {
             // The flag changes how the request is built, not the socket of the test: the
             // responder still reads plain text. The same proxy credentials as above must not
             // appear in the request.
             io.m_isSSL = true;
             io.m_httpProxySettings.m_useProxy = true;
             io.m_httpProxySettings.m_proxyAuthType = 1;
             io.m_httpProxySettings.m_user = "pu";
             io.m_httpProxySettings.m_password = "pp";
         },
         head + FIXED_HEADERS + "\r\nreq",
         {}},
    };
}

class RequestTable : public ::testing::TestWithParam<RequestCase>
{
};

TEST_P(RequestTable, SendsTheGoldenRequest)
{
    const RequestCase& request = GetParam();
    // The settings have to be complete before the session is built from them; what the client
    // writes back is checked in session.settings.
    TESettings settings = PlainSettings();
    request.configure(settings);
    FixedTokenFactory factory;
    HttpSession session({Exchange{{OK_REPLY}}}, settings, &factory);
    EXPECT_EQ("ok", CallAndRead(*session.client, 2).body);
    const auto requests = session.responder.Requests();
    // This has to stop the test on failure, because the next check reads the first element.
    ASSERT_EQ(1u, requests.size());
    // The whole text is compared, so a header that is added, missing or moved fails the row, as
    // does a changed line end.
    EXPECT_EQ(Replaced(request.expected, "{HOST}", "127.0.0.1:" + std::to_string(session.responder.Port())),
              requests[0]);
    EXPECT_EQ(request.hooks, session.client->hooks);
    EXPECT_EQ(1u, session.settings.m_httpSettings.m_httpRequestCount);
}

// Each row becomes a test of its own, so one failing request does not hide the others.
INSTANTIATE_TEST_SUITE_P(Requests, RequestTable, ::testing::ValuesIn(RequestCases()));

// The missing factory is noticed before anything is written: the responder must have seen no
// request, not even a partial one without the Authorization line.
TEST(HttpRequests, NegotiateWithoutATokenFactorySendsNothing)
{
    TESettings settings = PlainSettings();
    settings.m_httpAuthType = TE_HTTP_AUTH_NEGOTIATE;
    HttpSession session({Exchange{{OK_REPLY}}}, settings);
    EXPECT_EQ("TEKrbTokenFactoryNotInitialized()", CallAndRead(*session.client, 2).error);
    EXPECT_TRUE(session.responder.Requests().empty());
}

TEST(HttpRequests, AnEmptyPortTextGivesTheHostAlone)
{
    RawResponder responder({Exchange{{OK_REPLY}}});
    TESettings settings = PlainSettings();
    // The socket gets the real port while the client gets an empty port text, which shows that the
    // text serves the Host line and not the connection.
    RecordingHttpClient client(LoopbackSocket(responder.Port()), "127.0.0.1", "", settings, nullptr, nullptr);
    client.open();
    EXPECT_EQ("ok", CallAndRead(client, 2).body);
    // Position 0 means that the request starts with this text. As it runs on into Content-Type, it
    // also proves that no line stands between Host and the fixed headers.
    EXPECT_EQ(0u, responder.Requests().at(0).find("POST /cliservice HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type"));
}

// Settings and captured reply values are sent as written; one holding CR or
// LF would add header lines of its own.
TEST(HttpRequests, ALineBreakInAnySentTextRefusesTheRequest)
{
    // The rows cover CR with LF, LF alone and CR alone, in the user agent, the path, a custom
    // header and the credentials. The last one has its break at the very end of the text, where
    // nothing follows it.
    const std::vector<std::function<void(TESettings&)>> cases = {
        [](TESettings& io) { io.m_httpUserAgent = "agent\r\nX-Injected: 1"; },
        [](TESettings& io) { io.m_httpPath = "/cliservice\nX-Injected: 1"; },
        [](TESettings& io) { io.m_customHttpHeaders["X-Tag"] = "v\rX-Injected: 1"; },
        [](TESettings& io) {
            io.m_httpAuthType = TE_HTTP_AUTH_BASIC;
            io.m_basicAuthCredentials = "abc\r\n";
        },
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        TESettings settings = PlainSettings();
        cases[i](settings);
        HttpSession session({Exchange{{OK_REPLY}}}, settings);
        // The index in the message tells which row failed, since the rows have no names.
        EXPECT_EQ(LINE_BREAK, CallAndRead(*session.client, 2).error) << i;
        EXPECT_TRUE(session.responder.Requests().empty()) << i;
    }
}

// A bare LF is no line end in a reply, so it stays inside a captured value.
TEST(HttpRequests, ACapturedValueWithALineBreakIsNotSentBack)
{
    // The header name is one that the client captures and sends back with later requests, so a
    // server could otherwise choose header lines for it.
    HttpSession session({Exchange{{Reply("HTTP/1.1 200 OK", "ok", "X-Hive-Client-Identifier: id\nX-Injected: 1\r\n")}},
                         Exchange{{OK_REPLY}}});
    // Capturing the value does no harm to the reply that brought it: this call succeeds, and the
    // check takes effect only when the next request would contain the value.
    EXPECT_EQ("ok", CallAndRead(*session.client, 2).body);
    EXPECT_EQ(" id\nX-Injected: 1", session.settings.m_samlSettings.m_clientIdentifier);
    EXPECT_EQ(LINE_BREAK, CallAndRead(*session.client, 2).error);
    // The one request is that of the first call; the second was refused before any byte was sent.
    EXPECT_EQ(1u, session.responder.Requests().size());
}

// ---- Cookies ---------------------------------------------------------------

std::string CookieLineOf(const std::string& in_request)
{
    // The search text starts with the line end before the header, so a longer header name that
    // ends in "Cookie" does not match. Adding 2 skips that CR and LF, and the result stops before
    // the next line end. A request without cookies gives an empty text.
    const size_t at = in_request.find("\r\nCookie: ");
    if (std::string::npos == at)
    {
        return std::string();
    }
    return in_request.substr(at + 2, in_request.find("\r\n", at + 2) - at - 2);
}

// The four cookies differ in what can exclude them: the first fits the request path, the second
// has a foreign path, the third is not named in the settings of the tests, and the last requires
// TLS.
const std::string SET_COOKIES = "Set-Cookie: JSESSIONID=abc; Path=/cliservice; HttpOnly\r\n"
                                "Set-Cookie: other=o1; Path=/elsewhere\r\n"
                                "Set-Cookie: unlisted=u\r\n"
                                "Set-Cookie: third=t3; Secure\r\n";

TEST(HttpCookies, ListedCookiesOfTheRightPathAreSentBackInsteadOfTheAuthorization)
{
    TESettings settings = PlainSettings();
    // Three of the four cookies are listed, but over plain HTTP only JSESSIONID may return:
    // "other" fails on its path and "third" on its Secure mark.
    settings.m_httpAuthCookies = "JSESSIONID,other,third";
    settings.m_httpAuthType = TE_HTTP_AUTH_BASIC;
    settings.m_basicAuthCredentials = "dXNlcjpwdw==";
    settings.m_removeAuthHeader = true;
    HttpSession session({Exchange{{Reply("HTTP/1.1 200 OK", "ok", SET_COOKIES)}}, Exchange{{OK_REPLY}}}, settings);
    // The first call has no cookie yet and must still carry the Authorization line; the second has
    // one, and m_removeAuthHeader lets the cookie stand in for it.
    CallAndRead(*session.client, 2);
    CallAndRead(*session.client, 2);
    const auto requests = session.responder.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_NE(std::string::npos, requests[0].find("Authorization: Basic"));
    EXPECT_EQ("Cookie: JSESSIONID=abc", CookieLineOf(requests[1]));
    EXPECT_EQ(std::string::npos, requests[1].find("Authorization:"));
    // A cookie that is not listed is not merely left unsent, it is not stored either.
    EXPECT_EQ(0u, session.settings.m_httpSettings.m_httpCookies.count("unlisted"));
}

// The Secure cookie is now kept. The setting lists "third" first, but the line follows the order
// of the names, where the capital J sorts before the small t, and joins the pairs with a semicolon
// without a blank.
TEST(HttpCookies, SecureCookiesAreKeptOverTlsAndJoinedOnOneLineInNameOrder)
{
    TESettings settings = PlainSettings();
    settings.m_isSSL = true;
    settings.m_httpAuthCookies = "third,JSESSIONID";
    HttpSession session({Exchange{{Reply("HTTP/1.1 200 OK", "ok", SET_COOKIES)}}, Exchange{{OK_REPLY}}}, settings);
    CallAndRead(*session.client, 2);
    CallAndRead(*session.client, 2);
    EXPECT_EQ("Cookie: JSESSIONID=abc;third=t3", CookieLineOf(session.responder.Requests().at(1)));
}

TEST(HttpCookies, MaxAgeEndsACookieAndZeroMeansNoExpiry)
{
    TESettings settings = PlainSettings();
    settings.m_httpAuthCookies = "a,b,c";
    // The later "b=" without a value must not wipe the b=2 before it, and Max-Age=0 must not end
    // it: both later requests still expect b=2.
    HttpSession session({Exchange{{Reply("HTTP/1.1 200 OK", "ok",
                                         "Set-Cookie: a=1; Max-Age=60\r\nSet-Cookie: b=2; Max-Age=0\r\n"
                                         "Set-Cookie: c=plain\r\nSet-Cookie: b=; Path=/\r\n")}},
                         Exchange{{OK_REPLY}}, Exchange{{OK_REPLY}}},
                        settings);
    // The client reads its time from m_clock, so the test moves it instead of waiting. With
    // Max-Age=60 the cookie received at 1000000 is still sent at 1000059 and is gone at 1000060,
    // so the last second does not count.
    session.client->m_clock = 1000000;
    CallAndRead(*session.client, 2);
    session.client->m_clock = 1000059;
    CallAndRead(*session.client, 2);
    session.client->m_clock = 1000060;
    CallAndRead(*session.client, 2);
    const auto requests = session.responder.Requests();
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ("Cookie: a=1;b=2;c=plain", CookieLineOf(requests[1]));
    EXPECT_EQ("Cookie: b=2;c=plain", CookieLineOf(requests[2]));
    // An expired cookie keeps its entry in the map and loses its value, so a lookup by name still
    // succeeds.
    EXPECT_EQ("", session.settings.m_httpSettings.m_httpCookies.at("a").m_cookieValue);
}

TEST(HttpCookies, ANewClientResetsOnlyTheListedCookiesAndReinitializingEmptiesTheCache)
{
    TESettings settings = PlainSettings();
    // The empty names between the commas must be skipped; the size check at the end would count an
    // entry made for them.
    settings.m_httpAuthCookies = ",a,,";
    settings.m_httpSettings.m_httpCookies["a"] = TEHTTPCookieAttr("old");
    settings.m_httpSettings.m_httpCookies["kept"] = TEHTTPCookieAttr("k");
    HttpSession session({Exchange{{OK_REPLY}}}, settings);
    CallAndRead(*session.client, 2);
    // Creating the client blanked "a" because it is listed, while "kept" survives and is sent
    // although the setting does not name it.
    EXPECT_EQ("Cookie: kept=k", CookieLineOf(session.responder.Requests().at(0)));
    EXPECT_EQ("", session.settings.m_httpSettings.m_httpCookies.at("a").m_cookieValue);
    // Unlike a new client, this call removes entries that are not listed and leaves the listed
    // names.
    TETHttpClient::ReinitializeCookiesCache(session.settings);
    ASSERT_EQ(1u, session.settings.m_httpSettings.m_httpCookies.size());
    EXPECT_EQ("a", session.settings.m_httpSettings.m_httpCookies.begin()->first);
}

// Connections of one ODBC connection share its settings and give each
// client a record of its own: a client made later leaves the cookies of the
// others alone, and each sends back the one its server gave it.
TEST(HttpCookies, EachClientKeepsTheCookiesOfItsOwnRecord)
{
    TESettings settings = PlainSettings();
    settings.m_httpAuthCookies = "a";
    const std::vector<std::string> values = {"one", "two"};
    std::vector<std::unique_ptr<RawResponder>> servers;
    // The vector gets its full size before the first client is made, because the clients write
    // into its elements and growing it would move them.
    std::vector<TEHTTPSettings> records(values.size(), settings.m_httpSettings);
    std::vector<std::unique_ptr<RecordingHttpClient>> clients;
    for (size_t i = 0; i < values.size(); ++i)
    {
        servers.emplace_back(new RawResponder(
            {Exchange{{Reply("HTTP/1.1 200 OK", "ok", "Set-Cookie: a=" + values[i] + "\r\n")}}, Exchange{{OK_REPLY}}}));
        const int port = servers[i]->Port();
        clients.emplace_back(
            new RecordingHttpClient(LoopbackSocket(port), "127.0.0.1", std::to_string(port), settings, nullptr, nullptr));
        // The record is set before the client opens and receives anything, so its first cookie
        // already goes there and not into the shared settings.
        clients[i]->SetAnswerRecord(records[i]);
        clients[i]->open();
        CallAndRead(*clients[i], 2);
    }
    // This second loop starts only when both clients exist and hold a cookie. With one common
    // record, the first client would send the value "two" here.
    for (size_t i = 0; i < values.size(); ++i)
    {
        CallAndRead(*clients[i], 2);
        EXPECT_EQ("Cookie: a=" + values[i], CookieLineOf(servers[i]->Requests().at(1))) << i;
        EXPECT_EQ(values[i], records[i].m_httpCookies.at("a").m_cookieValue) << i;
    }
    // The settings that both clients were built from must have taken none of the cookies.
    EXPECT_TRUE(settings.m_httpSettings.m_httpCookies.empty());
}

// ---- Status lines and headers ------------------------------------------------

TEST(HttpReplies, TokenExpiredNoticesReachTheHookAndTheReplyStillFails)
{
    // The notice stands in the reason text of the first status line and in two headers of the
    // second reply, which gives three hook calls in all.
    HttpSession session({Exchange{{Reply("HTTP/1.1 400 Bad Request: token expired", "")}, true},
                         Exchange{{Reply("HTTP/1.1 401 Unauthorized", "",
                                         "WWW-Authenticate: Bearer error=invalid, token expired\r\n"
                                         "X-ThriftServer-Error-Message: the token expired\r\n")},
                                  true}});
    EXPECT_EQ(UNRECOGNIZED + "400", CallAndRead(*session.client, -1).error);
    session.client->close();
    session.client->open();
    EXPECT_EQ("TEAuthErrorWithDetails(The server refused the sign-in with HTTP status 401 (Unauthorized): "
        "the server asks for credentials: set AuthMech with UID and PWD.)",
              CallAndRead(*session.client, -1).error);
    // The hook gets the whole status line in the first case, but only the value in the header
    // cases, including the blank that followed the colon. The list keeps growing across the
    // reconnect.
    const std::vector<std::string> hooks = {"HandleAccessTokenExpired:HTTP/1.1 400 Bad Request: token expired",
                                            "HandleAccessTokenExpired: Bearer error=invalid, token expired",
                                            "HandleAccessTokenExpired: the token expired"};
    EXPECT_EQ(hooks, session.client->hooks);
    EXPECT_TRUE(session.settings.m_httpSettings.m_resetCxnWhenRetryOrException);
}

TEST(HttpReplies, TokenPassThroughWithoutAnExpiredNoticeFails)
{
    TESettings settings = PlainSettings();
    settings.m_httpAuthType = TE_HTTP_AUTH_TOKEN;
    settings.m_tokenAuthMode = 0;
    settings.m_tokenAuthFlow = 1;
    // The reply holds no "token expired" text, so there is nothing to refresh and the refusal is
    // reported with advice that fits a token sign-in.
    HttpSession session({Exchange{{Reply("HTTP/1.1 403 Forbidden", "")}}}, settings);
    EXPECT_EQ("TEAuthErrorWithDetails(The server refused the sign-in with HTTP status 403 (Forbidden): check the "
              "OAuth access token (Auth_AccessToken) or the OAuth flow that obtains it (Auth_Flow).)",
              CallAndRead(*session.client, -1).error);
}

TEST(HttpReplies, BrowserSignInCapturesTheRedirectAndForgetsTheTokenOn401)
{
    TESettings settings = PlainSettings();
    settings.m_httpAuthType = TE_HTTP_AUTH_TOKEN;
    settings.m_tokenAuthMode = 1;
    settings.m_tokenAuthFlow = 0;
    settings.m_httpAuthCookies = "s";
    // The mark starts as false so that the true expected at the end can only come from the 401
    // reply.
    settings.m_samlSettings.m_isBrowserAuthNeeded = false;
    HttpSession session({Exchange{{Reply("HTTP/1.1 302 Found", "",
                                         "Location: https://idp.example/login\r\n"
                                         "X-Hive-Client-Identifier: client-9\r\nSet-Cookie: s=v\r\n")}},
                         Exchange{{Reply("HTTP/1.1 401 Unauthorized", "")}}},
                        settings);
    // The redirect is a step of the sign-in and not a failure: the call gives no error, and the
    // target address and the identifier are kept for what follows.
    EXPECT_EQ("", CallAndRead(*session.client, -1).error);
    EXPECT_EQ(" https://idp.example/login", session.settings.m_samlSettings.m_location);
    EXPECT_EQ(" client-9", session.settings.m_samlSettings.m_clientIdentifier);
    // The test puts in the token that a finished browser sign-in would leave. The 401 must then
    // drop it together with the value of the cookie, so that the next attempt signs in anew and
    // reuses neither.
    session.settings.m_accessToken = "sso-token";
    EXPECT_EQ("TEAuthErrorWithDetails(Token expired: 401)", CallAndRead(*session.client, -1).error);
    EXPECT_EQ("", session.settings.m_accessToken);
    EXPECT_EQ("", session.settings.m_httpSettings.m_httpCookies.at("s").m_cookieValue);
    EXPECT_TRUE(session.settings.m_samlSettings.m_isBrowserAuthNeeded);
    EXPECT_FALSE(session.settings.m_httpSettings.m_processThriftErrorMsg);
}

TEST(HttpReplies, AnEmptyClientIdentifierHeaderNameMatchesNothing)
{
    TESettings settings = PlainSettings();
    // An empty name is a prefix of every header line, so a plain prefix comparison would take
    // "Server: test" for the client identifier.
    settings.m_samlSettings.m_clientIdentifierHeader = "";
    HttpSession session({Exchange{{Reply("HTTP/1.1 200 OK", "ok", "Server: test\r\n")}}}, settings);
    EXPECT_EQ("ok", CallAndRead(*session.client, 2).body);
    EXPECT_EQ("", session.settings.m_samlSettings.m_clientIdentifier);
}

// Two replies are needed: the first shows that "close" sets the mark, the second that "keep-alive"
// clears it again, so the mark describes the latest reply.
TEST(HttpReplies, TheConnectionHeaderMarksTheBackendForAResetWhenChecked)
{
    HttpSession session({Exchange{{Reply("HTTP/1.1 200 OK", "ok", "Connection: close\r\n")}},
                         Exchange{{Reply("HTTP/1.1 200 OK", "ok", "Connection: keep-alive\r\n")}}});
    CallAndRead(*session.client, 2);
    EXPECT_TRUE(session.settings.m_httpSettings.m_isResetBackendConnection);
    CallAndRead(*session.client, 2);
    EXPECT_FALSE(session.settings.m_httpSettings.m_isResetBackendConnection);
}

// ---- Retry-After ---------------------------------------------------------------

struct RetryCase
{
    const char* name;
    std::string statusLine;
    std::string headers;
    // The change is applied to the settings group of each status code, not just to that of the
    // reply's own.
    std::function<void(TERetryAfterSettings&)> configure;
    // Each text holds the decision, the status code and the seconds to wait, as in "Retry:503:30";
    // -1 in the last place means that no usable value was found.
    std::vector<std::string> hooks;
    std::string error;
};

void PrintTo(const RetryCase& in_case, std::ostream* out_stream)
{
    *out_stream << in_case.name;
}

// The dates in the rows are measured from this moment: 22:14:50 lies 90 seconds ahead and gives
// "Retry:503:90", while a date in the past gives a wait of 0.
const int64_t NOW = 1700000000; // Tue, 14 Nov 2023 22:13:20 GMT

// A value that is missing, unreadable or too large for 32 bits runs the Missing hook with -1. A
// negative number is treated differently: it raises an error of its own and runs no hook.
std::vector<RetryCase> RetryCases()
{
    const auto any = [](TERetryAfterSettings&) {};
    return {
        {"503 with seconds", "HTTP/1.1 503 Service Unavailable", "Retry-After: 30\r\n", any, {"Retry:503:30"},
         UNRECOGNIZED + "503"},
        {"429 without a value", "HTTP/1.1 429 Too Many Requests", "", any, {"Missing:429:-1"}, UNRECOGNIZED + "429"},
        {"429 disabled", "HTTP/1.1 429 Too Many Requests", "Retry-After: 5\r\n",
         [](TERetryAfterSettings& io) { io.m_isRetryEnabled = false; }, {"Disabled:429:5"}, UNRECOGNIZED + "429"},
        {"budget used up", "HTTP/1.1 429 Too Many Requests", "Retry-After: 5\r\n",
         [](TERetryAfterSettings& io) {
             // The elapsed time equals the limit, which pins that reaching the limit is enough to
             // stop and that it need not be exceeded.
             io.m_retryTimeout = 120;
             io.m_retryElapsed = 120;
         },
         {"Timeout:429:5"}, UNRECOGNIZED + "429"},
        {"no limit", "HTTP/1.1 429 Too Many Requests", "Retry-After: 5\r\n",
         [](TERetryAfterSettings& io) {
             // A limit of 0 means none, so even a large elapsed time still allows a retry.
             io.m_retryTimeout = 0;
             io.m_retryElapsed = 100000;
         },
         {"Retry:429:5"}, UNRECOGNIZED + "429"},
        {"blanks around the value", "HTTP/1.1 429 Too Many Requests", "Retry-After:   5  \r\n", any, {"Retry:429:5"},
         UNRECOGNIZED + "429"},
        {"negative value", "HTTP/1.1 429 Too Many Requests", "Retry-After: -5\r\n", any, {},
         "TEInvalidRetryAfterValueError(429)"},
        {"HTTP date ahead", "HTTP/1.1 503 Service Unavailable", "Retry-After: Tue, 14 Nov 2023 22:14:50 GMT\r\n", any,
         {"Retry:503:90"}, UNRECOGNIZED + "503"},
        {"RFC 850 date ahead", "HTTP/1.1 503 Service Unavailable",
         "Retry-After: Tuesday, 14-Nov-23 22:13:30 GMT\r\n", any, {"Retry:503:10"}, UNRECOGNIZED + "503"},
        {"asctime date ahead", "HTTP/1.1 503 Service Unavailable", "Retry-After: Tue Nov 14 22:13:21 2023\r\n", any,
         {"Retry:503:1"}, UNRECOGNIZED + "503"},
        {"HTTP date past", "HTTP/1.1 429 Too Many Requests", "Retry-After: Sun, 06 Nov 1994 08:49:37 GMT\r\n", any,
         {"Retry:429:0"}, UNRECOGNIZED + "429"},
        {"unreadable value", "HTTP/1.1 429 Too Many Requests", "Retry-After: soon\r\n", any, {"Missing:429:-1"},
         UNRECOGNIZED + "429"},
        {"beyond 32 bits", "HTTP/1.1 429 Too Many Requests", "Retry-After: 99999999999\r\n", any, {"Missing:429:-1"},
         UNRECOGNIZED + "429"},
        {"a 200 reply", "HTTP/1.1 200 OK", "Retry-After: 5\r\n", any, {}, ""},
    };
}

class RetryTable : public ::testing::TestWithParam<RetryCase>
{
};

TEST_P(RetryTable, RunsTheHookOfTheDecisionTable)
{
    const RetryCase& retry = GetParam();
    TESettings settings = PlainSettings();
    for (auto& group : settings.m_httpSettings.m_retryAfterSettings)
    {
        retry.configure(group.second);
    }
    HttpSession session({Exchange{{Reply(retry.statusLine, "", retry.headers)}}}, settings);
    // The clock has to be set before the call, because the client turns the HTTP dates into
    // seconds against it.
    session.client->m_clock = NOW;
    EXPECT_EQ(retry.error, CallAndRead(*session.client, -1).error);
    EXPECT_EQ(retry.hooks, session.client->hooks);
    const auto& groups = session.settings.m_httpSettings.m_retryAfterSettings;
    // Only the row with the 200 reply has neither hooks nor an error. Its Retry-After header must
    // be ignored, so both groups still hold -1.
    if (retry.hooks.empty() && retry.error.empty())
    {
        EXPECT_FALSE(groups.at(TE_HTTP_RESPONSE_TOO_MANY_REQUESTS).m_isRetryResponseReceived);
        EXPECT_EQ(-1, groups.at(TE_HTTP_RESPONSE_TOO_MANY_REQUESTS).m_retryAfterValue);
        EXPECT_EQ(-1, groups.at(TE_HTTP_RESPONSE_SERVICE_UNAVAILABLE).m_retryAfterValue);
    }
    // The size is tested first because the second part reads the first hook. find gives 0 only
    // when the text starts with "Timeout", so this branch takes the rows that did not time out.
    // The row that did is a 429, hence the look at that group.
    if (0 == retry.hooks.size() || 0 != retry.hooks[0].find("Timeout"))
    {
        EXPECT_FALSE(groups.at(TE_HTTP_RESPONSE_TOO_MANY_REQUESTS).m_isRetryTimedOut);
    }
    else
    {
        EXPECT_TRUE(groups.at(TE_HTTP_RESPONSE_TOO_MANY_REQUESTS).m_isRetryTimedOut);
    }
}

INSTANTIATE_TEST_SUITE_P(RetryAfter, RetryTable, ::testing::ValuesIn(RetryCases()));

// The server's own text "busy" is kept in the settings while the caller sees the general message
// for an unrecognized status. The two blanks before "busy" are the one of the format and the one
// that followed the colon in the header.
TEST(HttpRetryAfter, AServerErrorOfARetriedReplyIsStoredAndNotRaised)
{
    HttpSession session({Exchange{{Reply("HTTP/1.1 503 Service Unavailable", "",
                                         "X-ThriftServer-Error-Message: busy\r\nRetry-After: 2\r\n")}}});
    EXPECT_EQ(UNRECOGNIZED + "503", CallAndRead(*session.client, -1).error);
    EXPECT_EQ(std::vector<std::string>{"Retry:503:2"}, session.client->hooks);
    EXPECT_EQ("HTTP Response code: 503 ,  busy", session.settings.m_httpSettings.m_lastServerErrorMessage.GetAsUTF8());
    EXPECT_TRUE(session.settings.m_httpSettings.m_processRetryAfter);
    EXPECT_TRUE(session.settings.m_httpSettings.m_resetCxnWhenRetryOrException);
}

// The values are set away from their defaults first, so each check shows what the reset did. The
// received mark and the value are cleared, while the elapsed time and the timed-out mark stay, so
// the time already spent on retries keeps counting.
TEST(HttpRetryAfter, ResettingClearsValuesAndMarksButKeepsElapsedTime)
{
    TESettings settings;
    for (auto& group : settings.m_httpSettings.m_retryAfterSettings)
    {
        group.second.m_isRetryResponseReceived = true;
        group.second.m_retryAfterValue = 12;
        group.second.m_retryElapsed = 40;
        group.second.m_isRetryTimedOut = true;
    }
    TEUtils::ResetRetryAfterValues(settings.m_httpSettings.m_retryAfterSettings);
    // Without this check, an empty map would let the loop below pass without testing anything.
    ASSERT_EQ(2u, settings.m_httpSettings.m_retryAfterSettings.size());
    for (const auto& group : settings.m_httpSettings.m_retryAfterSettings)
    {
        EXPECT_FALSE(group.second.m_isRetryResponseReceived);
        EXPECT_EQ(-1, group.second.m_retryAfterValue);
        EXPECT_EQ(40u, group.second.m_retryElapsed);
        EXPECT_TRUE(group.second.m_isRetryTimedOut);
    }
}

// ---- Opening -------------------------------------------------------------------

TEST(HttpOpen, TheLoginTimeOutLeftBoundsBrowserSignIn)
{
    struct OpenCase
    {
        uint32_t loginTimeout;
        // The fake clock moves by this much while the connection opens, standing for the time used
        // up before the browser sign-in.
        int64_t secondsOpening;
        bool precedence;
        std::string error;
        int32_t webServerTimeout;
    };
    // What is left of the login time becomes the sign-in time-out: 30 - 12 gives 18. When nothing
    // is left, opening fails and the value stays at 120, as it does where the web server time-out
    // takes precedence. A login time-out of 0 sets no limit and passes on 0.
    const std::vector<OpenCase> cases = {
        {30, 0, false, "", 30}, {30, 12, false, "", 18}, {30, 30, false, "TESSOLoginTimeout(30)", 120},
        {0, 5, false, "", 0},   {30, 12, true, "", 120},
        // Beyond the signed range of the sign-in time-out: its largest value.
        {4000000000u, 0, false, "", 2147483647},
    };
    for (const OpenCase& open : cases)
    {
        RawResponder responder({Exchange{{OK_REPLY}}});
        TESettings settings = PlainSettings();
        settings.m_httpAuthType = TE_HTTP_AUTH_TOKEN;
        settings.m_tokenAuthMode = 1;
        settings.m_tokenAuthFlow = 0;
        settings.m_isLoginTimeoutSet = true;
        settings.m_loginTimeout = open.loginTimeout;
        settings.m_samlSettings.m_webServerTimeoutTakesPrecedence = open.precedence;
        // The port text "1" only has to be a text here; the connection uses the responder's real
        // port through the socket.
        RecordingHttpClient client(LoopbackSocket(responder.Port()), "127.0.0.1", "1", settings, nullptr, nullptr);
        client.m_clock = NOW;
        client.m_clockStep = open.secondsOpening;
        // An empty text stands for an open that raised nothing. The message names the login
        // time-out and the opening time to tell the rows apart.
        EXPECT_EQ(open.error, Describe([&] { client.open(); })) << open.loginTimeout << "/" << open.secondsOpening;
        EXPECT_EQ(open.webServerTimeout, settings.m_samlSettings.m_webServerTimeout);
    }
}

} // namespace

namespace {

// Both texts must match exactly, while the position of the record and the number of equal ones do
// not matter.
bool HasRecord(const FakeLogger& in_log, const std::string& in_where, const std::string& in_text)
{
    for (const FakeLogger::Record& record : in_log.Records())
    {
        if ((record.where == in_where) && (record.text == in_text))
        {
            return true;
        }
    }
    return false;
}

// Reply lines are logged as message parameters: conversion specifications in
// them come out as written.
TEST(HttpLogging, ReplyLinesAreLoggedAsTheyCameUnderTheirNames)
{
    // Used as a format, %s would read an argument that was not passed and %n would write through
    // one, so a server could disturb the process by its reply alone. The specifications stand once
    // in a header and once in a status line, because the two are logged in different places.
    RawResponder responder({Exchange{{Reply("HTTP/1.1 200 OK", "ok", "Location: /x%s%n\r\n")}},
                            Exchange{{"HTTP/1.1 204 No %n%s\r\n\r\n"}}});
    FakeLogger log(Tavro::Support::LOG_TRACE);
    TESettings settings = PlainSettings();
    RecordingHttpClient client(LoopbackSocket(responder.Port()), "127.0.0.1", "1", settings, nullptr, &log);
    client.open();
    EXPECT_EQ("ok", CallAndRead(client, 2).body);
    // The 204 reply is refused, and the error text, too, must repeat the status line unchanged.
    EXPECT_EQ("transport: Bad Status: Unrecognized response:HTTP/1.1 204 No %n%s", CallAndRead(client, -1).error);
    // The names differ in form between the records, with and without the outer namespace and with
    // different class names. They are compared literally, so any change to them in the client
    // shows up here.
    EXPECT_TRUE(HasRecord(log, "ThriftExtension|TETHttpClient|parseHeader", "Location header: Location: /x%s%n"));
    EXPECT_TRUE(HasRecord(log, "Tavro::ThriftExtension|TEHttpClient|parseStatusLine", "HTTP/1.1 204 No %n%s"));
    EXPECT_TRUE(HasRecord(log, "Tavro::ThriftExtension|TEHttpClient|flush", ""));
}

} // namespace
