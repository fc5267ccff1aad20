// INSERT ... VALUES over many parameter sets writes each set's rows through
// a plan compiled once; its text must equal, byte for byte, what the
// general path writes for the same sets one at a time.
#include "sqlizer_dialect_testing.h"

#include "Support/TypedDataWrapper/TDWDate.h"

#include <gtest/gtest.h>

using namespace DialectTesting;
using Tavro::DSI::IParameterSource;

namespace {

using SourceSet = std::vector<IParameterSource*>;

// The statement's text split around its rows: the INSERT up to the first
// row, the rows, and what follows the last one.
struct RowsOfText
{
    std::string m_head;
    std::string m_rows;
    std::string m_tail;
};

RowsOfText SplitRows(const std::string& in_text, bool in_isValuesForm)
{
    const std::string opening = in_isValuesForm ? " VALUES " : " SELECT * FROM (";
    const size_t rowsStart = in_text.find(opening) + opening.size();
    const size_t rowsEnd = in_isValuesForm ? in_text.size() : in_text.rfind(") AS ");
    return RowsOfText{in_text.substr(0, rowsStart), in_text.substr(rowsStart, rowsEnd - rowsStart),
                      in_text.substr(rowsEnd)};
}

class InsertSetsTest : public DialectTest
{
protected:
    InsertSetsTest()
    {
        m_catalog->m_tables.push_back({L"",
                                       L"",
                                       L"mix",
                                       {L"n", L"s", L"f", L"d", L"dt", L"b", L"r"},
                                       {},
                                       {{SQL_INTEGER},
                                        {SQL_VARCHAR, 100},
                                        {SQL_BIT},
                                        {SQL_DOUBLE},
                                        {SQL_TYPE_DATE},
                                        {SQL_BIGINT},
                                        {SQL_VARBINARY, 100}}});
    }

    // The general path: each set alone, its values written as the
    // generator visits them, the rows joined as one statement would hold them.
    std::string OneSetAtATime(const std::string& in_sql, const std::vector<SourceSet>& in_sets)
    {
        const bool isValuesForm = m_settings.m_supportsInsertValues;
        RowsOfText joined;
        for (const SourceSet& set : in_sets)
        {
            std::string text;
            const std::string error = ErrorOf([&] {
                DruneSQLizer& dialect = Dialect(in_sql);
                m_sources.push_back(set);
                dialect.SetParamSources(&m_sources.back());
                dialect.GenerateInsertValues(nullptr, text);
            });
            if (!error.empty())
            {
                return error;
            }
            const RowsOfText split = SplitRows(text, isValuesForm);
            if (joined.m_head.empty())
            {
                joined = split;
                continue;
            }
            joined.m_rows += (isValuesForm ? ", " : " UNION ALL ") + split.m_rows;
        }
        return joined.m_head + joined.m_rows + joined.m_tail;
    }

    // All sets in one run, as the executor hands them over.
    std::string AllSets(const std::string& in_sql, const std::vector<SourceSet>& in_sets)
    {
        std::string text;
        const std::string error = ErrorOf([&] {
            DruneSQLizer& dialect = Dialect(in_sql);
            ParameterSets iterator(in_sets);
            dialect.GenerateInsertValues(&iterator, text);
        });
        return error.empty() ? text : error;
    }
};

// Markers, literals, an expression over a marker, listed and unnamed
// columns, two rows per set; values of every kind the writers tell apart,
// NULLs, and a set bound with other types than the first.
TEST_F(InsertSetsTest, AllSetsAtOnceWriteWhatEachSetWritesAlone)
{
    const std::string utf16("\xe9\x00\xac\x20", 4);
    ValueSource n1(SQL_INTEGER, Bytes<int32_t>(-2147483647 - 1)),
        n2(SQL_TINYINT, Bytes<unsigned char>(200), Tavro::Support::ENC_UTF_8, true),
        n3(SQL_BIGINT, Bytes<int64_t>(9000000000LL));
    ValueSource s1(SQL_VARCHAR, "it's \\ a\nb"), s2(SQL_WVARCHAR, utf16, Tavro::Support::ENC_UTF_16LE),
        s3(SQL_INTEGER, Bytes<int32_t>(7));
    ValueSource f1(SQL_BIT, Bytes<unsigned char>(2)), f2(SQL_BIT, Bytes<unsigned char>(0));
    ValueSource d1(SQL_DOUBLE, Bytes<double>(1.5)), d3(SQL_DOUBLE, Bytes<double>(-0.25));
    ValueSource dt1(SQL_TYPE_DATE, Bytes(Tavro::Support::TDWDate(2020, 1, 2)));
    ValueSource b1(SQL_BIGINT, Bytes<uint64_t>(18446744073709551615ULL), Tavro::Support::ENC_UTF_8, true),
        b2(SQL_SMALLINT, Bytes<int16_t>(-300)), b3(SQL_BIGINT, Bytes<int64_t>(-1));
    ValueSource r1(SQL_VARBINARY, std::string("\xff\x00'", 3));
    auto nullInteger = ValueSource::Null(SQL_INTEGER);
    auto nullText = ValueSource::Null(SQL_VARCHAR);
    auto nullDate = ValueSource::Null(SQL_TYPE_DATE);

    struct StatementCase
    {
        const char* m_sql;
        std::vector<SourceSet> m_sets;
    };
    const StatementCase cases[] = {
        {"INSERT INTO mix VALUES (?, ?, ?, ?, ?, ?, ?)",
         {{&n1, &s1, &f1, &d1, &dt1, &b1, &r1},
          {&n2, &s2, &f2, nullInteger.get(), nullDate.get(), &b2, nullText.get()},
          {nullInteger.get(), &s3, &f1, &d3, &dt1, &b3, &r1}}},
        // Listed in another order than the table's; the rest are NULL, and
        // the literal 1 of a BIT column is TRUE.
        {"INSERT INTO mix (s, n, f) VALUES (?, ?, 1)", {{&s1, &n1}, {nullText.get(), &n2}, {&s3, &n3}}},
        {"INSERT INTO mix (b, s, n) VALUES (? + 1, 'o''k', NULL)", {{&n1}, {&n3}, {nullInteger.get()}}},
        {"INSERT INTO mix (n, s) VALUES (?, 'a'), (?, ?)",
         {{&n1, &n2, &s1}, {&n3, nullInteger.get(), &s2}, {&b3, &n1, nullText.get()}}},
    };
    for (const bool isValuesForm : {true, false})
    {
        m_settings.m_supportsInsertValues = isValuesForm;
        for (const StatementCase& statement : cases)
        {
            const std::string expected = OneSetAtATime(statement.m_sql, statement.m_sets);
            ASSERT_EQ(std::string::npos, expected.find("error: ")) << statement.m_sql << "\n" << expected;
            EXPECT_EQ(expected, AllSets(statement.m_sql, statement.m_sets))
                << statement.m_sql << (isValuesForm ? " (VALUES)" : " (SELECT)");
        }
    }
}

TEST_F(InsertSetsTest, ALaterSetRefusedAsAloneStopsTheStatement)
{
    ValueSource first(SQL_INTEGER, Bytes<int32_t>(1));
    ValueSource refused(SQL_INTERVAL_DAY, std::string(32, '\0'));
    ValueSource shortBuffer(SQL_INTEGER, std::string(2, '\0'));
    const std::string sql = "INSERT INTO mix (n) VALUES (?)";
    EXPECT_EQ("error: DruneUnsupportedParameterType|1|SQL_INTERVAL_DAY\n", OneSetAtATime(sql, {{&refused}}));
    EXPECT_EQ(OneSetAtATime(sql, {{&refused}}), AllSets(sql, {{&first}, {&refused}}));
    EXPECT_EQ(OneSetAtATime(sql, {{&shortBuffer}}), AllSets(sql, {{&first}, {&shortBuffer}}));
    EXPECT_NE(std::string::npos, AllSets(sql, {{&first}, {}}).find("error: ")) << "a set without its source";
}

} // namespace

// The statement text of many short sets and one long value takes memory by
// what the sets hold, wherever the long value comes: not the first set's
// length again for every later set.
TEST_F(InsertSetsTest, TheTextTakesMemoryByWhatTheSetsHoldInAnyOrder)
{
    const size_t setCount = 1000;
    ValueSource number(SQL_INTEGER, Bytes<int32_t>(12345));
    ValueSource shortText(SQL_VARCHAR, "ten chars.");
    ValueSource longText(SQL_VARCHAR, std::string(250000, 'L'));
    for (const size_t longSet : {size_t{0}, size_t{1}, setCount - 1})
    {
        std::vector<SourceSet> sets(setCount, SourceSet{&number, &shortText});
        sets[longSet][1] = &longText;
        std::string text;
        DruneSQLizer& dialect = Dialect("INSERT INTO mix (n, s) VALUES (?, ?)");
        ParameterSets iterator(sets);
        dialect.GenerateInsertValues(&iterator, text);
        EXPECT_NE(std::string::npos, text.find(std::string(250000, 'L'))) << longSet;
        EXPECT_LE(text.capacity(), 3 * text.size()) << "long value in set " << longSet;
    }
}
