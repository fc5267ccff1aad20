// The index predicates of a table's filter, read from trees built from SQL
// text over the table ix: each condition with the predicates it gives (kind,
// column, values, parent conjuncts) or the error it raises.
#include "../AEManipulator/manipulator_testing.h"
#include "conjuncts_testing.h"

#include "DSI/IColumn.h"
#include "SQLEngine/AETree/Boolean/AEBooleanNodes.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/Indexes/AEEqualityPredicate.h"
#include "SQLEngine/Indexes/AEInIndexablePredicate.h"
#include "SQLEngine/Indexes/AEIndexUtilities.h"
#include "SQLEngine/Indexes/AEPrefixPredicate.h"
#include "SQLEngine/Indexes/AERangePredicate.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <algorithm>

using namespace ManipulatorTesting;
using IndexTesting::CollectConjuncts;
using Tavro::Support::AutoVector;
using Tavro::Support::SqlTypeMetadata;

namespace {

// Turns a value into the text the expected strings use: a literal by its own text, a column by its
// bare name, anything else by its log string.
std::string ValueText(AEValueExpr* in_value)
{
    // A literal's text comes without quotes, so 1 and '1' both print as 1: "a = '1'" is expected
    // as "1 a = 1 @0".
    if (AE_NT_VX_LITERAL == in_value->GetNodeType())
    {
        return in_value->GetAsLiteral()->GetLiteralValue().GetAsUTF8();
    }
    // The name carries no table, so "ix.a = w.g" prints its value as g.
    if (AE_NT_VX_COLUMN == in_value->GetNodeType())
    {
        tavro_wstring name;
        in_value->GetAsColumn()->GetColumn()->GetName(name);
        return name.GetAsUTF8();
    }
    // Interval literals end here, which is why their expected lines hold the log form, such as
    // "AEIntervalLiteral: 3; Day Interval".
    return in_value->GetLogString().GetAsUTF8();
}

// A null endpoint is a side without a bound and prints as "*"; it has to be tested first, since
// the value is read through the pointer.
std::string BoundText(const RangePredicateEndpoint* in_endpoint)
{
    return (nullptr == in_endpoint) ? "*" : ValueText(in_endpoint->GetValue());
}

// Each test writes conjuncts as text, lets Prepare build the tree and take it apart, runs the
// extraction over the table and conjuncts found, and compares the result as text. The table, the
// conjuncts and the parents of the predicates are all raw pointers into the same tree, so they can
// be matched by address.
class IndexPredicateTest : public ManipulatorTest
{
protected:
    // ix: a, b, c, d INTEGER; s WVARCHAR(20); dt DATE; iday INTERVAL DAY;
    // ihs INTERVAL HOUR TO SECOND.
    IndexPredicateTest()
    {
        const FerrowTest::MemoryColumnType integer{SQL_INTEGER};
        // The order of the columns fixes their numbers: a is 0, c is 2 and s is 4, which the tests
        // that build predicates by hand pass as plain numbers. A column put in the middle would
        // shift them.
        m_catalog->m_tables.push_back({L"",
                                       L"",
                                       L"ix",
                                       {L"a", L"b", L"c", L"d", L"s", L"dt", L"iday", L"ihs"},
                                       {},
                                       {integer,
                                        integer,
                                        integer,
                                        integer,
                                        {SQL_WVARCHAR, 20},
                                        {SQL_TYPE_DATE},
                                        {SQL_INTERVAL_DAY},
                                        {SQL_INTERVAL_HOUR_TO_SECOND}}});
        Reengine();
    }

    // The query's first table and the conjuncts of its WHERE condition,
    // written apart by "; ". They are nested to the right in parentheses,
    // so that the tree holds them left to right in the written order.
    void Prepare(const std::string& in_from, const std::string& in_conjuncts)
    {
        // For "a = 1; b > 2" the loop makes "(a = 1) AND (" and then "(b > 2)", with one ")"
        // gathered in closing, so the condition reads "(a = 1) AND ((b > 2))".
        std::string condition;
        std::string closing;
        for (size_t start = 0; start <= in_conjuncts.size();)
        {
            // Without a further separator find gives npos, which min cuts to the text's length; an
            // end equal to that length is what marks the last conjunct.
            const size_t end = std::min(in_conjuncts.find("; ", start), in_conjuncts.size());
            const std::string conjunct = "(" + in_conjuncts.substr(start, end - start) + ")";
            const bool isLast = (end == in_conjuncts.size());
            condition += isLast ? conjunct : conjunct + " AND (";
            closing += isLast ? "" : ")";
            // Steps over the two characters of "; ". After the last conjunct this puts start past
            // the length, which ends the loop.
            start = end + 2;
        }
        m_root = Tree("SELECT 1 FROM " + in_from + " WHERE " + condition + closing);
        // With "ix, w" as the FROM text this is ix, and only predicates on its columns are
        // expected.
        m_table = Relation(m_root, AE_NT_RX_TABLE);
        // One fixture prepares many conditions in turn. Conjuncts left from the tree before would
        // shift the numbers printed after "@".
        m_conjuncts.clear();
        // The numbers count the conjuncts of the tree, not the pieces of the text: "a BETWEEN 2
        // AND 4" is one piece but gives two conjuncts, hence its parents "@0,1".
        CollectConjuncts(Relation(m_root, AE_NT_RX_SELECT)->GetAsSelect()->GetSelectCond(), m_conjuncts);
    }

    // A line per predicate: its kind, its column, what it holds, and its
    // parents as conjunct numbers; or the error the extraction raised,
    // after the lines of the predicates appended before it.
    std::string Extracted(const std::string& in_condition, const std::string& in_from = "ix")
    {
        Prepare(in_from, in_condition);
        // Declared outside the lambda, so that the predicates appended before an error outlive it
        // and can still be printed.
        AutoVector<AEIndexablePredicate> predicates;
        // The error text is empty when nothing was raised, so a condition that gives neither
        // predicate nor error comes out as an empty string.
        const std::string error =
            ErrorOf([&] { AEIndexUtilities::ExtractIndexablePredicates(m_table, m_conjuncts, predicates); });
        std::string text;
        for (AEIndexablePredicate* predicate : predicates)
        {
            text += Described(*predicate) + "\n";
        }
        return text + error;
    }

    // Writes one predicate as its expected line without the line break, checking on the way what
    // the text does not show: the table it belongs to and how selective it says it is.
    std::string Described(AEIndexablePredicate& in_predicate)
    {
        // The indexed column is a pair of the table and the column's number in it; the table must
        // be the very node the extraction was given.
        EXPECT_EQ(m_table, in_predicate.GetIndexedColumn().first);
        tavro_wstring column;
        m_table->GetColumn(in_predicate.GetIndexedColumn().second)->GetName(column);
        // The kind is printed as its number: 1 equality, 2 range, 4 null, 8 not null, 16 IN and 32
        // prefix in the expected lines.
        std::string text = std::to_string(in_predicate.GetPredicateType()) + " " + column.GetAsUTF8();
        switch (in_predicate.GetPredicateType())
        {
        case INDEXABLE_PRED_EQUALITY:
            text += " = " + ValueText(in_predicate.GetAsEqualityPredicate()->GetComparisonValue());
            break;
        case INDEXABLE_PRED_RANGE:
        {
            const AERangePredicate& range = *in_predicate.GetAsRangePredicate();
            // An open side has no endpoint to ask, so it counts as not inclusive and gets a round
            // bracket, as in "[3 .. *)".
            const bool isMinInclusive = (nullptr != range.GetMinimum()) && range.GetMinimum()->IsInclusive();
            const bool isMaxInclusive = (nullptr != range.GetMaximum()) && range.GetMaximum()->IsInclusive();
            // A square bracket marks an inclusive bound: "a > 1; a <= 9" gives "(1 .. 9]".
            text += std::string(isMinInclusive ? " [" : " (") + BoundText(range.GetMinimum()) + " .. " +
                    BoundText(range.GetMaximum()) + (isMaxInclusive ? "]" : ")");
            break;
        }
        case INDEXABLE_PRED_IN:
        {
            std::string values;
            for (AEValueExpr* value : in_predicate.GetAsInPredicate()->GetComparisonValues())
            {
                // The text gathered so far decides the joint: the first value follows " in ", the
                // later ones a comma, giving " in 1,2,3".
                values += (values.empty() ? " in " : ",") + ValueText(value);
            }
            text += values;
            break;
        }
        case INDEXABLE_PRED_PREFIX:
        {
            const AEPrefixPredicate& prefix = *in_predicate.GetAsPrefixPredicate();
            // An inexact prefix lets through rows the LIKE refuses: 'abc%d' gives the prefix abc,
            // which abcx has too. Such a predicate must call itself less selective than its
            // parents, and an exact one must not.
            EXPECT_EQ(prefix.IsExact(), !prefix.IsLessSelectiveThanParentBoolExprs());
            text += " '" + prefix.GetPrefix().GetAsUTF8() + "'" + (prefix.IsExact() ? " exact" : " inexact");
            break;
        }
        default:
            // The two null tests come here. They hold nothing beyond their column and select just
            // what their condition does.
            EXPECT_FALSE(in_predicate.IsLessSelectiveThanParentBoolExprs());
            break;
        }
        std::string parents;
        // The parents keep the predicate's own order, which for a range is lower bound first: "9
        // >= a; 1 < a" prints "@1,0".
        for (AEBooleanExpr* parent : in_predicate.GetParentBooleanExprs())
        {
            // Looked up by address, not by content. A parent that is none of the conjuncts prints
            // as "?", which no expected line holds, so the comparison fails.
            const auto found = std::find(m_conjuncts.begin(), m_conjuncts.end(), parent);
            parents += (parents.empty() ? " @" : ",") +
                       ((m_conjuncts.end() == found) ? "?" : std::to_string(found - m_conjuncts.begin()));
        }
        return text + parents;
    }

    // Replaced together by Prepare; the table and the conjuncts point into the tree under this
    // root and mean nothing without it.
    AENode* m_root = nullptr;
    AERelationalExpr* m_table = nullptr;
    std::vector<AEBooleanExpr*> m_conjuncts;
};

// The conjuncts apart by "; ", with the predicates they give.
struct Case
{
    // Conjuncts as Prepare takes them, parted by a semicolon and one space.
    const char* m_condition;
    // One line for each predicate in the order of extraction, each ended by a line break, then the
    // error if there is one; empty when the condition gives nothing.
    const char* m_expected;
    // Only a case that needs a second table names its own FROM text.
    const char* m_from = "ix";
};

// Two traces help in reading the ranges. In "a > 1; a < 10; a > 5" the second conjunct completes a
// pair, so the third starts anew and stays alone; in "a > 1; a > 5" the first is still waiting and
// the second is dropped. In the last case b pairs at conjunct 5 and c at 8, among the predicates
// given at once; then follow a with a lower bound only, and b and d with upper ones, b first by
// column though its conjunct 9 comes after 7.
const Case CASES[] = {
    // Equality either way round; a column against a column of the same
    // table, or a not-equal, gives nothing.
    {"a = 5", "1 a = 5 @0\n"},
    {"5 = a", "1 a = 5 @0\n"},
    {"a = b", ""},
    {"a <> 5", ""},
    {"a + 1 = 5", ""},
    {"a = b + 1", ""},
    {"ix.a = w.g", "1 a = g @0\n", "ix, w"},
    // A row value is more than its first column.
    {"(a, b) = (1, 2)", ""},
    {"(a, b) > (1, 2)", ""},
    // Ranges: paired first come, first served; the bound met second for a
    // direction is dropped, an unpaired one kept alone after the loop.
    {"a > 1; a <= 9", "2 a (1 .. 9] @0,1\n"},
    {"9 >= a; 1 < a", "2 a (1 .. 9] @1,0\n"},
    {"a > 1; a > 5", "2 a (1 .. *) @0\n"},
    {"a > 1; a < 10; a > 5", "2 a (1 .. 10) @0,1\n2 a (5 .. *) @2\n"},
    {"a >= 3", "2 a [3 .. *) @0\n"},
    {"3 > a", "2 a (* .. 3) @0\n"},
    {"a BETWEEN 2 AND 4", "2 a [2 .. 4] @0,1\n"},
    // IN over a value list only, and not over the table's own columns.
    {"a IN (1, 2, 3)", "16 a in 1,2,3 @0\n"},
    {"a IN (SELECT f FROM u)", ""},
    {"a IN (1, b)", ""},
    // LIKE prefixes.
    {"s LIKE 'abc%'", "32 s 'abc' exact @0\n"},
    {"s LIKE 'abc%%'", "32 s 'abc' exact @0\n"},
    {"s LIKE 'abc%d'", "32 s 'abc' inexact @0\n"},
    {"s LIKE 'ab_c%'", "32 s 'ab' inexact @0\n"},
    {"s LIKE 'ab%c_'", "32 s 'ab' inexact @0\n"},
    {"s LIKE '%'", "8 s @0\n"},
    {"s LIKE '%%'", "8 s @0\n"},
    {"s LIKE 'abc'", ""},
    {"s LIKE '%abc'", ""},
    {"s LIKE '_%'", ""},
    {"s LIKE s", ""},
    {"s NOT LIKE 'abc%'", ""},
    // A LIKE over an integer column matches its text, which its index does
    // not order; "%" still means only that the value is not null.
    {"a LIKE '1%'", ""},
    {"a LIKE '%'", "8 a @0\n"},
    // Escapes.
    {"s LIKE 'a\\%b%' ESCAPE '\\'", "32 s 'a%b' exact @0\n"},
    {"s LIKE 'a\\_b%' ESCAPE '\\'", "32 s 'a_b' exact @0\n"},
    {"s LIKE 'a\\\\%' ESCAPE '\\'", "32 s 'a\\' exact @0\n"},
    {"s LIKE 'a\\%' ESCAPE '\\'", ""},
    {"s LIKE 'a!%b%' ESCAPE '!'", "32 s 'a%b' exact @0\n"},
    {"s LIKE 'a%' ESCAPE 'xy'", "error: InvalidEscapeChar|xy\n"},
    {"s LIKE 'a%' ESCAPE '%'", "error: InvalidEscapeChar|%\n"},
    {"s LIKE 'a%' ESCAPE '_'", "error: InvalidEscapeChar|_\n"},
    {"s LIKE 'a\\b%' ESCAPE '\\'", "error: InvalidEscapeSequence\n"},
    {"s LIKE 'a%\\' ESCAPE '\\'", "error: InvalidEscapeSequence\n"},
    // Without a "%" the pattern is not read, its escape neither.
    {"s LIKE 'abc' ESCAPE 'xy'", ""},
    // What was appended before the error stays.
    {"a = 1; s LIKE 'a%' ESCAPE 'xy'; b = 2", "1 a = 1 @0\nerror: InvalidEscapeChar|xy\n"},
    // Null tests.
    {"a IS NULL", "4 a @0\n"},
    {"NOT (a IS NULL)", "8 a @0\n"},
    {"a IS NOT NULL", "8 a @0\n"},
    {"NOT (a = 1)", ""},
    {"(a + 1) IS NULL", ""},
    // Conversions for the seek.
    {"s = 1", ""},
    {"a = '1'", "1 a = 1 @0\n"},
    {"s = 'x'", "1 s = x @0\n"},
    {"dt = TIMESTAMP '2020-01-02 03:04:05'", ""},
    {"dt < TIMESTAMP '2020-01-02 03:04:05'", ""},
    {"dt = DATE '2020-01-02'", "1 dt = 2020-01-02 @0\n"},
    {"iday = INTERVAL '1 2' DAY TO HOUR", ""},
    {"ihs = INTERVAL '1 2' DAY TO HOUR", "1 ihs = AEIntervalLiteral: 1 2; Day-Hour Interval @0\n"},
    {"iday = INTERVAL '3' DAY", "1 iday = AEIntervalLiteral: 3; Day Interval @0\n"},
    // Other kinds.
    {"a = 1 OR b = 2", ""},
    {"EXISTS (SELECT f FROM u)", ""},
    {"a > ALL (SELECT f FROM u)", ""},
    // The order: by the deciding conjunct, then lower-only and upper-only
    // ranges each by column.
    {"a IS NULL; b < 3; c > 7; a > 1; s LIKE 'x%'; b > 0; a = 2; d < 4; c <= 9; "
     "b < 8",
     "4 a @0\n32 s 'x' exact @4\n2 b (0 .. 3) @5,1\n1 a = 2 @6\n2 c (7 .. 9] @2,8\n2 a (1 .. *) @3\n"
     "2 b (* .. 8) @9\n2 d (* .. 4) @7\n"},
};

} // namespace

// Every case builds its own tree, and a failure prints the condition, so one wrong case does not
// hide the others.
TEST_F(IndexPredicateTest, ConditionsGiveTheirPredicatesOrErrors)
{
    for (const Case& test : CASES)
    {
        EXPECT_EQ(test.m_expected, Extracted(test.m_condition, test.m_from)) << test.m_condition;
    }
}

// Every IN value goes through the rule a comparison's value does.
TEST_F(IndexPredicateTest, EveryInValueMustConvertForTheSeek)
{
    // One value that does not convert costs the whole predicate, since leaving it out would lose
    // the rows it matches. An integer does not convert for a text column, so "s IN ('1', 2)" gives
    // nothing, while text does for an integer column, so "a IN ('1', 2)" is kept.
    EXPECT_EQ("", Extracted("s IN (1, 2)"));
    EXPECT_EQ("", Extracted("s IN ('1', 2)"));
    EXPECT_EQ("16 s in 1,2 @0\n", Extracted("s IN ('1', '2')"));
    EXPECT_EQ("16 a in 1,2 @0\n", Extracted("a IN ('1', 2)"));
    EXPECT_EQ("", Extracted("dt IN (DATE '2020-01-02', TIMESTAMP '2020-01-02 03:04:05')"));
}

// The predicates refer to conjuncts of the tree without owning them; the test compares the tree's
// text before and after they are destroyed and then extracts once more.
TEST_F(IndexPredicateTest, DestroyingThePredicatesLeavesTheTreeIntact)
{
    // Seven conjuncts give six predicates, because the two bounds on b join into one range while
    // "a < 7" stays a range of its own.
    Prepare("ix", "a = 1; b > 2; b < 5; c IN (1, 2); s LIKE 'q%'; d IS NULL; a < 7");
    const std::string before = Checked(m_root);
    {
        // The inner block ends the life of the predicates before the tree is looked at again.
        AutoVector<AEIndexablePredicate> predicates;
        AEIndexUtilities::ExtractIndexablePredicates(m_table, m_conjuncts, predicates);
        ASSERT_EQ(6u, predicates.size());
    }
    EXPECT_EQ(before, Checked(m_root));
    // The conjuncts are still the tree's and usable.
    AutoVector<AEIndexablePredicate> again;
    AEIndexUtilities::ExtractIndexablePredicates(m_table, m_conjuncts, again);
    EXPECT_EQ(6u, again.size());
}

// A cast to the predicate's own kind returns the same object; a cast to another kind raises an
// error that names the method called.
TEST_F(IndexPredicateTest, EachKindAnswersOnlyItsOwnCast)
{
    // The range is written second but comes last: a lone lower bound waits until all conjuncts are
    // read, while the other four are appended as they are met. That is the order of the indexes
    // below.
    Prepare("ix", "a = 1; b > 2; c IN (1); s LIKE 'q%'; d IS NULL");
    AutoVector<AEIndexablePredicate> predicates;
    AEIndexUtilities::ExtractIndexablePredicates(m_table, m_conjuncts, predicates);
    ASSERT_EQ(5u, predicates.size());
    AEIndexablePredicate& equality = *predicates[0];
    AEIndexablePredicate& in = *predicates[1];
    AEIndexablePredicate& prefix = *predicates[2];
    AEIndexablePredicate& isNull = *predicates[3];
    AEIndexablePredicate& range = *predicates[4];
    EXPECT_EQ(&equality, equality.GetAsEqualityPredicate());
    EXPECT_EQ(&in, in.GetAsInPredicate());
    EXPECT_EQ(&prefix, prefix.GetAsPrefixPredicate());
    EXPECT_EQ(&range, range.GetAsRangePredicate());
    // The expected error is put together from its key, the name of the cast and the class that
    // raised it.
    const std::string wrong = "error: InvalidOperation|";
    const std::string source = "|AEIndexablePredicate\n";
    EXPECT_EQ(wrong + "GetAsRangePredicate" + source, ErrorOf([&] { equality.GetAsRangePredicate(); }));
    EXPECT_EQ(wrong + "GetAsEqualityPredicate" + source, ErrorOf([&] { range.GetAsEqualityPredicate(); }));
    EXPECT_EQ(wrong + "GetAsPrefixPredicate" + source, ErrorOf([&] { in.GetAsPrefixPredicate(); }));
    // A null test has no cast of its own here, so it serves as the kind that must refuse.
    EXPECT_EQ(wrong + "GetAsInPredicate" + source, ErrorOf([&] { isNull.GetAsInPredicate(); }));
    // Through a const reference the const form of the cast is called, which must refuse in the
    // same way.
    const AEIndexablePredicate& constPrefix = prefix;
    EXPECT_EQ(wrong + "GetAsEqualityPredicate" + source, ErrorOf([&] { constPrefix.GetAsEqualityPredicate(); }));
}

// Each call breaks one precondition of a constructor or of the extraction, and the error must name
// the class where the check was made.
TEST_F(IndexPredicateTest, BrokenPreconditionsAreInvalidArguments)
{
    Prepare("ix", "a = 1; c IN (SELECT f FROM u); s LIKE 'q%'");
    AEBooleanExpr* comparison = m_conjuncts[0];
    // The operands of a comparison are value lists, even for a single value, so the literal 1 is
    // the first child of the right one.
    AEValueExpr* value = comparison->GetAsComparison()->GetRightOperand()->GetChild(0);
    // An IN over a subquery has no value list to seek by, so the predicate for IN must refuse it.
    AEInPredicate* overSubquery = m_conjuncts[1]->GetAsInPredicate();
    // Columns are numbered from 0, so the count itself is the first number out of range.
    const uint16_t beyond = m_table->GetColumnCount();
    const struct
    {
        // The class expected in the error. For a range endpoint it is AERangePredicate, not the
        // endpoint's own name.
        const char* m_source;
        // Run later inside ErrorOf; the objects captured by reference live to the end of the test.
        std::function<void()> m_call;
    } calls[] = {
        {"AEIndexablePredicate",
         [&] { AEIndexablePredicate(INDEXABLE_PRED_IS_NULL, static_cast<AEBooleanExpr*>(nullptr), m_table, 0); }},
        {"AEIndexablePredicate", [&] { AEIndexablePredicate(INDEXABLE_PRED_IS_NULL, comparison, nullptr, 0); }},
        {"AEIndexablePredicate", [&] { AEIndexablePredicate(INDEXABLE_PRED_IS_NULL, comparison, m_table, beyond); }},
        {"AEIndexablePredicate",
         [&] {
             // One null among the parents is enough for a refusal, even beside a valid one.
             AEIndexablePredicate(INDEXABLE_PRED_IS_NULL, std::vector<AEBooleanExpr*>{comparison, nullptr}, m_table, 0);
         }},
        {"AEEqualityPredicate", [&] { AEEqualityPredicate(comparison, m_table, 0, nullptr); }},
        {"AEInIndexablePredicate", [&] { AEInIndexablePredicate(overSubquery, m_table, 2); }},
        {"AEInIndexablePredicate", [&] { AEInIndexablePredicate(nullptr, m_table, 2); }},
        {"AEPrefixPredicate", [&] { AEPrefixPredicate(m_conjuncts[2], m_table, 4, tavro_wstring(""), true); }},
        {"AERangePredicate", [&] { RangePredicateEndpoint(comparison, nullptr, true); }},
        {"AERangePredicate", [&] { AERangePredicate(m_table, 0, nullptr, nullptr); }},
        {"AEIndexablePredicateExtraction",
         [&] {
             // The null conjunct comes after a valid one, so the list has to be checked beyond its
             // first entry.
             AutoVector<AEIndexablePredicate> predicates;
             AEIndexUtilities::ExtractIndexablePredicates(m_table, {comparison, nullptr}, predicates);
         }},
    };
    for (size_t index = 0; index < std::size(calls); ++index)
    {
        // Several calls expect the same source, so the index in the message tells which of them
        // failed.
        EXPECT_EQ(std::string("error: InvalidArgument|") + calls[index].m_source + "\n", ErrorOf(calls[index].m_call))
            << "call " << index;
    }
    // No parent at all is accepted from a vector.
    EXPECT_EQ(
        "", ErrorOf([&] { AEIndexablePredicate(INDEXABLE_PRED_IS_NULL, std::vector<AEBooleanExpr*>{}, m_table, 0); }));
    // The same call as the refused equality above, now with a value: this shows that the null
    // value alone was the reason.
    EXPECT_EQ("", ErrorOf([&] { AEEqualityPredicate(comparison, m_table, 0, value); }));
}

namespace {

// One row of the conversion rule, read from left to right as the value's type into the column's
// type. The direction matters: a year interval goes into a month column, but a month interval does
// not go into a year column.
struct ConversionCase
{
    int16_t m_value;
    int16_t m_column;
    // True when a value of the first type may be used to seek in a column of the second. In the
    // interval rows this asks for a column that reaches as fine a field as the value: day to hour
    // fits hour to second, but not day.
    bool m_isSupported;
};

// Rows of each rule, and of the interval table its bounds.
const ConversionCase CONVERSIONS[] = {
    {SQL_INTEGER, SQL_WVARCHAR, false},
    {SQL_DOUBLE, SQL_CHAR, false},
    {SQL_WCHAR, SQL_VARCHAR, true},
    {SQL_VARCHAR, SQL_INTEGER, true},
    {SQL_INTEGER, SQL_BIGINT, true},
    {SQL_TYPE_TIMESTAMP, SQL_TYPE_DATE, false},
    {SQL_TYPE_TIMESTAMP, SQL_TYPE_TIME, false},
    {SQL_TYPE_DATE, SQL_TYPE_TIMESTAMP, true},
    {SQL_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, true},
    {SQL_INTERVAL_YEAR, SQL_INTERVAL_MONTH, true},
    {SQL_INTERVAL_YEAR, SQL_INTERVAL_YEAR_TO_MONTH, true},
    {SQL_INTERVAL_MONTH, SQL_INTERVAL_YEAR, false},
    {SQL_INTERVAL_YEAR_TO_MONTH, SQL_INTERVAL_MONTH, true},
    {SQL_INTERVAL_YEAR, SQL_INTERVAL_DAY, false},
    {SQL_INTERVAL_DAY, SQL_INTERVAL_MONTH, false},
    {SQL_INTERVAL_DAY, SQL_INTERVAL_DAY, true},
    {SQL_INTERVAL_DAY, SQL_INTERVAL_MINUTE_TO_SECOND, true},
    {SQL_INTERVAL_DAY_TO_HOUR, SQL_INTERVAL_DAY, false},
    {SQL_INTERVAL_DAY_TO_HOUR, SQL_INTERVAL_HOUR_TO_SECOND, true},
    {SQL_INTERVAL_HOUR, SQL_INTERVAL_DAY_TO_HOUR, true},
    {SQL_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_HOUR, false},
    {SQL_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_DAY_TO_MINUTE, true},
    {SQL_INTERVAL_MINUTE, SQL_INTERVAL_DAY_TO_HOUR, false},
    {SQL_INTERVAL_MINUTE_TO_SECOND, SQL_INTERVAL_SECOND, true},
    {SQL_INTERVAL_SECOND, SQL_INTERVAL_MINUTE, false},
    {SQL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_HOUR_TO_SECOND, true},
    {SQL_INTERVAL_DAY, SQL_INTEGER, false},
    {SQL_INTEGER, SQL_INTERVAL_DAY, true},
};

// Makes a new metadata object at each call and hands it to the caller, so a test can change one
// without touching another.
AutoPtr<SqlTypeMetadata> TypeOf(int16_t in_sqlType)
{
    return Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
        ->CreateNewSqlTypeMetadata(in_sqlType);
}

} // namespace

TEST_F(IndexPredicateTest, TheConversionRuleAndItsIntervalTable)
{
    for (const ConversionCase& test : CONVERSIONS)
    {
        // Both metadata objects are temporaries that live until the call has returned, so passing
        // them by reference is enough.
        EXPECT_EQ(test.m_isSupported,
                  AEIndexUtilities::IsSupportedConversionForIndexing(*TypeOf(test.m_value), *TypeOf(test.m_column)))
            << test.m_value << " into " << test.m_column;
    }
    // A custom column type takes nothing, not even its own type.
    AutoPtr<SqlTypeMetadata> custom = TypeOf(SQL_INTEGER);
    // Only the user data type changes; the SQL type stays integer, so the refusal that follows
    // comes from the custom type alone.
    custom->SetUserDataType(7);
    EXPECT_FALSE(AEIndexUtilities::IsSupportedConversionForIndexing(*TypeOf(SQL_INTEGER), *custom));
    // The rule looks at the column's side: a value of the custom type is still accepted for a
    // plain integer column.
    EXPECT_TRUE(AEIndexUtilities::IsSupportedConversionForIndexing(*custom, *TypeOf(SQL_INTEGER)));
}

// A comparison whose operator is none of the six is a broken tree, not a
// conjunct to pass over.
TEST_F(IndexPredicateTest, AnUnknownComparisonOperatorIsAnInvalidOperation)
{
    Prepare("ix", "a = 1");
    AEComparison& written = *m_conjuncts[0]->GetAsComparison();
    // Borrowed from the parsed tree; the copy made from it below belongs to the new list, so the
    // tree keeps its own node.
    AEColumn& column = *written.GetLeftOperand()->GetChild(0)->GetAsColumn();
    AutoPtr<AEValueList> left(new AEValueList());
    left->AddNode(SharedPtr<AEValueExpr>(new AEColumn(column)));
    AutoPtr<AEValueList> right(new AEValueList());
    right->AddNode(SharedPtr<AEValueExpr>(new AELiteral(PS_LT_UNSIGNED_INT, tavro_wstring("1"), false, true)));
    // SQL text cannot give such an operator, so the comparison is built by hand with the number
    // after SE_COMP_LE. It takes over both lists.
    AEComparison unknown(written.GetDataEngineContext(), static_cast<SEComparisonType>(SE_COMP_LE + 1), std::move(left),
                         std::move(right));
    AutoVector<AEIndexablePredicate> predicates;
    // The valid comparison goes first, so that the extraction has appended something by the time
    // it meets the unknown operator.
    EXPECT_EQ("error: InvalidOperation|ExtractIndexablePredicates|AEIndexablePredicateExtraction\n", ErrorOf([&] {
                  AEIndexUtilities::ExtractIndexablePredicates(m_table, {&written, &unknown}, predicates);
              }));
    // The equality from the first comparison stays in the list after the error.
    EXPECT_EQ(1u, predicates.size());
}
