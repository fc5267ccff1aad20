// UNION and DISTINCT over a UNION ALL of text values longer than the bytes a
// sorted row keeps of a long value, alike up to a point just before, at and
// after that many bytes and far beyond it: the engine's rows checked against
// SQLite's over the same values.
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

} // namespace
