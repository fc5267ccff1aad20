// The transport utilities: standardized connection errors, Base64, header
// attributes, URL decoding, query rewriting and token expiry.
#include "ThriftExtension/TEUtils.h"

#include "ThriftExtension/ITEKerberosTokenFactory.h"
#include "ThriftExtension/SaslException.h"
#include "ThriftExtension/TETSSLException.h"

#include "DriverSupport/DSEncryptionUtils.h"
#include "te_testing.h"

#include <gtest/gtest.h>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <thrift/TOutput.h>

#include <cstring>

using namespace Tavro::ThriftExtension;
using namespace FerrowTest;
using apache::thrift::transport::TTransportException;
using Tavro::DriverSupport::DSSSLSettings;
using Tavro::Support::LOG_DEBUG;
using Tavro::Support::LOG_WARNING;

namespace {

// With raised false, the component and key are not looked at; the tables write {false, 0, ""} for
// such rows.
struct Expected
{
    bool raised;
    int32_t component;
    std::string key;
};

// Compares what Caught recorded with the row. in_what counts only for component 200, whose errors
// must have it as their one parameter; for another component the parameter list must be empty.
void ExpectRaised(const Expected& in_expected, const CaughtError& in_actual, const std::string& in_what)
{
    EXPECT_EQ(in_expected.raised, in_actual.raised);
    // Nothing else to compare when no error is due; the check above has already reported an
    // unexpected one.
    if (!in_expected.raised)
    {
        return;
    }
    EXPECT_EQ(in_expected.component, in_actual.component);
    EXPECT_EQ(in_expected.key, in_actual.key);
    // Errors of the extension carry the failure's text; the driver-support
    // ones none.
    EXPECT_EQ(200 == in_expected.component ? std::vector<std::string>{in_what} : std::vector<std::string>{},
              in_actual.params);
}

// Sets just the two switches these tests vary; the other settings keep their defaults.
DSSSLSettings Ssl(bool in_isSSL, bool in_standardize)
{
    DSSSLSettings ssl;
    ssl.m_isSSL = in_isSSL;
    ssl.m_enableErrorMessageStandardization = in_standardize;
    return ssl;
}

} // namespace

TEST(TEUtilsErrorsTest, TlsFailuresByTheirText)
{
    struct Case
    {
        const char* what;
        bool sasl;
        Expected expected;
    };
    // The failure's text alone decides between the groups. With "SSL_read" the sasl flag picks
    // which side is said to lack SASL; the "SSL_connect" rows that raise give one key whatever
    // their flag. "Resource temporarily unavailable" must end the text: one "!" more and nothing
    // is raised.
    const Case cases[] = {
        {"SSL_read: wrong version", true, {true, 200, "TESASLClientToNOSASLServer"}},
        {"SSL_read: wrong version", false, {true, 200, "TENOSASLClientToSASLServer"}},
        {"SSL_connect: errno = 104", false, {true, 200, "TESSLCxnToNonSSLServerError"}},
        {"SSL_connect: error code: 1", true, {true, 200, "TESSLCxnToNonSSLServerError"}},
        {"SSL_connect: Resource temporarily unavailable", false, {true, 200, "TESSLCxnToNonSSLServerError"}},
        {"SSL_connect: Resource temporarily unavailable!", false, {false, 0, ""}},
        {"handshake failed", false, {false, 0, ""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const TETSSLException failure(TTransportException::UNKNOWN, c.what);
        // The row's text serves twice: as the exception's message and as the parameter the raised
        // error must carry.
        ExpectRaised(c.expected, Caught([&] { TEUtils::CheckAndThrowConnectionError(failure, c.sasl); }), c.what);
    }
}

TEST(TEUtilsErrorsTest, AnAttachedStandardizedErrorWinsAndIsKeptByCopies)
{
    // Both switches on, so the exception thrown below carries a standardized error besides its
    // text.
    const DSSSLSettings ssl = Ssl(true, true);
    try
    {
        TEUtils::ThrowStandardizedSSLException("no CA", "DSSslNoCaError", ssl);
        FAIL() << "nothing raised";
    }
    catch (const TETSSLException& e)
    {
        EXPECT_STREQ("no CA", e.what());
        EXPECT_EQ(TTransportException::INTERNAL_ERROR, e.getType());
        // Checks through a copy, so an attached error that copying dropped would show. The error
        // must be the attached one, component 110, and not one of the component 200 errors found
        // by text.
        const TETSSLException copy(e);
        const CaughtError raised = Caught([&] { TEUtils::CheckAndThrowConnectionError(copy, false); });
        EXPECT_EQ(110, raised.component);
        EXPECT_EQ("DSSslNoCaError", raised.key);
    }
    try
    {
        // The same key with standardization off: the exception has no error attached, though the
        // key was passed.
        TEUtils::ThrowStandardizedSSLException("SSL_read: x", "DSSslNoCaError", Ssl(true, false));
    }
    catch (const TETSSLException& e)
    {
        EXPECT_EQ(nullptr, e.GetStandardizedError());
    }
}

TEST(TEUtilsErrorsTest, TransportFailuresByModeAndSettings)
{
    struct Case
    {
        // Names the row in the trace, because the failure's text cannot: it is "timed out" or
        // "eof" in several rows and empty in one.
        const char* name;
        TTransportException::TTransportExceptionType type;
        const char* what;
        TETransportMode mode;
        bool isSSL;
        bool standardize;
        Expected expected;
    };
    // A time-out is judged by the transport mode alone in these rows. Otherwise HTTP with a text
    // gives the detailed error, and with an empty text, under standardized SSL, the wrong-server
    // one. For the other modes standardization gives a component 110 error on a plain connection;
    // without it a plain connection is told that the server may want SSL, and an SSL one raises
    // nothing.
    const Case cases[] = {
        {"TimedOutHttp", TTransportException::TIMED_OUT, "THRIFT_EAGAIN (timed out)", TE_TRANSPORT_HTTP, false, true,
         {true, 200, "TEHTTPClientToNonHTTPServer"}},
        {"TimedOutBinary", TTransportException::TIMED_OUT, "timed out", TE_TRANSPORT_BINARY, false, true,
         {true, 200, "TEBinaryClientToNonBinaryServer"}},
        {"TimedOutSasl", TTransportException::TIMED_OUT, "timed out", TE_TRANSPORT_SASL, false, true,
         {true, 200, "TESASLClientToNOSASLServer"}},
        {"OtherHttp", TTransportException::END_OF_FILE, "reset", TE_TRANSPORT_HTTP, true, true,
         {true, 200, "TEHTTPClientDetailedException"}},
        {"EmptyHttpMessageStandardizedSsl", TTransportException::UNKNOWN, "", TE_TRANSPORT_HTTP, true, true,
         {true, 110, "DSWrongServerError"}},
        {"StandardizedPlain", TTransportException::END_OF_FILE, "eof", TE_TRANSPORT_BINARY, false, true,
         {true, 110, "DSCurlRecvError"}},
        {"UnstandardizedPlain", TTransportException::END_OF_FILE, "eof", TE_TRANSPORT_SASL, false, false,
         {true, 200, "TENonSSLCxnToSSLServerError"}},
        {"UnstandardizedSsl", TTransportException::END_OF_FILE, "eof", TE_TRANSPORT_SASL, true, false,
         {false, 0, ""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TTransportException failure(c.type, c.what);
        const DSSSLSettings ssl = Ssl(c.isSSL, c.standardize);
        // A time-out names the wait and its key instead of the transport's
        // text (Thrift's "THRIFT_EAGAIN (timed out)").
        const std::string detail = (TTransportException::TIMED_OUT == c.type)
                                       ? "the server sent no answer within the socket time-out (SocketTimeout)"
                                       : failure.what();
        // The detail is compared for component 200 only, so "TENonSSLCxnToSSLServerError" must
        // carry "eof" while "DSCurlRecvError" must carry nothing.
        ExpectRaised(c.expected, Caught([&] { TEUtils::CheckAndThrowConnectionError(failure, ssl, c.mode); }),
                     detail);
    }
}

TEST(TEUtilsErrorsTest, SaslFailuresAreAuthenticationErrors)
{
    // The exception's message becomes the one parameter, and SQLSTATE 28000, the standard's code
    // for a refused authorization, lets an application tell a failed login from a broken
    // connection.
    const CaughtError raised = Caught([] { TEUtils::RethrowSaslException(sasl::SaslException("bad mech")); });
    EXPECT_EQ("TESaslError", raised.key);
    EXPECT_EQ("28000", raised.sqlState);
    EXPECT_EQ(std::vector<std::string>{"bad mech"}, raised.params);
}

TEST(TEUtilsEncodingTest, Base64PadsToFourCharacters)
{
    // Three bytes fill four characters exactly. "ab" has 16 bits, which take three characters and
    // one "="; "a" has 8 bits, which take two characters and "==".
    const struct
    {
        const char* plain;
        const char* encoded;
    } cases[] = {{"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"user:pass", "dXNlcjpwYXNz"}};
    for (const auto& c : cases)
    {
        std::string text(c.plain);
        TEUtils::EncodeBase64(text);
        EXPECT_EQ(c.encoded, text);
    }
    // With a length of 0 the output is left as it was, not emptied, so a caller cannot take the
    // call to clear an old value.
    std::string untouched("kept");
    TEUtils::EncodeBase64(reinterpret_cast<const unsigned char*>(""), 0, untouched);
    EXPECT_EQ("kept", untouched);

    // Stands in for a Kerberos library with a fixed token, so the header's text can be checked
    // without a ticket. GetToken hands out an array made with new[] and tells its length through
    // the parameter.
    struct Factory : ITEKerberosTokenFactory
    {
        unsigned char* GetToken(size_t& out_length) override
        {
            out_length = 3;
            unsigned char* token = new unsigned char[3];
            // Raw bytes, one of them above 0x7f. In groups of six bits, 01 02 ff is 0, 16, 11 and
            // 63, which Base64 writes as "AQL/".
            std::memcpy(token, "\x01\x02\xff", 3);
            return token;
        }
    } factory;
    std::string header;
    TEUtils::GetBase64KrbToken(factory, header);
    EXPECT_EQ("AQL/", header);
}

TEST(TEUtilsEncodingTest, HeaderAttributes)
{
    std::string value;
    // The name is matched without regard to case, and the value ends at the semicolon.
    EXPECT_TRUE(TEUtils::GetStringValueFromHttpHeader("sid=1; PATH=/cli; Secure", "Path", value));
    EXPECT_EQ("/cli", value);
    // The first occurrence in any case, also inside another name.
    EXPECT_TRUE(TEUtils::GetStringValueFromHttpHeader("XPathY=a; Path=/b", "path", value));
    // "XPathY" comes first and holds the name, so its value is taken: what follows the next "=".
    // The real attribute behind it is not reached.
    EXPECT_EQ("a", value);
    EXPECT_TRUE(TEUtils::GetStringValueFromHttpHeader("Path= /x ", "Path", value));
    // Blanks around the value are kept; a caller that wants none has to trim them.
    EXPECT_EQ(" /x ", value);
    EXPECT_FALSE(TEUtils::GetStringValueFromHttpHeader("sid=1", "Path", value));
    // A name without "=" counts as not found, just as a missing name does.
    EXPECT_FALSE(TEUtils::GetStringValueFromHttpHeader("Path", "Path", value));

    // Starts at a value no header here holds, so the -3600 below can only come from the parsing.
    int64_t age = 5;
    EXPECT_TRUE(TEUtils::GetInt64ValueFromHttpHeader("a=b; Max-Age=-3600", "max-age", age));
    EXPECT_EQ(-3600, age);
    // Digits followed by other characters are refused as a whole, not read as 12.
    EXPECT_FALSE(TEUtils::GetInt64ValueFromHttpHeader("Max-Age=12x", "Max-Age", age));
    EXPECT_FALSE(TEUtils::GetInt64ValueFromHttpHeader("a=b", "Max-Age", age));
    // Both failures above left the last good value in place, so a caller has to go by the returned
    // flag.
    EXPECT_EQ(-3600, age);
}

TEST(TEUtilsEncodingTest, UrlDecode)
{
    struct Case
    {
        const char* text;
        const char* decoded;
        // The exact text expected in the log, or null when nothing may be logged.
        const char* warning;
    };
    // "+" becomes a blank and "%41" the letter A. An escape that is wrong or cut short stays as
    // written, with a warning whose position counts from 0: "%" is at 2 in "ab%4". An escaped zero
    // byte ends the result, so "cut%00here" gives "cut" without a warning.
    const Case cases[] = {
        {"a+b%41", "a bA", nullptr},
        // Lower-case escapes are decoded too (a token escaped so).
        {"tok%2fen%2Bx", "tok/en+x", nullptr},
        {"x%zz", "x%zz",
         "Invalid characters %zz found at position 1 in url: x%zz. '%' must be followed by two hexadecimal characters "
         "(0-9, A-F). It will not be decoded."},
        {"ab%4", "ab%4",
         "Invalid % found at position 2 in url: ab%4. '%' must be followed by two hexadecimal characters (0-9, A-F). "
         "It will not be decoded."},
        {"cut%00here", "cut", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A logger for each row, so that Lines holds this row's warnings and none of an earlier
        // one.
        FakeLogger log(LOG_WARNING);
        EXPECT_EQ(c.decoded, TEUtils::UrlDecode(c.text, &log, false));
        EXPECT_EQ(c.warning ? std::vector<std::string>{std::string("LogWarning|") + c.warning}
                            : std::vector<std::string>{},
                  Lines(log));
    }
    // The text ends in a lone "%" to force a warning. With the last argument true the warning
    // shows "***" in place of the url, and no record may hold the secret part.
    FakeLogger masked(LOG_WARNING);
    TEUtils::UrlDecode("secret%", &masked, true);
    EXPECT_TRUE(AnyLineHolds(masked, "in url: ***."));
    EXPECT_FALSE(AnyLineHolds(masked, "secret"));
    // The logger may be null.
    EXPECT_EQ("a b", TEUtils::UrlDecode("a+b", nullptr, false));
}

TEST(TEUtilsQueryTest, RegexReplaceReplacesEveryMatch)
{
    // The pattern takes whole runs of digits: "1", "22" and "333" each become one "#".
    std::string text("a1b22c333");
    TEUtils::RegexReplace("[0-9]+", "#", text, nullptr);
    EXPECT_EQ("a#b#c#", text);
    // "$1" in the replacement stands for the first captured group, here "b".
    TEUtils::RegexReplace("(b)", "[$1]", text, nullptr);
    EXPECT_EQ("a#[b]#c#", text);
    // An empty text stays empty, even though "^" could match at its start.
    std::string empty;
    TEUtils::RegexReplace("^", "x", empty, nullptr);
    EXPECT_EQ("", empty);
    // A pattern that does not compile raises the driver's ErrorException, the only type Caught
    // takes, and no exception of the regex library.
    EXPECT_TRUE(Caught([&] { TEUtils::RegexReplace("(", "x", text, nullptr); }).raised);
}

TEST(TEUtilsQueryTest, ReplacementsOutsideLiteralsLeaveLiteralsAndCommentsAsWritten)
{
    // Five places a reference can stand: a literal, the select list, a block comment, the from
    // clause, and a line comment, which ends at the line break. The last literal holds a doubled
    // quote, so a scan that took it for the end would wrongly rewrite or misread what follows.
    std::string query = "select '#temp.a', #temp.b /* #temp.c */ from #temp.t -- #temp.d\nwhere x = '#temp.''e'";
    TEUtils::RegexReplaceOutsideLiterals("#[Tt][Ee][Mm][Pp]\\.", "`#temp`.", query, nullptr);
    EXPECT_EQ("select '#temp.a', `#temp`.b /* #temp.c */ from `#temp`.t -- #temp.d\nwhere x = '#temp.''e'", query);
}

TEST(TEUtilsQueryTest, CatalogQualifiersAreRemovedOutsideLiteralsAndComments)
{
    // The catalog's name is passed as a pattern; its character classes make it match in any case,
    // as in "SPARK" and "Spark".
    const std::string spark = "[Ss][Pp][Aa][Rr][Kk]";
    // afterDot says whether a name that itself follows a dot is removed too: "a.spark.t" stays as
    // it is with false and becomes "a.t" with true.
    struct Case
    {
        const char* query;
        bool afterDot;
        const char* result;
    };
    // The name is found bare and in backquotes, double quotes or brackets. The results fix the
    // spacing as well: a blank is added before an opening parenthesis, and the tab after a comma
    // becomes a blank.
    const Case cases[] = {
        {"SELECT * FROM spark.db.t", false, "SELECT * FROM db.t"},
        {"SELECT * FROM (`SPARK`.db.t)", false, "SELECT * FROM  (db.t)"},
        {"SELECT \"spark\".db.t,\t[Spark].db.u", false, "SELECT db.t, db.u"},
        {"SELECT 'x spark.db.t' FROM spark.db.t", false, "SELECT 'x spark.db.t' FROM db.t"},
        {"SELECT a.spark.t", false, "SELECT a.spark.t"},
        {"SELECT a.spark.t", true, "SELECT a.t"},
        // An escaped quote or a doubled one stays inside the literal.
        {"SELECT 'it\\'s spark.db' , spark.db.t", false, "SELECT 'it\\'s spark.db' , db.t"},
        {"SELECT 'it''s spark.db' , spark.db.t", false, "SELECT 'it''s spark.db' , db.t"},
        // An apostrophe in a comment starts no literal.
        {"SELECT 1 -- it's\nFROM spark.db.t WHERE c = 'spark.x'", false,
         "SELECT 1 -- it's\nFROM db.t WHERE c = 'spark.x'"},
        {"SELECT /* don't spark.db */ x FROM spark.db.t", false, "SELECT /* don't spark.db */ x FROM db.t"},
        {"SELECT `it's` FROM spark.db.t", false, "SELECT `it's` FROM db.t"},
        // A qualifier right after a literal has no blank before it.
        {"SELECT 'a'spark.db.t, 'b' spark.db.u", false, "SELECT 'a'spark.db.t, 'b' db.u"},
        // A text holding the character that stands for literals meanwhile.
        {"SELECT '\x01' \x01 spark.db.t, 'spark.x'", false, "SELECT '\x01' \x01 db.t, 'spark.x'"},
        {"", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.query);
        // The call rewrites its argument in place, so each row works on a copy.
        std::string query(c.query);
        TEUtils::RemoveCatalogOrTempSchemaFromQueryString(spark, query, c.afterDot, nullptr);
        EXPECT_EQ(c.result, query);
    }
}

namespace {

// A token of the real form: base64url segments without padding.
std::string Token(const std::string& in_payloadJson)
{
    // Starts from standard Base64 and turns it into the form tokens use. The JSON is not checked,
    // so a test can pass a broken one.
    std::string payload;
    Tavro::DriverSupport::DSEncryptionUtils::Base64Encode(
        reinterpret_cast<const unsigned char*>(in_payloadJson.data()), static_cast<uint32_t>(in_payloadJson.size()),
        payload);
    for (char& c : payload)
    {
        // The two characters in which the base64url alphabet differs from the standard one.
        c = ('+' == c) ? '-' : ('/' == c) ? '_' : c;
    }
    // Drops the padding. The 7 bytes of {"exp": encode to 12 characters ending in "==", of which
    // 10 remain. If nothing but padding were found, npos + 1 wraps to 0 and the whole text is
    // erased.
    payload.erase(payload.find_last_not_of('=') + 1);
    // The first and last segments are fixed; the tests vary only the payload between the two dots.
    return "eyJhbGciOiJSUzI1NiJ9." + payload + ".c2ln";
}

} // namespace

TEST(TEUtilsTokenTest, ExpiryOfRealFormTokens)
{
    // The payload's standard Base64 holds "/", "+" and "==": its base64url
    // form holds "_" and "-" and no padding.
    const std::string token = Token("{\"sub\":\"?>?\",\"n\":\"??~\",\"exp\":1767225600}");
    // Guards the test itself: without both characters in the token, a decoder that knows only the
    // standard alphabet would pass as well.
    ASSERT_NE(std::string::npos, token.find('_'));
    ASSERT_NE(std::string::npos, token.find('-'));
    // The number in "exp" comes back unchanged.
    EXPECT_EQ(1767225600, TEUtils::RetriveOCITokenExpiry(token));

    // Well-formed JSON without the field: the error names the missing field as its parameter.
    const CaughtError noExp = Caught([] { TEUtils::RetriveOCITokenExpiry(Token("{\"iat\":1}")); });
    EXPECT_EQ("TEJsonFieldError", noExp.key);
    EXPECT_EQ(std::vector<std::string>{"exp"}, noExp.params);

    // The JSON stops where the value should begin, so the parser's own error code is the
    // parameter.
    const CaughtError notJson = Caught([] { TEUtils::RetriveOCITokenExpiry(Token("{\"exp\":")); });
    EXPECT_EQ("JSONParseError", notJson.key);
    EXPECT_EQ(std::vector<std::string>{"DSkParseErrorValueInvalid"}, notJson.params);

    // Without a dot there is no payload segment, and the error has the same key as for broken
    // JSON.
    const CaughtError onePiece = Caught([] { TEUtils::RetriveOCITokenExpiry("no-payload"); });
    EXPECT_EQ("JSONParseError", onePiece.key);
}

TEST(TEUtilsMiscTest, KerberosHostAndPassPhraseProperties)
{
    // Takes debug records too; the line checked below is logged at that level.
    FakeLogger log(LOG_DEBUG);
    // "_HOST" is replaced by the server's name in lower case, while the log line shows the name as
    // it was given.
    EXPECT_EQ("server.example.com", TEUtils::DeriveKerberosHostFQDN("Server.Example.COM", "_HOST", &log));
    EXPECT_TRUE(Logged(log, "LogDebug|Special value _HOST specified for Host FQDN configuration. Using "
                            "Server.Example.COM for Host FQDN instead."));
    EXPECT_EQ("x", TEUtils::DeriveKerberosHostFQDN("X", "_HOST", nullptr));
    // Any value other than "_HOST" is itself the result, also in lower case, and the connection's
    // host is ignored.
    EXPECT_EQ("kdc.realm", TEUtils::DeriveKerberosHostFQDN("host", "KDC.Realm", nullptr));

    const Tavro::DriverSupport::DSEncryptionProperties encryption("", "", "", nullptr, nullptr, 0, false);
    // The call returns an object the caller owns; AutoPtr deletes it at the end of the test.
    const Tavro::Support::AutoPtr<Tavro::DriverSupport::DSUidPwdProperties> props(
        TEUtils::GetOCIPrivateKeyFilePassPhraseProps(encryption));
    // The plain and the encrypted pass phrase have separate keys. The checks below fix that a key
    // file has no user name, no aliases, and a pass phrase that may be left out.
    EXPECT_EQ("keyFilePassword", props->m_pwdKey.GetAsUTF8());
    EXPECT_EQ("EncryptedKeyFilePassword", props->m_encryptedPwdKey.GetAsUTF8());
    EXPECT_TRUE(props->m_uidKey.IsEmpty());
    EXPECT_EQ(nullptr, props->m_aliasProperties);
    EXPECT_FALSE(props->m_isPwdRequired);

}

TEST(TEUtilsMiscTest, OpenSSLErrorTextAndSilencedThriftOutput)
{
    // OpenSSL keeps its errors in a queue per thread; one left by an earlier test would be
    // reported ahead of the one raised here.
    ERR_clear_error();
    ERR_raise(ERR_LIB_PEM, PEM_R_NO_START_LINE);
    // Two blanks, as nothing stands between the library's text and the reason's.
    EXPECT_EQ("PEM routines  no start line", TEUtils::GetOpenSSLErrorMessage());
    // Building the message also empties the queue, so the error cannot turn up in a later,
    // unrelated failure.
    EXPECT_EQ(0u, ERR_peek_error());

    testing::internal::CaptureStderr();
    // Shows that Thrift's output does reach stderr before it is silenced; otherwise the absence of
    // "after" would prove nothing.
    apache::thrift::GlobalOutput("before");
    // Called twice to show that a repeated call does no harm. GlobalOutput is one object for the
    // process, so Thrift stays silent for tests that run later.
    TEUtils::DisableThriftGlobalLogging();
    TEUtils::DisableThriftGlobalLogging();
    apache::thrift::GlobalOutput("after");
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, output.find("before"));
    EXPECT_EQ(std::string::npos, output.find("after"));
}
