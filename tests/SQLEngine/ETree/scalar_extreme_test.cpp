// GREATEST and LEAST: the greatest or least value that is not NULL, in the
// result's type, the chosen value read in the caller's pieces.
#include "scalar_fn_testing.h"

#include "SQLEngine/ETCellComparators.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETExtremeFns.h"

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SqlTypeMetadata;

namespace {

// 2^53 + 1: a DOUBLE would hold 2^53.
constexpr long long BEYOND_DOUBLE = 9007199254740993LL;

struct ExtremeCall
{
    ExtremeCall(bool in_isGreatest, int16_t in_sqlType, std::vector<ETValueExpr*> in_arguments,
                AutoPtr<ICellComparator> in_comparator)
    {
        std::vector<SqlTypeMetadata*> view;
        AutoPtr<ETValueList> list(new ETValueList());
        for (ETValueExpr* argument : in_arguments)
        {
            m_types.push_back(MetadataOf(in_sqlType));
            view.push_back(m_types.back().Get());
            list->AppendNode(Shared(argument));
        }
        m_node.Attach(new ETExtremeFn(in_isGreatest, view, std::move(list), std::move(in_comparator)));
        m_node->Open();
    }

    std::vector<AutoPtr<SqlTypeMetadata>> m_types;
    AutoPtr<ETExtremeFn> m_node;
};

AutoPtr<ICellComparator> BigIntComparator()
{
    return AutoPtr<ICellComparator>(new ETCellComparatorT<long long>());
}

} // namespace

// One row: an argument per cell, each able to give its cell twice (the
// chosen one is read again for the caller).
std::vector<ETValueExpr*> Row(const std::vector<TestCell>& in_cells)
{
    std::vector<ETValueExpr*> arguments;
    for (const TestCell& cell : in_cells)
    {
        arguments.push_back(new ProbeValue({cell, cell}));
    }
    return arguments;
}

TEST(ExtremeFnTest, ChoosesTheGreatestAndLeastValuePassingOverNulls)
{
    struct Case
    {
        std::vector<TestCell> m_row;
        std::optional<long long> m_greatest;
        std::optional<long long> m_least;
    };
    const TestCell null = TestCell::Null();
    const std::vector<Case> cases = {
        // Exact beyond 2^53, where a DOUBLE would hold both as 2^53.
        {{TestCell::Of(5LL), null, TestCell::Of(BEYOND_DOUBLE), TestCell::Of(BEYOND_DOUBLE - 1)}, BEYOND_DOUBLE, 5},
        {{null, TestCell::Of(-1LL)}, -1, -1},
        {{TestCell::Of(-7LL), TestCell::Of(-7LL), TestCell::Of(-8LL)}, -7, -8},
        // NULL only when every value is.
        {{null, null, null}, std::nullopt, std::nullopt},
    };
    AutoPtr<SqlTypeMetadata> result = MetadataOf(SQL_BIGINT);
    for (const Case& entry : cases)
    {
        ExtremeCall greatest(true, SQL_BIGINT, Row(entry.m_row), BigIntComparator());
        ExtremeCall least(false, SQL_BIGINT, Row(entry.m_row), BigIntComparator());
        EXPECT_EQ(entry.m_greatest, ReadValue<long long>(*greatest.m_node, *result));
        EXPECT_EQ(entry.m_least, ReadValue<long long>(*least.m_node, *result));
    }
    ExtremeCall named(true, SQL_BIGINT, Row({null, null}), BigIntComparator());
    EXPECT_EQ("ETGreatestFn", named.m_node->GetLogString().GetAsUTF8());
    EXPECT_EQ(2u, named.m_node->GetChildCount());
}

TEST(ExtremeFnTest, TheChosenTextComesInTheCallersPieces)
{
    std::string large(10000, 'y');
    large[9999] = 'z';
    ProbeValue* chosen = new ProbeValue({TestCell::Text(large), TestCell::Text(large)});
    ExtremeCall greatest(true, SQL_VARCHAR,
                         {new ProbeValue({TestCell::Text("apple")}), chosen, new ProbeValue({TestCell::Text("y")})},
                         AutoPtr<ICellComparator>(new ETBinaryCellComparator()));
    chosen->m_recordRequests = true;
    AutoPtr<SqlTypeMetadata> result = MetadataOf(SQL_VARCHAR);
    EXPECT_EQ(large, ReadText(*greatest.m_node, *result, 4096));
    // Compared whole once, then read again in three pieces of the caller's.
    EXPECT_EQ((std::vector<std::pair<int64_t, int64_t>>{{0, -1}, {0, 4096}, {4096, 4096}, {8192, 4096}}),
              chosen->m_requests);
}
