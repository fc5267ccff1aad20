// The condition base and the logical nodes: the kind answers and casts of
// every condition class, metadata ownership, copies of linked and optimized
// conditions, equivalence in operand order, TRUE as a leaf and operands freed
// when a node refuses its arguments.
#include "boolean_testing.h"

#include "SQLEngine/ETree/Boolean/ETBooleanTrue.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace AETreeTesting;

namespace {

using Condition = AutoPtr<AEBooleanExpr>;

// Records the visitor operation a node calls.
class RecordingVisitor : public AENodeVisitor
{
public:
// Each entry of the visitor list becomes an override that stores its own operation's name, so a
// visit to an AEAnd leaves "VisitAnd" in m_visited.
#define FERROW_RECORD_VISIT(Class, Operation) \
    void Operation(Class*) override           \
    {                                         \
        m_visited = #Operation;               \
    }
    // The list supplies the pairs of class and operation, so an operation added to it is recorded
    // here without another edit.
    AE_NODE_VISITOR_LIST(FERROW_RECORD_VISIT)
#undef FERROW_RECORD_VISIT

    std::string m_visited;
};

// A condition leaf that counts its destruction.
class DyingCondition : public AETerminalExprT<AEBooleanExpr>
{
public:
    // The counter is borrowed and written by the destructor, so it must outlive the node and its
    // clones.
    explicit DyingCondition(int* io_destroyed) : m_destroyed(io_destroyed) {}
    ~DyingCondition() override { ++*m_destroyed; }
    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    // A clone shares the counter, so its destruction adds to the same count as the source's.
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new DyingCondition(m_destroyed)); }
    // The kind is borrowed from AEBooleanTrue although this class does not derive from it, so the
    // node must not reach code that downcasts by kind.
    AENodeType GetNodeType() const override { return AE_NT_BX_BOOLEANTRUE; }
    tavro_wstring GetLogString() const override { return tavro_wstring("DyingCondition"); }

private:
    int* m_destroyed;
};

// Column metadata that counts its destruction.
class DyingColumnMetadata : public Tavro::DSI::DSIColumnMetadata
{
public:
    // Like the condition above, the metadata writes to a counter it does not own. Holding it in a
    // node that outlives the counter would write to dead memory.
    explicit DyingColumnMetadata(int* io_destroyed) : m_destroyed(io_destroyed) {}
    ~DyingColumnMetadata() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

// Makes a new leaf on every call, because a parent takes ownership of its operand and one node
// cannot stand under two parents.
Condition True()
{
    return Condition(new AEBooleanTrue());
}

// One cast in its mutable and const overloads. Both results are widened to const AENode*, so casts
// with different return types fit one table and compare directly with the node's address.
struct CastOperation
{
    // Serves three ends: the trace label, the key looked up in a case's own casts, and the first
    // parameter expected of a refusal.
    const char* m_name;
    std::function<const AENode*(AEBooleanExpr&)> m_cast;
    std::function<const AENode*(const AEBooleanExpr&)> m_constCast;
};

// clang-format off
#define FERROW_CAST(Operation)                                                                 \
    CastOperation{#Operation,                                                                  \
                  [](AEBooleanExpr& in_node) -> const AENode* { return in_node.Operation(); }, \
                  [](const AEBooleanExpr& in_node) -> const AENode* { return in_node.Operation(); }}
// clang-format on

const std::vector<CastOperation>& CastOperations()
{
    // Built on the first call and kept for the program's life, which is why a reference can be
    // returned. GetAsBooleanExpr is left out since it succeeds for every condition; the test
    // checks it apart.
    static const std::vector<CastOperation> casts = {
        FERROW_CAST(GetAsBinaryBooleanExpr),   FERROW_CAST(GetAsAnd),
        FERROW_CAST(GetAsBooleanTrue),         FERROW_CAST(GetAsComparison),
        FERROW_CAST(GetAsExistsPredicate),     FERROW_CAST(GetAsInPredicate),
        FERROW_CAST(GetAsLikePredicate),       FERROW_CAST(GetAsNot),
        FERROW_CAST(GetAsNullPredicate),       FERROW_CAST(GetAsOr),
        FERROW_CAST(GetAsQuantifiedComparison)};
    return casts;
}

class LogicalNodesTest : public PredicateTest
{
protected:
    Value X() { return Typed("x", SQL_INTEGER); }
    Value S() { return Typed("s", SQL_VARCHAR, -1, -1, 10); }
};

// Runs every class through every cast in the table. AEAnd, for example, answers two of the eleven
// casts with itself and must refuse the other nine, in both the mutable and the const overload.
TEST_F(LogicalNodesTest, EveryClassAnswersItsKindAndCastsOnlyToItsOwn)
{
    struct Case
    {
        // A maker instead of a node, so each condition is built in its own pass of the loop and
        // freed when the pass ends.
        std::function<Condition()> m_make;
        AENodeType m_type;
        std::string m_log;
        std::string m_visit;
        bool m_isPredicate;
        bool m_isBinary;
        // The names must match CastOperation::m_name exactly. A misspelt one would send the
        // class's own cast to the refusal branch and fail the test.
        std::set<std::string> m_ownCasts;
    };
    const std::vector<Case> cases = {
        {[] { return Condition(new AEAnd(True(), True())); },
         AE_NT_BX_AND,
         "AEAnd",
         "VisitAnd",
         false,
         true,
         {"GetAsAnd", "GetAsBinaryBooleanExpr"}},
        {[] { return Condition(new AEOr(True(), True())); },
         AE_NT_BX_OR,
         "AEOr",
         "VisitOr",
         false,
         true,
         {"GetAsOr", "GetAsBinaryBooleanExpr"}},
        {[] { return Condition(new AENot(True())); }, AE_NT_BX_NOT, "AENot", "VisitNot", false, false, {"GetAsNot"}},
        {[] { return True(); },
         AE_NT_BX_BOOLEANTRUE,
         "AEBooleanTrue",
         "VisitBooleanTrue",
         false,
         false,
         {"GetAsBooleanTrue"}},
        {[&] { return Condition(Compare(X(), SE_COMP_GE, X()).Detach()); },
         AE_NT_BX_COMPARISON,
         "AEComparison: GE",
         "VisitComparison",
         true,
         false,
         {"GetAsComparison"}},
        {[&] {
             return Condition(new AEQuantifiedComparison(m_context, SE_COMP_LT, SE_QUANT_ANY, List({X()}),
                                                         SubQuery({{SQL_INTEGER, "t", "c"}})));
         },
         AE_NT_BX_QUANTIFIEDCOMPARISON,
         "AEQuantifiedComparison: LT",
         "VisitQuantifiedComparison",
         true,
         false,
         {"GetAsQuantifiedComparison"}},
        {[] {
             return Condition(new AEExistsPredicate(SubQuery({{SQL_INTEGER, "t", "c"}})));
         },
         AE_NT_BX_EXISTS,
         "AEExistsPredicate",
         "VisitExistsPredicate",
         true,
         false,
         {"GetAsExistsPredicate"}},
        {[&] { return Condition(new AEInPredicate(m_context, List({X()}), AutoPtr<AENode>(List({X()}).Detach()))); },
         AE_NT_BX_IN,
         "AEInPredicate",
         "VisitInPredicate",
         true,
         false,
         {"GetAsInPredicate"}},
        {[&] { return Condition(new AELikePredicate(m_context, S(), S(), Value())); },
         AE_NT_BX_LIKE,
         "AELikePredicate",
         "VisitLikePredicate",
         true,
         false,
         {"GetAsLikePredicate"}},
        {[&] { return Condition(new AENullPredicate(List({X()}))); },
         AE_NT_BX_NULL,
         "AENullPredicate",
         "VisitNullPredicate",
         true,
         false,
         {"GetAsNullPredicate"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_log);
        Condition node = c.m_make();
        EXPECT_EQ(c.m_type, node->GetNodeType());
        EXPECT_EQ(c.m_log, node->GetLogString().GetAsUTF8());
        EXPECT_EQ(c.m_isPredicate, node->IsPredicate());
        EXPECT_EQ(c.m_isBinary, node->IsBinaryBooleanExpr());
        EXPECT_TRUE(node->IsBooleanExpr());
        // The cast to the common base must give back the same object for every class, not a copy
        // or a null.
        EXPECT_EQ(node.Get(), node->GetAsBooleanExpr());
        // A new visitor for each pass, so a node that calls nothing leaves an empty name instead
        // of the one recorded for the class before it.
        RecordingVisitor visitor;
        node->AcceptVisitor(visitor);
        EXPECT_EQ(c.m_visit, visitor.m_visited);

        for (const CastOperation& cast : CastOperations())
        {
            SCOPED_TRACE(cast.m_name);
            const AEBooleanExpr& constNode = *node;
            // AND and OR own two casts, the one to their class and the one to their binary base;
            // the other classes own one.
            if (c.m_ownCasts.count(cast.m_name))
            {
                EXPECT_EQ(node.Get(), cast.m_cast(*node));
                EXPECT_EQ(node.Get(), cast.m_constCast(constNode));
                continue;
            }
            // A refused cast raises its own name followed by the same class path for all
            // conditions. A null return would not satisfy the test.
            const std::vector<std::string> raised = {cast.m_name, "AETree/Boolean/AEBooleanExpr"};
            EXPECT_EQ(raised, RaisedParameters<SEInvalidOperationException>([&] { cast.m_cast(*node); }));
            EXPECT_EQ(raised, RaisedParameters<SEInvalidOperationException>([&] { cast.m_constCast(constNode); }));
        }
    }
}

TEST_F(LogicalNodesTest, ChildrenAndDependenciesOfTheLogicalNodes)
{
    AEBooleanTrue leaf;
    EXPECT_EQ(0u, leaf.GetChildCount());
    // An index at or past the child count throws instead of returning null, so a leaf refuses even
    // index 0.
    EXPECT_THROW(leaf.GetChild(0), SEInvalidArgumentException);
    std::vector<AENode*> none;
    // The vector is filled by appending, and a leaf has nothing to append.
    leaf.GetDirectDependencies(none);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(nullptr, leaf.GetMetadata());
    EXPECT_EQ(nullptr, leaf.GetColumnMetadata());

    // The constructor links both operands to the new node, which the parent checks below rely on.
    AEAnd both(True(), Condition(new AENot(True())));
    ASSERT_EQ(2u, both.GetChildCount());
    EXPECT_EQ(&both, both.GetLeftOperand()->GetParent());
    EXPECT_EQ(&both, both.GetRightOperand()->GetParent());
    EXPECT_THROW(both.GetChild(2), SEInvalidArgumentException);
    std::vector<AENode*> dependencies;
    both.GetDirectDependencies(dependencies);
    // Dependencies come left operand first, the same order the equivalence test depends on.
    EXPECT_EQ((std::vector<AENode*>{both.GetLeftOperand(), both.GetRightOperand()}), dependencies);
    EXPECT_EQ(nullptr, both.GetMetadata());
    EXPECT_EQ(nullptr, both.GetColumnMetadata());

    AENot negation(True());
    EXPECT_EQ(1u, negation.GetChildCount());
    EXPECT_THROW(negation.GetChild(1), SEInvalidArgumentException);

    // The optimizer exchanges a condition in place.
    Condition taken = both.TakeRightOperand();
    // The take hands ownership to the caller and leaves the operand's place free, so the NOT stays
    // alive in taken after its replacement is set.
    EXPECT_EQ(AE_NT_BX_NOT, taken->GetNodeType());
    // Setting an operand must also link it to its new parent; without that link a walk upwards
    // from it would stop short.
    both.SetRightOperand(True());
    EXPECT_EQ(AE_NT_BX_BOOLEANTRUE, both.GetRightOperand()->GetNodeType());
    EXPECT_EQ(&both, both.GetRightOperand()->GetParent());
}

// Separates what a copy carries over from what it drops. Operands, both kinds of metadata and the
// optimized flag are carried over, while the parent and the link to the executed expression are
// not.
TEST_F(LogicalNodesTest, ACopyOfALinkedOptimizedConditionOwnsItsMetadataAndIsUnlinked)
{
    // Declared before the conditions so that it outlives them: they hold its address without
    // owning it.
    Tavro::SQLEngine::ETBooleanTrue executed;
    AutoPtr<AEAnd> source(new AEAnd(True(), Condition(new AENot(True()))));
    // Detach gives up the test's ownership, and the node frees the metadata from here on.
    source->SetMetadata(MakeType(SQL_INTEGER).Detach());
    auto* columnMetadata = new Tavro::DSI::DSIColumnMetadata(Tavro::DSI::DSIColumnMetadata::GetDefaultCollation());
    columnMetadata->m_label = tavro_wstring("kept");
    source->SetColumnMetadata(columnMetadata);
    source->SetHasBeenOptimized(true);
    source->SetMaterializedExpr(&executed);
    EXPECT_EQ(&executed, source->GetMaterializedExpr());

    AutoPtr<AEAnd> copy = CloneNode(*source);
    // The link belongs to one plan node, so a copy starts without it even though it keeps the
    // optimized flag.
    EXPECT_EQ(nullptr, copy->GetMaterializedExpr());
    EXPECT_TRUE(copy->HasBeenOptimized());
    EXPECT_EQ(nullptr, copy->GetParent());
    EXPECT_NE(source->GetLeftOperand(), copy->GetLeftOperand());
    EXPECT_EQ(copy.Get(), copy->GetLeftOperand()->GetParent());
    // The copy is equivalent although its link differs from the source's, so the link plays no
    // part in equivalence.
    EXPECT_TRUE(copy->IsEquivalent(source.Get()));
    EXPECT_NE(source->GetMetadata(), copy->GetMetadata());
    EXPECT_NE(source->GetColumnMetadata(), copy->GetColumnMetadata());

    // Assigning an empty pointer destroys the source. The reads that follow would touch freed
    // memory if the copy merely shared the source's metadata.
    source = AutoPtr<AEAnd>();
    EXPECT_EQ(SQL_INTEGER, copy->GetMetadata()->GetSqlType());
    EXPECT_EQ("kept", copy->GetColumnMetadata()->m_label.GetAsUTF8());

    // A null link is refused and the link held stays.
    copy->SetMaterializedExpr(&executed);
    // Null cannot be used to unlink a condition. The check comes before the assignment, so the
    // earlier link survives the exception.
    EXPECT_THROW(copy->SetMaterializedExpr(nullptr), SEInvalidArgumentException);
    EXPECT_EQ(&executed, copy->GetMaterializedExpr());

    // A fresh condition is neither optimized nor linked.
    AEOr fresh(True(), True());
    EXPECT_FALSE(fresh.HasBeenOptimized());
    EXPECT_EQ(nullptr, fresh.GetMaterializedExpr());
}

// Follows the counter through the setter: setting the same pointer again leaves 0, a different one
// gives 1, and null gives 2.
TEST_F(LogicalNodesTest, SettingTheHeldMetadataKeepsItAndNullDeletesIt)
{
    int destroyed = 0;
    AEBooleanTrue node;
    auto* first = new DyingColumnMetadata(&destroyed);
    node.SetColumnMetadata(first);
    // The setter has to notice that it already holds this pointer. Deleting first and storing
    // afterwards would leave the node with a dangling address.
    node.SetColumnMetadata(first);
    EXPECT_EQ(0, destroyed);
    EXPECT_EQ(first, node.GetColumnMetadata());
    node.SetColumnMetadata(new DyingColumnMetadata(&destroyed));
    EXPECT_EQ(1, destroyed);
    node.SetColumnMetadata(nullptr);
    EXPECT_EQ(2, destroyed);
    EXPECT_EQ(nullptr, node.GetColumnMetadata());

    // The type metadata follows the same rule. It has no counter, so reading its SQL type after
    // the second set shows it is still alive.
    Tavro::Support::SqlTypeMetadata* type = MakeType(SQL_DOUBLE).Detach();
    node.SetMetadata(type);
    node.SetMetadata(type);
    ASSERT_EQ(type, node.GetMetadata());
    EXPECT_EQ(SQL_DOUBLE, node.GetMetadata()->GetSqlType());
    node.SetMetadata(nullptr);
    EXPECT_EQ(nullptr, node.GetMetadata());
}

TEST_F(LogicalNodesTest, EquivalenceKeepsTheOperandsOrder)
{
    // The operands come from makers because each parent consumes its own. Here a is x = 1 and b is
    // NOT TRUE.
    auto a = [&] { return Condition(Compare(X(), SE_COMP_EQ, Literal(PS_LT_UNSIGNED_INT, "1")).Detach()); };
    auto b = [] { return Condition(new AENot(True())); };
    AEAnd ab(a(), b());
    AEAnd ba(b(), a());
    AEOr abOr(a(), b());
    // Equivalence compares structure, not logic: a AND b differs from b AND a although both have
    // the same truth value.
    EXPECT_FALSE(ab.IsEquivalent(&ba));
    // The same operands in the same order still differ when the nodes are of different kinds.
    EXPECT_FALSE(ab.IsEquivalent(&abOr));
    EXPECT_TRUE(ab.IsEquivalent(CloneNode(ab).Get()));

    AENot notA(a());
    EXPECT_TRUE(notA.IsEquivalent(CloneNode(notA).Get()));
    AENot notB(b());
    // Both are NOT nodes, so the difference must come from comparing their operands, x = 1 against
    // NOT TRUE.
    EXPECT_FALSE(notA.IsEquivalent(&notB));
    EXPECT_TRUE(AEBooleanTrue().IsEquivalent(True().Get()));
}

TEST_F(LogicalNodesTest, ANullOperandFreesTheOther)
{
    int destroyed = 0;
    // Ownership has passed to the constructor by the time it refuses the null, so the good operand
    // must be freed while the exception unwinds. A leak would leave the count at 0.
    EXPECT_THROW(AEAnd(Condition(new DyingCondition(&destroyed)), Condition()), SEInvalidArgumentException);
    EXPECT_EQ(1, destroyed);
    // The null now comes first, so the right operand must be freed although the left one is
    // already enough to refuse.
    EXPECT_THROW(AEOr(Condition(), Condition(new DyingCondition(&destroyed))), SEInvalidArgumentException);
    EXPECT_EQ(2, destroyed);
    // The braces matter: AENot(Condition()) as a statement would be parsed as the declaration of a
    // function, and nothing would be constructed.
    EXPECT_THROW(AENot{Condition()}, SEInvalidArgumentException);
    {
        // The block ends the node's life before the count is read. Its two operands bring the
        // count from 2 to 4, which shows that each is freed once.
        AEAnd kept(Condition(new DyingCondition(&destroyed)), Condition(new DyingCondition(&destroyed)));
    }
    EXPECT_EQ(4, destroyed);
}

} // namespace
