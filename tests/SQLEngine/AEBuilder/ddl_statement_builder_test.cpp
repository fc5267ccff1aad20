// DDL statements through the tree builder's entry: the capability and
// read-only checks of each kind, CREATE TABLE with the column definitions the
// column factory receives and its constraints, CREATE TABLE AS SELECT, DROP
// TABLE, CREATE INDEX and DROP INDEX.
#include "statement_builder_testing.h"

#include "DSI/IColumns.h"
#include "SQLEngine/AEBuilder/Statement/AEDdlStatementBuilder.h"
#include "SQLEngine/AETree/Statement/AEDdlStatements.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace StatementBuilderTesting;
using Tavro::Support::AttributeData;

namespace {

// Every capability bit set. Tests use it for masks they don't examine, and the case table gives it
// to the other kinds' masks to show that those cannot stand in for a missing bit.
constexpr uint32_t ALL_BITS = 0xFFFFFFFF;
// The parameter that an InvalidParseTree error of the DDL builder carries, so a match also tells
// which builder refused the tree.
const std::string SOURCE = "AEBuilder/Statement/AEDdlStatementBuilder";

// Asks the type utilities for the name of an ODBC type code, so the interval names need not be
// spelled out in the expectations.
std::string TypeName(int16_t in_type)
{
    return Tavro::Support::SingletonWrapperT<Tavro::Support::SqlDataTypeUtilities>::GetInstance()
        ->GetStringForSqlType(in_type)
        .GetAsUTF8();
}

// The statement tables and bare, a table without columns; the interval
// types of the tests are known by the names the builder gives them.
std::shared_ptr<FerrowTest::MemoryCatalog> DdlCatalog()
{
    auto catalog = StatementCatalog();
    // With no columns at all, even the first name of an index list is unknown: CREATE INDEX ix ON
    // bare (q, r) reports q.
    catalog->m_tables.push_back({L"", L"", L"bare", {}, {}});
    for (const int16_t type : {SQL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_HOUR_TO_SECOND})
    {
        const std::string name = TypeName(type);
        // Widens the name byte by byte, which is right only while the type names are plain ASCII.
        catalog->m_types.push_back({std::wstring(name.begin(), name.end()), type});
    }
    return catalog;
}

// Fixture that starts from a writable connection with every DDL bit set. Each test then takes away
// only what it is about, so a refusal can be traced to that one setting.
class DdlStatementBuilderTest : public StatementBuildTest
{
protected:
    DdlStatementBuilderTest()
    {
        // The catalog goes in before the two setters, because each of them ends in Reengine and
        // the tests build with the engine that leaves behind.
        m_catalog = DdlCatalog();
        ReadOnly(false);
        Capabilities(ALL_BITS, ALL_BITS, ALL_BITS);
    }

    // The DDL masks of the connection: CREATE TABLE, DDL index, DROP TABLE.
    void Capabilities(uint32_t in_createTable, uint32_t in_ddlIndex, uint32_t in_dropTable)
    {
        // All three masks are written on every call, so a row of a case table never inherits a
        // mask from the row before it.
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_CREATE_TABLE,
                                         AttributeData::MakeNewUInt32AttributeData(in_createTable));
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_DDL_INDEX,
                                         AttributeData::MakeNewUInt32AttributeData(in_ddlIndex));
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_DROP_TABLE,
                                         AttributeData::MakeNewUInt32AttributeData(in_dropTable));
        Reengine();
    }

    // Sets the read-only property as the text Y or N and renews the engine. The capability masks
    // are left as they are, so the two setters can be called in either order.
    void ReadOnly(bool in_isReadOnly)
    {
        m_setup.m_connection.SetProperty(
            Tavro::DSI::DSI_CONN_DATA_SOURCE_READ_ONLY,
            AttributeData::MakeNewWStringAttributeData(tavro_wstring(in_isReadOnly ? L"Y" : L"N")));
        Reengine();
    }

    // Gives the error text of a build, such as "error: ColumnNotFound|b" with a line end, or an
    // empty string when the build succeeds. The statement itself is dropped, so tests that look
    // into one build it again into m_built.
    std::string Error(const std::string& in_sql)
    {
        return ErrorOf([&] { Statement(in_sql); });
    }

    // The table specification of a built CREATE TABLE.
    SharedPtr<TableSpecification> Specification(const std::string& in_sql)
    {
        // The statement is kept in m_built as well, so a test can print its tree after looking at
        // the specification.
        m_built = Statement(in_sql);
        return m_built->GetAsCreateTable()->GetTableSpecification();
    }

    // The columns' names and nullability, "a:0 b:2".
    static std::string ColumnsOf(TableSpecification& in_specification)
    {
        // The number after each name is what IsNullable answers: 0 for NOT NULL, 1 for a written
        // NULL and 2 when the definition says neither.
        std::string text;
        Tavro::DSI::IColumns& columns = *in_specification.GetColumns();
        for (uint16_t index = 0; index < columns.GetColumnCount(); ++index)
        {
            tavro_wstring name;
            columns.GetColumn(index)->GetName(name);
            text += (0 == index ? "" : " ") + name.GetAsUTF8() + ":" +
                    std::to_string(columns.GetColumn(index)->IsNullable());
        }
        return text;
    }

    // The constraints, "PK(0) U(1,2)".
    static std::string ConstraintsOf(TableSpecification& in_specification)
    {
        std::string text;
        for (const TableConstraint* constraint : in_specification.GetConstraints())
        {
            text += text.empty() ? "" : " ";
            // Anything that is not a primary key prints as U, so a further constraint type would
            // need its own text here to be told apart.
            text += (CONSTRAINT_PRIMARY_KEY == constraint->GetConstraintType()) ? "PK" : "U";
            for (size_t index = 0; index < constraint->GetColumns().size(); ++index)
            {
                // The numbers are zero-based column positions in the order the constraint lists
                // them. The opening bracket comes with the first one, so PRIMARY KEY (c, a) over
                // columns a, b, c prints PK(2,0).
                text += (0 == index ? "(" : ",") + std::to_string(constraint->GetColumns()[index]);
            }
            text += ")";
        }
        return text;
    }

    // The index columns of a built CREATE INDEX, "a:0 b:2".
    static std::string IndexColumnsOf(const AECreateIndex& in_index)
    {
        std::string text;
        for (DSIExtIndexColumn column : in_index.GetColumns())
        {
            tavro_wstring name;
            column.GetName(name);
            // The number is the sort order: 0 for ASC, 1 for DESC and 2 when the statement gives
            // none.
            text += (text.empty() ? "" : " ") + name.GetAsUTF8() + ":" + std::to_string(column.GetSortOrder());
        }
        return text;
    }

    // Owns the statement a test is looking at. References taken from it, such as the AECreateIndex
    // of the index test, are valid only until the next assignment, so their checks must come
    // before the next build.
    AutoPtr<AEStatement> m_built;
};

// Each kind's capability and read-only refusal comes first, also for a
// statement node without any children; CREATE TABLE AS SELECT needs no bit.
TEST_F(DdlStatementBuilderTest, CapabilityAndReadOnlyChecksComeFirst)
{
    // Three of the four kinds with a bit, and CREATE TABLE too, run without it, with it on a
    // read-only source, and with it on a writable one. The other masks are full when the kind's
    // own bit is missing and zero when it is present, which proves that only its own mask counts.
    // CREATE INDEX and DROP INDEX share one mask, with bit 0x1 for creating and 0x2 for dropping.
    // No row lacks the bit and is read-only at once, so the order of those two checks is not
    // pinned down.
    const struct
    {
        std::string m_sql;
        PSNonTerminalType m_kind;
        uint32_t m_createTable, m_ddlIndex, m_dropTable;
        bool m_isReadOnly;
        std::string m_error;
    } cases[] = {
        {"CREATE TABLE n (a INTEGER)", PS_NT_CREATE_TABLE_STATEMENT, 0x1000, ALL_BITS, ALL_BITS, false,
         "error: CreateTableNotSupported\n"},
        {"CREATE TABLE n (a INTEGER)", PS_NT_CREATE_TABLE_STATEMENT, 0x1, 0, 0, true,
         "error: InvalidOpDriverReadOnly|CREATE\n"},
        {"CREATE TABLE n (a INTEGER)", PS_NT_CREATE_TABLE_STATEMENT, 0x1, 0, 0, false, ""},
        {"CREATE TABLE n AS SELECT a FROM u", PS_NT_CREATE_TABLE_AS_SELECT_STATEMENT, 0, 0, 0, true,
         "error: InvalidOpDriverReadOnly|CREATE\n"},
        {"CREATE TABLE n AS SELECT a FROM u", PS_NT_CREATE_TABLE_AS_SELECT_STATEMENT, 0, 0, 0, false, ""},
        {"DROP TABLE u", PS_NT_DROP_TABLE_STATEMENT, ALL_BITS, ALL_BITS, ~0x1u, false,
         "error: DropTableNotSupported\n"},
        {"DROP TABLE u", PS_NT_DROP_TABLE_STATEMENT, 0, 0, 0x1, true, "error: InvalidOpDriverReadOnly|DROP\n"},
        {"DROP TABLE u", PS_NT_DROP_TABLE_STATEMENT, 0, 0, 0x1, false, ""},
        {"CREATE INDEX ix ON u (a)", PS_NT_CREATE_INDEX_STATEMENT, ALL_BITS, 0x2, ALL_BITS, false,
         "error: CreateIndexNotSupported\n"},
        {"CREATE INDEX ix ON u (a)", PS_NT_CREATE_INDEX_STATEMENT, 0, 0x1, 0, true,
         "error: InvalidOpDriverReadOnly|CREATE\n"},
        {"CREATE INDEX ix ON u (a)", PS_NT_CREATE_INDEX_STATEMENT, 0, 0x1, 0, false, ""},
        {"DROP INDEX ix ON u", PS_NT_DROP_INDEX_STATEMENT, ALL_BITS, 0x1, ALL_BITS, false,
         "error: DropIndexNotSupported\n"},
        {"DROP INDEX ix ON u", PS_NT_DROP_INDEX_STATEMENT, 0, 0x2, 0, true, "error: InvalidOpDriverReadOnly|DROP\n"},
        {"DROP INDEX ix ON u", PS_NT_DROP_INDEX_STATEMENT, 0, 0x2, 0, false, ""},
    };
    for (const auto& testCase : cases)
    {
        Capabilities(testCase.m_createTable, testCase.m_ddlIndex, testCase.m_dropTable);
        ReadOnly(testCase.m_isReadOnly);
        EXPECT_EQ(testCase.m_error, Error(testCase.m_sql)) << testCase.m_sql << " read-only " << testCase.m_isReadOnly;
        // The node has a kind but no children, so a builder that read a child before its checks
        // would report a broken tree instead of the refusal.
        PSNonTerminalParseNode empty(testCase.m_kind);
        // Where the real statement builds, the empty node must get past both checks and fail on
        // its missing children. DROP TABLE with mask 0x1 on a writable source therefore expects
        // InvalidParseTree here instead of no error.
        const std::string expected = testCase.m_error.empty() ? "error: InvalidParseTree|" + SOURCE + "\n" : testCase.m_error;
        EXPECT_EQ(expected, ErrorOf([&] { AEDdlStatementBuilder(m_engine.get()).Build(&empty); }))
            << testCase.m_sql << " as an empty node";
    }
}

// What the column factory is given: the completed table name, the type name
// and parameters as written, and nullability 0, 1 or 2 (for intervals too).
TEST_F(DdlStatementBuilderTest, ColumnDefinitionsReachTheFactory)
{
    // Under these name settings a bare n is completed with the catalog SPARK and an empty schema,
    // hence the prefix "SPARK..n" in the factory calls.
    Names(true, false, L".", L"SPARK");
    Capabilities(ALL_BITS, ALL_BITS, ALL_BITS);
    // A first build through Error turns a refusal into a readable mismatch and stops the test,
    // whereas Specification would let the exception escape.
    ASSERT_EQ("", Error("CREATE TABLE n (a INTEGER NOT NULL, b VARCHAR(10) NULL, c DECIMAL(12, 3), "
                        "d INTERVAL DAY(4) TO SECOND(3) NOT NULL, e INTERVAL HOUR(3) TO SECOND(2), f \"DOUBLE\" NULL)"));
    // Forgets the calls of the first build, so the list compared below holds only the six of the
    // second.
    m_catalog->m_columnFactoryCalls.clear();
    SharedPtr<TableSpecification> specification =
        Specification("CREATE TABLE n (a INTEGER NOT NULL, b VARCHAR(10) NULL, c DECIMAL(12, 3), "
                      "d INTERVAL DAY(4) TO SECOND(3) NOT NULL, e INTERVAL HOUR(3) TO SECOND(2), f \"DOUBLE\" NULL)");
    // An interval reaches the factory under one type name with both precisions behind it: DAY(4)
    // TO SECOND(3) becomes the day-to-second name followed by (4,3). A quoted type name loses its
    // quotes on the way, as "DOUBLE" shows.
    const std::string day = TypeName(SQL_INTERVAL_DAY_TO_SECOND);
    const std::string hourToSecond = TypeName(SQL_INTERVAL_HOUR_TO_SECOND);
    EXPECT_EQ((std::vector<std::string>{"SPARK..n.a INTEGER 0", "SPARK..n.b VARCHAR(10) 1",
                                        "SPARK..n.c DECIMAL(12,3) 2", "SPARK..n.d " + day + "(4,3) 0",
                                        "SPARK..n.e " + hourToSecond + "(3,2) 2", "SPARK..n.f DOUBLE 1"}),
              m_catalog->m_columnFactoryCalls);
    EXPECT_EQ("SPARK", specification->GetCatalog().GetAsUTF8());
    EXPECT_EQ("", specification->GetSchema().GetAsUTF8());
    EXPECT_EQ("n", specification->GetName().GetAsUTF8());
    EXPECT_EQ("a:0 b:1 c:2 d:0 e:2 f:1", ColumnsOf(*specification));
    // NOT NULL is carried by the column's nullability alone and leaves no entry among the
    // constraints.
    EXPECT_EQ("", ConstraintsOf(*specification));
    // The outline is the root alone, because columns and constraints live in the specification and
    // not in child nodes.
    EXPECT_EQ(Lines({"AECreateTable"}), TreeText(m_built.Get()));
}

// A repeated column name under the case rule of the new name's quoting.
TEST_F(DdlStatementBuilderTest, RepeatedColumnNamesFollowTheIdentifierCase)
{
    // The quoting of the later column picks the rule. With unquoted names sensitive and quoted
    // ones mixed, a followed by "A" clashes because "A" is compared without case, while "A"
    // followed by a passes because a is compared exactly. The error names the later column as it
    // was written.
    const struct
    {
        uint16_t m_unquoted, m_quoted;
        std::string m_columns;
        std::string m_error;
    } cases[] = {
        {SQL_IC_UPPER, SQL_IC_UPPER, "a INTEGER, b INTEGER, A INTEGER", "error: NonUniqueColRef|A\n"},
        {SQL_IC_SENSITIVE, SQL_IC_SENSITIVE, "a INTEGER, b INTEGER, A INTEGER", ""},
        {SQL_IC_SENSITIVE, SQL_IC_SENSITIVE, "a INTEGER, b INTEGER, a DOUBLE", "error: NonUniqueColRef|a\n"},
        // Mixed case (4) compares as case-insensitive here.
        {SQL_IC_MIXED, SQL_IC_SENSITIVE, "a INTEGER, \"A\" INTEGER", ""},
        {SQL_IC_SENSITIVE, SQL_IC_MIXED, "a INTEGER, \"A\" INTEGER", "error: NonUniqueColRef|A\n"},
        {SQL_IC_SENSITIVE, SQL_IC_MIXED, "\"A\" INTEGER, a INTEGER", ""},
        {SQL_IC_MIXED, SQL_IC_SENSITIVE, "\"A\" INTEGER, \"A\" INTEGER", "error: NonUniqueColRef|A\n"},
    };
    for (const auto& testCase : cases)
    {
        Cases(testCase.m_unquoted, testCase.m_quoted);
        EXPECT_EQ(testCase.m_error, Error("CREATE TABLE n (" + testCase.m_columns + ")"))
            << testCase.m_columns << " cases " << testCase.m_unquoted << "/" << testCase.m_quoted;
    }
}

// Constraint columns are resolved against the columns of the same statement and stored as
// positions. With unquoted names in mixed case, A finds column a, so (c, A) becomes 2,0 in the
// order of the constraint.
TEST_F(DdlStatementBuilderTest, TableConstraints)
{
    Cases(SQL_IC_MIXED, SQL_IC_SENSITIVE);
    SharedPtr<TableSpecification> specification =
        Specification("CREATE TABLE n (a INTEGER, b INTEGER, c INTEGER, PRIMARY KEY (c, A), UNIQUE (b))");
    EXPECT_EQ("PK(2,0) U(1)", ConstraintsOf(*specification));

    // Repeats are looked for within one constraint, after the names are resolved. They are
    // reported in the table's own spelling: UNIQUE (b, B) names b, and PRIMARY KEY (b, A, a) names
    // a. An unknown name is reported as the constraint wrote it.
    const struct
    {
        std::string m_sql;
        std::string m_error;
    } cases[] = {
        {"CREATE TABLE n (a INTEGER, PRIMARY KEY (b))", "error: ColumnNotFound|b\n"},
        // A quoted name follows the quoted case.
        {"CREATE TABLE n (a INTEGER, UNIQUE (\"A\"))", "error: ColumnNotFound|A\n"},
        {"CREATE TABLE n (a INTEGER, b INTEGER, PRIMARY KEY (b, A, a))", "error: DuplicatedColumnName|a\n"},
        {"CREATE TABLE n (a INTEGER, b INTEGER, UNIQUE (a), UNIQUE (b, B))", "error: DuplicatedColumnName|b\n"},
    };
    for (const auto& testCase : cases)
    {
        EXPECT_EQ(testCase.m_error, Error(testCase.m_sql)) << testCase.m_sql;
    }
}

// Without the constraints bit, constraints are refused once every column
// was built, and a column's own error comes first.
TEST_F(DdlStatementBuilderTest, ConstraintsBitIsCheckedAfterTheColumns)
{
    // Bit 0x1 alone lets CREATE TABLE through but allows no table constraints.
    Capabilities(0x1, ALL_BITS, ALL_BITS);
    EXPECT_EQ("error: TableConstraintNotSupported\n", Error("CREATE TABLE n (a INTEGER, b VARCHAR(5), UNIQUE (a))"));
    // Both columns reached the factory although the statement was refused, which places the
    // constraint check behind the whole column list.
    EXPECT_EQ((std::vector<std::string>{"..n.a INTEGER 2", "..n.b VARCHAR(5) 2"}), m_catalog->m_columnFactoryCalls);
    EXPECT_EQ("error: NonUniqueColRef|a\n", Error("CREATE TABLE n (a INTEGER, a INTEGER, UNIQUE (a))"));
    EXPECT_EQ("error: InvalidSqlDataTypeSpecified|NOSUCHTYPE\n", Error("CREATE TABLE n (a NOSUCHTYPE, UNIQUE (a))"));
    // The missing bit matters only to a statement that has constraints.
    EXPECT_EQ("", Error("CREATE TABLE n (a INTEGER, b INTEGER)"));
}

// The existence check runs on the completed name and names the bare table.
TEST_F(DdlStatementBuilderTest, ExistingAndMissingTablesNameTheBareTable)
{
    Names(true, true, L".", L"SPARK");
    Capabilities(ALL_BITS, ALL_BITS, ALL_BITS);
    // The full name decides whether a table exists: other.people can be created although people
    // exists in "default". The message still shows only the last part of the name.
    const struct
    {
        std::string m_sql;
        std::string m_error;
    } cases[] = {
        {"CREATE TABLE \"default\".people (a INTEGER)", "error: TableOrViewAlreadyExists|people\n"},
        {"CREATE TABLE SPARK.\"default\".orders AS SELECT id FROM \"default\".people",
         "error: TableOrViewAlreadyExists|orders\n"},
        {"CREATE TABLE other.people (a INTEGER)", ""},
        {"DROP TABLE \"default\".nope", "error: TableOrViewNotFound|nope\n"},
        {"DROP INDEX ix ON \"default\".nope", "error: TableOrViewNotFound|nope\n"},
        {"CREATE INDEX ix ON SPARK.\"default\".nope (a)", "error: TableOrViewNotFound|nope\n"},
        {"DROP TABLE \"default\".people", ""},
    };
    for (const auto& testCase : cases)
    {
        EXPECT_EQ(testCase.m_error, Error(testCase.m_sql)) << testCase.m_sql;
    }
    m_built = Statement("DROP TABLE \"default\".people");
    // The statement wrote two name parts, and the built node carries three, with the catalog
    // filled in from the connection.
    const AEDropTable& drop = *m_built->GetAsDropTable();
    EXPECT_EQ("SPARK|default|people",
              drop.GetCatalog().GetAsUTF8() + "|" + drop.GetSchema().GetAsUTF8() + "|" + drop.GetTable().GetAsUTF8());
}

// A written column list names the new table's columns and leaves the query's tree alone; without
// one the names come from the query. In both cases the resulting names must be unique and a list
// must match the query's column count.
TEST_F(DdlStatementBuilderTest, CreateTableAsSelect)
{
    m_built = Statement("CREATE TABLE n (x, y) AS SELECT a, f FROM u");
    const AECreateTableAsSelect& listed = *m_built->GetAsCreateTableAsSelect();
    // Stops the test before the two elements are read, since indexing a shorter list would run
    // past its end.
    ASSERT_EQ(2u, listed.GetColumns().size());
    EXPECT_EQ("x y", listed.GetColumns()[0].GetAsUTF8() + " " + listed.GetColumns()[1].GetAsUTF8());
    EXPECT_EQ("n", listed.GetTableName().GetAsUTF8());
    EXPECT_EQ(Lines({"AECreateTableAsSelect", "    AEProject", "        AETable: u", "        AEValueList",
                     "            AEColumn: \"u\".\"a\"", "            AEColumn: \"u\".\"f\""}),
              TreeText(m_built.Get()));
    // The existence test opens the new table's name, the query its tables.
    EXPECT_EQ((std::vector<std::string>{"..n 0", "..u 0"}), m_catalog->m_openRequests);

    m_built = Statement("CREATE TABLE n AS SELECT a, f FROM u");
    // The list stays empty when none was written; it is not filled with the query's names a and f.
    EXPECT_TRUE(m_built->GetAsCreateTableAsSelect()->GetColumns().empty());
    // Listed names let the query leave its own out.
    EXPECT_EQ("", Error("CREATE TABLE n (x, y) AS SELECT a + 1, f FROM u"));

    // The count error gives the query's columns first and the list's second, 3 and 2 here. Repeats
    // clash without regard to case only under SQL_IC_UPPER in these rows. SQL_IC_MIXED keeps x and
    // X apart, unlike the column definitions of a plain CREATE TABLE, where mixed case ignores the
    // difference.
    const struct
    {
        uint16_t m_case;
        std::string m_sql;
        std::string m_error;
    } cases[] = {
        {SQL_IC_UPPER, "CREATE TABLE n (x, y) AS SELECT a, b, c FROM t",
         "error: AsClauseColumnListInvalidNumColumns|3|2\n"},
        {SQL_IC_UPPER, "CREATE TABLE n (x, X) AS SELECT a, f FROM u", "error: NonUniqueColRef|X\n"},
        {SQL_IC_SENSITIVE, "CREATE TABLE n (x, X) AS SELECT a, f FROM u", ""},
        {SQL_IC_MIXED, "CREATE TABLE n (x, X) AS SELECT a, f FROM u", ""},
        {SQL_IC_UPPER, "CREATE TABLE n AS SELECT a, a FROM u", "error: NonUniqueColRef|a\n"},
        {SQL_IC_UPPER, "CREATE TABLE n AS SELECT a, f AS A FROM u", "error: NonUniqueColRef|A\n"},
        {SQL_IC_MIXED, "CREATE TABLE n AS SELECT a, f AS A FROM u", ""},
    };
    for (const auto& testCase : cases)
    {
        Cases(testCase.m_case, testCase.m_case);
        EXPECT_EQ(testCase.m_error, Error(testCase.m_sql)) << testCase.m_sql << " case " << testCase.m_case;
    }
}

// The query must have a projection at its top, like the AEProject in the outline of the test
// before. SELECT DISTINCT does not end in one, and the build throws InvalidAET.
TEST_F(DdlStatementBuilderTest, CreateTableAsSelectOfNoProjectionIsRefused)
{
    EXPECT_EQ("InvalidAET", Key([&] { Statement("CREATE TABLE n AS SELECT DISTINCT a FROM u"); }));
}

// The table is opened twice, first with 0 for the existence check and then with 1 for update. The
// index columns are looked up in the opened table, so names and repeats are checked while the
// statement is built.
TEST_F(DdlStatementBuilderTest, CreateIndex)
{
    m_built = Statement("CREATE UNIQUE INDEX ix ON t (a ASC, b DESC, c)");
    const AECreateIndex& index = *m_built->GetAsCreateIndex();
    EXPECT_EQ("a:0 b:1 c:2", IndexColumnsOf(index));
    EXPECT_TRUE(index.IsUnique());
    EXPECT_EQ("ix", index.GetName().GetAsUTF8());
    EXPECT_EQ("", index.GetType().GetAsUTF8());
    EXPECT_EQ((std::vector<std::string>{"..t 0", "..t 1"}), m_catalog->m_openRequests);

    // A word between CREATE and INDEX is kept as the index type as it was written, while UNIQUE
    // sets a flag and leaves the type empty.
    m_built = Statement("CREATE btree INDEX ix ON t (s)");
    EXPECT_FALSE(m_built->GetAsCreateIndex()->IsUnique());
    EXPECT_EQ("btree", m_built->GetAsCreateIndex()->GetType().GetAsUTF8());

    Cases(SQL_IC_MIXED, SQL_IC_SENSITIVE);
    // Names are resolved before they are compared, so a and A DESC are one column and a different
    // sort order does not make them two. The list is taken from the left, and the first name that
    // fails is the one reported.
    const struct
    {
        std::string m_sql;
        std::string m_error;
    } cases[] = {
        {"CREATE INDEX ix ON t (a, b, a)", "error: NonUniqueColRef|a\n"},
        {"CREATE INDEX ix ON t (a, A DESC)", "error: NonUniqueColRef|a\n"},
        {"CREATE INDEX ix ON t (a, zz)", "error: ColumnNotFound|zz\n"},
        {"CREATE INDEX ix ON t (\"A\")", "error: ColumnNotFound|A\n"},
        {"CREATE INDEX ix ON bare (q, r)", "error: ColumnNotFound|q\n"},
    };
    for (const auto& testCase : cases)
    {
        EXPECT_EQ(testCase.m_error, Error(testCase.m_sql)) << testCase.m_sql;
    }
}

// The index is left to the table's DropIndex; the table is opened for update.
TEST_F(DdlStatementBuilderTest, DropIndexOfAnIndexTheTableLacksIsBuilt)
{
    m_built = Statement("DROP INDEX nosuchindex ON u");
    const AEDropIndex& drop = *m_built->GetAsDropIndex();
    EXPECT_EQ("nosuchindex", drop.GetName().GetAsUTF8());
    // The statement holds the opened table itself, so a null here would leave it nothing to drop
    // the index from.
    ASSERT_FALSE(drop.GetTable().IsNull());
    EXPECT_EQ((std::vector<std::string>{"..u 0", "..u 1"}), m_catalog->m_openRequests);
}

} // namespace
