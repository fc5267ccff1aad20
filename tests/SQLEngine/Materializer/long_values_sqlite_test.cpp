// UNION and DISTINCT over a UNION ALL of text values longer than the bytes a
// sorted row keeps of a long value, alike up to a point just before, at and
// after that many bytes and far beyond it: the engine's rows checked against
// SQLite's over the same values. And STRING and VARCHAR values of 20 and 300
// characters, and of the lengths above as STRING, grouped, made distinct,
// sorted and joined as SQLite does.
#include "long_values_testing.h"

#include <gtest/gtest.h>

#include <string>

using namespace FerrowTest;

namespace {

class LongValuesTest : public LongValuesFixture
{
protected:
    LongValuesTest() : LongValuesFixture(3) {}
};

TEST_F(LongValuesTest, SetOperationsTellValuesApartByTheirWholeText)
{
    for (const std::string& sql : LongValuesQueries())
    {
        EXPECT_EQ("", DifferenceFromSqlite(sql)) << sql;
    }
}

TEST_F(LongValuesTest, CountDistinctOverMixedTextTypesTellsValuesApartByTheirWholeText)
{
    for (const std::string& sql : MixedTextDistinctQueries())
    {
        EXPECT_EQ("", DifferenceFromSqlite(sql)) << sql;
    }
}

class StringValuesTest : public StringValuesFixture
{
protected:
    StringValuesTest() : StringValuesFixture(3, 5000) {}
};

TEST_F(StringValuesTest, GroupingSortsAndJoinsGiveSqlitesRows)
{
    for (const auto& query : StringValuesQueries())
    {
        EXPECT_EQ("", DifferenceFromSqlite(query.first, {}, "", query.second)) << query.first;
    }
}

} // namespace
