// The comparison and set-predicate nodes: typed and character comparisons
// and their NULL rules, the driver-functor paths of the bases, IN over a
// subquery in both families, IN over a value list, and the quantified
// comparison bases' names.
#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/ETree/Boolean/ComparisonAlgorithms/ETComparisonRelations.h"
#include "SQLEngine/ETree/Boolean/ETComparisonT.h"
#include "SQLEngine/ETree/Boolean/ETInSQPredicateT.h"
#include "SQLEngine/ETree/Boolean/ETInVLPredicate.h"
#include "SQLEngine/ETree/Boolean/ETQuantifiedComparison.h"
#include "SQLEngine/ETree/ETTreeLog.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "etree_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Tavro::SQLEngine;
using namespace ETreeTesting;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlTypeMetadata;

namespace {

// Builds comparison and IN nodes over probe values and fake relations, evaluates them, and checks
// both the three-valued answer and the work done to reach it. The nodes own the probes, relations
// and functors they are given, while the tests keep raw pointers to read the call counters, so
// these pointers hold only as long as the node lives. Subquery and value-list nodes are opened
// before they are evaluated. The driver-functor tests put a counting equality in place of the
// typed functors, which shows which pairs reach it. The quantified bases are checked for their
// names and node types only.
const ETBoolean T = ET_TRUE;
const ETBoolean F = ET_FALSE;
const ETBoolean U = ET_UNKNOWN;

AutoPtr<SqlTypeMetadata> TypeOf(int16_t in_sqlType)
{
    return MetadataOf(in_sqlType);
}

// The collator comes from the default collation and is made for the encoding of the type.
// Ownership passes to the caller, and a node takes its collator by value, so two nodes over the
// same type need two calls.
AutoPtr<Tavro::DSI::ICollator> BinaryCollator(const SqlTypeMetadata& in_type)
{
    return Tavro::DSI::DSIColumnMetadata::GetDefaultCollation()->CreateCollator(in_type.GetEncoding());
}

// A driver's equality: the same bytes; UNKNOWN when either side is NULL. It
// counts its calls and keeps the lengths it saw on the right.
class RecordingEquality : public DSIExtBinaryBooleanFunctor
{
public:
    // The operands are reached through the inherited m_left and m_right. A pair with a NULL raises
    // m_calls but adds nothing to m_rightLengths, so the two can differ in size.
    ETBoolean Evaluate() override
    {
        ++m_calls;
        Tavro::Support::SqlData* const left = m_left->GetSqlData();
        Tavro::Support::SqlData* const right = m_right->GetSqlData();
        if (left->IsNull() || right->IsNull())
        {
            return ET_UNKNOWN;
        }
        m_rightLengths.push_back(right->GetLength());
        // The lengths are compared first, so memcmp runs only on buffers of equal length and
        // cannot read past the shorter one. A right side of 4 bytes against a left of 0 is unequal
        // without a look at the bytes.
        const bool isEqual = (left->GetLength() == right->GetLength()) &&
                             (0 == std::memcmp(left->GetBuffer(), right->GetBuffer(), left->GetLength()));
        return isEqual ? ET_TRUE : ET_FALSE;
    }

    size_t m_calls = 0;
    std::vector<uint32_t> m_rightLengths;
};

// Wraps each cell in a row of one column. Nothing here depends on integers: the character and
// float tests build their rows with it too.
std::vector<FakeRelation::Row> IntRows(const std::vector<TestCell>& in_cells)
{
    std::vector<FakeRelation::Row> rows;
    for (const TestCell& cell : in_cells)
    {
        rows.push_back({cell});
    }
    return rows;
}

TestCell I(int32_t in_value)
{
    return TestCell::Int32(in_value);
}

TestCell Null()
{
    return TestCell::Null();
}

} // namespace

// A NULL on the left already settles the answer as UNKNOWN, so the typed node skips the right
// side. The retrieve counters make this visible, since the result alone would be the same either
// way.
TEST(ComparisonNodeTest, ATypedComparisonDoesNotRetrieveTheRightSideAfterANullLeft)
{
    AutoPtr<SqlTypeMetadata> type = TypeOf(SQL_INTEGER);
    ProbeValue* left = new ProbeValue({Null()});
    ProbeValue* right = new ProbeValue({I(1)});
    ETComparisonT<ETLTFunctorT<int>> lessThan(SE_COMP_LT, type.Get(), Shared(left), Shared(right));
    EXPECT_EQ(U, lessThan.Evaluate());
    EXPECT_EQ(1u, left->m_retrieveCalls);
    EXPECT_EQ(0u, right->m_retrieveCalls);

    ProbeValue* value = new ProbeValue({I(1)});
    // The probe hands out one cell per retrieval, NULL first and then 2. A NULL mark left in the
    // node's holder by the first evaluation would turn the second into UNKNOWN.
    ProbeValue* nullRight = new ProbeValue({Null(), I(2)});
    ETComparisonT<ETLTFunctorT<int>> againstNull(SE_COMP_LT, type.Get(), Shared(value), Shared(nullRight));
    EXPECT_EQ(U, againstNull.Evaluate());
    // The right holder is cleared before the next row: 1 < 2.
    EXPECT_EQ(T, againstNull.Evaluate());
    EXPECT_EQ(2u, nullRight->m_retrieveCalls);
}

// NaN is a value and not NULL, so the answer is FALSE and not UNKNOWN. NE is the case to watch: in
// C++ nan != 1.0 is true, yet the node has to answer FALSE, so the bare operator would not do for
// this functor.
TEST(ComparisonNodeTest, ANaNMakesEveryTypedRelationFalseNotUnknown)
{
    AutoPtr<SqlTypeMetadata> type = TypeOf(SQL_DOUBLE);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Takes ownership of the node, so each one is freed as soon as it has been evaluated.
    const auto evaluate = [&](auto* in_node) {
        AutoPtr<ETBooleanExpr> node(in_node);
        return node->Evaluate();
    };
    // A lambda and not a shared object, so that every node gets a probe of its own.
    const auto left = [&] { return Shared(new ProbeValue({TestCell::Of(nan)})); };
    const auto right = [&] { return Shared(new ProbeValue({TestCell::Of(1.0)})); };
    EXPECT_EQ(F, evaluate(new ETComparisonT<ETEQFunctorT<double>>(SE_COMP_EQ, type.Get(), left(), right())));
    EXPECT_EQ(F, evaluate(new ETComparisonT<ETNEFunctorT<double>>(SE_COMP_NE, type.Get(), left(), right())));
    EXPECT_EQ(F, evaluate(new ETComparisonT<ETGTFunctorT<double>>(SE_COMP_GT, type.Get(), left(), right())));
    EXPECT_EQ(F, evaluate(new ETComparisonT<ETGEFunctorT<double>>(SE_COMP_GE, type.Get(), left(), right())));
    EXPECT_EQ(F, evaluate(new ETComparisonT<ETLTFunctorT<double>>(SE_COMP_LT, type.Get(), left(), right())));
    EXPECT_EQ(F, evaluate(new ETComparisonT<ETLEFunctorT<double>>(SE_COMP_LE, type.Get(), left(), right())));
}

// Runs each pair through two nodes that differ in the functor's bool argument. With true, a NULL
// is compared as if it were an empty string: NULL against 'a' is then FALSE where the other node
// says UNKNOWN, and NULL against NULL is TRUE. Trailing spaces do not count, so 'ab' equals 'ab
// ', while 'abc' differs from 'ab'.
TEST(ComparisonNodeTest, ACharacterComparisonRetrievesBothSidesAndAppliesTheEmptyStringChoice)
{
    AutoPtr<SqlTypeMetadata> type = TypeOf(SQL_VARCHAR);
    struct Case
    {
        TestCell m_left;
        TestCell m_right;
        ETBoolean m_emptyIsValue;
        ETBoolean m_emptyIsNull;
    };
    const Case cases[] = {
        {Null(), TestCell::Text("a"), U, F},
        {TestCell::Text("a"), Null(), U, F},
        {Null(), TestCell::Text(""), U, T},
        {Null(), Null(), U, T},
        {TestCell::Text(""), TestCell::Text(""), T, T},
        {TestCell::Text("ab"), TestCell::Text("ab  "), T, T},
        {TestCell::Text("ab"), TestCell::Text("abc"), F, F},
    };
    for (const Case& c : cases)
    {
        // Both nodes below read the same two probes. A probe with a single cell delivers it again
        // on the second retrieval, so both nodes see the same pair.
        ProbeValue* left = new ProbeValue({c.m_left});
        ProbeValue* right = new ProbeValue({c.m_right});
        ETCharComparisonT<ETEQCharFunctorT<false>> emptyIsValue(SE_COMP_EQ, type.Get(), Shared(left), Shared(right),
                                                                BinaryCollator(*type));
        ETCharComparisonT<ETEQCharFunctorT<true>> emptyIsNull(SE_COMP_EQ, type.Get(), Shared(left), Shared(right),
                                                              BinaryCollator(*type));
        // The pointer difference is the index of the case, printed when the check fails.
        EXPECT_EQ(c.m_emptyIsValue, emptyIsValue.Evaluate()) << &c - cases;
        EXPECT_EQ(c.m_emptyIsNull, emptyIsNull.Evaluate()) << &c - cases;
        // One retrieval for each of the two nodes, also in the cases where the left side is NULL.
        // This is the difference from the typed comparison, which stops after a NULL left.
        EXPECT_EQ(2u, right->m_retrieveCalls);
    }
}

TEST(ComparisonNodeTest, EveryComparisonShowsItselfAsTheBaseWithItsOperator)
{
    AutoPtr<SqlTypeMetadata> type = TypeOf(SQL_INTEGER);
    ETComparisonT<ETGEFunctorT<int>> greaterOrEqual(SE_COMP_GE, type.Get(), Shared(new ProbeValue({I(1)})),
                                                    Shared(new ProbeValue({I(1)})));
    // The log string carries the name of the base and the operator passed to the constructor, with
    // no trace of the template or its functor. The character comparison below gives the same form.
    EXPECT_EQ("ETComparison: GE", greaterOrEqual.GetLogString().GetAsUTF8());
    EXPECT_EQ(ET_NT_BX_COMPARISON, greaterOrEqual.GetNodeType());
    EXPECT_EQ(T, greaterOrEqual.Evaluate());
    ETCharComparisonT<ETLTCharFunctorT<false>> lessThan(
        SE_COMP_LT, TypeOf(SQL_CHAR).Get(), Shared(new ProbeValue({TestCell::Text("a")})),
        Shared(new ProbeValue({TestCell::Text("b")})), BinaryCollator(*TypeOf(SQL_CHAR)));
    EXPECT_EQ("ETComparison: LT", lessThan.GetLogString().GetAsUTF8());
    EXPECT_EQ(T, lessThan.Evaluate());
}

// With a driver's functor the node may not decide on NULLs by itself: it retrieves both sides and
// leaves the answer to the functor. The first evaluation pairs NULL with 4 and the second 4 with
// 4, and both are counted as functor calls.
TEST(ComparisonNodeTest, TheDriversComparisonSeesBothSidesWhateverTheirNulls)
{
    AutoPtr<SqlTypeMetadata> type = TypeOf(SQL_INTEGER);
    RecordingEquality* functor = new RecordingEquality();
    ProbeValue* left = new ProbeValue({Null(), I(4)});
    ProbeValue* right = new ProbeValue({I(4)});
    ETComparison comparison(SE_COMP_EQ, type.Get(), Shared(left), Shared(right),
                            AutoPtr<DSIExtBinaryBooleanFunctor>(functor));
    EXPECT_EQ(U, comparison.Evaluate());
    // The left side was NULL here, and a typed comparison would have left this count at 0.
    EXPECT_EQ(1u, right->m_retrieveCalls);
    EXPECT_EQ(T, comparison.Evaluate());
    EXPECT_EQ(2u, functor->m_calls);
}

namespace {

// IN over a one-column subquery of the type, for the typed family (int) or
// the character family with either empty-string choice.
enum InFamily
{
    TYPED_INT,
    CHAR_EMPTY_IS_VALUE,
    CHAR_EMPTY_IS_NULL
};

// Sets up one opened IN node and keeps raw pointers to its relation and left probe for the
// counters. The order of the members matters: m_type is initialised first because the initialiser
// of m_relation reads it, and m_node comes last so that it is destroyed before the metadata.
struct InFixture
{
    InFixture(InFamily in_family, TestCell in_left, const std::vector<TestCell>& in_rows)
        : m_type(TypeOf(TYPED_INT == in_family ? SQL_INTEGER : SQL_VARCHAR)),
          m_relation(new FakeRelation({m_type->GetSqlType()}, IntRows(in_rows))),
          m_left(new ProbeValue({in_left}))
    {
        // Holds the relation until one branch moves it into the node. From then on m_relation is
        // only a view of an object the node owns.
        AutoPtr<ETRelationalExpr> subquery(m_relation);
        switch (in_family)
        {
        case TYPED_INT:
            m_node.Attach(new ETInSQPredicateT<ETEQFunctorT<int>>(m_type.Get(), Shared(m_left), std::move(subquery)));
            break;
        // The functor's template argument and the last constructor argument state the same
        // empty-string choice, here and in the next branch, and have to be changed together.
        case CHAR_EMPTY_IS_VALUE:
            m_node.Attach(new ETCharInSQPredicateT<ETEQCharFunctorT<false>>(
                m_type.Get(), Shared(m_left), std::move(subquery), BinaryCollator(*m_type), false));
            break;
        case CHAR_EMPTY_IS_NULL:
            m_node.Attach(new ETCharInSQPredicateT<ETEQCharFunctorT<true>>(
                m_type.Get(), Shared(m_left), std::move(subquery), BinaryCollator(*m_type), true));
            break;
        }
        m_node->Open();
    }

    AutoPtr<SqlTypeMetadata> m_type;
    FakeRelation* m_relation;
    ProbeValue* m_left;
    AutoPtr<ETBooleanExpr> m_node;
};

TestCell S(const char* in_text)
{
    return TestCell::Text(in_text);
}

} // namespace

TEST(InSubqueryTest, ValuesAgainstRowsInThreeValuedLogic)
{
    struct Case
    {
        InFamily m_family;
        TestCell m_left;
        std::vector<TestCell> m_rows;
        ETBoolean m_result;
        // Counts calls to Move, including the one that finds no more rows. So 5 against {1, 7}
        // takes 3 moves, an empty subquery takes 1, and a match on the first row also takes 1.
        size_t m_moves;
    };
    // For 5 against {1, NULL, 7} the scan remembers the NULL, goes on to the end and answers
    // UNKNOWN after 4 moves. With 5 in place of 7 the match wins and the scan stops at 3. Where
    // empty strings count as NULL, a NULL row is compared like any other, so 'x' against {NULL,
    // 'y'} ends as FALSE and not UNKNOWN.
    const Case cases[] = {
        // An empty subquery is FALSE, whatever the value.
        {TYPED_INT, I(5), {}, F, 1},
        {TYPED_INT, Null(), {}, F, 1},
        {CHAR_EMPTY_IS_VALUE, Null(), {}, F, 1},
        {CHAR_EMPTY_IS_NULL, Null(), {}, F, 1},
        // A NULL value: UNKNOWN after one step, whatever the rows hold.
        {TYPED_INT, Null(), {I(5), I(6)}, U, 1},
        {TYPED_INT, Null(), {Null()}, U, 1},
        {CHAR_EMPTY_IS_VALUE, Null(), {S("x"), S("y")}, U, 1},
        // Unless empty strings count as NULL: then it is compared.
        {CHAR_EMPTY_IS_NULL, Null(), {S("x"), S("y")}, F, 3},
        {CHAR_EMPTY_IS_NULL, Null(), {S("x"), S("")}, T, 2},
        {CHAR_EMPTY_IS_NULL, S(""), {S("")}, T, 1},
        {CHAR_EMPTY_IS_NULL, S("x"), {Null(), S("y")}, F, 3},
        // A NULL row leaves UNKNOWN unless a later row matches.
        {TYPED_INT, I(5), {I(1), Null(), I(5)}, T, 3},
        {TYPED_INT, I(5), {I(1), Null(), I(7)}, U, 4},
        {TYPED_INT, I(5), {I(1), I(7)}, F, 3},
        {CHAR_EMPTY_IS_VALUE, S("b"), {S("a"), Null(), S("b")}, T, 3},
        {CHAR_EMPTY_IS_VALUE, S("b"), {S("a"), Null(), S("c")}, U, 4},
        {CHAR_EMPTY_IS_VALUE, S("b"), {S("a"), S("c")}, F, 3},
        {CHAR_EMPTY_IS_VALUE, S("ab"), {S("ab  ")}, T, 1},
        // A match on the first row reads no further row.
        {TYPED_INT, I(5), {I(5), I(6), I(7)}, T, 1},
        {CHAR_EMPTY_IS_VALUE, S("a"), {S("a"), S("b")}, T, 1},
    };
    for (const Case& c : cases)
    {
        InFixture fixture(c.m_family, c.m_left, c.m_rows);
        EXPECT_EQ(c.m_result, fixture.m_node->Evaluate()) << "case " << &c - cases;
        EXPECT_EQ(c.m_moves, fixture.m_relation->m_moveCount) << "case " << &c - cases;
        // The node rewinds the subquery once per evaluation, also when it has no rows.
        EXPECT_EQ(1u, fixture.m_relation->m_resetCount) << "case " << &c - cases;
    }
}

// The second evaluation has to rewind and read the rows again. Without the rewind it would go on
// behind the matching third row, find nothing and answer FALSE.
TEST(InSubqueryTest, EveryEvaluationRescansFromTheFirstRow)
{
    InFixture fixture(TYPED_INT, I(7), {I(1), Null(), I(7)});
    EXPECT_EQ(T, fixture.m_node->Evaluate());
    EXPECT_EQ(T, fixture.m_node->Evaluate());
    EXPECT_EQ(2u, fixture.m_relation->m_resetCount);
    // The match is on the third row, so each of the two evaluations takes 3 moves and neither runs
    // to the end.
    EXPECT_EQ(6u, fixture.m_relation->m_moveCount);
    // The subquery is opened without a row limit.
    EXPECT_FALSE(fixture.m_relation->m_openedWith.m_hasRowLimit);
    EXPECT_EQ(ET_NT_BX_INSQ, fixture.m_node->GetNodeType());
    EXPECT_EQ("ETInSQPredicate", fixture.m_node->GetLogString().GetAsUTF8());
}

// The row holder is reused from row to row. If its length were not cleared before each retrieval,
// the second row would still look like 'ab' and the answer would be FALSE.
TEST(InSubqueryTest, ARowThatWritesNoBytesIsEmptyNotThePreviousRow)
{
    // '' IN ('ab', <an empty value whose producer writes nothing>)
    InFixture fixture(CHAR_EMPTY_IS_VALUE, S(""), {S("ab"), TestCell::Untouched()});
    EXPECT_EQ(T, fixture.m_node->Evaluate());
    EXPECT_EQ(2u, fixture.m_relation->m_moveCount);
}

// The equality on SQL_REAL is exact, with no tolerance. std::nextafter gives the closest float
// above 1, about 1.00000012, and even that must not match.
TEST(InSubqueryTest, TheNextFloatAboveOneIsNotOne)
{
    AutoPtr<SqlTypeMetadata> type = TypeOf(SQL_REAL);
    FakeRelation* relation = new FakeRelation({SQL_REAL}, IntRows({TestCell::Of(std::nextafter(1.0f, 2.0f))}));
    ETInSQPredicateT<ETEQFunctorT<float>> in(type.Get(), Shared(new ProbeValue({TestCell::Of(1.0f)})),
                                             AutoPtr<ETRelationalExpr>(relation));
    in.Open();
    EXPECT_EQ(F, in.Evaluate());
}

TEST(InSubqueryTest, TheDriversEqualityDecidesEachRow)
{
    AutoPtr<SqlTypeMetadata> type = TypeOf(SQL_INTEGER);
    // Hands the raw functor and relation back beside the node that owns them. Assigning a new node
    // destroys the previous one, so the counters have to be read before the next assignment, and
    // always through the latest pointers.
    const auto make = [&](TestCell in_left, const std::vector<TestCell>& in_rows, RecordingEquality*& out_functor,
                          FakeRelation*& out_relation) {
        out_functor = new RecordingEquality();
        out_relation = new FakeRelation({SQL_INTEGER}, IntRows(in_rows));
        auto node = std::make_unique<ETInSQPredicate>(type.Get(), Shared(new ProbeValue({in_left})),
                                                      AutoPtr<ETRelationalExpr>(out_relation),
                                                      AutoPtr<DSIExtBinaryBooleanFunctor>(out_functor));
        node->Open();
        return node;
    };
    RecordingEquality* functor = nullptr;
    FakeRelation* relation = nullptr;
    // An empty subquery: FALSE, and the functor sees no pair, NULL or not.
    auto node = make(Null(), {}, functor, relation);
    EXPECT_EQ(F, node->Evaluate());
    EXPECT_EQ(0u, functor->m_calls);
    node = make(I(3), {I(1), Null(), I(2)}, functor, relation);
    EXPECT_EQ(U, node->Evaluate());
    // The pair with the NULL row reaches the functor as well, so all three rows are counted. The
    // value-list node differs here: it keeps NULL elements away from the functor.
    EXPECT_EQ(3u, functor->m_calls);
    node = make(I(1), {I(1), Null(), I(2)}, functor, relation);
    EXPECT_EQ(T, node->Evaluate());
    EXPECT_EQ(1u, relation->m_moveCount);
    // The node is a temporary and ends with this statement, taking the functor and relation with
    // it, so neither pointer may be used afterwards.
    EXPECT_EQ(U, make(Null(), {I(1)}, functor, relation)->Evaluate());
}

namespace {

// x IN (items) through the recording equality, of the given type.
struct ValueListFixture
{
    // Each item becomes a probe that the list owns a share of, while m_items keeps the raw pointer
    // for counting. The list then moves into the node, which is opened at once and ready to
    // evaluate.
    ValueListFixture(int16_t in_sqlType, TestCell in_left, const std::vector<TestCell>& in_items)
        : m_type(TypeOf(in_sqlType)), m_functor(new RecordingEquality())
    {
        AutoPtr<ETValueList> list(new ETValueList());
        for (const TestCell& item : in_items)
        {
            m_items.push_back(new ProbeValue({item}));
            list->AppendNode(Shared(m_items.back()));
        }
        m_node.Attach(new ETInVLPredicate(m_type.Get(), Shared(new ProbeValue({in_left})), std::move(list),
                                          AutoPtr<DSIExtBinaryBooleanFunctor>(m_functor)));
        m_node->Open();
    }

    // Adds up the retrievals over all items. After one evaluation this tells how far into the list
    // the node went.
    size_t RetrievedItems() const
    {
        size_t count = 0;
        for (const ProbeValue* item : m_items)
        {
            count += item->m_retrieveCalls;
        }
        return count;
    }

    AutoPtr<SqlTypeMetadata> m_type;
    RecordingEquality* m_functor;
    std::vector<ProbeValue*> m_items;
    AutoPtr<ETBooleanExpr> m_node;
};

} // namespace

TEST(InValueListTest, ElementsAreRetrievedUntilTheFirstMatch)
{
    struct Case
    {
        TestCell m_left;
        std::vector<TestCell> m_items;
        ETBoolean m_result;
        size_t m_retrieved;
        // Lower than m_retrieved when NULLs take part, since an element has to be retrieved before
        // it is known to be NULL. For 2 against {1, NULL, 2} three elements are retrieved but only
        // two pairs reach the functor.
        size_t m_functorCalls;
    };
    const Case cases[] = {
        {I(2), {I(1), Null(), I(2)}, T, 3, 2},
        {I(1), {I(1), Null(), I(2)}, T, 1, 1},
        {I(3), {I(1), Null(), I(2)}, U, 3, 2},
        {I(3), {}, F, 0, 0},
        // A NULL value makes every element UNKNOWN; all are still retrieved.
        {Null(), {I(1), I(2)}, U, 2, 0},
    };
    for (const Case& c : cases)
    {
        ValueListFixture fixture(SQL_INTEGER, c.m_left, c.m_items);
        EXPECT_EQ(c.m_result, fixture.m_node->Evaluate()) << "case " << &c - cases;
        EXPECT_EQ(c.m_retrieved, fixture.RetrievedItems()) << "case " << &c - cases;
        EXPECT_EQ(c.m_functorCalls, fixture.m_functor->m_calls) << "case " << &c - cases;
    }
    ValueListFixture fixture(SQL_INTEGER, I(1), {I(1)});
    EXPECT_EQ("ETInVLPredicate", fixture.m_node->GetLogString().GetAsUTF8());
    EXPECT_EQ(ET_NT_BX_INVL, fixture.m_node->GetNodeType());
}

TEST(InValueListTest, AnElementThatWritesNoBytesIsEmptyNotThePreviousElement)
{
    // x'' IN (x'abcd', <an empty binary literal that writes nothing>)
    ValueListFixture fixture(SQL_VARBINARY, TestCell::Text(""), {TestCell::Text("abcd"), TestCell::Untouched()});
    EXPECT_EQ(T, fixture.m_node->Evaluate());
    // The lengths prove that the holder was cleared between elements: 4 for the first, then 0. A
    // stale holder would show 4 twice, and the second element would not match.
    EXPECT_EQ((std::vector<uint32_t>{4, 0}), fixture.m_functor->m_rightLengths);
}

namespace {

// The quantified bases bring no evaluation of their own.
template <class Base>
class QuantifiedProbe : public Base
{
public:
    // The operand and the empty relation only satisfy the base constructor. The tests ask for the
    // name and node type and never open the node.
    QuantifiedProbe(SEQuantifierType in_quantifier, SqlTypeMetadata* in_type)
        : Base(in_quantifier, in_type, Shared(new ProbeValue({I(1)})),
               AutoPtr<ETRelationalExpr>(new FakeRelation({SQL_INTEGER}, {})))
    {
    }
    // Makes the class concrete so that it can be created. No test looks at the answer.
    ETBoolean Evaluate() override { return ET_UNKNOWN; }
};

} // namespace

TEST(QuantifiedComparisonTest, TheBasesNameTheirQuantifier)
{
    AutoPtr<SqlTypeMetadata> type = TypeOf(SQL_INTEGER);
    EXPECT_EQ("ETQuantifiedComparison ANY",
              QuantifiedProbe<ETQuantifiedComparison>(SE_QUANT_ANY, type.Get()).GetLogString().GetAsUTF8());
    EXPECT_EQ("ETQuantifiedComparison ALL",
              QuantifiedProbe<ETQuantifiedComparison>(SE_QUANT_ALL, type.Get()).GetLogString().GetAsUTF8());
    EXPECT_EQ("ETCharQuantifiedComparison ANY",
              QuantifiedProbe<ETCharQuantifiedComparison>(SE_QUANT_ANY, type.Get()).GetLogString().GetAsUTF8());
    EXPECT_EQ("ETCharQuantifiedComparison ALL",
              QuantifiedProbe<ETCharQuantifiedComparison>(SE_QUANT_ALL, type.Get()).GetLogString().GetAsUTF8());
    EXPECT_EQ(ET_NT_BX_QUANTIFIEDCOMPARISON,
              QuantifiedProbe<ETQuantifiedComparison>(SE_QUANT_ANY, type.Get()).GetNodeType());
    EXPECT_EQ(ET_NT_BX_CHARQUANTIFIEDCOMPARISON,
              QuantifiedProbe<ETCharQuantifiedComparison>(SE_QUANT_ANY, type.Get()).GetNodeType());
    // The constructor accepts a value that names no quantifier, and the error is raised only when
    // the log string is asked for. The object is therefore built outside the lambda.
    QuantifiedProbe<ETQuantifiedComparison> invalid(static_cast<SEQuantifierType>(2), type.Get());
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETQuantifiedComparison", [&] { invalid.GetLogString(); }));
    QuantifiedProbe<ETCharQuantifiedComparison> invalidChar(static_cast<SEQuantifierType>(2), type.Get());
    // The character base raises the error under the name ETQuantifiedComparison as well, although
    // its log string begins with ETCharQuantifiedComparison.
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETQuantifiedComparison", [&] { invalidChar.GetLogString(); }));
}
