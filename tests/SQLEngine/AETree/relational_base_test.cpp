// The relational base, projection and selection: kind answers and downcasts,
// flags, links and origins of copies, the column-reference registry, the
// cache flag and execution links through relational children, columns,
// children and the exchange of a selection's condition.
#include "../AEBuilder/named_relation_testing.h"
#include "engine_testing.h"
#include "result_metadata_testing.h"

#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AETree/AETopNSort.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AEDistinct.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AETableConstructor.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

using namespace AETreeTesting;
using AEBuilderTesting::TestETRelation;
using AEBuilderTesting::TestTable;

namespace {

using Relation = AutoPtr<AERelationalExpr>;

// Builds a relation of in_count integer columns named c0, c1 and so on, all of table "t". Tests
// compare widths and column addresses, so the names only have to differ. The caller owns the
// result.
Relation Columns(size_t in_count)
{
    std::vector<ColumnSpec> specs;
    for (size_t i = 0; i < in_count; ++i)
    {
        specs.push_back({SQL_INTEGER, "t", "c" + std::to_string(i)});
    }
    return Relation(new ColumnsRelation(specs));
}

// Values(0) gives an empty list, not a null one. The two are separate cases for the constructors
// under test, so a test that needs null passes an empty AutoPtr itself.
AutoPtr<AEValueList> Values(size_t in_count)
{
    AutoPtr<AEValueList> list(new AEValueList());
    for (size_t i = 0; i < in_count; ++i)
    {
        list->AddNode(Typed("v" + std::to_string(i), SQL_INTEGER));
    }
    return list;
}

// Turns column numbers into sort specifications in the order given, each with true as its second
// member. The numbers count from zero: for a three-column operand 0 to 2 are valid. An empty
// initializer gives an empty vector, not a null pointer.
AutoPtr<std::vector<SESortSpec>> Keys(std::initializer_list<uint16_t> in_columns)
{
    AutoPtr<std::vector<SESortSpec>> keys(new std::vector<SESortSpec>());
    for (uint16_t column : in_columns)
    {
        keys->emplace_back(column, true);
    }
    return keys;
}

// Returns a shared pointer so that a test can keep its own handle on the value after a node has
// taken one, and can check its parent or address later.
SharedPtr<AEValueExpr> Number(const char* in_text)
{
    return SharedPtr<AEValueExpr>(new AELiteral(PS_LT_UNSIGNED_INT, tavro_wstring(in_text), false, true));
}

AutoPtr<AEBooleanExpr> True()
{
    return AutoPtr<AEBooleanExpr>(new AEBooleanTrue());
}

// One downcast operation in both its overloads, with its name. FERROW_DOWNCAST makes an entry for
// each operation in the class list, and the name is the operation's own spelling, so it can be
// matched against the raised error's parameters.
struct Downcast
{
    const char* m_name;
    // Some kinds are declared only: the cast is compared by address.
    std::function<const void*(AERelationalExpr&)> m_cast;
    // A member of its own because the constness of the argument picks the overload. A single
    // function object would leave one of the two overloads untested.
    std::function<const void*(const AERelationalExpr&)> m_constCast;
};

// clang-format off
#define FERROW_DOWNCAST(Class, Operation)                                                         \
    Downcast{#Operation,                                                                          \
             [](AERelationalExpr& in_node) -> const void* { return in_node.Operation(); },        \
             [](const AERelationalExpr& in_node) -> const void* { return in_node.Operation(); }},
// clang-format on

class RelationalBaseTest : public FerrowTest::EngineTest
{
protected:
    // The scope is created from the engine, so the engine and its context have to exist first.
    void SetUp() override
    {
        m_engine = Engine();
        m_engine->CreateContext();
        m_scope = AEQueryScope::CreateQueryScope(*m_engine);
    }

    // Describes a column of in_relation as resolved in the fixture's scope. An AEColumn built from
    // it registers itself with that relation, which the registry and execution link tests depend
    // on.
    AEColumnInfo Info(AENamedRelationalExpr* in_relation, uint16_t in_column)
    {
        AEColumnInfo info(in_relation, in_column);
        info.SetQueryScopeResolved(m_scope.Get());
        return info;
    }

    // The references the scope has.
    size_t ScopeReferences()
    {
        // The count is read through Release, which returns what is left after its own drop. With
        // two holders, Retain makes it three and Release returns two, so the probe leaves the
        // count as it was.
        m_scope->Retain();
        return m_scope->Release();
    }

    // Both lists are handed on as they are, so a test can pass null for either. The ordinal map is
    // fixed at 0 to 2, the value that the test of the lists compares with. The aggregation takes a
    // scope reference of its own, besides the one m_scope holds.
    AutoPtr<AEAggregate> Aggregate(AutoPtr<AEValueList> in_grouping, AutoPtr<AEValueList> in_entries,
                                   size_t in_operandColumns = 3)
    {
        return AutoPtr<AEAggregate>(new AEAggregate(Columns(in_operandColumns), std::move(in_grouping), {{0, 2}},
                                                    std::move(in_entries), m_scope.Get()));
    }

    // Declared before m_scope on purpose: members are destroyed in reverse order, so the fixture
    // gives up its scope reference while the engine still exists.
    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
    SharedPtr<AEQueryScope> m_scope;
};

// Makes one node of each kind and tries every downcast on it through both overloads. A kind's own
// casts must return the node, and all others must raise an error that names the operation.
TEST_F(RelationalBaseTest, EveryClassAnswersOnlyItsOwnDowncasts)
{
    static const std::vector<Downcast> downcasts = {AE_RELATIONAL_EXPR_DOWNCASTS(FERROW_DOWNCAST)};
    // A change in the number of relational kinds stops the test here, so that the cases and their
    // sets of own casts are looked at again. The assertion ends the test instead of going on with
    // an unexpected table.
    ASSERT_EQ(22u, downcasts.size());
    struct Case
    {
        const char* m_name;
        // A factory and not a node, because each case owns its relation and gets a fresh one when
        // its turn comes.
        std::function<Relation()> m_make;
        bool m_isUnary;
        bool m_isNamed;
        // Matched by text against the operation names the macro produces. A cast missing from the
        // set is expected to raise, so a new own cast must be added here.
        std::set<std::string> m_ownCasts;
        std::string m_log;
        // The type alone does not tell a named relation from a plain one: both the "named" and the
        // "plain" case answer AE_NT_RX_TABLE, and only IsNamed and the casts separate them.
        AENodeType m_type;
    };
    const std::vector<Case> cases = {
        {"project",
         [] { return Relation(new AEProject(Columns(2), Values(1))); },
         true,
         false,
         {"GetAsProject", "GetAsUnaryRelationalExpr"},
         "AEProject",
         AE_NT_RX_PROJECT},
        {"select",
         [] { return Relation(new AESelect(Columns(2), True())); },
         true,
         false,
         {"GetAsSelect", "GetAsUnaryRelationalExpr"},
         "AESelect",
         AE_NT_RX_SELECT},
        {"named",
         [] { return Relation(new TestTable("T", {"a"})); },
         false,
         true,
         {"GetAsNamedRelationalExpr"},
         "TestTable T",
         AE_NT_RX_TABLE},
        {"plain", [] { return Columns(1); }, false, false, {}, "ColumnsRelation", AE_NT_RX_TABLE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        Relation node = c.m_make();
        EXPECT_EQ(c.m_type, node->GetNodeType());
        EXPECT_EQ(c.m_log, node->GetLogString().GetAsUTF8());
        EXPECT_EQ(c.m_isUnary, node->IsUnaryRelationalExpr());
        EXPECT_EQ(c.m_isNamed, node->IsNamed());
        EXPECT_FALSE(node->IsBinaryRelationalExpr());
        EXPECT_FALSE(node->CanUseCache());
        EXPECT_FALSE(node->IsOuterJoinExpr());
        // A new node has no execution link, no origin, no registered columns and no indexes. Links
        // and origins come only later, through the setter or through a copy.
        EXPECT_EQ(nullptr, node->GetMaterializedExpr());
        EXPECT_EQ(nullptr, node->GetOrigin());
        EXPECT_TRUE(node->GetReferencedColumns().empty());
        EXPECT_EQ(0u, node->GetIndexes().GetIndexCount());
        for (const Downcast& cast : downcasts)
        {
            SCOPED_TRACE(cast.m_name);
            // The constant reference makes the second function object callable with the overload
            // it is meant for.
            const AERelationalExpr& constNode = *node;
            if (c.m_ownCasts.count(cast.m_name))
            {
                // Compared as untyped addresses, since some target classes are only declared here.
                // This holds as long as the relational base sits at the start of the derived
                // object, so that the cast does not shift the pointer.
                EXPECT_EQ(static_cast<const void*>(node.Get()), cast.m_cast(*node));
                EXPECT_EQ(static_cast<const void*>(node.Get()), cast.m_constCast(constNode));
                continue;
            }
            // The second parameter names the base class's source, which shows that the refusal
            // comes from the base's default and not from the class of the node.
            const std::vector<std::string> raised = {cast.m_name, "AETree/Relational/AERelationalExpr"};
            EXPECT_EQ(raised, RaisedParameters<SEInvalidOperationException>([&] { cast.m_cast(*node); }));
            EXPECT_EQ(raised, RaisedParameters<SEInvalidOperationException>([&] { cast.m_constCast(constNode); }));
        }
    }
}

// The flag travels from the projection to the selection to the table. The relation under the
// EXISTS predicate hangs below a condition, which is not a relational child, so it keeps its own
// flag.
TEST_F(RelationalBaseTest, TheCacheFlagReachesRelationalChildrenOnly)
{
    // The bare pointers stay valid after ownership moves into the tree, because the projection on
    // the stack owns everything below it until the test ends.
    auto* table = new ColumnsRelation({{SQL_INTEGER, "t", "a"}});
    auto* inner = new ColumnsRelation({{SQL_INTEGER, "u", "b"}});
    AutoPtr<AEBooleanExpr> exists(new AEExistsPredicate(Relation(inner)));
    AEProject project(Relation(new AESelect(Relation(table), std::move(exists))), Values(1));
    project.SetCanUseCache(true);
    EXPECT_TRUE(project.CanUseCache());
    EXPECT_TRUE(project.GetOperand()->CanUseCache());
    EXPECT_TRUE(table->CanUseCache());
    EXPECT_FALSE(inner->CanUseCache());
    // Clearing takes the same path as setting, so the table's flag is reset as well.
    project.SetCanUseCache(false);
    EXPECT_FALSE(table->CanUseCache());
}

// Separates what a copy takes over (outer join flag, cache flag) from what it starts without
// (execution link, registered columns), and checks that its origin is the node it was made from.
TEST_F(RelationalBaseTest, ACopyKeepsTheFlagsPointsToItsOriginAndStartsUnlinked)
{
    TestTable* table = new TestTable("T", {"a"});
    AESelect source(Relation(table), True());
    // Creating the reference registers it with the table. The source's count of one against the
    // copy's empty registry shows that registrations are not copied.
    AEColumn reference(Info(table, 0));
    // Only its address matters here, as the target of the execution link, so any node type will
    // do.
    TestETRelation executed(static_cast<Tavro::SQLEngine::ETNodeType>(0), {});
    source.SetIsOuterJoinExpr(true);
    source.SetCanUseCache(true);
    // Set before the copy is made. Otherwise a null link in the copy would prove nothing.
    source.SetMaterializedExpr(&executed);
    EXPECT_EQ(&executed, source.GetMaterializedExpr());

    AutoPtr<AESelect> copy = CloneNode(source);
    EXPECT_TRUE(copy->IsOuterJoinExpr());
    EXPECT_TRUE(copy->CanUseCache());
    EXPECT_EQ(nullptr, copy->GetMaterializedExpr());
    EXPECT_EQ(&source, copy->GetOrigin());
    // Origins are set node by node: the copied operand points to the original table, not to the
    // copied selection's source.
    EXPECT_EQ(table, copy->GetOperand()->GetOrigin());
    EXPECT_EQ(1u, table->GetReferencedColumnCount());
    EXPECT_TRUE(copy->GetOperand()->GetReferencedColumns().empty());
    EXPECT_NE(source.GetSelectCond(), copy->GetSelectCond());
    // The condition is cloned too, and its parent must be the copy. A parent left at the source
    // would lead a walk upwards into the wrong tree.
    EXPECT_EQ(copy.Get(), copy->GetSelectCond()->GetParent());
}

TEST_F(RelationalBaseTest, TheRegistryKeepsRegistrationOrder)
{
    // Declared before its columns, so it is destroyed after them and the references never outlive
    // the relation they point to.
    TestTable table("T", {"a"});
    AEColumn first(Info(&table, 0));
    AEColumn second(Info(&table, 0));
    AEColumn third(Info(&table, 0));
    // No explicit registration was made: constructing the three columns was enough, and the
    // registry lists them in order of construction.
    ASSERT_EQ((std::vector<AEColumn*>{&first, &second, &third}), table.GetReferencedColumns());
    TestTable other("U", {"a"});
    AEColumn elsewhere(Info(&other, 0));
    // Removing a column that is registered elsewhere is neither an error nor a change: the count
    // stays at three.
    table.RemoveReferencedColumn(&elsewhere);
    EXPECT_EQ(3u, table.GetReferencedColumnCount());
    table.RemoveReferencedColumn(&second);
    // Taking out the middle entry closes the gap without reordering the others.
    EXPECT_EQ((std::vector<AEColumn*>{&first, &third}), table.GetReferencedColumns());
    // The column removed is registered again at the end.
    table.AddReferencedColumn(&second);
    EXPECT_EQ((std::vector<AEColumn*>{&first, &third, &second}), table.GetReferencedColumns());
}

// The update goes down to the table and sets the link on the columns registered there. As with the
// cache flag, the relation inside EXISTS is not reached, so its column keeps a null link.
TEST_F(RelationalBaseTest, ExecutionLinksReachTheColumnsOfRelationalChildren)
{
    TestTable* table = new TestTable("T", {"a"});
    TestTable* inner = new TestTable("U", {"b"});
    // Neither reference is part of the tree. The update can find them only through the registry of
    // the relation they name.
    AEColumn outerReference(Info(table, 0));
    AEColumn innerReference(Info(inner, 0));
    AEProject project(
        Relation(new AESelect(Relation(table), AutoPtr<AEBooleanExpr>(new AEExistsPredicate(Relation(inner))))),
        Values(1));
    TestETRelation executed(static_cast<Tavro::SQLEngine::ETNodeType>(0), {});
    project.UpdateReferencedColumns(&executed);
    EXPECT_EQ(&executed, outerReference.GetMaterializedRelationalExpr());
    EXPECT_EQ(nullptr, innerReference.GetMaterializedRelationalExpr());
}

// The projection and the selection hand the column number down as it is, without mapping or
// checking it. Number 3 reaches the table although the projection has one column and the table
// two.
TEST_F(RelationalBaseTest, DataNeededPassesThroughWithTheSameColumnNumber)
{
    auto* table = new ColumnsRelation({{SQL_INTEGER, "t", "a"}, {SQL_INTEGER, "t", "b"}});
    AEProject project(Relation(new AESelect(Relation(table), True())), Values(1));
    project.SetDataNeeded(3, true);
    project.SetDataNeeded(1, false);
    EXPECT_EQ((std::vector<std::string>{"3:needed", "1:unneeded"}), table->GetDataNeededCalls());

    AESelect select(Columns(1), True());
    // Without an operand there is nothing to pass the call on to, and the selection raises an
    // error instead of ignoring it.
    Relation operand = select.TakeOperand();
    EXPECT_TRUE(FerrowTest::RaisesA<AEInvalidAetException>([&] { select.SetDataNeeded(0, true); }));
    select.SetOperand(std::move(operand));
}

// Five operand columns against a list of two show that the width comes from the list alone. Valid
// column numbers are 0 and 1, so 2 is the first refused.
TEST_F(RelationalBaseTest, AProjectionHasItsListsColumnsOnly)
{
    AEProject project(Columns(5), Values(2));
    ASSERT_EQ(2u, project.GetColumnCount());
    EXPECT_EQ(project.GetProjectionList()->GetChild(1), project.GetColumn(1));
    EXPECT_THROW(project.GetColumn(2), SEInvalidArgumentException);
    ASSERT_EQ(2u, project.GetChildCount());
    EXPECT_EQ(project.GetOperand(), project.GetChild(0));
    EXPECT_EQ(project.GetProjectionList(), project.GetChild(1));
    EXPECT_EQ(&project, project.GetProjectionList()->GetParent());
    EXPECT_THROW(project.GetChild(2), SEInvalidArgumentException);
    std::vector<AENode*> dependencies;
    project.GetDirectDependencies(dependencies);
    // A projection depends directly on its list and does not report its operand, although both are
    // children. A selection does the reverse and reports only its operand.
    EXPECT_EQ(std::vector<AENode*>{project.GetProjectionList()}, dependencies);

    AutoPtr<AEProject> copy = CloneNode(project);
    EXPECT_NE(project.GetProjectionList(), copy->GetProjectionList());
    EXPECT_EQ(copy.Get(), copy->GetProjectionList()->GetParent());
    EXPECT_EQ(2u, copy->GetColumnCount());

    // An empty list is a valid projection of width zero, on which every column number is out of
    // range. A null list or a null operand is refused at construction.
    AEProject empty(Columns(1), Values(0));
    EXPECT_EQ(0u, empty.GetColumnCount());
    EXPECT_THROW(empty.GetColumn(0), SEInvalidArgumentException);
    EXPECT_THROW(AEProject(Columns(1), AutoPtr<AEValueList>()), SEInvalidArgumentException);
    EXPECT_THROW(AEProject(Relation(), Values(1)), SEInvalidArgumentException);
}

// The limit is the largest 16-bit unsigned value. With 65536 entries a 16-bit column count would
// wrap to zero, so the constructor raises an error that carries the limit.
TEST_F(RelationalBaseTest, AProjectionWiderThanAColumnCountIsRefused)
{
    EXPECT_EQ(std::vector<std::string>({"MaxColumnsInSelectExceeded", "65535"}),
              RaisedSqlError([] { AEProject(Columns(1), Values(65536)); }));
    // The limit itself is still accepted, which pins the check to "more than" and not "at least".
    AEProject widest(Columns(1), Values(65535));
    EXPECT_EQ(65535u, widest.GetColumnCount());
}

// Follows the condition through its states: in place, taken, set again and replaced. Setting needs
// an empty place, while taking and replacing need a filled one, and a refused call leaves the
// state as it was.
TEST_F(RelationalBaseTest, ASelectionHasItsOperandsColumnsAndExchangesItsCondition)
{
    Relation operand = Columns(3);
    AERelationalExpr* columns = operand.Get();
    AESelect select(std::move(operand), True());
    ASSERT_EQ(3u, select.GetColumnCount());
    // The same column object as the operand's, not a copy: the selection passes the request
    // through.
    EXPECT_EQ(columns->GetColumn(2), select.GetColumn(2));
    EXPECT_EQ(&select, select.GetSelectCond()->GetParent());
    EXPECT_EQ(select.GetSelectCond(), select.GetChild(1));
    std::vector<AENode*> dependencies;
    select.GetDirectDependencies(dependencies);
    EXPECT_EQ(std::vector<AENode*>{columns}, dependencies);

    AutoPtr<AEBooleanExpr> taken = select.TakeSelectCond();
    EXPECT_EQ(nullptr, select.GetSelectCond());
    // The condition's place remains a child when it is empty, so child 1 is null and not out of
    // range. Code that visits the children of a selection in this state must expect null.
    EXPECT_EQ(nullptr, select.GetChild(1));
    EXPECT_EQ((std::vector<std::string>{"TakeSelectCond", "AETree/Relational/AESelect"}),
              RaisedParameters<SEInvalidOperationException>([&] { select.TakeSelectCond(); }));
    EXPECT_THROW(select.SetSelectCond(AutoPtr<AEBooleanExpr>()), SEInvalidArgumentException);
    select.SetSelectCond(std::move(taken));
    AEBooleanExpr* installed = select.GetSelectCond();
    EXPECT_EQ((std::vector<std::string>{"SetSelectCond", "AETree/Relational/AESelect"}),
              RaisedParameters<SEInvalidOperationException>([&] { select.SetSelectCond(True()); }));
    // The refused set has not touched the condition already in place.
    EXPECT_EQ(installed, select.GetSelectCond());
    // The null test comes first.
    EXPECT_THROW(select.SetSelectCond(AutoPtr<AEBooleanExpr>()), SEInvalidArgumentException);

    // A replace is both in one step and hands back the former condition.
    AutoPtr<AEBooleanExpr> replacement = True();
    AEBooleanExpr* replacementNode = replacement.Get();
    AutoPtr<AEBooleanExpr> former = select.ReplaceSelectCond(std::move(replacement));
    EXPECT_EQ(installed, former.Get());
    EXPECT_EQ(replacementNode, select.GetSelectCond());
    // The replacement gets the selection as its parent, just as a condition given to the
    // constructor does.
    EXPECT_EQ(&select, replacementNode->GetParent());
    EXPECT_THROW(select.ReplaceSelectCond(AutoPtr<AEBooleanExpr>()), SEInvalidArgumentException);
    EXPECT_EQ(replacementNode, select.GetSelectCond());
    taken = select.TakeSelectCond();
    EXPECT_EQ((std::vector<std::string>{"ReplaceSelectCond", "AETree/Relational/AESelect"}),
              RaisedParameters<SEInvalidOperationException>([&] { select.ReplaceSelectCond(True()); }));
    // The refused replace did not install its argument: the place is still empty, and the next
    // line fills it with a set.
    EXPECT_EQ(nullptr, select.GetSelectCond());
    select.SetSelectCond(std::move(taken));

    Relation out = select.TakeOperand();
    // Columns are looked up in the operand at each call, so both questions raise an error while it
    // is out.
    EXPECT_TRUE(FerrowTest::RaisesA<AEInvalidAetException>([&] { select.GetColumnCount(); }));
    EXPECT_TRUE(FerrowTest::RaisesA<AEInvalidAetException>([&] { select.GetColumn(0); }));
    select.SetOperand(std::move(out));
    EXPECT_THROW(AESelect(Columns(1), AutoPtr<AEBooleanExpr>()), SEInvalidArgumentException);
    EXPECT_THROW(select.GetChild(2), SEInvalidArgumentException);
}

// Distinct adds no columns and has its operand as the only child. Width and columns are the
// operand's own, and fail in the same way as a selection's when the operand is taken.
TEST_F(RelationalBaseTest, DistinctHasItsOperandsColumns)
{
    Relation operand = Columns(3);
    AERelationalExpr* columns = operand.Get();
    AEDistinct distinct(std::move(operand));
    ASSERT_EQ(3u, distinct.GetColumnCount());
    EXPECT_EQ(columns->GetColumn(1), distinct.GetColumn(1));
    EXPECT_EQ(1u, distinct.GetChildCount());
    AutoPtr<AEDistinct> copy = CloneNode(distinct);
    EXPECT_EQ(3u, copy->GetColumnCount());
    EXPECT_NE(columns, copy->GetOperand());
    EXPECT_EQ(&distinct, copy->GetOrigin());

    Relation out = distinct.TakeOperand();
    EXPECT_TRUE(FerrowTest::RaisesA<AEInvalidAetException>([&] { distinct.GetColumnCount(); }));
    EXPECT_TRUE(FerrowTest::RaisesA<AEInvalidAetException>([&] { distinct.GetColumn(0); }));
    distinct.SetOperand(std::move(out));
    // The braces matter: with parentheses the statement would be read as the declaration of a
    // function named Relation, and no constructor would run.
    EXPECT_THROW(AEDistinct{Relation()}, SEInvalidArgumentException);
}

// The last constructor argument limits how many operand columns the sort exposes. Keys are checked
// against the full operand, so a sort can order by a column it does not show.
TEST_F(RelationalBaseTest, ASortExposesItsRestrictedColumnsAndChecksItsKeys)
{
    // The operand has columns 0 to 2 and the restriction shows 0 and 1. Key 2 is hidden but
    // accepted, while asking for column 2 is refused.
    AESort restricted(Relation(new AEProject(Columns(1), Values(3))), Keys({2, 0}), 2);
    EXPECT_EQ(2u, restricted.GetColumnCount());
    EXPECT_EQ(restricted.GetOperand()->GetColumn(1), restricted.GetColumn(1));
    EXPECT_THROW(restricted.GetColumn(2), SEInvalidArgumentException);
    EXPECT_EQ((std::vector<SESortSpec>{{2, true}, {0, true}}), restricted.GetSortSpecs());
    EXPECT_EQ(&restricted, restricted.GetAsSort());
    EXPECT_EQ("GetAsTopNSort",
              RaisedParameters<SEInvalidOperationException>([&] { restricted.GetAsTopNSort(); }).front());

    // A restriction of zero means none, so all three columns are shown. An empty key list is
    // accepted as well.
    AESort whole(Columns(3), Keys({}), 0);
    EXPECT_EQ(3u, whole.GetColumnCount());
    EXPECT_TRUE(whole.GetSortSpecs().empty());
    // Key 3 is one past the last of three columns and fails with and without a restriction. The
    // valid key 0 in front of it shows that later keys are checked too.
    for (uint16_t restriction : {0, 2})
    {
        EXPECT_EQ(std::vector<std::string>{"OrderByPositionNumberOutOfRange"}, RaisedSqlError([&] {
                      AESort(Columns(3), Keys({0, 3}), restriction);
                  }));
    }

    Relation operand = whole.TakeOperand();
    EXPECT_TRUE(FerrowTest::RaisesA<AEInvalidAetException>([&] { whole.GetColumnCount(); }));
    EXPECT_TRUE(FerrowTest::RaisesA<AEInvalidAetException>([&] { whole.GetColumn(0); }));
    whole.SetOperand(std::move(operand));

    AutoPtr<AESort> copy = CloneNode(restricted);
    EXPECT_EQ(restricted.GetSortSpecs(), copy->GetSortSpecs());
    // Equal content at a different address: the copy has its own list of keys.
    EXPECT_NE(&restricted.GetSortSpecs(), &copy->GetSortSpecs());
    EXPECT_EQ(2u, copy->GetRestrictedColumnCount());

    auto* table = new ColumnsRelation({{SQL_INTEGER, "t", "a"}});
    AESort sorted(Relation(table), Keys({0}), 0);
    sorted.SetDataNeeded(3, true);
    EXPECT_EQ(std::vector<std::string>{"3:needed"}, table->GetDataNeededCalls());
}

// Here the row limits are real children, after the operand: the top value at 1 and the skip value,
// if there is one, at 2. The child count is therefore two or three.
TEST_F(RelationalBaseTest, ATopNSortHoldsItsValuesAsChildren)
{
    SharedPtr<AEValueExpr> ten = Number("10");
    AETopNSort percent(Columns(2), ten, true, Keys({1}), 0);
    EXPECT_TRUE(percent.IsPercent());
    EXPECT_EQ(nullptr, percent.GetSkipValueExpr());
    ASSERT_EQ(2u, percent.GetChildCount());
    EXPECT_EQ(ten.Get(), percent.GetChild(1));
    // The node makes itself the parent of a value that the test still holds through its own shared
    // pointer.
    EXPECT_EQ(&percent, ten->GetParent());
    EXPECT_THROW(percent.GetChild(2), SEInvalidArgumentException);
    EXPECT_EQ(&percent, percent.GetAsTopNSort());
    EXPECT_EQ(static_cast<AESort*>(&percent), percent.GetAsSort());
    EXPECT_EQ("AETopNSort", percent.GetLogString().GetAsUTF8());
    EXPECT_EQ(AE_NT_TOPNSORT, percent.GetNodeType());

    SharedPtr<AEValueExpr> five = Number("5");
    SharedPtr<AEValueExpr> top = Number("10");
    // The constructor takes the skip value before the top value, but the children are in the
    // opposite order: 10 is child 1 and 5 is child 2.
    AutoPtr<AETopNSort> limit(new AETopNSort(Columns(2), five, top, Keys({0}), 0));
    EXPECT_FALSE(limit->IsPercent());
    ASSERT_EQ(3u, limit->GetChildCount());
    EXPECT_EQ(limit->GetOperand(), limit->GetChild(0));
    EXPECT_EQ(top.Get(), limit->GetChild(1));
    EXPECT_EQ(five.Get(), limit->GetChild(2));
    EXPECT_EQ(top.Get(), limit->GetTopValueExprSharedPtr().Get());
    EXPECT_THROW(limit->GetChild(3), SEInvalidArgumentException);
    std::vector<AENode*> dependencies;
    limit->GetDirectDependencies(dependencies);
    // The top and skip values are children but not direct dependencies. Only the operand is.
    EXPECT_EQ(std::vector<AENode*>{limit->GetOperand()}, dependencies);

    AutoPtr<AETopNSort> copy = CloneNode(*limit);
    EXPECT_NE(five.Get(), copy->GetSkipValueExpr());
    EXPECT_NE(top.Get(), copy->GetTopValueExpr());
    EXPECT_EQ(copy.Get(), copy->GetSkipValueExpr()->GetParent());
    EXPECT_EQ(copy.Get(), copy->GetTopValueExpr()->GetParent());
    EXPECT_EQ(limit->GetSortSpecs(), copy->GetSortSpecs());
    // The values outlive the node in their other holders, detached from it.
    limit = AutoPtr<AETopNSort>();
    EXPECT_EQ(nullptr, five->GetParent());
    EXPECT_EQ(nullptr, top->GetParent());
    // Read after the source is gone, so the copy's value has to be a clone and not a shared
    // reference.
    EXPECT_EQ("5", copy->GetSkipValueExpr()->GetAsLiteral()->GetLiteralValue().GetAsUTF8());

    // A single-column operand has only key 0, so key 1 is refused by the same check as in a plain
    // sort.
    EXPECT_EQ(std::vector<std::string>{"OrderByPositionNumberOutOfRange"},
              RaisedSqlError([&] { AETopNSort(Columns(1), Number("1"), false, Keys({1}), 0); }));
}

TEST_F(RelationalBaseTest, AnAggregationHasItsListsColumnsAndItsGroupingListLast)
{
    // A null and an empty grouping list mean the same: no grouping, two children, and child 2 out
    // of range instead of null.
    for (bool isEmpty : {true, false})
    {
        AutoPtr<AEAggregate> ungrouped = Aggregate(isEmpty ? Values(0) : AutoPtr<AEValueList>(), Values(2));
        EXPECT_FALSE(ungrouped->HasGroupingList());
        EXPECT_EQ(2u, ungrouped->GetChildCount());
        EXPECT_THROW(ungrouped->GetChild(2), SEInvalidArgumentException);
    }

    // The operand has five columns, so the width of two checked below can only come from the
    // aggregation list.
    AutoPtr<AEAggregate> grouped = Aggregate(Values(1), Values(2), 5);
    ASSERT_TRUE(grouped->HasGroupingList());
    ASSERT_EQ(3u, grouped->GetChildCount());
    EXPECT_EQ(grouped->GetOperand(), grouped->GetChild(0));
    EXPECT_EQ(grouped->GetAggregationList(), grouped->GetChild(1));
    EXPECT_EQ(grouped->GetGroupingList(), grouped->GetChild(2));
    EXPECT_EQ(grouped.Get(), grouped->GetGroupingList()->GetParent());
    EXPECT_EQ(grouped.Get(), grouped->GetAggregationList()->GetParent());
    EXPECT_THROW(grouped->GetChild(3), SEInvalidArgumentException);
    std::vector<AENode*> dependencies;
    grouped->GetDirectDependencies(dependencies);
    // The grouping list is left out of the direct dependencies although it is the last child.
    EXPECT_EQ((std::vector<AENode*>{grouped->GetOperand(), grouped->GetAggregationList()}), dependencies);

    EXPECT_EQ(2u, grouped->GetColumnCount());
    EXPECT_EQ(grouped->GetAggregationList()->GetChild(1), grouped->GetColumn(1));
    EXPECT_THROW(grouped->GetColumn(2), SEInvalidArgumentException);
    EXPECT_EQ((AEAggregate::OrdinalReferenceMap{{0, 2}}), grouped->GetOrdinalReferences());
    EXPECT_THROW(Aggregate(Values(1), AutoPtr<AEValueList>()), SEInvalidArgumentException);
}

// Each aggregation holds one reference to the scope for its lifetime. The source makes it one more
// than before, the copy two more, and destroying them brings the count back step by step.
TEST_F(RelationalBaseTest, CopiesOfAnAggregationShareItsScope)
{
    // Counts are taken relative to this start, so it does not matter how many other holders the
    // scope has.
    const size_t before = ScopeReferences();
    AutoPtr<AEAggregate> source = Aggregate(Values(1), Values(2));
    EXPECT_EQ(before + 1, ScopeReferences());
    AutoPtr<AEAggregate> copy = CloneNode(*source);
    EXPECT_EQ(before + 2, ScopeReferences());
    EXPECT_EQ(m_scope.Get(), copy->GetQueryScope());
    EXPECT_NE(source->GetAggregationList(), copy->GetAggregationList());
    EXPECT_EQ(copy.Get(), copy->GetAggregationList()->GetParent());
    EXPECT_EQ(copy.Get(), copy->GetGroupingList()->GetParent());
    EXPECT_EQ(source->GetOrdinalReferences(), copy->GetOrdinalReferences());
    EXPECT_EQ(source.Get(), copy->GetOrigin());
    copy = AutoPtr<AEAggregate>();
    EXPECT_EQ(before + 1, ScopeReferences());
    source = AutoPtr<AEAggregate>();
    EXPECT_EQ(before, ScopeReferences());
}

TEST_F(RelationalBaseTest, ABareParameterCannotBeAggregated)
{
    // Puts an ordinary value first, so the entry under test is at position 1 and a check of the
    // first entry alone would miss it.
    auto entries = [](SharedPtr<AEValueExpr> in_entry) {
        AutoPtr<AEValueList> list = Values(1);
        list->AddNode(in_entry);
        return list;
    };
    const size_t before = ScopeReferences();
    EXPECT_EQ((std::vector<std::string>{"DynParamNotAllowed", "GROUP BY"}), RaisedSqlError([&] {
                  Aggregate(AutoPtr<AEValueList>(),
                            entries(SharedPtr<AEValueExpr>(new AEParameter(1, false, m_engine->GetContext()))));
              }));
    // Construction failed, and the scope has no more references than before: a refused aggregation
    // leaves none behind.
    EXPECT_EQ(before, ScopeReferences());
    // Only a bare parameter is refused.
    SharedPtr<AEValueExpr> nested(new Binary<SharedPtr<AEValueExpr>>(
        SharedPtr<AEValueExpr>(new AEParameter(1, false, m_engine->GetContext())), Typed("x", SQL_INTEGER)));
    // The parameter inside a binary expression is accepted. The two columns are the ordinary value
    // and that expression.
    EXPECT_EQ(2u, Aggregate(AutoPtr<AEValueList>(), entries(nested))->GetColumnCount());
}

// Same limit and error as for a projection, applied to the aggregation list. The operand has only
// three columns.
TEST_F(RelationalBaseTest, AnAggregationWiderThanAColumnCountIsRefused)
{
    EXPECT_EQ(std::vector<std::string>({"MaxColumnsInSelectExceeded", "65535"}),
              RaisedSqlError([&] { Aggregate(AutoPtr<AEValueList>(), Values(65536)); }));
    EXPECT_EQ(65535u, Aggregate(AutoPtr<AEValueList>(), Values(65535))->GetColumnCount());
}

// Unlike in a top-N sort, the values are not children here: the node is their parent, yet its
// child count stays at one. Code that works through the children alone will not meet them.
TEST_F(RelationalBaseTest, ATopHoldsItsValuesOutsideItsChildren)
{
    SharedPtr<AEValueExpr> ten = Number("10");
    AETop percent(Columns(2), ten, true);
    EXPECT_TRUE(percent.IsPercent());
    EXPECT_EQ(ten.Get(), percent.GetTopValueExpr());
    EXPECT_EQ(nullptr, percent.GetSkipValueExpr());
    EXPECT_EQ(&percent, ten->GetParent());
    EXPECT_EQ(1u, percent.GetChildCount());
    EXPECT_EQ(2u, percent.GetColumnCount());
    EXPECT_EQ(percent.GetOperand()->GetColumn(1), percent.GetColumn(1));

    SharedPtr<AEValueExpr> five = Number("5");
    SharedPtr<AEValueExpr> top = Number("10");
    AETop limit(Relation(new AEProject(Columns(1), Values(1))), five, top);
    EXPECT_FALSE(limit.IsPercent());
    EXPECT_EQ(five.Get(), limit.GetSkipValueExpr());
    EXPECT_EQ(top.Get(), limit.GetTopValueExpr());
    std::vector<AENode*> walked;
    // The walk goes from each node to its children in order: the top, the projection, its operand,
    // its list and the list's entry. Neither 5 nor 10 turns up in it.
    for (AETreeWalker walker(&limit); walker.HasMore();)
    {
        walked.push_back(walker.GetNext());
    }
    const AEProject* project = limit.GetOperand()->GetAsProject();
    EXPECT_EQ((std::vector<AENode*>{&limit, limit.GetOperand(), project->GetOperand(), project->GetProjectionList(),
                                    project->GetProjectionList()->GetChild(0)}),
              walked);

    AutoPtr<AETop> copy = CloneNode(percent);
    EXPECT_EQ(nullptr, copy->GetSkipValueExpr());
    // The values are cloned and given the copy as parent even though they are not children, so
    // copying the children alone would not be enough.
    EXPECT_NE(ten.Get(), copy->GetTopValueExpr());
    EXPECT_EQ(copy.Get(), copy->GetTopValueExpr()->GetParent());
    EXPECT_TRUE(copy->IsPercent());
}

// The list of values is the single child, and each of its entries is a column: one child but three
// columns.
TEST_F(RelationalBaseTest, ARowOfValuesIsARelation)
{
    AutoPtr<AEValueList> row(new AEValueList());
    row->AddNode(Number("1"));
    row->AddNode(SharedPtr<AEValueExpr>(new AELiteral(PS_LT_CHAR_STR, tavro_wstring("a"), false, true)));
    // The handle is kept so that the column can be compared by address after the list has moved
    // into the relation.
    SharedPtr<AEValueExpr> null(new AENull());
    row->AddNode(null);
    AETableConstructor values(std::move(row));
    ASSERT_EQ(3u, values.GetColumnCount());
    EXPECT_EQ(null.Get(), values.GetColumn(2));
    EXPECT_THROW(values.GetColumn(3), SEInvalidArgumentException);
    EXPECT_EQ(1u, values.GetChildCount());
    EXPECT_EQ(&values, values.GetOperand()->GetParent());
    EXPECT_THROW(values.GetChild(1), SEInvalidArgumentException);
    // There is no relation below to pass this on to. The call is accepted and the width does not
    // change.
    values.SetDataNeeded(0, false);
    EXPECT_EQ(3u, values.GetColumnCount());
    AutoPtr<AETableConstructor> copy = CloneNode(values);
    EXPECT_NE(values.GetOperand(), copy->GetOperand());
    EXPECT_EQ(3u, copy->GetColumnCount());

    EXPECT_THROW(AETableConstructor{AutoPtr<AEValueList>()}, SEInvalidArgumentException);
    EXPECT_EQ(std::vector<std::string>({"MaxColumnsInSelectExceeded", "65535"}),
              RaisedSqlError([&] { AETableConstructor{Values(65536)}; }));
    // The widest row is accepted, as with projections and aggregations; one more value raises the
    // error above.
    EXPECT_EQ(65535u, AETableConstructor(Values(65535)).GetColumnCount());
}

} // namespace
