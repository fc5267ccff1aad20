// The statement kinds a result reports to the diagnostic header.
#include "DSI/ExecutedSQLInfo.h"

#include <gtest/gtest.h>

using Tavro::DSI::ExecutedSQLInfo;

// The default constructor has to match UNKNOWN_STATEMENT in both code and text.
TEST(ExecutedSQLInfoTest, DefaultIsTheUnknownStatement)
{
    const ExecutedSQLInfo info;
    EXPECT_EQ(0, info.GetCode());
    EXPECT_TRUE(info.GetDescription().IsEmpty());
    // Empty and null are separate states of the string, and a default description is empty without
    // being null.
    EXPECT_FALSE(info.GetDescription().IsNull());
    EXPECT_EQ(ExecutedSQLInfo::UNKNOWN_STATEMENT.GetCode(), info.GetCode());
    EXPECT_EQ(ExecutedSQLInfo::UNKNOWN_STATEMENT.GetDescription(), info.GetDescription());
}

TEST(ExecutedSQLInfoTest, SharedKindsCarryTheirCodeAndName)
{
    const struct
    {
        // A reference makes each row check the shared object itself, not a copy of it.
        const ExecutedSQLInfo& info;
        int16_t code;
        const char* name;
    } cases[] = {
        {ExecutedSQLInfo::ALTER_DOMAIN, 3, "ALTER DOMAIN"},    {ExecutedSQLInfo::CALL, 7, "CALL"},
        {ExecutedSQLInfo::DELETE_WHERE, 19, "DELETE WHERE"},   {ExecutedSQLInfo::INSERT, 50, "INSERT"},
        {ExecutedSQLInfo::SELECT_CURSOR, 85, "SELECT CURSOR"}, {ExecutedSQLInfo::CREATE_INDEX, -1, "CREATE INDEX"},
        {ExecutedSQLInfo::DROP_INDEX, -2, "DROP INDEX"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.code, c.info.GetCode()) << c.name;
        EXPECT_EQ(c.name, c.info.GetDescription().GetAsUTF8());
    }
}

TEST(ExecutedSQLInfoTest, UpsertSharesTheUpdateCodeButNotItsName)
{
    // The code alone cannot tell the two kinds apart, so whoever needs the difference must read
    // the description.
    EXPECT_EQ(ExecutedSQLInfo::UPDATE_WHERE.GetCode(), ExecutedSQLInfo::UPSERT.GetCode());
    EXPECT_EQ("UPDATE WHERE", ExecutedSQLInfo::UPDATE_WHERE.GetDescription().GetAsUTF8());
    EXPECT_EQ("UPSERT", ExecutedSQLInfo::UPSERT.GetDescription().GetAsUTF8());

    // Both kinds have the same code, so only the description can show that the assignment replaced
    // the old contents.
    ExecutedSQLInfo copy = ExecutedSQLInfo::UPSERT;
    copy = ExecutedSQLInfo::UPDATE_WHERE;
    EXPECT_EQ("UPDATE WHERE", copy.GetDescription().GetAsUTF8());
}
