// The driver utilities that need no driver-ID file: the coercion of
// mechanism, transport and SSL, password decryption, the descriptors read
// through the real setting readers, the keyword lists, catalog patterns and
// names, column remarks, quoting and the text helpers; and the vocabulary.
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/Utils/DruneUtils.h"

#include "DriverSupport/DSConnectionUtils.h"
#include "Support/CriticalSection.h"

#include "ExceptionTesting.h"
#include "drune_testing.h"
#include "ds_testing.h"
#include "ssl_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tavro::Drune;
using Tavro::DriverSupport::DSConnectionUtils;
using Tavro::DriverSupport::DSSSLSettings;
using Tavro::DriverSupport::DSUidPwdSettings;
using Tavro::Support::CriticalSection;
using Tavro::Support::tavro_wstring;
using Tavro::ThriftExtension::TETransportMode;
using namespace FerrowTest;

namespace {

constexpr TETransportMode BIN = Tavro::ThriftExtension::TE_TRANSPORT_BINARY;
constexpr TETransportMode SASL = Tavro::ThriftExtension::TE_TRANSPORT_SASL;
constexpr TETransportMode HTTP = Tavro::ThriftExtension::TE_TRANSPORT_HTTP;

// What one mechanism does: SSL -1 unchanged, 0 off, 1 on; the transports it
// keeps; what it becomes.
struct Rule
{
    int ssl;
    std::vector<TETransportMode> kept;
    TETransportMode replacement;
    int becomes;
};

// ssl: 1 switches TLS on, -1 leaves it as asked; no mechanism switches an
// asked-for TLS off.
const Rule RULES[DRUNE_AUTH_MECH_COUNT] = {
    {-1, {BIN, HTTP}, BIN, 0}, {-1, {SASL, HTTP}, SASL, 1}, {-1, {SASL}, SASL, 2}, {-1, {BIN, SASL, HTTP}, BIN, 3},
    {1, {SASL}, SASL, 3},      {-1, {HTTP}, HTTP, 5},       {1, {HTTP}, HTTP, 6},  {-1, {HTTP}, HTTP, 3},
    {1, {HTTP}, HTTP, 3},      {-1, {HTTP}, HTTP, 1},       {1, {HTTP}, HTTP, 1},  {-1, {HTTP}, HTTP, 11},
    {-1, {HTTP}, HTTP, 12},    {-1, {SASL}, SASL, 13}};

bool Kept(const Rule& in_rule, TETransportMode in_transport)
{
    for (const TETransportMode kept : in_rule.kept)
    {
        if (kept == in_transport)
        {
            return true;
        }
    }
    return false;
}

struct Record
{
    CriticalSection fetch;
    CriticalSection emulation;
    CriticalSection cloudFetch;
    DruneSettings settings{&fetch, &emulation, &cloudFetch};
};

} // namespace

TEST(DruneRectifyTest, EveryMechanismTransportAndSsl)
{
    for (int mech = 0; mech < DRUNE_AUTH_MECH_COUNT; ++mech)
    {
        for (const TETransportMode transport : {BIN, SASL, HTTP})
        {
            for (const bool ssl : {false, true})
            {
                for (const DruneServerType server : {DRUNE_SPARK_THRIFT_SERVER, DRUNE_DFI_SERVER})
                {
                    SCOPED_TRACE("AuthMech " + std::to_string(mech) + " transport " + std::to_string(transport) +
                                 " ssl " + std::to_string(ssl) + " server " + std::to_string(server));
                    const Rule& rule = RULES[mech];
                    DruneAuthMechanism authMech = static_cast<DruneAuthMechanism>(mech);
                    TETransportMode mode = transport;
                    bool isSsl = ssl;
                    DruneUtils::RectifyConnectionSettings(server, authMech, mode, isSsl);
                    EXPECT_EQ(rule.becomes, authMech);
                    if (DRUNE_DFI_SERVER == server)
                    {
                        EXPECT_EQ(HTTP, mode);
                        EXPECT_TRUE(isSsl);
                        continue;
                    }
                    EXPECT_EQ(Kept(rule, transport) ? transport : rule.replacement, mode);
                    EXPECT_EQ(-1 == rule.ssl ? ssl : (1 == rule.ssl), isSsl);
                    if (!Kept(rule, transport))
                    {
                        EXPECT_EQ(DRUNE_AM_DEFAULT_TT[mech], static_cast<int32_t>(mode));
                    }
                }
            }
        }
    }
}

TEST(DruneRectifyTest, OutOfRangeValuesStayInBounds)
{
    DruneAuthMechanism authMech = static_cast<DruneAuthMechanism>(14);
    TETransportMode mode = SASL;
    bool ssl = false;
    DruneUtils::RectifyConnectionSettings(DRUNE_SPARK_THRIFT_SERVER, authMech, mode, ssl);
    EXPECT_EQ(14, authMech);
    EXPECT_EQ(SASL, mode);

    // An unknown transport becomes the mechanism's default.
    authMech = DRUNE_AM_HTTPS;
    mode = static_cast<TETransportMode>(40);
    DruneUtils::RectifyConnectionSettings(DRUNE_SPARK_THRIFT_SERVER, authMech, mode, ssl);
    EXPECT_EQ(HTTP, mode);
    EXPECT_TRUE(ssl);
    EXPECT_EQ(DRUNE_AM_USER_NAME_AND_PASSWORD, authMech);
}

TEST(DruneRectifyTest, HDInsightSignsInWithUserNameAndPassword)
{
    for (int mech = 0; mech < DRUNE_AUTH_MECH_COUNT; ++mech)
    {
        DruneAuthMechanism authMech = static_cast<DruneAuthMechanism>(mech);
        DruneUtils::RemapHDInsightAuthMechs(authMech);
        EXPECT_EQ((5 == mech || 6 == mech) ? 3 : mech, authMech) << mech;
    }
}

TEST(DrunePasswordTest, DecryptsWithTheBuildKeyAndKeepsEmptyText)
{
    std::string text = EncryptSettingToHex("s3cret pässword");
    EXPECT_TRUE(DruneUtils::DecryptPassword(text, "EncryptedPWD"));
    EXPECT_EQ("s3cret pässword", text);

    std::string empty;
    EXPECT_TRUE(DruneUtils::DecryptPassword(empty, "EncryptedPWD"));
    EXPECT_EQ("", empty);

    std::string notHex = "zz";
    EXPECT_EQ("110|DSInvalidHexEncodedStringError|EncryptedPWD",
              RaisedErrorText([&] { DruneUtils::DecryptPassword(notHex, "EncryptedPWD"); }));
}

TEST(DruneDescriptorTest, ReadersFollowTheDescriptors)
{
    // The connection's credentials, the encrypted password decrypted.
    DSUidPwdSettings user;
    DSConnectionUtils::ReadUidPwdConnectionSettings(
        Settings({{"UID", "ann"}, {"EncryptedPWD", EncryptSettingToHex("pw")}}), user, nullptr,
        DruneUtils::GetUidPwdProps(), ConnectionStringOnly());
    EXPECT_EQ("ann", user.m_user);
    EXPECT_EQ("pw", user.m_password);

    // The status endpoint's fall back to the plain keys.
    DSUidPwdSettings qlsd;
    DSConnectionUtils::ReadUidPwdConnectionSettings(Settings({{"UID", "ann"}, {"PWD", "pw"}, {"QLSD_PWD", "qpw"}}),
                                                    qlsd, nullptr, DruneUtils::GetQlsdUidPwdProps(),
                                                    ConnectionStringOnly());
    EXPECT_EQ("ann", qlsd.m_user);
    EXPECT_EQ("qpw", qlsd.m_password);

    DSSSLSettings ssl;
    DSConnectionUtils::ReadSslConnectionSettings(
        Settings({{"QLSD_SSL", "1"}, {"TrustedCerts", "/ca.pem"}, {"QLSD_AllowSelfSignedServerCert", "1"}}), ssl,
        nullptr, DruneUtils::GetQlsdSslProps(), false, ConnectionStringOnly());
    EXPECT_TRUE(ssl.m_isSSL);
    EXPECT_EQ("/ca.pem", ssl.m_trustedCerts);
    EXPECT_TRUE(ssl.m_allowSelfSignedServerCert);

    // The connection's own TLS reads two-way TLS; the endpoint's does not.
    EXPECT_TRUE(DruneUtils::GetSslProps().m_isTwoWaySSLSupported);
    EXPECT_FALSE(DruneUtils::GetQlsdSslProps().m_isTwoWaySSLSupported);
    EXPECT_EQ(tavro_wstring("EncryptedClientPrivateKeyPWD"),
              DruneUtils::GetSslProps().m_clientPrivateKeyProperties->m_encryptedPwdKey);
    EXPECT_EQ(tavro_wstring("ProxyEncryptedPWD"), DruneUtils::GetHttpProxyProps().m_encryptedPwdKey);
    EXPECT_EQ(&DruneUtils::GetEncryptionProps(), &DruneUtils::GetEncryptionProps());
}

TEST(DruneKeywordsTest, CountsByHiveVersion)
{
    const struct
    {
        uint16_t major;
        uint16_t minor;
        size_t count;
    } cases[] = {{0, 7, 33}, {1, 2, 33}, {2, 0, 36}, {2, 1, 37}, {2, 2, 39}, {2, 5, 39}, {3, 0, 40}, {4, 1, 40}};
    for (const auto& c : cases)
    {
        Record record;
        record.settings.m_hiveMajorVersion = c.major;
        record.settings.m_hiveMinorVersion = c.minor;
        std::string keywords;
        DruneUtils::GetKeywordsString(record.settings, keywords);
        std::vector<std::string> words;
        DruneUtils::ExtractCommaSeparatedList(keywords, words, false);
        EXPECT_EQ(c.count, words.size()) << c.major << "." << c.minor << ": " << keywords;
    }
    Record fresh;
    std::string keywords;
    DruneUtils::GetKeywordsString(fresh.settings, keywords);
    EXPECT_EQ("CONF,CUBE,DATABASE,EXCHANGE,EXTENDED,FOLLOWING,FUNCTION,GROUPING,IF,IMPORT,LATERAL,LESS,MACRO,MORE,"
              "OUT,OVER,PARTIALSCAN,PARTITION,PERCENT,PRECEDING,RANGE,READS,REDUCE,ROLLUP,ROW,TABLESAMPLE,TRANSFORM,"
              "TRIGGER,TRUNCATE,UNBOUNDED,UNIQUEJOIN,UTC_TMESTAMP,WINDOW",
              keywords);
}

TEST(DruneKeywordsTest, UserListSkipsEmptyEntriesAndReservedWords)
{
    const struct
    {
        const char* given;
        const char* result;
    } cases[] = {// The empty entry no longer ends the list.
                 {"foo, select,SELECT,,bar", "bar,foo,select"}, {",,zeta", "zeta"}, {"b, ,a,", "a,b"},
                 {"VIEWS,views,VIEW", "VIEWS,views"},           {"", ""},           {"ünï,ok", "ok,ünï"}};
    for (const auto& c : cases)
    {
        std::string list = c.given;
        DruneUtils::RemoveODBCReservedWords(list);
        EXPECT_EQ(c.result, list) << c.given;
    }
}

TEST(DruneCatalogFilterTest, EscapesAndPatterns)
{
    const tavro_wstring none;
    const tavro_wstring bang("!");
    const tavro_wstring backslash("\\");
    const struct
    {
        bool generate;
        const char* input;
        tavro_wstring escape;
        bool identifier;
        const char* result;
    } cases[] = {
        {false, "a_b%c", none, false, "a\\_b\\%c"}, {false, "a\\b", none, false, "a\\\\b"},
        {false, "a_b%c", bang, false, "a!_b!%c"},   {false, "a!b", bang, false, "a!!b"},
        {true, "a!_b", bang, false, "a\\_b"},       {true, "a!!b", bang, false, "a!b"},
        {true, "a!%", bang, false, "a\\%"},         {true, "a\\b", bang, false, "a\\\\b"},
        {true, "a_b\\", backslash, false, "a_b\\"}, {true, "a_b", none, false, "a_b"},
        {true, "a_b", bang, true, "a\\_b"},         {true, "a_b", backslash, true, "a\\_b"},
    };
    for (const auto& c : cases)
    {
        const tavro_wstring input(c.input);
        const tavro_wstring result = c.generate
                                         ? DruneUtils::GenerateCatalogFunctionFilter(input, c.escape, c.identifier)
                                         : DruneUtils::EscapeCatalogFunctionFilter(input, c.escape);
        EXPECT_EQ(std::string(c.result), result.GetAsUTF8()) << c.input;
    }
    EXPECT_TRUE(DruneUtils::EscapeCatalogFunctionFilter(none, bang).IsNull());
    EXPECT_TRUE(DruneUtils::GenerateCatalogFunctionFilter(none, bang, true).IsNull());
}

TEST(DruneCatalogFilterTest, CatalogNames)
{
    const struct
    {
        bool serverHasCatalogs;
        tavro_wstring catalog;
        const char* result;
    } cases[] = {{false, tavro_wstring("spark"), "spark"}, {false, tavro_wstring("other"), "SPARK"},
                 {false, tavro_wstring(), "SPARK"},        {true, tavro_wstring("Spark"), "fallback"},
                 {true, tavro_wstring(), "fallback"},      {true, tavro_wstring("main"), "main"}};
    RecordingLogger log;
    for (const auto& c : cases)
    {
        Record record;
        record.settings.m_isServerSupportsCatalogs = c.serverHasCatalogs;
        std::string out = "untouched";
        DruneUtils::RectifyCatalogName(c.catalog, "fallback", out, record.settings, log);
        EXPECT_EQ(c.result, out) << c.serverHasCatalogs << " " << c.catalog.GetAsUTF8();
    }
}

TEST(DruneRemarksTest, RetrievalMovesAndEmptiesTheTable)
{
    DruneColumnRemarkMap remarks;
    DruneUtils::AddColumnRemark(std::string("cat"), "db", "t", "a", "first", &remarks);
    DruneUtils::AddColumnRemark(std::string("cat"), "db", "t", "a", "second", &remarks);
    DruneUtils::AddColumnRemark(std::string("cat"), "db", "t", "b", "bee", &remarks);
    DruneUtils::AddColumnRemark(std::string("cat"), "db", "other", "c", "sea", &remarks);
    DruneUtils::AddColumnRemark(std::string("cat"), "db", "t", "x", "lost", nullptr);

    DruneColumnRemarks out;
    out[tavro_wstring("a")].Attach(new tavro_wstring("stale"));
    DruneUtils::RetrieveColumnRemarks(remarks, "cat", "db", "t", out);
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(tavro_wstring("second"), *out[tavro_wstring("a")].Get());
    EXPECT_EQ(tavro_wstring("bee"), *out[tavro_wstring("b")].Get());

    DruneColumnRemarks again;
    DruneUtils::RetrieveColumnRemarks(remarks, "cat", "db", "t", again);
    DruneUtils::RetrieveColumnRemarks(remarks, "cat", "nodb", "t", again);
    EXPECT_TRUE(again.empty());
    // The catalog and schema stay; only the drained table is gone.
    DruneSchemaRemarks& schemas = *remarks[tavro_wstring("cat")].Get();
    EXPECT_EQ(1u, schemas[tavro_wstring("db")].Get()->count(tavro_wstring("other")));
    EXPECT_EQ(0u, schemas[tavro_wstring("db")].Get()->count(tavro_wstring("t")));
}

TEST(DruneTextTest, ConcatEdges)
{
    const struct
    {
        const char* head;
        const char* tail;
        const char* result;
    } cases[] = {{"", "", "/"},      {"", "a", "/a"},    {"a/", "/b", "a//b"}, {"a", "b", "a/b"},
                 {"a/", "b", "a/b"}, {"a", "/b", "a/b"}, {"a", "", "a/"}};
    for (const auto& c : cases)
    {
        std::string head = c.head;
        EXPECT_EQ(c.result, DruneUtils::Concat(head, c.tail, '/')) << c.head << "+" << c.tail;
        EXPECT_EQ(c.result, head);
    }
}

TEST(DruneTextTest, NextTokenAndCommaLists)
{
    const std::string text = "a,,b";
    const char* cursor = text.data();
    const char* last = text.data() + text.size() - 1;
    std::vector<std::string> tokens;
    while (cursor <= last)
    {
        const char* start = nullptr;
        unsigned int length = 99;
        DruneUtils::NextToken(cursor, start, length, last, ',');
        tokens.emplace_back(start, length);
    }
    EXPECT_EQ((std::vector<std::string>{"a", "", "b"}), tokens);
    EXPECT_EQ(last + 1, cursor);
    const char* start = nullptr;
    unsigned int length = 7;
    DruneUtils::NextToken(cursor, start, length, last, ',');
    EXPECT_EQ(7u, length);
    EXPECT_EQ(cursor, start);

    std::vector<std::string> items{"keep"};
    DruneUtils::ExtractCommaSeparatedList(",a,, b ,", items, false);
    EXPECT_EQ((std::vector<std::string>{"keep", "a", " b "}), items);
    std::vector<std::string> front{"keep"};
    DruneUtils::ExtractCommaSeparatedList(",a,,b,", front, true);
    EXPECT_EQ((std::vector<std::string>{"b", "a", "keep"}), front);

    EXPECT_TRUE(DruneUtils::IsEqual("ab", 2, "ab", 2));
    EXPECT_FALSE(DruneUtils::IsEqual("ab", 2, "abc", 3));
    EXPECT_FALSE(DruneUtils::IsEqual("", 0, "", 0));
    EXPECT_FALSE(DruneUtils::IsEqual(nullptr, 2, "ab", 2));
}

TEST(DruneTextTest, HexAndEscapes)
{
    std::string hex = "old";
    DruneUtils::EncodeToHex(std::string("\x0f\xa0", 2), hex);
    EXPECT_EQ("0fa0", hex);
    DruneUtils::EncodeToHex("", hex);
    EXPECT_EQ("0fa0", hex);

    const std::map<char, std::string> replacements{{'\'', "\\'"}, {'\\', "\\\\"}, {'\n', "\\n"}};
    std::string escaped = "old";
    DruneUtils::EscapeCharactersInString(replacements, replacements.end(), std::string("it's\\a\nb"), escaped);
    EXPECT_EQ("it\\'s\\\\a\\nb", escaped);
    DruneUtils::EscapeCharactersInString(replacements, replacements.end(), std::string(), escaped);
    EXPECT_EQ("it\\'s\\\\a\\nb", escaped);
    DruneUtils::EscapeCharactersInString(replacements, replacements.end(), "plain", 5, escaped);
    EXPECT_EQ("plain", escaped);
    DruneUtils::EscapeCharactersInString(replacements, replacements.end(), std::string("''\n"), escaped);
    EXPECT_EQ("\\'\\'\\n", escaped);
    // A NUL byte is a character like any other.
    DruneUtils::EscapeCharactersInString(replacements, replacements.end(), std::string("a\0'", 3), escaped);
    EXPECT_EQ(std::string("a\0\\'", 4), escaped);
}

TEST(DruneTextTest, BackQuotesDoubleInnerBackQuotes)
{
    const struct
    {
        const char* name;
        const char* quoted;
    } cases[] = {{"t", "`t`"},
                 {"", "``"},
                 {"a`b", "`a``b`"},
                 {"x` UNION SELECT 1 --", "`x`` UNION SELECT 1 --`"},
                 {"``", "``````"}};
    for (const auto& c : cases)
    {
        std::string text = c.name;
        DruneUtils::SurroundWithBackQuotes(text);
        EXPECT_EQ(c.quoted, text) << c.name;
    }
}

// A name written bare must read as one plain name on the server: ASCII
// letters, digits and "_" only, whatever bytes the locale calls letters.
TEST(DruneTextTest, PlainIdentifiersAreAsciiWordCharacters)
{
    const struct
    {
        const char* name;
        bool isPlain;
    } cases[] = {{"t1", true},         {"C_43", true},     {"_x9", true},        {"ABCxyz", true},
                 {"", false},          {"a b", false},     {"a.b", false},       {"a`b", false},
                 {"a-b", false},       {"caf\xc3\xa9", false}, {"\xe9t\xe9", false}, {"x\x7f", false},
                 {"name@1", false},    {"[t]", false}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.isPlain, DruneUtils::IsPlainIdentifier(c.name)) << c.name;
    }
}

TEST(DruneTextTest, ErrorMessagesCutAtCharacterBoundaries)
{
    // "é" is two bytes, "€" three.
    const struct
    {
        uint32_t limit;
        const char* message;
        const char* result;
    } cases[] = {{0, "abcdef", "abcdef"}, {10, "abcdef", "abcdef"},
                 {6, "abcdef", "abcdef"}, {3, "abcdef", "abc"},
                 {2, "aé", "a"},          {3, "aé", "aé"},
                 {2, "a€b", "a"},         {3, "a€b", "a"},
                 {4, "a€b", "a€"},        {1, "€", ""}};
    for (const auto& c : cases)
    {
        Record record;
        record.settings.m_errMsgMaxLen = c.limit;
        std::string message = c.message;
        DruneUtils::RestrictErrMessageLen(message, record.settings);
        EXPECT_EQ(c.result, message) << c.limit << " " << c.message;
    }
}

TEST(DruneTextTest, AsynchronousCancelOnlyOverHttp)
{
    Record record;
    record.settings.m_transportMode = HTTP;
    EXPECT_TRUE(DruneUtils::IsCancelQueryAsynchronously(record.settings));
    record.settings.m_transportMode = SASL;
    EXPECT_FALSE(DruneUtils::IsCancelQueryAsynchronously(record.settings));
    record.settings.m_transportMode = HTTP;
    record.settings.m_isEnableAsyncQueryCancellation = false;
    EXPECT_FALSE(DruneUtils::IsCancelQueryAsynchronously(record.settings));
}

// One spot check per table.
TEST(DruneVocabularyTest, SpotChecks)
{
    EXPECT_EQ(tavro_wstring("SparkServerType"), DRUNE_SERVER_TYPE_KEY);
    EXPECT_STREQ("FerrowODBCMessages", DRUNE_MESSAGES_FILE_NAME);
    EXPECT_EQ(9u, HDFS_TIMESTAMP_FILE_SUFFIX_LEN);
    EXPECT_EQ(tavro_wstring("HTTP"), DRUNE_THIRFT_TRANSPORT_NAMES[2]);
    EXPECT_STREQ("GSSAPI", DRUNE_AUTH_MECH_NAMES[1]);
    EXPECT_EQ(tavro_wstring("MapR SASL"), DRUNE_AUTH_MECH_DISPLAY_NAMES[13]);
    EXPECT_EQ(5, DRUNE_OAUTH_TYPE_MAP[1]);
    EXPECT_EQ(tavro_wstring("DFI"), DRUNE_SERVER_TYPE_NAMES[DRUNE_DFI_SERVER - 1]);
    EXPECT_STREQ("Unknown", GetServiceDiscoveryModeName(7));
    EXPECT_STREQ("Unknown", GetServiceDiscoveryModeName(-1));
    EXPECT_STREQ("QLSD", GetServiceDiscoveryModeName(2));
    EXPECT_EQ(503, DRUNE_DEFAULT_SUPPORTED_RETRY_AFTER[1]);
    EXPECT_EQ(32, DRUNE_HS2_COLUMNAR_NULL_BIT_MASKS[13 % 8]);
    for (int type = DRUNE_C_BOOL; type <= DRUNE_C_BINARY; ++type)
    {
        EXPECT_EQ(1u, C_TYPENAME_MAP.count(static_cast<DruneCType>(type))) << type;
        EXPECT_EQ(type >= DRUNE_C_BIT && type <= DRUNE_C_UINT32,
                  1u == INT_TYPE_RANGE_MAP.count(static_cast<DruneCType>(type)))
            << type;
    }
    EXPECT_STREQ("string cell info", C_TYPENAME_MAP.at(DRUNE_C_STRING_CELL_INFO));
    EXPECT_EQ((std::pair<int64_t, int64_t>(-32768, 32767)), INT_TYPE_RANGE_MAP.at(DRUNE_C_INT16));
    EXPECT_EQ((std::vector<tavro_wstring>{"User ID", "UserName"}), GetConnectionKeyAliasesMap().at("UID"));
    EXPECT_EQ((std::vector<tavro_wstring>{"EnalbeUniqueColumnName"}),
              GetConnectionKeyAliasesMap().at("EnableUniqueColumnName"));
    EXPECT_EQ(1u, GetConnectionKeyAliasesMap().count("DelegationUserIDCase"));
    EXPECT_EQ(0u, DRUNE_HIVE_TO_SPARK_VERSION_MAP.count(10));
    EXPECT_EQ("1.1", DRUNE_HIVE_TO_SPARK_VERSION_MAP.at(12));
    EXPECT_EQ(Tavro::Support::ATTR_WSTRING, CUSTOM_CONN_PROP_TYPE_MAP.at(DRUNE_CUSTOM_CONN_PROP_DRIVER_VERSION));
    EXPECT_EQ(21u, VALID_HIVE_API_CALL_NAMES.size());
    EXPECT_EQ(1u, VALID_HIVE_API_CALL_NAMES.count("CancelDelegationToken"));
    EXPECT_TRUE(HIVE_NON_IDEMPOTEN_API_CALL_NAMES.empty());
}
