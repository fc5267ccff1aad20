// The quantified comparison nodes, value <op> ALL or ANY (subquery): the
// three-valued answers, the steps taken through the subquery and the notices
// its listeners get, typed values through their own order, and character
// values through the binary collator under both empty-string choices.
#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/ETree/Boolean/ComparisonAlgorithms/ETComparisonRelations.h"
#include "SQLEngine/ETree/Boolean/ETCharQuantifiedComparisonT.h"
#include "SQLEngine/ETree/Boolean/ETQuantifiedComparisonT.h"
#include "SQLEngine/ETree/ETCacheInvalidationListener.h"
#include "SQLEngine/ETree/ETValueTypeList.h"
#include "Support/TypedDataWrapper/SqlVarLengthType.h"

#include "etree_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Tavro::SQLEngine;
using namespace ETreeTesting;
using Tavro::Support::AutoPtr;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::tavro_wstring;

namespace {

// One-letter answers keep the case tables below readable as truth tables of three-valued logic.
const ETBoolean T = ET_TRUE;
const ETBoolean F = ET_FALSE;
const ETBoolean U = ET_UNKNOWN;

// Cells for the tables: an INTEGER here, a text in the next helper.
TestCell I(int32_t in_value)
{
    return TestCell::Int32(in_value);
}

TestCell S(const char* in_text)
{
    return TestCell::Text(in_text);
}

TestCell Null()
{
    return TestCell::Null();
}

// The collator has to match the encoding of the character type, so that is read from the type's
// metadata. The temporary metadata lives until the whole expression is done, hence long enough for
// the call.
AutoPtr<Tavro::DSI::ICollator> BinaryCollator(int16_t in_sqlType)
{
    return Tavro::DSI::DSIColumnMetadata::GetDefaultCollation()->CreateCollator(MetadataOf(in_sqlType)->GetEncoding());
}

// A node over a scripted left value and a one-column subquery whose notices
// to a listener are counted; opened.
struct QuantifiedFixture
{
    // Node picks the template and functor under test, and Extra carries the further constructor
    // arguments of the character nodes, a collator and a flag. Typed nodes pass none.
    template <class Node, class... Extra>
    static std::unique_ptr<QuantifiedFixture> Make(int16_t in_sqlType, bool in_isUnsigned, TestCell in_left,
                                                   const std::vector<TestCell>& in_rows, Extra&&... in_extra)
    {
        // Allocated on the heap and handed around by pointer, because the node and the relation
        // are given the addresses of objects that belong to the fixture.
        std::unique_ptr<QuantifiedFixture> fixture(new QuantifiedFixture());
        fixture->m_type = MetadataOf(in_sqlType, in_isUnsigned);
        std::vector<FakeRelation::Row> rows;
        for (const TestCell& cell : in_rows)
        {
            // Each cell becomes a row of its own, giving the single column that a quantified
            // comparison reads.
            rows.push_back({cell});
        }
        fixture->m_relation = new FakeRelation({in_sqlType}, std::move(rows));
        // Watching starts before the node is built and opened, so no move can escape the count.
        fixture->m_relation->WatchNotices(fixture->m_listener);
        fixture->m_left = new ProbeValue({std::move(in_left)});
        // From here on the node tree holds the relation and the left value. The raw pointers in
        // the fixture remain for reading the counters.
        fixture->m_node.Attach(new Node(fixture->m_type.Get(), Shared(fixture->m_left),
                                        AutoPtr<ETRelationalExpr>(fixture->m_relation),
                                        std::forward<Extra>(in_extra)...));
        // Opened once here; callers may evaluate repeatedly without opening again.
        fixture->m_node->Open();
        return fixture;
    }

    // The order of the members matters: they are destroyed in reverse, so m_node and its tree go
    // first, while the type and the listener they refer to still exist.
    AutoPtr<SqlTypeMetadata> m_type;
    ETCacheInvalidationListener m_listener;
    // Not owned here: this and m_left point into the tree under m_node and are valid as long as it
    // is.
    FakeRelation* m_relation = nullptr;
    ProbeValue* m_left = nullptr;
    AutoPtr<ETBooleanExpr> m_node;
};

// The answer of a typed node over the values.
template <class Node>
ETBoolean Quantify(int16_t in_sqlType, bool in_isUnsigned, TestCell in_left, const std::vector<TestCell>& in_rows)
{
    // The temporary fixture lives until the end of this expression, so the answer is computed
    // before the node is destroyed.
    return QuantifiedFixture::Make<Node>(in_sqlType, in_isUnsigned, std::move(in_left), in_rows)->m_node->Evaluate();
}

// Short names that let a case read like its SQL, for instance All<ETGTFunctorT<int>> for > ALL.
template <class F>
using All = ETAllQuantifiedComparisonT<F>;
template <class F>
using Any = ETAnyQuantifiedComparisonT<F>;

} // namespace

TEST(QuantifiedComparisonTest, AnswersStepsAndNoticesFollowTheQuantifier)
{
    enum Kind
    {
        GREATER_THAN_ALL,
        EQUAL_TO_ANY
    };
    // m_moves counts the steps for one evaluation, including the one that finds the end, and
    // m_rowsRead the row values fetched. The two differ by one whenever a non-NULL value runs
    // through the whole subquery.
    struct Case
    {
        Kind m_kind;
        TestCell m_left;
        std::vector<TestCell> m_rows;
        ETBoolean m_result;
        size_t m_moves;
        size_t m_rowsRead;
    };
    // Two traces. 5 > ALL (1, NULL, 7): 1 passes, NULL leaves the answer open, 7 fails and decides
    // FALSE at step 3. 5 > ALL (1, NULL, 2): no row fails, the fourth step meets the end and the
    // NULL seen on the way makes it UNKNOWN. A NULL value still needs one step, since an empty
    // subquery has a definite answer.
    const Case cases[] = {
        // An empty subquery: ALL is TRUE, ANY FALSE, whatever the value.
        {GREATER_THAN_ALL, I(5), {}, T, 1, 0},
        {GREATER_THAN_ALL, Null(), {}, T, 1, 0},
        {EQUAL_TO_ANY, I(5), {}, F, 1, 0},
        {EQUAL_TO_ANY, Null(), {}, F, 1, 0},
        // A NULL value: UNKNOWN after one step, no row value read.
        {GREATER_THAN_ALL, Null(), {I(1), I(2)}, U, 1, 0},
        {GREATER_THAN_ALL, Null(), {Null(), Null()}, U, 1, 0},
        {EQUAL_TO_ANY, Null(), {I(5)}, U, 1, 0},
        {EQUAL_TO_ANY, Null(), {Null()}, U, 1, 0},
        // A deciding row wins over the NULL before it; no later row is read.
        {GREATER_THAN_ALL, I(5), {I(1), Null(), I(7)}, F, 3, 3},
        {GREATER_THAN_ALL, I(5), {I(7), I(1), Null()}, F, 1, 1},
        {EQUAL_TO_ANY, I(5), {Null(), I(5)}, T, 2, 2},
        {EQUAL_TO_ANY, I(5), {I(5), I(1), Null()}, T, 1, 1},
        // No deciding row: a NULL makes it UNKNOWN, else ALL TRUE, ANY FALSE.
        {GREATER_THAN_ALL, I(5), {I(1), Null(), I(2)}, U, 4, 3},
        {GREATER_THAN_ALL, I(5), {Null(), Null()}, U, 3, 2},
        {GREATER_THAN_ALL, I(5), {I(1), I(2)}, T, 3, 2},
        {EQUAL_TO_ANY, I(5), {Null(), I(3)}, U, 3, 2},
        {EQUAL_TO_ANY, I(5), {Null()}, U, 2, 1},
        {EQUAL_TO_ANY, I(5), {I(3), I(4)}, F, 3, 2},
    };
    for (const Case& c : cases)
    {
        // The distance from the start of the array gives the index of the case for the failure
        // message.
        const std::string name = "case " + std::to_string(&c - cases);
        // Both branches have the same type although the nodes differ, because the fixture stores
        // its node as an ETBooleanExpr.
        std::unique_ptr<QuantifiedFixture> fixture =
            (GREATER_THAN_ALL == c.m_kind)
                ? QuantifiedFixture::Make<All<ETGTFunctorT<int>>>(SQL_INTEGER, false, c.m_left, c.m_rows)
                : QuantifiedFixture::Make<Any<ETEQFunctorT<int>>>(SQL_INTEGER, false, c.m_left, c.m_rows);
        FakeRelation& subquery = *fixture->m_relation;
        EXPECT_EQ(c.m_result, fixture->m_node->Evaluate()) << name;
        EXPECT_EQ(c.m_moves, subquery.m_moveCount) << name;
        EXPECT_EQ(c.m_rowsRead, subquery.m_retrieveCount) << name;
        // One notice for each step, the one at the end included.
        EXPECT_EQ(c.m_moves, subquery.GetNoticeCount()) << name;
        EXPECT_EQ(0, subquery.m_lastMoveOffset) << name;
        // The left value is read once per evaluation, not once per row, and even when the subquery
        // is empty.
        EXPECT_EQ(1u, fixture->m_left->m_retrieveCalls) << name;
        // Wherever the first evaluation stopped, the next starts afresh.
        EXPECT_EQ(c.m_result, fixture->m_node->Evaluate()) << name;
        // The counters run on, so exactly twice the first number means that the second evaluation
        // took the same steps from the start. Continuing from where the first stopped would give
        // fewer moves or another answer.
        EXPECT_EQ(2 * c.m_moves, subquery.m_moveCount) << name;
        EXPECT_EQ(2 * c.m_moves, subquery.GetNoticeCount()) << name;
        // One reset for each evaluation, also when it had stopped at a deciding row in the middle.
        EXPECT_EQ(2u, subquery.m_resetCount) << name;
        EXPECT_EQ(2u, fixture->m_left->m_retrieveCalls) << name;
    }
}

TEST(QuantifiedComparisonTest, AFailingSubqueryPassesThroughAndTheNextEvaluationStartsAfresh)
{
    // 0 is less than 1, 2 and 3, so no row decides early and the node has to walk the rows until
    // it meets the failure.
    std::unique_ptr<QuantifiedFixture> fixture =
        QuantifiedFixture::Make<All<ETLTFunctorT<int>>>(SQL_INTEGER, false, I(0), {I(1), I(2), I(3)});
    fixture->m_relation->m_failAtRow = 1;
    EXPECT_EQ("DivisionByZero", FerrowTest::RaisedKey([&] { fixture->m_node->Evaluate(); }));
    // A row number that the three rows never reach, which turns the failure off. The TRUE below
    // then needs all three rows read again from the first.
    fixture->m_relation->m_failAtRow = UINT64_MAX;
    EXPECT_EQ(T, fixture->m_node->Evaluate());

    // 1 does not match, the second cell raises on being read, and only the third would match.
    // Skipping the failing cell would give TRUE and taking it for NULL would too, so the error
    // must come through.
    std::unique_ptr<QuantifiedFixture> failingRow =
        QuantifiedFixture::Make<Any<ETEQFunctorT<int>>>(SQL_INTEGER, false, I(3), {I(1), TestCell::Failure(), I(3)});
    EXPECT_EQ("DivisionByZero", FerrowTest::RaisedKey([&] { failingRow->m_node->Evaluate(); }));
}

TEST(QuantifiedComparisonTest, NodesNameTheirQuantifierAndShowTheirOperands)
{
    // Only names and structure are checked, so a NULL value over an empty subquery is enough.
    std::unique_ptr<QuantifiedFixture> all =
        QuantifiedFixture::Make<All<ETNEFunctorT<double>>>(SQL_DOUBLE, false, Null(), {});
    EXPECT_EQ("ETQuantifiedComparison ALL", all->m_node->GetLogString().GetAsUTF8());
    EXPECT_EQ(ET_NT_BX_QUANTIFIEDCOMPARISON, all->m_node->GetNodeType());
    ASSERT_EQ(2u, all->m_node->GetChildCount());
    // The value is child 0 and the subquery child 1, as they are written in the comparison.
    EXPECT_EQ(all->m_left, all->m_node->GetChild(0));
    EXPECT_EQ(all->m_relation, all->m_node->GetChild(1));
    EXPECT_EQ("ETQuantifiedComparison ANY",
              QuantifiedFixture::Make<Any<ETLEFunctorT<Tavro::Support::TDWDate>>>(SQL_TYPE_DATE, false, Null(), {})
                  ->m_node->GetLogString()
                  .GetAsUTF8());
    // Character nodes need the collator and the NULL-check flag after the operands; Make forwards
    // both as extra arguments.
    std::unique_ptr<QuantifiedFixture> anyChar =
        QuantifiedFixture::Make<ETAnyCharQuantifiedComparisonT<ETGTCharFunctorT<true>>>(
            SQL_VARCHAR, false, Null(), {}, BinaryCollator(SQL_VARCHAR), true);
    EXPECT_EQ("ETCharQuantifiedComparison ANY", anyChar->m_node->GetLogString().GetAsUTF8());
    EXPECT_EQ(ET_NT_BX_CHARQUANTIFIEDCOMPARISON, anyChar->m_node->GetNodeType());
    EXPECT_EQ("ETCharQuantifiedComparison ALL",
              QuantifiedFixture::Make<ETAllCharQuantifiedComparisonT<ETEQCharFunctorT<false>>>(
                  SQL_CHAR, false, Null(), {}, BinaryCollator(SQL_CHAR), true)
                  ->m_node->GetLogString()
                  .GetAsUTF8());
}

TEST(QuantifiedComparisonTest, TypedValuesCompareInTheirOwnOrder)
{
    using namespace Tavro::Support;
    const auto text = [](const char* in_text) { return tavro_wstring(in_text); };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The nearest float below 1, so any tolerance in the comparison would make the two equal.
    const float belowOne = std::nextafter(1.0f, 0.0f);
    // The two differ only at the end, 64FF against 6500. The last byte alone would put the first
    // GUID above the second, while the byte before it (64 against 65) puts it below, so the order
    // of comparison matters.
    const TDWGuid guid(text("6F9619FF-8B86-D011-B42D-00C04FC964FF"), true);
    const TDWGuid otherGuid(text("6F9619FF-8B86-D011-B42D-00C04FC96500"), true);
    // Results are computed while the table is being built, and the nodes are gone by the time the
    // loop compares them. m_name is all that ties a failure to its case.
    struct Case
    {
        const char* m_name;
        ETBoolean m_result;
        ETBoolean m_expected;
    };
    // 200 and -56 share one bit pattern (200 - 256 = -56), yet only the unsigned reading exceeds
    // 100. The NaN rows need care: the built-in != yields true for 1 and NaN, while the answer
    // expected for <> ALL is FALSE, so the functor cannot be swapped for the plain operator. In
    // the interval cases the sign decides before the magnitude: 1 second is above -23:59:59
    // although it is far shorter.
    const Case cases[] = {
        // The same bits, in the width and signedness of the type.
        {"unsigned 200 > ALL (100)",
         Quantify<All<ETGTFunctorT<unsigned char>>>(SQL_TINYINT, true, TestCell::Of<unsigned char>(200),
                                                    {TestCell::Of<unsigned char>(100)}),
         T},
        {"signed -56 > ALL (100)",
         Quantify<All<ETGTFunctorT<signed char>>>(SQL_TINYINT, false, TestCell::Of<signed char>(-56),
                                                  {TestCell::Of<signed char>(100)}),
         F},
        // A NaN row fails every relation: it decides ALL and never counts for ANY.
        {"1 < ALL (2, NaN, 3)",
         Quantify<All<ETLTFunctorT<double>>>(SQL_DOUBLE, false, TestCell::Of(1.0),
                                             {TestCell::Of(2.0), TestCell::Of(nan), TestCell::Of(3.0)}),
         F},
        {"1 <> ALL (NaN)",
         Quantify<All<ETNEFunctorT<double>>>(SQL_DOUBLE, false, TestCell::Of(1.0), {TestCell::Of(nan)}), F},
        {"1 = ANY (NaN)",
         Quantify<Any<ETEQFunctorT<double>>>(SQL_DOUBLE, false, TestCell::Of(1.0), {TestCell::Of(nan)}), F},
        {"1 < ANY (NaN, 2)",
         Quantify<Any<ETLTFunctorT<double>>>(SQL_DOUBLE, false, TestCell::Of(1.0),
                                             {TestCell::Of(nan), TestCell::Of(2.0)}),
         T},
        // Equality is exact (IEEE), and inequality its negation.
        {"1f = ANY (1f - ulp)",
         Quantify<Any<ETEQFunctorT<float>>>(SQL_REAL, false, TestCell::Of(1.0f), {TestCell::Of(belowOne)}), F},
        {"1f <> ALL (1f - ulp)",
         Quantify<All<ETNEFunctorT<float>>>(SQL_REAL, false, TestCell::Of(1.0f), {TestCell::Of(belowOne)}), T},
        {"-0 = ANY (+0)",
         Quantify<Any<ETEQFunctorT<float>>>(SQL_REAL, false, TestCell::Of(-0.0f), {TestCell::Of(0.0f)}), T},
        // A negative interval sorts below zero; two negatives by reversed magnitude.
        {"-5 days < ALL (0 days, 1 day)",
         Quantify<All<ETLTFunctorT<TDWSingleFieldInterval>>>(
             SQL_INTERVAL_DAY, false, TestCell::Of(TDWSingleFieldInterval(5, true)),
             {TestCell::Of(TDWSingleFieldInterval(0, false)), TestCell::Of(TDWSingleFieldInterval(1, false))}),
         T},
        {"-1 day > ALL (-2 days)",
         Quantify<All<ETGTFunctorT<TDWSingleFieldInterval>>>(SQL_INTERVAL_DAY, false,
                                                             TestCell::Of(TDWSingleFieldInterval(1, true)),
                                                             {TestCell::Of(TDWSingleFieldInterval(2, true))}),
         T},
        {"1 second > ALL (-23:59:59)",
         Quantify<All<ETGTFunctorT<TDWDaySecondInterval>>>(
             SQL_INTERVAL_DAY_TO_SECOND, false, TestCell::Of(TDWDaySecondInterval(0, 0, 0, 1, 0, false)),
             {TestCell::Of(TDWDaySecondInterval(0, 23, 59, 59, 0, true))}),
         T},
        // Scales do not matter to exact numbers.
        {"1.50 = ANY (1.5)",
         Quantify<Any<ETEQFunctorT<TDWExactNumericType>>>(SQL_NUMERIC, false,
                                                          TestCell::Of(TDWExactNumericType(text("1.50"), true)),
                                                          {TestCell::Of(TDWExactNumericType(text("1.5"), true))}),
         T},
        {"1.50 <> ALL (1.5)",
         Quantify<All<ETNEFunctorT<TDWExactNumericType>>>(SQL_DECIMAL, false,
                                                          TestCell::Of(TDWExactNumericType(text("1.50"), true)),
                                                          {TestCell::Of(TDWExactNumericType(text("1.5"), true))}),
         F},
        {"guid = ANY (other, guid)",
         Quantify<Any<ETEQFunctorT<TDWGuid>>>(SQL_GUID, false, TestCell::Of(guid),
                                              {TestCell::Of(otherGuid), TestCell::Of(guid)}),
         T},
        {"guid < ALL (other)",
         Quantify<All<ETLTFunctorT<TDWGuid>>>(SQL_GUID, false, TestCell::Of(guid), {TestCell::Of(otherGuid)}), T},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_expected, c.m_result) << c.m_name;
    }
}

namespace {

// A character node of the template and functor over VARCHAR values.
template <class Node>
std::unique_ptr<QuantifiedFixture> CharNode(TestCell in_left, const std::vector<TestCell>& in_rows,
                                            bool in_skipLeftNullCheck = true)
{
    // Every node gets a collator of its own. The flag defaults to true, the setting in which a
    // NULL value is compared row by row instead of ending the evaluation at once.
    return QuantifiedFixture::Make<Node>(SQL_VARCHAR, false, std::move(in_left), in_rows, BinaryCollator(SQL_VARCHAR),
                                         in_skipLeftNullCheck);
}

// The bool argument of the character functors selects the empty-string rule: false keeps empty
// strings as values beside NULL, true treats both alike.
template <class F>
using AllChars = ETAllCharQuantifiedComparisonT<F>;
template <class F>
using AnyChars = ETAnyCharQuantifiedComparisonT<F>;

} // namespace

TEST(CharQuantifiedComparisonTest, CharacterValuesFollowTheCollatorAndTheEmptyStringChoice)
{
    // The fixture is held by pointer rather than as a finished answer, because the loop evaluates
    // each node twice and reads its move counter.
    struct Case
    {
        const char* m_name;
        std::unique_ptr<QuantifiedFixture> m_fixture;
        ETBoolean m_result;
        size_t m_moves;
    };
    // A plain array is used since the unique_ptr members make a Case movable but not copyable,
    // which rules out filling a vector from a braced list. Example: 'c' >= ALL ('a', NULL) passes
    // 'a', stays open at NULL and meets the end at step 3, UNKNOWN. For NULL = ALL ('a', 'b') the
    // flag changes the steps from 3 to 1 but not the answer. With the true functors NULL is an
    // ordinary empty value, so 'xyz' = ALL ('xyz', NULL) is FALSE at the second row, not UNKNOWN.
    Case cases[] = {
        // Empty strings are values: the NULL flags decide.
        {"'a' >= ALL ('b', NULL)", CharNode<AllChars<ETGECharFunctorT<false>>>(S("a"), {S("b"), Null()}), F, 1},
        {"'c' >= ALL ('a', NULL)", CharNode<AllChars<ETGECharFunctorT<false>>>(S("c"), {S("a"), Null()}), U, 3},
        {"'c' >= ALL ('a', 'b')", CharNode<AllChars<ETGECharFunctorT<false>>>(S("c"), {S("a"), S("b")}), T, 3},
        {"'a' = ANY (NULL, 'a')", CharNode<AnyChars<ETEQCharFunctorT<false>>>(S("a"), {Null(), S("a")}), T, 2},
        {"'a' = ANY (NULL, 'b')", CharNode<AnyChars<ETEQCharFunctorT<false>>>(S("a"), {Null(), S("b")}), U, 3},
        {"'a' = ANY ('b')", CharNode<AnyChars<ETEQCharFunctorT<false>>>(S("a"), {S("b")}), F, 2},
        // Values reach the collator untrimmed; the binary one ignores trailing blanks.
        {"'abc' = ALL ('abc', 'abc  ')", CharNode<AllChars<ETEQCharFunctorT<false>>>(S("abc"), {S("abc"), S("abc  ")}),
         T, 3},
        {"'abc' < ANY ('abc ')", CharNode<AnyChars<ETLTCharFunctorT<false>>>(S("abc"), {S("abc ")}), F, 2},
        {"'ab' < ANY ('abc')", CharNode<AnyChars<ETLTCharFunctorT<false>>>(S("ab"), {S("abc")}), T, 1},
        // As the factory builds them, a NULL value is compared with every row.
        {"NULL = ALL ('a', 'b')", CharNode<AllChars<ETEQCharFunctorT<false>>>(Null(), {S("a"), S("b")}), U, 3},
        {"NULL <> ANY ('a')", CharNode<AnyChars<ETNECharFunctorT<false>>>(Null(), {S("a")}), U, 2},
        {"NULL = ALL ()", CharNode<AllChars<ETEQCharFunctorT<false>>>(Null(), {}), T, 1},
        {"NULL = ANY ()", CharNode<AnyChars<ETEQCharFunctorT<false>>>(Null(), {}), F, 1},
        // Without that, a NULL value answers after one step.
        {"NULL = ALL ('a', 'b') checked", CharNode<AllChars<ETEQCharFunctorT<false>>>(Null(), {S("a"), S("b")}, false),
         U, 1},
        {"NULL < ANY ('a') checked", CharNode<AnyChars<ETLTCharFunctorT<false>>>(Null(), {S("a")}, false), U, 1},
        {"NULL = ALL () checked", CharNode<AllChars<ETEQCharFunctorT<false>>>(Null(), {}, false), T, 1},
        {"NULL = ANY () checked", CharNode<AnyChars<ETEQCharFunctorT<false>>>(Null(), {}, false), F, 1},
        // Empty strings count as NULL: no flag is read, two empty values are
        // equal without the collator, and nothing is UNKNOWN.
        {"'' = ALL ('', '')", CharNode<AllChars<ETEQCharFunctorT<true>>>(S(""), {S(""), S("")}), T, 3},
        {"'' <> ANY ('')", CharNode<AnyChars<ETNECharFunctorT<true>>>(S(""), {S("")}), F, 2},
        {"'' > ANY ('')", CharNode<AnyChars<ETGTCharFunctorT<true>>>(S(""), {S("")}), F, 2},
        {"'' <= ALL ('')", CharNode<AllChars<ETLECharFunctorT<true>>>(S(""), {S("")}), T, 2},
        {"'' = ALL ('   ')", CharNode<AllChars<ETEQCharFunctorT<true>>>(S(""), {S("   ")}), T, 2},
        {"NULL = ALL (NULL)", CharNode<AllChars<ETEQCharFunctorT<true>>>(Null(), {Null()}), T, 2},
        {"NULL = ANY ('a', '')", CharNode<AnyChars<ETEQCharFunctorT<true>>>(Null(), {S("a"), S("")}), T, 2},
        // A NULL row whose producer left the previous row's length is empty.
        {"'' = ANY ('xyz', NULL)", CharNode<AnyChars<ETEQCharFunctorT<true>>>(S(""), {S("xyz"), Null()}), T, 2},
        {"'xyz' = ALL ('xyz', NULL)", CharNode<AllChars<ETEQCharFunctorT<true>>>(S("xyz"), {S("xyz"), Null()}), F, 2},
    };
    for (Case& c : cases)
    {
        EXPECT_EQ(c.m_result, c.m_fixture->m_node->Evaluate()) << c.m_name;
        // Checked before the second evaluation, because the counters of the relation add up.
        EXPECT_EQ(c.m_moves, c.m_fixture->m_relation->m_moveCount) << c.m_name;
        EXPECT_EQ(c.m_moves, c.m_fixture->m_relation->GetNoticeCount()) << c.m_name;
        EXPECT_EQ(c.m_result, c.m_fixture->m_node->Evaluate()) << c.m_name << ", again";
        // Twice the steps of the first pass: the node started over rather than resuming at the row
        // where it had stopped.
        EXPECT_EQ(2 * c.m_moves, c.m_fixture->m_relation->m_moveCount) << c.m_name << ", again";
    }
}

TEST(CharQuantifiedComparisonTest, AValueWithoutBufferMatchesNothingWhenEmptyStringsCountAsNull)
{
    // No node's own holder lacks a buffer, but a producer's attached one can.
    AutoPtr<SqlTypeMetadata> attached = MetadataOf(SQL_VARCHAR);
    // Set before the holder below is made from this metadata: with attached ownership the holder
    // brings no buffer of its own, and none is attached afterwards.
    attached->SetBufferOwnership(Tavro::Support::TDW_BUFFER_ATTACHED);
    Tavro::Support::SqlVarLengthAttachedType noBuffer(attached.Get());
    // The request works on the holder above instead of creating one, so the functor sees a value
    // with no buffer behind it.
    ETDataRequest left(&noBuffer, 0, ETDataRequest::RETRIEVE_ALL_DATA);
    ETDataRequest value(SQL_VARCHAR, false);
    // Lifts the size limit, matching the left request, so that the text is not cut to a maximum
    // length.
    value.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    value.SatisfyWith(tavro_wstring("a"));
    // The first call builds the functor over both requests, the second compares them. Length 0
    // stands against length 1, so they are unequal.
    EXPECT_EQ(F, (ETEQCharFunctorT<true>(left, value, BinaryCollator(SQL_VARCHAR))()));
    // The sides are swapped here so that the value without a buffer is met on the right as well;
    // 'a' is not less than or equal to it.
    EXPECT_EQ(F, (ETLECharFunctorT<true>(value, left, BinaryCollator(SQL_VARCHAR))()));
    // Against an empty value both lengths are 0: equal, collator or not.
    value.SatisfyWith(tavro_wstring(""));
    EXPECT_EQ(T, (ETEQCharFunctorT<true>(left, value, BinaryCollator(SQL_VARCHAR))()));
}
