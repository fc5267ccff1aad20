// A catalog call end to end through the data-engine base: arguments, filters,
// restrictions, the driver's source, output columns and the filtered result.
#include "DSI/DSIDataEngine.h"

#include "DSI/DSIEmptyMetadataSource.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/IResult.h"
#include "DSI/ProviderTypesResultAdapter.h"
#include "DSI/SchemaResultAdapters.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "ExceptionTesting.h"
#include "FakeLogger.h"
#include "metadata_source_testing.h"
#include "typed_data_singletons.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <functional>
#include <string>
#include <vector>

using namespace Tavro::DSI;
using FerrowTest::RaisedKey;
using FerrowTest::RowsSource;
using FerrowTest::SourceRow;
using Tavro::Support::AutoPtr;
using Tavro::Support::SqlData;
using Tavro::Support::tavro_wstring;
using Tavro::Support::Variant;

namespace {

// The driver side: a source over rows the test chose, or none.
class TestDataEngine : public DSIDataEngine
{
public:
    explicit TestDataEngine(IStatement* in_statement) : DSIDataEngine(in_statement) {}

    using DSIDataEngine::MakeNewMetadataTable;
    // Records what it was asked and then hands out the source. This override takes no filters; the
    // using declaration above keeps the base's overload that does take them from being hidden by
    // it.
    AutoPtr<DSIMetadataSource> MakeNewMetadataTable(DSIMetadataTableID in_tableId,
                                                    DSIMetadataRestrictions& in_restrictions, const tavro_wstring&,
                                                    const tavro_wstring&, bool) override
    {
        // Recorded before the check for a source, so a call that gets none still shows up in the
        // list.
        m_tablesAsked.push_back(in_tableId);
        // A copy, because tests read the restrictions after the result of the call has been
        // destroyed.
        m_restrictions = in_restrictions;
        if (!m_hasSource)
        {
            // An empty pointer is how a driver says it has no source for this function; the engine
            // then returns a result with columns and no rows.
            return AutoPtr<DSIMetadataSource>();
        }
        RowsSource* source = new RowsSource(in_restrictions, m_rows);
        source->m_failsOnOverrides = m_sourceFailsOnOverrides;
        return AutoPtr<DSIMetadataSource>(source);
    }

    using DSIDataEngine::MapTypeValuesIfNecessary;

    // These switches and rows are read at each request, so a test may change them between two
    // calls on one engine.
    bool m_hasSource = true;
    bool m_sourceFailsOnOverrides = false;
    std::vector<SourceRow> m_rows;
    // Grows by one entry per request, while m_restrictions holds those of the latest request only.
    std::vector<DSIMetadataTableID> m_tablesAsked;
    DSIMetadataRestrictions m_restrictions;
};

// Sets only the four columns that the table tests filter on or read back.
const SourceRow Table(const wchar_t* in_name, const wchar_t* in_type = L"TABLE")
{
    return SourceRow{{DSI_CATALOG_NAME_COLUMN_TAG, L"spark"},
                     {DSI_SCHEMA_NAME_COLUMN_TAG, L"default"},
                     {DSI_TABLE_NAME_COLUMN_TAG, in_name},
                     {DSI_TABLE_TYPE_COLUMN_TAG, in_type}};
}

const SourceRow Type(const wchar_t* in_name, int in_dataType)
{
    return SourceRow{{DSI_TYPE_NAME_COLUMN_TAG, in_name}, {DSI_DATA_TYPE_COLUMN_TAG, in_dataType}};
}

// Engines log through the statement, so m_log sees the errors they record. Each test makes its
// engine with Engine() and reads results with Column().
class DataEngineTest : public ::testing::Test
{
protected:
    DataEngineTest() : m_log(Tavro::Support::LOG_ERROR)
    {
        m_setup.m_statement.SetLog(&m_log);
        m_textType = m_setup.m_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(SQL_WVARCHAR);
        m_text = m_setup.m_connection.GetSqlDataFactory()->CreateNewSqlData(m_textType.Get());
    }

    // Runs after the test body's locals are gone, so any source still counted here was leaked by
    // the engine or by a result.
    ~DataEngineTest() override { EXPECT_EQ(0, RowsSource::s_alive); }

    // The engine reads the ODBC version when it is constructed, so a test that needs another
    // version must set it on the environment before calling this.
    AutoPtr<TestDataEngine> Engine(std::vector<SourceRow> in_rows)
    {
        AutoPtr<TestDataEngine> engine(new TestDataEngine(&m_setup.m_statement));
        engine->m_rows = std::move(in_rows);
        return engine;
    }

    // The texts of one column over every row of the result.
    std::vector<std::string> Column(IResult& io_result, uint16_t in_column)
    {
        std::vector<std::string> values;
        // The first move lands on the first row. The loop leaves the cursor past the end, so a
        // result is read through once only.
        while (io_result.Move(DSI_DIR_NEXT, 0))
        {
            io_result.RetrieveData(in_column, m_text.Get(), 0, -1);
            // m_text is reused for each row, so its text is copied out before the next retrieval
            // overwrites it.
            values.push_back(tavro_wstring(*m_text).GetAsUTF8());
        }
        return values;
    }

    // Runs a whole table call in which only the third argument, the table name, is set; the unset
    // ones restrict nothing. Columns count from zero, so column 2 is the table name. The result
    // and its source are gone on return, and only the engine's recorded state remains.
    std::vector<std::string> TableNames(TestDataEngine& io_engine, const char* in_tablePattern,
                                        bool in_isMetadataId = false)
    {
        AutoPtr<IResult> result = io_engine.MakeNewMetadataResult(
            DSI_TABLE_METADATA, {Variant(), Variant(), Variant(tavro_wstring(in_tablePattern)), Variant()}, L"\\",
            L"\"", in_isMetadataId);
        return Column(*result, 2);
    }

    // Schema-rowset adapters make their columns with the process's factories.
    FerrowTest::TypedDataSingletons m_typedData;
    FerrowTest::CatalogSetup m_setup;
    FerrowTest::FakeLogger m_log;
    AutoPtr<Tavro::Support::SqlTypeMetadata> m_textType;
    // Created from a raw pointer to m_textType, so it is declared after it and destroyed before
    // it.
    AutoPtr<SqlData> m_text;
};

TEST_F(DataEngineTest, TableNamePatternsFilterRowsWhenTheResultFilters)
{
    AutoPtr<TestDataEngine> engine = Engine({Table(L"ALPHA"), Table(L"A%B"), Table(L"BETA"), Table(L"AB")});
    // The percent sign matches any run of characters, even an empty one, so AB passes and BETA
    // does not. The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((std::vector<std::string>{"ALPHA", "A%B", "AB"}), TableNames(*engine, "A%"));
    // A real pattern is no single value a source could look up, so it is kept out of the
    // restrictions and the result does the matching.
    EXPECT_EQ(0u, engine->m_restrictions.count(DSI_TABLE_NAME_COLUMN_TAG));
    // An escaped percent sign is the character itself.
    EXPECT_EQ((std::vector<std::string>{"A%B"}), TableNames(*engine, "A\\%B"));
    // Without wildcards the argument names one table and is handed to the source as a restriction
    // too.
    EXPECT_EQ((std::vector<std::string>{"AB"}), TableNames(*engine, "AB"));
    EXPECT_EQ("AB", engine->m_restrictions.at(DSI_TABLE_NAME_COLUMN_TAG).GetAsUTF8());
}

// With the metadata-ID attribute on, arguments are identifiers: a percent
// sign is itself and letter case does not count.
TEST_F(DataEngineTest, IdentifierArgumentsTakePercentSignsLiterally)
{
    AutoPtr<TestDataEngine> engine = Engine({Table(L"ALPHA"), Table(L"a%b"), Table(L"AXB")});
    // AXB would match if the percent sign were a wildcard, and a%b would be lost if case counted.
    EXPECT_EQ((std::vector<std::string>{"a%b"}), TableNames(*engine, "A%B", true));
    EXPECT_EQ("A%B", engine->m_restrictions.at(DSI_TABLE_NAME_COLUMN_TAG).GetAsUTF8());
    // The same text as a pattern gives the opposite answer: X matches the wildcard, and a%b fails
    // because patterns compare case here.
    EXPECT_EQ((std::vector<std::string>{"AXB"}), TableNames(*engine, "A%B", false));
}

TEST_F(DataEngineTest, WithoutFilteringTheSourceGetsThePattern)
{
    m_setup.m_driver.SetCatalogFiltering(false);
    AutoPtr<TestDataEngine> engine = Engine({Table(L"ALPHA"), Table(L"A%B"), Table(L"BETA")});
    // The rows come back unfiltered and the pattern reaches the source with its escape still in
    // place, so interpreting it is the source's job.
    EXPECT_EQ((std::vector<std::string>{"ALPHA", "A%B", "BETA"}), TableNames(*engine, "A\\%B"));
    EXPECT_EQ("A\\%B", engine->m_restrictions.at(DSI_TABLE_NAME_COLUMN_TAG).GetAsUTF8());

    AutoPtr<IResult> result = engine->MakeNewMetadataResult(
        DSI_TABLE_METADATA, {Variant(), Variant(), Variant(), Variant(tavro_wstring("VIEW"))}, L"\\", L"\"", false);
    // The type list goes to the source in the same way. All three rows are of type TABLE, yet they
    // are counted although VIEW was asked for.
    EXPECT_EQ("VIEW", engine->m_restrictions.at(DSI_TABLE_TYPE_COLUMN_TAG).GetAsUTF8());
    uint64_t count = 0;
    EXPECT_TRUE(result->GetRowCount(count));
    EXPECT_EQ(3u, count);
}

TEST_F(DataEngineTest, TypeInfoDateTimeCodesFollowTheApplicationsVersion)
{
    // Holds dates and timestamps under both numberings, 91 and 93 of ODBC 3 and 9 and 11 of ODBC
    // 2, so the name that comes back shows which code was searched for.
    const std::vector<SourceRow> types = {Type(L"INT", SQL_INTEGER), Type(L"DATE", 91), Type(L"TIMESTAMP", 93),
                                          Type(L"OLD DATE", 9), Type(L"OLD TIMESTAMP", 11)};
    AutoPtr<TestDataEngine> odbc3 = Engine(types);
    const auto typeNames = [&](TestDataEngine& io_engine, int16_t in_type) {
        AutoPtr<IResult> result =
            io_engine.MakeNewMetadataResult(DSI_TYPE_INFO_METADATA, {Variant(in_type)}, L"\\", L"\"", false);
        return Column(*result, 0);
    };
    // The old code 9 is turned into 91 before the restriction and the filter are made, so DATE is
    // found and OLD DATE is not.
    EXPECT_EQ((std::vector<std::string>{"DATE"}), typeNames(*odbc3, 9));
    EXPECT_EQ("91", odbc3->m_restrictions.at(DSI_DATA_TYPE_COLUMN_TAG).GetAsUTF8());
    EXPECT_EQ((std::vector<std::string>{"TIMESTAMP"}), typeNames(*odbc3, 93));
    // Zero is SQL_ALL_TYPES and restricts nothing.
    EXPECT_EQ(5u, typeNames(*odbc3, 0).size());

    m_setup.m_environment.SetOdbcVersion(2);
    AutoPtr<TestDataEngine> odbc2 = Engine(types);
    EXPECT_FALSE(odbc2->IsODBCVersion3());
    // Now the mapping runs the other way: 93 becomes 11.
    EXPECT_EQ((std::vector<std::string>{"OLD TIMESTAMP"}), typeNames(*odbc2, 93));
    EXPECT_EQ((std::vector<std::string>{"OLD DATE"}), typeNames(*odbc2, 9));
    EXPECT_EQ(5u, typeNames(*odbc2, 0).size());
    // The version is read when the engine is made.
    EXPECT_TRUE(odbc3->IsODBCVersion3());
}

TEST_F(DataEngineTest, DateTimeTypeCodesMapBothWays)
{
    // Wraps the codes as arguments, maps them and unwraps them again, checking that each is still
    // a 16-bit integer.
    const auto mapped = [](TestDataEngine& io_engine, std::vector<int16_t> in_types) {
        std::vector<Variant> arguments;
        for (int16_t type : in_types)
        {
            arguments.push_back(Variant(type));
        }
        std::vector<int16_t> result;
        for (const Variant& value : io_engine.MapTypeValuesIfNecessary(arguments, 0))
        {
            EXPECT_EQ(Variant::TYPE_INT16, value.GetValueType());
            result.push_back(value.GetInt16Value());
        }
        return result;
    };
    AutoPtr<TestDataEngine> odbc3 = Engine({});
    // Only 9, 10 and 11 change. Codes already in the new numbering, zero and other types, negative
    // ones included, pass through.
    EXPECT_EQ((std::vector<int16_t>{91, 92, 93, 91, 0, 4, -9}), mapped(*odbc3, {9, 10, 11, 91, 0, 4, -9}));
    m_setup.m_environment.SetOdbcVersion(2);
    AutoPtr<TestDataEngine> odbc2 = Engine({});
    EXPECT_EQ((std::vector<int16_t>{9, 10, 11, 9, 0, 4, -9}), mapped(*odbc2, {91, 92, 93, 9, 0, 4, -9}));
}

TEST_F(DataEngineTest, OleDbClientsAskingByIdentifierGetAllTypes)
{
    m_setup.m_environment.SetDataAccessApi(3);
    AutoPtr<TestDataEngine> engine = Engine({});
    EXPECT_TRUE(engine->IsOLEDB());
    const std::vector<Variant> mapped = engine->MapTypeValuesIfNecessary({Variant(int16_t(4))}, 3);
    ASSERT_EQ(1u, mapped.size());
    // The type 4 is replaced by 0, all types; the argument stays in the list rather than being
    // dropped.
    EXPECT_EQ(0, mapped[0].GetInt16Value());
    // The call brings the type but no best-match flag: the rowset is
    // restricted by type only.
    AutoPtr<IResult> types =
        engine->MakeNewMetadataResult(DSI_TYPE_INFO_METADATA, {Variant(int16_t(4))}, L"\\", L"\"", true);
    EXPECT_NE(nullptr, dynamic_cast<ProviderTypesResultAdapter*>(types.Get()));
    EXPECT_FALSE(types->Move(DSI_DIR_NEXT, 0));
    // Since the type was mapped to all types, no restriction on it reaches the source.
    EXPECT_EQ(0u, engine->m_restrictions.count(DSI_DATA_TYPE_COLUMN_TAG));
    // With the metadata-ID attribute off the same argument is left alone and restricts the source
    // to type 4. The result is dropped at once; the engine's copy of the restrictions is what
    // counts.
    engine->MakeNewMetadataResult(DSI_TYPE_INFO_METADATA, {Variant(int16_t(4))}, L"\\", L"\"", false);
    EXPECT_EQ("4", engine->m_restrictions.at(DSI_DATA_TYPE_COLUMN_TAG).GetAsUTF8());
}

TEST_F(DataEngineTest, OleDbClientsGetSchemaRowsetsOfIdentifierCalls)
{
    m_setup.m_environment.SetDataAccessApi(3);
    AutoPtr<TestDataEngine> engine = Engine({});
    const std::vector<Variant> arguments = {Variant(), Variant(), Variant(tavro_wstring("t"))};
    AutoPtr<IResult> privileges =
        engine->MakeNewMetadataResult(DSI_TABLE_PRIVILEGES_METADATA, arguments, L"\\", L"\"", true);
    // An assertion that ends the test, so the column check below runs only on the adapter.
    ASSERT_NE(nullptr, dynamic_cast<TablePrivilegesResultAdapter*>(privileges.Get()));
    // In the plain ODBC layout the seventh column, IS_GRANTABLE, is text; a bit here shows that
    // the columns are the adapter's own.
    EXPECT_EQ(SQL_BIT, privileges->GetSelectColumns()->GetColumn(6)->GetMetadata()->GetSqlType());
    // Pattern arguments get the plain result, as do functions without a rowset form.
    AutoPtr<IResult> plain =
        engine->MakeNewMetadataResult(DSI_TABLE_PRIVILEGES_METADATA, arguments, L"\\", L"\"", false);
    EXPECT_EQ(nullptr, dynamic_cast<TablePrivilegesResultAdapter*>(plain.Get()));
    AutoPtr<IResult> tables = engine->MakeNewMetadataResult(
        DSI_TABLE_METADATA, {Variant(), Variant(), Variant(), Variant()}, L"\\", L"\"", true);
    EXPECT_EQ(nullptr, dynamic_cast<Tavro::DSI::SchemaResultAdapter*>(tables.Get()));
}

TEST_F(DataEngineTest, DriverWithoutSourceGivesColumnsAndNoRows)
{
    AutoPtr<TestDataEngine> engine = Engine({});
    engine->m_hasSource = false;
    AutoPtr<IResult> result = engine->MakeNewMetadataResult(
        DSI_COLUMNS_METADATA, {Variant(), Variant(), Variant(tavro_wstring("t")), Variant()}, L"\\", L"\"", false);
    // The eighteen ODBC columns and USER_DATA_TYPE.
    EXPECT_EQ(19, result->GetSelectColumns()->GetColumnCount());
    EXPECT_FALSE(result->Move(DSI_DIR_NEXT, 0));
    // The driver was asked exactly once, and its empty answer was not taken for an error.
    EXPECT_EQ(std::vector<DSIMetadataTableID>{DSI_COLUMNS_METADATA}, engine->m_tablesAsked);
}

// Whatever step fails, the filters, columns and source made so far go, the
// error reaches the caller unchanged and the log records it.
TEST_F(DataEngineTest, FailuresLeaveNothingBehind)
{
    AutoPtr<TestDataEngine> engine = Engine({Table(L"T")});
    engine->m_sourceFailsOnOverrides = true;
    // The source already exists when it throws, so the engine has to free it while the exception
    // passes through.
    EXPECT_THROW(TableNames(*engine, "T%"), std::runtime_error);
    // Checked right away, since the fixture's destructor would not tell which call had leaked.
    EXPECT_EQ(0, RowsSource::s_alive);
    // Ends the test if the count is wrong, as the next line reads the first record.
    ASSERT_EQ(1u, m_log.Records().size());
    EXPECT_EQ("Tavro::DSI|DSIDataEngine|MakeNewMetadataResult", m_log.Records()[0].where);

    engine->m_sourceFailsOnOverrides = false;
    // The escape character may stand before a wildcard, as in A\%B, but not before an ordinary
    // letter such as x.
    EXPECT_EQ("InvalidEscapeSequence", RaisedKey([&] { TableNames(*engine, "T\\x"); }));
    // One argument is too few for the columns function, which takes four.
    EXPECT_EQ("CatFnTooFewFilters", RaisedKey([&] {
                  engine->MakeNewMetadataResult(DSI_COLUMNS_METADATA, {Variant()}, L"\\", L"\"", false);
              }));
    EXPECT_EQ("InvalidMetadataTableID", RaisedKey([&] {
                  engine->MakeNewMetadataResult(static_cast<DSIMetadataTableID>(18), {}, L"\\", L"\"", false);
              }));
    // The log is not cleared in between: one record from the source's failure and one from each of
    // the three calls after it.
    EXPECT_EQ(4u, m_log.Records().size());
}

// The source is the implementation's from the call on, so a failure after
// a wrapper took it over cannot free it twice; columns and filters stay
// with the caller.
TEST_F(DataEngineTest, ResultImplementationRefusesUnknownFunctionsAndFreesTheSource)
{
    AutoPtr<TestDataEngine> engine = Engine({});
    DSIMetadataRestrictions restrictions;
    // Both lists stay empty, so the caller has nothing to delete after the throw.
    std::vector<DSIOutputMetadataColumn*> columns;
    std::vector<DSIMetadataFilter*> filters;
    EXPECT_EQ("InvalidMetadataTableID", RaisedKey([&] {
                  engine->GetMetadataResultImplementation(static_cast<DSIMetadataTableID>(18), restrictions,
                                                          new DSIEmptyMetadataSource(restrictions), columns, filters);
              }));
}

TEST_F(DataEngineTest, EngineStateAndHelper)
{
    AutoPtr<TestDataEngine> engine = Engine({});
    EXPECT_FALSE(engine->IsOLEDB());
    EXPECT_TRUE(engine->ShouldPerformFiltering());
    m_setup.m_driver.SetCatalogFiltering(false);
    // The same engine gives a new answer after the switch: filtering is looked up at each call,
    // unlike the ODBC version.
    EXPECT_FALSE(engine->ShouldPerformFiltering());
    EXPECT_EQ(&m_log, engine->GetLog());
    EXPECT_EQ(254, engine->GetCatalogFunctionHelper().GetColumnSize(DSI_REMARKS_COLUMN_TAG, DSI_TABLE_METADATA));
}

// Uses the base class itself, without the fixture. The suite name ends in DeathTest so that
// GoogleTest runs it ahead of the other suites.
TEST(DataEngineDeathTest, BaseHasNoSourceFactory)
{
    FerrowTest::CatalogSetup setup;
    DSIDataEngine engine(&setup.m_statement);
    DSIMetadataRestrictions restrictions;
    // The vector of filters selects the overload that the test engine does not override. The call
    // runs in a child process, which must die with this text on its error output.
    EXPECT_DEATH(engine.MakeNewMetadataTable(DSI_TABLE_METADATA, restrictions, std::vector<DSIMetadataFilter*>(),
                                             L"\\", L"\"", false),
                 "Not implemented!");
}

} // namespace
