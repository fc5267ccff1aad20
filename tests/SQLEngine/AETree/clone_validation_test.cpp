// Clone validation over trees of the engine's nodes and the in-memory
// engine's tables: a validated clone reads only its own relations and
// outlives its source; kinds without handling, references out of the copied
// tree and relations that are no copies are refused, and a refused copy is
// gone.
#include "dml_testing.h"
#include "value_function_testing.h"

#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AETree/AETopNSort.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AEDistinct.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AESetOperation.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/Statement/AECloneValidator.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Statement/AEStatementNodes.h"
#include "SQLEngine/AETree/Value/AEBooleanValueExpr.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace AETreeTesting;

namespace {

using Tree = AutoPtr<AENode>;

// The nodes of a subtree.
std::set<const AENode*> NodesOf(AENode& in_root)
{
    // The set holds node addresses, so a later lookup asks whether a relation is this very node,
    // not one that merely looks the same.
    std::set<const AENode*> nodes;
    // The loop header has no step because GetNext moves the walker on; it is called once per turn,
    // after HasMore has said that a node is left.
    for (AETreeWalker walker(&in_root); walker.HasMore();)
    {
        nodes.insert(walker.GetNext());
    }
    return nodes;
}

// The column references and proxies of a subtree, in walk order.
std::vector<AEValueExpr*> ReferencesOf(AENode& in_root)
{
    // Walk order matters to the callers: Answers turns this list into strings that are compared
    // position by position between a source and its clone, or between two readings of one clone.
    std::vector<AEValueExpr*> references;
    for (AETreeWalker walker(&in_root); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if ((AE_NT_VX_COLUMN == node->GetNodeType()) || (AE_NT_VX_PROXYCOLUMN == node->GetNodeType()))
        {
            references.push_back(node->GetAsValueExpr());
        }
    }
    return references;
}

// Takes a column or a proxy only: whatever is not a column is read as a proxy, so pass in results
// of ReferencesOf. The two getters return different pointer types, and the cast gives the
// conditional one common type that can be looked up in the set of NodesOf.
const AENode* RelationOf(AEValueExpr& in_reference)
{
    return (AE_NT_VX_COLUMN == in_reference.GetNodeType())
               ? static_cast<const AENode*>(in_reference.GetAsColumn()->GetNamedRelationalExpr())
               : in_reference.GetAsProxyColumn()->GetRelationalExpr();
}

// Every reference of the tree reads a relation of the tree, and every column
// is registered with that relation.
void ExpectReadsOnlyItself(AENode& in_root, const std::string& in_case)
{
    // The nodes are gathered before the references are checked. A cloned column that still pointed
    // at the source's table would yield an address outside this set, so its count would be 0
    // instead of 1.
    const std::set<const AENode*> nodes = NodesOf(in_root);
    for (AEValueExpr* reference : ReferencesOf(in_root))
    {
        EXPECT_EQ(1u, nodes.count(RelationOf(*reference))) << in_case << ": " << reference->GetLogString().GetAsUTF8();
        // Registration is checked for columns alone; for a proxy the check ends with its relation
        // being a node of the tree.
        if (AE_NT_VX_COLUMN == reference->GetNodeType())
        {
            AEColumn* column = reference->GetAsColumn();
            const std::vector<AEColumn*>& registered = column->GetNamedRelationalExpr()->GetReferencedColumns();
            // Exactly one entry is required: 0 means that the relation does not know the column, 2
            // that it was registered twice.
            EXPECT_EQ(1, std::count(registered.begin(), registered.end(), column)) << in_case;
        }
    }
}

// What the references of a tree answer: name and SQL type of each.
std::vector<std::string> Answers(AENode& in_root)
{
    // The answers are plain strings that hold nothing of the tree, so they can be taken from a
    // source, kept while it is destroyed and then compared with its clone. An INTEGER column i
    // answers "i:4", as SQL_INTEGER is 4.
    std::vector<std::string> answers;
    for (AEValueExpr* reference : ReferencesOf(in_root))
    {
        tavro_wstring name;
        reference->GetName(name);
        answers.push_back(name.GetAsUTF8() + ":" + std::to_string(reference->GetMetadata()->GetSqlType()));
    }
    return answers;
}

// The number of columns registered with a relation. The tests read it on a source table after
// cloning: a copied column that stayed registered there would raise it above the number of the
// source's own columns.
size_t ReferenceCount(const AERelationalExpr& in_relation)
{
    return in_relation.GetReferencedColumns().size();
}

// Builds small trees by hand from the tables of the DML fixture. The helpers take ownership of
// what they are given, which sets an order for the tests: make the columns of a table first, then
// move the table into its relation.
class CloneValidationTest : public DmlTest
{
protected:
    void SetUp() override
    {
        DmlTest::SetUp();
        // The scope is made from m_engine, so the base set-up has to run before it.
        m_scope = AEQueryScope::CreateQueryScope(*m_engine);
    }

    // SELECT items FROM operand.
    static AutoPtr<AERelationalExpr> Project(AutoPtr<AERelationalExpr> in_operand, AutoPtr<AEValueList> in_items)
    {
        return AutoPtr<AERelationalExpr>(new AEProject(std::move(in_operand), std::move(in_items)));
    }

    // Detach gives up the pointer before the new AutoPtr takes it, so the operation has one owner
    // at a time while the pointer type changes to the one AEQuery wants.
    static Tree Query(AutoPtr<AERelationalExpr> in_operation)
    {
        return Tree(new AEQuery(AutoPtr<AEQueryOperation>(in_operation.Detach())));
    }

    // Wraps both sides in lists of one value, as a comparison works on row values. It needs the
    // fixture's m_context and therefore cannot be static like its neighbours.
    AutoPtr<AEBooleanExpr> Equals(Value in_left, Value in_right)
    {
        return AutoPtr<AEBooleanExpr>(new AEComparison(m_context, SE_COMP_EQ, List({in_left}), List({in_right})));
    }

    static AutoPtr<AERelationalExpr> Relation(AutoPtr<AETable> in_table)
    {
        return AutoPtr<AERelationalExpr>(in_table.Detach());
    }

    // SELECT i FROM t.
    Tree SelectFromT()
    {
        // The column is made while t still owns the table. After the move in the last line, t can
        // no longer be used to reach it.
        AutoPtr<AETable> t = Table(L"t");
        Value i = ColumnOf(*t, 0);
        return Query(Project(Relation(std::move(t)), List({i})));
    }

    ICoercionHandler* Handler() { return m_context->GetCustomBehaviorProvider()->GetCoercionHandler(); }

    // SELECT x FROM one WHERE x = outer.i, correlated to the outer table.
    AutoPtr<AERelationalExpr> CorrelatedSelectFromOne(AETable& in_outer)
    {
        // The condition holds one column of the inner table and one of in_outer, which is not part
        // of the returned tree. The result resolves only once it sits below a query that owns
        // in_outer, so the caller has to move the outer table in afterwards.
        AutoPtr<AETable> one = Table(L"one");
        AutoPtr<AEBooleanExpr> inner = Equals(ColumnOf(*one, 0), ColumnOf(in_outer, 0));
        Value x = ColumnOf(*one, 0);
        return Project(AutoPtr<AERelationalExpr>(new AESelect(Relation(std::move(one)), std::move(inner))), List({x}));
    }

    // Shared by the aggregate and the proxy column that reads it; the fixture keeps it alive for
    // the whole test.
    SharedPtr<AEQueryScope> m_scope;
};

TEST_F(CloneValidationTest, AClonedSelectReadsTheTableCopyAndOutlivesItsSource)
{
    Tree query = SelectFromT();
    // Child 0 of the query is the projection. Below that, child 0 is the operand, here the table,
    // and child 1 the select list, whose child 0 is the column. The clone is read along the same
    // path.
    AERelationalExpr* sourceTable = query->GetChild(0)->GetChild(0)->GetAsRelationalExpr();
    Tree clone = query->Clone();
    AERelationalExpr* copiedTable = clone->GetChild(0)->GetChild(0)->GetAsRelationalExpr();
    AEColumn* copiedColumn = clone->GetChild(0)->GetChild(1)->GetChild(0)->GetAsValueExpr()->GetAsColumn();
    EXPECT_NE(sourceTable, copiedTable);
    // The two pointers have different static types, so both are cast to AENode before their
    // addresses are compared.
    EXPECT_EQ(static_cast<AENode*>(copiedTable), static_cast<AENode*>(copiedColumn->GetNamedRelationalExpr()));
    // Comparing the whole list also rules out a second registration: the copied table must know
    // the copied column and nothing else.
    EXPECT_EQ(std::vector<AEColumn*>{copiedColumn}, copiedTable->GetReferencedColumns());
    EXPECT_EQ(1u, ReferenceCount(*sourceTable)) << "the copy's column left the source table";

    // Assigning an empty Tree destroys the source here. sourceTable dangles from now on, so checks
    // on the source have to stay above this line.
    query = Tree();
    // The copy's column and result answer from the copy (the sanitizer build
    // sees any read of the destroyed source).
    EXPECT_EQ(std::vector<std::string>{"i:4"}, Answers(*clone));
    AutoPtr<Tavro::DSI::DSIResultSetColumns> columns = clone->GetAsStatement()->GetAsQuery()->CreateResultSetColumns();
    // This has to stop the test on failure, since the next line reads column 0.
    ASSERT_EQ(1u, columns->GetColumnCount());
    EXPECT_EQ(SQL_INTEGER, columns->GetColumn(0)->GetMetadata()->GetSqlType());
}

// Each tree clones into one that reads only its own relations, before and
// after the source is destroyed.
TEST_F(CloneValidationTest, QueriesOfEveryHandledKindCloneOntoTheirOwnRelations)
{
    // The trees come from functions so that one is built per turn of the loop and can be destroyed
    // there, instead of all living in the table.
    struct Case
    {
        std::string m_name;
        std::function<Tree()> m_make;
    };
    const std::vector<Case> cases = {
        {"correlated EXISTS: SELECT i FROM t WHERE EXISTS (SELECT x FROM one WHERE x = t.i)",
         [&] {
             // The subquery takes t by reference for its correlation, then the select list takes
             // its column, and t is moved into the selection last.
             AutoPtr<AETable> t = Table(L"t");
             AutoPtr<AERelationalExpr> subquery(new AESubQuery(CorrelatedSelectFromOne(*t), tavro_wstring(), true, false));
             Value i = ColumnOf(*t, 0);
             AutoPtr<AEBooleanExpr> exists(new AEExistsPredicate(std::move(subquery)));
             return Query(Project(AutoPtr<AERelationalExpr>(new AESelect(Relation(std::move(t)), std::move(exists))),
                                  List({i})));
         }},
        {"a subquery in FROM: SELECT s.x FROM (SELECT x FROM one) s",
         [&] {
             AutoPtr<AETable> one = Table(L"one");
             Value x = ColumnOf(*one, 0);
             // Kept as an AESubQuery until the outer column has been made on it. Detach then
             // changes only the owner, not the node's address, so the column's relation stays the
             // same object.
             AutoPtr<AESubQuery> s(
                 new AESubQuery(Project(Relation(std::move(one)), List({x})), tavro_wstring("s"), false, true));
             Value outer(new AEColumn(s.Get(), 0));
             return Query(Project(AutoPtr<AERelationalExpr>(s.Detach()), List({outer})));
         }},
        {"UNION of two selects",
         [&] {
             AutoPtr<AETable> t = Table(L"t");
             AutoPtr<AETable> one = Table(L"one");
             Value i = ColumnOf(*t, 0);
             Value x = ColumnOf(*one, 0);
             return Query(AutoPtr<AERelationalExpr>(new AEUnion(Handler(), Project(Relation(std::move(t)), List({i})),
                                                                Project(Relation(std::move(one)), List({x})), false)));
         }},
        {"a join with its ON condition, DISTINCT and TOP",
         [&] {
             AutoPtr<AETable> t = Table(L"t");
             AutoPtr<AETable> one = Table(L"one");
             // The ON condition reads both sides of the join, so it is built while both tables are
             // still at hand. The clone must lead its two columns to two different copied tables.
             AutoPtr<AEBooleanExpr> on = Equals(ColumnOf(*t, 0), ColumnOf(*one, 0));
             Value f = ColumnOf(*t, 2);
             AutoPtr<AERelationalExpr> join(
                 new AEJoin(AE_LEFT_OUTER_JOIN, Relation(std::move(t)), Relation(std::move(one)), std::move(on)));
             AutoPtr<AERelationalExpr> distinct(new AEDistinct(Project(std::move(join), List({f}))));
             return Query(AutoPtr<AERelationalExpr>(new AETop(std::move(distinct), Number("3"), false)));
         }},
        {"a CAST, a function and a CASE in the select list",
         [&] {
             // The select list holds five references to t: one in the cast, one in ABS and three
             // in the CASE (its condition, its result and its ELSE). They lie at different depths,
             // and the check covers them all through the walk.
             AutoPtr<AETable> t = Table(L"t");
             Value cast(MakeCastFn(List({ColumnOf(*t, 0)})).Detach());
             Value function(MakeScalarFn("ABS", SE_FN_ABS, List({ColumnOf(*t, 2)})).Detach());
             AutoPtr<AEValueList> whens(new AEValueList());
             whens->AddNode(Value(new AESearchedWhenClause(Equals(ColumnOf(*t, 0), Number("1")), ColumnOf(*t, 3))));
             Value searched(new AESearchedCase(std::move(whens), ColumnOf(*t, 3), Handler()));
             return Query(Project(Relation(std::move(t)), List({cast, function, searched})));
         }},
        {"a condition used as a value with a marker: SELECT i = ? FROM t",
         [&] {
             // The marker is neither a column nor a proxy, so i is the one reference that is
             // checked here.
             AutoPtr<AETable> t = Table(L"t");
             Value condition(new AEBooleanValueExpr(Equals(ColumnOf(*t, 0), Marker())));
             return Query(Project(Relation(std::move(t)), List({condition})));
         }},
        {"an aggregate read through a proxy: SELECT SUM(f) FROM t",
         [&] {
             // The sum is in the aggregate's list and is also given to the proxy, whose relation
             // is the aggregate itself. The proxy is made from aggregate.Get() before the
             // aggregate is moved into the projection. This is the case that takes the proxy
             // branch of RelationOf.
             AutoPtr<AETable> t = Table(L"t");
             Value sum(new AEAggrFunction(SE_FUNCT_SUM, SE_SET_QUANTIFIER_ALL, ColumnOf(*t, 2), Handler()));
             AutoPtr<AEAggregate> aggregate(new AEAggregate(Relation(std::move(t)), AutoPtr<AEValueList>(), {},
                                                            List({sum}), m_scope.Get()));
             Value proxy(new AEProxyColumn(sum, m_scope.Get(), aggregate.Get(), 0));
             return Query(Project(AutoPtr<AERelationalExpr>(aggregate.Detach()), List({proxy})));
         }},
        {"a scalar subquery of the outer table",
         [&] {
             AutoPtr<AETable> t = Table(L"t");
             Value scalar(new AEValueSubQuery(CorrelatedSelectFromOne(*t), true));
             return Query(Project(Relation(std::move(t)), List({scalar})));
         }},
    };
    for (const Case& c : cases)
    {
        Tree query = c.m_make();
        // Taken from the source before it is cloned, so the clone is measured against what the
        // source said while untouched.
        const std::vector<std::string> answers = Answers(*query);
        Tree clone;
        // If Clone raises, the assignment does not happen and clone stays null. The check below
        // then skips to the next case, so one refused kind does not hide the results of the
        // others.
        EXPECT_NO_THROW(clone = query->Clone()) << c.m_name;
        if (clone.IsNull())
        {
            continue;
        }
        ExpectReadsOnlyItself(*clone, c.m_name);
        // Cloning must leave the source intact too: its columns still have to read, and be
        // registered with, its own relations.
        ExpectReadsOnlyItself(*query, c.m_name + " (source)");
        // The source goes before the answers are read again, so an answer that came from it can no
        // longer be had.
        query = Tree();
        EXPECT_EQ(answers, Answers(*clone)) << c.m_name;
        ExpectReadsOnlyItself(*clone, c.m_name + " (source destroyed)");
    }
}

TEST_F(CloneValidationTest, KindsWithoutHandlingAreRefusedAndTheCopyIsGone)
{
    // m_operation is the first parameter expected in the exception, which names the visit that
    // refused the node.
    struct Case
    {
        std::string m_name;
        std::function<AutoPtr<AERelationalExpr>(AutoPtr<AERelationalExpr>, AutoPtr<AERelationalExpr>)> m_combine;
        std::string m_operation;
    };
    const std::vector<Case> cases = {
        {"EXCEPT",
         [&](AutoPtr<AERelationalExpr> in_left, AutoPtr<AERelationalExpr> in_right) {
             return AutoPtr<AERelationalExpr>(new AEExcept(Handler(), std::move(in_left), std::move(in_right), false));
         },
         "VisitExcept"},
        {"INTERSECT",
         [&](AutoPtr<AERelationalExpr> in_left, AutoPtr<AERelationalExpr> in_right) {
             return AutoPtr<AERelationalExpr>(
                 new AEIntersect(*Handler(), std::move(in_left), std::move(in_right), false));
         },
         "VisitIntersect"},
        {"a relation of no engine kind",
         [&](AutoPtr<AERelationalExpr> in_left, AutoPtr<AERelationalExpr>) {
             // The right operand is unnamed and not used in this case, so it is dropped together
             // with table one; the tree is built over the left operand alone.
             return AutoPtr<AERelationalExpr>(new SubQueryOver(std::move(in_left)));
         },
         "DefaultVisit"},
    };
    for (const Case& c : cases)
    {
        AutoPtr<AETable> t = Table(L"t");
        AutoPtr<AETable> one = Table(L"one");
        // The query owns the table after the move, so this pointer is good for as long as query
        // lives, which covers the count at the end of the turn.
        const AETable* source = t.Get();
        Value i = ColumnOf(*t, 0);
        Value x = ColumnOf(*one, 0);
        Tree query = Query(c.m_combine(Project(Relation(std::move(t)), List({i})),
                                       Project(Relation(std::move(one)), List({x}))));
        const std::vector<std::string> raised =
            RaisedParameters<SEInvalidOperationException>([&] { query->Clone(); });
        // Guards the at(0) that follows: without a raised exception there is no parameter to read.
        ASSERT_FALSE(raised.empty()) << c.m_name;
        EXPECT_EQ(c.m_operation, raised.at(0)) << c.m_name;
        // The 1 is the source's own column i. A half-made copy that was left behind with its
        // column still registered at the source would make it 2.
        EXPECT_EQ(1u, ReferenceCount(*source)) << c.m_name << ": the copy's columns are gone";
    }
    // CAST reaches the scalar-function handling through the base visitor.
    AutoPtr<AETable> t = Table(L"t");
    // The cast is given a NULL value instead of a column, so the clone has no reference to lead
    // anywhere and the test turns on the kind of node alone.
    Value cast(MakeCastFn(List({NullValue()})).Detach());
    Tree query = Query(Project(Relation(std::move(t)), List({cast})));
    EXPECT_EQ(AE_NT_VX_CAST_FN, query->Clone()->GetChild(0)->GetChild(1)->GetChild(0)->GetNodeType());
}

TEST_F(CloneValidationTest, AReferenceOutOfTheCopiedTreeAndARelationWithoutOriginAreRefused)
{
    // SELECT t.i FROM one: the column reads a table the copy does not hold.
    AutoPtr<AETable> t = Table(L"t");
    // The query's operand is table one, while the column belongs to t. The test keeps t in its own
    // hands, so t is never below the query and cloning finds no copy of it.
    Tree query = Query(Project(Relation(Table(L"one")), List({ColumnOf(*t, 0)})));
    EXPECT_EQ(std::vector<std::string>{"AETree/Statement/AECloneValidator"},
              RaisedParameters<SELogicErrorException>([&] { query->Clone(); }));
    // The refused copy's column must have left t again, which leaves the original column as the
    // single entry.
    EXPECT_EQ(1u, ReferenceCount(*t));

    // A column read before its relation is registered: the rows a statement
    // modified are walked statement first for that reason.
    AutoPtr<AETable> target = Table(L"one");
    // The returned value reads the target table that the statement below the same node owns, so
    // here the reference stays inside the tree and cloning has to succeed.
    Value returned = ColumnOf(*target, 0);
    AEModifiedRows modified(List({returned}),
                            AutoPtr<AERowCountStatement>(new AEInsertDefaults(std::move(target))));
    Tree copy = modified.Clone();
    ExpectReadsOnlyItself(*copy, "modified rows");

    // The tree handed to the validator must be a copy.
    Tree original = SelectFromT();
    // SelectFromT builds its tree from new nodes and not through Clone, so its table has no origin
    // to be matched with. The refusal is an invalid argument here, not the logic error of a
    // reference that leads out of the tree.
    EXPECT_EQ(std::vector<std::string>{"AETree/Statement/AECloneValidator"},
              RaisedParameters<SEInvalidArgumentException>([&] { AECloneValidator().Validate(original.Get()); }));
}

// Every DML statement's clone reads its own copy of the target table and no
// longer registers with the source's tables.
TEST_F(CloneValidationTest, DmlClonesReadTheirOwnTables)
{
    // The relationship column is built from these two names alone; it is not made on a table of
    // the tree.
    AEQColumnName related;
    related.m_tableName = tavro_wstring("T");
    related.m_columnName = tavro_wstring("c");
    struct Case
    {
        std::string m_name;
        // The table is passed in rather than made inside, so the loop can keep a raw pointer to it
        // and count its columns after the statement has taken it over.
        std::function<Tree(AutoPtr<AETable>)> m_make;
    };
    const std::vector<Case> cases = {
        {"INSERT with a column list",
         [&](AutoPtr<AETable> in_table) {
             // The list is made in a statement of its own. The order in which function arguments
             // are evaluated is not fixed, so listing the columns inside the call could happen
             // after the table had been moved away.
             AutoPtr<AEValueList> listed = Listed(*in_table, {0});
             return Tree(Insert(std::move(in_table), std::move(listed), Row({Number("1")})).Detach());
         }},
        {"searched DELETE",
         [&](AutoPtr<AETable> in_table) {
             AutoPtr<AEBooleanExpr> condition = Equals(ColumnOf(*in_table, 0), Marker());
             return Tree(new AESearchedDelete(std::move(in_table), std::move(condition)));
         }},
        {"searched UPDATE",
         [&](AutoPtr<AETable> in_table) {
             AutoPtr<AESetClauseList> clauses(new AESetClauseList());
             clauses->AddNode(SharedPtr<AESetClause>(new AESetClause(ColumnOf(*in_table, 0), Marker())));
             // A second column object for the same table column: one is in the SET clause and one
             // in the condition, so two registrations have to be carried over to the copied table.
             AutoPtr<AEBooleanExpr> condition = Equals(ColumnOf(*in_table, 0), Number("2"));
             return Tree(new AESearchedUpdate(std::move(in_table), std::move(clauses), std::move(condition)));
         }},
        {"searched UPSERT from a relationship column",
         [&](AutoPtr<AETable> in_table) {
             AutoPtr<AESetClauseList> clauses(new AESetClauseList());
             clauses->AddNode(
                 SharedPtr<AESetClause>(new AESetClause(ColumnOf(*in_table, 0), Value(new AERelationshipColumn(related)))));
             return Tree(new AESearchedUpsert(std::move(in_table), std::move(clauses),
                                              AutoPtr<AEBooleanExpr>(new AEBooleanTrue())));
         }},
        {"INSERT DEFAULT VALUES", [&](AutoPtr<AETable> in_table) { return Tree(new AEInsertDefaults(std::move(in_table))); }},
        {"the rows an UPDATE modified",
         [&](AutoPtr<AETable> in_table) {
             // The returned list and the SET clause both read the table that the inner update will
             // own, so both are built before the move.
             AutoPtr<AEValueList> returned = Listed(*in_table, {0});
             AutoPtr<AESetClauseList> clauses(new AESetClauseList());
             clauses->AddNode(SharedPtr<AESetClause>(new AESetClause(ColumnOf(*in_table, 0), Number("3"))));
             return Tree(new AEModifiedRows(
                 std::move(returned), AutoPtr<AERowCountStatement>(new AESearchedUpdate(
                                          std::move(in_table), std::move(clauses), AutoPtr<AEBooleanExpr>(new AEBooleanTrue())))));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        AutoPtr<AETable> table = Table(L"one");
        const AETable* source = table.Get();
        Tree statement = c.m_make(std::move(table));
        // Counted once the statement is complete, since the number depends on the case: the
        // searched UPDATE makes two columns, INSERT DEFAULT VALUES none.
        const size_t registered = ReferenceCount(*source);
        Tree clone;
        EXPECT_NO_THROW(clone = statement->Clone());
        if (clone.IsNull())
        {
            continue;
        }
        // An unchanged count shows that no column of the clone is registered with the source
        // table.
        EXPECT_EQ(registered, ReferenceCount(*source)) << c.m_name;
        ExpectReadsOnlyItself(*clone, c.m_name);
        // Here the clone is compared with itself, before and after the source is destroyed; a
        // change would mean that an answer had come from the source.
        const std::vector<std::string> answers = Answers(*clone);
        statement = Tree();
        EXPECT_EQ(answers, Answers(*clone)) << c.m_name;
    }
}

} // namespace
