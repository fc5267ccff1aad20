/*
 * Pins the fixed lookups of DSIStmtProperties: ODBC statement attributes to property keys,
 * property keys to their limit keys, the default values and the key names. The two mapping
 * functions return whether a mapping exists and write the answer through an out parameter. The
 * tests seed that parameter with DSI_STMT_ALL, which is no row's expected answer, so a lookup that
 * reports success without writing is caught.
 */
#include "DSI/DSIStmtProperties.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

using namespace Tavro::DSI;

namespace {

TEST(DSIStmtProperties, FiveAttributesMapToProperties)
{
    const struct
    {
        int attribute;
        DSIStmtPropertyKey key;
    } cases[] = {
        {SQL_ATTR_MAX_LENGTH, DSI_STMT_MAX_LENGTH},
        {SQL_ATTR_MAX_ROWS, DSI_STMT_MAX_ROWS},
        {SQL_ATTR_QUERY_TIMEOUT, DSI_STMT_QUERY_TIMEOUT},
        {SQL_ATTR_RETRIEVE_DATA, DSI_STMT_RETRIEVE_DATA},
        {SQL_ATTR_NOSCAN, DSI_STMT_NOSCAN},
    };
    for (const auto& c : cases)
    {
        // Seeded again on every pass, so the key found for the previous row cannot pass for this
        // one's.
        DSIStmtPropertyKey key = DSI_STMT_ALL;
        EXPECT_TRUE(DSIStmtProperties::MapStmtAttrKeyToDSIStmtPropKey(c.attribute, key)) << c.attribute;
        EXPECT_EQ(c.key, key);
    }
    DSIStmtPropertyKey key = DSI_STMT_ALL;
    // SQL_ATTR_ROW_ARRAY_SIZE has no mapping, even though a DSI_STMT_ROWSET_SIZE property exists.
    // Unmapped attributes, -1 included, give false and do not raise.
    EXPECT_FALSE(DSIStmtProperties::MapStmtAttrKeyToDSIStmtPropKey(SQL_ATTR_ROW_ARRAY_SIZE, key));
    EXPECT_FALSE(DSIStmtProperties::MapStmtAttrKeyToDSIStmtPropKey(-1, key));
}

TEST(DSIStmtProperties, FourPropertiesHaveLimitKeys)
{
    const struct
    {
        DSIStmtPropertyKey key;
        DSIStmtPropertyKey max;
        DSIStmtPropertyKey min;
    } cases[] = {
        {DSI_STMT_MAX_LENGTH, DSI_STMT_MAX_LENGTH_MAX_LIMIT, DSI_STMT_MAX_LENGTH_MIN_LIMIT},
        {DSI_STMT_MAX_ROWS, DSI_STMT_MAX_ROWS_MAX_LIMIT, DSI_STMT_MAX_ROWS_MIN_LIMIT},
        {DSI_STMT_QUERY_TIMEOUT, DSI_STMT_QUERY_TIMEOUT_MAX_LIMIT, DSI_STMT_QUERY_TIMEOUT_MIN_LIMIT},
        {DSI_STMT_ROWSET_SIZE, DSI_STMT_ROWSET_SIZE_MAX_LIMIT, DSI_STMT_ROWSET_SIZE_MIN_LIMIT},
    };
    for (const auto& c : cases)
    {
        // Both members start at DSI_STMT_ALL, so a lookup that fills only one of them fails.
        DSIStmtPropertyLimitKeys limits{DSI_STMT_ALL, DSI_STMT_ALL};
        EXPECT_TRUE(DSIStmtProperties::MapDSIStmtPropKeyToDSIStmtPropLimitations(c.key, limits));
        EXPECT_EQ(c.max, limits.m_maxLimitKey);
        EXPECT_EQ(c.min, limits.m_minLimitKey);
    }
    DSIStmtPropertyLimitKeys limits{DSI_STMT_ALL, DSI_STMT_ALL};
    // The two flag properties have no limit keys, so a false here means that no range applies, not
    // that the key is unknown.
    EXPECT_FALSE(DSIStmtProperties::MapDSIStmtPropKeyToDSIStmtPropLimitations(DSI_STMT_NOSCAN, limits));
    EXPECT_FALSE(DSIStmtProperties::MapDSIStmtPropKeyToDSIStmtPropLimitations(DSI_STMT_RETRIEVE_DATA, limits));
}

TEST(DSIStmtProperties, DefaultsTable)
{
    const struct
    {
        DSIStmtPropertyKey key;
        // The stored type is part of the contract, since a reader has to pick the getter that
        // matches it. One row is ATTR_UINT16, the others are ATTR_UINT_NATIVE.
        Tavro::Support::AttributeType type;
        // A 0 in a maximum row stands for no upper limit, so only DSI_STMT_MAX_LENGTH is capped by
        // default.
        uint64_t value;
    } cases[] = {
        {DSI_STMT_MAX_LENGTH, Tavro::Support::ATTR_UINT_NATIVE, 0},
        {DSI_STMT_MAX_ROWS, Tavro::Support::ATTR_UINT_NATIVE, 0},
        {DSI_STMT_QUERY_TIMEOUT, Tavro::Support::ATTR_UINT_NATIVE, 0},
        {DSI_STMT_ADVANCED_CURSOR_TYPES, Tavro::Support::ATTR_UINT16, 0},
        {DSI_STMT_RETRIEVE_DATA, Tavro::Support::ATTR_UINT_NATIVE, 1},
        {DSI_STMT_ROWSET_SIZE, Tavro::Support::ATTR_UINT_NATIVE, 1},
        {DSI_STMT_MAX_LENGTH_MAX_LIMIT, Tavro::Support::ATTR_UINT_NATIVE, 4294967295u},
        {DSI_STMT_MAX_LENGTH_MIN_LIMIT, Tavro::Support::ATTR_UINT_NATIVE, 0},
        {DSI_STMT_MAX_ROWS_MAX_LIMIT, Tavro::Support::ATTR_UINT_NATIVE, 0},
        {DSI_STMT_MAX_ROWS_MIN_LIMIT, Tavro::Support::ATTR_UINT_NATIVE, 0},
        {DSI_STMT_QUERY_TIMEOUT_MAX_LIMIT, Tavro::Support::ATTR_UINT_NATIVE, 0},
        {DSI_STMT_QUERY_TIMEOUT_MIN_LIMIT, Tavro::Support::ATTR_UINT_NATIVE, 0},
        {DSI_STMT_ROWSET_SIZE_MAX_LIMIT, Tavro::Support::ATTR_UINT_NATIVE, 0},
        {DSI_STMT_ROWSET_SIZE_MIN_LIMIT, Tavro::Support::ATTR_UINT_NATIVE, 0},
        {DSI_STMT_NOSCAN, Tavro::Support::ATTR_UINT_NATIVE, 0},
    };
    const DSIStmtPropertyMap& defaults = DSIStmtProperties::GetDefaultStatementProperties();
    // The table has 15 distinct keys and each is looked up below, so a size of 15 also proves that
    // the map holds no further key.
    EXPECT_EQ(15u, defaults.size());
    EXPECT_EQ(0u, defaults.count(DSI_STMT_ALL));
    for (const auto& c : cases)
    {
        const auto it = defaults.find(c.key);
        // Must be an ASSERT: the iterator is dereferenced next, which is undefined for end().
        ASSERT_NE(defaults.end(), it) << c.key;
        EXPECT_EQ(c.type, it->second->GetType()) << c.key;
        // Reads through the getter for the row's type and widens to uint64_t, so one comparison
        // serves both types.
        const uint64_t value =
            (Tavro::Support::ATTR_UINT16 == c.type) ? it->second->GetUInt16Value() : it->second->GetUIntNativeValue();
        EXPECT_EQ(c.value, value) << c.key;
    }
}

// The returned text must equal the enumerator's spelling, so renaming an enumerator means changing
// its name string too. DSI_STMT_ALL has a name although it has no default value.
TEST(DSIStmtProperties, NamesAreTheEnumeratorNames)
{
    EXPECT_EQ("DSI_STMT_ALL", DSIStmtProperties::GetPropertyName(DSI_STMT_ALL).GetAsUTF8());
    EXPECT_EQ("DSI_STMT_ROWSET_SIZE", DSIStmtProperties::GetPropertyName(DSI_STMT_ROWSET_SIZE).GetAsUTF8());
    EXPECT_EQ("DSI_STMT_NOSCAN", DSIStmtProperties::GetPropertyName(DSI_STMT_NOSCAN).GetAsUTF8());
}

} // namespace
