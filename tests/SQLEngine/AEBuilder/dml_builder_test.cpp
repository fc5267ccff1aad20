// Data-changing statements through the tree builder's entry: the read-only
// refusal, INSERT with its column lists, VALUES rows and queries, searched
// UPDATE and DELETE, MERGE with its scopes, UPSERT, and the return escape
// with its best-row-identifier check against a scripted catalog; then the
// DML builder itself, for shapes the parser does not give and the scope
// user it hands the statement's table to.
#include "statement_builder_testing.h"

#include "DSI/DSIReturnEscapeMasks.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Statement/AEDmlStatementBuilder.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>
#include <vector>

using namespace StatementBuilderTesting;
using Tavro::Support::AttributeData;

namespace {

// One statement with its expected result, line by line: either the outline of the built tree or a
// single error line.
struct Case
{
    std::string m_sql;
    std::vector<std::string> m_text;
};

// Turns an ODBC type code into its name, so an outline reads "#1 SQL_INTEGER" and not a bare
// number.
std::string TypeName(int16_t in_type)
{
    return Tavro::Support::SingletonWrapperT<Tavro::Support::SqlDataTypeUtilities>::GetInstance()
        ->GetStringForSqlType(in_type)
        .GetAsUTF8();
}

// What the DML tests look at beyond the outline: a table's change mark and
// the columns it assigns, a marker's number and type, a literal's type.
std::string DmlFacts(AENode& in_node)
{
    // The result is a suffix to the node's line and stays empty for nodes of other kinds.
    std::string facts;
    if (AE_NT_RX_TABLE == in_node.GetNodeType())
    {
        const AETable& table = *in_node.GetAsRelationalExpr()->GetAsTable();
        // A table without a change mark, such as the source of an INSERT or MERGE, prints nothing
        // here. The INSERT target has no mark either.
        facts += table.IsUpdate() ? " update" : (table.IsDelete() ? " delete" : (table.IsUpsert() ? " upsert" : ""));
        std::string columns;
        for (const uint16_t column : table.GetUpdatedColumnIndexes())
        {
            // The opening bracket comes with the first index and the closing one only if there was
            // any, so columns 0, 1 and 5 print as " [0,1,5]" and a table that assigns none prints
            // no brackets.
            columns += (columns.empty() ? " [" : ",") + std::to_string(column);
        }
        facts += columns.empty() ? "" : columns + "]";
    }
    else if (AE_NT_VX_PARAMETER == in_node.GetNodeType())
    {
        AEParameter& parameter = *in_node.GetAsValueExpr()->GetAsParameter();
        facts += " #" + std::to_string(parameter.GetIndex()) + " " + TypeName(parameter.GetMetadata()->GetSqlType());
    }
    else if (AE_NT_VX_LITERAL == in_node.GetNodeType())
    {
        facts += " as " + TypeName(in_node.GetAsValueExpr()->GetMetadata()->GetSqlType());
    }
    return facts;
}

// Prints the tree as one line per node, indented by four spaces for each level, with the shared
// facts first and the DML facts after them. The expected outlines of the tests are written in this
// form.
std::string DmlText(AENode* in_root)
{
    std::string text;
    for (AETreeWalker walker(in_root); walker.HasMore();)
    {
        // The level belongs to the node that GetNext is about to hand out, so it has to be read
        // before the walker moves on.
        const size_t level = walker.GetNextLevel();
        AENode& node = *walker.GetNext();
        text += std::string(4 * level, ' ') + node.GetLogString().GetAsUTF8() + Facts(node) + DmlFacts(node) + "\n";
    }
    return text;
}

// A builder whose held statement the tests can see between builds.
class HeldDmlBuilder : public AEDmlStatementBuilder
{
public:
    using AEDmlStatementBuilder::AEDmlStatementBuilder;

    // Gives a look at the statement without taking it over; the builder still owns it, so the
    // pointer is good only until the builder replaces or releases it.
    AEStatement* Held() const { return m_nodePtr.Get(); }
};

// Records the scopes it is handed and may fail in them.
class RecordingScopeUser final : public AEDmlStatementBuilder::IUseQueryScope
{
public:
    void Use(SharedPtr<AEQueryScope> in_scope) override
    {
        // The scope is recorded before the possible failure, so a test can still examine the scope
        // of a call that threw. Sharing it keeps it alive after the build has ended.
        m_scopes.push_back(in_scope);
        if (m_fails)
        {
            // A column error serves as the failure, so tests that expect it must use a statement
            // whose own columns all exist to know where it came from.
            SETHROW(SE_ERR_COLUMN_NOT_FOUND, tavro_wstring(L"used"));
        }
    }

    std::vector<SharedPtr<AEQueryScope>> m_scopes;
    bool m_fails = false;
};

// Fixture that starts from a connection that allows changes. Its helpers turn a build into text,
// either the outline or the error, so one comparison covers success and failure alike.
class DmlBuilderTest : public StatementBuildTest
{
protected:
    // Both settings must permit changes, because either of them alone can make the source
    // read-only.
    DmlBuilderTest() { Access("N", SQL_MODE_READ_WRITE); }

    // What the connection says of changes: the read-only text (null for a
    // property without text: the null string) and the access mode.
    void Access(const char* in_readOnly, uint32_t in_accessMode)
    {
        m_setup.m_connection.SetProperty(
            Tavro::DSI::DSI_CONN_DATA_SOURCE_READ_ONLY,
            AttributeData::MakeNewWStringAttributeData(in_readOnly ? tavro_wstring(in_readOnly) : tavro_wstring()));
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_ACCESS_MODE,
                                         AttributeData::MakeNewUInt32AttributeData(in_accessMode));
        // The engine is renewed after both properties are set, so the next build sees the new
        // pair.
        Reengine();
    }

    // The return-escape bits, for the parser's connection and the engine's,
    // and the best row identifier the catalog answers.
    void ReturnEscape(uint32_t in_capabilities, const std::vector<std::wstring>& in_bestRowID)
    {
        m_connection.SetLimit(Tavro::DSI::DSI_CONN_RETURN_ESCAPE_CLAUSE, in_capabilities);
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_RETURN_ESCAPE_CLAUSE,
                                         AttributeData::MakeNewUInt32AttributeData(in_capabilities));
        // A new object for every call starts with an empty call list, which the tests that count
        // the questions to the catalog rely on.
        m_special = std::make_shared<FerrowTest::MemorySpecialColumns>();
        m_special->m_bestRowID = in_bestRowID;
        // The catalog and the fixture share the object, so a test can change the identifier later
        // or read the recorded calls without setting up the connection again.
        m_catalog->m_specialColumns = m_special;
        Reengine();
    }

    // Returns the error text if the build throws, and the outline otherwise. The statement is
    // declared outside the lambda so that it outlives the build, and on failure it is never
    // walked.
    std::string DmlOutcome(const std::function<AutoPtr<AEStatement>()>& in_build)
    {
        AutoPtr<AEStatement> statement;
        const std::string error = ErrorOf([&] { statement = in_build(); });
        return error.empty() ? DmlText(statement.Get()) : error;
    }

    // The usual way in: the text goes through the parser and the tree builder's entry.
    std::string DmlOutcome(const std::string& in_sql)
    {
        return DmlOutcome([&] { return Statement(in_sql); });
    }

    // Runs every case even after a mismatch and prints the SQL text with each one that fails.
    // Error lines end in a line break as outline lines do, so both kinds compare the same way.
    void ExpectAll(const std::vector<Case>& in_cases)
    {
        for (const Case& testCase : in_cases)
        {
            EXPECT_EQ(Lines(testCase.m_text), DmlOutcome(testCase.m_sql)) << testCase.m_sql;
        }
    }

    // The statement's node of its kind with child in_child emptied.
    PSParseNode* Emptied(const std::string& in_sql, PSNonTerminalType in_kind, size_t in_child)
    {
        // The tree comes from real SQL and is changed afterwards, so everything but the one child
        // is as the parser made it.
        PSParseNode* node = Parse(in_sql, in_kind);
        node->SetChild(in_child, m_absent.Get());
        return node;
    }

    // Hands a ready parse tree to the builder's entry and skips the parser, which is how altered
    // trees get there.
    std::string BuildOutcome(PSParseNode* in_node)
    {
        return DmlOutcome([&] { return AEAetBuilder::Build(in_node, m_engine.get()); });
    }

    // The empty node that Emptied puts into trees. The fixture owns it, so it lives as long as the
    // test body that uses those trees.
    AutoPtr<PSParseNode> m_absent{new PSNullParseNode()};
    // The catalog's answers on row identifiers. It is null until ReturnEscape is called, so only
    // tests that call that first may use it.
    std::shared_ptr<FerrowTest::MemorySpecialColumns> m_special;
};

// The complete error text, line end included, as DmlOutcome returns it. It names the DML builder
// as the source, so a refusal by some other builder would not match.
const std::string INVALID_TREE = "error: InvalidParseTree|AEBuilder/Statement/AEDmlStatementBuilder\n";

} // namespace

TEST_F(DmlBuilderTest, ReadOnlyConnectionsRefuseEveryChangeBeforeLookingAtIt)
{
    // The name is also the parameter of the read-only error, and %s in the SQL marks the place of
    // the target table.
    struct Kind
    {
        std::string m_name;
        std::string m_sql;
        PSNonTerminalType m_kind;
    };
    // Only one %s is replaced in each text, so the MERGE condition is 1 = 1 and does not mention
    // the target.
    const std::vector<Kind> kinds = {
        {"INSERT", "INSERT INTO %s VALUES (1, 2)", PS_NT_INSERT_STATEMENT},
        {"UPDATE", "UPDATE %s SET a = 1", PS_NT_UPDATE_STATEMENT_SEARCHED},
        {"DELETE", "DELETE FROM %s", PS_NT_DELETE_STATEMENT_SEARCHED},
        {"MERGE", "MERGE INTO %s USING w ON 1 = 1 WHEN MATCHED THEN UPDATE SET a = 1", PS_NT_MERGE_STATEMENT},
        {"UPSERT", "UPSERT %s SET a = 1", PS_NT_UPSERT_STATEMENT_SEARCHED},
    };
    struct AccessRow
    {
        const char* m_readOnly;
        uint32_t m_mode;
        bool m_isReadOnly;
    };
    // Only the exact "Y" or the read-only access mode make the source
    // read-only; a property without text leaves it to the mode.
    const AccessRow accesses[] = {
        {"Y", SQL_MODE_READ_WRITE, true}, {"Y", SQL_MODE_READ_ONLY, true},       {"y", SQL_MODE_READ_WRITE, false},
        {"y", SQL_MODE_READ_ONLY, true},  {nullptr, SQL_MODE_READ_WRITE, false}, {nullptr, SQL_MODE_READ_ONLY, true},
    };
    for (const Kind& kind : kinds)
    {
        // Works on a copy of the SQL, so the same entry can be filled with nosuch and with u in
        // turn.
        const auto named = [&](const char* in_table) {
            std::string sql = kind.m_sql;
            return sql.replace(sql.find("%s"), 2, in_table);
        };
        for (const AccessRow& access : accesses)
        {
            // The null text is replaced before it is joined, since making a string from a null
            // pointer is undefined.
            SCOPED_TRACE(kind.m_name + " " + (access.m_readOnly ? access.m_readOnly : "(null)") + " " +
                         std::to_string(access.m_mode));
            Access(access.m_readOnly, access.m_mode);
            // Three statements are tried under each setting: one on a missing table, one with its
            // first child emptied and one that is sound. On a read-only source all three end in
            // the same refusal, which shows that neither the table nor the tree was looked at
            // before it.
            const std::string refused = "error: InvalidOpDriverReadOnly|" + kind.m_name + "\n";
            EXPECT_EQ(access.m_isReadOnly ? refused : "error: TableOrViewNotFound|nosuch\n",
                      DmlOutcome(named("nosuch")));
            EXPECT_EQ(access.m_isReadOnly ? refused : INVALID_TREE, BuildOutcome(Emptied(named("u"), kind.m_kind, 0)));
            // Each kind builds a different tree, so the sound statement is only checked for the
            // absence of an error; the outlines are left to the tests of each kind.
            const bool builds = DmlOutcome(named("u")).find("error") == std::string::npos;
            EXPECT_EQ(!access.m_isReadOnly, builds);
        }
    }
}

TEST_F(DmlBuilderTest, InsertStatements)
{
    // Markers are numbered from left to right across all rows, so the marker in the second row of
    // the three-column INSERT is #3. It becomes SQL_DOUBLE because it stands at the position of d
    // in the column list. When the counts differ, a query reports its own column count first, 1
    // against 2 for SELECT a into u, while VALUES rows report the number of target columns first,
    // 2 against 1.
    ExpectAll({
        {"INSERT INTO u DEFAULT VALUES", {"AEInsertDefaults", "    AETable: u"}},
        // Without a column list the rows fill every column in table order;
        // markers take the type of the column they fill, while the literals
        // of VALUES rows keep theirs until the rows are inserted.
        {"INSERT INTO v VALUES (?, 2, ?)",
         {"AEInsert", "    AETable: v", "    AEInsertionTable", "        AEValueList",
          "            AEParameter #1 SQL_INTEGER",
          "            AELiteral: 2; Unsigned Integer Literal as SQL_SMALLINT",
          "            AEParameter #2 SQL_WVARCHAR"}},
        // A column list keeps its own order, in every row.
        {"INSERT INTO v (s, d, i) VALUES (?, 1, ?), ('x', ?, 3)",
         {"AEInsert", "    AETable: v", "    AEInsertionTable", "        AEValueList",
          "            AEParameter #1 SQL_WVARCHAR",
          "            AELiteral: 1; Unsigned Integer Literal as SQL_SMALLINT",
          "            AEParameter #2 SQL_INTEGER", "        AEValueList",
          "            AELiteral: x; Character String Literal as SQL_WCHAR", "            AEParameter #3 SQL_DOUBLE",
          "            AELiteral: 3; Unsigned Integer Literal as SQL_SMALLINT", "    AEValueList",
          "        AEColumn: \"v\".\"s\"", "        AEColumn: \"v\".\"d\"", "        AEColumn: \"v\".\"i\""}},
        // The rows of a VALUES query are typed from their columns.
        {"INSERT INTO v (d, i) VALUES (1, 2) UNION ALL VALUES (3, 4)",
         {"AEInsert", "    AETable: v", "    AEUnion ALL [?/, ?/]", "        AETableConstructor",
          "            AEValueList", "                AELiteral: 1; Approximate Numeric Literal as SQL_DOUBLE",
          "                AELiteral: 2; Unsigned Integer Literal as SQL_INTEGER", "        AETableConstructor",
          "            AEValueList", "                AELiteral: 3; Approximate Numeric Literal as SQL_DOUBLE",
          "                AELiteral: 4; Unsigned Integer Literal as SQL_INTEGER", "    AEValueList",
          "        AEColumn: \"v\".\"d\"", "        AEColumn: \"v\".\"i\""}},
        {"INSERT INTO u (f) SELECT g FROM w WHERE a > ?",
         {"AEInsert", "    AETable: u", "    AEProject", "        AESelect", "            AETable: w",
          "            AEComparison: GT", "                AEValueList", "                    AEColumn: \"w\".\"a\"",
          "                AEValueList", "                    AEParameter #1 SQL_INTEGER", "        AEValueList",
          "            AEColumn: \"w\".\"g\"", "    AEValueList", "        AEColumn: \"u\".\"f\""}},
        // The source cannot see the target, in a query or in VALUES rows;
        // it may read the same table as a table of its own.
        {"INSERT INTO u SELECT f, g FROM w", {"error: ColumnNotFound|f"}},
        {"INSERT INTO u VALUES (f, 1)", {"error: ColumnNotFound|f"}},
        {"INSERT INTO u SELECT f, a FROM u",
         {"AEInsert", "    AETable: u", "    AEProject", "        AETable: u", "        AEValueList",
          "            AEColumn: \"u\".\"f\"", "            AEColumn: \"u\".\"a\""}},
        // A column named twice is refused by the statement, once its source
        // is built: an error of the source comes first.
        {"INSERT INTO u (a, a) SELECT a, g FROM w", {"error: DuplicateInsertColumn|a"}},
        {"INSERT INTO u (a, a) SELECT a, zz FROM w", {"error: ColumnNotFound|zz"}},
        {"INSERT INTO u SELECT a FROM w", {"error: InvalidNumberInsertValues|1|2"}},
        {"INSERT INTO u VALUES (1)", {"error: InvalidNumberInsertValues|2|1"}},
        {"INSERT INTO u (zz) VALUES (1)", {"error: ColumnNotFound|zz"}},
        {"INSERT INTO nosuch DEFAULT VALUES", {"error: TableOrViewNotFound|nosuch"}},
    });
}

TEST_F(DmlBuilderTest, InsertRefusesAValueItsColumnCannotTake)
{
    // Refuses the conversion from a wide character value to an integer column. The error then
    // names the column's type first and the value's type second.
    m_engine->GetMemorySupportedConversions()->Refuse(SQL_WVARCHAR, SQL_INTEGER);
    EXPECT_EQ("error: IncompatibleInsertType|SQL_INTEGER|SQL_WVARCHAR\n",
              DmlOutcome("INSERT INTO u (a) SELECT s FROM v"));
    // Position 0 means the outline starts with AEInsert, so an error text would fail here. Column
    // i is an integer and is not touched by the refused conversion.
    EXPECT_EQ(0u, DmlOutcome("INSERT INTO u (a) SELECT i FROM v").find("AEInsert"));
}

TEST_F(DmlBuilderTest, TheTargetIsOpenedForUpdateAndTheSourceForReading)
{
    // Each entry ends in 1 for a table opened for update and 0 for reading. The INSERT opens its
    // target before its source, and the UPDATE opens w once, without a separate reading open
    // before it.
    m_catalog->m_openRequests.clear();
    DmlOutcome("INSERT INTO u SELECT a, g FROM w");
    DmlOutcome("UPDATE w SET g = 1");
    EXPECT_EQ(std::vector<std::string>({"..u 1", "..w 0", "..w 1"}), m_catalog->m_openRequests);
}

TEST_F(DmlBuilderTest, UpdateAndDeleteStatements)
{
    // The indexes after the mark are in table order: assigning y, b and a gives [0,1,5]. A literal
    // in SET takes the type of its column, so 1 is SQL_INTEGER here where a VALUES row would keep
    // SQL_SMALLINT. Markers in SET are numbered before those in WHERE, and in f + ? the marker
    // gets the type of the other operand.
    ExpectAll({
        // The table is marked with exactly the columns assigned, whatever
        // the order; no WHERE gives TRUE.
        {"UPDATE t SET y = ?, b = DEFAULT, a = 1",
         {"AESearchedUpdate", "    AETable: t update [0,1,5]", "    AESetClauseList", "        AESetClause",
          "            AEColumn: \"t\".\"y\"", "            AEParameter #1 SQL_INTEGER", "        AESetClause",
          "            AEColumn: \"t\".\"b\"", "            AEDefault", "        AESetClause",
          "            AEColumn: \"t\".\"a\"", "            AELiteral: 1; Unsigned Integer Literal as SQL_INTEGER",
          "    AEBooleanTrue"}},
        {"UPDATE u SET f = f + ? WHERE a = ?",
         {"AESearchedUpdate", "    AETable: u update [1]", "    AESetClauseList", "        AESetClause",
          "            AEColumn: \"u\".\"f\"", "            AEAdd", "                AEColumn: \"u\".\"f\"",
          "                AEParameter #1 SQL_INTEGER", "    AEComparison: EQ", "        AEValueList",
          "            AEColumn: \"u\".\"a\"", "        AEValueList", "            AEParameter #2 SQL_INTEGER"}},
        // The SET list is checked before WHERE is looked at; the names
        // compared are the table's own, so two spellings of one column are
        // a repeat.
        {"UPDATE u SET f = 1, f = 2 WHERE zz = 1", {"error: DuplicatedUpdateColumnName|f"}},
        {"UPDATE u SET f = 1, F = 2", {"error: DuplicatedUpdateColumnName|f"}},
        {"UPDATE u SET f = 1 WHERE zz = 1", {"error: ColumnNotFound|zz"}},
        {"UPDATE u SET zz = 1", {"error: ColumnNotFound|zz"}},
        {"DELETE FROM u", {"AESearchedDelete", "    AETable: u delete", "    AEBooleanTrue"}},
        {"DELETE FROM u WHERE f > ?",
         {"AESearchedDelete", "    AETable: u delete", "    AEComparison: GT", "        AEValueList",
          "            AEColumn: \"u\".\"f\"", "        AEValueList", "            AEParameter #1 SQL_INTEGER"}},
        {"DELETE FROM u WHERE g = 1", {"error: ColumnNotFound|g"}},
    });
}

TEST_F(DmlBuilderTest, MergeStatements)
{
    // Below AEMerge come the target, the source, the ON condition, the SET list, the insert
    // columns and the insert values. The SET list stays as an empty node when there is no WHEN
    // MATCHED, and a merge that only updates ends in one empty AEValueList. The insert column list
    // appears only when it was written. With INSERT (a) VALUES (1, 2) the count error gives the
    // values first, 2 against 1.
    ExpectAll({
        // Values read target and source; the target is marked as updated on
        // every column.
        {"MERGE INTO u USING w ON u.a = w.a WHEN MATCHED THEN UPDATE SET f = u.f + w.g "
         "WHEN NOT MATCHED THEN INSERT (f, a) VALUES (w.g, ?)",
         {"AEMerge",
          "    AETable: u update [0,1]",
          "    AETable: w",
          "    AEComparison: EQ",
          "        AEValueList",
          "            AEColumn: \"u\".\"a\"",
          "        AEValueList",
          "            AEColumn: \"w\".\"a\"",
          "    AESetClauseList",
          "        AESetClause",
          "            AEColumn: \"u\".\"f\"",
          "            AEAdd",
          "                AEColumn: \"u\".\"f\"",
          "                AEColumn: \"w\".\"g\"",
          "    AEValueList",
          "        AEColumn: \"u\".\"f\"",
          "        AEColumn: \"u\".\"a\"",
          "    AEValueList",
          "        AEColumn: \"w\".\"g\"",
          "        AEParameter #1 SQL_INTEGER"}},
        // The correlation name is the target's only name from then on.
        {"MERGE INTO u AS x USING w ON x.a = w.a WHEN MATCHED THEN UPDATE SET f = x.f",
         {"AEMerge", "    AETable: x as x update [0,1]", "    AETable: w", "    AEComparison: EQ",
          "        AEValueList", "            AEColumn: \"x\".\"a\"", "        AEValueList",
          "            AEColumn: \"w\".\"a\"", "    AESetClauseList", "        AESetClause",
          "            AEColumn: \"x\".\"f\"", "            AEColumn: \"x\".\"f\"", "    AEValueList"}},
        {"MERGE INTO u AS x USING w ON u.a = w.a WHEN MATCHED THEN UPDATE SET f = 1",
         {"error: MultiPartColNameNotBound|u.a"}},
        // SET targets and insert columns see only the target.
        {"MERGE INTO u USING w ON u.a = w.a WHEN MATCHED THEN UPDATE SET g = 1", {"error: ColumnNotFound|g"}},
        {"MERGE INTO u USING w ON u.a = w.a WHEN NOT MATCHED THEN INSERT (g) VALUES (1)", {"error: ColumnNotFound|g"}},
        // An unmatched row has no target row: a bare target column is
        // unknown there, though not inside an expression.
        {"MERGE INTO u USING w ON u.a = w.a WHEN NOT MATCHED THEN INSERT VALUES (w.a, u.f)",
         {"error: ColumnNotFound|u.f"}},
        {"MERGE INTO u USING w ON u.a = w.a WHEN NOT MATCHED THEN INSERT VALUES (u.f + 1, w.g)",
         {"AEMerge", "    AETable: u update [0,1]", "    AETable: w", "    AEComparison: EQ", "        AEValueList",
          "            AEColumn: \"u\".\"a\"", "        AEValueList", "            AEColumn: \"w\".\"a\"",
          "    AESetClauseList", "    AEValueList", "        AEAdd", "            AEColumn: \"u\".\"f\"",
          "            AELiteral: 1; Approximate Numeric Literal as SQL_DOUBLE", "        AEColumn: \"w\".\"g\""}},
        {"MERGE INTO u USING w ON u.a = w.a WHEN MATCHED THEN UPDATE SET f = 1, f = 2",
         {"error: DuplicatedUpdateColumnName|f"}},
        {"MERGE INTO u USING w ON u.a = w.a WHEN NOT MATCHED THEN INSERT (a) VALUES (1, 2)",
         {"error: InvalidNumberInsertValues|2|1"}},
    });
}

TEST_F(DmlBuilderTest, MergeWithoutAnyOperation)
{
    // The statement has only the insert clause, so taking that one away leaves no operation at
    // all.
    const std::string sql = "MERGE INTO u USING w ON u.a = w.a WHEN NOT MATCHED THEN INSERT VALUES (w.a, w.g)";
    // Neither clause: a tree the parser never gives.
    PSParseNode* neither = Parse(sql, PS_NT_MERGE_STATEMENT);
    // Child 4 of the statement holds the two WHEN clauses, and its child 1 is the insert clause.
    neither->GetChild(4)->SetChild(1, m_absent.Get());
    EXPECT_EQ(INVALID_TREE, BuildOutcome(neither));
    // An insert clause without values leaves the statement nothing to do.
    PSParseNode* noValues = Parse(sql, PS_NT_MERGE_STATEMENT);
    // Leads from the WHEN clauses to the insert clause and on to its row of values. The assertion
    // after it confirms the path before anything is removed.
    PSParseNode* values = noValues->GetChild(4)->GetChild(1)->GetChild(1);
    ASSERT_EQ(PS_NT_ROW_VALUE_LIST, values->GetNonTerminalType());
    // The count goes down with each child taken, so taking the first one repeatedly empties the
    // list.
    while (values->GetChildCount() > 0)
    {
        values->TakeChild(0);
    }
    // The tree still has its proper shape, so the refusal is about the statement having no
    // operation and not about an invalid parse tree.
    EXPECT_EQ("error: NoMergeOperationSpecified\n", BuildOutcome(noValues));
}

TEST_F(DmlBuilderTest, UpsertStatements)
{
    // UPSERT builds the same children as UPDATE and differs in the root and in the table's mark. A
    // literal in SET is typed from its column, while the 2 in WHERE keeps SQL_SMALLINT. The last
    // row has a fault in both parts and reports the one in SET, so SET is finished before WHERE is
    // examined.
    ExpectAll({
        {"UPSERT u SET f = ?",
         {"AESearchedUpsert", "    AETable: u upsert [1]", "    AESetClauseList", "        AESetClause",
          "            AEColumn: \"u\".\"f\"", "            AEParameter #1 SQL_INTEGER", "    AEBooleanTrue"}},
        {"UPSERT u SET f = 1 WHERE a = 2",
         {"AESearchedUpsert", "    AETable: u upsert [1]", "    AESetClauseList", "        AESetClause",
          "            AEColumn: \"u\".\"f\"", "            AELiteral: 1; Unsigned Integer Literal as SQL_INTEGER",
          "    AEComparison: EQ", "        AEValueList", "            AEColumn: \"u\".\"a\"", "        AEValueList",
          "            AELiteral: 2; Unsigned Integer Literal as SQL_SMALLINT"}},
        {"UPSERT u SET zz = 1 WHERE a = 2", {"error: ColumnNotFound|zz"}},
        {"UPSERT u SET f = 1, f = 2 WHERE zz = 2", {"error: DuplicatedUpdateColumnName|f"}},
    });
}

TEST_F(DmlBuilderTest, ReturnedColumnsMustBelongToTheBestRowIdentifier)
{
    // The driver can return only row identifier columns here, and the identifier is made of a and
    // c. Asking for c, a is allowed and keeps that order in the tree, so the order of the
    // identifier does not matter.
    ReturnEscape(Tavro::DSI::DSI_RC_UPDATE_ROWID, {L"a", L"c"});
    EXPECT_EQ(Lines({"AEModifiedRows", "    AEValueList", "        AEColumn: \"t\".\"c\"",
                     "        AEColumn: \"t\".\"a\"", "    AESearchedUpdate", "        AETable: t update [1]",
                     "        AESetClauseList", "            AESetClause", "                AEColumn: \"t\".\"b\"",
                     "                AELiteral: 1; Unsigned Integer Literal as SQL_INTEGER", "        AEBooleanTrue"}),
              DmlOutcome("{RETURN c, a FROM 'UPDATE t SET b = 1'}"));
    // One question to the catalog covers the statement, although two columns are returned.
    EXPECT_EQ(std::vector<std::string>({"#1,,,t,#0,#1|\\|\"|1"}), m_special->m_calls);
    // Every rejected column, sorted.
    EXPECT_EQ("error: RECInvalidColumns|b, x, y\n", DmlOutcome("{RETURN y, a, x, b FROM 'UPDATE t SET b = 1'}"));
    // A column the table does not have is reported as not found and never gets as far as the
    // identifier check.
    EXPECT_EQ("error: ColumnNotFound|zz\n", DmlOutcome("{RETURN zz FROM 'UPDATE t SET b = 1'}"));
    // A table without a best row identifier returns nothing.
    m_special->m_bestRowID.clear();
    EXPECT_EQ("error: RECInvalidColumns|a\n", DmlOutcome("{RETURN a FROM 'UPDATE t SET b = 1'}"));
}

TEST_F(DmlBuilderTest, TheBestRowIdentifierIsAskedOnlyWhenTheDriverCannotReturnAnyColumn)
{
    // The flag tells whether the catalog must be asked, and the statement text is the node
    // expected below AEModifiedRows.
    struct Row
    {
        uint32_t m_capabilities;
        std::string m_sql;
        std::string m_statement;
        bool m_isChecked;
    };
    using namespace Tavro::DSI;
    // Each statement returns f while the identifier is a alone, so the check must refuse it
    // whenever it runs. A successful build therefore means that the check was skipped.
    const Row rows[] = {
        {DSI_RC_UPDATE_ANY, "{RETURN f FROM 'UPDATE u SET f = 1'}", "AESearchedUpdate", false},
        {DSI_RC_DELETE_ROWID, "{RETURN f FROM 'DELETE FROM u'}", "AESearchedDelete", true},
        {DSI_RC_DELETE_ANY, "{RETURN f FROM 'DELETE FROM u WHERE a = 1'}", "AESearchedDelete", false},
        {DSI_RC_INSERT_SINGLE_ROWID, "{RETURN f FROM 'INSERT INTO u VALUES (1, 2)'}", "AEInsert", true},
        {DSI_RC_INSERT_SINGLE_ROWID, "{RETURN f FROM 'INSERT INTO u DEFAULT VALUES'}", "AEInsertDefaults", true},
        // Any INSERT _ANY mask covers every INSERT form.
        {DSI_RC_INSERT_SINGLE_ROWID | DSI_RC_INSERT_SELECT_ANY, "{RETURN f FROM 'INSERT INTO u VALUES (1, 2)'}",
         "AEInsert", false},
        {DSI_RC_INSERT_SELECT_ANY, "{RETURN f FROM 'INSERT INTO u SELECT a, g FROM w'}", "AEInsert", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_sql + " " + std::to_string(row.m_capabilities));
        ReturnEscape(row.m_capabilities, {L"a"});
        const std::string outcome = DmlOutcome(row.m_sql);
        // On success only the head of the outline is compared, cut behind the line of the data
        // change. If that node were missing, find would give npos, adding 1 would wrap to 0 and
        // the cut text would be empty, so the comparison would fail cleanly.
        EXPECT_EQ(row.m_isChecked
                      ? "error: RECInvalidColumns|f\n"
                      : "AEModifiedRows\n    AEValueList\n        AEColumn: \"u\".\"f\"\n    " + row.m_statement + "\n",
                  row.m_isChecked ? outcome : outcome.substr(0, outcome.find('\n', outcome.find(row.m_statement)) + 1));
        // The call count confirms the result from the catalog's side: one question when the check
        // applies, none when the driver can return any column.
        EXPECT_EQ(row.m_isChecked ? 1u : 0u, m_special->m_calls.size());
    }
}

TEST_F(DmlBuilderTest, TheDmlBuilderTakesOnlyDataChanges)
{
    // The missing engine is refused by the constructor already, before any statement is given.
    EXPECT_EQ("InvalidArgument", Key([] { AEDmlStatementBuilder builder(nullptr); }));
    AEDmlStatementBuilder builder(m_engine.get());
    // A query has a well-formed tree but is not a data change, so this builder treats its kind as
    // an invalid tree.
    EXPECT_EQ(INVALID_TREE,
              DmlOutcome([&] { return builder.Build(Parse("SELECT a FROM u", PS_NT_SELECT_STATEMENT)); }));
    EXPECT_EQ(Lines({"AESearchedDelete", "    AETable: u delete", "    AEBooleanTrue"}),
              DmlOutcome([&] { return builder.Build(Parse("DELETE FROM u", PS_NT_DELETE_STATEMENT_SEARCHED)); }));
    // Shapes the parser does not give.
    EXPECT_EQ(INVALID_TREE, BuildOutcome(Emptied("INSERT INTO u DEFAULT VALUES", PS_NT_INSERT_STATEMENT, 1)));
    // Child 1 is the SET list, and an UPDATE without one is refused and not built with an empty
    // list.
    EXPECT_EQ(INVALID_TREE, BuildOutcome(Emptied("UPDATE u SET f = 1", PS_NT_UPDATE_STATEMENT_SEARCHED, 1)));
    PSParseNode* whereOfAnotherKind = Parse("UPDATE u SET f = 1 WHERE a = 1", PS_NT_UPDATE_STATEMENT_SEARCHED);
    // Puts the SET list where the WHERE clause belongs. A node of the wrong kind there is refused;
    // taking it for a missing WHERE would turn the condition into TRUE and change every row.
    whereOfAnotherKind->SetChild(2, whereOfAnotherKind->GetChild(1));
    EXPECT_EQ(INVALID_TREE, BuildOutcome(whereOfAnotherKind));
    EXPECT_EQ(INVALID_TREE, BuildOutcome(Emptied("MERGE INTO u USING w ON u.a = w.a WHEN MATCHED THEN UPDATE SET f = 1",
                                                 PS_NT_MERGE_STATEMENT, 2)));
}

TEST_F(DmlBuilderTest, AFailedBuildKeepsTheHeldStatementAndTheScopeUserGetsTheTablesScope)
{
    // One builder serves all the builds of this test, because the point is what it holds from one
    // build to the next.
    HeldDmlBuilder builder(m_engine.get());
    RecordingScopeUser user;
    builder.BuildDelete(*Parse("DELETE FROM u", PS_NT_DELETE_STATEMENT_SEARCHED)->GetAsNonTerminalParseNode(), &user);
    // Kept as a plain pointer to compare identities later; the builder remains the owner.
    AEStatement* held = builder.Held();
    ASSERT_NE(nullptr, held);
    ASSERT_EQ(1u, user.m_scopes.size());
    // The user gets the scope in which the target was opened for changes, not a reading scope made
    // for the occasion.
    EXPECT_EQ(Tavro::SQLEngine::TABLE_OPEN_READ_WRITE, user.m_scopes[0]->GetTableOpenType());
    // The DELETE has no WHERE, so the scope never entered a clause.
    EXPECT_EQ(AE_QS_NONE, user.m_scopes[0]->GetCurrentClause());

    PSNonTerminalParseNode& failing =
        *Parse("UPDATE u SET zz = 1", PS_NT_UPDATE_STATEMENT_SEARCHED)->GetAsNonTerminalParseNode();
    // The unknown column in SET fails while the statement is still being built, so the user is not
    // called and the DELETE stays held, as the next two checks show.
    EXPECT_EQ("ColumnNotFound", Key([&] { builder.BuildUpdate(failing, &user); }));
    EXPECT_EQ(held, builder.Held());
    EXPECT_EQ(1u, user.m_scopes.size());

    // A failure in the user leaves the new statement held.
    user.m_fails = true;
    PSNonTerminalParseNode& update =
        *Parse("UPDATE u SET f = 1 WHERE a = 2", PS_NT_UPDATE_STATEMENT_SEARCHED)->GetAsNonTerminalParseNode();
    // The same error key as before, but from the user this time, since u has both f and a.
    EXPECT_EQ("ColumnNotFound", Key([&] { builder.BuildUpdate(update, &user); }));
    ASSERT_NE(nullptr, builder.Held());
    // The UPDATE has replaced the DELETE although the call threw, so the builder stores the new
    // statement before it calls the user. A caller that catches the error must not expect the
    // earlier statement to be there still.
    EXPECT_EQ(AE_NT_STMT_SEARCHEDUPDATE, builder.Held()->GetNodeType());
    // The scope was last used for the WHERE clause and is handed over in that state, so a user
    // that resolves names in it starts from there.
    EXPECT_EQ(AE_QS_WHERE, user.m_scopes.back()->GetCurrentClause());
}
