// The engine's default catalog sources through the catalog pipeline of its
// data engine, over the in-memory engine: SQLTables, SQLColumns, the list
// forms, SQLStatistics and SQLPrimaryKeys, their ODBC order and the open
// failures of listed tables.
#include "engine_catalog_testing.h"
#include "dsi_message_testing.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIException.h"
#include "DSI/IResults.h"
#include "SQLEngine/DSIExtCatalogSchemaListSources.h"
#include "SQLEngine/DSIExtParameterValue.h"
#include "SQLEngine/DSIExtProcedure.h"
#include "SQLEngine/DSIExtTablesMetadataSource.h"

#include <gtest/gtest.h>

#include <sqlext.h>

using FerrowTest::CatalogRow;
using Tavro::DSI::DSIMetadataTableID;
using Tavro::SQLEngine::DSIEXT_SORT_ASCENDING;
using Tavro::SQLEngine::DSIEXT_SORT_DESCENDING;
using Tavro::SQLEngine::DSIEXT_SORT_NONE;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;
using Tavro::Support::Variant;

namespace {

// A null Variant as a catalog argument sets no restriction, which is different from an empty
// string.
Variant Null()
{
    return Variant();
}

Variant Text(const wchar_t* in_text)
{
    return Variant(tavro_wstring(in_text));
}

// The arguments follow the order of SQLColumns: catalog, schema, table, column. Catalog and schema
// stay unrestricted, and "%" matches every column name.
std::vector<Variant> Columns(const wchar_t* in_table)
{
    return {Null(), Null(), Text(in_table), Text(L"%")};
}

// Adds two tables to those of the base fixture: "typed", with one column for each interesting
// type, and "empty", which has no columns at all.
class CatalogSourcesTest : public FerrowTest::EngineCatalogTest
{
protected:
    CatalogSourcesTest()
    {
        using FerrowTest::MemoryColumnType;
        FerrowTest::MemoryTableData typed{L"SPARK", L"default", L"typed", {L"d", L"w", L"i", L"dt", L"ts"}, {}};
        // The types belong to the column names above by position. Only "w" has a length, 10, and
        // only "i" refuses nulls.
        typed.m_columnTypes = {MemoryColumnType{SQL_DOUBLE},
                               MemoryColumnType{SQL_WCHAR, 10, Tavro::Support::ENC_UTF_16LE},
                               MemoryColumnType{SQL_INTEGER, 0, Tavro::Support::ENC_INVALID, Tavro::DSI::DSI_NO_NULLS},
                               MemoryColumnType{SQL_TYPE_DATE}, MemoryColumnType{SQL_TYPE_TIMESTAMP}};
        // Inserting at the front fixes the positions other tests use: "typed" is at 0, "people" at
        // 1 and "orders" at 2. Adding another table before them would shift those indexes.
        m_catalog->m_tables.insert(m_catalog->m_tables.begin(), typed);
        // Listed like the others but without a column, so SQLTables reports it while SQLColumns
        // has nothing to say about it.
        m_catalog->m_tables.push_back({L"SPARK", L"default", L"empty", {}, {}});
        m_statement.SetLog(&m_log);
    }

    // The tables a.s1.t1, a.s1.t2, b.s1.t3, a.s2.t4 in this order.
    void UseListTables()
    {
        m_catalog->m_tables.clear();
        // The last table's catalog "A" differs from "a" in case alone, which shows whether a list
        // merges the two.
        for (const auto& name : std::vector<std::vector<const wchar_t*>>{
                 {L"a", L"s1", L"t1"}, {L"a", L"s1", L"t2"}, {L"b", L"s1", L"t3"}, {L"a", L"s2", L"t4"}, {L"A", L"s1", L"t5"}})
        {
            m_catalog->m_tables.push_back({name[0], name[1], name[2], {L"c"}, {}});
        }
    }

    FerrowTest::CollectingLogger m_log;
};

// The catalog holds "typed" first and "orders" after "people", so the alphabetical order of the
// rows is the work of the pipeline and not of the stored order.
TEST_F(CatalogSourcesTest, ColumnsDescribeEachTypeTableByTable)
{
    const std::vector<CatalogRow> rows = Call(Tavro::DSI::DSI_COLUMNS_METADATA, Columns(L"%"));
    // Sorted by catalog, schema, table and position; the empty table gives
    // no row, positions restart per table.
    EXPECT_EQ("orders|orders|orders|people|people|typed|typed|typed|typed|typed", Column(rows, "TABLE_NAME"));
    EXPECT_EQ("1|2|3|1|2|1|2|3|4|5", Column(rows, "ORDINAL_POSITION"));
    // Three rows of "orders" and two of "people" come first, so the columns of "typed" start at
    // row 5.
    const CatalogRow& d = rows[5];
    EXPECT_EQ("d", d.at("COLUMN_NAME"));
    EXPECT_EQ("8", d.at("DATA_TYPE"));
    // A DOUBLE is measured in bits: 53 goes with the radix 2 of the next check, and there is no
    // count of decimal digits.
    EXPECT_EQ("53", d.at("COLUMN_SIZE"));
    EXPECT_EQ("2", d.at("NUM_PREC_RADIX"));
    EXPECT_EQ("NULL", d.at("DECIMAL_DIGITS"));
    EXPECT_EQ("NULL", d.at("CHAR_OCTET_LENGTH"));
    const CatalogRow& w = rows[6];
    EXPECT_EQ("-8", w.at("DATA_TYPE"));
    EXPECT_EQ("10", w.at("COLUMN_SIZE"));
    // Ten characters at two bytes for each UTF-16 code unit make 20.
    EXPECT_EQ("20", w.at("BUFFER_LENGTH"));
    // This count is twice the buffer length: 40 is ten characters at four bytes, the size of a
    // UTF-16 surrogate pair.
    EXPECT_EQ("40", w.at("CHAR_OCTET_LENGTH"));
    EXPECT_EQ("NULL", w.at("NUM_PREC_RADIX"));
    EXPECT_EQ("YES", w.at("IS_NULLABLE"));
    // An integer is measured in decimal digits, 10 with radix 10, and its scale is 0 and not null.
    // The column was declared DSI_NO_NULLS, hence the 0 and "NO" below.
    const CatalogRow& i = rows[7];
    EXPECT_EQ("0", i.at("DECIMAL_DIGITS"));
    EXPECT_EQ("10", i.at("NUM_PREC_RADIX"));
    EXPECT_EQ("0", i.at("NULLABLE"));
    EXPECT_EQ("NO", i.at("IS_NULLABLE"));
    // ODBC describes a date twice: by its concise code 91, and by the general datetime code 9
    // together with a subcode, 1 for a date. The timestamp in the next row has 93 and subcode 3.
    const CatalogRow& dt = rows[8];
    EXPECT_EQ("91", dt.at("DATA_TYPE"));
    EXPECT_EQ("NULL", dt.at("DECIMAL_DIGITS"));
    EXPECT_EQ("9", dt.at("SQL_DATA_TYPE"));
    EXPECT_EQ("1", dt.at("SQL_DATETIME_SUB"));
    const CatalogRow& ts = rows[9];
    EXPECT_EQ("93", ts.at("DATA_TYPE"));
    EXPECT_EQ("3", ts.at("SQL_DATETIME_SUB"));
    // Only the presence of a fractional-second precision is required here, not a particular
    // number.
    EXPECT_NE("NULL", ts.at("DECIMAL_DIGITS"));
    EXPECT_EQ("NULL", ts.at("REMARKS"));
}

TEST_F(CatalogSourcesTest, WideColumnsCountTheirOwnCodeUnitsAndOdbc2ReportsOldDateCodes)
{
    // Changes column "w" of "typed". At four bytes for each code unit, ten characters need 40
    // bytes, so buffer and octet length are now equal.
    m_catalog->m_tables[0].m_columnTypes[1].m_encoding = Tavro::Support::ENC_UTF_32LE;
    const std::vector<CatalogRow> wide = Call(Tavro::DSI::DSI_COLUMNS_METADATA, Columns(L"typed"));
    ASSERT_EQ(5u, wide.size());
    EXPECT_EQ("40", wide[1].at("BUFFER_LENGTH"));
    EXPECT_EQ("40", wide[1].at("CHAR_OCTET_LENGTH"));

    // The same catalog is read again under the older version: the date's 91 becomes 9 and the
    // timestamp's 93 becomes 11, while the other codes stay as they were.
    m_setup.m_environment.SetOdbcVersion(SQL_OV_ODBC2);
    const std::vector<CatalogRow> rows = Call(Tavro::DSI::DSI_COLUMNS_METADATA, Columns(L"typed"));
    ASSERT_EQ(5u, rows.size());
    EXPECT_EQ("8|-8|4|9|11", Column(rows, "DATA_TYPE"));
}

// The table is still listed, but opening it fails. Its rows are missing from the result, and those
// of the tables around it are complete.
TEST_F(CatalogSourcesTest, ATableThatIsNotFoundIsSkippedWithOneLogLine)
{
    m_catalog->m_openFailures[L"people"] = Tavro::Support::DIAG_TABLE_OR_VIEW_NOT_FOUND;
    const std::vector<CatalogRow> rows = Call(Tavro::DSI::DSI_COLUMNS_METADATA, Columns(L"%"));
    EXPECT_EQ("orders|orders|orders|typed|typed|typed|typed|typed", Column(rows, "TABLE_NAME"));
    const std::vector<std::string> errors = m_log.Lines("Error");
    ASSERT_EQ(2u, errors.size()) << "the exception, then the line";
    // The logged line names the failed call with its arguments, so the skipped table can be found
    // from the log alone.
    EXPECT_NE(std::string::npos, errors[1].find("OpenTable(\"SPARK\", \"default\", \"people\", TABLE_OPEN_READ_ONLY)"));
}

// A lost connection, a cancel, a time-out or memory exhaustion while a
// listed table opens fails the call instead of shortening its result.
TEST_F(CatalogSourcesTest, FailuresTheApplicationMustSeeEndTheCall)
{
    for (const Tavro::Support::DiagState state :
         {Tavro::Support::DIAG_COMM_LINK_FAILURE, Tavro::Support::DIAG_OPER_CANCELED, Tavro::Support::DIAG_TIMEOUT_EXPIRED,
          Tavro::Support::DIAG_CONN_TIMEOUT_EXPIRED, Tavro::Support::DIAG_MEM_ALLOC_ERR})
    {
        // The assignment replaces the state of the round before, so each round has exactly one
        // failing table.
        m_catalog->m_openFailures[L"people"] = state;
        const auto raised = FerrowTest::Raised([&] { Call(Tavro::DSI::DSI_COLUMNS_METADATA, Columns(L"%")); });
        // An assertion and not an expectation, because the next line reads the exception and needs
        // one to be there.
        ASSERT_TRUE(raised.has_value()) << state;
        EXPECT_EQ(state, raised->GetStateKey());
    }
}

// Finding the first row means passing 200000 tables that give none. That has to be a loop: a
// recursive call for each skipped table would use up the stack.
TEST_F(CatalogSourcesTest, ThousandsOfTablesWithoutColumnsDoNotDeepenTheStack)
{
    m_catalog->m_tables.clear();
    for (int table = 0; table < 200000; ++table)
    {
        m_catalog->m_tables.push_back({L"SPARK", L"default", L"t" + std::to_wstring(table), {}, {}});
    }
    // Added after all the empty tables, so that the one row can be reached only by going past
    // them.
    m_catalog->m_tables.push_back({L"SPARK", L"default", L"last", {L"c"}, {}});
    const std::vector<CatalogRow> rows = Call(Tavro::DSI::DSI_COLUMNS_METADATA, Columns(L"%"));
    EXPECT_EQ("last", Column(rows, "TABLE_NAME"));
}

// Tables are not opened for their columns here, so "empty" appears too. All four have the same
// type, which leaves the name to decide the order.
TEST_F(CatalogSourcesTest, TablesComeFromTheHelperInOdbcOrder)
{
    const std::vector<CatalogRow> rows = Call(Tavro::DSI::DSI_TABLE_METADATA, {Null(), Null(), Text(L"%"), Null()});
    EXPECT_EQ("empty|orders|people|typed", Column(rows, "TABLE_NAME"));
    EXPECT_EQ("TABLE|TABLE|TABLE|TABLE", Column(rows, "TABLE_TYPE"));
    EXPECT_EQ("NULL|NULL|NULL|NULL", Column(rows, "REMARKS"));
}

// Five tables share three catalogs and two schemas. Values are told apart by case, so "A" and "a"
// are both reported.
TEST_F(CatalogSourcesTest, ListSourcesReportEachValueOnce)
{
    UseListTables();
    // "%" for the catalog with empty schema and table names is the ODBC form that asks for the
    // list of catalogs.
    EXPECT_EQ("A|a|b", Column(Call(Tavro::DSI::DSI_CATALOG_METADATA, {Text(L"%"), Text(L""), Text(L""), Null()}),
                              "TABLE_CAT"));
    EXPECT_EQ("s1|s2", Column(Call(Tavro::DSI::DSI_SCHEMA_METADATA, {Null(), Text(L"%"), Text(L""), Null()}),
                              "TABLE_SCHEM"));
}

// Reads the sources without the pipeline around them, so rows come in the order of their first
// appearance and are not sorted.
TEST_F(CatalogSourcesTest, ListSourcesDirectly)
{
    UseListTables();
    auto engine = Engine();
    // The given name columns of every row, joined by ".".
    const auto read = [this](Tavro::DSI::DSIMetadataSource& io_source,
                             std::vector<Tavro::DSI::DSIOutputMetadataColumnTag> in_tags) {
        std::vector<std::string> values;
        while (io_source.Move(Tavro::DSI::DSI_DIR_NEXT, 0))
        {
            std::string value;
            for (const auto tag : in_tags)
            {
                // The dot is written only when something precedes it: "a" and "s1" give "a.s1",
                // while an empty first part would leave no leading dot.
                value += (value.empty() ? "" : ".") + SourceText(io_source, tag);
            }
            values.push_back(value);
        }
        return values;
    };
    Tavro::DSI::DSIMetadataRestrictions none;
    Tavro::SQLEngine::DSIExtCatalogSchemasOnlyMetadataSource pairs(none, engine->GetMetadataHelper());
    // The pair a.s1 occurs twice among the tables and is reported once. "A.s1" counts as another
    // pair.
    EXPECT_EQ((std::vector<std::string>{"a.s1", "b.s1", "a.s2", "A.s1"}),
              read(pairs, {Tavro::DSI::DSI_CATALOG_NAME_COLUMN_TAG, Tavro::DSI::DSI_SCHEMA_NAME_COLUMN_TAG}));
    // The restriction is compared without case: "B" lets through the one table of catalog "b",
    // whose schema is s1. Removing duplicates, in contrast, does respect case.
    Tavro::DSI::DSIMetadataRestrictions inB{{Tavro::DSI::DSI_CATALOG_NAME_COLUMN_TAG, tavro_wstring(L"B")}};
    Tavro::SQLEngine::DSIExtSchemasOnlyMetadataSource schemas(inB, engine->GetMetadataHelper());
    EXPECT_EQ((std::vector<std::string>{"s1"}), read(schemas, {Tavro::DSI::DSI_SCHEMA_NAME_COLUMN_TAG}));
    Tavro::SQLEngine::DSIExtCatalogsOnlyMetadataSource catalogs(none, engine->GetMetadataHelper());
    // The source is put on a row first, so that the failure below is due to the column asked for
    // and not to a missing position.
    ASSERT_TRUE(catalogs.Move(Tavro::DSI::DSI_DIR_NEXT, 0));
    EXPECT_TRUE(FerrowTest::RaisesA<Tavro::DSI::BadColumnException>(
        [&] { SourceText(catalogs, Tavro::DSI::DSI_SCHEMA_NAME_COLUMN_TAG); }));
    // These sources can only be read forwards.
    EXPECT_TRUE(FerrowTest::RaisesA<Tavro::DSI::DSIException>([&] { catalogs.Move(Tavro::DSI::DSI_DIR_PRIOR, 0); }));
}

// Restrictions are given by column tag and are applied by the source itself, before the pipeline
// sees a row.
TEST_F(CatalogSourcesTest, RestrictionsAndPushedFiltersOfTheTablesSource)
{
    auto engine = Engine();
    // Compared without case; an empty (not null) schema passes only empty
    // schemas.
    Tavro::DSI::DSIMetadataRestrictions upper{{Tavro::DSI::DSI_TABLE_NAME_COLUMN_TAG, tavro_wstring(L"PEOPLE")}};
    Tavro::SQLEngine::DSIExtTablesMetadataSource tables(upper, engine->GetMetadataHelper(), engine.get());
    ASSERT_TRUE(tables.Move(Tavro::DSI::DSI_DIR_NEXT, 0));
    EXPECT_EQ("people", SourceText(tables, Tavro::DSI::DSI_TABLE_NAME_COLUMN_TAG));
    EXPECT_FALSE(tables.Move(Tavro::DSI::DSI_DIR_NEXT, 0));

    Tavro::DSI::DSIMetadataRestrictions empty{{Tavro::DSI::DSI_SCHEMA_NAME_COLUMN_TAG, tavro_wstring(L"")}};
    Tavro::SQLEngine::DSIExtTablesMetadataSource none(empty, engine->GetMetadataHelper(), engine.get());
    EXPECT_FALSE(none.Move(Tavro::DSI::DSI_DIR_NEXT, 0));
    // A row of the tables source describes a whole table, so asking it for a column name is
    // refused.
    EXPECT_TRUE(FerrowTest::RaisesA<Tavro::DSI::BadColumnException>(
        [&] { SourceText(tables, Tavro::DSI::DSI_COLUMN_NAME_COLUMN_TAG); }));
    // The engine is required, and a null one is refused as soon as the source is constructed.
    EXPECT_TRUE(FerrowTest::RaisesA<Tavro::SQLEngine::SEInvalidArgumentException>([&] {
        Tavro::SQLEngine::DSIExtTablesMetadataSource(empty, engine->GetMetadataHelper(), nullptr);
    }));
}

// Gives "people" an ordinary index over two columns and two unique key indexes, so that filtering,
// sorting and the choice of the primary key can be told apart.
class IndexedTableTest : public CatalogSourcesTest
{
protected:
    IndexedTableTest()
    {
        FerrowTest::MemoryTableData& people = m_catalog->m_tables[1];
        // Guards the fixed index 1: if the order of the tables changes, this reports it before the
        // statistics tests fail for a less obvious reason.
        EXPECT_EQ(L"people", people.m_name);
        // Columns are given by their position from 0, so 1 is "name" and 0 is "id". "by_name"
        // therefore covers name and then id, and it stands first although its rows have to sort
        // last.
        people.m_indexes = {{L"by_name", {{1, DSIEXT_SORT_DESCENDING}, {0, DSIEXT_SORT_NONE}}, false, false},
                            {L"pk", {{0, DSIEXT_SORT_ASCENDING}}, true, true},
                            {L"pk2", {{1, DSIEXT_SORT_ASCENDING}}, true, true}};
    }

    std::vector<CatalogRow> Statistics(uint16_t in_unique)
    {
        // The last two arguments are made uint16_t explicitly, since a plain literal would be an
        // int and give the Variant another type.
        return Call(Tavro::DSI::DSI_STATISTICS_METADATA,
                    {Text(L"SPARK"), Text(L"default"), Text(L"people"), Variant(in_unique), Variant(uint16_t(0))});
    }
};

// Five rows are one for the table's statistics, two for the columns of "by_name" and one each for
// "pk" and "pk2".
TEST_F(IndexedTableTest, StatisticsListTheCountThenEveryIndexColumn)
{
    const std::vector<CatalogRow> rows = Statistics(SQL_INDEX_ALL);
    ASSERT_EQ(5u, rows.size());
    // The statistics row (TYPE 0) sorts first.
    EXPECT_EQ("0|3|3|3|3", Column(rows, "TYPE"));
    EXPECT_EQ("2", rows[0].at("CARDINALITY"));
    EXPECT_EQ("NULL", rows[0].at("INDEX_NAME"));
    EXPECT_EQ("NULL", rows[0].at("ASC_OR_DESC"));
    // Sorted by NON_UNIQUE, then type, qualifier, name and position.
    EXPECT_EQ("NULL|0|0|1|1", Column(rows, "NON_UNIQUE"));
    EXPECT_EQ("NULL|pk|pk2|by_name|by_name", Column(rows, "INDEX_NAME"));
    EXPECT_EQ("NULL|id|name|name|id", Column(rows, "COLUMN_NAME"));
    // DSIEXT_SORT_NONE becomes null and not a letter. The second column of "by_name" shows it next
    // to the D of the first.
    EXPECT_EQ("NULL|A|A|D|NULL", Column(rows, "ASC_OR_DESC"));
    // Positions count from 1 and start again with each index.
    EXPECT_EQ("NULL|1|1|1|2", Column(rows, "ORDINAL_POSITION"));

    // Without a known row count the statistics row disappears, and SQL_INDEX_UNIQUE leaves
    // "by_name" out, so just the two key indexes remain.
    m_catalog->m_tables[1].m_isRowCountKnown = false;
    const std::vector<CatalogRow> unique = Statistics(SQL_INDEX_UNIQUE);
    EXPECT_EQ("pk|pk2", Column(unique, "INDEX_NAME"));
}

// The letter is written in the holder's own encoding: one code unit of the
// narrow or wide text, not a 32-bit unit padded with NUL characters.
TEST_F(IndexedTableTest, AscOrDescInEachEncodingOfTheHolder)
{
    for (const auto& encodings : {std::make_pair(Tavro::Support::ENC_UTF_16LE, Tavro::Support::ENC_UTF_8),
                                  std::make_pair(Tavro::Support::ENC_UTF_32LE, Tavro::Support::ENC_UTF_16LE)})
    {
        m_setup.m_connection.SetCharacterEncodings(encodings.first, encodings.second);
        // The engine is made again after the encodings are set, so that the result below is built
        // under them.
        m_engine = Engine();
        // The result is read directly and not through Call, because the test needs the raw bytes
        // and length of the cell and not its text.
        AutoPtr<Tavro::DSI::IResult> result = m_engine->MakeNewMetadataResult(
            Tavro::DSI::DSI_STATISTICS_METADATA,
            {Text(L"SPARK"), Text(L"default"), Text(L"people"), Variant(uint16_t(SQL_INDEX_UNIQUE)), Variant(uint16_t(0))},
            tavro_wstring(L"\\"), tavro_wstring(L"\""), false);
        Tavro::DSI::IColumns* columns = result->GetSelectColumns();
        ASSERT_TRUE(result->Move(Tavro::DSI::DSI_DIR_NEXT, 0));
        ASSERT_TRUE(result->Move(Tavro::DSI::DSI_DIR_NEXT, 0)) << "past the statistics row";
        // Columns are counted from 0 here, so ASC_OR_DESC, the tenth column of SQLStatistics, has
        // index 9.
        const uint16_t ascOrDesc = 9;
        // The cell takes its type from the column's own metadata, and so its encoding too.
        AutoPtr<Tavro::Support::SqlData> cell =
            m_setup.m_connection.GetSqlDataFactory()->CreateNewSqlData(columns->GetColumn(ascOrDesc)->GetMetadata());
        result->RetrieveData(ascOrDesc, cell.Get(), 0, -1);
        const uint32_t unit = Tavro::Support::EncodingInfo::GetNumBytesInCodeUnit(cell->GetMetadata()->GetEncoding());
        // The letter takes exactly one unit: 1 byte in UTF-8, 2 in UTF-16 and 4 in UTF-32.
        ASSERT_EQ(unit, cell->GetLength());
        // With these little-endian or single-byte encodings, the first byte holds the letter
        // whatever the size of the unit.
        EXPECT_EQ('A', static_cast<const unsigned char*>(cell->GetBuffer())[0]);
    }
}

// "pk2" is marked as a key as well, but a table has one primary key, so the first such index is
// used and the other is passed over.
TEST_F(IndexedTableTest, PrimaryKeysOfTheFirstKeyIndex)
{
    const std::vector<CatalogRow> rows =
        Call(Tavro::DSI::DSI_PRIMARY_KEYS_METADATA, {Text(L"SPARK"), Text(L"default"), Text(L"people")});
    EXPECT_EQ("id", Column(rows, "COLUMN_NAME"));
    EXPECT_EQ("pk", Column(rows, "PK_NAME"));
    EXPECT_EQ("1", Column(rows, "KEY_SEQ"));
    // A table that does not exist gives an empty result and not an error, just like the existing
    // "orders" without an index on the next line.
    EXPECT_TRUE(Call(Tavro::DSI::DSI_PRIMARY_KEYS_METADATA, {Text(L"SPARK"), Text(L"default"), Text(L"nothere")}).empty());
    EXPECT_TRUE(Call(Tavro::DSI::DSI_PRIMARY_KEYS_METADATA, {Text(L"SPARK"), Text(L"default"), Text(L"orders")}).empty());
}

// Primary keys and statistics name one table, which can be opened directly. SQLColumns has to list
// the tables that match a pattern, and without the helper it is refused.
TEST_F(IndexedTableTest, WithoutAMetadataHelperOnlyTheTableSourcesAnswer)
{
    m_catalog->m_hasMetadataHelper = false;
    EXPECT_EQ(3u, Call(Tavro::DSI::DSI_TABLE_TYPE_METADATA, {Text(L""), Text(L""), Text(L""), Text(L"%")}).size());
    EXPECT_EQ(1u, Call(Tavro::DSI::DSI_PRIMARY_KEYS_METADATA, {Text(L"SPARK"), Text(L"default"), Text(L"people")}).size());
    EXPECT_EQ(5u, Statistics(SQL_INDEX_ALL).size());
    const auto raised = FerrowTest::Raised([&] { Call(Tavro::DSI::DSI_COLUMNS_METADATA, Columns(L"%")); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ("FuncNotSupported", raised->GetMessageKeyOrText().GetAsUTF8());
    EXPECT_EQ(Tavro::Support::DIAG_OPTL_FEAT_NOT_IMPLD, raised->GetStateKey());
}

} // namespace

namespace {

// Three procedures cover the cases: "sum_up" has its return value first, "log_it" has it second,
// and "broken" is listed but cannot be opened.
class ProceduresTest : public CatalogSourcesTest
{
protected:
    ProceduresTest()
    {
        m_catalog->m_procedures = {
            {L"SPARK", L"default", L"sum_up", {{L"result", SQL_INTEGER, Tavro::DSI::DSI_PARAM_RETURN_VALUE},
                                              {L"a", SQL_INTEGER, Tavro::DSI::DSI_PARAM_INPUT}}},
            {L"SPARK", L"default", L"broken", {}},
            {L"SPARK", L"default", L"log_it", {{L"text", SQL_VARCHAR, Tavro::DSI::DSI_PARAM_INPUT},
                                              {L"code", SQL_INTEGER, Tavro::DSI::DSI_PARAM_RETURN_VALUE}}}};
        // A general error is not one of the states that end the call, so this procedure is
        // skipped.
        m_catalog->m_openFailures[L"broken"] = Tavro::Support::DIAG_GENERAL_ERROR;
        // Procedure support is switched on by this connection property. One test sets it to "N" to
        // see the refusal.
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_PROCEDURES,
                                         Tavro::Support::AttributeData::MakeNewWStringAttributeData(tavro_wstring(L"Y")));
        m_setup.m_connection.SetProperty(
            Tavro::DSI::DSI_CONN_PROCEDURE_TERM,
            Tavro::Support::AttributeData::MakeNewWStringAttributeData(tavro_wstring(L"procedure")));
    }

    std::vector<CatalogRow> Procedures() { return Call(Tavro::DSI::DSI_PROCEDURES_METADATA, {Null(), Null(), Text(L"%")}); }
};

TEST_F(ProceduresTest, ProceduresThatOpenWithTheirKind)
{
    const std::vector<CatalogRow> rows = Procedures();
    // "broken" fails to open and is skipped with one log line; the first
    // parameter alone tells a function.
    EXPECT_EQ("log_it|sum_up", Column(rows, "PROCEDURE_NAME"));
    // 1 is ODBC's code for a procedure and 2 the one for a function. "log_it" does have a return
    // value, but not as its first parameter, so it counts as a procedure.
    EXPECT_EQ("1|2", Column(rows, "PROCEDURE_TYPE"));
    // -1 is reported for both, although the number of input parameters could be counted from the
    // lists above.
    EXPECT_EQ("-1|-1", Column(rows, "NUM_INPUT_PARAMS"));
    EXPECT_EQ("-1|-1", Column(rows, "NUM_RESULT_SETS"));
    ASSERT_EQ(2u, m_log.Lines("Error").size());
    EXPECT_NE(std::string::npos, m_log.Lines("Error")[1].find("OpenProcedure(\"SPARK\", \"default\", \"broken\")"));
}

// The failing procedure is the same as before. Only the state decides whether it is skipped or the
// error reaches the caller.
TEST_F(ProceduresTest, ACancelWhileAProcedureOpensEndsTheCall)
{
    m_catalog->m_openFailures[L"broken"] = Tavro::Support::DIAG_OPER_CANCELED;
    const auto raised = FerrowTest::Raised([&] { Procedures(); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(Tavro::Support::DIAG_OPER_CANCELED, raised->GetStateKey());
}

TEST_F(ProceduresTest, WithoutProcedureSupportTheFunctionIsNotSupported)
{
    m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_PROCEDURES,
                                     Tavro::Support::AttributeData::MakeNewWStringAttributeData(tavro_wstring(L"N")));
    const auto raised = FerrowTest::Raised([&] { Procedures(); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ("FuncNotSupported", raised->GetMessageKeyOrText().GetAsUTF8());
}

// A procedure whose driver has no results reports one unknown row count,
// the same list every time; an empty name is refused.
TEST_F(ProceduresTest, TheFallbackResultsOfAProcedure)
{
    auto engine = Engine();
    Tavro::Support::SharedPtr<Tavro::SQLEngine::DSIExtProcedure> procedure =
        engine->OpenProcedure(tavro_wstring(L"SPARK"), tavro_wstring(L"default"), tavro_wstring(L"sum_up"));
    ASSERT_FALSE(procedure.IsNull());
    Tavro::DSI::IResults* results = procedure->GetResults();
    ASSERT_NE(nullptr, results);
    // The same object is expected again, so a caller may keep the pointer between calls.
    EXPECT_EQ(results, procedure->GetResults());
    EXPECT_EQ(1u, results->GetResultsCount());
    uint64_t count = 0;
    // False means that the number of rows is not known.
    EXPECT_FALSE(results->GetCurrentResult()->GetRowCount(count));
    procedure->Close();
    // Closing the procedure does not take away the results that were already handed out.
    EXPECT_NE(nullptr, results->GetCurrentResult());
    EXPECT_TRUE(FerrowTest::RaisesA<Tavro::SQLEngine::SELogicErrorException>([&] {
        // The catalog now really holds a procedure with an empty name, so the exception is a
        // refusal of the name and not a failed search.
        m_catalog->m_procedures[0].m_name = L"";
        engine->OpenProcedure(tavro_wstring(L"SPARK"), tavro_wstring(L"default"), tavro_wstring(L""));
    }));
}

} // namespace

namespace {

// Parameters first (the return value at position 0), then the columns of
// each result set from 1; a procedure with only a row count adds nothing.
TEST_F(ProceduresTest, ProcedureColumnsListParametersThenResultColumns)
{
    // log_it returns the rows of "people" and of "orders".
    m_catalog->m_procedures[2].m_resultTables = {1, 2};
    // Nine rows are expected: two parameters, two columns of "people" and three of "orders" for
    // "log_it", then two parameters for "sum_up". The procedure that cannot be opened adds none.
    const std::vector<CatalogRow> rows =
        Call(Tavro::DSI::DSI_PROCEDURE_COLUMNS_METADATA, {Null(), Null(), Text(L"%"), Text(L"%")});
    EXPECT_EQ("log_it|log_it|log_it|log_it|log_it|log_it|log_it|sum_up|sum_up", Column(rows, "PROCEDURE_NAME"));
    // Sorted by procedure, then parameters before result columns, then
    // position: the columns of the two result sets interleave.
    EXPECT_EQ("text|code|id|id|name|person_id|item|result|a", Column(rows, "COLUMN_NAME"));
    // A return value has position 0 only when it comes first, as in "sum_up". In "log_it" it is
    // the second parameter and is counted as 2.
    EXPECT_EQ("1|2|1|1|2|2|3|0|1", Column(rows, "ORDINAL_POSITION"));
    // In ODBC's codes 1 is an input parameter, 5 a return value and 3 a column of a result set.
    EXPECT_EQ("1|5|3|3|3|3|3|5|1", Column(rows, "COLUMN_TYPE"));
    const CatalogRow& result = rows[7];
    EXPECT_EQ("0", result.at("NULLABLE"));
    EXPECT_EQ("NO", result.at("IS_NULLABLE"));
    // Null here, although SQLColumns reports radix 10 for an integer column.
    EXPECT_EQ("NULL", result.at("NUM_PREC_RADIX"));
    EXPECT_EQ("NULL", result.at("DECIMAL_DIGITS"));
    EXPECT_EQ("INTEGER", result.at("TYPE_NAME"));
    // Row 2 is the first "id" among the result columns. The tables of the base fixture have no
    // types of their own, and their columns come out as WVARCHAR.
    EXPECT_EQ("WVARCHAR", rows[2].at("TYPE_NAME"));
}

} // namespace

namespace {

TEST_F(ProceduresTest, ArgumentValuesAreReadUnderTheirFixedForm)
{
    // Builds a value of the given type without data, checks what holds for every type and returns
    // the form under which the value is to be read.
    const auto valueOf = [&](int16_t in_sqlType) {
        AutoPtr<Tavro::Support::SqlTypeMetadata> type =
            m_setup.m_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(in_sqlType);
        Tavro::SQLEngine::DSIExtParameterValue value(type.Get(), nullptr, true);
        EXPECT_TRUE(value.IsDefault());
        EXPECT_EQ(0, value.GetDataRequest().GetOffset());
        EXPECT_EQ(-1, value.GetDataRequest().GetMaxSize());
        // The data keeps the exact SQL type that was asked for. Only the value type is reduced to
        // a few forms: SQL_WLONGVARCHAR is read as WCHAR, and SQL_DECIMAL as NUMERIC.
        EXPECT_EQ(in_sqlType, value.GetDataRequest().GetSqlData()->GetMetadata()->GetSqlType());
        return value.GetValueType();
    };
    EXPECT_EQ(Tavro::Support::TDW_SQL_WCHAR, valueOf(SQL_WLONGVARCHAR));
    EXPECT_EQ(Tavro::Support::TDW_SQL_CHAR, valueOf(SQL_VARCHAR));
    EXPECT_EQ(Tavro::Support::TDW_SQL_NUMERIC, valueOf(SQL_DECIMAL));
    EXPECT_EQ(Tavro::Support::TDW_SQL_DOUBLE, valueOf(SQL_FLOAT));
    EXPECT_EQ(Tavro::Support::TDW_SQL_SINTEGER, valueOf(SQL_INTEGER));

    AutoPtr<Tavro::Support::SqlTypeMetadata> text =
        m_setup.m_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(SQL_VARBINARY);
    // Without the third argument the value is not marked as a default, unlike the ones made in the
    // lambda.
    Tavro::SQLEngine::DSIExtNamedInputParameterValue named(tavro_wstring(L"blob"), text.Get(), nullptr);
    EXPECT_FALSE(named.IsDefault());
    EXPECT_EQ("blob", named.GetName().GetAsUTF8());
    EXPECT_EQ(Tavro::Support::TDW_SQL_BINARY, named.GetValueType());
}

} // namespace
