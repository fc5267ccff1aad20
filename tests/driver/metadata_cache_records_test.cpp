/*
 * Checks the plain records under the metadata cache by themselves, with no client or server. One
 * test fixes how table descriptions compare inside a std::set, the other builds the catalog,
 * schema and table tree by hand and looks at the state of each new node.
 */
#include "driver/DataEngine/DruneCatalogMetadataCache.h"
#include "driver/DataEngine/DruneTableDescription.h"

#include <gtest/gtest.h>

#include <set>

using namespace Tavro::Drune;
using Tavro::Support::AutoPtr;

TEST(MetadataCacheRecords, TableDescriptionsAreOneElementPerNameAndOrderedByteWise)
{
    std::set<DruneTableDescription> tables;
    EXPECT_TRUE(tables.insert(DruneTableDescription("b", "TABLE")).second);
    // Only the name decides equality, so the second "b" is refused and the first one's type stays.
    EXPECT_FALSE(tables.insert(DruneTableDescription("b", "VIEW")).second);
    tables.insert(DruneTableDescription("B", "VIEW"));
    tables.insert(DruneTableDescription("a", "TABLE"));

    ASSERT_EQ(3u, tables.size());
    auto it = tables.begin();
    // Byte order puts "B" (0x42) before "a" (0x61) and "b" (0x62).
    EXPECT_EQ("B", it->m_tableName);
    EXPECT_EQ("a", (++it)->m_tableName);
    EXPECT_EQ("b", (++it)->m_tableName);
    EXPECT_EQ("TABLE", it->m_tableType);
}

TEST(MetadataCacheRecords, TreeStartsUnfetchedAndOwnsItsNodes)
{
    DruneCatalogMetadataCache cache;
    EXPECT_FALSE(cache.m_areCatalogsFetched);
    EXPECT_FALSE(cache.m_isCatalogListBuilt);

    AutoPtr<DruneSchemasMetadataCache>& catalog = cache.m_schemasByCatalog["SPARK"];
    // The entry takes over the node, so the test deletes nothing.
    catalog.Attach(new DruneSchemasMetadataCache());
    EXPECT_FALSE(catalog->m_isFetched);
    AutoPtr<DruneTablesMetadataCache>& schema = catalog->m_tablesBySchema["default"];
    schema.Attach(new DruneTablesMetadataCache());
    EXPECT_FALSE(schema->m_isFetched);
    AutoPtr<DruneTableMetadata>& table = schema->m_tableMetadata["t"];
    table.Attach(new DruneTableMetadata());
    // A new table node already has a column list, still empty.
    ASSERT_NE(nullptr, table->m_columns.Get());
    EXPECT_EQ(0u, table->m_columns->GetColumnCount());
    EXPECT_TRUE(table->m_columnRemarks.empty());
}
