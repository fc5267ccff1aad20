/*
 * Checks which attributes IsMetadataEqual compares for the different kinds of SQL type. A row
 * builds two metadata objects from type codes, alters the second and states the answer expected
 * with the length flag on or off. Two checks after the table cover a character type that carries a
 * user data type.
 */
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "etree_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <functional>
#include <string>

using Tavro::SQLEngine::ETMaterializerUtils;
using Tavro::Support::SqlTypeMetadata;
using ETreeTesting::MetadataOf;

namespace {

struct Case
{
    std::string m_name;
    int16_t m_firstType;
    int16_t m_secondType;
    // Applied to the second type only.
    std::function<void(SqlTypeMetadata&)> m_change;
    bool m_compareLengths;
    bool m_isEqual;
};

// The same setter holds the length of text and binary types and the leading precision of
// intervals, which is why an interval row uses it too.
void Length(SqlTypeMetadata& io_type, uint64_t in_length)
{
    io_type.SetLengthOrIntervalPrecision(in_length);
}

} // namespace

TEST(MetadataEqualityTest, FollowsTheRuleOfEachKindOfType)
{
    const auto none = [](SqlTypeMetadata&) {};
    // A row says something only if its change differs from what MetadataOf sets by default. The
    // flag matters for plain text: length 99 is ignored with it off and compared with it on.
    // Binary rows compare the length even with it off, and the NUMERIC row ignores it even with it
    // on. The interval sign row negates the current flag, so the two sides differ whatever the
    // default is.
    const std::vector<Case> cases = {
        {"same integer", SQL_INTEGER, SQL_INTEGER, none, true, true},
        {"other SQL type", SQL_INTEGER, SQL_BIGINT, none, false, false},
        {"narrow against wide text", SQL_VARCHAR, SQL_WVARCHAR, none, false, false},
        {"other user data type", SQL_INTEGER, SQL_INTEGER, [](SqlTypeMetadata& t) { t.SetUserDataType(7); }, false,
         false},
        {"text length left out", SQL_VARCHAR, SQL_VARCHAR, [](SqlTypeMetadata& t) { Length(t, 99); }, false, true},
        {"text length compared", SQL_VARCHAR, SQL_VARCHAR, [](SqlTypeMetadata& t) { Length(t, 99); }, true, false},
        {"text encoding", SQL_VARCHAR, SQL_VARCHAR,
         [](SqlTypeMetadata& t) { t.SetEncoding(Tavro::Support::ENC_UTF_16LE); }, false, false},
        {"text scale ignored", SQL_WVARCHAR, SQL_WVARCHAR, [](SqlTypeMetadata& t) { t.SetScale(3); }, true, true},
        {"binary length always", SQL_VARBINARY, SQL_VARBINARY, [](SqlTypeMetadata& t) { Length(t, 99); }, false,
         false},
        {"binary same length", SQL_VARBINARY, SQL_VARBINARY, none, false, true},
        {"exact scale", SQL_DECIMAL, SQL_DECIMAL, [](SqlTypeMetadata& t) { t.SetScale(4); }, false, false},
        {"exact precision", SQL_NUMERIC, SQL_NUMERIC, [](SqlTypeMetadata& t) { t.SetPrecision(30); }, false, false},
        {"exact length ignored", SQL_NUMERIC, SQL_NUMERIC, [](SqlTypeMetadata& t) { Length(t, 3); }, true, true},
        {"interval leading precision", SQL_INTERVAL_DAY, SQL_INTERVAL_DAY, [](SqlTypeMetadata& t) { Length(t, 5); },
         false, false},
        {"interval fraction", SQL_INTERVAL_SECOND, SQL_INTERVAL_SECOND, [](SqlTypeMetadata& t) { t.SetPrecision(3); },
         false, false},
        {"interval sign ignored", SQL_INTERVAL_DAY, SQL_INTERVAL_DAY,
         [](SqlTypeMetadata& t) { t.StoreIsUnsigned(!t.IsUnsigned()); }, false, true},
        {"integer signedness", SQL_INTEGER, SQL_INTEGER, [](SqlTypeMetadata& t) { t.SetIsUnsigned(true); }, false,
         false},
        {"timestamp precision", SQL_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, [](SqlTypeMetadata& t) { t.SetPrecision(3); },
         false, false},
        {"double scale", SQL_DOUBLE, SQL_DOUBLE, [](SqlTypeMetadata& t) { t.SetScale(2); }, false, false},
        {"guid length", SQL_GUID, SQL_GUID, [](SqlTypeMetadata& t) { Length(t, 99); }, false, false},
    };
    for (const Case& c : cases)
    {
        // Both objects are made anew for each row, so a change cannot carry over to the next.
        Tavro::Support::AutoPtr<SqlTypeMetadata> first = MetadataOf(c.m_firstType);
        Tavro::Support::AutoPtr<SqlTypeMetadata> second = MetadataOf(c.m_secondType);
        c.m_change(*second);
        EXPECT_EQ(c.m_isEqual, ETMaterializerUtils::IsMetadataEqual(*first, *second, c.m_compareLengths)) << c.m_name;
    }

    // A driver's own character type compares its lengths whatever the flag.
    Tavro::Support::AutoPtr<SqlTypeMetadata> custom = MetadataOf(SQL_VARCHAR);
    custom->SetUserDataType(3);
    // The clone keeps user data type 3. If the two types differed in it, they would already be
    // unequal for that reason and the length would not be tested.
    Tavro::Support::AutoPtr<SqlTypeMetadata> longer = custom->Clone();
    Length(*longer, 999);
    EXPECT_FALSE(ETMaterializerUtils::IsMetadataEqual(*custom, *longer, false));
    // An unaltered clone is equal, so the inequality above comes from the length of 999 alone.
    EXPECT_TRUE(ETMaterializerUtils::IsMetadataEqual(*custom, *custom->Clone(), false));
}
