// The boolean value, native value and value subquery nodes.
#include "../AEBuilder/named_relation_testing.h"

#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Value/AEBooleanValueExpr.h"
#include "SQLEngine/AETree/Value/AENativeValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>
#include <vector>

using namespace AETreeTesting;
using Tavro::Support::AutoVector;
using Tavro::Support::SqlTypeMetadata;

namespace {

using Shared = SharedPtr<AEValueExpr>;

// A condition that logs its destruction under its name.
class NamedCondition : public AETerminalExprT<AEBooleanExpr>
{
public:
    // The log is borrowed and is written to by the destructor, so it must outlive the condition
    // and every copy of it. The tests declare the vector before the node that owns the condition.
    NamedCondition(std::string in_name, std::vector<std::string>* io_destroyed)
        : m_name(std::move(in_name)), m_destroyed(io_destroyed)
    {
    }
    // A copy adds to the name, so that a test can tell from the log and from the log string
    // whether the source or its clone was destroyed. Both write to the same log.
    NamedCondition(const NamedCondition& in_other)
        : AETerminalExprT<AEBooleanExpr>(in_other), m_name(in_other.m_name + " copy"), m_destroyed(in_other.m_destroyed)
    {
    }
    ~NamedCondition() override { m_destroyed->push_back(m_name); }

    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new NamedCondition(*this)); }
    AENodeType GetNodeType() const override { return AE_NT_BX_COMPARISON; }
    tavro_wstring GetLogString() const override { return tavro_wstring(m_name); }

private:
    std::string m_name;
    std::vector<std::string>* m_destroyed;
};

AutoPtr<AEBooleanExpr> Condition(const std::string& in_name, std::vector<std::string>* io_destroyed)
{
    return AutoPtr<AEBooleanExpr>(new NamedCondition(in_name, io_destroyed));
}

// How many references the object has (one more taken and given back).
size_t References(const Tavro::Support::UnsafeSharedObject& in_object)
{
    // The pair leaves the count as it was. The callers compare two readings taken this way, so
    // what matters to them is the difference.
    in_object.Retain();
    return in_object.Release();
}

// Collects the constructor arguments of a native value. A test can change or empty one part before
// Make. The defaults are a driver object and a list without parameters, which is a valid value.
struct NativeParts
{
    SharedPtr<DSIExtNativeValueExpression> m_native{new DSIExtNativeValueExpression()};
    AutoPtr<AEValueList> m_list{new AEValueList()};
    AutoVector<SqlTypeMetadata> m_types;
    std::vector<tavro_wstring> m_names;

    // The list, the types and the names run in parallel: the same index in all three means the
    // same parameter. A null type is accepted and keeps its place as a null entry, which the
    // validation test relies on.
    NativeParts& Add(Shared in_value, AutoPtr<SqlTypeMetadata> in_type, const char* in_name)
    {
        m_list->AddNode(in_value);
        m_types.TakeOwnership(in_type.Detach());
        m_names.push_back(tavro_wstring(in_name));
        return *this;
    }

    // Hands the list over and leaves the types empty, so it is meant to be called once for each
    // set of parts.
    AutoPtr<AENativeValueExpr> Make()
    {
        // The DOUBLE type is a temporary that ends with this statement, so the node cannot hold on
        // to the object passed here.
        return AutoPtr<AENativeValueExpr>(
            new AENativeValueExpr(m_native, *MakeType(SQL_DOUBLE), std::move(m_list), m_types, m_names));
    }
};

} // namespace

TEST(BooleanValueTest, ABitValueOverItsOneCondition)
{
    // Declared before the value, so that it is destroyed after it: the conditions still write to
    // it from their destructors.
    std::vector<std::string> destroyed;
    AEBooleanValueExpr value(Condition("first", &destroyed));
    EXPECT_EQ(SQL_BIT, value.GetMetadata()->GetSqlType());
    ASSERT_EQ(1u, value.GetChildCount());
    // This pointer is good only until the condition is replaced below. The later checks fetch the
    // child again.
    AENode* condition = value.GetChild(0);
    EXPECT_EQ(&value, condition->GetParent());
    EXPECT_EQ(&value, value.GetAsBooleanValueExpr());
    EXPECT_EQ((std::vector<std::string>{"AETree/Value/AEBooleanValueExpr"}),
              RaisedParameters<SEInvalidArgumentException>([&] { value.GetChild(1); }));
    value.Validate();

    // The old condition is destroyed during the call, as the log shows, and the new one gets this
    // value as its parent.
    value.ReplaceBooleanExpr(Condition("second", &destroyed));
    EXPECT_EQ(std::vector<std::string>{"first"}, destroyed);
    EXPECT_EQ("second", value.GetChild(0)->GetLogString().GetAsUTF8());
    EXPECT_EQ(&value, value.GetChild(0)->GetParent());
    // A null condition is refused both here and in the constructor, so the value always has its
    // one child.
    EXPECT_THROW(value.ReplaceBooleanExpr(AutoPtr<AEBooleanExpr>()), SEInvalidArgumentException);
    EXPECT_THROW(AEBooleanValueExpr(AutoPtr<AEBooleanExpr>()), SEInvalidArgumentException);

    // The clone's condition is its own: replacing it leaves the source's.
    AutoPtr<AEBooleanValueExpr> clone = CloneNode(value);
    // The name shows that the condition was cloned and not shared, and its parent is the clone and
    // not the source.
    EXPECT_EQ("second copy", clone->GetChild(0)->GetLogString().GetAsUTF8());
    EXPECT_EQ(clone.Get(), clone->GetChild(0)->GetParent());
    EXPECT_EQ(SQL_BIT, clone->GetMetadata()->GetSqlType());
    // Only the clone's own condition joins the log. The source still has "second" afterwards.
    clone->ReplaceBooleanExpr(Condition("third", &destroyed));
    EXPECT_EQ((std::vector<std::string>{"first", "second copy"}), destroyed);
    EXPECT_EQ("second", value.GetChild(0)->GetLogString().GetAsUTF8());
    EXPECT_TRUE(value.IsEqual(clone.Get())) << "any two boolean values are equal apart from their conditions";
}

TEST(NativeValueTest, AnEmptyPassingListIsStillItsChild)
{
    NativeParts parts;
    // A second handle to the driver's object, kept to check later that the node returns the very
    // same object and not a copy.
    SharedPtr<DSIExtNativeValueExpression> native = parts.m_native;
    AutoPtr<AENativeValueExpr> value = parts.Make();
    // The constructor takes the types out of the vector it is given, so the parts no longer own
    // them.
    EXPECT_TRUE(parts.m_types.empty());
    // The list itself is the child, not the parameters in it, so the count is one even when there
    // are no parameters.
    ASSERT_EQ(1u, value->GetChildCount());
    EXPECT_EQ(value->GetParamList(), value->GetChild(0));
    EXPECT_EQ(value.Get(), value->GetChild(0)->GetParent());
    EXPECT_FALSE(value->HasDynamicParameter());
    EXPECT_EQ(SQL_DOUBLE, value->GetMetadata()->GetSqlType());
    EXPECT_EQ(native.Get(), value->GetNativeValue().Get());
    std::vector<AENode*> dependencies;
    value->GetDirectDependencies(dependencies);
    EXPECT_EQ(std::vector<AENode*>{value->GetParamList()}, dependencies);
    EXPECT_EQ((std::vector<std::string>{"AETree/Value/AENativeValueExpr"}),
              RaisedParameters<SEInvalidArgumentException>([&] { value->GetChild(1); }));
    value->Validate();

    // A null list is already refused by the constructor. A null driver object is not: it passes
    // construction and is found only by Validate, as the validation test shows.
    NativeParts withoutList;
    withoutList.m_list = AutoPtr<AEValueList>();
    EXPECT_THROW(withoutList.Make(), SEInvalidArgumentException);
}

TEST(NativeValueTest, AMarkerInTheListMarksTheValue)
{
    NativeParts parts;
    parts.Add(Typed("a", SQL_INTEGER), MakeType(SQL_INTEGER), "a");
    // A marker has no name here, but its empty name is still stored, so that the names stay in
    // step with the list and the types.
    parts.Add(Shared(new MarkerLeaf()), MakeType(SQL_VARCHAR), "");
    AutoPtr<AENativeValueExpr> value = parts.Make();
    // The value answers for its list: one marker among the parameters is enough, while the empty
    // list in the test above gives false.
    EXPECT_TRUE(value->HasDynamicParameter());
    EXPECT_EQ(2u, value->GetParamList()->GetChildCount());
    ASSERT_EQ(2u, value->GetParamMetadata().size());
    EXPECT_EQ(SQL_VARCHAR, value->GetParamMetadata()[1]->GetSqlType());
    EXPECT_EQ((std::vector<tavro_wstring>{tavro_wstring("a"), tavro_wstring("")}), value->GetParamNames());
}

// The driver's object first, then the list and the type, then a type for
// every parameter, and the list's own validation last.
TEST(NativeValueTest, ValidationInOrder)
{
    NativeParts withoutNative;
    withoutNative.m_native = SharedPtr<DSIExtNativeValueExpression>();
    AutoPtr<AENativeValueExpr> noNative = withoutNative.Make();
    // Caught by hand because the state key and the row and column numbers are checked along with
    // the message key.
    try
    {
        noNative->Validate();
        // Without this line the test would pass if Validate returned without raising anything.
        ADD_FAILURE() << "validated without the driver's object";
    }
    catch (const AEInvalidAetException& e)
    {
        EXPECT_EQ("InvalidAET", e.GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ(Tavro::Support::DIAG_GENERAL_ERROR, e.GetStateKey());
        EXPECT_EQ(-1, e.GetRowNumber());
        EXPECT_EQ(-1, e.GetColumnNumber());
    }
    // The getter raises an error of its own for a missing object instead of returning a null
    // pointer, and names itself in the first parameter.
    EXPECT_EQ("GetNativeValue",
              RaisedParameters<SEInvalidOperationException>([&] { noNative->GetNativeValue(); }).at(0));

    NativeParts untyped;
    untyped.Add(Typed("a", SQL_INTEGER), MakeType(SQL_INTEGER), "a");
    // The value b does have a type of its own. What is missing is the entry in the parallel list
    // of types, and the error shows it as NULL.
    untyped.Add(Typed("b", SQL_INTEGER), AutoPtr<SqlTypeMetadata>(), "b");
    AutoPtr<AENativeValueExpr> value = untyped.Make();
    EXPECT_EQ((std::vector<std::string>{"InvalidSqlDataTypeSpecified", "NULL"}),
              RaisedSqlError([&] { value->Validate(); }));
}

TEST(NativeValueTest, ACloneSharesTheDriverObjectAndCopiesTheRest)
{
    NativeParts parts;
    parts.Add(Typed("a", SQL_INTEGER), MakeType(SQL_INTEGER), "a");
    // This handle keeps the driver's object alive and countable after the source node is gone.
    SharedPtr<DSIExtNativeValueExpression> native = parts.m_native;
    AutoPtr<AENativeValueExpr> value = parts.Make();
    // Read after Make, so the source node's own reference is already in the number and the clone
    // should add exactly one.
    const size_t before = References(*native);
    AutoPtr<AENativeValueExpr> clone = CloneNode(*value);
    EXPECT_EQ(before + 1, References(*native));
    EXPECT_EQ(native.Get(), clone->GetNativeValue().Get());
    ASSERT_EQ(1u, clone->GetParamMetadata().size());
    // Different pointers with equal content: the types, the list and the result type are copied,
    // and only the driver's object is shared.
    EXPECT_NE(value->GetParamMetadata()[0], clone->GetParamMetadata()[0]);
    EXPECT_EQ(SQL_INTEGER, clone->GetParamMetadata()[0]->GetSqlType());
    EXPECT_NE(value->GetParamList(), clone->GetParamList());
    EXPECT_EQ(clone.Get(), clone->GetParamList()->GetParent());
    EXPECT_NE(value->GetMetadata(), clone->GetMetadata());
    EXPECT_EQ(value->GetParamNames(), clone->GetParamNames());
    // Dropping the source gives back one reference, so the count returns to its earlier value with
    // the clone in the source's place. The clone then has to validate without it.
    value = AutoPtr<AENativeValueExpr>();
    EXPECT_EQ(before, References(*native));
    clone->Validate();
}

TEST(ValueSubQueryTest, TheValueIsTheFirstColumnOfTheSubquery)
{
    Shared first = Typed("a", SQL_VARCHAR, -1, -1, 20);
    // Set before the subquery is built, because the subquery takes its metadata from the first
    // column. The check for no nulls below depends on it.
    first->GetColumnMetadata()->m_nullable = Tavro::DSI::DSI_NO_NULLS;
    AEValueSubQuery subquery(TypedRelation::Of({first, Typed("b", SQL_INTEGER)}), true);
    EXPECT_TRUE(subquery.IsCorrelated());
    EXPECT_EQ(SQL_VARCHAR, subquery.GetMetadata()->GetSqlType());
    // The type is equal but is not the same object, so the subquery does not share its metadata
    // with the column.
    EXPECT_NE(first->GetMetadata(), subquery.GetMetadata());
    EXPECT_EQ(20u, subquery.GetColumnSize());
    EXPECT_EQ(Tavro::DSI::DSI_NO_NULLS, subquery.IsNullable());
    EXPECT_EQ(&subquery, subquery.GetChild(0)->GetParent());

    AutoPtr<AEValueSubQuery> clone = CloneNode(subquery);
    EXPECT_TRUE(clone->IsCorrelated());
    EXPECT_NE(subquery.GetChild(0), clone->GetChild(0));
    EXPECT_EQ(SQL_VARCHAR, clone->GetMetadata()->GetSqlType());
    EXPECT_FALSE(AEValueSubQuery(TypedRelation::Of({Typed("c", SQL_INTEGER)}), false).IsCorrelated());
}

namespace {

// The relations of a subquery over two tables side by side, filtered by an
// EXISTS over a third table: SELECT v FROM (t, u) WHERE EXISTS (SELECT * FROM w).
struct SubQueryRelations
{
    // These pointers only observe. Each node is owned by its parent, and the projection by the
    // subquery it is given to, so they are valid only while that subquery lives. Members are
    // initialised in the order of declaration, so a node has to stand before the one that takes it
    // over.
    AEBuilderTesting::TestTable* m_t = new AEBuilderTesting::TestTable("t", {"a"});
    AEBuilderTesting::TestTable* m_u = new AEBuilderTesting::TestTable("u", {"b"});
    AEBuilderTesting::TestTable* m_w = new AEBuilderTesting::TestTable("w", {"c"});
    AECrossJoin* m_pair = new AECrossJoin(AutoPtr<AERelationalExpr>(m_t), AutoPtr<AERelationalExpr>(m_u));
    // The third table hangs below the condition and not below the selection's relation, which is
    // what sets it apart from t and u in the caching test.
    AESelect* m_select = new AESelect(AutoPtr<AERelationalExpr>(m_pair),
                                      AutoPtr<AEBooleanExpr>(new AEExistsPredicate(AutoPtr<AERelationalExpr>(m_w))));
    AEProject* m_project = new AEProject(AutoPtr<AERelationalExpr>(m_select), ProjectionList());

    static AutoPtr<AEValueList> ProjectionList()
    {
        AutoPtr<AEValueList> list(new AEValueList());
        list->AddNode(Typed("v", SQL_INTEGER));
        return list;
    }

    // The cache flags of the projection, the selection, the join and the
    // tables t, u and w.
    std::vector<bool> Marks() const
    {
        // The order is fixed, from the projection down to w, and the expected vectors in the test
        // follow it.
        std::vector<bool> marks;
        for (const AERelationalExpr* relation :
             std::initializer_list<const AERelationalExpr*>{m_project, m_select, m_pair, m_t, m_u, m_w})
        {
            marks.push_back(relation->CanUseCache());
        }
        return marks;
    }
};

} // namespace

// An uncorrelated subquery gives the same rows every time: its relation and
// the relations under it may cache theirs, but not a relation inside one of
// its conditions, which keeps its own. A correlated one leaves only its
// tables cacheable, wherever they stand.
TEST(ValueSubQueryTest, CachingMarksFollowCorrelation)
{
    SubQueryRelations uncorrelated;
    // From here on the subquery owns the whole tree, and building it is what sets the marks.
    AEValueSubQuery constant(AutoPtr<AERelationalExpr>(uncorrelated.m_project), false);
    // The last flag is w: marking goes down through the relations but does not enter the EXISTS
    // condition.
    EXPECT_EQ((std::vector<bool>{true, true, true, true, true, false}), uncorrelated.Marks());

    SubQueryRelations correlated;
    AEValueSubQuery perRow(AutoPtr<AERelationalExpr>(correlated.m_project), true);
    // Here the projection, the selection and the join lose their marks, while all three tables are
    // cacheable, even w inside the condition.
    EXPECT_EQ((std::vector<bool>{false, false, false, true, true, true}), correlated.Marks());

    // A copy carries the marks its relation has and sets none of its own.
    uncorrelated.m_pair->SetCanUseCache(false);
    AutoPtr<AEValueSubQuery> copy = CloneNode(constant);
    const AERelationalExpr* copiedProject = copy->GetOperand();
    EXPECT_TRUE(copiedProject->CanUseCache());
    // The path goes from the projection to the selection and from there to the join.
    const AENode* copiedPair = copiedProject->GetChild(0)->GetChild(0);
    EXPECT_FALSE(copiedPair->GetAsRelationalExpr()->CanUseCache());
    // Had the copy marked its relations afresh, as building an uncorrelated subquery does, the
    // join and its left table would both be true here.
    EXPECT_FALSE(copiedPair->GetChild(0)->GetAsRelationalExpr()->CanUseCache());
}
