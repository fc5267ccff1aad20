// The statement base, the statement list, the query and the modified-rows
// statement: casts, parameter records, caches, the referenced relations.
#include "../AEBuilder/named_relation_testing.h"
#include "MemoryEngineContext.h"
#include "table_relation_testing.h"

#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Statement/AECloneValidator.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Statement/AEStatementNodes.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExtSupportedConversions.h"
#include "SQLEngine/ETree/Value/ETNull.h"
#include "SQLEngine/ETree/Value/ETParameterData.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace AEBuilderTesting;

namespace {

using Shared = SharedPtr<AEValueExpr>;

// At file scope, so that the captureless lambda that builds an AEMerge can use it and it outlives
// that statement.
DSIExtSupportedConversions s_conversions;

// A relation over a value list whose items are its columns.
class Listing : public AEUnaryExprT<AERelationalExpr, AEValueList>
{
public:
    void SetDataNeeded(uint16_t, bool) override {}
    explicit Listing(AutoPtr<AEValueList> in_items) : AEUnaryExprT(std::move(in_items)) {}
    Listing(const Listing&) = default;

    // Gives visitors no kind of its own to act on, so a visitor treats it by its default.
    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new Listing(*this)); }
    AENodeType GetNodeType() const override { return AE_NT_RX_PROJECT; }
    tavro_wstring GetLogString() const override { return tavro_wstring("Listing"); }
    uint16_t GetColumnCount() const override { return static_cast<uint16_t>(GetOperand()->GetChildCount()); }
    Tavro::DSI::IColumn* GetColumn(uint16_t in_index) const override
    {
        // Column n is item n of the list, seen through its column interface. The list keeps the
        // ownership, so the pointer lasts no longer than the item.
        return GetOperand()->GetChild(in_index)->GetAsValueExpr();
    }
};

// A row-count statement of a chosen kind, for the kinds without a class that
// can stand as an operand of AEModifiedRows.
template <AENodeType Type>
class RowCountLeaf : public AETerminalExprT<AERowCountStatement>
{
public:
    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new RowCountLeaf(*this)); }
    // The kind is a template argument because the test of AEModifiedRows needs operands that
    // differ by the node type they report.
    AENodeType GetNodeType() const override { return Type; }
    tavro_wstring GetLogString() const override { return tavro_wstring("RowCountLeaf"); }
    const Tavro::DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override
    {
        // The function returns a reference, so it has to name an object that outlives the call,
        // here a shared constant.
        return Tavro::DSI::ExecutedSQLInfo::UNKNOWN_STATEMENT;
    }
};

// A condition that logs its destruction.
class LoggedCondition : public BooleanLeaf
{
public:
    // The vector is borrowed and written to in the destructor, so it must be declared before
    // whatever ends up owning the condition.
    explicit LoggedCondition(std::vector<std::string>* io_destroyed) : m_destroyed(io_destroyed) {}
    ~LoggedCondition() override { m_destroyed->push_back("condition"); }

private:
    std::vector<std::string>* m_destroyed;
};

AutoPtr<AEValueList> ListOf(std::vector<Shared> in_items)
{
    AutoPtr<AEValueList> list(new AEValueList());
    for (const Shared& item : in_items)
    {
        // Adds another reference to the same node, not a copy. A test that keeps its own Shared
        // therefore sees what a statement does to the node inside the tree.
        list->AddNode(item);
    }
    return list;
}

AutoPtr<AEQuery> QueryOver(AutoPtr<AERelationalExpr> in_relation)
{
    // Detach gives up ownership so that the same node can be wrapped again as the AEQueryOperation
    // that the query takes; nothing is copied.
    return AutoPtr<AEQuery>(new AEQuery(AutoPtr<AEQueryOperation>(in_relation.Detach())));
}

AutoPtr<AEStatement> InsertDefaults()
{
    return AutoPtr<AEStatement>(new AEInsertDefaults(MakeTable("t", {"a"})));
}

struct CastCase
{
    const char* name;
    // Returns a bare address because each cast has its own return type; as const void* they fit
    // one signature and can be compared with the statement's address.
    std::function<const void*(AEStatement&)> cast;
};

std::vector<CastCase> EveryStatementCast()
{
    std::vector<CastCase> casts;
// The operation's name is turned into a string as well as called, so the name expected in a
// refusal cannot drift from the cast that was made.
#define AE_CAST_CASE(Class, Operation) \
    casts.push_back({#Operation, [](AEStatement& io_statement) -> const void* { return io_statement.Operation(); }});
    // The list macro applies the case to each downcast it holds, so a cast added there is covered
    // by the tests without a change here.
    AE_STATEMENT_DOWNCASTS(AE_CAST_CASE)
#undef AE_CAST_CASE
    return casts;
}

// Each cast either answers the statement itself or raises naming itself and
// the statement base; the answered casts are returned.
std::vector<std::string> AnsweredCasts(AEStatement& io_statement)
{
    // Filled in the order of the macro's list, so the expected vectors in the tests must follow
    // that order too.
    std::vector<std::string> answered;
    for (const CastCase& cast : EveryStatementCast())
    {
        try
        {
            // Compares addresses, so a cast that answers with some other object, such as a child,
            // fails even though it raised nothing.
            EXPECT_EQ(static_cast<const void*>(&io_statement), cast.cast(io_statement)) << cast.name;
            answered.push_back(cast.name);
        }
        catch (const SEInvalidOperationException& e)
        {
            const std::vector<tavro_wstring>& parameters = e.GetMessageParams();
            // A wrong count is only noted, and at() below then raises on a missing entry where
            // plain indexing would read past the end.
            EXPECT_EQ(3u, parameters.size()) << cast.name;
            EXPECT_EQ(cast.name, parameters.at(0).GetAsUTF8());
            EXPECT_EQ("AETree/Statement/AEStatement", parameters.at(1).GetAsUTF8());
        }
    }
    return answered;
}

} // namespace

TEST(StatementTest, EachStatementAnswersOnlyItsOwnCasts)
{
    // Guards the tests built on the list: if casts dropped out of the macro, the loops would just
    // check fewer of them and still pass. The number has to change along with the list.
    EXPECT_EQ(22u, EveryStatementCast().size());
    AutoPtr<AEQuery> query = QueryOver(TypedRelation::Of({Typed("a", 4)}));
    EXPECT_EQ(std::vector<std::string>{"GetAsQuery"}, AnsweredCasts(*query));
    // The const overloads are separate functions that AnsweredCasts never reaches, so one that
    // answers and one that refuses are tried here.
    const AEStatement& constQuery = *query;
    EXPECT_EQ(query.Get(), constQuery.GetAsQuery());
    EXPECT_THROW(constQuery.GetAsInsert(), SEInvalidOperationException);

    AutoPtr<AEStatement> insertDefaults = InsertDefaults();
    EXPECT_EQ((std::vector<std::string>{"GetAsInsertDefaults", "GetAsRowCountStatement"}),
              AnsweredCasts(*insertDefaults));
    // Takes the node out of insertDefaults, which is empty from here on. The check just above has
    // shown that GetAsRowCountStatement answers with this very node, so the new owner gets the
    // whole statement.
    AEModifiedRows modified(AutoPtr<AEValueList>(new AEValueList()),
                            AutoPtr<AERowCountStatement>(insertDefaults.Detach()->GetAsRowCountStatement()));
    EXPECT_EQ(std::vector<std::string>{"GetAsModifiedRows"}, AnsweredCasts(modified));
    AEDropTable dropTable(tavro_wstring("c"), tavro_wstring("s"), tavro_wstring("t"));
    EXPECT_EQ((std::vector<std::string>{"GetAsDropTable", "GetAsRowCountStatement"}), AnsweredCasts(dropTable));

    EXPECT_EQ(Tavro::DSI::ExecutedSQLInfo::SELECT_CURSOR.GetCode(), query->GetExecutedSQLInfo().GetCode());
    // Wrapping a row-count statement does not pass on its information: the wrapper reports code 0
    // with an empty description.
    EXPECT_EQ(0, modified.GetExecutedSQLInfo().GetCode());
    EXPECT_TRUE(modified.GetExecutedSQLInfo().GetDescription().IsEmpty());
}

// Every parameter node of one number shares one record, made from the first
// node asked; the parameter is not asked again for that number.
TEST(StatementTest, OneParameterRecordPerNumber)
{
    AutoPtr<AEQuery> query = QueryOver(TypedRelation::Of({Typed("a", 4)}));
    int32_t bound = 7;
    // The test only compares this address with what the record returns and reads no SqlData
    // through it, so any distinct pointer will do.
    Tavro::Support::SqlData* output = reinterpret_cast<Tavro::Support::SqlData*>(&bound);
    FerrowTest::MemoryEngineContext engine;
    AEParameter parameter(2, false, engine.Get());
    parameter.SetInputData(&bound, sizeof(bound));
    parameter.SetOutputData(output);
    SharedPtr<ETParameterData> record = query->GetOrCreateParameterData(&parameter);
    ASSERT_FALSE(record.IsNull());
    EXPECT_FALSE(record->IsNull());
    EXPECT_FALSE(record->IsDefaultValue());
    EXPECT_EQ(output, record->GetOutputData());

    AutoPtr<AEParameter> clone = CloneNode(parameter);
    // A varying parameter raises when it is asked for its data, as the unbound marker shows
    // further down. Getting the record without an error therefore proves that it was found by
    // number 2 alone.
    clone->SetValueVariesDuringExecution(true);
    EXPECT_EQ(record.Get(), query->GetOrCreateParameterData(clone.Get()).Get()) << "the clone is not asked";
    // The same trap set on the first node: its record was made earlier, so even its own later
    // change goes unnoticed.
    parameter.SetValueVariesDuringExecution(true);
    EXPECT_EQ(record.Get(), query->GetOrCreateParameterData(&parameter).Get());

    // A marker without input yet gets a record holding no input; one whose
    // value varies gets none, and is asked again next time.
    AEParameter unbound(1, true, engine.Get());
    unbound.SetValueVariesDuringExecution(true);
    EXPECT_EQ((std::vector<std::string>{"CannotQueryParameterValueDuringPassdown"}),
              RaisedSqlError([&] { query->GetOrCreateParameterData(&unbound); }));
    unbound.SetValueVariesDuringExecution(false);
    // The refused call must have left nothing behind under number 1, so that this call makes a
    // fresh record.
    SharedPtr<ETParameterData> empty = query->GetOrCreateParameterData(&unbound);
    EXPECT_TRUE(empty->IsNull());
    EXPECT_TRUE(empty->IsDefaultValue());

    std::vector<uint16_t> numbers;
    for (const auto& entry : query->GetParameterDatas())
    {
        numbers.push_back(entry.first);
        EXPECT_FALSE(entry.second.IsNull());
    }
    // Number 2 was recorded first, yet 1 comes out first: the entries are walked in order of their
    // number. The repeated calls for 2 left a single entry.
    EXPECT_EQ((std::vector<uint16_t>{1, 2}), numbers);

    // A copy of a materialized statement starts without records and caches.
    AEModifiedRows modified(AutoPtr<AEValueList>(new AEValueList()),
                            AutoPtr<AERowCountStatement>(InsertDefaults().Detach()->GetAsRowCountStatement()));
    modified.GetOrCreateParameterData(&unbound);
    std::vector<std::string> destroyed;
    // The test keeps no reference of its own, so the node dies, and logs it, as soon as the last
    // cache holding it is dropped.
    modified.CacheValueExpr(MakeLeaf<Shared>("cached", &destroyed));
    AutoPtr<AEModifiedRows> copy = CloneNode(modified);
    EXPECT_TRUE(copy->GetParameterDatas().empty());
    // The copy is reset while the original still holds its cached node, so an entry in the log at
    // this point would mean that the copy had freed something not its own.
    copy->Reset();
    EXPECT_TRUE(destroyed.empty()) << "the copy shares no cached node";
    modified.Reset();
    EXPECT_EQ(std::vector<std::string>{"cached"}, destroyed);
}

TEST(StatementTest, ResetDropsTheCachesAndRecordsAndClearsEveryValueAndRelationLink)
{
    std::vector<std::string> destroyed;
    // The test holds on to both values so that it can read their links after the reset; the same
    // nodes sit in the Listing's value list inside the tree.
    Shared first = Typed("a", 4);
    Shared second = Typed("b", 4);
    AutoPtr<AEQuery> query = QueryOver(AutoPtr<AERelationalExpr>(new Pair(
        AutoPtr<AERelationalExpr>(new Listing(ListOf({first, second}))), TypedRelation::Of({Typed("c", 4)}))));
    ETNull executed;
    // Both values link to one object on the stack, so a link must not own its target; Reset may
    // only clear it.
    first->SetMaterializedExpr(&executed);
    second->SetMaterializedExpr(&executed);
    // The outer relation and its second child are both linked, so a reset that cleared only the
    // query's direct operand would leave inner behind and fail.
    AERelationalExpr* top = query->GetOperand()->GetAsRelationalExpr();
    AERelationalExpr* inner = top->GetChild(1)->GetAsRelationalExpr();
    TestETRelation executedRelation(Tavro::SQLEngine::ET_NT_RX_PROJECT, {});
    top->SetMaterializedExpr(&executedRelation);
    inner->SetMaterializedExpr(&executedRelation);
    query->CacheBooleanExpr(AutoPtr<AEBooleanExpr>(new LoggedCondition(&destroyed)));
    // An empty pointer may be cached as well; it must neither break Reset nor add to the log.
    query->CacheBooleanExpr(AutoPtr<AEBooleanExpr>());
    query->CacheValueExpr(MakeLeaf<Shared>("value", &destroyed));
    FerrowTest::MemoryEngineContext engine;
    AEParameter parameter(1, false, engine.Get());
    query->GetOrCreateParameterData(&parameter);

    query->Reset();
    // Reading the log right after Reset, with the query still alive, shows that Reset itself frees
    // the cached nodes and not the query's destructor.
    EXPECT_EQ((std::vector<std::string>{"condition", "value"}), destroyed);
    EXPECT_TRUE(query->GetParameterDatas().empty());
    EXPECT_EQ(nullptr, first->GetMaterializedExpr());
    EXPECT_EQ(nullptr, second->GetMaterializedExpr());
    EXPECT_EQ(nullptr, top->GetMaterializedExpr());
    EXPECT_EQ(nullptr, inner->GetMaterializedExpr());
    // A statement never materialized: nothing to drop, the links still cleared.
    first->SetMaterializedExpr(&executed);
    query->Reset();
    EXPECT_EQ(nullptr, first->GetMaterializedExpr());
    // The second Reset found nothing to free, so the count is still the two from the first.
    EXPECT_EQ(2u, destroyed.size());
}

TEST(StatementTest, ReferencedNamedRelationsAreTheNamedOnesWithReferencedColumns)
{
    // The query takes ownership of both tables just below. These pointers serve for the columns
    // and the comparisons and are valid only while the query lives.
    TestTable* unreferenced = new TestTable("u", {"x"});
    TestTable* referenced = new TestTable("r", {"x", "y"});
    AutoPtr<AEQuery> query = QueryOver(AutoPtr<AERelationalExpr>(
        new Pair(AutoPtr<AERelationalExpr>(unreferenced), AutoPtr<AERelationalExpr>(referenced))));
    EXPECT_TRUE(query->GetReferencedNamedRelations().empty());

    // Constructing the column is enough to mark the table's column as referenced: nothing else
    // happens between the empty list above and the result below.
    SharedPtr<AEColumn> column(new AEColumn(referenced, 1));
    const std::vector<AENamedRelationalExpr*> expected = {referenced};
    EXPECT_EQ(expected, query->GetReferencedNamedRelations());
    EXPECT_EQ(expected, query->GetReferencedNamedRelations()) << "a second call does not double the list";

    SharedPtr<AEColumn> other(new AEColumn(unreferenced, 0));
    // The order is that of the tree, left before right, not that of the references: the left table
    // comes first though its column was made last.
    EXPECT_EQ((std::vector<AENamedRelationalExpr*>{unreferenced, referenced}), query->GetReferencedNamedRelations());
    query->Reset();
    EXPECT_EQ(2u, query->GetReferencedNamedRelations().size()) << "Reset leaves the referenced relations";
}

TEST(StatementTest, AQueryDescribesItsResultAndRefusesToCloneUnvalidated)
{
    AutoPtr<AEQuery> query = QueryOver(TypedRelation::Of({Typed("a", 4), Typed("b", 12, -1, -1, 20)}));
    AutoPtr<Tavro::DSI::DSIResultSetColumns> columns = query->CreateResultSetColumns();
    AutoPtr<Tavro::DSI::DSIResultSetColumns> again = query->CreateResultSetColumns();
    EXPECT_NE(columns.Get(), again.Get());
    // ASSERT stops the test here if the count is wrong, since the next line reads column 1.
    ASSERT_EQ(2u, columns->GetColumnCount());
    EXPECT_EQ(12, columns->GetColumn(1)->GetMetadata()->GetSqlType());
    EXPECT_EQ(2u, again->GetColumnCount());

    // The test relation is of no kind clone validation handles.
    EXPECT_EQ("DefaultVisit", RaisedParameters<SEInvalidOperationException>([&] { query->Clone(); }).at(0));
}

// The validator finds each copied relation through the source it was
// copied from; only copies can be registered, and each source once.
TEST(StatementTest, TheCloneValidatorMapsSourcesToTheirCopies)
{
    TestTable source("t", {"a"});
    TestTable unregistered("u", {"b"});
    AutoPtr<AERelationalExpr> copy = CloneNode(static_cast<AERelationalExpr&>(source));
    // Copied from the copy, so its recorded source is copy and not source. The validator thus
    // follows one step only, and each of the two lookups below has its own answer.
    AutoPtr<AERelationalExpr> copyOfCopy = CloneNode(*copy);
    AECloneValidator validator;
    validator.CacheClone(copy.Get());
    validator.CacheClone(copyOfCopy.Get());
    EXPECT_EQ(copy.Get(), validator.GetClone(&source));
    EXPECT_EQ(copyOfCopy.Get(), validator.GetClone(copy.Get()));
    EXPECT_EQ(std::vector<std::string>{"AETree/Statement/AECloneValidator"},
              RaisedParameters<SELogicErrorException>([&] { validator.GetClone(&unregistered); }));
    EXPECT_EQ(std::vector<std::string>{"AETree/Statement/AECloneValidator"},
              RaisedParameters<SEInvalidArgumentException>([&] { validator.CacheClone(&unregistered); }));
    EXPECT_EQ(copy.Get(), validator.GetClone(&source)) << "a refused relation changes nothing";
    // The death test runs the statement in a child process, so the map here is untouched. The
    // pattern matches the text of the assertion, so renaming m_cloneMap or origin means changing
    // it, and it needs a build with assertions on.
    EXPECT_DEATH(validator.CacheClone(copy.Get()), "m_cloneMap.end\\(\\) == m_cloneMap.find\\(origin\\)");
}

TEST(StatementTest, ModifiedRowsTakeOnlyTheFiveModifyingStatements)
{
    AutoPtr<AEStatement> insertDefaults = InsertDefaults();
    AEModifiedRows accepted(AutoPtr<AEValueList>(new AEValueList()),
                            AutoPtr<AERowCountStatement>(insertDefaults.Detach()->GetAsRowCountStatement()));
    EXPECT_EQ(AE_NT_STMT_INSERTDEFAULTS, accepted.GetChild(1)->GetNodeType());
    std::vector<AENode*> dependencies;
    accepted.GetDirectDependencies(dependencies);
    // The order of the dependencies is fixed: first the list of columns, then the statement.
    EXPECT_EQ((std::vector<AENode*>{accepted.GetChild(0), accepted.GetChild(1)}), dependencies);

    // These are factories and not finished statements because each attempt uses up its operand,
    // and a maker is run only when its turn comes.
    const std::vector<std::function<AERowCountStatement*()>> refused = {
        [] {
            AutoPtr<AEValueList> values(new AEValueList());
            values->AddNode(SharedPtr<AEValueExpr>(new AENull()));
            return new AEMerge(MakeTable("t", {"a"}), AutoPtr<AERelationalExpr>(new RelationalLeaf()),
                               AutoPtr<AEBooleanExpr>(new BooleanLeaf()), AutoPtr<AESetClauseList>(new AESetClauseList()),
                               AutoPtr<AEValueList>(new AEValueList()), std::move(values), s_conversions);
        },
        [] { return new RowCountLeaf<AE_NT_STMT_QUERY>(); },
        [] { return new AEDropTable(tavro_wstring("c"), tavro_wstring("s"), tavro_wstring("t")); },
        [] {
            return new AECreateIndex(tavro_wstring("i"), {}, tavro_wstring(), false, TestResultSet::Named("t", {"a"}));
        },
    };
    for (const auto& make : refused)
    {
        // Declared before the list, since the leaf writes to it when it is destroyed.
        std::vector<std::string> destroyed;
        AutoPtr<AEValueList> columns(new AEValueList());
        columns->AddNode(MakeLeaf<Shared>("column", &destroyed));
        AutoPtr<AERowCountStatement> statement(make());
        // Read now because the statement is moved away below and the messages still need its type.
        const AENodeType type = statement->GetNodeType();
        EXPECT_EQ("AETree/Statement/AEModifiedRows",
                  RaisedParameters<SEInvalidArgumentException>(
                      [&] { AEModifiedRows(std::move(columns), std::move(statement)); })
                      .at(0))
            << type;
        // The variable columns is still in scope here, so the entry shows that ownership had
        // already passed to the constructor and that the refusal freed the list.
        EXPECT_EQ(std::vector<std::string>{"column"}, destroyed) << "the operands are freed: " << type;
    }
}

TEST(StatementTest, ModifiedRowsNameTheTableTheirStatementChanges)
{
    // Each maker takes the table as an argument, so that the test can note the table's driver
    // object before the statement swallows it.
    const std::vector<std::function<AERowCountStatement*(AutoPtr<AETable>)>> statements = {
        [](AutoPtr<AETable> in_table) { return new AEInsertDefaults(std::move(in_table)); },
        [](AutoPtr<AETable> in_table) {
            return new AESearchedDelete(std::move(in_table), AutoPtr<AEBooleanExpr>(new BooleanLeaf()));
        },
        [](AutoPtr<AETable> in_table) {
            return new AESearchedUpdate(std::move(in_table), AutoPtr<AESetClauseList>(new AESetClauseList()),
                                        AutoPtr<AEBooleanExpr>(new BooleanLeaf()));
        },
        [](AutoPtr<AETable> in_table) {
            return new AESearchedUpsert(std::move(in_table), AutoPtr<AESetClauseList>(new AESetClauseList()),
                                        AutoPtr<AEBooleanExpr>(new BooleanLeaf()));
        },
    };
    for (const auto& make : statements)
    {
        AutoPtr<AETable> table = MakeTable("target", {"a"});
        // Has to be fetched before the table is moved into the statement. The shared reference
        // also keeps the driver table alive for the comparison by address.
        const SharedPtr<Tavro::SQLEngine::DSIExtResultSet> driverTable = table->GetTable();
        AEModifiedRows modified(AutoPtr<AEValueList>(new AEValueList()),
                                AutoPtr<AERowCountStatement>(make(std::move(table))));
        EXPECT_EQ(driverTable.Get(), modified.GetTargetTable().Get()) << modified.GetChild(1)->GetNodeType();
    }
}

TEST(StatementTest, ColumnsToIndicesInListOrderWithRepeats)
{
    TestTable table("t", {"a", "b", "c"});
    AutoPtr<AEValueList> columns(new AEValueList());
    // Out of order and with a repeat on purpose: a result that was sorted or freed of duplicates
    // would be {0, 2} and fail.
    for (uint16_t number : {2, 0, 2})
    {
        columns->AddNode(Shared(new AEColumn(&table, number)));
    }
    EXPECT_EQ((std::vector<uint16_t>{2, 0, 2}), AEModifiedRows::ColumnsToIndices(*columns));
}

TEST(StatementTest, TheStatementListOwnsItsStatementsInOrder)
{
    AEStatements statements;
    // On an empty list even index 0 is out of range and raises, rather than giving null.
    EXPECT_EQ((std::vector<std::string>{"AETree/Statement/AEStatements"}),
              std::vector<std::string>{
                  RaisedParameters<SEInvalidArgumentException>([&] { statements.GetStatement(0); }).at(0)});
    AutoPtr<AEStatement> first = InsertDefaults();
    // Kept because the AutoPtr is empty after the move, and the later checks compare by address to
    // show that the list stores the node itself.
    AEStatement* firstNode = first.Get();
    statements.AddStatement(std::move(first));
    EXPECT_TRUE(first.IsNull());
    AutoPtr<AEStatement> second(new AEDropTable(tavro_wstring("c"), tavro_wstring("s"), tavro_wstring("t")));
    AEStatement* secondNode = second.Get();
    statements.AddStatement(std::move(second));
    ASSERT_EQ(2u, statements.GetCount());
    EXPECT_EQ(firstNode, statements.GetStatement(0));
    EXPECT_EQ(secondNode, statements.GetStatement(1));
    // Valid indices run from 0 to the count less one, so with two statements 2 is the first to be
    // refused.
    EXPECT_THROW(statements.GetStatement(2), SEInvalidArgumentException);
}
