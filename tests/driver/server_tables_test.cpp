// The server tables over a scripted client: a DruneTable's name checks, its
// retrieval statement (built once, its names quoted), its columns from the
// metadata cache, its refused writes and its rows; the CREATE TABLE and DROP
// TABLE texts and what they leave in the cache; and the system environment
// table's server and driver rows.
#include "server_tables_testing.h"

#include "driver/Core/DruneEnums.h"
#include "driver/DataEngine/DruneSysEnvTable.h"
#include "driver/DataEngine/DruneTable.h"
#include "driver/SQLizer/DruneSQLizer.h"

#include "DSI/DSIResultSetColumns.h"
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIDriverSingleton.h"
#include "SQLEngine/DSIExtSortedResultSet.h"
#include "SQLEngine/ETMoveMode.h"
#include "SQLEngine/ETSortedTemporaryTable.h"
#include "SQLEngine/ETTemporaryTableInfo.h"
#include "Support/AttributeData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "memory_context_testing.h"

#include <sqlext.h>

#include <memory>

#include <unistd.h>

using namespace FerrowTest;
using Tavro::Drune::DruneSysEnvTable;
using Tavro::Drune::DruneTable;
using Tavro::Support::tavro_wstring;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());
::testing::Environment* const s_typedData = ::testing::AddGlobalTestEnvironment(new TypedDataEnvironment());

typedef std::vector<std::string> Steps;

// Adds one way to open a DruneTable over the scripted client. The fixture's settings, cache and
// script are shared by each table a test opens, so loops over cases must reset what they compare.
class ServerTableTest : public TableStatementTest
{
protected:
    // "cur" is the session's current catalog, which stands in for the synthetic catalog in lookups
    // on a server with catalogs. The constructor checks the names, so this call itself raises for
    // a bad one.
    std::unique_ptr<DruneTable> Open(const std::string& in_catalog, const std::string& in_schema,
                                     const std::string& in_table)
    {
        return std::make_unique<DruneTable>(m_statement, Settings(), Cache(), in_catalog, "cur", in_schema, in_table,
                                            true);
    }
};

// An empty schema or table name is refused with or without catalogs. An empty catalog is refused
// only on a server without catalogs: {false, "", "s", "t"} raises and {true, "", "s", "t"} opens.
TEST_F(ServerTableTest, NamesAreCheckedBeforeAnythingIsAsked)
{
    const struct
    {
        bool hasCatalogs;
        const char* catalog;
        const char* schema;
        const char* table;
        bool isValid;
    } cases[] = {
        {false, "", "s", "t", false},     {true, "", "s", "t", true},       {false, "SPARK", "", "t", false},
        {true, "c", "", "t", false},      {false, "SPARK", "s", "", false}, {true, "c", "s", "", false},
        {false, "SPARK", "s", "t", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.catalog) + "." + c.schema + "." + c.table);
        Settings().m_isServerSupportsCatalogs = c.hasCatalogs;
        // The counter runs on through the loop, so each case compares with its own starting value
        // and not with zero.
        const int made = m_script.m_contextsMade;
        std::unique_ptr<DruneTable> table;
        // The table is assigned to a variable outside the lambda, so a valid one is still open
        // when the context count is checked below. The text is empty if nothing was raised.
        const std::string text = RaisedErrorText([&] { table = Open(c.catalog, c.schema, c.table); });
        if (c.isValid)
        {
            EXPECT_EQ("", text);
        }
        else
        {
            // A search and not a comparison: the number before the key and the parameter after the
            // source name are left open.
            EXPECT_NE(std::string::npos, text.find("|InvalidArgument|DataEngine/DruneTable|")) << text;
        }
        // Opening asks nothing of the client: the first move makes the
        // context of a valid table.
        EXPECT_EQ(made, m_script.m_contextsMade.load());
    }
    // Checked once for the whole loop, since neither a refused nor an opened table may have run a
    // statement.
    EXPECT_EQ(0, m_script.m_resultSetExecutions.load());
}

// Names go between backquotes and a backquote inside a name is doubled. So x`; DROP TABLE y; --
// becomes `x``; DROP TABLE y; --`, which is still one identifier and not a second statement.
TEST_F(ServerTableTest, TheRetrievalStatementQuotesItsNamesAndIsBuiltOnce)
{
    const struct
    {
        const char* schema;
        const char* table;
        const char* statement;
    } cases[] = {
        {"s", "order", "SELECT * FROM `s`.`order`"},
        {"my db", "a.b", "SELECT * FROM `my db`.`a.b`"},
        {"s", "x`; DROP TABLE y; --", "SELECT * FROM `s`.`x``; DROP TABLE y; --`"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.statement);
        // The script outlives the case. Without the clear, the check for exactly one text after
        // the read would also see the texts of earlier cases.
        m_script.contextTexts.clear();
        std::unique_ptr<DruneTable> table = Open("SPARK", c.schema, c.table);
        // Opening prepares nothing; the context of the first move runs the
        // same text.
        EXPECT_TRUE(m_script.contextTexts.empty());
        // Reading is what makes the context, so the recorded text only exists after this call.
        ReadThroughEnd(*table);
        EXPECT_EQ(Steps{c.statement}, m_script.contextTexts);
        EXPECT_EQ(c.statement, table->GetTableDataRetrievalStatment());
        // Compares addresses, not contents: both calls must return the same stored string. A
        // statement built anew and returned from another object would fail here.
        EXPECT_EQ(&table->GetTableDataRetrievalStatment(), &table->GetTableDataRetrievalStatment());
        // By default the backend name is the plain table name, without quotes; quoting belongs to
        // the statement alone.
        EXPECT_EQ(c.table, table->GetBackendTableName());
    }
}

// The server table's name as a subclass gives it: the statement keeps the
// name it was built with.
class RenamedTable : public DruneTable
{
public:
    using DruneTable::DruneTable;
    // DruneTable asks for the name through this virtual method. A call made during the base
    // constructor would not reach the override, so the name can only appear in a statement that is
    // built later, on demand.
    const std::string& GetBackendTableName() override { return m_name; }
    std::string m_name = "backend_1";
};

TEST_F(ServerTableTest, TheStatementTakesTheBackendNameOnce)
{
    RenamedTable table(m_statement, Settings(), Cache(), "SPARK", "cur", "s", "t", false);
    EXPECT_EQ("SELECT * FROM `s`.`backend_1`", table.GetTableDataRetrievalStatment());
    // Changed after the first request on purpose: the second request must return the stored text
    // and not ask for the name again.
    table.m_name = "backend_2";
    EXPECT_EQ("SELECT * FROM `s`.`backend_1`", table.GetTableDataRetrievalStatment());
    // Without the open flag nothing was prepared.
    EXPECT_EQ(0, m_script.m_contextsMade.load());
}

TEST_F(ServerTableTest, NothingRunsBeforeTheFirstMoveAndEveryRowIsRead)
{
    // The empty page in the middle must be passed over and not taken for the end. The last row is
    // expected as "3.0", from page 3, which shows that page 2 was fetched and gave nothing.
    m_script.m_pages = {Rows(2), Rows(0), Rows(1)};
    {
        // Opened and destroyed without a move: neither the constructor nor the destructor may
        // execute or fetch.
        std::unique_ptr<DruneTable> unread = Open("SPARK", "s", "t");
    }
    EXPECT_EQ(0, m_script.m_resultSetExecutions.load());
    EXPECT_EQ(0, m_script.m_fetches.load());
    std::unique_ptr<DruneTable> table = Open("SPARK", "s", "t");
    // The two "-" steps show that a move past the end finds no row, and that a further move does
    // not start the read again.
    EXPECT_EQ((Steps{"1.0@0.0", "1.1@0.1", "3.0@0.0", "-", "-"}), ReadThroughEnd(*table));
    EXPECT_EQ(1, m_script.m_resultSetExecutions.load());
}

// The catalog is settled before the lookup. With catalogs, the synthetic name (matched here in
// lower case) becomes "cur"; without them, the given catalog gives way to "SPARK". The system
// environment table keeps its names, even on a server with catalogs.
TEST_F(ServerTableTest, ColumnsComeFromTheCacheUnderTheRectifiedCatalog)
{
    // The scripted tables are keyed "catalog.schema.table" by the name as looked up, so "cur.s.t"
    // is found only if the catalog was replaced first. A name with no entry here counts as a table
    // that no longer exists.
    m_script.tableColumns["cur.s.t"] = {"a", "b"};
    m_script.tableColumns["SPARK.SPARK_SYSTEM.Spark_System"] = {"envkey", "envvalue"};
    const struct
    {
        bool hasCatalogs;
        const char* catalog;
        const char* schema;
        const char* table;
        const char* lookedUp;
        const char* error;
    } cases[] = {
        // The synthetic catalog is the current one on a server with catalogs.
        {true, "spark", "s", "t", "cur.s.t", ""},
        {false, "other", "s", "t", "SPARK.s.t", "DruneTableNoLongerExistError|SPARK.s.t"},
        {true, "c", "s", "gone", "c.s.gone", "DruneTableNoLongerExistError|c.s.gone"},
        // The system environment table is looked up as named.
        {true, "SPARK", "SPARK_SYSTEM", "Spark_System", "SPARK.SPARK_SYSTEM.Spark_System", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lookedUp);
        Settings().m_isServerSupportsCatalogs = c.hasCatalogs;
        // Lets go of the cache that the case before filled, so each case has to ask the client
        // again. The exact list of calls checked below depends on it.
        m_cache.Attach(nullptr);
        m_script.tableSchemaCalls.clear();
        std::unique_ptr<DruneTable> table = Open(c.catalog, c.schema, c.table);
        Tavro::DSI::IColumns* columns = nullptr;
        std::string error;
        // Caught here and not through RaisedErrorText, because the state key and the first
        // parameter are checked apart from the message key.
        try
        {
            columns = table->GetSelectColumns();
        }
        catch (const Tavro::Support::ErrorException& e)
        {
            // Applications see this state as a missing table, so the error must carry it and not a
            // general one.
            EXPECT_EQ(Tavro::Support::DIAG_TABLE_OR_VIEW_NOT_FOUND, e.GetStateKey());
            error = e.GetMessageKeyOrText().GetAsUTF8() + "|" + e.GetMessageParams().at(0).GetAsUTF8();
        }
        EXPECT_EQ(c.error, error);
        // Holds for the failing cases too: the lookup under the settled name is made once and its
        // failure is what raises the error.
        EXPECT_EQ(Steps{c.lookedUp}, m_script.tableSchemaCalls);
        if (error.empty())
        {
            ASSERT_NE(nullptr, columns);
            EXPECT_EQ(2, columns->GetColumnCount());
            // Asked once, then the same set.
            EXPECT_EQ(columns, table->GetSelectColumns());
            // The first request counts as the one call, so the repeated request just above must
            // have been answered without the client.
            EXPECT_EQ(1u, m_script.tableSchemaCalls.size());
        }
    }
}

// The error parameter is the full three-part name, so a user can tell which table refused the
// write. The null data given to WriteData is never needed, as the refusal does not depend on it.
TEST_F(ServerTableTest, WritesAreRefusedWithTheTableName)
{
    std::unique_ptr<DruneTable> table = Open("SPARK", "s", "t");
    EXPECT_EQ("100|InsertNotSupportedError|SPARK.s.t", RaisedErrorText([&] { table->AppendRow(); }));
    EXPECT_EQ("100|DeleteNotSupportedError|SPARK.s.t", RaisedErrorText([&] { table->DeleteRow(); }));
    EXPECT_EQ("100|WriteBackNotSupportedError|SPARK.s.t",
              RaisedErrorText([&] { table->WriteData(0, nullptr, 0, true); }));
    // One string serves for all three getters, as each replaces its content. The names come back
    // as they were given when the table was opened.
    tavro_wstring name;
    table->GetCatalogName(name);
    EXPECT_EQ("SPARK", name.GetAsUTF8());
    table->GetSchemaName(name);
    EXPECT_EQ("s", name.GetAsUTF8());
    table->GetTableName(name);
    EXPECT_EQ("t", name.GetAsUTF8());
}

// One column of CREATE TABLE.
struct ColumnSpec
{
    // The SQL type and the type name are set apart: the name is what appears in the statement,
    // while the SQL type and user data type decide whether a length follows it. Precision and
    // scale are used for SQL_DECIMAL only.
    const char* name;
    int16_t sqlType;
    const char* typeName;
    uint64_t length;
    uint16_t userDataType;
    int16_t precision;
    int16_t scale;
};

// Builds the columns in the order of the specs, which is also their order in the statement. The
// caller owns the result.
Tavro::Support::AutoPtr<Tavro::DSI::DSIResultSetColumns> MakeColumns(const std::vector<ColumnSpec>& in_specs)
{
    Tavro::Support::AutoPtr<Tavro::DSI::DSIResultSetColumns> columns(new Tavro::DSI::DSIResultSetColumns(true));
    for (const ColumnSpec& spec : in_specs)
    {
        Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> type =
            Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                ->CreateNewSqlTypeMetadata(spec.sqlType);
        type->SetTypeName(tavro_wstring(spec.typeName));
        type->SetLengthOrIntervalPrecision(spec.length);
        type->SetUserDataType(spec.userDataType);
        // Specs of other types carry zeros in these two fields, which must not be written over
        // what the factory set for the type.
        if (SQL_DECIMAL == spec.sqlType)
        {
            type->SetPrecision(spec.precision);
            type->SetScale(spec.scale);
        }
        Tavro::Support::AutoPtr<Tavro::DSI::DSIColumnMetadata> metadata(new Tavro::DSI::DSIColumnMetadata());
        metadata->m_name = tavro_wstring(spec.name);
        // Type and metadata are moved into the column and the column into the set, so neither may
        // be touched after this line.
        columns->AddColumn(Tavro::Support::AutoPtr<Tavro::DSI::IColumn>(
            new Tavro::DSI::DSIResultSetColumn(std::move(type), std::move(metadata))));
    }
    return columns;
}

const ColumnSpec INT_A{"a", SQL_INTEGER, "INTEGER", 0, 0, 0, 0};

// User data type 1 marks a VARCHAR that needs a length; with 0 the same type is a string column,
// written as plain VARCHAR and not range-checked, so Varchar(0, 0) is valid where Varchar(0) is
// refused.
ColumnSpec Varchar(uint64_t in_length, uint16_t in_userDataType = 1, int16_t in_type = SQL_VARCHAR)
{
    return ColumnSpec{"b", in_type, "VARCHAR", in_length, in_userDataType, 0, 0};
}

// The type name stays "CHAR" for SQL_WCHAR too, so wide and narrow columns give the same text.
ColumnSpec Char(uint64_t in_length, int16_t in_type = SQL_CHAR)
{
    return ColumnSpec{"c", in_type, "CHAR", in_length, 0, 0, 0};
}

ColumnSpec Decimal(int16_t in_precision, int16_t in_scale)
{
    return ColumnSpec{"d", SQL_DECIMAL, "DECIMAL", 0, 0, in_precision, in_scale};
}

// Sends CREATE TABLE through the scripted client and reduces the outcome to one string, so a table
// of cases can hold good statements and expected errors side by side.
class CreateTableTest : public TableStatementTest
{
protected:
    // The text sent, or "!key|parameter" of the error raised.
    std::string Create(const std::vector<ColumnSpec>& in_columns, const char* in_table = "t",
                       bool in_isRowFormat = false, const char* in_tableType = nullptr)
    {
        // Emptied so that the count of one below means this statement alone.
        m_script.m_rowCountTexts.clear();
        Tavro::Support::AutoPtr<Tavro::DSI::DSIResultSetColumns> columns = MakeColumns(in_columns);
        const std::string error = RaisedErrorText([&] {
            DruneTable::CreateTable(tavro_wstring("SPARK"), "cur", "db", in_table, *columns, Settings(), Client(),
                                    Cache(), m_log, in_isRowFormat, in_tableType);
        });
        // An error must leave no text in the list, whether the column check raised it or the
        // client was scripted to fail the statement. The part before the first "|" is the error's
        // number and is cut off: "n|Key|65536" becomes "!Key|65536".
        if (!error.empty())
        {
            EXPECT_TRUE(m_script.m_rowCountTexts.empty());
            return "!" + error.substr(error.find('|') + 1);
        }
        EXPECT_EQ(1u, m_script.m_rowCountTexts.size());
        // The check above does not end the test when it fails, and back() on an empty vector is
        // undefined, hence the test for empty.
        return m_script.m_rowCountTexts.empty() ? std::string() : m_script.m_rowCountTexts.back();
    }
};

// The ranges are tried at their edges: VARCHAR 1 to 65535, CHAR 1 to 255, DECIMAL precision up to
// 38 with a scale no greater than the precision. DECIMAL(10,11) reports the precision, 10. The one
// error key serves all three types.
TEST_F(CreateTableTest, TheStatementText)
{
    // The start shared by the cases with a two-part name; the case with catalogs spells out its
    // own.
    const std::string head = "CREATE TABLE `db`.`t` (";
    const struct
    {
        const char* name;
        bool hasCatalogs;
        bool isUnicode;
        // From the cases: at 4 a DECIMAL is range-checked and written with precision and scale, at
        // 3 it is plain DECIMAL, so even DECIMAL(39,0) passes.
        int32_t level;
        std::vector<ColumnSpec> columns;
        std::string text;
    } cases[] = {
        {"two parts", false, false, 4, {INT_A, Varchar(10)}, head + "`a` INTEGER, `b` VARCHAR(10))"},
        {"three parts with catalogs", true, false, 4, {INT_A}, "CREATE TABLE `cur`.`db`.`t` (`a` INTEGER)"},
        {"no columns", false, false, 4, {}, head + ")"},
        {"VARCHAR 65535", false, false, 4, {Varchar(65535)}, head + "`b` VARCHAR(65535))"},
        {"VARCHAR 65536", false, false, 4, {Varchar(65536)}, "!InvalidVarcharColLenError|65536"},
        {"VARCHAR 0", false, false, 4, {Varchar(0)}, "!InvalidVarcharColLenError|0"},
        {"a string column has no length", false, false, 4, {Varchar(0, 0)}, head + "`b` VARCHAR)"},
        {"VARCHAR is wide with Unicode", false, true, 4, {Varchar(7, 1, SQL_WVARCHAR)}, head + "`b` VARCHAR(7))"},
        {"a narrow VARCHAR with Unicode", false, true, 4, {Varchar(0, 1)}, head + "`b` VARCHAR)"},
        {"CHAR 255", false, false, 4, {Char(255)}, head + "`c` CHAR(255))"},
        {"CHAR 256", false, false, 4, {Char(256)}, "!InvalidVarcharColLenError|256"},
        {"CHAR 0", false, false, 4, {Char(0)}, "!InvalidVarcharColLenError|0"},
        {"WCHAR with Unicode", false, true, 4, {Char(3, SQL_WCHAR)}, head + "`c` CHAR(3))"},
        {"DECIMAL(38,38)", false, false, 4, {Decimal(38, 38)}, head + "`d` DECIMAL(38, 38))"},
        {"DECIMAL(39,0)", false, false, 4, {Decimal(39, 0)}, "!InvalidVarcharColLenError|39"},
        {"DECIMAL(10,11)", false, false, 4, {Decimal(10, 11)}, "!InvalidVarcharColLenError|10"},
        {"DECIMAL(39,0) below level 4", false, false, 3, {Decimal(39, 0)}, head + "`d` DECIMAL)"},
        {"DECIMAL(10,11) below level 4", false, false, 3, {Decimal(10, 11)}, head + "`d` DECIMAL)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All three settings are set for each case, because the settings object is shared and a
        // value left over from the case before would change the text.
        Settings().m_isServerSupportsCatalogs = c.hasCatalogs;
        // With this on, the wide character types are the ones that get a length. A narrow VARCHAR
        // then goes out without one and unchecked, which is why a length of 0 is accepted in that
        // case.
        Settings().m_useUnicodeSqlCharacterTypes = c.isUnicode;
        Settings().m_hiveVersionClass = c.level;
        EXPECT_EQ(c.text, Create(c.columns));
    }
}

TEST_F(CreateTableTest, TableTypeWordRowFormatAndQuotedNames)
{
    Settings().m_hiveVersionClass = 4;
    // The C++ escapes matter here: the text sent holds a real tab and a real line feed between the
    // quotes, but two backslash characters after ESCAPED BY, so the server still has an escape to
    // resolve there.
    EXPECT_EQ("CREATE TEMPORARY TABLE `db`.`t` (`a` INTEGER) ROW FORMAT DELIMITED FIELDS TERMINATED BY '\t' "
              "ESCAPED BY '\\\\' LINES TERMINATED BY '\n'",
              Create({INT_A}, "t", true, "TEMPORARY"));
    ColumnSpec odd = INT_A;
    odd.name = "x`y";
    // Table and column names follow the same rule as in the retrieval statement: each backquote
    // inside is doubled.
    EXPECT_EQ("CREATE TABLE `db`.`a``b` (`x``y` INTEGER)", Create({odd}, "a`b"));
}

TEST_F(CreateTableTest, TheCacheListsACreatedTableOnly)
{
    Settings().m_hiveVersionClass = 4;
    // Failures are scripted by the full statement text, so this must match the generated text to
    // the letter.
    m_script.failingTexts.insert("CREATE TABLE `db`.`bad` (`a` INTEGER)");
    EXPECT_EQ("!DruneHQLSyntaxOrSemanticError", Create({INT_A}, "bad"));
    // The table is entered in the cache only after the statement has succeeded. Otherwise a failed
    // create would leave a table listed that the server does not have.
    EXPECT_TRUE(Cache().GetSortedTableList("SPARK", "db").empty());
    EXPECT_EQ("CREATE TABLE `db`.`good` (`a` INTEGER)", Create({INT_A}, "good"));
    const std::set<Tavro::Drune::DruneTableDescription>& tables = Cache().GetSortedTableList("SPARK", "db");
    ASSERT_EQ(1u, tables.size());
    EXPECT_EQ("good", tables.begin()->m_tableName);
    EXPECT_EQ("TABLE", tables.begin()->m_tableType);
    // A drop leaves the cache as it was.
    m_script.m_rowCountTexts.clear();
    // DropTable is not handed the cache, so it cannot take the entry out; the listing still shows
    // one table afterwards.
    DruneTable::DropTable(tavro_wstring("SPARK"), "db", "good", Client(), Settings(), m_log);
    EXPECT_EQ(Steps{"DROP TABLE IF EXISTS `db`.`good`"}, m_script.m_rowCountTexts);
    EXPECT_EQ(1u, Cache().GetSortedTableList("SPARK", "db").size());
}

// Covers which parts of the name are written. A null catalog means none was given and is left out;
// an empty one is written as `` unless the settings exclude it. A schema equal to "#temp" in any
// case is left out, but "#temp2" is an ordinary name.
TEST(DropTableStatementTest, QualifiedNames)
{
    const struct
    {
        const char* name;
        bool hasCatalogs;
        const char* catalog; // null: none
        const char* schema;
        bool isSyntheticAllowed;
        bool isEmptyExcluded;
        // Only adds the refusal of a "#temp" schema under a non-empty catalog. With it off, the
        // catalog is written and the schema is still left out: `c`.`t`.
        bool isTempCheck;
        std::string text;
    } cases[] = {
        {"three parts", true, "c", "s", true, false, false, "DROP TABLE IF EXISTS `c`.`s`.`t`"},
        {"no catalogs", false, "c", "s", true, false, false, "DROP TABLE IF EXISTS `s`.`t`"},
        {"no catalog given", true, nullptr, "s", true, false, false, "DROP TABLE IF EXISTS `s`.`t`"},
        {"an empty catalog", true, "", "s", true, false, false, "DROP TABLE IF EXISTS ``.`s`.`t`"},
        {"an empty catalog left out", true, "", "s", true, true, false, "DROP TABLE IF EXISTS `s`.`t`"},
        {"#temp is never written", true, "", "#TEMP", true, false, true, "DROP TABLE IF EXISTS ``.`t`"},
        {"#temp with a catalog", true, "c", "#temp", true, false, true,
         "!200|TETempTableOrViewNotAssociatedWithEmptyStringCatalogError|t|c"},
        {"#temp with a catalog unchecked", true, "c", "#temp", true, false, false, "DROP TABLE IF EXISTS `c`.`t`"},
        {"a schema beginning with #temp", false, nullptr, "#temp2", true, false, false,
         "DROP TABLE IF EXISTS `#temp2`.`t`"},
        {"the synthetic catalog refused", true, "spark", "s", false, false, false,
         "!200|TESyntheticCatalogInQueryError"},
        {"the synthetic catalog without catalogs", false, "spark", "s", false, false, false,
         "DROP TABLE IF EXISTS `s`.`t`"},
        {"a backquote inside", false, nullptr, "a`b", true, false, false, "DROP TABLE IF EXISTS `a``b`.`t`"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so no flag carries over.
        Tavro::Drune::DruneSettings settings(nullptr, nullptr, nullptr);
        settings.m_isServerSupportsCatalogs = c.hasCatalogs;
        settings.m_isSyntheticCatalogAllowedInQuery = c.isSyntheticAllowed;
        settings.m_isExcludeEmptyStringCatalogInQuery = c.isEmptyExcluded;
        settings.m_isEnableTempTableAndViewsEmptyStringCatalogCheck = c.isTempCheck;
        // A named variable, because its address is passed on. The null pointer below, and not the
        // empty string, is what says that no catalog was given.
        const std::string catalog = nullptr == c.catalog ? "" : c.catalog;
        std::string text;
        const std::string error = RaisedErrorText([&] {
            text = Tavro::Drune::DruneSQLizer::GenerateDropTableStatement(nullptr == c.catalog ? nullptr : &catalog,
                                                                          c.schema, "t", settings);
        });
        // The full error text is compared here, number included, so these expectations begin with
        // "!200|".
        EXPECT_EQ(c.text, error.empty() ? text : "!" + error);
    }
}

// The system environment table gives the server's rows first and then two rows of the driver's
// own, the version and the distribution vendor. The vendor comes from the settings, so the tests
// can choose its value.
class SysEnvTableTest : public TableStatementTest
{
protected:
    std::unique_ptr<DruneSysEnvTable> Open()
    {
        return std::make_unique<DruneSysEnvTable>(m_statement, Settings(), Cache(), "SPARK", "cur", "spark_system",
                                                  "spark_system");
    }

    void SetUp() override
    {
        // The key must match the names used in Open, letter for letter, as the columns are looked
        // up under them.
        m_script.tableColumns["SPARK.spark_system.spark_system"] = {"envkey", "envvalue"};
        Settings().m_distributionVendor = "CLOUDERA";
    }

    // The driver rows as the table reads them.
    static Steps DriverRows() { return {DRUNE_VERSION_ROW, "sys.env.distribution.vendor=CLOUDERA"}; }

    static const char DRUNE_VERSION_ROW[];
};

// The connection's DBMS version property before a connect.
const char SysEnvTableTest::DRUNE_VERSION_ROW[] = "sys.env.server.version=0.8.1";

// Takes the head by value, so it can be extended without changing the caller's list.
Steps Joined(Steps in_head, const Steps& in_tail)
{
    in_head.insert(in_head.end(), in_tail.begin(), in_tail.end());
    return in_head;
}

TEST_F(SysEnvTableTest, WithoutServerRowsTheDriverRowsFollowInOrder)
{
    // Unlike a DruneTable, this table executes its statement while it is being constructed, so the
    // script and the settings must be ready before Open is called.
    std::unique_ptr<DruneSysEnvTable> table = Open();
    // Run at once, before any move.
    EXPECT_EQ(1, m_script.m_resultSetExecutions.load());
    EXPECT_EQ(Steps{"set -v"}, m_script.contextTexts);
    EXPECT_EQ(1, m_script.sysEnvBufferPreparations);
    // With 2, both columns of a row are read and joined as "key=value"; the default gives the
    // first column only.
    EXPECT_EQ(Joined(DriverRows(), {"-", "-"}), ReadThroughEnd(*table, 2));
    // Each driver row was parsed, as the setting says rows need.
    EXPECT_EQ(2, m_script.parsedRows);
}

// A failed fetch ends the server rows, not the read: the driver rows still follow. In the second
// case the page after the failure is never shown, and the failure is reported only as one logged
// warning.
TEST_F(SysEnvTableTest, ServerRowsComeFirstAndAFailureEndsThemQuietly)
{
    const ScriptedPage failed{0, ScriptedPage::FAILED};
    const struct
    {
        const char* name;
        std::vector<ScriptedPage> pages;
        Steps serverRows;
        size_t warnings;
    } cases[] = {
        {"all rows", {Rows(2), Rows(1)}, {"1.0", "1.1", "2.0"}, 0},
        {"a recorded failure", {Rows(2), failed, Rows(1)}, {"1.0", "1.1"}, 1},
        {"a raised failure", {Rows(1), ScriptedPage{0, ScriptedPage::THROWS}}, {"1.0"}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_script.m_pages = c.pages;
        // The logger keeps the records of earlier cases, so warnings are counted from this
        // position on.
        const size_t logged = m_log.Snapshot().size();
        std::unique_ptr<DruneSysEnvTable> table = Open();
        Steps steps = ReadThroughEnd(*table);
        // The server cells without their bitmap position.
        for (std::string& step : steps)
        {
            // Steps without "@", such as "-" and the driver keys, stay whole: find returns npos,
            // and substr up to npos takes everything.
            step = step.substr(0, step.find('@'));
        }
        const Steps driverKeys = {"sys.env.server.version", "sys.env.distribution.vendor", "-", "-"};
        EXPECT_EQ(Joined(c.serverRows, driverKeys), steps);
        size_t warnings = 0;
        const std::vector<FakeLogger::Record> records = m_log.Snapshot();
        for (size_t i = logged; i < records.size(); ++i)
        {
            warnings += ("LogWarning" == records[i].operation) ? 1 : 0;
        }
        EXPECT_EQ(c.warnings, warnings);
    }
}

TEST_F(SysEnvTableTest, ASharkServerStopsAfterTheLimitWithoutTheDriverRows)
{
    m_script.m_pages = {Rows(5)};
    // With a limit of 2, three of the five rows are read before the end, and no driver rows
    // follow.
    Settings().m_sysTblRowLimit = 2;
    Settings().m_serverType = Tavro::Drune::DRUNE_SHARK_SERVER;
    // The temporary table lives until the end of the full expression, so it is still open while it
    // is read and compared.
    EXPECT_EQ((Steps{"1.0@0.0", "1.1@0.1", "1.2@0.2", "-", "-"}), ReadThroughEnd(*Open()));
    Settings().m_serverType = Tavro::Drune::DRUNE_SHARK_SERVER2;
    const Steps all = ReadThroughEnd(*Open());
    // Five server rows, two driver rows and two "-" steps make 9: the limit does not apply to this
    // server type.
    EXPECT_EQ(5u + 2u + 2u, all.size());
}

// The two settings are independent: one selects "set" in place of "set -v", the other turns off
// row parsing. The driver rows read the same either way, but none passes through the parser.
TEST_F(SysEnvTableTest, TheSetCommandAndTheRowShape)
{
    Settings().m_useSetCommandForSystemTable = true;
    Settings().m_systemTableRequresRowParsing = false;
    std::unique_ptr<DruneSysEnvTable> table = Open();
    EXPECT_EQ(Steps{"set"}, m_script.contextTexts);
    EXPECT_EQ("set", table->GetTableDataRetrievalStatment());
    EXPECT_EQ(Joined(DriverRows(), {"-", "-"}), ReadThroughEnd(*table, 2));
    EXPECT_EQ(0, m_script.parsedRows);
    // Writes are refused as for any server table.
    EXPECT_EQ("InsertNotSupportedError", RaisedKey([&] { table->AppendRow(); }));
}


// The server's values can be longer than the declared 255 characters: the
// value column is sized to the longest known value, so a sort or a grouping
// over the rows keeps a 4000-character value whole.
TEST_F(SysEnvTableTest, AValueLongerThanTheDefaultColumnIsSortedAndGroupedWhole)
{
    // The temporary tables' memory manager reads the driver's settings.
    struct DriverScope
    {
        // Declared before the memory context and the tables, so it is destroyed after them and the
        // driver stays registered while they release their memory. The destructor clears the
        // singleton, which would otherwise point to the fixture's driver after the test.
        explicit DriverScope(Tavro::DSI::DSIDriver& in_driver)
        {
            Tavro::DSI::DSIDriverSingleton::SetInstance(&in_driver, static_cast<uint64_t>(getpid()));
        }
        ~DriverScope() { Tavro::DSI::DSIDriverSingleton::SetInstance(nullptr, 0); }
    } driverScope(m_driver);
    const std::string longValue(4000, 'v');
    Settings().m_distributionVendor = longValue;
    // The connection read the same value once before.
    Settings().m_sysEnvLongestValueLength = longValue.size();
    m_script.m_pages = {Rows(2)};
    std::unique_ptr<DruneSysEnvTable> table = Open();
    // A reference into the table, so the table has to stay open as long as this is used. Column 0
    // is the key and column 1 the value.
    Tavro::DSI::IColumns& columns = *table->GetSelectColumns();
    EXPECT_EQ(4000u, columns.GetColumn(1)->GetColumnSize());
    EXPECT_EQ(&columns, table->GetSelectColumns()) << "made once";

    // Two server rows plus the version and the vendor, in ascending byte order: "0" sorts before
    // "1" and "1" before "v". A value cut at 255 characters would fail the comparison.
    const std::vector<std::string> sortedValues = {"0.8.1", "1.0@0.0", "1.1@0.1", longValue};
    FerrowTest::TestMemoryContext memory;
    {
        std::unique_ptr<DruneSysEnvTable> source = Open();
        // The sorted set takes over the source through release(), so the source pointer is null
        // from here on. The sort key is column 1, the value.
        Tavro::SQLEngine::DSIExtSortedResultSet sorted(m_statement, memory,
                                                       Tavro::Support::AutoPtr<Tavro::DSI::IResult>(source.release()),
                                                       {{1, true}}, nullptr, 0, false);
        std::vector<std::string> values;
        // The cell is made from the metadata of the sorted result's own column, so the widened
        // size has to come through the sort for the long value to fit.
        Tavro::Support::AutoPtr<Tavro::Support::SqlData> cell =
            Tavro::Support::SingletonWrapperT<Tavro::Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(
                sorted.GetSelectColumns()->GetColumn(1)->GetMetadata());
        while (sorted.Move(Tavro::DSI::DSI_DIR_NEXT, 1))
        {
            sorted.RetrieveData(1, cell.Get(), 0, -1);
            // Built with an explicit length, so the buffer need not end in a null character.
            values.emplace_back(static_cast<const char*>(cell->GetBuffer()), cell->GetLength());
        }
        EXPECT_EQ(sortedValues, values);
    }

    // GROUP BY envvalue: one row per value, the rows copied into a sorted
    // table and read with the distinct move.
    std::unique_ptr<DruneSysEnvTable> source = Open();
    std::atomic<bool> cancel{false};
    Tavro::Support::AutoPtr<Tavro::DSI::TemporaryTableInfo> info(
        new Tavro::SQLEngine::ETTemporaryTableInfo(m_statement, memory, false, *source->GetSelectColumns(), *source));
    Tavro::SQLEngine::ETSortedTemporaryTable grouped(memory, {{1, true}}, std::move(info), nullptr, 65536, 8, cancel,
                                                     nullptr, 0, false);
    Tavro::Support::AutoPtr<Tavro::Support::SqlData> cell =
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(
            source->GetSelectColumns()->GetColumn(1)->GetMetadata());
    // Two passes of four rows put eight rows in the table, so the distinct move has duplicates to
    // remove.
    for (int copy = 0; copy < 2; ++copy)
    {
        std::unique_ptr<DruneSysEnvTable> rows = Open();
        while (rows->Move(Tavro::DSI::DSI_DIR_NEXT, 1))
        {
            // The row must be appended first, as the writes that follow fill the row just added.
            grouped.AppendRow();
            for (uint16_t column = 0; column < 2; ++column)
            {
                // One cell serves both columns, so each value has to be written before the next
                // one is retrieved over it.
                rows->RetrieveData(column, cell.Get(), 0, -1);
                grouped.WriteData(column, cell.Get(), 0);
            }
        }
    }
    // Sorting comes after the last append and before the first move; equal values then lie next to
    // each other for the distinct read.
    grouped.Sort();
    grouped.SetMoveMode(Tavro::SQLEngine::ET_MOVE_DISTINCT);
    std::vector<std::string> groups;
    while (grouped.Move(Tavro::DSI::DSI_DIR_NEXT, 1))
    {
        grouped.RetrieveData(1, cell.Get(), 0, -1);
        groups.emplace_back(static_cast<const char*>(cell->GetBuffer()), cell->GetLength());
    }
    // Eight rows in, four values out, with the 4000-character value among them in full length.
    EXPECT_EQ(sortedValues, groups) << "each value once, though every row came twice";
}

} // namespace
