/*
 * Checks the static tables behind connection properties: the names of the keys, the two maps from
 * ODBC attribute codes and information types to keys, the order in which defaults are installed,
 * and the fixed default values. No connection is built; each test calls the static functions of
 * DSIConnProperties directly. A sweep over a range of codes finds which keys the maps can reach,
 * and the rest must equal a fixed list. Adding or moving a key therefore means updating the
 * counts, that list and the order checks together.
 */
#include "DSI/DSIConnProperties.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <set>

using namespace Tavro::DSI;
using Tavro::Support::AttributeData;
using Tavro::Support::AutoPtr;

namespace {

// Collects the keys that at least one code leads to, by trying both maps with every code from -1
// to 20000. Brute force is needed because the sweep uses only the lookup functions, not the tables
// themselves. The range must go past the highest mapped code; the attribute for DSI_CONN_AUTO_IPD,
// for example, is 10001.
std::set<int> KeysReachedByMaps()
{
    std::set<int> reached;
    for (int code = -1; code <= 20000; ++code)
    {
        DSIConnPropertyKey key = DSI_CONN_ALL;
        if (DSIConnProperties::MapConnAttrKeyToDSIConnPropKey(code, key))
        {
            // The key is recorded only after a successful lookup, since a failed one leaves the
            // previous value in the variable.
            reached.insert(key);
        }
        if (DSIConnProperties::MapConnInfoKeyToDSIConnPropKey(code, key))
        {
            reached.insert(key);
        }
    }
    return reached;
}

TEST(DSIConnProperties, KeyAndMapCounts)
{
    // The maps hold 15 + 155 = 170 entries but reach only 169 of the 179 keys, because
    // DSI_CONN_CURRENT_CATALOG is reached twice: by attribute 109 and by information type 16.
    EXPECT_EQ(179, DSI_CONN_PROPERTY_KEY_COUNT);
    EXPECT_EQ(15u, DSIConnProperties::GetConnAttrMapSize());
    EXPECT_EQ(155u, DSIConnProperties::GetConnInfoMapSize());
}

TEST(DSIConnProperties, NamesAreTheEnumeratorNames)
{
    EXPECT_EQ("DSI_CONN_ALL", DSIConnProperties::GetPropertyName(DSI_CONN_ALL).GetAsUTF8());
    EXPECT_EQ("DSI_CONN_CURRENT_CATALOG", DSIConnProperties::GetPropertyName(DSI_CONN_CURRENT_CATALOG).GetAsUTF8());
    EXPECT_EQ("DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT",
              DSIConnProperties::GetPropertyName(DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT).GetAsUTF8());
    // Keys are numbered from 0, so the last of 179 keys is 178. A key added at the end must move
    // this check along.
    EXPECT_EQ(178, DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT);

    // A set drops repeats, so a size of 179 means that no two keys share a name.
    std::set<std::string> distinct;
    for (int key = 0; key < DSI_CONN_PROPERTY_KEY_COUNT; ++key)
    {
        distinct.insert(DSIConnProperties::GetPropertyName(static_cast<DSIConnPropertyKey>(key)).GetAsUTF8());
    }
    EXPECT_EQ(179u, distinct.size());
}

TEST(DSIConnProperties, AttributesMapToTheirKeys)
{
    // There is one row for each of the 15 entries of the attribute map, so a new entry there needs
    // a row here too.
    const struct
    {
        int attribute;
        DSIConnPropertyKey key;
    } cases[] = {
        {SQL_ATTR_ACCESS_MODE, DSI_CONN_ACCESS_MODE},
        {SQL_ATTR_AUTOCOMMIT, DSI_CONN_AUTOCOMMIT},
        {SQL_ATTR_LOGIN_TIMEOUT, DSI_CONN_LOGIN_TIMEOUT},
        {SQL_ATTR_TRANSLATE_LIB, DSI_CONN_TRANSLATE_LIB},
        {SQL_ATTR_TRANSLATE_OPTION, DSI_CONN_TRANSLATE_OPTION},
        {SQL_ATTR_TXN_ISOLATION, DSI_CONN_TRANSACTION_ISOLATION},
        {109, DSI_CONN_CURRENT_CATALOG},
        {SQL_ATTR_QUIET_MODE, DSI_CONN_QUIET_MODE},
        {SQL_ATTR_PACKET_SIZE, DSI_CONN_PACKET_SIZE},
        {SQL_ATTR_CONNECTION_TIMEOUT, DSI_CONN_CONNECTION_TIMEOUT},
        {SQL_ATTR_ANSI_APP, DSI_CONN_ANSI_APP},
        {122, DSI_CONN_CONNECTION_STRING},
        {123, DSI_CONN_REFRESH_MODEL},
        {1209, DSI_CONN_CONNECTION_DEAD},
        {10001, DSI_CONN_AUTO_IPD},
    };
    for (const auto& c : cases)
    {
        // The key starts as DSI_CONN_ALL, which no code maps to, so a lookup that returns true
        // without writing the key would be noticed.
        DSIConnPropertyKey key = DSI_CONN_ALL;
        EXPECT_TRUE(DSIConnProperties::MapConnAttrKeyToDSIConnPropKey(c.attribute, key)) << c.attribute;
        EXPECT_EQ(c.key, key) << c.attribute;
    }

    // The variable starts with an arbitrary valid key to show that a failed lookup doesn't write
    // to its output argument.
    DSIConnPropertyKey untouched = DSI_CONN_UNION;
    EXPECT_FALSE(DSIConnProperties::MapConnAttrKeyToDSIConnPropKey(104, untouched)) << "SQL_ATTR_TRACE";
    EXPECT_EQ(DSI_CONN_UNION, untouched);
}

TEST(DSIConnProperties, InformationTypesMapByNameWithTheTwoRenamingRules)
{
    // Most keys only swap the SQL_ prefix for DSI_CONN_. SQL_CONVERT_BIGINT and its like become
    // DSI_CONN_SUPPORTED_SQL_BIGINT_CONVERSIONS instead, and the database name maps to the current
    // catalog. SQL_CONVERT_FUNCTIONS begins like a conversion type but keeps its plain name.
    const struct
    {
        int infoType;
        DSIConnPropertyKey key;
    } cases[] = {
        {SQL_ACCESSIBLE_TABLES, DSI_CONN_ACCESSIBLE_TABLES},
        {16, DSI_CONN_CURRENT_CATALOG}, // SQL_DATABASE_NAME
        {SQL_CONVERT_BIGINT, DSI_CONN_SUPPORTED_SQL_BIGINT_CONVERSIONS},
        {SQL_CONVERT_GUID, DSI_CONN_SUPPORTED_SQL_GUID_CONVERSIONS},
        {SQL_CONVERT_WVARCHAR, DSI_CONN_SUPPORTED_SQL_WVARCHAR_CONVERSIONS},
        {SQL_CONVERT_INTERVAL_DAY_TIME, DSI_CONN_SUPPORTED_SQL_INTERVAL_DAY_TIME_CONVERSIONS},
        {SQL_CONVERT_FUNCTIONS, DSI_CONN_CONVERT_FUNCTIONS},
        {SQL_SQL_CONFORMANCE, DSI_CONN_SQL_CONFORMANCE},
        {SQL_ODBC_SQL_CONFORMANCE, DSI_CONN_ODBC_SQL_CONFORMANCE},
        {SQL_MAX_ASYNC_CONCURRENT_STATEMENTS, DSI_CONN_MAX_ASYNC_CONCURRENT_STATEMENTS},
        {SQL_DRIVER_NAME, DSI_CONN_DRIVER_NAME},
        {SQL_USER_NAME, DSI_CONN_USER_NAME},
        {SQL_SQL92_VALUE_EXPRESSIONS, DSI_CONN_SQL92_VALUE_EXPRESSIONS},
    };
    for (const auto& c : cases)
    {
        DSIConnPropertyKey key = DSI_CONN_ALL;
        EXPECT_TRUE(DSIConnProperties::MapConnInfoKeyToDSIConnPropKey(c.infoType, key)) << c.infoType;
        EXPECT_EQ(c.key, key) << c.infoType;
    }
}

TEST(DSIConnProperties, InformationTypesAnsweredElsewhereAreNotMapped)
{
    const int answeredElsewhere[] = {
        SQL_ACTIVE_ENVIRONMENTS,
        SQL_ASYNC_MODE,
        SQL_ASYNC_DBC_FUNCTIONS,
        SQL_DRIVER_ODBC_VER,
        SQL_FILE_USAGE,
        SQL_ODBC_INTERFACE_CONFORMANCE,
        SQL_STANDARD_CLI_CONFORMANCE,
        SQL_XOPEN_CLI_YEAR,
        SQL_MAX_DRIVER_CONNECTIONS,
        SQL_DRIVER_HDBC,
        SQL_DRIVER_HENV,
        SQL_DRIVER_HSTMT,
        SQL_DRIVER_HDESC,
        SQL_DRIVER_HLIB,
        SQL_DATA_SOURCE_NAME,
        SQL_FETCH_DIRECTION,
        SQL_ODBC_API_CONFORMANCE,
        SQL_ODBC_VER,
        SQL_ODBC_SAG_CLI_CONFORMANCE,
        SQL_SCROLL_CONCURRENCY,
        SQL_SCROLL_OPTIONS,
        SQL_LOCK_TYPES,
        SQL_POS_OPERATIONS,
        SQL_POSITIONED_STATEMENTS,
        SQL_GETDATA_EXTENSIONS,
        SQL_STATIC_SENSITIVITY,
        SQL_NEED_LONG_DATA_LEN,
        SQL_DM_VER,
        SQL_DRIVER_AWARE_POOLING_SUPPORTED,
        SQL_ASYNC_NOTIFICATION,
    };
    // Only the return value counts here; mapping one of these types by accident would let a
    // connection property answer for it.
    for (int infoType : answeredElsewhere)
    {
        DSIConnPropertyKey key = DSI_CONN_ALL;
        EXPECT_FALSE(DSIConnProperties::MapConnInfoKeyToDSIConnPropKey(infoType, key)) << infoType;
    }
}

TEST(DSIConnProperties, OnlyTheKeysReadDirectlyAreOutsideBothMaps)
{
    const std::set<int> reached = KeysReachedByMaps();
    std::set<int> unreached;
    // Walks all keys and keeps those that the sweep missed. Comparing whole sets catches both a
    // key that lost its mapping and one that gained a mapping unexpectedly.
    for (int key = 0; key < DSI_CONN_PROPERTY_KEY_COUNT; ++key)
    {
        if (0 == reached.count(key))
        {
            unreached.insert(key);
        }
    }
    const std::set<int> expected = {
        DSI_CONN_ALL,
        DSI_CONN_ADVANCED_CURSOR_TYPES,
        DSI_CONN_MAX_PARAMSET_COUNT,
        DSI_CONN_SHOULD_COMPRESS,
        DSI_CONN_APP_CHAR_ENCODING,
        DSI_CONN_RETURN_ESCAPE_CLAUSE,
        DSI_CONN_ALLOW_CURSOR_ABANDONMENT,
        DSI_CONN_ODBC_PARAMSET_EXECUTION_ERROR_BEHAVIOUR,
        DSI_CONN_STOP_ON_ERROR,
        DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT,
    };
    EXPECT_EQ(expected, unreached);
}

TEST(DSIConnProperties, DefaultsAreInstalledTextsFirstThenNumbersThenTheTailInKeyOrder)
{
    const std::vector<DSIConnPropertyKey>& order = DSIConnProperties::GetDefaultInstallOrder();
    // Every key except DSI_CONN_ALL gets a default, hence 179 - 1 = 178.
    ASSERT_EQ(178u, order.size());
    EXPECT_EQ(0, std::count(order.begin(), order.end(), DSI_CONN_ALL));
    EXPECT_EQ(DSI_CONN_ACCESSIBLE_PROCEDURES, order.front());

    // Gives the index of a key in the install order. An absent key gets 178, the end position.
    const auto position = [&](DSIConnPropertyKey key) {
        return std::find(order.begin(), order.end(), key) - order.begin();
    };
    // A text key must come before a numeric one, even though one of the two texts compared here,
    // the collation sequence, is worked out at run time.
    EXPECT_LT(position(DSI_CONN_SEARCH_PATTERN_ESCAPE), position(DSI_CONN_ADVANCED_CURSOR_TYPES));
    EXPECT_LT(position(DSI_CONN_COLLATION_SEQ), position(DSI_CONN_AGGREGATE_FUNCTIONS));
    // This pair marks the seam: the numbers end with DSI_CONN_SHOULD_COMPRESS, and the tail starts
    // right behind it.
    EXPECT_EQ(position(DSI_CONN_SHOULD_COMPRESS) + 1, position(DSI_CONN_CONNECTION_STRING));
    // The tail is as long as the run of keys from DSI_CONN_CONNECTION_STRING to the last one, so
    // its start is counted back from the end of the order.
    const std::vector<DSIConnPropertyKey> tail(order.end() - (DSI_CONN_PROPERTY_KEY_COUNT - DSI_CONN_CONNECTION_STRING),
                                               order.end());
    for (size_t i = 0; i < tail.size(); ++i)
    {
        // Inside the tail the order is simply the numeric order of the keys, without grouping by
        // type.
        EXPECT_EQ(DSI_CONN_CONNECTION_STRING + static_cast<int>(i), tail[i]);
    }
}

TEST(DSIConnProperties, FixedDefaultsCarryTheirTypes)
{
    AutoPtr<AttributeData> value = DSIConnProperties::MakeFixedDefaultValue(DSI_CONN_IDENTIFIER_QUOTE_CHAR);
    // Asserted, not expected, because the next line would otherwise go through a null pointer.
    ASSERT_FALSE(value.IsNull());
    EXPECT_EQ("\"", value->GetWStringValue()->GetAsUTF8());

    value = DSIConnProperties::MakeFixedDefaultValue(DSI_CONN_REFRESH_MODEL);
    // The type is part of the default: the typed getters are chosen by it, so an equal number
    // stored under another type would not do.
    EXPECT_EQ(Tavro::Support::ATTR_INT16, value->GetType());
    EXPECT_EQ(1, value->GetInt16Value());

    value = DSIConnProperties::MakeFixedDefaultValue(DSI_CONN_QUIET_MODE);
    EXPECT_EQ(Tavro::Support::ATTR_UINT_NATIVE, value->GetType());

    // These have no fixed value. The driver's name and version come from the driver and the
    // encodings from the running process, so the function returns null for them and the connection
    // has to fill them in.
    for (DSIConnPropertyKey computed :
         {DSI_CONN_ALL, DSI_CONN_COLLATION_SEQ, DSI_CONN_DRIVER_NAME, DSI_CONN_DRIVER_VER, DSI_CONN_APP_CHAR_ENCODING})
    {
        EXPECT_TRUE(DSIConnProperties::MakeFixedDefaultValue(computed).IsNull()) << computed;
    }
}

} // namespace
