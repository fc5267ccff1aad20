// The table a correlated subquery keeps its values in by the text of the
// outer row's keys: every text finds its own value across the table's
// growth, short texts beside long ones whose bytes live outside the slots,
// NULL and empty values apart, and a clear forgets them all.
#include "SQLEngine/ETree/Value/ETValuesByKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tavro::SQLEngine::ETValuesByKeys;

namespace {

struct Kept
{
    std::string m_keys;
    bool m_isNull;
    std::string m_value;
};

// Texts of every length from empty to well past a slot's room, some the
// prefix of another or differing only in a zero byte, each with a value.
std::vector<Kept> TextsAndValues(size_t in_count)
{
    std::vector<Kept> kept;
    for (size_t index = 0; index < in_count; ++index)
    {
        std::string keys(index % 70, static_cast<char>('a' + (index % 26)));
        keys += std::to_string(index);
        if (0 == index % 5)
        {
            keys.push_back('\0');
        }
        // Every seventh NULL, every third empty.
        const bool isNull = (0 == index % 7);
        const std::string value =
            (isNull || (0 == index % 3)) ? std::string() : std::string(index % 61, 'v') + std::to_string(index);
        kept.push_back({keys, isNull, value});
    }
    return kept;
}

void InsertAll(ETValuesByKeys& io_values, const std::vector<Kept>& in_kept)
{
    for (const Kept& kept : in_kept)
    {
        io_values.Insert(kept.m_keys, kept.m_isNull, kept.m_value.data(), static_cast<uint32_t>(kept.m_value.size()));
    }
}

void ExpectAllFound(const ETValuesByKeys& in_values, const std::vector<Kept>& in_kept)
{
    for (const Kept& kept : in_kept)
    {
        ETValuesByKeys::Value value{};
        ASSERT_TRUE(in_values.Find(kept.m_keys, value)) << kept.m_keys;
        EXPECT_EQ(kept.m_isNull, value.m_isNull) << kept.m_keys;
        EXPECT_EQ(kept.m_value, std::string(value.m_bytes, value.m_length)) << kept.m_keys;
    }
}

} // namespace

TEST(ValuesByKeysTest, EveryTextFindsItsOwnValueAcrossGrowthShortAndLongAlike)
{
    ETValuesByKeys values;
    const std::vector<Kept> kept = TextsAndValues(3000);
    InsertAll(values, kept);
    EXPECT_EQ(kept.size(), values.GetCount());
    ExpectAllFound(values, kept);

    ETValuesByKeys::Value value{};
    for (const std::string& absent :
         {std::string("a"), std::string("a0"), std::string("b1", 3), std::string(200, 'z'), std::string()})
    {
        EXPECT_FALSE(values.Find(absent, value)) << absent;
    }
}

TEST(ValuesByKeysTest, AnEmptyTextAndAnEmptyValueAreKeptApartFromNull)
{
    ETValuesByKeys values;
    ETValuesByKeys::Value value{};
    EXPECT_FALSE(values.Find("", value));
    values.Insert("", false, "", 0);
    values.Insert("N", true, "ignored", 7);
    ASSERT_TRUE(values.Find("", value));
    EXPECT_FALSE(value.m_isNull);
    EXPECT_EQ(0u, value.m_length);
    ASSERT_TRUE(values.Find("N", value));
    EXPECT_TRUE(value.m_isNull);
    EXPECT_EQ(0u, value.m_length);
}

TEST(ValuesByKeysTest, AClearForgetsEveryValueAndTheTableFillsAgain)
{
    ETValuesByKeys values;
    const std::vector<Kept> first = TextsAndValues(500);
    InsertAll(values, first);
    values.Clear();
    EXPECT_EQ(0u, values.GetCount());
    ETValuesByKeys::Value value{};
    for (const Kept& kept : first)
    {
        EXPECT_FALSE(values.Find(kept.m_keys, value)) << kept.m_keys;
    }

    // The same texts with other values, and more of them than before.
    std::vector<Kept> second = TextsAndValues(900);
    for (Kept& kept : second)
    {
        kept.m_isNull = !kept.m_isNull;
        kept.m_value = kept.m_isNull ? std::string() : "again " + kept.m_keys;
    }
    InsertAll(values, second);
    EXPECT_EQ(second.size(), values.GetCount());
    ExpectAllFound(values, second);
}
