// The filters made from catalog-function arguments, and what each passes.
#include "DSI/DSIMetadataFilterFactory.h"

#include "DSI/DSIMetadataFilter.h"
#include "DSI/IDMetadataFilter.h"
#include "DSI/IsNullOrEmptyMetadataFilter.h"
#include "DSI/OAMetadataFilter.h"
#include "DSI/PVMetadataFilter.h"
#include "DSI/SmallIntMetadataFilter.h"
#include "DSI/VLMetadataFilter.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include "ExceptionTesting.h"
#include "FakeLogger.h"
#include "catalog_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

using namespace Tavro::DSI;
using FerrowTest::Number;
using FerrowTest::RaisedKey;
using FerrowTest::Text;
using Tavro::Support::AutoPtr;
using Tavro::Support::AutoVector;
using Tavro::Support::tavro_wstring;
using Tavro::Support::Variant;

namespace {

// Checks which filter classes and columns the factory picks, and which rows those filters let
// through. Populate turns catalog-function arguments into filters; Passes and PassesNumber write a
// cell into a filter's own data holder and then ask the filter about it. m_setup supplies the
// connection and environment that steer the factory, so a test changes those before it calls
// Populate. The fixture keeps one list at a time: the next Populate, also when reached through
// TableTypes, replaces it, and references into the earlier list must not be used after that.
class MetadataFiltersTest : public ::testing::Test
{
protected:
    // The filters of the call, owned by the fixture.
    const AutoVector<DSIMetadataFilter>& Populate(DSIMetadataTableID in_tableId, const std::vector<Variant>& in_arguments,
                                                  bool in_isMetadataId = false, const char* in_quote = "\"")
    {
        // The factory fills a vector of raw pointers, which have no owner until the loop below
        // hands them to m_filters.
        std::vector<DSIMetadataFilter*> made;
        DSIMetadataFilterFactory::PopulateDSIMetadataFilterList(in_arguments, in_tableId, tavro_wstring(L"\\"),
                                                                tavro_wstring(in_quote), in_isMetadataId, true, made,
                                                                &m_setup.m_connection);
        // Comes after the factory call, so when the factory raises an error the filters of the
        // previous call stay in place.
        m_filters.DeleteClear();
        for (DSIMetadataFilter* filter : made)
        {
            m_filters.TakeOwnership(filter);
        }
        return m_filters;
    }

    // Whether the filter passes a row whose column holds the text.
    static bool Passes(const DSIMetadataFilter& in_filter, const tavro_wstring& in_cell)
    {
        // The filter reads its cell from this holder, so the store has to come before Filter(). A
        // default-constructed tavro_wstring stands for a NULL cell, L"" for an empty one.
        FerrowTest::StoreText(*in_filter.GetSqlData(), in_cell);
        return in_filter.Filter();
    }

    static bool PassesNumber(const DSIMetadataFilter& in_filter, int16_t in_cell, bool in_isNull = false)
    {
        // With in_isNull set the number is still handed over, which lets a test show that the NULL
        // state decides and not a matching value.
        FerrowTest::StoreSmallInt(*in_filter.GetSqlData(), in_cell, in_isNull);
        return in_filter.Filter();
    }

    // The one filter of a list-building call on SQLTables' table types.
    const DSIMetadataFilter& TableTypes(const Variant& in_types, const char* in_quote = "\"")
    {
        // A null argument still yields a filter, so the table types keep index 3 whatever the
        // three arguments before them are.
        const AutoVector<DSIMetadataFilter>& filters =
            Populate(DSI_TABLE_METADATA, {Variant(), Variant(), Variant(), in_types}, false, in_quote);
        return *filters[3];
    }

    FerrowTest::CatalogSetup m_setup;
    AutoVector<DSIMetadataFilter> m_filters;
};

// The class and column of every filter a catalog function's arguments make.
struct ListCase
{
    // m_arguments follows the parameter order of the catalog function, while m_expected follows
    // the order of the filters made. The two can differ in length and order, as they do for the
    // special columns.
    DSIMetadataTableID m_tableId;
    std::vector<Variant> m_arguments;
    bool m_isMetadataId;
    std::vector<std::pair<const std::type_info*, DSIOutputMetadataColumnTag>> m_expected;
};

// The table pins down how the class depends on the function, the argument and the metadata-ID
// flag. Names that would get a PV or OA filter get an ID filter when the flag is set, and an empty
// catalog gets NE either way. A catalog name is a PV filter for DSI_TABLE_METADATA but an OA
// filter for the other functions listed.
TEST_F(MetadataFiltersTest, EachCatalogFunctionMakesItsFilters)
{
    // Pointers are kept because std::type_info cannot be copied into the table.
    const std::type_info* OA = &typeid(OAMetadataFilter);
    const std::type_info* PV = &typeid(PVMetadataFilter);
    const std::type_info* ID = &typeid(IDMetadataFilter);
    const std::type_info* VL = &typeid(VLMetadataFilter);
    const std::type_info* NE = &typeid(IsNullOrEmptyMetadataFilter);
    const std::type_info* SI = &typeid(SmallIntMetadataFilter);
    // Some arguments make no filter. The special columns take six arguments and give four filters,
    // with the scope, argument 4, as filter 3; the statistics take five and give three. For the
    // type info, 0 gives an empty list, while -9 gives one small-integer filter.
    const ListCase cases[] = {
        {DSI_TABLE_METADATA, {Text(""), Text("s%"), Text("t"), Text("TABLE")}, false,
         {{NE, DSI_CATALOG_NAME_COLUMN_TAG}, {PV, DSI_SCHEMA_NAME_COLUMN_TAG}, {PV, DSI_TABLE_NAME_COLUMN_TAG},
          {VL, DSI_TABLE_TYPE_COLUMN_TAG}}},
        {DSI_TABLE_METADATA, {Text("%"), Text(""), Text("t"), Text("TABLE")}, false,
         {{PV, DSI_CATALOG_NAME_COLUMN_TAG}, {NE, DSI_SCHEMA_NAME_COLUMN_TAG}, {PV, DSI_TABLE_NAME_COLUMN_TAG},
          {VL, DSI_TABLE_TYPE_COLUMN_TAG}}},
        {DSI_TABLE_METADATA, {Text(""), Text("s"), Text("t"), Text("TABLE")}, true,
         {{NE, DSI_CATALOG_NAME_COLUMN_TAG}, {ID, DSI_SCHEMA_NAME_COLUMN_TAG}, {ID, DSI_TABLE_NAME_COLUMN_TAG},
          {VL, DSI_TABLE_TYPE_COLUMN_TAG}}},
        {DSI_CATALOG_METADATA, {}, false, {}},
        {DSI_TABLE_PRIVILEGES_METADATA, {Text("c"), Text("s"), Text("t")}, false,
         {{OA, DSI_CATALOG_NAME_COLUMN_TAG}, {PV, DSI_SCHEMA_NAME_COLUMN_TAG}, {PV, DSI_TABLE_NAME_COLUMN_TAG}}},
        {DSI_COLUMNS_METADATA, {Variant(), Text("s"), Text("t"), Text("c%")}, false,
         {{OA, DSI_CATALOG_NAME_COLUMN_TAG}, {PV, DSI_SCHEMA_NAME_COLUMN_TAG}, {PV, DSI_TABLE_NAME_COLUMN_TAG},
          {PV, DSI_COLUMN_NAME_COLUMN_TAG}}},
        {DSI_COLUMNS_METADATA, {Text(""), Text("s"), Text("t"), Text("c")}, true,
         {{NE, DSI_CATALOG_NAME_COLUMN_TAG}, {ID, DSI_SCHEMA_NAME_COLUMN_TAG}, {ID, DSI_TABLE_NAME_COLUMN_TAG},
          {ID, DSI_COLUMN_NAME_COLUMN_TAG}}},
        {DSI_COLUMN_PRIVILEGES_METADATA, {Text("c"), Text("s"), Text("t"), Text("c")}, false,
         {{OA, DSI_CATALOG_NAME_COLUMN_TAG}, {OA, DSI_SCHEMA_NAME_COLUMN_TAG}, {OA, DSI_TABLE_NAME_COLUMN_TAG},
          {PV, DSI_COLUMN_NAME_COLUMN_TAG}}},
        {DSI_FOREIGN_KEYS_METADATA, {Text("a"), Text(""), Text("b"), Text("c"), Text("d"), Text("e")}, false,
         {{OA, DSI_PK_CATALOG_NAME_COLUMN_TAG}, {NE, DSI_PK_SCHEMA_NAME_COLUMN_TAG}, {OA, DSI_PK_TABLE_NAME_COLUMN_TAG},
          {OA, DSI_FK_CATALOG_NAME_COLUMN_TAG}, {OA, DSI_FK_SCHEMA_NAME_COLUMN_TAG},
          {OA, DSI_FK_TABLE_NAME_COLUMN_TAG}}},
        {DSI_PRIMARY_KEYS_METADATA, {Text("a"), Text("b"), Text("c")}, false,
         {{OA, DSI_PK_CATALOG_NAME_COLUMN_TAG}, {OA, DSI_PK_SCHEMA_NAME_COLUMN_TAG},
          {OA, DSI_PK_TABLE_NAME_COLUMN_TAG}}},
        {DSI_SPECIAL_COLUMNS_METADATA, {Number(1), Text("c"), Text("s"), Text("t"), Number(0), Number(1)}, false,
         {{OA, DSI_CATALOG_NAME_COLUMN_TAG}, {OA, DSI_SCHEMA_NAME_COLUMN_TAG}, {OA, DSI_TABLE_NAME_COLUMN_TAG},
          {SI, DSI_SCOPE_COLUMN_TAG}}},
        {DSI_STATISTICS_METADATA, {Text("c"), Text("s"), Text("t"), Number(0), Number(0)}, false,
         {{OA, DSI_CATALOG_NAME_COLUMN_TAG}, {OA, DSI_SCHEMA_NAME_COLUMN_TAG}, {OA, DSI_TABLE_NAME_COLUMN_TAG}}},
        {DSI_PROCEDURES_METADATA, {Text("c"), Text("s"), Text("p")}, false,
         {{OA, DSI_CATALOG_NAME_COLUMN_TAG}, {PV, DSI_SCHEMA_NAME_COLUMN_TAG}, {PV, DSI_PROCEDURE_NAME_COLUMN_TAG}}},
        {DSI_PROCEDURE_COLUMNS_METADATA, {Text("c"), Text("s"), Text("p"), Text("c")}, false,
         {{OA, DSI_CATALOG_NAME_COLUMN_TAG}, {PV, DSI_SCHEMA_NAME_COLUMN_TAG}, {PV, DSI_PROCEDURE_NAME_COLUMN_TAG},
          {PV, DSI_COLUMN_NAME_COLUMN_TAG}}},
        {DSI_TYPE_INFO_METADATA, {Number(0)}, false, {}},
        {DSI_TYPE_INFO_METADATA, {Number(-9)}, false, {{SI, DSI_DATA_TYPE_COLUMN_TAG}}},
        {DSI_CATALOG_SCHEMA_METADATA, {Text("c"), Text("s")}, false,
         {{OA, DSI_CATALOG_NAME_COLUMN_TAG}, {PV, DSI_SCHEMA_NAME_COLUMN_TAG}}},
        {DSI_FUNCTION_COLUMNS_JDBC4_METADATA, {Text("c"), Text("s"), Text("f"), Text("c")}, false,
         {{OA, DSI_CATALOG_NAME_COLUMN_TAG}, {PV, DSI_SCHEMA_NAME_COLUMN_TAG}, {PV, DSI_PROCEDURE_NAME_COLUMN_TAG},
          {PV, DSI_COLUMN_NAME_COLUMN_TAG}}},
    };
    for (const ListCase& c : cases)
    {
        const AutoVector<DSIMetadataFilter>& filters = Populate(c.m_tableId, c.m_arguments, c.m_isMetadataId);
        // The loop below indexes m_expected by the number of filters made, so the sizes must agree
        // first. A mismatch ends the whole test, and later cases are not run.
        ASSERT_EQ(c.m_expected.size(), filters.size()) << "catalog function " << c.m_tableId;
        for (size_t i = 0; i < filters.size(); ++i)
        {
            // The filter is dereferenced so that typeid yields its run-time class. The match is
            // exact: a class derived from the expected one would fail.
            EXPECT_EQ(*c.m_expected[i].first, typeid(*filters[i])) << "function " << c.m_tableId << " filter " << i;
            EXPECT_EQ(c.m_expected[i].second, filters[i]->GetTag()) << "function " << c.m_tableId << " filter " << i;
        }
    }
}

// "%" is a pattern only while the environment asks for that behaviour; otherwise it is a plain
// value that equals nothing but the text "%".
TEST_F(MetadataFiltersTest, CatalogPatternOfSQLTablesFollowsTheApplicationsOdbcVersion)
{
    const std::vector<Variant> arguments = {Text("%"), Variant(), Variant(), Variant()};
    // The pointer belongs to the fixture's list and dies with the next Populate, which is why it
    // is fetched again after each change of the environment.
    const DSIMetadataFilter* catalog = Populate(DSI_TABLE_METADATA, arguments)[0];
    EXPECT_TRUE(Passes(*catalog, L"main"));

    // The environment has to change before Populate, because the class of the filter is settled
    // when it is made.
    m_setup.m_environment.SetOdbcVersion(2);
    catalog = Populate(DSI_TABLE_METADATA, arguments)[0];
    EXPECT_EQ(typeid(OAMetadataFilter), typeid(*catalog));
    EXPECT_FALSE(Passes(*catalog, L"main"));
    EXPECT_TRUE(Passes(*catalog, L"%"));

    // The version goes back to 3 so that the data access setting alone accounts for the OA filter
    // seen next.
    m_setup.m_environment.SetOdbcVersion(3);
    m_setup.m_environment.SetDataAccessApi(3);
    catalog = Populate(DSI_TABLE_METADATA, arguments)[0];
    EXPECT_EQ(typeid(OAMetadataFilter), typeid(*catalog));
}

TEST_F(MetadataFiltersTest, MissingArgumentsOrUnknownFunctionsMakeNoFilters)
{
    // The list starts with one null entry as a marker. If a failing call appended, removed or
    // replaced entries, the two checks at the end would notice.
    std::vector<DSIMetadataFilter*> filters{nullptr};
    const auto populate = [&](DSIMetadataTableID in_tableId, std::vector<Variant> in_arguments) {
        DSIMetadataFilterFactory::PopulateDSIMetadataFilterList(in_arguments, in_tableId, tavro_wstring(L"\\"),
                                                                tavro_wstring(L"\""), false, true, filters,
                                                                &m_setup.m_connection);
    };
    // The statistics need all five arguments, even though only the first three become filters.
    EXPECT_EQ("CatFnTooFewFilters",
              RaisedKey([&] { populate(DSI_STATISTICS_METADATA, {Text("c"), Text("s"), Text("t")}); }));
    // The cast makes a table ID that the factory does not know; the error concerns the ID, not the
    // empty argument list.
    EXPECT_EQ("InvalidMetadataTableID", RaisedKey([&] { populate(static_cast<DSIMetadataTableID>(18), {}); }));
    // A bad pattern fails after earlier filters were made; none is kept.
    EXPECT_EQ("InvalidEscapeSequence",
              RaisedKey([&] { populate(DSI_COLUMNS_METADATA, {Text("c"), Text("s"), Text("t\\x"), Text("c")}); }));
    // Checked once after all three failures, so it covers each of them: the marker is still the
    // only entry.
    ASSERT_EQ(1u, filters.size());
    EXPECT_EQ(nullptr, filters[0]);
}

TEST_F(MetadataFiltersTest, OrdinaryArgumentComparesBytesAndLength)
{
    // An OA filter takes the argument literally: a difference in case or one blank at the end is
    // enough to reject the row.
    const DSIMetadataFilter& table = *Populate(DSI_PRIMARY_KEYS_METADATA, {Variant(), Variant(), Text("abc")})[2];
    EXPECT_TRUE(Passes(table, L"abc"));
    EXPECT_FALSE(Passes(table, L"ABC"));
    EXPECT_FALSE(Passes(table, L"abc "));
    // A NULL cell is not the value, whatever the holder kept of a row before.
    EXPECT_TRUE(Passes(table, L"abc"));
    // The default-constructed string is the null string, so this stores NULL over the "abc" that
    // passed just before.
    EXPECT_FALSE(Passes(table, tavro_wstring()));
    // A null argument passes every row.
    const DSIMetadataFilter& any = *Populate(DSI_PRIMARY_KEYS_METADATA, {Variant(), Variant(), Variant()})[2];
    // The null argument still produced a filter at index 2; it has no value to compare and lets
    // the row through.
    EXPECT_TRUE(Passes(any, L"anything"));
}

TEST_F(MetadataFiltersTest, EmptyCatalogPassesNullOrEmptyOnly)
{
    // The empty catalog argument selects the filter class that tests for null or empty, so both
    // forms of a missing catalog pass and a real name does not.
    const DSIMetadataFilter& catalog = *Populate(DSI_TABLE_METADATA, {Text(""), Variant(), Variant(), Variant()})[0];
    EXPECT_TRUE(Passes(catalog, tavro_wstring()));
    EXPECT_TRUE(Passes(catalog, L""));
    EXPECT_FALSE(Passes(catalog, L"main"));
}

// These calls set the metadata-ID flag, so names are treated as identifiers: surrounding quotes
// are taken off, or without them blanks at the end are dropped, and the comparison ignores case.
TEST_F(MetadataFiltersTest, IdentifiersLoseQuotesOrTrailingBlanksAndIgnoreCase)
{
    // The returned reference is good until the next call of the lambda, so each check below uses
    // its filter within the same statement.
    const auto tableFilter = [&](const char* in_name, const char* in_quote) -> const DSIMetadataFilter& {
        return *Populate(DSI_COLUMNS_METADATA, {Variant(), Variant(), Text(in_name), Variant()}, true, in_quote)[2];
    };
    EXPECT_TRUE(Passes(tableFilter("\"My Table\"", "\""), L"my table"));
    EXPECT_TRUE(Passes(tableFilter("\"My Table\"", "\""), L"MY TABLE"));
    EXPECT_TRUE(Passes(tableFilter("abc   ", "\""), L"ABC"));
    // Ignoring case does not loosen the length: "abc" is not accepted as a prefix of "abcd".
    EXPECT_FALSE(Passes(tableFilter("abc", "\""), L"abcd"));
    // Here the quote argument is not the double quote, so the marks count as part of the name. The
    // cell has to contain them, and the bare name on the next line fails.
    EXPECT_TRUE(Passes(tableFilter("\"Quoted\"", ""), L"\"quoted\""));
    EXPECT_FALSE(Passes(tableFilter("\"Quoted\"", ""), L"quoted"));
    // Only one quote: the whole argument, blanks at the end dropped.
    EXPECT_TRUE(Passes(tableFilter("\"half ", "\""), L"\"HALF"));

    tavro_wstring value;
    // The static_cast relies on the metadata-ID flag, under which the table name of this function
    // is an IDMetadataFilter. Blanks inside the quotes belong to the name and are kept, unlike
    // those after an unquoted one.
    static_cast<const IDMetadataFilter&>(tableFilter("\" padded \"", "\"")).GetStringFilterValue(value);
    EXPECT_EQ(" padded ", value.GetAsUTF8());
}

TEST_F(MetadataFiltersTest, TableTypeListsAreParsedAlike)
{
    // Three spellings of one list: quoted entries, blanks around the comma, and a comma at the
    // end. Each must give the same two values, without quotes or outer blanks.
    for (const char* list : {"'TABLE', 'VIEW'", "TABLE , VIEW", "TABLE,VIEW,"})
    {
        // A dynamic_cast to a reference throws if the factory chose another class, so the test
        // fails there instead of reading a wrong object.
        const VLMetadataFilter& types = dynamic_cast<const VLMetadataFilter&>(TableTypes(Text(list)));
        ASSERT_EQ(2u, types.GetValues().size()) << list;
        EXPECT_EQ("TABLE", types.GetValues()[0].GetAsUTF8()) << list;
        EXPECT_EQ("VIEW", types.GetValues()[1].GetAsUTF8()) << list;
        EXPECT_TRUE(Passes(types, L"TABLE")) << list;
        EXPECT_TRUE(Passes(types, L"view")) << list;
        // An entry has to match the whole cell: "TABLE" does not accept "SYSTEM TABLE", although
        // the text ends with it.
        EXPECT_FALSE(Passes(types, L"SYSTEM TABLE")) << list;
        EXPECT_FALSE(Passes(types, L"")) << list;
    }
}

// "%" and a null argument put no limit on the type, while a list of nothing but blanks accepts no
// row at all. Confusing the two would turn an empty result into a full one.
TEST_F(MetadataFiltersTest, TableTypeListsForEveryOrNoType)
{
    EXPECT_TRUE(Passes(TableTypes(Text("%")), L"ANYTHING"));
    EXPECT_TRUE(Passes(TableTypes(Variant()), L"ANYTHING"));
    const DSIMetadataFilter& blanks = TableTypes(Text("   "));
    EXPECT_FALSE(Passes(blanks, L"TABLE"));
    EXPECT_FALSE(Passes(blanks, L""));
    // A filter without values could be mistaken for one without a limit when it is copied, so the
    // clone is checked for the same refusals.
    AutoPtr<DSIMetadataFilter> clone = blanks.Clone();
    EXPECT_FALSE(Passes(*clone, L"TABLE"));
    EXPECT_FALSE(Passes(*clone, L""));
    // A quote that the entry does not use falls back to single quotes.
    EXPECT_TRUE(Passes(TableTypes(Text("'VIEW'"), "\""), L"VIEW"));
    // One comma at the end is accepted, as in "TABLE,VIEW,", but the second comma here encloses an
    // empty entry, and that is an error.
    EXPECT_EQ("InvalidFilterVal", RaisedKey([&] { TableTypes(Text("TABLE,,")); }));
}

TEST_F(MetadataFiltersTest, SmallIntegerFilters)
{
    // The data type must be equal: -9 passes and 12 does not. The third check stores -9 again but
    // marks the cell NULL, and the row is rejected.
    const DSIMetadataFilter& dataType = *Populate(DSI_TYPE_INFO_METADATA, {Number(-9)})[0];
    EXPECT_TRUE(PassesNumber(dataType, -9));
    EXPECT_FALSE(PassesNumber(dataType, 12));
    EXPECT_FALSE(PassesNumber(dataType, -9, true));

    // The scope is argument 4 but filter 3, since the identifier type in argument 0 makes no
    // filter.
    const DSIMetadataFilter& scope =
        *Populate(DSI_SPECIAL_COLUMNS_METADATA, {Number(1), Variant(), Variant(), Text("t"), Number(1), Number(1)})[3];
    // The scope is a lower bound and not an exact value: for argument 1 the cells 1 and 2 pass and
    // 0 does not. Unlike the data type, a NULL cell passes.
    EXPECT_TRUE(PassesNumber(scope, 1));
    EXPECT_TRUE(PassesNumber(scope, 2));
    EXPECT_TRUE(PassesNumber(scope, 0, true));
    EXPECT_FALSE(PassesNumber(scope, 0));
    EXPECT_EQ(1, static_cast<const SmallIntMetadataFilter&>(scope).GetInt16FilterValue());
}

TEST_F(MetadataFiltersTest, SearchPatternIsAWildcardOrTheEscape)
{
    // The table name of DSI_TABLE_METADATA is a PV filter whether or not its text holds a
    // wildcard, so the cast holds for plain names too.
    const auto pattern = [&](const char* in_value) -> const PVMetadataFilter& {
        return dynamic_cast<const PVMetadataFilter&>(*Populate(DSI_TABLE_METADATA, {Variant(), Variant(), Text(in_value), Variant()})[2]);
    };
    EXPECT_TRUE(pattern("a_b").HasSearchPattern());
    EXPECT_TRUE(pattern("a%").HasSearchPattern());
    // In C++ source this is x\\y, an escaped backslash. It contains no wildcard, yet it counts as
    // a pattern because the escape has to be resolved before the text can be compared.
    EXPECT_TRUE(pattern("x\\\\y").HasSearchPattern());
    EXPECT_FALSE(pattern("abc").HasSearchPattern());
    EXPECT_FALSE(dynamic_cast<const PVMetadataFilter&>(
                     *Populate(DSI_TABLE_METADATA, {Variant(), Variant(), Variant(), Variant()})[2])
                     .HasSearchPattern());

    // Populate fixes the escape to a backslash, so a case with a different escape argument calls
    // the factory directly.
    std::vector<DSIMetadataFilter*> made;
    DSIMetadataFilterFactory::PopulateDSIMetadataFilterList({Variant(), Variant(), Text("abc"), Variant()},
                                                            DSI_TABLE_METADATA, tavro_wstring(L""), tavro_wstring(L""),
                                                            false, true, made, &m_setup.m_connection);
    // The filters bypass m_filters here, so this local owner has to delete them when the test
    // ends.
    AutoVector<DSIMetadataFilter> owned;
    for (DSIMetadataFilter* filter : made)
    {
        owned.TakeOwnership(filter);
    }
    EXPECT_FALSE(dynamic_cast<const PVMetadataFilter&>(*owned[2]).HasSearchPattern());
}

// Patterns match the holder's bytes in whatever encoding the connection gives
// wide text.
TEST_F(MetadataFiltersTest, PatternsMatchInTheColumnEncoding)
{
    for (Tavro::Support::EncodingType encoding :
         {Tavro::Support::ENC_UTF_16LE, Tavro::Support::ENC_UTF_32LE, Tavro::Support::ENC_UTF_8})
    {
        // Set before Populate, so that the filter and its data holder are made for the encoding
        // under test.
        m_setup.m_connection.SetCharacterEncodings(encoding, Tavro::Support::ENC_UTF_8);
        const DSIMetadataFilter& table =
            *Populate(DSI_TABLE_METADATA, {Variant(), Variant(), Text("ORD%\\_2_"), Variant()})[2];
        // The pattern is ORD%\_2_. For ORDERS_24, % takes "ERS", the escaped \_ takes the
        // underscore itself, 2 matches and the last _ takes "4". ORDERSX24 fails because X stands
        // where the literal underscore must be.
        EXPECT_TRUE(Passes(table, L"ORDERS_24")) << encoding;
        EXPECT_FALSE(Passes(table, L"ORDERSX24")) << encoding;
        EXPECT_FALSE(Passes(table, L"orders_24")) << encoding;
        EXPECT_FALSE(Passes(table, tavro_wstring())) << encoding;
    }
}

TEST_F(MetadataFiltersTest, ClonesFilterAlike)
{
    // The arguments give four filters of three classes: NE for the empty catalog, OA for "s%" and
    // "tab", and SI for the scope.
    const AutoVector<DSIMetadataFilter>& filters = Populate(
        DSI_SPECIAL_COLUMNS_METADATA, {Number(1), Text(""), Text("s%"), Text("tab"), Number(1), Number(0)}, false);
    for (const DSIMetadataFilter* filter : filters)
    {
        AutoPtr<DSIMetadataFilter> clone = filter->Clone();
        EXPECT_EQ(typeid(*filter), typeid(*clone));
        EXPECT_EQ(filter->GetTag(), clone->GetTag());
        // Each clone needs a data holder of its own; with a shared one, a cell stored for the
        // clone would overwrite the original's.
        EXPECT_NE(filter->GetSqlData(), clone->GetSqlData());
    }
    // The temporary clone lives until the end of the full expression, long enough for Passes to
    // fill its holder and read it.
    EXPECT_TRUE(Passes(*filters[2]->Clone(), L"tab"));
    EXPECT_FALSE(Passes(*filters[2]->Clone(), L"TAB"));
    EXPECT_TRUE(Passes(*filters[0]->Clone(), L""));
}

// Leaves Clone out on purpose, so that a call reaches the base class. The null data holder does no
// harm because the test stores no cell.
class UncloneableFilter : public DSIMetadataFilter
{
public:
    UncloneableFilter() : DSIMetadataFilter(DSI_TABLE_NAME_COLUMN_TAG) {}
    bool Filter() const override { return true; }
    Tavro::Support::SqlData* GetSqlData() const override { return nullptr; }
    void LogFilter(Tavro::Support::ILogger*) const override {}
    void Accept(DSIMetadataRestrictionGenerator*) const override {}
};

TEST_F(MetadataFiltersTest, CloneOfAClassWithoutItsOwnIsAnInvalidOperation)
{
    // The base class cannot create an object of an unknown derived class, so it raises an error
    // instead of returning a filter of the wrong type.
    EXPECT_EQ("InvalidOperation", RaisedKey([] { UncloneableFilter().Clone(); }));
}

TEST_F(MetadataFiltersTest, FiltersLogTheirValuesAtTraceLevel)
{
    // Index 1 has a null argument, to show how a missing value is logged, and index 3 has two
    // entries, to show how a list is joined.
    const AutoVector<DSIMetadataFilter>& filters =
        Populate(DSI_TABLE_METADATA, {Text(""), Variant(), Text("T%"), Text("TABLE,VIEW")});
    FerrowTest::FakeLogger log(Tavro::Support::LOG_TRACE);
    for (const DSIMetadataFilter* filter : filters)
    {
        filter->LogFilter(&log);
    }
    // One record for each filter, in list order; the indexes below depend on that.
    ASSERT_EQ(4u, log.Records().size());
    EXPECT_EQ("LogFunctionEntrance", log.Records()[0].operation);
    EXPECT_EQ("Filter string (in UTF-8) is <NULL>", log.Records()[1].text);
    EXPECT_EQ("Tavro::DSI|PVMetadataFilter|LogFilter", log.Records()[2].where);
    EXPECT_EQ("Filter string (in UTF-8) is T%", log.Records()[2].text);
    EXPECT_EQ("Filter strings are (in UTF-8): TABLE, VIEW", log.Records()[3].text);

    // At debug level the same filter must write nothing.
    FerrowTest::FakeLogger quiet(Tavro::Support::LOG_DEBUG);
    filters[2]->LogFilter(&quiet);
    EXPECT_TRUE(quiet.Records().empty());

    // A failing log does not fail the caller.
    FerrowTest::FakeLogger broken(Tavro::Support::LOG_TRACE);
    // LogFilter has to keep the logger's exception to itself; if one got out, the call below would
    // fail the test.
    broken.ThrowOnLog(true);
    filters[2]->LogFilter(&broken);
}

} // namespace
