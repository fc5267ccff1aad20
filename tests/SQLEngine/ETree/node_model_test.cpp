// The node model: the node-type list against the table of kinds, the
// templates' ownership and bounds, the iterator, the pre-order walker and the
// visitor's default routing; the value bases.
#include "SQLEngine/ETree/Boolean/ETAnd.h"
#include "SQLEngine/ETree/Boolean/ETNot.h"
#include "SQLEngine/ETree/ETBinaryValueExpr.h"
#include "SQLEngine/ETree/ETNodeListT.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/ETTreeWalker.h"
#include "SQLEngine/ETree/ETUnaryValueExpr.h"

#include "etree_testing.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace Tavro::SQLEngine;
using namespace ETreeTesting;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;

namespace {

// The kinds of node: value, enumerator, class and the visitor operation the
// class calls.
const char NODE_KINDS[] = R"(
1 ET_NT_BX_AND ETAnd VisitAnd
3 ET_NT_BX_BOOLEANTRUE ETBooleanTrue VisitBooleanTrue
4 ET_NT_BX_CHARQUANTIFIEDCOMPARISON ETCharQuantifiedComparison VisitCharQuantifiedComparison
5 ET_NT_BX_COMPARISON ETComparison VisitComparison
6 ET_NT_BX_EXISTS ETExistsPredicate VisitExistsPredicate
7 ET_NT_BX_INSQ ETInSQPredicate VisitInSQPredicate
8 ET_NT_BX_INVL ETInVLPredicate VisitInVLPredicate
9 ET_NT_BX_LIKE ETLikePredicate VisitLikePredicate
10 ET_NT_BX_NOT ETNot VisitNot
11 ET_NT_BX_NULL ETNullPredicate VisitNullPredicate
12 ET_NT_BX_OR ETOr VisitOr
13 ET_NT_BX_QUANTIFIEDCOMPARISON ETQuantifiedComparison VisitQuantifiedComparison
15 ET_NT_VX_ADD ETBinaryArithmeticExpr VisitBinaryArithmeticExpr
16 ET_NT_VX_AGGR_FN ETAggregateFn VisitAggregateFn
17 ET_NT_VX_BOOLEAN_VALUE ETBooleanValueExpr VisitBooleanValue
18 ET_NT_VX_CACHED_VALUE ETCachedValueExpr ForwardsToWrappedNode
19 ET_NT_VX_COLUMN_REF ETColumnRef VisitColumnRef
20 ET_NT_VX_CONVERT ETConvert VisitConvert
21 ET_NT_VX_COUNTSTAR ETCountStarAggrFn VisitCountStarAggrFn
22 ET_NT_VX_DEFAULT ETDefault VisitDefault
23 ET_NT_VX_DISTINCT_AGGR_FN ETDistinctAggregateFn VisitAggregateFn
24 ET_NT_VX_DIVIDE ETBinaryArithmeticExpr VisitBinaryArithmeticExpr
27 ET_NT_VX_LITERAL ETLiteral VisitLiteral
28 ET_NT_VX_MULTIPLY ETBinaryArithmeticExpr VisitBinaryArithmeticExpr
29 ET_NT_VX_NATIVE ETNativeValueExpr VisitNativeValueExpr
30 ET_NT_VX_NEGATE ETUnaryArithmeticExpr VisitUnaryArithmeticExpr
31 ET_NT_VX_NULL ETNull VisitNull
32 ET_NT_VX_PARAMETER ETParameter VisitParameter
34 ET_NT_VX_SCALAR_FN ETScalarFn VisitScalarFn
35 ET_NT_VX_SEARCHED_CASE ETSearchedCase VisitSearchedCase
38 ET_NT_VX_SIMPLE_WHEN_CLAUSE ETSimpleWhenClause VisitSimpleWhenClause
39 ET_NT_VX_SUBQUERY ETValueSubQuery VisitValueSubQuery
40 ET_NT_VX_SUBTRACT ETBinaryArithmeticExpr VisitBinaryArithmeticExpr
41 ET_NT_VX_VALUE_LIST ETValueList VisitValueList
42 ET_NT_RX_AGGREGATION ETAggregation VisitAggregation
43 ET_NT_RX_CACHE ETRelationalCache VisitRelationalCache
44 ET_NT_RX_CACHED_TABLE ETCachedTable VisitCachedTable
45 ET_NT_RX_CONDITIONED_JOIN ETConditionedJoin VisitConditionedJoin
46 ET_NT_RX_CONVERT ETRelationalConvert VisitRelationalConvert
47 ET_NT_RX_CROSS_JOIN ETCrossJoin VisitCrossJoin
48 ET_NT_RX_DISTINCT_MOVE ETDistinctMove VisitDistinctMove
49 ET_NT_RX_DUMMY_TABLE ETDummyTable VisitDummyTable
50 ET_NT_RX_FULL_OUTER_JOIN ETFullOuterJoin VisitFullOuterJoin
51 ET_NT_RX_INDEX ETIndex VisitIndex
55 ET_NT_RX_INDEXED_TABLE ETIndexedTable VisitIndexedTable
57 ET_NT_RX_INNER_JOIN ETInnerJoin VisitInnerJoin
59 ET_NT_RX_LEFT_OUTER_JOIN ETLeftOuterJoin VisitLeftOuterJoin
60 ET_NT_RX_NATIVE ETNativeRelationalExpr VisitNativeRelationalExpr
61 ET_NT_RX_PROCEDURE ETProcedure VisitProcedure
62 ET_NT_RX_PROJECT ETProject VisitProject
63 ET_NT_RX_RIGHT_OUTER_JOIN ETRightOuterJoin VisitRightOuterJoin
64 ET_NT_RX_SELECT ETSelect VisitSelect
65 ET_NT_RX_SORT ETSort VisitSort
66 ET_NT_RX_SUBQUERY ETSubQuery VisitSubQuery
67 ET_NT_RX_TABLE ETTable VisitTable
68 ET_NT_RX_TABLE_CONSTRUCTOR ETTableConstructor VisitTableConstructor
69 ET_NT_RX_TOP ETTop VisitTop
70 ET_NT_RX_UNION_ALL ETUnionAll VisitUnionAll
72 ET_NT_BMS_INTERSECTION ETBookmarkSourceIntersection VisitBookmarkSourceIntersection
74 ET_NT_BMS_CACHED ETCachedBookmarkSource VisitCachedBookmarkSource
75 ET_NT_BMS_INDEX ETIndexBookmarkSource VisitIndexBookmarkSource
76 ET_NT_SEEK_CONDITION_GENERATOR ETSeekConditionGenerator VisitSeekConditionGenerator
77 ET_NT_SET_CLAUSE ETSetClause VisitSetClause
78 ET_NT_SET_CLAUSE_LIST ETSetClauseList VisitSetClauseList
79 ET_NT_BMS_SORTED ETSortedBookmarkSource VisitSortedBookmarkSource
80 ET_NT_STMT_CREATE_INDEX ETCreateIndexStatement VisitCreateIndexStatement
81 ET_NT_STMT_CREATE_TABLE ETCreateTableStatement VisitCreateTableStatement
82 ET_NT_STMT_DROP_INDEX ETDropIndexStatement VisitDropIndexStatement
83 ET_NT_STMT_DROP_TABLE ETDropTableStatement VisitDropTableStatement
84 ET_NT_STMT_INSERT ETInsert VisitInsert
85 ET_NT_STMT_INSERT_MODIFIED_ROWS ETInsertModifiedRows VisitInsertModifiedRows
86 ET_NT_STMT_INSERT_DEFAULTS ETInsertDefaults VisitInsertDefaults
87 ET_NT_STMT_INSERT_DEFAULTS_MODIFIED_ROWS ETInsertDefaultsModifiedRows VisitInsertDefaultsModifiedRows
88 ET_NT_STMT_PROCEDURE_CALL ETProcedureCall VisitProcedureCall
89 ET_NT_STMT_QUERY ETQuery VisitQuery
90 ET_NT_STMT_SEARCHED_DELETE ETSearchedDelete VisitSearchedDelete
91 ET_NT_STMT_SEARCHED_DELETE_MODIFIED_ROWS ETSearchedDeleteModifiedRows VisitSearchedDeleteModifiedRows
92 ET_NT_STMT_SEARCHED_UPDATE ETSearchedUpdate VisitSearchedUpdate
93 ET_NT_STMT_SEARCHED_UPDATE_MODIFIED_ROWS ETSearchedUpdateModifiedRows VisitSearchedUpdateModifiedRows
94 ET_NT_RX_REPEATED_ROW_FOLD ETRepeatedRowFold VisitRepeatedRowFold
)";

// The visitor's operations in slot order.
const char VISIT_OPERATIONS[] =
    "VisitBookmarkSourceIntersection VisitBookmarkSourceUnion VisitProject VisitSelect VisitRelationalCache "
    "VisitRelationalConvert VisitAggregation VisitCrossJoin VisitIndex VisitIndexBookmarkSource VisitIndexedTable "
    "VisitSort VisitSortedBookmarkSource VisitCachedTable VisitTable VisitTableConstructor VisitTop VisitUnionAll "
    "VisitSetClause VisitSetClauseList VisitCreateIndexStatement VisitCreateTableStatement "
    "VisitCreateTableAsSelectStatement VisitDropIndexStatement VisitDropTableStatement VisitInsert "
    "VisitInsertModifiedRows VisitInsertDefaults VisitInsertDefaultsModifiedRows VisitProcedureCall VisitQuery "
    "VisitSearchedDelete VisitSearchedDeleteModifiedRows VisitSearchedUpdate VisitSearchedUpdateModifiedRows "
    "VisitSeekConditionGenerator VisitColumnRef VisitValueList VisitBinaryArithmeticExpr VisitUnaryArithmeticExpr "
    "VisitConvert VisitLiteral VisitAnd VisitBooleanTrue VisitOr VisitNot VisitComparison "
    "VisitCharQuantifiedComparison VisitQuantifiedComparison VisitExistsPredicate VisitInSQPredicate "
    "VisitInVLPredicate VisitLikePredicate VisitNullPredicate VisitFullOuterJoin VisitLeftOuterJoin "
    "VisitRightOuterJoin VisitInnerJoin VisitSearchedCase VisitSearchedWhenClause VisitSimpleCase "
    "VisitSimpleWhenClause VisitSubQuery VisitValueSubQuery VisitScalarFn VisitDistinctMove VisitDefault "
    "VisitDummyTable VisitNull VisitParameter VisitAggregateFn VisitCountStarAggrFn VisitNativeRelationalExpr "
    "VisitNativeValueExpr VisitProcedure VisitCachedBookmarkSource VisitConditionedJoin VisitBooleanValue "
    "VisitRepeatedRowFold";

// Splits on any whitespace, so repeated blanks and line ends produce no empty words, and blank
// text gives an empty list.
std::vector<std::string> Words(const std::string& in_text)
{
    std::istringstream stream(in_text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
    {
        words.push_back(word);
    }
    return words;
}

using KindRow = std::tuple<int, std::string, std::string, std::string>;

std::vector<KindRow> ExpectedKinds()
{
    std::vector<KindRow> rows;
    std::istringstream stream(NODE_KINDS);
    for (std::string line; std::getline(stream, line);)
    {
        const std::vector<std::string> words = Words(line);
        // Skips the empty line with which the raw string begins. A table row with a missing or
        // extra word is dropped as well and then shows up as a difference from the generated list.
        if (4 == words.size())
        {
            // The row "1 ET_NT_BX_AND ETAnd VisitAnd" becomes the number 1 followed by the three
            // names as text.
            rows.emplace_back(std::stoi(words[0]), words[1], words[2], words[3]);
        }
    }
    return rows;
}

// The generated list's kinds by value.
std::vector<KindRow> ListedKinds()
{
    // Ordered by value, so the comparison with the table does not depend on the order of the
    // generated list.
    std::map<int, KindRow> byValue;
// The key is the value written in the list, while the first field is the enumerator's real value.
// If the two disagree, the row no longer matches the table. The # operator turns the names into
// text, so that spelling is compared too.
#define ET_TEST_TYPE(value, enumerator, cls, operation) \
    byValue[value] = KindRow(static_cast<int>(enumerator), #enumerator, #cls, #operation);
    // Both sorts of entry that describe a node type go through the same macro. Entries that have
    // only a visitor operation are skipped, as they have no value or enumerator.
    ET_NODE_LIST(ET_TEST_TYPE, ET_TEST_TYPE, ET_NODE_LIST_SKIP_VISIT)
#undef ET_TEST_TYPE
    std::vector<KindRow> rows;
    for (const auto& entry : byValue)
    {
        rows.push_back(entry.second);
    }
    return rows;
}

// Records what reaches DefaultVisit and nothing else.
class DefaultOnlyVisitor : public ETNodeVisitor
{
public:
    // Stores the pointer without using it, so null nodes are recorded too. The test that calls
    // each operation with null relies on this.
    void DefaultVisit(ETNode* in_node) override { m_visited.push_back(in_node); }
    std::vector<ETNode*> m_visited;
};

// A value node over two shared operands, and one over one.
class Pair : public ETBinaryValueExpr
{
public:
    Pair(SharedPtr<ETValueExpr> in_left, SharedPtr<ETValueExpr> in_right)
        : ETBinaryValueExpr(std::move(in_left), std::move(in_right))
    {
    }
    // A derived destructor's body runs before the bases and their members are destroyed, so "Pair"
    // is logged ahead of the operands.
    ~Pair() override
    {
        if (m_destroyed)
        {
            m_destroyed->push_back("Pair");
        }
    }
    // Goes straight to DefaultVisit, because this test class has no visitor operation of its own.
    void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->DefaultVisit(this); }
    // Borrows an existing kind only because the function is pure or has to answer something; the
    // tests here do not depend on which one.
    ETNodeType GetNodeType() const override { return ET_NT_VX_ADD; }
    Tavro::Support::tavro_wstring GetLogString() const override { return Tavro::Support::tavro_wstring("Pair"); }
    bool RetrieveData(ETDataRequest&) override { return false; }
    // Null means that nothing is logged. A test that sets it has to keep the vector alive longer
    // than the node.
    std::vector<std::string>* m_destroyed = nullptr;
};

// The smallest concrete node over one operand. Opening, closing and child access come from the
// base, and reading is passed to the operand.
class Single : public ETUnaryValueExpr
{
public:
    explicit Single(SharedPtr<ETValueExpr> in_operand) : ETUnaryValueExpr(std::move(in_operand)) {}
    void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->DefaultVisit(this); }
    ETNodeType GetNodeType() const override { return ET_NT_VX_CONVERT; }
    Tavro::Support::tavro_wstring GetLogString() const override { return Tavro::Support::tavro_wstring("Single"); }
    bool RetrieveData(ETDataRequest& io_request) override { return GetOperand()->RetrieveData(io_request); }
};

// Adds only what a concrete node has to answer, so the tests see the list template's own
// ownership, bounds and order.
class List : public ETNodeListT<ETNode, ETValueExpr>
{
public:
    void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->DefaultVisit(this); }
    ETNodeType GetNodeType() const override { return ET_NT_VX_VALUE_LIST; }
    Tavro::Support::tavro_wstring GetLogString() const override { return Tavro::Support::tavro_wstring("List"); }
};

// Returns a raw pointer so that a test can compare identities after handing the leaf to a parent.
// The caller has to put it under an owner. When a log is given, the leaf adds its name there on
// destruction, so the log has to outlive it.
ProbeValue* Leaf(const std::string& in_name, std::vector<std::string>* io_destroyed = nullptr)
{
    return new ProbeValue({TestCell::Null()}, in_name, io_destroyed);
}

} // namespace

TEST(NodeModelTest, TheListGivesTheKindsOfNodeAndTheVisitorsOperations)
{
    EXPECT_EQ(ExpectedKinds(), ListedKinds());

    std::vector<std::string> operations;
#define ET_TEST_VISIT(cls, operation) operations.push_back(#operation);
// Adapts the four-argument entries to the two-argument macro, so that both sorts of entry with an
// operation are collected in list order.
#define ET_TEST_VISIT_OF_NODE(value, enumerator, cls, operation) ET_TEST_VISIT(cls, operation)
    // Type-only entries are skipped here because they add no operation: divide, multiply and
    // subtract share the one of add, the distinct aggregate shares that of the aggregate, and the
    // cached value forwards.
    ET_NODE_LIST(ET_TEST_VISIT_OF_NODE, ET_NODE_LIST_SKIP_TYPE, ET_TEST_VISIT)
#undef ET_TEST_VISIT_OF_NODE
#undef ET_TEST_VISIT
    EXPECT_EQ(Words(VISIT_OPERATIONS), operations);
    // Agrees with the table: 80 kinds, less the 5 without an operation of their own, plus 4
    // operations with no kind in the table (VisitBookmarkSourceUnion,
    // VisitCreateTableAsSelectStatement, VisitSearchedWhenClause and VisitSimpleCase), make 79.
    EXPECT_EQ(79u, operations.size());
}

TEST(NodeModelTest, AVisitorOverridingOnlyDefaultVisitReceivesEveryKind)
{
    DefaultOnlyVisitor visitor;
    size_t operations = 0;
// Calls the operation with a null node, so a default may pass the pointer on but not look into it.
// The count is compared after each call, so an operation that reaches DefaultVisit twice or not at
// all is reported by name.
#define ET_TEST_VISIT(cls, operation) \
    visitor.operation(nullptr);       \
    ++operations;                     \
    EXPECT_EQ(operations, visitor.m_visited.size()) << #operation;
#define ET_TEST_VISIT_OF_NODE(value, enumerator, cls, operation) ET_TEST_VISIT(cls, operation)
    ET_NODE_LIST(ET_TEST_VISIT_OF_NODE, ET_NODE_LIST_SKIP_TYPE, ET_TEST_VISIT)
#undef ET_TEST_VISIT_OF_NODE
#undef ET_TEST_VISIT

    // A real node arrives as itself.
    visitor.m_visited.clear();
    ETNot node(Owned(new FixedCondition(Tavro::SQLEngine::ET_TRUE)));
    // Covers the whole route: the node calls its own operation, whose default passes the same
    // pointer to DefaultVisit.
    node.AcceptVisitor(&visitor);
    ASSERT_EQ(1u, visitor.m_visited.size());
    EXPECT_EQ(&node, visitor.m_visited[0]);
}

TEST(NodeModelTest, ANullChildLetsTheOtherGoAndRaises)
{
    std::vector<std::string> log;
    // The left condition is already owned when the null right one is refused, so it has to be
    // destroyed while the exception leaves the constructor. Its log entry proves that it was not
    // leaked.
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETBinaryExprT", [&] {
        ETAnd node(Owned(new FixedCondition(Tavro::SQLEngine::ET_TRUE, "left", &log)), AutoPtr<ETBooleanExpr>());
    }));
    EXPECT_EQ(std::vector<std::string>{"left destroyed"}, log);

    std::vector<std::string> destroyed;
    // The mirrored case, with the null on the left. The right leaf has to be released although no
    // Pair was ever completed.
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETBinaryExprT",
                               [&] { Pair node(nullptr, Shared(Leaf("right", &destroyed))); }));
    EXPECT_EQ(std::vector<std::string>{"right"}, destroyed);

    // The braces matter: with parentheses the statement would declare a function, and no node
    // would be built.
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETUnaryExprT", [] { ETNot node{AutoPtr<ETBooleanExpr>()}; }));
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETNodeListT", [] { List().AppendNode(nullptr); }));
}

TEST(NodeModelTest, ChildrenAreReachedByIndexWithinTheirCount)
{
    // The raw pointers are kept for comparison only; the pair owns the leaves from here on.
    ProbeValue* left = Leaf("left");
    ProbeValue* right = Leaf("right");
    Pair pair(Shared(left), Shared(right));
    EXPECT_EQ(2u, pair.GetChildCount());
    EXPECT_EQ(left, pair.GetChild(0));
    EXPECT_EQ(right, pair.GetChild(1));
    // With two children the valid indexes are 0 and 1, so 2 is the first one out of range.
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETBinaryExprT", [&] { pair.GetChild(2); }));

    ProbeValue* operand = Leaf("operand");
    Single single{Shared(operand)};
    EXPECT_EQ(1u, single.GetChildCount());
    EXPECT_EQ(operand, single.GetChild(0));
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETUnaryExprT", [&] { single.GetChild(1); }));

    List list;
    // Puts a leaf that the pair already holds under a second parent, so both share it from here
    // on.
    list.AppendNode(Shared(left));
    EXPECT_EQ(left, list.GetChild(0));
    // Unlike the two templates above, the list guards its index with an assertion that ends the
    // process, so this needs a death test. The parentheses are escaped because the expected text
    // is a regular expression.
    EXPECT_DEATH(list.GetChild(1), "Assertion Failed: in_index < m_nodes.size\\(\\)");
}

TEST(NodeModelTest, ChildrenGoRightThenLeftAndListsLastToFirst)
{
    std::vector<std::string> destroyed;
    {
        // The node is created by raw pointer so that its log can be set before the holder takes it
        // over. Leaving the block then releases the last owner.
        Pair* pair = new Pair(Shared(Leaf("left", &destroyed)), Shared(Leaf("right", &destroyed)));
        pair->m_destroyed = &destroyed;
        SharedPtr<ETValueExpr> holder(pair);
    }
    // The node's own destructor body comes first, then its operands in the reverse of their
    // opening order.
    EXPECT_EQ((std::vector<std::string>{"Pair", "right", "left"}), destroyed);

    std::vector<std::string> log;
    Tavro::Support::AutoPtr<ETBooleanExpr> node(
        new ETAnd(Owned(new FixedCondition(Tavro::SQLEngine::ET_TRUE, "left", &log)),
                  Owned(new FixedCondition(Tavro::SQLEngine::ET_TRUE, "right", &log))));
    // Opening, resetting and closing all go left first; only destruction runs the other way.
    node->Open();
    node->Reset();
    node->Close();
    EXPECT_EQ(
        (std::vector<std::string>{"left Open", "right Open", "left Reset", "right Reset", "left Close", "right Close"}),
        log);
    // Emptied so that the next check sees nothing but the destructions.
    log.clear();
    // Attaching null makes the pointer destroy the node it held.
    node.Attach(nullptr);
    EXPECT_EQ((std::vector<std::string>{"right destroyed", "left destroyed"}), log);

    destroyed.clear();
    {
        List list;
        for (const char* name : {"first", "second", "third"})
        {
            list.AppendNode(Shared(Leaf(name, &destroyed)));
        }
        EXPECT_EQ(3u, list.GetChildCount());
    }
    // The children were appended as first, second, third, so they are released from the end.
    EXPECT_EQ((std::vector<std::string>{"third", "second", "first"}), destroyed);

    // A node shared by two parents lives until the last lets it go.
    destroyed.clear();
    {
        SharedPtr<ETValueExpr> shared(Leaf("shared", &destroyed));
        Single first{shared};
        {
            Single second{shared};
        }
        // Lets go of the test's own handle. The second parent is already gone, so the first is now
        // the only owner, and the log has to stay empty until the block ends.
        shared.Reset();
        EXPECT_TRUE(destroyed.empty());
    }
    EXPECT_EQ(std::vector<std::string>{"shared"}, destroyed);
}

TEST(NodeModelTest, TheWalkerGoesInPreOrderWithEachNodesLevel)
{
    // root(A(A1), B): a list over two value nodes, the first with a child.
    ProbeValue* a1 = Leaf("A1");
    Single* a = new Single(Shared(a1));
    ProbeValue* b = Leaf("B");
    // The list is on the stack and owns the two value nodes; A1 belongs to the first of them. The
    // raw pointers serve as expected values only.
    List root;
    root.AppendNode(Shared(a));
    root.AppendNode(Shared(b));

    std::vector<std::pair<ETNode*, size_t>> walked;
    ETTreeWalker walker(&root);
    while (walker.HasMore())
    {
        // The level has to be read before GetNext, which moves the walker on. As arguments of one
        // call the two could be evaluated in either order.
        const size_t level = walker.GetNextLevel();
        walked.emplace_back(walker.GetNext(), level);
    }
    // Pre-order finishes A with its child A1 at level 2 before it comes back to level 1 for B.
    EXPECT_EQ((std::vector<std::pair<ETNode*, size_t>>{{&root, 0}, {a, 1}, {a1, 2}, {b, 1}}), walked);
    // After the last node, asking for a node or for a level raises, with the called method named
    // in the exception.
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetNext", "ETTreeWalker", [&] { walker.GetNext(); }));
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetNextLevel", "ETTreeWalker", [&] { walker.GetNextLevel(); }));

    // A node is asked for its children when it is returned, not before.
    List late;
    ETTreeWalker lateWalker(&late);
    // Appended after the walker was made but before the root is returned, so the leaf is found
    // only if the children are looked up at that moment.
    late.AppendNode(Shared(Leaf("appended")));
    EXPECT_EQ(&late, lateWalker.GetNext());
    ASSERT_TRUE(lateWalker.HasMore());
    EXPECT_EQ(1u, lateWalker.GetNextLevel());

    // A tree of one node.
    ETTreeWalker single(b);
    EXPECT_EQ(0u, single.GetNextLevel());
    EXPECT_EQ(b, single.GetNext());
    EXPECT_FALSE(single.HasMore());

    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETTreeWalker", [] { ETTreeWalker none(nullptr); }));
}

TEST(NodeModelTest, TheIteratorGivesTheChildrenAndRaisesPastTheLast)
{
    ProbeValue* left = Leaf("left");
    ProbeValue* right = Leaf("right");
    Pair pair(Shared(left), Shared(right));
    // The iterator refers to the pair's children, so the pair has to stay alive while it is in
    // use.
    ETNodeIterator children = pair.GetChildren();
    ASSERT_TRUE(children.HasMore());
    EXPECT_EQ(left, children.GetNext());
    // Two children give two successful calls. The third, below, raises where it might have
    // returned null.
    EXPECT_EQ(right, children.GetNext());
    EXPECT_FALSE(children.HasMore());
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetNext", "ETNodeIterator", [&] { children.GetNext(); }));
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETNodeIterator", [] { ETNodeIterator none(nullptr); }));
}

TEST(NodeModelTest, ValueNodesRaiseOnCastsToKindsTheyAreNot)
{
    ProbeValue value({TestCell::Null()});
    // A const view of the same node, needed to reach the const overloads, which are separate
    // functions and have to raise in the same way.
    const ProbeValue& constant = value;
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetAsParameter", "ETValueExpr", [&] { value.GetAsParameter(); }));
    EXPECT_TRUE(
        RaisesInternal("InvalidOperation", "GetAsParameter", "ETValueExpr", [&] { constant.GetAsParameter(); }));
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetAsColumnRef", "ETValueExpr", [&] { value.GetAsColumnRef(); }));
    EXPECT_TRUE(
        RaisesInternal("InvalidOperation", "GetAsColumnRef", "ETValueExpr", [&] { constant.GetAsColumnRef(); }));
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetAsNativeValueExpr", "ETValueExpr",
                               [&] { value.GetAsNativeValueExpr(); }));
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetAsNativeValueExpr", "ETValueExpr",
                               [&] { constant.GetAsNativeValueExpr(); }));

    // The base's other defaults.
    EXPECT_TRUE(value.IsValueExpr());
    EXPECT_FALSE(value.IsRelationalExpr());
    // The inherited default marks nothing and says so by returning false.
    EXPECT_FALSE(value.MarkCell());
    // Update and Reset have no result to compare, so the check is that they do not raise and, by
    // the count below, do not read the value.
    value.Update();
    value.Reset();
    EXPECT_EQ(0u, value.m_retrieveCalls);
}

TEST(NodeModelTest, ValueBasesPassOpeningOnLeftFirstAndAskTheRightOnlyWhenTheLeftIsOpen)
{
    std::vector<std::string> calls;
    ProbeValue* left = Leaf("left");
    ProbeValue* right = Leaf("right");
    // Both leaves write to one log, which makes the order between the two operands visible.
    left->m_calls = &calls;
    right->m_calls = &calls;
    Pair pair(Shared(left), Shared(right));

    EXPECT_FALSE(pair.IsOpen());
    EXPECT_EQ(1u, left->m_isOpenCalls);
    // The left operand is closed, which already settles the answer, so the right one is not asked.
    EXPECT_EQ(0u, right->m_isOpenCalls);

    pair.Open();
    EXPECT_TRUE(pair.IsOpen());
    // The first question put to the right operand: the left one is open now, so the answer depends
    // on it.
    EXPECT_EQ(1u, right->m_isOpenCalls);
    // Closes one operand behind the pair's back. The pair then counts as closed, which shows that
    // it asks its operands and keeps no state of its own.
    right->Close();
    EXPECT_FALSE(pair.IsOpen());
    pair.Close();
    // "right Close" appears twice, once from the direct call and once from the pair, which passes
    // Close on to both operands without checking which are still open.
    EXPECT_EQ((std::vector<std::string>{"left Open", "right Open", "right Close", "left Close", "right Close"}), calls);

    calls.clear();
    // Shares the left leaf with the pair. The leaf was closed above, so it can be opened again,
    // and the emptied log shows only the calls made through this parent.
    Single single{Shared(left)};
    single.Open();
    EXPECT_TRUE(single.IsOpen());
    single.Close();
    EXPECT_FALSE(single.IsOpen());
    EXPECT_EQ((std::vector<std::string>{"left Open", "left Close"}), calls);
}
