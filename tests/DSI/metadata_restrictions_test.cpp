// The restrictions a metadata source receives for a catalog call.
#include "DSI/DSIMetadataRestrictionGenerator.h"

#include "DSI/DSIMetadataFilter.h"
#include "DSI/DSIMetadataFilterFactory.h"
#include "DSI/IMetadataFilterFactory.h"

#include "ExceptionTesting.h"
#include "catalog_testing.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Tavro::DSI;
using FerrowTest::Number;
using FerrowTest::RaisedKey;
using FerrowTest::Text;
using Tavro::Support::AutoVector;
using Tavro::Support::tavro_wstring;
using Tavro::Support::Variant;

namespace {

// The restriction map as UTF-8 texts, "<NULL>" for the null string.
std::map<int, std::string> Readable(const DSIMetadataRestrictions& in_restrictions)
{
    // Plain int keys and std::string values let a test compare a whole map and get a readable
    // message. Writing the null string as "<NULL>" keeps it apart from an empty text, which stays
    // "".
    std::map<int, std::string> readable;
    for (const auto& entry : in_restrictions)
    {
        readable[entry.first] = entry.second.IsNull() ? "<NULL>" : entry.second.GetAsUTF8();
    }
    return readable;
}

// Runs the path of a catalog call: the factory makes filters from the arguments, and the generator
// turns both into the map that a metadata source is given. in_isFiltering tells the generator
// whether the result will filter rows itself.
class MetadataRestrictionsTest : public ::testing::Test
{
protected:
    std::map<int, std::string> Restrictions(DSIMetadataTableID in_tableId, const std::vector<Variant>& in_arguments,
                                            bool in_isFiltering, bool in_isMetadataId = false)
    {
        std::vector<DSIMetadataFilter*> made;
        DSIMetadataFilterFactory::PopulateDSIMetadataFilterList(in_arguments, in_tableId, tavro_wstring(L"\\"),
                                                                tavro_wstring(L"\""), in_isMetadataId, true, made,
                                                                &m_setup.m_connection);
        // Takes ownership before the generator runs, so the filters are deleted even if it raises
        // an error.
        AutoVector<DSIMetadataFilter> filters;
        for (DSIMetadataFilter* filter : made)
        {
            filters.TakeOwnership(filter);
        }
        DSIMetadataRestrictions restrictions;
        // The generator writes into the map passed to its constructor, so the temporary can go
        // once the call returns.
        DSIMetadataRestrictionGenerator(restrictions, in_isFiltering)
            .PopulateDSIInputFilterMap(in_tableId, in_arguments, filters.GetVector());
        // The texts are copied out, so the returned map does not depend on the filters deleted
        // here.
        return Readable(restrictions);
    }

    FerrowTest::CatalogSetup m_setup;
};

// When the result filters rows, a pattern is held back from the source; without filtering it is
// handed over as written. A name without wildcards goes to the source in both cases.
TEST_F(MetadataRestrictionsTest, PatternsStayWithTheFilteringResult)
{
    const std::vector<Variant> pattern = {Variant(), Variant(), Text("A%"), Variant()};
    // count() shows that the entry is absent; operator[] would insert an empty text and hide the
    // difference.
    EXPECT_EQ(0u, Restrictions(DSI_TABLE_METADATA, pattern, true).count(DSI_TABLE_NAME_COLUMN_TAG));
    EXPECT_EQ("A%", Restrictions(DSI_TABLE_METADATA, pattern, false)[DSI_TABLE_NAME_COLUMN_TAG]);

    const std::vector<Variant> name = {Variant(), Variant(), Text("ORDERS"), Variant()};
    EXPECT_EQ("ORDERS", Restrictions(DSI_TABLE_METADATA, name, true)[DSI_TABLE_NAME_COLUMN_TAG]);
    EXPECT_EQ("ORDERS", Restrictions(DSI_TABLE_METADATA, name, false)[DSI_TABLE_NAME_COLUMN_TAG]);

    // Null arguments restrict nothing.
    EXPECT_TRUE(Restrictions(DSI_TABLE_METADATA, {Variant(), Variant(), Variant(), Variant()}, false).empty());
}

TEST_F(MetadataRestrictionsTest, TableTypeListsOnlyWithoutFiltering)
{
    // Without filtering, the source gets the argument as written, with quotes and comma, and not
    // the parsed entries.
    const std::vector<Variant> arguments = {Variant(), Variant(), Variant(), Text("'TABLE','VIEW'")};
    EXPECT_EQ(0u, Restrictions(DSI_TABLE_METADATA, arguments, true).count(DSI_TABLE_TYPE_COLUMN_TAG));
    EXPECT_EQ("'TABLE','VIEW'", Restrictions(DSI_TABLE_METADATA, arguments, false)[DSI_TABLE_TYPE_COLUMN_TAG]);
}

TEST_F(MetadataRestrictionsTest, OptionArgumentsReachTheSourceUnderTheirTags)
{
    // Identifier type, scope and nullable are arguments 0, 4 and 5. Only the scope has a filter,
    // so the other two must come from the arguments themselves. Comparing the whole map also
    // proves that the null catalog and schema add no entry.
    const std::map<int, std::string> special = Restrictions(
        DSI_SPECIAL_COLUMNS_METADATA, {Number(1), Variant(), Variant(), Text("t"), Number(0), Number(1)}, true);
    EXPECT_EQ((std::map<int, std::string>{{DSI_TABLE_NAME_COLUMN_TAG, "t"},
                                          {DSI_SCOPE_COLUMN_TAG, "0"},
                                          {DSI_IDENTIFIER_TYPE_COLUMN_TAG, "1"},
                                          {DSI_NULLABLE_OPTION_COLUMN_TAG, "1"}}),
              special);

    // Uniqueness and accuracy are arguments 3 and 4, with different values here so that swapping
    // them would show.
    const std::map<int, std::string> statistics =
        Restrictions(DSI_STATISTICS_METADATA, {Variant(), Variant(), Text("t"), Number(1), Number(0)}, true);
    EXPECT_EQ("1", statistics.at(DSI_UNIQUE_OPTION_COLUMN_TAG));
    EXPECT_EQ("0", statistics.at(DSI_ACCURACY_OPTION_COLUMN_TAG));
}

TEST_F(MetadataRestrictionsTest, SchemaListIsLimitedToTheCatalogArgument)
{
    // Built by hand so that filter and argument disagree: the filter says "other", the argument
    // "main". Restrictions() would make the filter from the same argument, and the test could not
    // tell which one was used.
    AutoVector<DSIMetadataFilter> filters;
    // Detach gives up the factory's smart pointer so that the vector becomes the sole owner;
    // without it the filter would be deleted twice.
    filters.TakeOwnership(m_setup.m_connection.GetMetadataFilterFactory()
                              ->CreateOrdinaryFilter(tavro_wstring(L"other"), tavro_wstring(L""), tavro_wstring(L""),
                                                     DSI_SCHEMA_METADATA, DSI_CATALOG_NAME_COLUMN_TAG, true)
                              .Detach());
    DSIMetadataRestrictions restrictions;
    DSIMetadataRestrictionGenerator(restrictions, true)
        .PopulateDSIInputFilterMap(DSI_SCHEMA_METADATA, {Text("main")}, filters.GetVector());
    EXPECT_EQ("main", restrictions[DSI_CATALOG_NAME_COLUMN_TAG].GetAsUTF8());
}

TEST_F(MetadataRestrictionsTest, NullOrEmptyIsTheNullString)
{
    // The same empty argument is given for schema and table, and the two come out differently
    // because their filters differ in class.
    const std::map<int, std::string> restrictions =
        Restrictions(DSI_TABLE_METADATA, {Variant(), Text(""), Text(""), Variant()}, true);
    EXPECT_EQ("<NULL>", restrictions.at(DSI_SCHEMA_NAME_COLUMN_TAG));
    // An empty table name is an ordinary value, not a null one.
    EXPECT_EQ("", restrictions.at(DSI_TABLE_NAME_COLUMN_TAG));
}

TEST_F(MetadataRestrictionsTest, IdentifiersAreRestrictedAsProcessed)
{
    // The metadata-ID flag makes these identifiers. The source gets the name without its quotes or
    // the blanks at the end, and "c%" goes through although the result filters, because % is no
    // wildcard in an identifier.
    const std::map<int, std::string> restrictions = Restrictions(
        DSI_COLUMNS_METADATA, {Variant(), Text("\"My Schema\""), Text("t_1   "), Text("c%")}, true, true);
    EXPECT_EQ("My Schema", restrictions.at(DSI_SCHEMA_NAME_COLUMN_TAG));
    EXPECT_EQ("t_1", restrictions.at(DSI_TABLE_NAME_COLUMN_TAG));
    EXPECT_EQ("c%", restrictions.at(DSI_COLUMN_NAME_COLUMN_TAG));
}

TEST_F(MetadataRestrictionsTest, NullFilterIsRefusedAndEarlierEntriesStay)
{
    AutoVector<DSIMetadataFilter> filters;
    // The valid filter comes first, so its restriction is already stored when the generator
    // reaches the null one.
    filters.TakeOwnership(m_setup.m_connection.GetMetadataFilterFactory()
                              ->CreateSmallIntFilter(DSI_TYPE_INFO_METADATA, DSI_DATA_TYPE_COLUMN_TAG, 5)
                              .Detach());
    filters.TakeOwnership(nullptr);
    DSIMetadataRestrictions restrictions;
    DSIMetadataRestrictionGenerator generator(restrictions, true);
    EXPECT_EQ("InvalidFilterInMetadataRestrictionGenerator", RaisedKey([&] {
                  generator.PopulateDSIInputFilterMap(DSI_TYPE_INFO_METADATA, {Number(5)}, filters.GetVector());
              }));
    // An error does not undo the map: the 5 from the first filter is still there, so after a
    // failure the content may be partial.
    EXPECT_EQ("5", restrictions[DSI_DATA_TYPE_COLUMN_TAG].GetAsUTF8());
    // The cast selects the Visit overload for PVMetadataFilter, showing that a direct visit
    // refuses null as well as the walk over the list.
    EXPECT_EQ("InvalidFilterInMetadataRestrictionGenerator",
              RaisedKey([&] { generator.Visit(static_cast<const PVMetadataFilter*>(nullptr)); }));
}

} // namespace
