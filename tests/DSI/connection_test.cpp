#include "DSI/DSIConnection.h"

#include "DSI/DSIConnProperties.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/IEnvironment.h"
#include "DSI/IStatement.h"
#include "Support/TavroSettingReader.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "ExceptionTesting.h"
#include "dsi_test_doubles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

using namespace Tavro::DSI;
using Tavro::Support::AttributeData;
using Tavro::Support::AttributeType;
using Tavro::Support::AutoPtr;
using Tavro::Support::ErrorException;
using Tavro::Support::tavro_wstring;
using Tavro::Support::Variant;

namespace {

// A driver with a name, a version and the default utility factory.
class NamedDriver : public FerrowTest::PropertyDriver
{
public:
    // Both texts must be set before a connection is built on this driver, because the connection
    // takes them over as its own driver name and version defaults.
    NamedDriver()
    {
        SetTextProperty(DSI_DRIVER_DRIVER_NAME, "Ferrow Test Driver");
        SetTextProperty(DSI_DRIVER_DRIVER_VER, "01.02.0003");
    }

    // Detach passes the new value to the map, which owns it from then on.
    void SetTextProperty(DSIDriverPropertyKey in_key, const char* in_text)
    {
        m_texts.TakeOwnership(in_key, AttributeData::MakeNewWStringAttributeData(tavro_wstring(in_text)).Detach());
    }

    // Texts set on this driver come first, and other keys go to the base class. The pointer
    // returned for a text still belongs to the map, so the caller must not delete it.
    AttributeData* GetProperty(DSIDriverPropertyKey in_key) override
    {
        const auto found = m_texts.find(in_key);
        return (m_texts.end() == found) ? PropertyDriver::GetProperty(in_key) : found->second;
    }

    AutoPtr<Tavro::Support::UtilityFactory> CreateUtilityFactory() override
    {
        return AutoPtr<Tavro::Support::UtilityFactory>(new Tavro::Support::UtilityFactory());
    }

private:
    Tavro::Support::AutoValueMap<DSIDriverPropertyKey, AttributeData> m_texts;
};

// The least an environment can be: only GetParentDriver gives a real answer. The message source,
// listener, log and properties are null, so a connection built on it has to manage without them.
class TestEnvironment : public IEnvironment
{
public:
    // The driver is kept by reference and must outlive the environment.
    explicit TestEnvironment(IDriver& in_driver) : m_driver(in_driver) {}

    Tavro::Support::SharedPtr<Tavro::Support::IMessageSource> GetMessageSource() override { return nullptr; }
    Tavro::Support::IWarningListener* GetWarningListener() override { return nullptr; }
    void RegisterWarningListener(Tavro::Support::IWarningListener*) override {}
    AutoPtr<IConnection> CreateConnection() override { return AutoPtr<IConnection>(); }
    AutoPtr<IConnection> CreateConnection(Tavro::Support::ICredentials*) override { return AutoPtr<IConnection>(); }
    Tavro::Support::ILogger* GetLog() override { return nullptr; }
    IDriver* GetParentDriver() override { return &m_driver; }
    AttributeData* GetProperty(DSIEnvPropertyKey) override { return nullptr; }
    void SetProperty(DSIEnvPropertyKey, AutoPtr<AttributeData>) override {}

private:
    IDriver& m_driver;
};

// A connection of the tests: it records resets, can refuse catalogs and can
// be given the settings it was connected with.
class TestConnection : public DSIConnection
{
public:
    // With in_setDefaults false the connection starts without any property values, which is how
    // the tests reach the case of a missing property.
    TestConnection(IEnvironment* in_environment, bool in_setDefaults) : DSIConnection(in_environment, in_setDefaults) {}

    AutoPtr<IStatement> CreateStatement() override { return AutoPtr<IStatement>(); }
    void Disconnect() override {}
    void DoReset() override
    {
        ++m_resets;
        // Reads the catalog while the reset is still running, which shows whether the defaults are
        // already back when the hook is called.
        m_catalogDuringReset = GetProperty(DSI_CONN_CURRENT_CATALOG)->GetWStringValue()->GetAsUTF8();
    }
    // Refuses one fixed name and accepts the rest, the empty default included.
    bool IsValidCatalog(const tavro_wstring& in_catalog) override { return in_catalog != tavro_wstring("nowhere"); }

    // Writes straight into the connection's settings, so a test can pretend that it connected with
    // them without opening anything.
    void ConnectedWith(const char* in_key, const char* in_value)
    {
        m_connectionSettings[tavro_wstring(in_key)] = Variant(tavro_wstring(in_value));
    }

    int m_resets = 0;
    std::string m_catalogDuringReset;
};

// The driver is declared before the environment that refers to it, so it is built first and
// destroyed last.
class DSIConnectionTest : public ::testing::Test
{
protected:
    DSIConnectionTest() : m_environment(m_driver) {}

    NamedDriver m_driver;
    TestEnvironment m_environment;
};

AutoPtr<AttributeData> Text(const char* in_text)
{
    return AttributeData::MakeNewWStringAttributeData(tavro_wstring(in_text));
}

// One row of the defaults table: a type and a value shared by a group of keys.
struct DefaultGroup
{
    AttributeType type;
    // Used by the numeric groups only; text groups leave it at 0.
    uint64_t number;
    // Null for the numeric groups, which is why the test looks at the type before it touches this
    // field.
    const char* text;
    std::vector<DSIConnPropertyKey> keys;
};

// Reads a numeric value of several widths as one 64-bit number, so that the table needs a single
// column. Signed values are sign-extended: an Int16 of -1 would become 18446744073709551615. Types
// not listed are read as native unsigned, so text must not be passed in.
uint64_t NumberOf(const AttributeData& in_value)
{
    switch (in_value.GetType())
    {
    case Tavro::Support::ATTR_INT16:
        return static_cast<uint64_t>(in_value.GetInt16Value());
    case Tavro::Support::ATTR_UINT16:
        return in_value.GetUInt16Value();
    case Tavro::Support::ATTR_INT32:
        return static_cast<uint64_t>(in_value.GetInt32Value());
    case Tavro::Support::ATTR_UINT32:
        return in_value.GetUInt32Value();
    default:
        return in_value.GetUIntNativeValue();
    }
}

TEST_F(DSIConnectionTest, FreshConnectionHoldsTheDefaultsTable)
{
    using namespace Tavro::Support;
    // Both type and value are stated for each key. Keys that hold an unsigned 32-bit zero aren't
    // listed; the sweep after the table covers them.
    const std::vector<DefaultGroup> groups = {
        {ATTR_WSTRING,
         0,
         "Y",
         {DSI_CONN_ACCESSIBLE_PROCEDURES, DSI_CONN_ACCESSIBLE_TABLES, DSI_CONN_CATALOG_NAME, DSI_CONN_COLUMN_ALIAS,
          DSI_CONN_DATA_SOURCE_READ_ONLY, DSI_CONN_DESCRIBE_PARAMETER, DSI_CONN_EXPRESSIONS_IN_ORDERBY,
          DSI_CONN_LIKE_ESCAPE_CLAUSE, DSI_CONN_MULTIPLE_ACTIVE_TXN, DSI_CONN_OUTER_JOINS}},
        {ATTR_WSTRING,
         0,
         "N",
         {DSI_CONN_INTEGRITY, DSI_CONN_MAX_ROW_SIZE_INCLUDES_LONG, DSI_CONN_MULT_RESULT_SETS,
          DSI_CONN_ORDER_BY_COLUMNS_IN_SELECT, DSI_CONN_PROCEDURES, DSI_CONN_ROW_UPDATES}},
        {ATTR_WSTRING,
         0,
         "",
         {DSI_CONN_CURRENT_CATALOG, DSI_CONN_KEYWORDS, DSI_CONN_PROCEDURE_TERM, DSI_CONN_SERVER_NAME,
          DSI_CONN_SPECIAL_CHARACTERS, DSI_CONN_USER_NAME, DSI_CONN_CONNECTION_STRING, DSI_CONN_TRANSLATE_LIB}},
        {ATTR_WSTRING, 0, ".", {DSI_CONN_CATALOG_NAME_SEPARATOR}},
        {ATTR_WSTRING, 0, "\"", {DSI_CONN_IDENTIFIER_QUOTE_CHAR}},
        {ATTR_WSTRING, 0, "\\", {DSI_CONN_SEARCH_PATTERN_ESCAPE}},
        {ATTR_WSTRING, 0, "TEXT", {DSI_CONN_DBMS_NAME}},
        {ATTR_WSTRING, 0, "00.00.0000", {DSI_CONN_DBMS_VER}},
        {ATTR_WSTRING, 0, "catalog", {DSI_CONN_CATALOG_TERM}},
        {ATTR_WSTRING, 0, "schema", {DSI_CONN_SCHEMA_TERM}},
        {ATTR_WSTRING, 0, "table", {DSI_CONN_TABLE_TERM}},
        {ATTR_WSTRING, 0, "Ferrow Test Driver", {DSI_CONN_DRIVER_NAME}},
        {ATTR_WSTRING, 0, "01.02.0003", {DSI_CONN_DRIVER_VER}},
        {ATTR_INT16, 1, nullptr, {DSI_CONN_ODBC_SQL_CONFORMANCE, DSI_CONN_REFRESH_MODEL}},
        {ATTR_INT32, 0, nullptr, {DSI_CONN_ANSI_APP}},
        {ATTR_UINT16,
         0,
         nullptr,
         {DSI_CONN_ADVANCED_CURSOR_TYPES, DSI_CONN_CONCAT_NULL_BEHAVIOR, DSI_CONN_MAX_CATALOG_NAME_LEN,
          DSI_CONN_MAX_COLUMN_NAME_LEN, DSI_CONN_MAX_COLUMNS_IN_GROUP_BY, DSI_CONN_MAX_COLUMNS_IN_INDEX,
          DSI_CONN_MAX_COLUMNS_IN_ORDER_BY, DSI_CONN_MAX_COLUMNS_IN_SELECT, DSI_CONN_MAX_COLUMNS_IN_TABLE,
          DSI_CONN_MAX_CONCURRENT_ACTIVITIES, DSI_CONN_MAX_CURSOR_NAME_LEN, DSI_CONN_MAX_PROCEDURE_NAME_LEN,
          DSI_CONN_MAX_TABLE_NAME_LEN, DSI_CONN_MAX_TABLES_IN_SELECT, DSI_CONN_MAX_USER_NAME_LEN,
          DSI_CONN_NON_NULLABLE_COLUMNS, DSI_CONN_TXN_CAPABLE, DSI_CONN_SHOULD_COMPRESS}},
        {ATTR_UINT16,
         1,
         nullptr,
         {DSI_CONN_CATALOG_LOCATION, DSI_CONN_CURSOR_COMMIT_BEHAVIOR, DSI_CONN_CURSOR_ROLLBACK_BEHAVIOR,
          DSI_CONN_NULL_COLLATION}},
        {ATTR_UINT16, 2, nullptr, {DSI_CONN_CORRELATION_NAME, DSI_CONN_GROUP_BY}},
        {ATTR_UINT16, 3, nullptr, {DSI_CONN_QUOTED_IDENTIFIER_CASE}},
        {ATTR_UINT16, 4, nullptr, {DSI_CONN_IDENTIFIER_CASE}},
        {ATTR_UINT16, 255, nullptr, {DSI_CONN_MAX_IDENTIFIER_LEN}},
        {ATTR_UINT16, 256, nullptr, {DSI_CONN_MAX_SCHEMA_NAME_LEN}},
        {ATTR_UINT_NATIVE, 0, nullptr, {DSI_CONN_QUIET_MODE, DSI_CONN_CURSOR_SENSITIVITY}},
        {ATTR_UINT32,
         1,
         nullptr,
         {DSI_CONN_ALTER_DOMAIN, DSI_CONN_AUTO_IPD, DSI_CONN_AUTOCOMMIT, DSI_CONN_TRANSACTION_ISOLATION,
          DSI_CONN_DEFAULT_TXN_ISOLATION, DSI_CONN_PARAM_ARRAY_ROW_COUNTS, DSI_CONN_SQL_CONFORMANCE,
          DSI_CONN_TXN_ISOLATION_OPTION}},
        {ATTR_UINT32, 3, nullptr, {DSI_CONN_CONVERT_FUNCTIONS, DSI_CONN_UNION, DSI_CONN_PARAM_ARRAY_SELECTS}},
        {ATTR_UINT32, 6, nullptr, {DSI_CONN_SQL92_STRING_FUNCTIONS}},
        {ATTR_UINT32,
         7,
         nullptr,
         {DSI_CONN_INSERT_STATEMENT, DSI_CONN_SYSTEM_FUNCTIONS, DSI_CONN_SQL92_DATETIME_FUNCTIONS}},
        {ATTR_UINT32, 13, nullptr, {DSI_CONN_SQL92_VALUE_EXPRESSIONS}},
        {ATTR_UINT32, 15, nullptr, {DSI_CONN_SQL92_ROW_VALUE_CONSTRUCTOR}},
        {ATTR_UINT32, 16, nullptr, {DSI_CONN_SQL92_GRANT, DSI_CONN_SQL92_REVOKE}},
        {ATTR_UINT32, 0x1F, nullptr, {DSI_CONN_CATALOG_USAGE, DSI_CONN_SCHEMA_USAGE, DSI_CONN_SUBQUERIES}},
        {ATTR_UINT32, 0x7F, nullptr, {DSI_CONN_AGGREGATE_FUNCTIONS, DSI_CONN_OJ_CAPABILITIES}},
        {ATTR_UINT32, 0x100, nullptr, {DSI_CONN_ALTER_TABLE}},
        {ATTR_UINT32, 0x15A, nullptr, {DSI_CONN_SQL92_RELATIONAL_JOIN_OPERATORS}},
        {ATTR_UINT32, 0x1FF, nullptr, {DSI_CONN_TIMEDATE_ADD_INTERVALS, DSI_CONN_TIMEDATE_DIFF_INTERVALS}},
        {ATTR_UINT32, 4096, nullptr, {DSI_CONN_PACKET_SIZE}},
        {ATTR_UINT32, 0x3F07, nullptr, {DSI_CONN_SQL92_PREDICATES}},
        {ATTR_UINT32, 0xFFFF, nullptr, {DSI_CONN_DATETIME_LITERALS}},
        {ATTR_UINT32, 0x77FFF, nullptr, {DSI_CONN_STRING_FUNCTIONS}},
        {ATTR_UINT32, 0xFFFFF, nullptr, {DSI_CONN_TIMEDATE_FUNCTIONS}},
        {ATTR_UINT32, 0xFFFFFF, nullptr, {DSI_CONN_NUMERIC_FUNCTIONS}},
        {ATTR_UINT32,
         0x1FFFFFF,
         nullptr,
         {DSI_CONN_SUPPORTED_SQL_CHAR_CONVERSIONS, DSI_CONN_SUPPORTED_SQL_VARCHAR_CONVERSIONS,
          DSI_CONN_SUPPORTED_SQL_WCHAR_CONVERSIONS, DSI_CONN_SUPPORTED_SQL_WVARCHAR_CONVERSIONS}},
        {ATTR_UINT32,
         0x1FBF3FF,
         nullptr,
         {DSI_CONN_SUPPORTED_SQL_LONGVARCHAR_CONVERSIONS, DSI_CONN_SUPPORTED_SQL_WLONGVARCHAR_CONVERSIONS}},
        {ATTR_UINT32, 0xE47FFF, nullptr, {DSI_CONN_SUPPORTED_SQL_BIT_CONVERSIONS}},
        {ATTR_UINT32,
         0xE40F01,
         nullptr,
         {DSI_CONN_SUPPORTED_SQL_BINARY_CONVERSIONS, DSI_CONN_SUPPORTED_SQL_VARBINARY_CONVERSIONS,
          DSI_CONN_SUPPORTED_SQL_LONGVARBINARY_CONVERSIONS}},
        {ATTR_UINT32,
         0xF863FF,
         nullptr,
         {DSI_CONN_SUPPORTED_SQL_NUMERIC_CONVERSIONS, DSI_CONN_SUPPORTED_SQL_DECIMAL_CONVERSIONS}},
        {ATTR_UINT32,
         0xF87FFF,
         nullptr,
         {DSI_CONN_SUPPORTED_SQL_TINYINT_CONVERSIONS, DSI_CONN_SUPPORTED_SQL_SMALLINT_CONVERSIONS,
          DSI_CONN_SUPPORTED_SQL_INTEGER_CONVERSIONS, DSI_CONN_SUPPORTED_SQL_BIGINT_CONVERSIONS,
          DSI_CONN_SUPPORTED_SQL_REAL_CONVERSIONS, DSI_CONN_SUPPORTED_SQL_FLOAT_CONVERSIONS,
          DSI_CONN_SUPPORTED_SQL_DOUBLE_CONVERSIONS}},
        {ATTR_UINT32, 0xE28F01, nullptr, {DSI_CONN_SUPPORTED_SQL_DATE_CONVERSIONS}},
        {ATTR_UINT32, 0xE30F01, nullptr, {DSI_CONN_SUPPORTED_SQL_TIME_CONVERSIONS}},
        {ATTR_UINT32, 0xE38F01, nullptr, {DSI_CONN_SUPPORTED_SQL_TIMESTAMP_CONVERSIONS}},
        {ATTR_UINT32, 0xE86F1F, nullptr, {DSI_CONN_SUPPORTED_SQL_INTERVAL_YEAR_MONTH_CONVERSIONS}},
        {ATTR_UINT32, 0xF06F1F, nullptr, {DSI_CONN_SUPPORTED_SQL_INTERVAL_DAY_TIME_CONVERSIONS}},
        {ATTR_UINT32, 0x1E00F01, nullptr, {DSI_CONN_SUPPORTED_SQL_GUID_CONVERSIONS}},
    };

    TestConnection connection(&m_environment, true);
    std::set<int> checked;
    for (const DefaultGroup& group : groups)
    {
        for (DSIConnPropertyKey key : group.keys)
        {
            // Remembers the keys of the table, so that the sweep below can tell which ones still
            // need a check.
            checked.insert(key);
            const AttributeData& value = *connection.GetProperty(key);
            // A wrong type ends the test here, because the getter used below would not fit the
            // value that is stored.
            ASSERT_EQ(group.type, value.GetType()) << DSIConnProperties::GetPropertyName(key).GetAsUTF8();
            if (ATTR_WSTRING == group.type)
            {
                EXPECT_EQ(group.text, value.GetWStringValue()->GetAsUTF8())
                    << DSIConnProperties::GetPropertyName(key).GetAsUTF8();
            }
            else
            {
                EXPECT_EQ(group.number, NumberOf(value)) << DSIConnProperties::GetPropertyName(key).GetAsUTF8();
            }
        }
    }

    // Every other key but DSI_CONN_ALL holds UInt32 0, except the two worked
    // out from the process.
    DSIConnPropertyMap all;
    connection.ClonePropertyMap(all);
    // All keys but DSI_CONN_ALL have a value, which makes 179 - 1 = 178.
    EXPECT_EQ(178u, all.size());
    for (const auto& entry : all)
    {
        // Skips the keys already compared, along with the two whose values depend on the process
        // and can't stand in a fixed table.
        if (checked.count(entry.first) || (DSI_CONN_COLLATION_SEQ == entry.first) ||
            (DSI_CONN_APP_CHAR_ENCODING == entry.first))
        {
            continue;
        }
        EXPECT_EQ(ATTR_UINT32, entry.second->GetType()) << DSIConnProperties::GetPropertyName(entry.first).GetAsUTF8();
        EXPECT_EQ(0u, NumberOf(*entry.second)) << DSIConnProperties::GetPropertyName(entry.first).GetAsUTF8();
    }
    // The expected value is read from the process-wide setting itself, so the check holds whatever
    // encoding the platform uses.
    EXPECT_EQ(static_cast<int16_t>(tavro_wstring::s_appCharEncoding.load()),
              connection.GetProperty(DSI_CONN_APP_CHAR_ENCODING)->GetInt16Value());
}

TEST_F(DSIConnectionTest, CollationSequenceNamesTheDatabaseWideEncoding)
{
    // This setting is shared by the whole process, so the old value is kept and put back for the
    // tests that run afterwards.
    const Tavro::Support::EncodingType saved = tavro_wstring::s_databaseWCharEncoding;
    tavro_wstring::s_databaseWCharEncoding = Tavro::Support::ENC_UTF_16LE;
    TestConnection connection(&m_environment, true);
    // Restored before the first check, so a failure can't leave the changed encoding behind. The
    // name expected below is therefore the one that held while the connection was being built.
    tavro_wstring::s_databaseWCharEncoding = saved;
    // The text is the encoding name followed by _BINARY, here UTF-16LE and _BINARY.
    EXPECT_EQ("UTF-16LE_BINARY", connection.GetProperty(DSI_CONN_COLLATION_SEQ)->GetWStringValue()->GetAsUTF8());
    EXPECT_EQ(256, connection.GetProperty(DSI_CONN_MAX_SCHEMA_NAME_LEN)->GetUInt16Value());
}

TEST_F(DSIConnectionTest, MissingPropertiesCustomPropertiesAndTransactionsRaise)
{
    // Built without defaults, so that even a standard key such as the user name has no value.
    TestConnection connection(&m_environment, false);
    try
    {
        connection.GetProperty(DSI_CONN_USER_NAME);
        FAIL() << "a property without value was read";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("DSIConnPropNotFound", e.GetMessageKeyOrText().GetAsUTF8());
        // Asserted before the parameter is indexed. The single parameter is the enumerator name of
        // the key, not its number.
        ASSERT_EQ(1u, e.GetMessageParams().size());
        EXPECT_EQ("DSI_CONN_USER_NAME", e.GetMessageParams()[0].GetAsUTF8());
    }
    EXPECT_EQ("CustomPropNotFound", FerrowTest::RaisedKey([&] { connection.GetCustomProperty(9); }));
    EXPECT_EQ("CustomPropNotFound", FerrowTest::RaisedKey([&] { connection.GetCustomPropertyType(9); }));
    // Setting an unknown custom key raises just as reading it does; a set doesn't create the
    // property.
    EXPECT_EQ("CustomPropNotFound", FerrowTest::RaisedKey([&] { connection.SetCustomProperty(9, Text("x")); }));
    EXPECT_FALSE(connection.IsCustomProperty(9));
    // The base connection supports no transactions, so a connection that has them must override
    // these three calls.
    EXPECT_EQ("FuncNotSupported", FerrowTest::RaisedKey([&] { connection.BeginTransaction(); }));
    EXPECT_EQ("FuncNotSupported", FerrowTest::RaisedKey([&] { connection.Commit(); }));
    EXPECT_EQ("FuncNotSupported", FerrowTest::RaisedKey([&] { connection.Rollback(); }));
}

TEST_F(DSIConnectionTest, CurrentCatalogIsCheckedExceptDuringReset)
{
    TestConnection connection(&m_environment, true);
    // An accepted catalog is stored first, which gives the refused one below something that it
    // must not overwrite.
    connection.SetProperty(DSI_CONN_CURRENT_CATALOG, Text("sales"));
    try
    {
        connection.SetProperty(DSI_CONN_CURRENT_CATALOG, Text("nowhere"));
        FAIL() << "an invalid catalog was taken";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("InvalidCurrentCatalog", e.GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ("nowhere", e.GetMessageParams().at(0).GetAsUTF8());
    }
    // The check runs before the value is stored, so the refusal leaves the earlier catalog in
    // place.
    EXPECT_EQ("sales", connection.GetProperty(DSI_CONN_CURRENT_CATALOG)->GetWStringValue()->GetAsUTF8());

    connection.Reset();
    EXPECT_EQ(1, connection.m_resets);
    // DoReset saw the empty default and not sales, so the properties are restored before the hook
    // runs. A derived class can rely on that order.
    EXPECT_EQ("", connection.m_catalogDuringReset) << "the default was installed without asking";
}

TEST_F(DSIConnectionTest, ResetRestoresDefaultsAndForgetsCachedSettings)
{
    TestConnection connection(&m_environment, true);
    // The key is written in lower case to show that the lookup of the data source name ignores
    // case.
    connection.ConnectedWith("dsn", "Sales");
    EXPECT_EQ("Sales", connection.GetDataSourceName().GetAsUTF8());
    // The changed setting isn't noticed yet, because the first call stored its answer.
    connection.ConnectedWith("DSN", "Marketing");
    EXPECT_EQ("Sales", connection.GetDataSourceName().GetAsUTF8()) << "looked up once";

    // The default is 1, so 0 is a value that only a real reset can turn back.
    connection.SetProperty(DSI_CONN_AUTOCOMMIT, AttributeData::MakeNewUInt32AttributeData(0));
    connection.Reset();
    EXPECT_EQ(1u, connection.GetProperty(DSI_CONN_AUTOCOMMIT)->GetUInt32Value());
    // Reset drops the stored answer but keeps the settings, so the next call finds the newer name
    // there.
    EXPECT_EQ("Marketing", connection.GetDataSourceName().GetAsUTF8()) << "looked up again after a reset";

    TestConnection unnamed(&m_environment, true);
    EXPECT_EQ("", unnamed.GetDataSourceName().GetAsUTF8());
    // Without the setting the result is empty text and not null, so callers can use it directly.
    EXPECT_FALSE(unnamed.GetDataSourceName().IsNull());
}

TEST_F(DSIConnectionTest, LocaleComesFromTheSettingsOrTheDriverLocale)
{
    TestConnection plain(&m_environment, true);
    // Without a Locale setting the connection takes the locale of the driver's configuration,
    // whatever that is on the machine running the test.
    EXPECT_EQ(Tavro::Support::TavroSettingReader::GetDriverLocale(), plain.GetLocale());

    TestConnection german(&m_environment, true);
    german.ConnectedWith("Locale", "de-DE");
    EXPECT_EQ("de-DE", german.GetLocale());
}

TEST_F(DSIConnectionTest, SettingVerificationRecordsWhatIsStillNeeded)
{
    DSIConnSettingRequestMap settings;
    // HOST is present but empty, and port is present in lower case; the calls below depend on both
    // peculiarities.
    settings[tavro_wstring("HOST")] = Variant(tavro_wstring(""));
    settings[tavro_wstring("port")] = Variant(tavro_wstring("10000"));
    DSIConnSettingResponseMap needed;

    // PORT finds port because setting names are compared without regard to case. A satisfied
    // setting adds nothing to the map of needed ones.
    EXPECT_TRUE(DSIConnection::VerifyRequiredSetting(tavro_wstring("PORT"), settings, needed));
    EXPECT_TRUE(needed.empty());
    // The last argument lets an empty value count as given. Without it, as in the next call, the
    // same empty HOST is reported as missing.
    EXPECT_TRUE(DSIConnection::VerifyRequiredSetting(tavro_wstring("HOST"), settings, needed, true));
    EXPECT_FALSE(DSIConnection::VerifyRequiredSetting(tavro_wstring("HOST"), settings, needed));
    EXPECT_FALSE(DSIConnection::VerifyOptionalSetting(tavro_wstring("Schema"), settings, needed));
    // A second verdict replaces the first entry.
    EXPECT_FALSE(DSIConnection::VerifyRequiredSetting(tavro_wstring("host"), settings, needed));

    // Three calls failed, but HOST and host are one key, so only that entry and the one for Schema
    // remain.
    ASSERT_EQ(2u, needed.size());
    const Tavro::Support::ConnectionSetting& host = *needed[tavro_wstring("HOST")];
    EXPECT_TRUE(host.IsRequired());
    tavro_wstring label;
    host.GetLabel(label);
    // The label is the spelling of the latest call, which shows that the second verdict took the
    // place of the first.
    EXPECT_EQ("host", label.GetAsUTF8());
    ASSERT_EQ(1u, host.GetValues().size());
    // A needed setting carries a single question mark as its value, meaning that the caller has to
    // supply it.
    EXPECT_EQ("?", host.GetValues()[0].GetWStringValue().GetAsUTF8());
    EXPECT_TRUE(needed[tavro_wstring("schema")]->IsOptional());

    const Variant* value = nullptr;
    // On success the function sets the pointer to the value that it found, without regard to case
    // as before. On failure, as for UID below, only the return value is looked at.
    EXPECT_TRUE(DSIConnection::GetOptionalSetting(tavro_wstring("PORT"), settings, &value));
    EXPECT_EQ("10000", value->GetWStringValue().GetAsUTF8());
    EXPECT_FALSE(DSIConnection::GetOptionalSetting(tavro_wstring("UID"), settings, &value));

    // The response map holds plain pointers to entries that the verification made, so whoever
    // passed in the map has to delete them.
    for (auto& entry : needed)
    {
        delete entry.second;
    }
}

TEST_F(DSIConnectionTest, CloneReplacesTheTargetsValues)
{
    TestConnection connection(&m_environment, true);
    DSIConnPropertyMap target;
    // The target already holds a value for this key, so cloning must overwrite it and not merely
    // add what is missing.
    target.TakeOwnership(DSI_CONN_USER_NAME, Text("stale").Detach());
    connection.ClonePropertyMap(target);
    EXPECT_EQ("", target.find(DSI_CONN_USER_NAME)->second->GetWStringValue()->GetAsUTF8());
    // The addresses differ because the target owns its values; sharing the connection's objects
    // would leave two owners to delete them.
    EXPECT_NE(connection.GetProperty(DSI_CONN_USER_NAME), target.find(DSI_CONN_USER_NAME)->second);
}

TEST_F(DSIConnectionTest, SensitiveAttributesAreTheCredentialsAndEverySecret)
{
    TestConnection connection(&m_environment, true);
    // The names mix upper and lower case on purpose, since the check must ignore it. Related names
    // that must stay visible stand beside the secret ones, so a rule that is too wide fails just
    // like one that is too narrow. An empty name isn't sensitive.
    const struct
    {
        const char* key;
        bool sensitive;
    } cases[] = {
        {"pwd", true},
        {"Uid", true},
        {"PASSWORD", true},
        {"Auth_AccessToken", true},
        {"Auth_Client_Secret", true},
        {"SSLKeyPassPhrase", true},
        {"EncryptedClientPrivateKeyPWD", true},
        // A name that holds "Key" or "Token" is no secret by itself.
        {"ZKUriLookupKey", false},
        {"OCIMaxTokenSize", false},
        {"http.header.Authorization", true},
        {"Host", false},
        {"Schema", false},
        {"", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.sensitive, connection.IsSensitiveAttribute(tavro_wstring(c.key))) << c.key;
    }
}

TEST_F(DSIConnectionTest, TypeObjectsAndLazyFactories)
{
    TestConnection connection(&m_environment, true);
    EXPECT_NE(nullptr, connection.GetSqlConverterFactory());
    EXPECT_NE(nullptr, connection.GetSqlDataFactory());
    EXPECT_NE(nullptr, connection.GetSqlDataTypeUtilities());
    EXPECT_NE(nullptr, connection.GetSqlTypeMetadataFactory());
    EXPECT_NE(nullptr, connection.GetSqlCDataTypeUtilities());
    EXPECT_NE(nullptr, connection.GetTypeConversionInfo());
    EXPECT_NE(nullptr, connection.GetSqlCDataPool());
    // The metadata factory works with the connection's own type utilities and not with a second
    // set, so both answer alike.
    EXPECT_EQ(connection.GetSqlDataTypeUtilities(), connection.GetSqlTypeMetadataFactory()->GetSqlDataTypeUtilities());

    // The encoding is set before the C type metadata factory is asked for the first time, and the
    // factory then reports it. A test that asked for the factory earlier would not show the same
    // thing.
    connection.SetProperty(DSI_CONN_APP_CHAR_ENCODING,
                           AttributeData::MakeNewInt16AttributeData(Tavro::Support::ENC_CP1252));
    EXPECT_EQ(Tavro::Support::ENC_CP1252, connection.GetSqlCTypeMetadataFactory()->GetCCharEncoding());

    IMetadataFilterFactory* filters = connection.GetMetadataFilterFactory();
    EXPECT_NE(nullptr, filters);
    // The second call returns the object made by the first, so callers may keep the pointer while
    // the connection lives.
    EXPECT_EQ(filters, connection.GetMetadataFilterFactory());
}

// The bulk converter factory is made on first use; statements of one
// connection may fetch on different threads, so they must all get one factory.
TEST_F(DSIConnectionTest, BulkConverterFactoryIsMadeOnceUnderConcurrentFirstUse)
{
    // First use happens once per connection, so each round needs a new connection to give the race
    // another chance to show.
    for (int round = 0; round < 20; ++round)
    {
        TestConnection connection(&m_environment, true);
        // Holds the threads back until all of them have been started. Without it the first thread
        // could finish before the last one exists, and no calls would overlap.
        std::atomic<bool> go(false);
        std::vector<ISqlToCBulkConverterFactory*> seen(8, nullptr);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < seen.size(); ++i)
        {
            // The index is captured by value because the loop goes on changing it. The rest is
            // captured by reference, which is allowed because the threads are joined before those
            // variables go away.
            threads.emplace_back([&, i] {
                while (!go)
                {
                    std::this_thread::yield();
                }
                // Each thread writes to its own element of a vector that doesn't grow meanwhile,
                // so the results need no lock.
                seen[i] = connection.GetSqlToCBulkConverterFactory();
            });
        }
        go = true;
        // Joining makes the writes of the threads visible here, so the results may be read only
        // after this loop.
        for (std::thread& thread : threads)
        {
            thread.join();
        }
        for (ISqlToCBulkConverterFactory* factory : seen)
        {
            // Checked for null first, since eight null pointers would also be equal to each other.
            ASSERT_NE(nullptr, factory);
            EXPECT_EQ(seen[0], factory);
        }
    }
}

// Connections start from one set of fixed defaults: a value one connection
// changes in place is its own, and a connection nothing was read from still
// reports every default.
TEST_F(DSIConnectionTest, DefaultsChangedInPlaceStayWithTheirConnection)
{
    TestConnection untouched(&m_environment, true);
    DSIConnPropertyMap before;
    // The snapshot is taken before any other connection changes a value, and the comparison at the
    // end of the test depends on that order.
    untouched.ClonePropertyMap(before);

    {
        // The changed connection lives only in this block, so its destruction also comes before
        // the later checks.
        TestConnection changed(&m_environment, true);
        // GetProperty returns a modifiable pointer and Assign writes through it without calling
        // SetProperty. If the connections shared this object, the new text would show up in all of
        // them.
        changed.GetProperty(DSI_CONN_DBMS_NAME)->Assign(*Text("Changed"));
        changed.GetProperty(DSI_CONN_MAX_COLUMNS_IN_TABLE)->Assign(*AttributeData::MakeNewUInt16AttributeData(9));
        EXPECT_EQ("Changed", changed.GetProperty(DSI_CONN_DBMS_NAME)->GetWStringValue()->GetAsUTF8());
    }

    TestConnection later(&m_environment, true);
    // One connection existed before the change and one was built after it; between them they show
    // that neither live connections nor the common defaults were touched.
    for (TestConnection* connection : {&untouched, &later})
    {
        EXPECT_EQ("TEXT", connection->GetProperty(DSI_CONN_DBMS_NAME)->GetWStringValue()->GetAsUTF8());
        EXPECT_EQ(0u, NumberOf(*connection->GetProperty(DSI_CONN_MAX_COLUMNS_IN_TABLE)));
    }
    DSIConnPropertyMap after;
    later.ClonePropertyMap(after);
    ASSERT_EQ(178u, before.size());
    ASSERT_EQ(before.size(), after.size());
    for (const auto& entry : before)
    {
        const auto found = after.find(entry.first);
        // Asserted because the next line dereferences the iterator.
        ASSERT_NE(after.end(), found) << DSIConnProperties::GetPropertyName(entry.first).GetAsUTF8();
        // The objects are compared by value, since each map holds its own clones.
        EXPECT_TRUE(*entry.second == *found->second) << DSIConnProperties::GetPropertyName(entry.first).GetAsUTF8();
    }
}

// A key set to the value it shares reads that value, as it does when set to
// it again after another; a value of another kind is not the default.
TEST_F(DSIConnectionTest, AKeySetToItsDefaultReadsItsValueAndKind)
{
    TestConnection connection(&m_environment, true);
    const auto textOf = [&connection](DSIConnPropertyKey in_key) {
        return connection.GetProperty(in_key)->GetWStringValue()->GetAsUTF8();
    };
    // Setting a key to the text it already has by default must look no different from leaving it
    // alone.
    connection.SetProperty(DSI_CONN_DBMS_NAME, Text("TEXT"));
    EXPECT_EQ("TEXT", textOf(DSI_CONN_DBMS_NAME));
    connection.SetProperty(DSI_CONN_DBMS_NAME, Text("Other"));
    EXPECT_EQ("Other", textOf(DSI_CONN_DBMS_NAME));
    // Going back from another value to the default must not leave Other behind.
    connection.SetProperty(DSI_CONN_DBMS_NAME, Text("TEXT"));
    EXPECT_EQ("TEXT", textOf(DSI_CONN_DBMS_NAME));

    TestConnection fresh(&m_environment, true);
    const AttributeType kind = fresh.GetProperty(DSI_CONN_MAX_COLUMNS_IN_TABLE)->GetType();
    // The next step means something only if the default has another type; the defaults table gives
    // UInt16 for this key.
    ASSERT_NE(Tavro::Support::ATTR_UINT32, kind);
    // The number equals the default but the type doesn't. Treating the two as the same would make
    // the key report the old type, so the comparison with the default has to include the type.
    connection.SetProperty(DSI_CONN_MAX_COLUMNS_IN_TABLE, AttributeData::MakeNewUInt32AttributeData(0));
    EXPECT_EQ(Tavro::Support::ATTR_UINT32, connection.GetProperty(DSI_CONN_MAX_COLUMNS_IN_TABLE)->GetType());
    // Here both type and value match the default, so this key has to pass the full comparison
    // below.
    connection.SetProperty(DSI_CONN_MAX_COLUMN_NAME_LEN, fresh.GetProperty(DSI_CONN_MAX_COLUMN_NAME_LEN)->Clone());

    // Every other key still reads as on a connection nothing was set on.
    DSIConnPropertyMap set;
    connection.ClonePropertyMap(set);
    DSIConnPropertyMap untouched;
    fresh.ClonePropertyMap(untouched);
    ASSERT_EQ(untouched.size(), set.size());
    for (const auto& entry : untouched)
    {
        const auto found = set.find(entry.first);
        ASSERT_NE(set.end(), found);
        // Only the key whose type was changed is left out. DSI_CONN_DBMS_NAME stays in, because it
        // was set back to its default text.
        if (DSI_CONN_MAX_COLUMNS_IN_TABLE != entry.first)
        {
            EXPECT_TRUE(*entry.second == *found->second) << DSIConnProperties::GetPropertyName(entry.first).GetAsUTF8();
        }
    }
}

TEST_F(DSIConnectionTest, ConcurrentFirstReadsOfADefaultGetOneValue)
{
    for (int round = 0; round < 20; ++round)
    {
        // A new connection for every round, because only the first read of a default can race.
        TestConnection connection(&m_environment, true);
        std::atomic<bool> go(false);
        // Holds the addresses and not the texts, so that the test can tell one shared object from
        // several equal ones.
        std::vector<AttributeData*> seen(8, nullptr);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < seen.size(); ++i)
        {
            threads.emplace_back([&, i] {
                while (!go)
                {
                    std::this_thread::yield();
                }
                // The threads start together as in the bulk converter test, but here they read a
                // property that nothing has read or set on this connection.
                seen[i] = connection.GetProperty(DSI_CONN_IDENTIFIER_QUOTE_CHAR);
            });
        }
        go = true;
        for (std::thread& thread : threads)
        {
            thread.join();
        }
        for (AttributeData* value : seen)
        {
            ASSERT_NE(nullptr, value);
            // All threads must receive the same address. If each made its own value, one thread
            // could be left holding a pointer to an object that another had replaced.
            EXPECT_EQ(seen[0], value);
        }
        EXPECT_EQ("\"", seen[0]->GetWStringValue()->GetAsUTF8());
    }
}

// Inherits the constructors and replaces only the creation of the filter factory, so that the
// connection is otherwise a normal one.
class NoFilterConnection : public TestConnection
{
public:
    using TestConnection::TestConnection;
    // Returns an empty pointer, the failure that GetMetadataFilterFactory has to turn into an
    // exception.
    AutoPtr<IMetadataFilterFactory> CreateMetadataFilterFactory() override { return AutoPtr<IMetadataFilterFactory>(); }
};

TEST_F(DSIConnectionTest, AMissingMetadataFilterFactoryRaises)
{
    NoFilterConnection connection(&m_environment, true);
    try
    {
        connection.GetMetadataFilterFactory();
        FAIL() << "no factory was reported as one";
    }
    catch (const ErrorException& e)
    {
        // The key is a general one, so the useful text, with the full name of the method, travels
        // in the first parameter.
        EXPECT_EQ("GenErr1", e.GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ("Tavro::DSI::DSIConnection::GetMetadataFilterFactory returned NULL",
                  e.GetMessageParams().at(0).GetAsUTF8());
    }
}

TEST_F(DSIConnectionTest, DialogInformationAndNativeSql)
{
    TestConnection connection(&m_environment, true);
    // The variable serves only for its address, which stands in for a window handle; nothing is
    // read through it here.
    int window = 0;
    connection.SetAppDialogInfo(true, &window);
    EXPECT_TRUE(connection.IsDialogAllowed());
    EXPECT_EQ(&window, connection.GetParentWindowHandle());
    tavro_wstring native;
    connection.ToNativeSQL(tavro_wstring("SELECT {fn UCASE(a)}"), native);
    // The base connection returns the statement unchanged, ODBC escape clauses included. A
    // connection that needs them translated has to override ToNativeSQL.
    EXPECT_EQ("SELECT {fn UCASE(a)}", native.GetAsUTF8());
    EXPECT_EQ(&m_environment, connection.GetParentEnvironment());
    // With no settings described by a derived class, the list of setting information is empty.
    EXPECT_TRUE(connection.GetConnectionSettingInfo().empty());
}

} // namespace
