// The DDL and procedure-call statements over the in-memory engine's tables
// and procedures: what they keep, the driver objects their clones share, and
// the validated clones of CREATE TABLE AS SELECT and CALL.
#include "dml_testing.h"

#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESetOperation.h"
#include "SQLEngine/AETree/Statement/AEStatementNodes.h"
#include "SQLEngine/DSIExtProcedure.h"
#include "SQLEngine/TableSpecification.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace AETreeTesting;
using FerrowTest::RaisesA;

namespace {

// The references a shared object has.
template <class T>
size_t Shares(const SharedPtr<T>& in_object)
{
    // Retain adds a reference and the matching Release returns how many are left, so the count is
    // read without changing it. The tests compare such readings taken before and after an action
    // and don't rely on an absolute number.
    in_object->Retain();
    return in_object->Release();
}

// Turns each index column into "name:order", with the sort order as its enum number: a descending
// f reads "f:1", an ascending i "i:0" and an unsorted d "d:2". The input order is kept, so one
// comparison covers names, sort orders and sequence.
std::vector<std::string> NamesAndOrders(const std::vector<DSIExtIndexColumn>& in_columns)
{
    std::vector<std::string> names;
    for (DSIExtIndexColumn column : in_columns)
    {
        tavro_wstring name;
        column.GetName(name);
        names.push_back(name.GetAsUTF8() + ":" + std::to_string(column.GetSortOrder()));
    }
    return names;
}

tavro_wstring Text(const char* in_text)
{
    return tavro_wstring(in_text);
}

class DdlStatementsTest : public DmlTest
{
protected:
    SharedPtr<DSIExtResultSet> DriverTable(const wchar_t* in_name)
    {
        return m_engine->OpenTable(Text("SPARK"), Text("default"), tavro_wstring(in_name), TABLE_OPEN_READ_WRITE);
    }

    static SharedPtr<TableSpecification> Specification()
    {
        // No constraints and no columns: the tests compare only the identity and reference count
        // of this object, so its contents don't matter.
        Tavro::Support::AutoVector<TableConstraint> constraints;
        return SharedPtr<TableSpecification>(new TableSpecification(
            Text("SPARK"), Text("default"), Text("made"), constraints,
            AutoPtr<Tavro::DSI::IColumns>(new Tavro::DSI::DSIResultSetColumns())));
    }

    // SELECT x FROM one.
    AutoPtr<AERelationalExpr> SelectX()
    {
        AutoPtr<AETable> one = Table(L"one");
        // The column has to be taken while the AutoPtr still owns the table. Detach on the next
        // line hands the table to the projection, after which one can no longer be dereferenced.
        Value x = ColumnOf(*one, 0);
        return AutoPtr<AERelationalExpr>(new AEProject(AutoPtr<AERelationalExpr>(one.Detach()), List({x})));
    }

    AutoPtr<AECreateTableAsSelect> CreateAs(AutoPtr<AERelationalExpr> in_query)
    {
        // The texts "schema" and "catalog" name the argument positions they are passed in, so a
        // swap of the two inside the statement shows up in the getters.
        return AutoPtr<AECreateTableAsSelect>(new AECreateTableAsSelect(
            Text("schema"), Text("catalog"), Text("copy"), {Text("a")}, std::move(in_query)));
    }

    // {call plain(1, ?)}.
    AutoPtr<AEProcedureCall> CallPlain()
    {
        SharedPtr<DSIExtProcedure> procedure =
            m_engine->OpenProcedure(Text("SPARK"), Text("default"), Text("plain"));
        // The two arguments are of different kinds, a literal and then a parameter marker, so a
        // test can tell by node type which argument it has reached in the list.
        Value literal = Number("1");
        AutoPtr<AEProcedure> node(new AEProcedure(procedure, List({literal, Marker()}), false));
        return AutoPtr<AEProcedureCall>(new AEProcedureCall(std::move(node)));
    }
};

TEST_F(DdlStatementsTest, CreateIndexKeepsItsColumnsInOrderItsTypeAndUniqueFlag)
{
    SharedPtr<DSIExtResultSet> table = DriverTable(L"t");
    Tavro::DSI::IColumns& columns = *table->GetSelectColumns();
    // The keys run against the table's own order (column 2, then column 0) and differ in sort
    // order. A statement that sorted them by position or lost a direction would not give "f:1",
    // "i:0".
    const std::vector<DSIExtIndexColumn> keys = {DSIExtIndexColumn(columns.GetColumn(2), DSIEXT_SORT_DESCENDING),
                                                 DSIExtIndexColumn(columns.GetColumn(0), DSIEXT_SORT_ASCENDING)};
    AECreateIndex plain(Text("by_f"), keys, tavro_wstring(), false, table);
    EXPECT_EQ("by_f", plain.GetName().GetAsUTF8());
    EXPECT_EQ((std::vector<std::string>{"f:1", "i:0"}), NamesAndOrders(plain.GetColumns()));
    // An index made without a type keeps an empty string; no default type is filled in.
    EXPECT_TRUE(plain.GetType().IsEmpty());
    EXPECT_FALSE(plain.IsUnique());
    EXPECT_EQ(table.Get(), plain.GetTable().Get());

    AECreateIndex unique(Text("u"), keys, Text("BTREE"), true, table);
    EXPECT_TRUE(unique.IsUnique());
    EXPECT_EQ("BTREE", unique.GetType().GetAsUTF8());
    EXPECT_EQ(&unique, unique.GetAsCreateIndex());
    // The statement info is compared by address: the getter has to return the shared CREATE_INDEX
    // object itself, not an equal copy.
    EXPECT_EQ(&Tavro::DSI::ExecutedSQLInfo::CREATE_INDEX, &unique.GetExecutedSQLInfo());
}

// The leaf statements' clones share their driver objects with the source
// (one reference more) and outlive it.
TEST_F(DdlStatementsTest, LeafClonesShareTheirDriverObjectsAndOutliveTheSource)
{
    SharedPtr<DSIExtResultSet> table = DriverTable(L"t");
    SharedPtr<TableSpecification> specification = Specification();
    AutoPtr<AENode> createIndex(new AECreateIndex(
        Text("i1"), {DSIExtIndexColumn(table->GetSelectColumns()->GetColumn(1), DSIEXT_SORT_NONE)}, Text(""), true,
        table));
    AutoPtr<AENode> createTable(new AECreateTable(specification));
    AutoPtr<AENode> dropIndex(new AEDropIndex(Text("i1"), table));
    // The counts are read once the source statements exist, so the references those hold are
    // already included and any later difference comes from the clones alone.
    const size_t tableShares = Shares(table);
    const size_t specificationShares = Shares(specification);

    AutoPtr<AENode> indexCopy = createIndex->Clone();
    AutoPtr<AENode> tableCopy = createTable->Clone();
    AutoPtr<AENode> dropCopy = dropIndex->Clone();
    // Both the CREATE INDEX and the DROP INDEX copy refer to the table, which makes two more
    // references; only the CREATE TABLE copy refers to the specification, which makes one.
    EXPECT_EQ(tableShares + 2, Shares(table));
    EXPECT_EQ(specificationShares + 1, Shares(specification));
    // Assigning an empty AutoPtr destroys each source. The checks below then read the copies only,
    // so a copy that still pointed into its source would be caught. The test's own references keep
    // the table and specification alive for the comparisons.
    createIndex = AutoPtr<AENode>();
    createTable = AutoPtr<AENode>();
    dropIndex = AutoPtr<AENode>();

    AECreateIndex& index = *indexCopy->GetAsStatement()->GetAsCreateIndex();
    EXPECT_EQ(table.Get(), index.GetTable().Get());
    EXPECT_EQ((std::vector<std::string>{"d:2"}), NamesAndOrders(index.GetColumns()));
    EXPECT_TRUE(index.IsUnique());
    EXPECT_EQ("i1", index.GetName().GetAsUTF8());
    EXPECT_EQ(specification.Get(), tableCopy->GetAsStatement()->GetAsCreateTable()->GetTableSpecification().Get());
    EXPECT_EQ(table.Get(), dropCopy->GetAsStatement()->GetAsDropIndex()->GetTable().Get());
    EXPECT_EQ("i1", dropCopy->GetAsStatement()->GetAsDropIndex()->GetName().GetAsUTF8());
}

TEST_F(DdlStatementsTest, EachStatementReportsItsKindAndChildren)
{
    SharedPtr<DSIExtResultSet> table = DriverTable(L"t");
    AutoPtr<AEStatement> createIndex(new AECreateIndex(Text("i"), {}, Text(""), false, table));
    AutoPtr<AEStatement> createTable(new AECreateTable(Specification()));
    AutoPtr<AEStatement> createAs(CreateAs(SelectX()).Detach());
    // A DROP INDEX may be made without a table. The null reference is kept as it is and read back
    // further down.
    AutoPtr<AEStatement> dropIndex(new AEDropIndex(Text("i"), SharedPtr<DSIExtResultSet>()));
    AutoPtr<AEStatement> dropTable(new AEDropTable(Text("c"), Text("s"), Text("t")));
    AutoPtr<AEStatement> call(CallPlain().Detach());
    struct Case
    {
        AEStatement* m_statement;
        AENodeType m_type;
        const char* m_log;
        const Tavro::DSI::ExecutedSQLInfo* m_info;
        // Serves both as the expected child count and as the first index past the end, which
        // GetChild has to refuse. For a statement without children that is index 0.
        size_t m_children;
    };
    const std::vector<Case> cases = {
        {createIndex.Get(), AE_NT_STMT_CREATEINDEX, "AECreateIndex", &Tavro::DSI::ExecutedSQLInfo::CREATE_INDEX, 0},
        {createTable.Get(), AE_NT_STMT_CREATETABLE, "AECreateTable", &Tavro::DSI::ExecutedSQLInfo::CREATE_TABLE, 0},
        {createAs.Get(), AE_NT_STMT_CREATETABLEASSELECT, "AECreateTableAsSelect",
         &Tavro::DSI::ExecutedSQLInfo::CREATE_TABLE, 1},
        {dropIndex.Get(), AE_NT_STMT_DROPINDEX, "AEDropIndex", &Tavro::DSI::ExecutedSQLInfo::DROP_INDEX, 0},
        {dropTable.Get(), AE_NT_STMT_DROPTABLE, "AEDropTable", &Tavro::DSI::ExecutedSQLInfo::DROP_TABLE, 0},
        {call.Get(), AE_NT_STMT_PROCEDURECALL, "AEProcedureCall", &Tavro::DSI::ExecutedSQLInfo::CALL, 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_type, c.m_statement->GetNodeType()) << c.m_log;
        EXPECT_EQ(c.m_log, c.m_statement->GetLogString().GetAsUTF8());
        // Compared by address. CREATE TABLE and CREATE TABLE AS SELECT are different node types
        // but report the same CREATE_TABLE object.
        EXPECT_EQ(c.m_info, &c.m_statement->GetExecutedSQLInfo()) << c.m_log;
        // An assertion that stops the test, because the child access below relies on this count
        // being right.
        ASSERT_EQ(c.m_children, c.m_statement->GetChildCount()) << c.m_log;
        EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] { c.m_statement->GetChild(c.m_children); })) << c.m_log;
        if (0 != c.m_children)
        {
            EXPECT_EQ(c.m_statement, c.m_statement->GetChild(0)->GetParent()) << c.m_log;
        }
    }
    AECreateTableAsSelect& as = *createAs->GetAsCreateTableAsSelect();
    // The constructor takes the schema before the catalog.
    EXPECT_EQ("schema", as.GetSchemaName().GetAsUTF8());
    EXPECT_EQ("catalog", as.GetCatalogName().GetAsUTF8());
    EXPECT_EQ("copy", as.GetTableName().GetAsUTF8());
    EXPECT_EQ(std::vector<tavro_wstring>{Text("a")}, as.GetColumns());
    EXPECT_TRUE(dropIndex->GetAsDropIndex()->GetTable().IsNull());
    AEDropTable& drop = *dropTable->GetAsDropTable();
    // Unlike CREATE TABLE AS SELECT, DROP TABLE takes the catalog before the schema: the arguments
    // "c", "s", "t" read back as "c.s.t". Mixing up the two constructors' orders would compile,
    // since all these arguments are strings.
    EXPECT_EQ("c.s.t", (drop.GetCatalog() + Text(".") + drop.GetSchema() + Text(".") + drop.GetTable()).GetAsUTF8());
    AEProcedureCall& procedureCall = *static_cast<AEProcedureCall*>(call.Get());
    EXPECT_EQ(&procedureCall, procedureCall.GetAsProcedureCall());
    EXPECT_EQ(AE_NT_RX_PROCEDURE, procedureCall.GetOperand()->GetNodeType());

    // Both statements need their operand and raise an exception when made with a null one, so a
    // caller can still recover.
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] { CreateAs(AutoPtr<AERelationalExpr>()); }));
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([] { AEProcedureCall(AutoPtr<AEProcedure>()); }));
}

TEST_F(DdlStatementsTest, CreateTableAsSelectAndCallCloneValidated)
{
    AutoPtr<AECreateTableAsSelect> createAs = CreateAs(SelectX());
    AutoPtr<AENode> copy = createAs->Clone();
    AENode* copiedProject = copy->GetChild(0);
    EXPECT_NE(createAs->GetOperand(), copiedProject);
    // The path runs from the copied projection to its value list (child 1) and on to the first
    // value in it, the column x.
    const AEColumn* copiedColumn = copiedProject->GetChild(1)->GetChild(0)->GetAsValueExpr()->GetAsColumn();
    // The copied column has to refer to the table inside the copy. If it still named the source's
    // table, it would depend on a tree that may be destroyed first.
    EXPECT_EQ(copiedProject->GetChild(0), static_cast<const AENode*>(copiedColumn->GetNamedRelationalExpr()));
    EXPECT_EQ("schema", copy->GetAsStatement()->GetAsCreateTableAsSelect()->GetSchemaName().GetAsUTF8());

    AutoPtr<AEProcedureCall> call = CallPlain();
    AutoPtr<AENode> callCopy = call->Clone();
    AEProcedure& procedure = *call->GetOperand();
    AEProcedure& copiedProcedure = *callCopy->GetChild(0)->GetAsRelationalExpr()->GetAsProcedure();
    EXPECT_NE(&procedure, &copiedProcedure);
    EXPECT_EQ(callCopy.Get(), copiedProcedure.GetParent());
    // The argument list is copied along with the node, while the driver's procedure underneath
    // stays one object for both.
    EXPECT_NE(procedure.GetArguments(), copiedProcedure.GetArguments());
    EXPECT_EQ(2u, copiedProcedure.GetArguments()->GetChildCount());
    EXPECT_EQ(procedure.GetProcedure(), copiedProcedure.GetProcedure()) << "the driver's procedure is shared";
    // The source goes first, then the marker is read through the copy, which shows that the copied
    // arguments don't depend on the source tree.
    call = AutoPtr<AEProcedureCall>();
    EXPECT_EQ(AE_NT_VX_PARAMETER, copiedProcedure.GetArguments()->GetChild(1)->GetNodeType());
}

// A CREATE TABLE AS SELECT over EXCEPT cannot be cloned: the copy is gone and
// the source unchanged.
TEST_F(DdlStatementsTest, CreateTableAsSelectOverExceptRefusesItsClone)
{
    AutoPtr<AETable> t = Table(L"t");
    // The projection takes ownership of the table below, so a plain pointer is kept to look at it
    // after the failed clone. It stays valid as long as createAs lives.
    const AETable* source = t.Get();
    Value i = ColumnOf(*t, 0);
    AutoPtr<AERelationalExpr> left(new AEProject(AutoPtr<AERelationalExpr>(t.Detach()), List({i})));
    AutoPtr<AERelationalExpr> except(new AEExcept(m_context->GetCustomBehaviorProvider()->GetCoercionHandler(),
                                                  std::move(left), SelectX(), false));
    AutoPtr<AECreateTableAsSelect> createAs = CreateAs(std::move(except));
    const AENode* query = createAs->GetOperand();
    // The exception's first parameter names the visit that refused, which shows that the clone
    // failed at the EXCEPT node and not at a node above or below it.
    EXPECT_EQ("VisitExcept", RaisedParameters<SEInvalidOperationException>([&] { createAs->Clone(); }).at(0));
    // The source table still lists exactly the one column i. A column left over from the abandoned
    // copy and registered here would appear as a second entry.
    EXPECT_EQ(std::vector<AEColumn*>{i->GetAsColumn()}, source->GetReferencedColumns());
    EXPECT_EQ(query, createAs->GetOperand());
    EXPECT_EQ(createAs.Get(), query->GetParent());
}

TEST_F(DdlStatementsTest, CreateTableWithoutSpecificationEndsTheProcess)
{
    // A missing specification fails an assertion, in contrast to the null operands above, which
    // raise. There is no exception to catch, so callers have to pass a specification. The
    // parentheses are escaped because the expected text is a regular expression.
    EXPECT_DEATH(AECreateTable(SharedPtr<TableSpecification>()), "!m_tableSpecification.IsNull\\(\\)");
}

} // namespace
