// The data engine's catalog functions, tables, procedures and DDL over a
// scripted client that counts its catalog calls and serves canned key rows:
// the requests each catalog call sends, the case of its arguments for every
// catalog function, the synthetic catalog and the current catalog, the key
// results and their filters, the tables and procedures the SQL engine
// opens, and the product's column factory and behaviour provider.
#include "metadata_cache_testing.h"
#include "server_tables_testing.h"

#include "driver/Core/DruneCurrentDatabaseManager.h"
#include "driver/DataEngine/DruneCaseInsensitiveMetadataResult.h"
#include "driver/DataEngine/DruneColumnFactory.h"
#include "driver/DataEngine/DruneCustomBehaviorProvider.h"
#include "driver/DataEngine/DruneConnectionColumnCache.h"
#include "driver/DataEngine/DruneDataEngine.h"
#include "driver/DataEngine/DruneEmptyProcedure.h"
#include "driver/DataEngine/DrunePrimaryKeysForeignKeysResult.h"
#include "driver/DataEngine/DruneSupportedConversions.h"
#include "driver/DataEngine/DruneSysEnvTable.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIMetadataTableID.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IColumns.h"
#include "SQLEngine/DSIExtParameterValue.h"
#include "SQLEngine/DSIExtProcedure.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "Support/Platform.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include <sqlext.h>

#include <unistd.h>

using namespace FerrowTest;
using Tavro::Drune::DruneDataEngine;
using Tavro::DSI::DSIMetadataTableID;
using Tavro::Support::AutoPtr;
using Tavro::Support::ErrorException;
using Tavro::Support::tavro_wstring;
using Tavro::Support::Variant;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());
::testing::Environment* const s_typedData = ::testing::AddGlobalTestEnvironment(new TypedDataEnvironment());

namespace cli = apache::hive::service::cli::thrift;

// Stands for NULL both ways: in canned key cells it becomes a null string, and in recorded calls
// and rows read back it is what a null prints as.
const char NULL_CELL[] = "<null>";

// A key cell as the server sent it: the canned text, into a character
// holder in the holder's encoding.
class KeyCellRetriever : public Tavro::Drune::IDruneDataRetriever
{
public:
    // The context and the script are held by reference. KeyContext puts the retriever into the
    // very context it refers to, so the two live and end together.
    KeyCellRetriever(const Tavro::Drune::DruneQueryExecutionContext& in_context, uint16_t in_column,
                     ClientScript& io_script)
        : m_context(in_context), m_column(in_column), m_script(io_script)
    {
    }

    bool RetrieveData(Tavro::Support::SqlData& io_data, uint64_t, int64_t, int64_t) const override
    {
        // The row is looked up through the context on each call, so one retriever serves its
        // column for all rows as the result moves on.
        const Tavro::Drune::DruneResultSetCurrentRowContext& row = *m_context.m_currentRowContext;
        const auto& rows = row.m_rowSetBuffer->m_fetchResultsResp.results.rows;
        const std::string& text = rows.at(static_cast<size_t>(row.m_currentRow)).colVals.at(m_column).stringVal.value;
        m_script.m_lastCell = text;
        const int16_t type = io_data.GetMetadata()->GetSqlType();
        // Only character holders are written. A holder of another type keeps what it had, which is
        // why the tests read key results no further than their leading text columns.
        if ((SQL_WVARCHAR == type) || (SQL_VARCHAR == type))
        {
            Tavro::DSI::DSITypeUtilities::OutputWVarCharStringData(
                (NULL_CELL == text) ? tavro_wstring() : tavro_wstring(text), &io_data, 0, -1);
        }
        return false;
    }

private:
    const Tavro::Drune::DruneQueryExecutionContext& m_context;
    uint16_t m_column;
    ClientScript& m_script;
};

// The catalog calls of the metadata-cache tests, the tables and system
// table of the server-table tests, and key calls answering canned rows.
class CatalogTestClient : public DriverTest::CatalogClientT<TableClient>
{
public:
    // The base classes and m_tableScript share one script, so the pages KeyContext sets there are
    // those the base FetchNext serves.
    CatalogTestClient(Tavro::Support::ILogger* in_log, TableScript& io_script)
        : CatalogClientT(in_log, io_script), m_tableScript(io_script)
    {
    }

    // The rows of every key call, 14 cells each ("<null>" for NULL).
    std::vector<std::vector<std::string>> keyRows;
    // "GetPrimaryKeys(a,b,c)" per call, "<null>" for a null restriction.
    std::vector<std::string> keyCalls;
    // A server without the key calls.
    bool isKeyCallUnknown = false;

    Tavro::Drune::DruneQueryExecutionContext* GetPrimaryKeys(const std::vector<Variant>& in_restrictions,
                                                             Tavro::DSI::IColumns& in_columns) override
    {
        return KeyContext("GetPrimaryKeys", in_restrictions, in_columns);
    }

    // Recorded under the name GetCrossReference, so that is what the tests look for in keyCalls.
    Tavro::Drune::DruneQueryExecutionContext* GetForeignKeys(const std::vector<Variant>& in_restrictions,
                                                             Tavro::DSI::IColumns& in_columns) override
    {
        return KeyContext("GetCrossReference", in_restrictions, in_columns);
    }

    bool FetchNext(Tavro::Drune::DruneRowSetBuffer& io_buffer,
                   Tavro::Drune::DruneQueryExecutionContext& io_context) override
    {
        // The base decides whether there is a page and how many rows it has; the loop below then
        // puts the canned cells in place of its row-wise content. This happens on each successful
        // fetch of this client, and with keyRows empty the page keeps no such rows.
        const bool hasRows = TableClient::FetchNext(io_buffer, io_context);
        if (hasRows)
        {
            io_buffer.m_fetchResultsResp.results.rows.clear();
            for (const std::vector<std::string>& cells : keyRows)
            {
                cli::TRow row;
                for (const std::string& cell : cells)
                {
                    cli::TColumnValue value;
                    // A direct write to the union-like value does not mark it as present, so the
                    // flag is set by hand; __set_value does the same for the inner value.
                    value.__isset.stringVal = true;
                    value.stringVal.__set_value(cell);
                    row.colVals.push_back(value);
                }
                io_buffer.m_fetchResultsResp.results.rows.push_back(row);
            }
        }
        return hasRows;
    }

private:
    Tavro::Drune::DruneQueryExecutionContext* KeyContext(const std::string& in_call,
                                                         const std::vector<Variant>& in_restrictions,
                                                         Tavro::DSI::IColumns& in_columns)
    {
        std::string text;
        for (const Variant& restriction : in_restrictions)
        {
            const tavro_wstring& value = restriction.GetWStringValue();
            text += (text.empty() ? "" : ",") + (value.IsNull() ? std::string(NULL_CELL) : value.GetAsUTF8());
        }
        // Recorded before the refusal below, so a call the server does not know still counts as
        // one that was sent.
        keyCalls.push_back(in_call + "(" + text + ")");
        if (isKeyCallUnknown)
        {
            // This key, with the name of the call as first parameter, is how the client reports a
            // call the server lacks. The engine turns it into a warning and an empty result; the
            // tests check that for foreign keys.
            throw ErrorException(Tavro::Support::DIAG_GENERAL_ERROR, Tavro::Drune::DRUNE_ERROR,
                                 tavro_wstring("DruneUnknownThriftClientAPI"),
                                 std::vector<tavro_wstring>{tavro_wstring(in_call), tavro_wstring("unknown method")});
        }
        // The page is given as many rows as keyRows before Execute runs, so the row count of the
        // page and the rows FetchNext fills in agree.
        m_tableScript.m_pages = {Rows(static_cast<int>(keyRows.size()))};
        // Owned here until Detach hands it to the caller, so an exception from Execute or from
        // building a retriever does not leak it.
        AutoPtr<Tavro::Drune::DruneQueryExecutionContext> context(
            CreateQueryExecutionContext(in_call, m_cancel, false, nullptr, &m_keySchema, nullptr));
        Execute(*context);
        // The retrievers the context came with are dropped and replaced by one per result column,
        // in column order, as a retriever is found by the column's index.
        context->m_dataRetrievers.DeleteResize(0, nullptr);
        for (uint16_t column = 0; column < in_columns.GetColumnCount(); ++column)
        {
            context->m_dataRetrievers.TakeOwnership(new KeyCellRetriever(*context, column, m_tableScript));
        }
        return context.Detach();
    }

    TableScript& m_tableScript;
    // The contexts refer to this flag and to the schema below, so the client has to outlive the
    // contexts it makes. Nothing here sets the flag.
    std::atomic<bool> m_cancel{false};
    Tavro::Drune::_DruneResultSetSchema m_keySchema;
};

// Records the keys of the warnings posted on the statement.
class RecordingListener : public QuietWarningListener
{
public:
    void PostWarning(ErrorException& in_exception, Tavro::Support::DiagState) override
    {
        // Holds the key or the text of the message, whichever the exception carries.
        // UnknownKeyCallIsAWarningAndAnEmptyResult finds the full text here, with its number.
        keys.push_back(in_exception.GetMessageKeyOrText().GetAsUTF8());
    }
    using QuietWarningListener::PostWarning;

    std::vector<std::string> keys;
};

// The arguments of a catalog call; a null pointer gives a null argument.
std::vector<Variant> Arguments(std::initializer_list<const char*> in_texts)
{
    std::vector<Variant> arguments;
    for (const char* text : in_texts)
    {
        // A null pointer and "" stay apart: the first gives a null string, the second an empty
        // one, and the catalog calls treat the two as different arguments.
        arguments.emplace_back(nullptr == text ? tavro_wstring() : tavro_wstring(text));
    }
    return arguments;
}

class CatalogOverridesTest : public ScriptedStatementTestT<CatalogTestClient, TableScript>
{
protected:
    // The catalog sources write their text through the platform's
    // converters.
    static void SetUpTestSuite() { Tavro::Support::Platform::InitializePlatform(); }
    static void TearDownTestSuite() { Tavro::Support::Platform::UninitializePlatform(); }

    // The engine's statement context reaches the memory manager, which
    // reads the driver's settings.
    CatalogOverridesTest()
    {
        // The instance has to be set before the first engine is made and is taken back in the
        // destructor, after the last engine is gone.
        Tavro::DSI::DSIDriverSingleton::SetInstance(&m_driver, static_cast<uint64_t>(getpid()));
        m_statement.RegisterWarningListener(&m_warnings);
        Tavro::Drune::DruneSettings& settings = Settings();
        // The starting point of each test is a server without catalogs, whose objects appear under
        // the synthetic catalog SPARK. The canned lists below are keyed that way;
        // UseServerCatalogs switches to the other kind.
        settings.m_isServerSupportsCatalogs = false;
        settings.m_showSystemTable = false;
        settings.m_mixedCaseIdentifier = false;
        settings.m_isEnableCurrentCatalogCheckOnMetadataQuery = false;
        Client().tableLists[{"SPARK", "db"}] = {{{"orders", "TABLE"}, {"people", "VIEW"}}, {}, {}};
        Client().schemas["SPARK"] = {"db"};
        Client().columns = {{"SPARK", "db", "orders", "id", ""}, {"SPARK", "db", "orders", "item", ""}};
        Client().functions = {"abs", "lower"};
    }

    ~CatalogOverridesTest() override
    {
        // The results and the executor come from the engine, so they go before it. Leaving this to
        // the members' own destructors would be too late, as those run after this body, when the
        // driver instance is already cleared.
        m_executor.Attach(nullptr);
        m_result.Attach(nullptr);
        m_engine.Attach(nullptr);
        Tavro::DSI::DSIDriverSingleton::SetInstance(nullptr, 0);
    }

    // The cast is to a reference, so a statement with another kind of client throws std::bad_cast
    // here instead of giving a null pointer.
    CatalogTestClient& Client() { return dynamic_cast<CatalogTestClient&>(*m_statement.GetClient()); }

    // A server with the catalogs "cat" and "other"; the current one "cat".
    void UseServerCatalogs()
    {
        Settings().m_isServerSupportsCatalogs = true;
        Client().catalogs = {"cat", "other"};
        // The lists of the synthetic catalog are removed, so that a row can come from none but the
        // two catalogs the server now has.
        Client().tableLists.clear();
        Client().tableLists[{"cat", "db"}] = {{{"orders", "TABLE"}}, {}, {}};
        Client().tableLists[{"other", "db"}] = {{{"orders", "TABLE"}}, {}, {}};
        SetCurrentCatalog("cat");
    }

    DruneDataEngine& Engine()
    {
        // Whatever the previous engine made is released before the engine itself is replaced.
        // References from an earlier Engine() or Call() are therefore dangling after this call.
        m_executor.Attach(nullptr);
        m_result.Attach(nullptr);
        m_engine.Attach(new DruneDataEngine(m_statement, Settings(), *m_connection.GetCurrentDatabaseManager()));
        return *m_engine;
    }

    void SetCurrentCatalog(const std::string& in_catalog)
    {
        m_connection.GetCurrentDatabaseManager()->SetCurrentCatalog(in_catalog);
    }

    // The result of one catalog call on a new engine.
    Tavro::DSI::IResult& Call(DSIMetadataTableID in_tableId, const std::vector<Variant>& in_arguments,
                              bool in_isMetadataId = false)
    {
        DruneDataEngine& engine = Engine();
        // Backslash is the escape character of patterns and the backtick is the identifier quote.
        // The escape is the one seen later in the request for the catalog c\_t.
        m_result = engine.MakeNewMetadataResult(in_tableId, in_arguments, tavro_wstring("\\"), tavro_wstring("`"),
                                                in_isMetadataId);
        // The result stays owned by the fixture and is valid until the next Call or Engine. A test
        // that needs two results has to finish with the first before asking for the second.
        return *m_result;
    }

    // Every row of the result, its first in_columns cells (text columns)
    // joined with "|", each read as the ODBC layer reads it: into a holder
    // of the column's own type.
    std::vector<std::string> RowsOf(Tavro::DSI::IResult& io_result, uint16_t in_columns)
    {
        // One holder per column, made from the column's metadata and used again for each row.
        Tavro::Support::AutoVector<Tavro::Support::SqlData> cells;
        for (uint16_t column = 0; column < in_columns; ++column)
        {
            cells.TakeOwnership(Tavro::Support::SingletonWrapperT<Tavro::Support::SqlDataFactory>::GetInstance()
                                    ->CreateNewSqlData(io_result.GetSelectColumns()->GetColumn(column)->GetMetadata())
                                    .Detach());
        }
        std::vector<std::string> rows;
        // Moves forward only, to the end, so a result can be read once; a second look needs a new
        // Call.
        while (io_result.Move(Tavro::DSI::DSI_DIR_NEXT, 0))
        {
            std::string row;
            for (uint16_t column = 0; column < in_columns; ++column)
            {
                Tavro::Support::SqlData& cell = *cells[column];
                io_result.RetrieveData(column, &cell, 0, -1);
                // The null check comes first, since a null cell has no text to decode. Otherwise
                // the bytes are read in the encoding the column's metadata names and turned into
                // UTF-8 for the comparison.
                row += (0 == column ? "" : "|") +
                       (cell.IsNull()
                            ? std::string(NULL_CELL)
                            : tavro_wstring(static_cast<const unsigned char*>(cell.GetBuffer()),
                                            static_cast<int32_t>(cell.GetLength()), cell.GetMetadata()->GetEncoding())
                                  .GetAsUTF8());
            }
            rows.push_back(row);
        }
        return rows;
    }

    RecordingListener m_warnings;
    AutoPtr<DruneDataEngine> m_engine;
    AutoPtr<Tavro::DSI::IQueryExecutor> m_executor;
    AutoPtr<Tavro::DSI::IResult> m_result;
};

// One server request per SQLTables or SQLColumns call, none for the
// catalog list of a server without catalogs.
TEST_F(CatalogOverridesTest, OnePrefetchPerTablesOrColumnsCall)
{
    EXPECT_EQ((std::vector<std::string>{"SPARK|db|orders|TABLE", "SPARK|db|people|VIEW"}),
              RowsOf(Call(Tavro::DSI::DSI_TABLE_METADATA, Arguments({nullptr, "%", "%", nullptr})), 4));
    EXPECT_EQ(1u, Client().CountCalls("GetBulkTables"));
    EXPECT_EQ(0u, Client().CountCalls("GetColumns"));

    EXPECT_EQ((std::vector<std::string>{"SPARK|db|orders|id", "SPARK|db|orders|item"}),
              RowsOf(Call(Tavro::DSI::DSI_COLUMNS_METADATA, Arguments({nullptr, "db", "orders", "%"})), 4));
    // The counts add up over the test. Still one GetBulkTables after the columns call means that
    // SQLColumns did not ask for the table list.
    EXPECT_EQ(1u, Client().CountCalls("GetBulkTables"));
    EXPECT_EQ(1u, Client().CountCalls("GetColumns"));

    // Comparing the number of calls of any kind, not of one name, shows that the catalog list
    // causes no request whatsoever.
    const size_t callsBefore = Client().calls.size();
    EXPECT_EQ((std::vector<std::string>{"SPARK"}),
              RowsOf(Call(Tavro::DSI::DSI_CATALOG_METADATA, Arguments({"%", "", ""})), 1));
    EXPECT_EQ(callsBefore, Client().calls.size()) << ::testing::PrintToString(Client().calls);
}

// A catalog filter the synthetic catalog does not match asks for nothing.
TEST_F(CatalogOverridesTest, AnotherCatalogOnAServerWithoutCatalogsMatchesNothing)
{
    EXPECT_TRUE(RowsOf(Call(Tavro::DSI::DSI_TABLE_METADATA, Arguments({"other", "%", "%", nullptr})), 4).empty());
    EXPECT_EQ(0u, Client().CountCalls("GetBulkTables")) << ::testing::PrintToString(Client().calls);
}

// Six characters, one per argument position. A function with fewer arguments has '-' in the rest,
// and those positions must come back unchanged as well.
struct CaseRow
{
    DSIMetadataTableID tableId;
    // Per argument: U upper, L lower, '-' unchanged; C the catalog rule.
    const char* folds;
};

// The arguments "Ab0" to "Ab5" (the identifier type of SQLSpecialColumns
// a number), folded per catalog function.
TEST_F(CatalogOverridesTest, CaseOfEveryCatalogFunctionsArguments)
{
    // The U in the first row is the table type list. Foreign keys have two catalogs, at positions
    // 0 and 3, and special columns start with the identifier type, which moves the catalog to
    // position 1.
    const CaseRow rows[] = {
        {Tavro::DSI::DSI_TABLE_METADATA, "CLLU--"},
        {Tavro::DSI::DSI_CATALOG_METADATA, "------"},
        {Tavro::DSI::DSI_SCHEMA_METADATA, "------"},
        {Tavro::DSI::DSI_TABLE_TYPE_METADATA, "------"},
        {Tavro::DSI::DSI_TABLE_PRIVILEGES_METADATA, "CLL---"},
        {Tavro::DSI::DSI_COLUMNS_METADATA, "CLLL--"},
        {Tavro::DSI::DSI_COLUMN_PRIVILEGES_METADATA, "CLLL--"},
        {Tavro::DSI::DSI_FOREIGN_KEYS_METADATA, "CLLCLL"},
        {Tavro::DSI::DSI_PRIMARY_KEYS_METADATA, "CLL---"},
        {Tavro::DSI::DSI_SPECIAL_COLUMNS_METADATA, "-CLL--"},
        {Tavro::DSI::DSI_STATISTICS_METADATA, "CLL---"},
        {Tavro::DSI::DSI_PROCEDURES_METADATA, "CLL---"},
        {Tavro::DSI::DSI_PROCEDURE_COLUMNS_METADATA, "CLLL--"},
        {Tavro::DSI::DSI_TYPE_INFO_METADATA, "------"},
        {Tavro::DSI::DSI_CATALOG_SCHEMA_METADATA, "------"},
        {Tavro::DSI::DSI_FUNCTIONS_JDBC4_METADATA, "------"},
        {Tavro::DSI::DSI_FUNCTION_COLUMNS_JDBC4_METADATA, "------"},
        {Tavro::DSI::DSI_PSEUDO_COLUMNS_JDBC41_METADATA, "------"},
    };
    for (const bool hasCatalogs : {false, true})
    {
        for (const CaseRow& row : rows)
        {
            // The mixed case shows either way of folding, and the digit tells the arguments apart,
            // so a fold applied to the wrong position is seen.
            std::vector<Variant> arguments = Arguments({"Ab0", "Ab1", "Ab2", "Ab3", "Ab4", "Ab5"});
            if (Tavro::DSI::DSI_SPECIAL_COLUMNS_METADATA == row.tableId)
            {
                arguments[0] = Variant(static_cast<uint16_t>(SQL_BEST_ROWID));
            }
            // Kept before the call, because FoldRestrictionCase changes the arguments in place and
            // the number has to be compared with what was given.
            const Variant identifierType = arguments[0];
            Tavro::Drune::DruneCaseInsensitiveMetadataResult::FoldRestrictionCase(row.tableId, hasCatalogs, arguments);
            for (size_t i = 0; i < 6; ++i)
            {
                const std::string given = "Ab" + std::to_string(i);
                char fold = row.folds[i];
                // For example, Ab0 as a catalog becomes AB0 on a server without catalogs, where it
                // can only be compared with the upper-case SPARK, and ab0 on one with catalogs.
                if ('C' == fold)
                {
                    // A real catalog is lower case like the schemas.
                    fold = hasCatalogs ? 'L' : 'U';
                }
                std::string expected = given;
                if ('U' == fold)
                {
                    expected = "AB" + std::to_string(i);
                }
                else if ('L' == fold)
                {
                    expected = "ab" + std::to_string(i);
                }
                if ((Tavro::DSI::DSI_SPECIAL_COLUMNS_METADATA == row.tableId) && (0 == i))
                {
                    expected = identifierType.GetWStringValue().GetAsUTF8();
                }
                EXPECT_EQ(expected, arguments[i].GetWStringValue().GetAsUTF8())
                    << "table id " << row.tableId << ", argument " << i << ", server catalogs " << hasCatalogs;
            }
        }
    }
    // The synthetic catalog is upper case on either server; null stays null.
    for (const bool hasCatalogs : {false, true})
    {
        // With server catalogs any other name would be folded to lower case here; spark is
        // recognised in any case and becomes SPARK, so that later steps find the synthetic catalog
        // by one spelling.
        std::vector<Variant> arguments = Arguments({"spark", nullptr, "T", nullptr});
        Tavro::Drune::DruneCaseInsensitiveMetadataResult::FoldRestrictionCase(Tavro::DSI::DSI_TABLE_METADATA,
                                                                              hasCatalogs, arguments);
        EXPECT_EQ("SPARK", arguments[0].GetWStringValue().GetAsUTF8());
        EXPECT_TRUE(arguments[1].GetWStringValue().IsNull());
        EXPECT_EQ("t", arguments[2].GetWStringValue().GetAsUTF8());
        EXPECT_TRUE(arguments[3].GetWStringValue().IsNull());
    }
}

// The arguments as the application wrote them find the server's lower-case
// names, also a real catalog given in another case.
TEST_F(CatalogOverridesTest, FoldedArgumentsFindTheServersNames)
{
    EXPECT_EQ((std::vector<std::string>{"SPARK|db|orders|TABLE"}),
              RowsOf(Call(Tavro::DSI::DSI_TABLE_METADATA, Arguments({"spark", "DB", "Orders", "table"})), 4));
    EXPECT_EQ((std::vector<std::string>{"SPARK|db|orders|item"}),
              RowsOf(Call(Tavro::DSI::DSI_COLUMNS_METADATA, Arguments({"SPARK", "Db", "ORDERS", "ITEM"})), 4));

    UseServerCatalogs();
    // Switched off so that the row is found through the folded argument; with the rule on, the
    // current catalog, also cat, would take the argument's place.
    Settings().m_isGetMetadataWithQueryFromCurrentCatalogOnly = false;
    EXPECT_EQ((std::vector<std::string>{"cat|db|orders|TABLE"}),
              RowsOf(Call(Tavro::DSI::DSI_TABLE_METADATA, Arguments({"CAT", "db", "orders", nullptr})), 4));
    // Mixed case identifiers are taken as they are.
    Settings().m_mixedCaseIdentifier = true;
    // CAT is no longer folded and does not match the server's cat, so the same call as before now
    // finds nothing.
    EXPECT_TRUE(RowsOf(Call(Tavro::DSI::DSI_TABLE_METADATA, Arguments({"CAT", "db", "orders", nullptr})), 4).empty());
}

// On a server with catalogs "SPARK" asks for every catalog, or with the
// metadata-ID flag for the current one; then the current-catalog-only rule
// restricts the rows to the current catalog, its pattern characters escaped
// unless the catalog is an identifier.
TEST_F(CatalogOverridesTest, SyntheticCatalogOnAServerWithCatalogs)
{
    UseServerCatalogs();
    // The underscore matters: in a pattern it matches any one character, so an unescaped c_t would
    // also match cat. Escaped as c\_t it matches itself alone.
    SetCurrentCatalog("c_t");
    Client().tableLists[{"c_t", "db"}] = {{{"orders", "TABLE"}}, {}, {}};
    Settings().m_isGetMetadataWithQueryFromCurrentCatalogOnly = false;
    EXPECT_EQ((std::vector<std::string>{"c_t|db|orders", "cat|db|orders", "other|db|orders"}),
              RowsOf(Call(Tavro::DSI::DSI_TABLE_METADATA, Arguments({"SPARK", "db", "%", nullptr})), 3));
    // The request asks for all catalogs, and the restriction the engine keeps is null, so the rows
    // that come back are not filtered by catalog a second time.
    EXPECT_EQ("GetBulkTables(%,db,%)", Client().calls.back());
    EXPECT_EQ(Variant::TYPE_NULL, m_engine->GetMetadataRestrictions()[0].GetValueType());

    RowsOf(Call(Tavro::DSI::DSI_TABLE_METADATA, Arguments({"SPARK", "db", "orders", nullptr}), true), 3);
    // The request takes patterns, so the name is escaped in it. The restriction below is an
    // identifier under the metadata-ID flag and stays c_t.
    EXPECT_EQ("GetBulkTables(c\\_t,db,orders)", Client().calls.back());
    EXPECT_EQ("c_t", m_engine->GetMetadataRestrictions()[0].GetWStringValue().GetAsUTF8());

    // Without this setting the metadata-ID flag makes no difference to SPARK, and the request is
    // for every catalog again.
    Settings().m_isResolveSyntheticCatalogToCurrentCatalogWhenMetadataIdTrue = false;
    RowsOf(Call(Tavro::DSI::DSI_TABLE_METADATA, Arguments({"SPARK", "db", "orders", nullptr}), true), 3);
    EXPECT_EQ("GetBulkTables(%,db,orders)", Client().calls.back());

    Settings().m_isGetMetadataWithQueryFromCurrentCatalogOnly = true;
    EXPECT_EQ((std::vector<std::string>{"c_t|db|orders"}),
              RowsOf(Call(Tavro::DSI::DSI_TABLE_METADATA, Arguments({"SPARK", "db", "%", nullptr})), 3));
    // The flag is off in this call, so the catalog of SQLTables is a pattern and carries the
    // escape.
    EXPECT_EQ("c\\_t", m_engine->GetMetadataRestrictions()[0].GetWStringValue().GetAsUTF8());
    // The rule replaces even a catalog the application named, here other. The catalog of
    // SQLColumns is not a pattern, so the name is put in without an escape.
    Call(Tavro::DSI::DSI_COLUMNS_METADATA, Arguments({"other", "db", "%", "%"}));
    EXPECT_EQ("c_t", m_engine->GetMetadataRestrictions()[0].GetWStringValue().GetAsUTF8());

    // SPARK is now kept as an ordinary filter value. No catalog of this server has that name, so
    // the result is empty.
    Settings().m_isConvertSyntheticCatalogFilterToNullFilter = false;
    Settings().m_isGetMetadataWithQueryFromCurrentCatalogOnly = false;
    EXPECT_TRUE(RowsOf(Call(Tavro::DSI::DSI_TABLE_METADATA, Arguments({"SPARK", "db", "%", nullptr})), 3).empty());
}

// The first argument of SQLSpecialColumns is the identifier type: the
// catalog rules leave it a number.
TEST_F(CatalogOverridesTest, SpecialColumnsKeepTheirIdentifierType)
{
    UseServerCatalogs();
    // The order is identifier type, catalog, schema, table, scope, nullable. Arguments makes
    // strings only, so the three numbers are put in afterwards over the nulls.
    std::vector<Variant> arguments = Arguments({nullptr, "cat", "db", "orders", nullptr, nullptr});
    arguments[0] = Variant(static_cast<uint16_t>(SQL_BEST_ROWID));
    arguments[4] = Variant(static_cast<uint16_t>(SQL_SCOPE_CURROW));
    arguments[5] = Variant(static_cast<uint16_t>(SQL_NULLABLE));
    // One real catalog and the synthetic one: both take the path that rewrites a catalog, which
    // must act on position 1 and not on position 0.
    for (const char* catalog : {"cat", "SPARK"})
    {
        arguments[1] = Variant(tavro_wstring(catalog));
        EXPECT_TRUE(RowsOf(Call(Tavro::DSI::DSI_SPECIAL_COLUMNS_METADATA, arguments), 1).empty());
        EXPECT_EQ(std::to_string(SQL_BEST_ROWID), m_engine->GetMetadataRestrictions()[0].GetWStringValue().GetAsUTF8());
    }
}

// PKTABLE_CAT to FKTABLE_NAME with PKCOLUMN_NAME between them.
std::vector<std::string> ForeignKeyRow(const std::string& in_pkCatalog, const std::string& in_pkSchema,
                                       const std::string& in_pkTable, const std::string& in_pkColumn,
                                       const std::string& in_fkCatalog, const std::string& in_fkSchema,
                                       const std::string& in_fkTable)
{
    // The seven given cells and seven fixed ones make the 14 columns of a foreign key result. The
    // fixed ones take no part in the filters.
    return {in_pkCatalog, in_pkSchema, in_pkTable, in_pkColumn, in_fkCatalog, in_fkSchema, in_fkTable,
            "fk_col",     "1",         "3",        "3",         "fk",         "pk",        "7"};
}

TEST_F(CatalogOverridesTest, KeysOffGiveTheColumnsAndNoServerCall)
{
    Settings().m_enablePKFK = false;
    Tavro::DSI::IResult& primary = Call(Tavro::DSI::DSI_PRIMARY_KEYS_METADATA, Arguments({"SPARK", "db", "t"}));
    EXPECT_EQ(6, primary.GetSelectColumns()->GetColumnCount());
    EXPECT_TRUE(RowsOf(primary, 6).empty());
    // This call releases the primary key result, so the checks on it have to stand above.
    Tavro::DSI::IResult& foreign =
        Call(Tavro::DSI::DSI_FOREIGN_KEYS_METADATA, Arguments({"SPARK", "db", "p", "SPARK", "db", "c"}));
    EXPECT_EQ(14, foreign.GetSelectColumns()->GetColumnCount());
    EXPECT_TRUE(RowsOf(foreign, 7).empty());
    EXPECT_TRUE(Client().keyCalls.empty());
}

// Six filters meet columns 0, 1, 2, 4, 5 and 6: a row that differs in
// PKCOLUMN_NAME passes, one differing in any filtered column does not; the
// rows keep the server's order.
TEST_F(CatalogOverridesTest, ForeignKeyFiltersSkipThePrimaryKeyColumn)
{
    UseServerCatalogs();
    Settings().m_enablePKFK = true;
    // The first row matches in full. Each later one differs from it in one cell, in column order,
    // so each filter has a row that it alone rejects: of the eight rows, the first and the fifth
    // remain.
    Client().keyRows = {
        ForeignKeyRow("cat", "db", "p", "id", "cat", "db", "c"),
        ForeignKeyRow("other", "db", "p", "id", "cat", "db", "c"),
        ForeignKeyRow("cat", "x", "p", "id", "cat", "db", "c"),
        ForeignKeyRow("cat", "db", "x", "id", "cat", "db", "c"),
        ForeignKeyRow("cat", "db", "p", "other_id", "cat", "db", "c"),
        ForeignKeyRow("cat", "db", "p", "id", "other", "db", "c"),
        ForeignKeyRow("cat", "db", "p", "id", "cat", "x", "c"),
        ForeignKeyRow("cat", "db", "p", "id", "cat", "db", "x"),
    };
    const std::vector<Variant> arguments = Arguments({"cat", "db", "p", "cat", "db", "c"});
    EXPECT_EQ((std::vector<std::string>{"cat|db|p|id|cat|db|c", "cat|db|p|other_id|cat|db|c"}),
              RowsOf(Call(Tavro::DSI::DSI_FOREIGN_KEYS_METADATA, arguments), 7));
    // All six values go to the server in one request, and the engine filters the reply again,
    // since this client returns its rows whatever it is asked.
    EXPECT_EQ((std::vector<std::string>{"GetCrossReference(cat,db,p,cat,db,c)"}), Client().keyCalls);

    // With the metadata-ID flag every row the server sends comes back.
    EXPECT_EQ(Client().keyRows.size(), RowsOf(Call(Tavro::DSI::DSI_FOREIGN_KEYS_METADATA, arguments, true), 7).size());
}

// An argument that restricts nothing is not sent; the blank catalog of a
// server without catalogs is the synthetic one.
TEST_F(CatalogOverridesTest, PrimaryKeysOfAServerWithoutCatalogs)
{
    Settings().m_enablePKFK = true;
    // Six cells each, the width of a primary key result. The second row differs in the table name,
    // to show that the reply is filtered.
    Client().keyRows = {{"", "db", "t", "id", "1", "pk"}, {"", "db", "u", "id", "1", "pk"}};
    // The filter SPARK accepts the blank catalog, but the row is returned as the server sent it,
    // with the catalog still blank. The null schema filters nothing.
    EXPECT_EQ((std::vector<std::string>{"|db|t|id"}),
              RowsOf(Call(Tavro::DSI::DSI_PRIMARY_KEYS_METADATA, Arguments({"SPARK", nullptr, "t"})), 4));
    EXPECT_EQ((std::vector<std::string>{"GetPrimaryKeys(SPARK,<null>,t)"}), Client().keyCalls);
    EXPECT_TRUE(RowsOf(Call(Tavro::DSI::DSI_PRIMARY_KEYS_METADATA, Arguments({"other", nullptr, "t"})), 4).empty());
}

TEST_F(CatalogOverridesTest, ForeignKeysOfThePrimaryKeyTableAloneCanBeRefused)
{
    Settings().m_enablePKFK = true;
    Settings().m_throwOnPKFKRestriction = true;
    // The foreign key side has nulls and an empty table name. The empty name counts as no
    // restriction, so the call is refused just as it would be with a null there.
    EXPECT_EQ("DruneRestrictionsOnPkFkNotSupported", RaisedKey([&] {
                  Call(Tavro::DSI::DSI_FOREIGN_KEYS_METADATA, Arguments({"SPARK", nullptr, "p", nullptr, nullptr, ""}));
              }));
    // The refusal comes before any request is sent.
    EXPECT_TRUE(Client().keyCalls.empty());
    EXPECT_EQ(
        "", RaisedKey([&] {
            Call(Tavro::DSI::DSI_FOREIGN_KEYS_METADATA, Arguments({"SPARK", nullptr, "p", nullptr, nullptr, "c"}));
        }));
    Settings().m_throwOnPKFKRestriction = false;
    EXPECT_EQ("", RaisedKey([&] {
                  Call(Tavro::DSI::DSI_FOREIGN_KEYS_METADATA, Arguments({"SPARK", nullptr, "p", nullptr, nullptr, ""}));
              }));
    // One request for the call that names table c and one for the call made after the setting was
    // switched off; the refused call adds none.
    EXPECT_EQ(2u, Client().keyCalls.size());
}

// A server without the key calls: a warning, and an empty result of the
// function's shape. Other errors pass.
TEST_F(CatalogOverridesTest, UnknownKeyCallIsAWarningAndAnEmptyResult)
{
    Settings().m_enablePKFK = true;
    Client().isKeyCallUnknown = true;
    Tavro::DSI::IResult& result =
        Call(Tavro::DSI::DSI_FOREIGN_KEYS_METADATA, Arguments({"SPARK", "db", "p", "SPARK", "db", "c"}));
    EXPECT_EQ(14, result.GetSelectColumns()->GetColumnCount());
    EXPECT_TRUE(RowsOf(result, 7).empty());
    ASSERT_EQ(1u, m_warnings.keys.size());
    EXPECT_NE(std::string::npos, m_warnings.keys[0].find("(12005) The server does not support the call"))
        << m_warnings.keys[0];
    // The refused call is sent once and not tried again.
    EXPECT_EQ(1u, Client().keyCalls.size());
}

TEST_F(CatalogOverridesTest, SystemEnvironmentTable)
{
    Client().columns = {{"SPARK", "spark_system", "spark_system", "envkey", ""}};
    // As if connect had read the table: opening it reads nothing more.
    Settings().m_isSysEnvLongestValueKnown = true;
    for (const bool hasCatalogs : {false, true})
    {
        Settings().m_isServerSupportsCatalogs = hasCatalogs;
        for (const bool convertForQuery : {false, true})
        {
            Settings().m_isConvertSyntheticCatalogToCurrentCatalogForQuery = convertForQuery;
            DruneDataEngine& engine = Engine();
            // The executor is kept in the fixture while the table is opened, and Engine() releases
            // it before the engine of the next round is made.
            m_executor = engine.Prepare(tavro_wstring("select 1"));
            auto table = engine.OpenTable(tavro_wstring("SPARK"), tavro_wstring("Spark_System"),
                                          tavro_wstring("SPARK_SYSTEM"), Tavro::SQLEngine::TABLE_OPEN_READ_ONLY);
            ASSERT_NE(nullptr, dynamic_cast<Tavro::Drune::DruneSysEnvTable*>(table.Get()));
            tavro_wstring name;
            table->GetCatalogName(name);
            // The system table keeps the synthetic catalog in all four combinations, also where an
            // ordinary table would be given the current catalog.
            EXPECT_EQ("SPARK", name.GetAsUTF8());
            table->GetTableName(name);
            EXPECT_EQ("spark_system", name.GetAsUTF8());
        }
    }
}

// How a query names a table's catalog on a server with catalogs.
TEST_F(CatalogOverridesTest, TablesOpenedForAStatement)
{
    UseServerCatalogs();
    // The same table exists in both catalogs, so the catalog name of the opened table is what
    // tells them apart.
    Client().columns = {{"cat", "db", "t", "x", ""}, {"other", "db", "t", "x", ""}};
    // Other is folded to the server's lower case, SPARK is replaced by the current catalog cat,
    // and spark with the conversion off stays synthetic in its upper-case spelling.
    struct Case
    {
        const char* catalog;
        bool convertForQuery;
        const char* opened;
    } cases[] = {{"Other", true, "other"}, {"SPARK", true, "cat"}, {"spark", false, "SPARK"}};
    // Without the conversion the table keeps the synthetic catalog, which
    // the cache resolves to the current one when it asks the server.
    for (const Case& c : cases)
    {
        Settings().m_isConvertSyntheticCatalogToCurrentCatalogForQuery = c.convertForQuery;
        DruneDataEngine& engine = Engine();
        m_executor = engine.Prepare(tavro_wstring("select 1"));
        auto table = engine.OpenTable(tavro_wstring(c.catalog), tavro_wstring("DB"), tavro_wstring("T"),
                                      Tavro::SQLEngine::TABLE_OPEN_READ_ONLY);
        ASSERT_FALSE(table.IsNull()) << c.catalog;
        tavro_wstring name;
        table->GetCatalogName(name);
        EXPECT_EQ(c.opened, name.GetAsUTF8());
        table->GetSchemaName(name);
        EXPECT_EQ("db", name.GetAsUTF8());
    }
}

// A table the server does not have, or cannot read, is no table; other
// errors reach the caller.
TEST_F(CatalogOverridesTest, MissingTablesAreNoTables)
{
    // Each call makes a new engine, but the columns already read belong to the connection and are
    // still known to the next engine.
    const auto open = [&](const char* in_catalog, const char* in_table) {
        return Engine().OpenTable(tavro_wstring(in_catalog), tavro_wstring("db"), tavro_wstring(in_table),
                                  Tavro::SQLEngine::TABLE_OPEN_READ_ONLY);
    };
    EXPECT_FALSE(open("SPARK", "orders").IsNull());
    EXPECT_TRUE(open("SPARK", "none").IsNull());
    // A catalog that is not the synthetic one cannot exist on this server, so the table is ruled
    // out without a request; the unchanged number of calls shows it.
    const size_t calls = Client().calls.size();
    EXPECT_TRUE(open("other", "orders").IsNull());
    EXPECT_EQ(calls, Client().calls.size());

    Settings().m_enableTempTable = true;
    EXPECT_TRUE(open("SPARK", "#tmp").IsNull());
    Settings().m_enableTempTable = false;

    // The connection kept the columns read above; forgotten, they are read
    // again.
    m_connection.GetColumnCache().Forget();
    // The failure is set after the cache is emptied. With the columns still cached, opening the
    // table would send no request and could not fail.
    Client().failing = {"GetTableSchema"};
    EXPECT_EQ("ServerRefused", RaisedKey([&] { open("SPARK", "orders"); }));
}

TEST_F(CatalogOverridesTest, ProceduresOnlyInTheCurrentCatalogWithoutSchema)
{
    // The catalog is accepted in either case, but the function name is compared as written: abs is
    // found and ABS is not. A schema or a foreign catalog rules the procedure out.
    struct Case
    {
        const char* catalog;
        const char* schema;
        const char* name;
        bool isFound;
    } cases[] = {{"SPARK", "", "abs", true},  {"spark", "", "lower", true}, {"SPARK", "db", "abs", false},
                 {"other", "", "abs", false}, {"SPARK", "", "ABS", false},  {"SPARK", "", "none", false}};
    for (const Case& c : cases)
    {
        auto procedure =
            Engine().OpenProcedure(tavro_wstring(c.catalog), tavro_wstring(c.schema), tavro_wstring(c.name));
        EXPECT_EQ(c.isFound, !procedure.IsNull()) << c.catalog << "." << c.schema << "." << c.name;
        if (procedure.IsNull())
        {
            continue;
        }
        std::vector<Tavro::SQLEngine::DSIExtParameterValue> values;
        // Execute must do nothing on the server. The count of contexts at the end of the test
        // confirms that no statement was run for any of the procedures.
        procedure->Execute(&values);
        EXPECT_EQ(nullptr, procedure->GetParameters());
        tavro_wstring name;
        procedure->GetProcedureName(name);
        EXPECT_EQ(c.name, name.GetAsUTF8());
    }
    EXPECT_EQ(0, m_script.m_contextsMade.load());
}

// DROP TABLE with the server's lower-case names, the schema defaulting to
// the current database.
TEST_F(CatalogOverridesTest, DropTableNamesTheServersTable)
{
    // Schema and table are folded to lower case and quoted one by one with backticks: MyDb and
    // Orders become `mydb`.`orders`.
    Engine().DropTable(tavro_wstring("SPARK"), tavro_wstring("MyDb"), tavro_wstring("Orders"),
                       Tavro::SQLEngine::TABLE_DROP_UNSPECIFIED);
    Engine().DropTable(tavro_wstring("SPARK"), tavro_wstring(""), tavro_wstring("T"),
                       Tavro::SQLEngine::TABLE_DROP_UNSPECIFIED);
    // Checked fatally, because the lines below index both statements.
    ASSERT_EQ(2u, m_script.m_rowCountTexts.size());
    EXPECT_NE(std::string::npos, m_script.m_rowCountTexts[0].find("`mydb`.`orders`")) << m_script.m_rowCountTexts[0];
    EXPECT_NE(std::string::npos, m_script.m_rowCountTexts[1].find("`default`.`t`")) << m_script.m_rowCountTexts[1];
}

TEST_F(CatalogOverridesTest, ColumnFactoryAndBehaviourProvider)
{
    // A server that has CHAR and VARCHAR, whose names the engine takes
    // from the type information.
    Settings().m_hiveVersionClass = 4;
    DruneDataEngine& engine = Engine();
    // The statement context is created before the provider, and the provider's column factory is
    // set up from the engine before it is asked for a column.
    engine.CreateContext();
    AutoPtr<Tavro::SQLEngine::DSIExtCustomBehaviorProvider> provider = engine.CreateCustomBehaviorProvider();
    provider->InitializeColumnFactory(&engine);
    provider->InitializeSupportedConversions();
    ASSERT_NE(nullptr, dynamic_cast<Tavro::Drune::DruneColumnFactory*>(provider->GetColumnFactory()));
    EXPECT_NE(nullptr, dynamic_cast<Tavro::Drune::DruneSupportedConversions*>(provider->GetSupportedConversions()));

    // The two types share a column factory and are told apart by the user data type, 1 for VARCHAR
    // and 0 for CHAR, while each keeps its own type name.
    struct Case
    {
        const char* typeName;
        uint16_t userDataType;
        const char* rectified;
    } cases[] = {{"VARCHAR", 1, "VARCHAR"}, {"CHAR", 0, "CHAR"}};
    for (const Case& c : cases)
    {
        AutoPtr<Tavro::DSI::DSIResultSetColumn> column;
        // An exception while the column is made ends the test with its text. Going on would read
        // the metadata of a column that was never set.
        ASSERT_EQ("", RaisedErrorText([&] {
                      column = provider->GetColumnFactory()->CreateColumn(
                          tavro_wstring("SPARK"), tavro_wstring("db"), tavro_wstring("t"), tavro_wstring("x"),
                          tavro_wstring(c.typeName), {tavro_wstring("10")}, Tavro::DSI::DSI_NULLABLE);
                  }));
        EXPECT_EQ(c.userDataType, column->GetMetadata()->GetUserDataType()) << c.typeName;
        EXPECT_EQ(c.rectified, column->GetMetadata()->GetTypeName().GetAsUTF8()) << c.typeName;
    }
}

} // namespace
