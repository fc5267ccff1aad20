// The table and index definitions over the in-memory engine: the conflicts
// turned into SQL errors before the engine or the table is asked, what the
// engine and the table are asked, the row-count protocol over several
// parameter sets, and CREATE TABLE AS SELECT filling a recording template
// (the driver's long-data chunk size is process-wide, so this program runs
// apart from the other execution-tree tests).
#include "ddl_testing.h"

#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Statement/DDL/ETCreateIndexStatement.h"
#include "SQLEngine/ETree/Statement/DDL/ETCreateTableAsSelectStatement.h"
#include "SQLEngine/ETree/Statement/DDL/ETCreateTableStatement.h"
#include "SQLEngine/ETree/Statement/DDL/ETDropIndexStatement.h"
#include "SQLEngine/ETree/Statement/DDL/ETDropTableStatement.h"
#include "SQLEngine/ETree/Statement/ETChunkedValueCopy.h"
#include "SQLEngine/IIndexMetadata.h"
#include "etree_testing.h"

#include "AllocationCounting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace DDLTesting;
using ETreeTesting::RaisesInternal;
using ETreeTesting::TestCell;

namespace {

// The source named by errors raised in the base class that the five statements share, as GetChild
// does.
const char* const DDL_SOURCE = "ETree/Statement/DDL/ETDDLStatement";

// Runs the statement's parameter sets, one per call, as the row-count
// result factory does.
void RunOnce(ETRowCountStatement& io_statement)
{
    io_statement.BeginExecution(1);
    io_statement.ExecuteCurrentParamSet();
    // Not reached when the parameter set raises, so after a failure the tests see only the cleanup
    // that ExecuteCurrentParamSet did itself.
    io_statement.EndExecution();
}

// The engine error the call raises, with its key, state, parameters and
// column: "key|state|params|column".
std::string SqlError(const std::function<void()>& in_call)
{
    const auto raised = FerrowTest::Raised(in_call);
    if (!raised)
    {
        // Holds no bar, so it can't equal a string built by Expected: a call that wrongly succeeds
        // shows up as a readable mismatch.
        return "nothing raised";
    }
    return raised->GetMessageKeyOrText().GetAsUTF8() + "|" + std::to_string(raised->GetStateKey()) + "|" +
           FerrowTest::Parameters(*raised) + "|" + std::to_string(raised->GetColumnNumber());
}

// Builds the text in the same order as SqlError, so one comparison checks all four parts. The
// column defaults to -1, the number found on errors that concern no column.
std::string Expected(const std::string& in_key, Tavro::Support::DiagState in_state, const std::string& in_parameters,
                     int32_t in_column = -1)
{
    return in_key + "|" + std::to_string(in_state) + "|" + in_parameters + "|" + std::to_string(in_column);
}

// Records which visit method a statement's AcceptVisitor picks. DefaultVisit is recorded too, so a
// statement that falls back to it is told apart from one that was never dispatched, which leaves
// m_visit empty.
class NamingVisitor : public ETNodeVisitor
{
public:
    void VisitCreateTableStatement(ETCreateTableStatement*) override { m_visit = "VisitCreateTableStatement"; }
    void VisitCreateTableAsSelectStatement(ETCreateTableAsSelectStatement*) override
    {
        m_visit = "VisitCreateTableAsSelectStatement";
    }
    void VisitDropTableStatement(ETDropTableStatement*) override { m_visit = "VisitDropTableStatement"; }
    void VisitCreateIndexStatement(ETCreateIndexStatement*) override { m_visit = "VisitCreateIndexStatement"; }
    void VisitDropIndexStatement(ETDropIndexStatement*) override { m_visit = "VisitDropIndexStatement"; }
    void DefaultVisit(ETNode*) override { m_visit = "DefaultVisit"; }

    std::string m_visit;
};

class DDLStatementTest : public DDLTest
{
protected:
    DDLStatementTest()
    {
        // Gives the first catalog table an index on its column 0, so the index tests have a name
        // that is taken, "ix", beside ones that are free.
        m_catalog->m_tables[0].m_indexes.push_back({L"ix", {{0, DSIEXT_SORT_ASCENDING}}});
        m_people = m_engine->OpenTable(tavro_wstring(L"SPARK"), tavro_wstring(L"default"), tavro_wstring(L"people"),
                                       TABLE_OPEN_READ_WRITE);
    }

    // Each call builds a new specification and statement; only the table name varies, so the
    // expected engine call is the same text for each test that creates "t".
    SharedPtr<ETCreateTableStatement> CreateTable(const std::string& in_name)
    {
        return SharedPtr<ETCreateTableStatement>(new ETCreateTableStatement(
            EngineContext(), Specification("SPARK", "default", in_name, {{"a", SQL_INTEGER}, {"b", SQL_VARCHAR, 10}})));
    }
    SharedPtr<ETDropTableStatement> DropTable(const std::string& in_name)
    {
        return SharedPtr<ETDropTableStatement>(new ETDropTableStatement(
            tavro_wstring(L"SPARK"), tavro_wstring(L"default"), tavro_wstring(in_name), EngineContext()));
    }
    // Indexes column 1 of people, the one logged as "name", as a unique hash index. The column
    // pointer comes from m_people, which the statement is given as well.
    SharedPtr<ETCreateIndexStatement> CreateIndex(const std::string& in_name)
    {
        const std::vector<DSIExtIndexColumn> columns = {
            DSIExtIndexColumn(m_people->GetSelectColumns()->GetColumn(1), DSIEXT_SORT_DESCENDING)};
        return SharedPtr<ETCreateIndexStatement>(new ETCreateIndexStatement(
            tavro_wstring(in_name), columns, tavro_wstring(L"hash"), true, m_people, EngineContext()));
    }
    SharedPtr<ETDropIndexStatement> DropIndex(const std::string& in_name)
    {
        return SharedPtr<ETDropIndexStatement>(
            new ETDropIndexStatement(tavro_wstring(in_name), m_people, EngineContext()));
    }
    // The query has the columns of the new table and no rows. It serves the test that looks at the
    // statement without running it; the copy itself is tested with CreateTableAsSelectTest.
    SharedPtr<ETCreateTableAsSelectStatement> CreateTableAsSelect(const std::string& in_name)
    {
        const std::vector<ColumnSpec> columns = {{"a", SQL_INTEGER}};
        return SharedPtr<ETCreateTableAsSelectStatement>(new ETCreateTableAsSelectStatement(
            EngineContext(), Specification("SPARK", "default", in_name, columns),
            AutoPtr<ETRelationalExpr>(new QueryRelation(columns, {})), Budget(), m_isCanceled));
    }

    // The opened table that the index statements work on; create and drop table go by name through
    // the engine instead.
    SharedPtr<DSIExtResultSet> m_people;
};

TEST_F(DDLStatementTest, CreateTableRefusesAnExistingNameAndOtherwiseHandsTheSpecificationOn)
{
    // The error names the bare table, not the qualified name that the engine call is logged with.
    EXPECT_EQ(Expected("TableOrViewAlreadyExists", Tavro::Support::DIAG_TABLE_OR_VIEW_ALREADY_EXISTS, "people"),
              SqlError([&] { RunOnce(*CreateTable("people")); }));
    // Still empty, so the conflict was found before the engine was asked to create anything.
    EXPECT_TRUE(m_catalog->m_ddlCalls.empty());

    RunOnce(*CreateTable("t"));
    // The numbers are the SQL type codes, 4 for INTEGER and 12 for VARCHAR; the length 10 of
    // column b is not part of the log.
    EXPECT_EQ(std::vector<std::string>{"CreateTable SPARK.default.t(a:4,b:12)"}, m_catalog->m_ddlCalls);
    EXPECT_FALSE(
        m_engine
            ->OpenTable(tavro_wstring(L"SPARK"), tavro_wstring(L"default"), tavro_wstring(L"t"), TABLE_OPEN_READ_ONLY)
            .IsNull());
}

TEST_F(DDLStatementTest, EveryParameterSetRepeatsTheCreationSoTheSecondFindsTheTable)
{
    SharedPtr<ETCreateTableStatement> statement = CreateTable("t");
    // Of the three sets the first creates the table, and the second and third each find it there.
    // Every failure uses up its own set only, so the remaining count goes from 2 to 1 to 0.
    statement->BeginExecution(3);
    statement->ExecuteCurrentParamSet();
    const std::string exists =
        Expected("TableOrViewAlreadyExists", Tavro::Support::DIAG_TABLE_OR_VIEW_ALREADY_EXISTS, "t");
    EXPECT_EQ(exists, SqlError([&] { statement->ExecuteCurrentParamSet(); }));
    // Begun again for the set that is left.
    EXPECT_TRUE(statement->IsExecuting());
    EXPECT_EQ(1u, statement->GetRemainingParamSets());
    EXPECT_EQ(exists, SqlError([&] { statement->ExecuteCurrentParamSet(); }));
    // The last set also raised, yet the statement has ended without a call of EndExecution.
    EXPECT_FALSE(statement->IsExecuting());
    // A single entry for three sets: the two refused ones never got as far as the engine.
    EXPECT_EQ(std::vector<std::string>{"CreateTable SPARK.default.t(a:4,b:12)"}, m_catalog->m_ddlCalls);
}

TEST_F(DDLStatementTest, DropTableRefusesAMissingTableAndOtherwiseDropsWithTheUnspecifiedOption)
{
    EXPECT_EQ(Expected("TableOrViewNotFound", Tavro::Support::DIAG_TABLE_OR_VIEW_NOT_FOUND, "nowhere"),
              SqlError([&] { RunOnce(*DropTable("nowhere")); }));
    EXPECT_TRUE(m_catalog->m_ddlCalls.empty());

    // Kept in a variable because it is run twice. The second run has to look the table up again; a
    // result remembered from the first would send another drop to the engine.
    SharedPtr<ETDropTableStatement> statement = DropTable("orders");
    RunOnce(*statement);
    EXPECT_EQ(std::vector<std::string>{"DropTable SPARK.default.orders 2"}, m_catalog->m_ddlCalls);
    // The table is gone: running the statement again finds nothing to drop.
    EXPECT_EQ(Expected("TableOrViewNotFound", Tavro::Support::DIAG_TABLE_OR_VIEW_NOT_FOUND, "orders"),
              SqlError([&] { RunOnce(*statement); }));
}

TEST_F(DDLStatementTest, CreateIndexRefusesAListedNameAndOtherwiseAsksTheTable)
{
    // The name is matched against the indexes that people already lists, and the table's own
    // CreateIndex is not called.
    EXPECT_EQ(Expected("IndexAlreadyExists", Tavro::Support::DIAG_INDEX_ALREADY_EXISTS, "ix"),
              SqlError([&] { RunOnce(*CreateIndex("ix")); }));
    EXPECT_TRUE(m_catalog->m_ddlCalls.empty());

    RunOnce(*CreateIndex("iy"));
    // Column, index method and uniqueness all reach the table as they were given to the statement.
    EXPECT_EQ(std::vector<std::string>{"CreateIndex people.iy(name:1) hash unique"}, m_catalog->m_ddlCalls);
}

TEST_F(DDLStatementTest, DropIndexRefusesAnUnknownNameAndOtherwiseHandsTheTableItsMetadata)
{
    // "iz" is in no index list, so the statement has no metadata to hand over and raises before
    // the table is asked.
    EXPECT_EQ(Expected("IndexNotFound", Tavro::Support::DIAG_INDEX_NOT_FOUND, "iz"),
              SqlError([&] { RunOnce(*DropIndex("iz")); }));
    EXPECT_TRUE(m_catalog->m_ddlCalls.empty());

    RunOnce(*DropIndex("ix"));
    EXPECT_EQ(std::vector<std::string>{"DropIndex people.ix"}, m_catalog->m_ddlCalls);
    // The statement is given only a name, and the table receives the metadata object. It must be
    // the one that people's own index list yields for that name.
    EXPECT_EQ(m_people->GetIndexes().GetIndexMetadata(tavro_wstring(L"ix")), m_catalog->m_droppedIndex);
}

TEST_F(DDLStatementTest, EachStatementNamesItselfHasNoChildrenAndOnlyCreateAsSelectCountsRows)
{
    struct Case
    {
        // Held by the base type, so that one loop can check all five statements through the shared
        // interface.
        SharedPtr<ETDDLStatement> m_statement;
        ETNodeType m_type;
        std::string m_name;
        bool m_hasRowCount;
    };
    // Each statement comes from the raw pointer of a temporary SharedPtr that is gone after the
    // full expression, so this relies on the reference count being kept in the object. Both create
    // forms have the same node type; only the name, the visit method and the row count tell them
    // apart.
    const std::vector<Case> cases = {
        {SharedPtr<ETDDLStatement>(CreateTable("t").Get()), ET_NT_STMT_CREATE_TABLE, "ETCreateTableStatement", false},
        {SharedPtr<ETDDLStatement>(CreateTableAsSelect("t").Get()), ET_NT_STMT_CREATE_TABLE,
         "ETCreateTableAsSelectStatement", true},
        {SharedPtr<ETDDLStatement>(DropTable("t").Get()), ET_NT_STMT_DROP_TABLE, "ETDropTableStatement", false},
        {SharedPtr<ETDDLStatement>(CreateIndex("i").Get()), ET_NT_STMT_CREATE_INDEX, "ETCreateIndexStatement", false},
        {SharedPtr<ETDDLStatement>(DropIndex("i").Get()), ET_NT_STMT_DROP_INDEX, "ETDropIndexStatement", false},
    };
    for (const Case& c : cases)
    {
        ETDDLStatement& statement = *c.m_statement;
        EXPECT_EQ(c.m_type, statement.GetNodeType()) << c.m_name;
        EXPECT_EQ(c.m_name, statement.GetLogString().GetAsUTF8());
        NamingVisitor visitor;
        statement.AcceptVisitor(&visitor);
        // Dropping the leading "ET" gives the visit method's name: "ETDropTableStatement" becomes
        // "VisitDropTableStatement".
        EXPECT_EQ("Visit" + c.m_name.substr(2), visitor.m_visit);
        EXPECT_EQ(0u, statement.GetChildCount()) << c.m_name;
        EXPECT_TRUE(RaisesInternal("InvalidArgument", "", DDL_SOURCE, [&] { statement.GetChild(0); })) << c.m_name;
        uint64_t rows = 99;
        // Only the returned flag is compared here; the counts themselves are checked by the tests
        // that copy rows.
        EXPECT_EQ(c.m_hasRowCount, statement.GetRowCount(rows)) << c.m_name;
        // The pointer must be the statement itself, as callers run it through the row-count
        // interface.
        EXPECT_EQ(&statement, statement.GetAsRowCountStatement());
    }
}

TEST_F(DDLStatementTest, BothCreateFormsRefuseAMissingSpecification)
{
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Statement/DDL/ETCreateTableStatement", [&] {
        ETCreateTableStatement statement(EngineContext(), SharedPtr<TableSpecification>());
    }));
    // Declared outside the call, because the query is destroyed while the exception leaves the
    // lambda and the flag is read after that.
    bool isDestroyed = false;
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Statement/DDL/ETCreateTableAsSelectStatement", [&] {
        auto* query = new QueryRelation({{"a", SQL_INTEGER}}, {});
        // Set through the raw pointer before the AutoPtr takes the query over. From then on the
        // failing constructor has to see to it that the query is deleted.
        query->m_isDestroyed = &isDestroyed;
        ETCreateTableAsSelectStatement statement(EngineContext(), SharedPtr<TableSpecification>(),
                                                 AutoPtr<ETRelationalExpr>(query), Budget(), m_isCanceled);
    }));
    // What was taken is not left behind.
    EXPECT_TRUE(isDestroyed);
}

// CREATE TABLE AS SELECT of SPARK.default.t over (INTEGER, VARCHAR(100000),
// LONGVARCHAR) rows.
class CreateTableAsSelectTest : public DDLTest
{
protected:
    // v and l have the same length but different types, so a difference in how they are copied
    // comes from the type alone.
    const std::vector<ColumnSpec> m_columns = {
        {"i", SQL_INTEGER}, {"v", SQL_VARCHAR, 100000}, {"l", SQL_LONGVARCHAR, 100000}};

    static std::vector<FakeRelation::Row> Rows(size_t in_count)
    {
        std::vector<FakeRelation::Row> rows;
        // Rows are numbered from 1, and each cell carries the number: row 2 is 2, "v2-0123456789"
        // and "long2-abcdef". A value from the wrong row or column therefore shows in the log.
        for (size_t row = 1; row <= in_count; ++row)
        {
            const std::string n = std::to_string(row);
            rows.push_back({TestCell::Int32(static_cast<int32_t>(row)), TestCell::Text("v" + n + "-0123456789"),
                            TestCell::Text("long" + n + "-abcdef")});
        }
        return rows;
    }

    // The statement over the rows; the query and the budget stay visible.
    SharedPtr<ETCreateTableAsSelectStatement> Statement(std::vector<FakeRelation::Row> in_rows,
                                                        const std::string& in_catalog = "SPARK",
                                                        const std::string& in_schema = "default",
                                                        const std::string& in_name = "t")
    {
        // Both raw pointers are replaced by each call and are owned by the statement, so they may
        // be used only while the statement returned last is alive.
        m_query = new QueryRelation(m_columns, std::move(in_rows));
        AutoPtr<ETMemoryManager> budget = Budget();
        // Read before the move below, which leaves the local pointer empty.
        m_budget = budget.Get();
        return SharedPtr<ETCreateTableAsSelectStatement>(new ETCreateTableAsSelectStatement(
            EngineContext(), Specification(in_catalog, in_schema, in_name, m_columns),
            AutoPtr<ETRelationalExpr>(m_query), std::move(budget), m_isCanceled));
    }

    // Templates whose INTEGER column is written as a number, and which note
    // whether the budget was reserved while rows were appended.
    void HandOutRecordingTemplates(uint16_t in_truncatedColumn = UINT16_MAX)
    {
        // The column number is captured by value because the function runs later, when the
        // statement asks for a template and this call has long returned.
        HandOutTemplates([this, in_truncatedColumn](RecordingTemplate& io_table) {
            // Column 0 is the INTEGER one; without this its bytes would be logged as text instead
            // of as "W0@0=1".
            io_table.m_isText[0] = false;
            // The default UINT16_MAX matches none of the three columns, so no write reports
            // truncation.
            io_table.m_truncatedColumn = in_truncatedColumn;
        });
    }

    QueryRelation* m_query = nullptr;
    ETMemoryManager* m_budget = nullptr;
};

TEST_F(CreateTableAsSelectTest, WithoutATemplateTheTableCannotBeCreatedNamedAsTheConnectionQualifiesIt)
{
    // Each case is catalog, schema, table and the name expected in the error. An empty catalog
    // before a schema still leaves its separator, giving ".sch.t", and an empty schema after a
    // catalog gives "cat..t"; with both empty the bare "t" is left.
    const std::vector<std::vector<std::string>> cases = {
        {"cat", "sch", "t", "cat.sch.t"}, {"", "", "t", "t"}, {"", "sch", "t", ".sch.t"}, {"cat", "", "t", "cat..t"}};
    for (const std::vector<std::string>& c : cases)
    {
        SharedPtr<ETCreateTableAsSelectStatement> statement = Statement(Rows(1), c[0], c[1], c[2]);
        EXPECT_EQ(Expected("CannotCreateTable", Tavro::Support::DIAG_GENERAL_ERROR, c[3]),
                  SqlError([&] { RunOnce(*statement); }));
        // The template is asked for before the query is opened, so a table that can't be created
        // costs no query execution.
        EXPECT_EQ(0u, m_query->m_openCount) << c[3];
    }
    // The log joins all three parts regardless, hence "..t" where the error says "t". Each case
    // did reach the engine once.
    EXPECT_EQ(std::vector<std::string>({"BeginCreateTable cat.sch.t", "BeginCreateTable ..t", "BeginCreateTable .sch.t",
                                        "BeginCreateTable cat..t"}),
              m_catalog->m_ddlCalls);
}

TEST_F(CreateTableAsSelectTest, TheQualifiedNameUsesTheConnectionsSeparator)
{
    // Replaces the separator on the connection, so the name in the error becomes "cat/sch/t" where
    // the test above has "cat.sch.t".
    m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_CATALOG_NAME_SEPARATOR,
                                     Tavro::Support::AttributeData::MakeNewWStringAttributeData(tavro_wstring(L"/")));
    SharedPtr<ETCreateTableAsSelectStatement> statement = Statement(Rows(1), "cat", "sch", "t");
    EXPECT_EQ(Expected("CannotCreateTable", Tavro::Support::DIAG_GENERAL_ERROR, "cat/sch/t"),
              SqlError([&] { RunOnce(*statement); }));
}

TEST_F(CreateTableAsSelectTest, AnExistingNameIsRefusedBeforeATemplateIsAskedFor)
{
    // Templates are on offer here, so the empty logs below prove that none was asked for.
    HandOutRecordingTemplates();
    SharedPtr<ETCreateTableAsSelectStatement> statement = Statement(Rows(1), "SPARK", "default", "people");
    EXPECT_EQ(Expected("TableOrViewAlreadyExists", Tavro::Support::DIAG_TABLE_OR_VIEW_ALREADY_EXISTS, "people"),
              SqlError([&] { RunOnce(*statement); }));
    EXPECT_TRUE(m_catalog->m_ddlCalls.empty());
    EXPECT_TRUE(m_templateLog.m_calls.empty());
}

TEST_F(CreateTableAsSelectTest, AnEmptyQueryFinishesTheTableWithNoRows)
{
    HandOutRecordingTemplates();
    SharedPtr<ETCreateTableAsSelectStatement> statement = Statement({});
    RunOnce(*statement);
    // A table without rows is still finished. The template is released by the end of the
    // execution, while the statement itself is alive.
    EXPECT_EQ(std::vector<std::string>({"Finish", "destroyed"}), m_templateLog.m_calls);
    // Starts at a value other than 0, so the check shows that GetRowCount really wrote the 0.
    uint64_t rows = 99;
    EXPECT_TRUE(statement->GetRowCount(rows));
    EXPECT_EQ(0u, rows);
    EXPECT_FALSE(m_query->IsOpen());
    EXPECT_EQ(0u, Reserved(*m_budget));
}

TEST_F(CreateTableAsSelectTest, RowsAreCopiedWholeWithoutAChunkSize)
{
    // Size 0 turns chunking off: even the long-data column arrives in one write at offset 0.
    ChunkSizeScope chunk(0);
    HandOutRecordingTemplates();
    SharedPtr<ETCreateTableAsSelectStatement> statement = Statement(Rows(3));
    RunOnce(*statement);
    std::vector<std::string> expected;
    for (const std::string n : {"1", "2", "3"})
    {
        // A write is logged as column, offset and value, so "W2@0=long1-abcdef" is all of column 2
        // in one piece. AppendRow comes first, as the writes that follow fill the row it added.
        expected.insert(expected.end(),
                        {"AppendRow", "W0@0=" + n, "W1@0=v" + n + "-0123456789", "W2@0=long" + n + "-abcdef"});
    }
    expected.insert(expected.end(), {"Finish", "destroyed"});
    EXPECT_EQ(expected, m_templateLog.m_calls);
    uint64_t rows = 0;
    EXPECT_TRUE(statement->GetRowCount(rows));
    EXPECT_EQ(3u, rows);
    EXPECT_EQ(1u, m_query->m_closeCount);
    // The query is moved forward one row at a time.
    EXPECT_EQ(1, m_query->m_lastMoveOffset);
}

TEST_F(CreateTableAsSelectTest, LongDataIsCopiedInChunksAtGrowingOffsets)
{
    // The chunk size applies to the long-data column only.
    ChunkSizeScope chunk(4);
    HandOutRecordingTemplates();
    SharedPtr<ETCreateTableAsSelectStatement> statement = Statement(Rows(3));
    RunOnce(*statement);
    std::vector<std::string> expected;
    for (const std::string n : {"1", "2", "3"})
    {
        // "long1-abcdef" has 12 characters and is cut at 4 and 8 into "long", "1-ab" and "cdef".
        // The 13 characters of the VARCHAR value also exceed the chunk size but are still written
        // whole.
        expected.insert(expected.end(), {"AppendRow", "W0@0=" + n, "W1@0=v" + n + "-0123456789", "W2@0=long",
                                         "W2@4=" + n + "-ab", "W2@8=cdef"});
    }
    expected.insert(expected.end(), {"Finish", "destroyed"});
    EXPECT_EQ(expected, m_templateLog.m_calls);
}

TEST_F(CreateTableAsSelectTest, ATruncatingTemplateRaisesRightDataTruncationWithTheColumnNumber)
{
    // The template counts columns from 0 and the error from 1, so truncation in column 1 is
    // reported for column 2.
    HandOutRecordingTemplates(1);
    SharedPtr<ETCreateTableAsSelectStatement> statement = Statement(Rows(2));
    EXPECT_EQ(Expected("RightDataTruncation", Tavro::Support::DIAG_STR_RIGHT_TRUNC_ERR, "", 2),
              SqlError([&] { RunOnce(*statement); }));
    // The copy stops at the write that truncated: column 2 and the second row are never written,
    // and the template is destroyed without Finish.
    EXPECT_EQ(std::vector<std::string>({"AppendRow", "W0@0=1", "W1@0=v1-0123456789", "destroyed"}),
              m_templateLog.m_calls);
    EXPECT_FALSE(m_query->IsOpen());
    // The query is closed and the reservation returned although the error kept RunOnce from
    // calling EndExecution.
    EXPECT_EQ(0u, Reserved(*m_budget));
}

TEST_F(CreateTableAsSelectTest, AFailureInTheSecondRowClosesTheQueryFreesTheBudgetAndFinishesNothing)
{
    uint64_t reservedWhileCopying = 0;
    HandOutTemplates([&](RecordingTemplate& io_table) {
        io_table.m_isText[0] = false;
        // Reads m_budget only when a row is appended, by which time Statement has set it. The
        // second row fails before its AppendRow, so the value noted is that of the first row.
        io_table.m_onAppendRow = [&] { reservedWhileCopying = Reserved(*m_budget); };
    });
    SharedPtr<ETCreateTableAsSelectStatement> statement = Statement(Rows(3));
    // Counted from 0, so 1 is the second row.
    m_query->m_failAtRow = 1;
    EXPECT_EQ(Expected("DivisionByZero", Tavro::Support::DIAG_DIVISION_BY_ZERO, ""),
              SqlError([&] { RunOnce(*statement); }));
    // The first row was written completely before the failure. It is not undone, but without
    // Finish the table is left unfinished.
    EXPECT_EQ(std::vector<std::string>({"AppendRow", "W0@0=1", "W1@0=v1-0123456789", "W2@0=long1-abcdef", "destroyed"}),
              m_templateLog.m_calls);
    EXPECT_FALSE(m_query->IsOpen());
    EXPECT_EQ(1u, m_query->m_closeCount);
    // Shows that memory was reserved during the copy; otherwise the 0 checked next would prove
    // nothing.
    EXPECT_LT(0u, reservedWhileCopying);
    EXPECT_EQ(0u, Reserved(*m_budget));
    uint64_t rows = 0;
    EXPECT_TRUE(statement->GetRowCount(rows));
    // The count survives the failure and covers the one row that was copied.
    EXPECT_EQ(1u, rows);
}

TEST_F(CreateTableAsSelectTest, ACanceledStatementWritesNoRow)
{
    HandOutRecordingTemplates();
    // Set before the statement runs, so the very first check of the flag has to catch it.
    m_isCanceled = true;
    SharedPtr<ETCreateTableAsSelectStatement> statement = Statement(Rows(3));
    EXPECT_EQ(Expected("OperationCanceled", Tavro::Support::DIAG_OPER_CANCELED, ""),
              SqlError([&] { RunOnce(*statement); }));
    // A template was handed out and destroyed, with no AppendRow in between: the flag is checked
    // before the first row, not only between rows.
    EXPECT_EQ(std::vector<std::string>{"destroyed"}, m_templateLog.m_calls);
    EXPECT_FALSE(m_query->IsOpen());
}

// The piece-by-piece copy that the statements writing rows share.
class PiecewiseCopyTest : public DDLTest
{
};

TEST_F(PiecewiseCopyTest, ADefaultSourceValueIsWrittenAsTheColumnsDefault)
{
    AutoPtr<Tavro::Support::SqlTypeMetadata> type = ETreeTesting::MetadataOf(SQL_INTEGER);
    ETDataRequest request(type.Get(), false);
    std::vector<std::string> writes;
    CopyValueInPieces(
        request,
        [](ETDataRequest& io_request) {
            io_request.SetIsDefault(true);
            // Returning true says that more data follows, yet the single write expected below
            // shows that a default value ends the copy at once.
            return true;
        },
        [&](Tavro::Support::SqlData* in_data, int64_t in_offset, bool in_isDefault) {
            // Logs whether the data is null, the offset and the default flag, so "1@0:1" is a
            // write without data at offset 0 that asks for the column's default.
            writes.push_back(std::to_string(nullptr == in_data) + "@" + std::to_string(in_offset) + ":" +
                             std::to_string(in_isDefault));
            return false;
        },
        -2, 7);
    EXPECT_EQ(std::vector<std::string>{"1@0:1"}, writes);
}

TEST_F(PiecewiseCopyTest, ATenMegabyteValueInSixtyFourKibibyteChunksNeedsNoMoreThanTwoAllocations)
{
    // 10 MiB in pieces of 64 KiB makes 10240 / 64 = 160 pieces with no remainder, which is the
    // count checked at the end.
    ChunkSizeScope chunk(64 * 1024);
    const std::vector<ColumnSpec> columns = {{"l", SQL_LONGVARCHAR, 10 * 1024 * 1024}};
    QueryRelation source(columns, {{TestCell::Text(std::string(10 * 1024 * 1024, 'x'))}});
    source.Open(ETRelationalExpr::Context());
    // The relation must stand on its row before data can be retrieved from it.
    ASSERT_TRUE(source.Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1)));
    Tavro::Support::SqlTypeMetadata* const type = source.GetColumn(0)->GetMetadata();
    ETDataRequest request(type, false);
    // Limits each retrieval to one piece. The size depends on the column type and the chunk size
    // set above, so the scope has to exist before this line.
    request.SetMaxSize(GetPieceSizeForWriting(*type));
    uint64_t written = 0;
    uint32_t largestPiece = 0;
    size_t pieces = 0;
    // Created after the source text and the request, so that building the 10 MiB value isn't
    // counted, only the copy.
    FerrowTest::AllocationProbe probe;
    CopyValueInPieces(
        request, [&](ETDataRequest& io_request) { return source.RetrieveData(0, io_request); },
        [&](Tavro::Support::SqlData* in_data, int64_t in_offset, bool) {
            // Compared before the length is added: each piece has to start where the one before it
            // ended, without gap or overlap.
            EXPECT_EQ(written, static_cast<uint64_t>(in_offset));
            written += in_data->GetLength();
            largestPiece = std::max(largestPiece, in_data->GetLength());
            ++pieces;
            return false;
        },
        -1, 1);
    // Two allocations for 160 pieces means that the buffer is reused; one allocation per piece
    // would fail here.
    EXPECT_GE(2, probe.Count());
    EXPECT_EQ(10u * 1024 * 1024, written);
    EXPECT_EQ(64u * 1024, largestPiece);
    EXPECT_EQ(160u, pieces);
}

} // namespace
