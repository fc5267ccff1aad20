// The catalog-only and schema-only sources of SQLTables: one row per name in
// the order given, the name written as wide text into real value holders,
// whole or in pieces.
#include "DriverSupport/DSNameListMetadataSource.h"

#include "Support/Platform.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tavro::Support;
using Tavro::DriverSupport::DSCatalogOnlyMetadataSource;
using Tavro::DriverSupport::DSNameListMetadataSource;
using Tavro::DriverSupport::DSSchemaOnlyMetadataSource;
using Tavro::DSI::DSIMetadataRestrictions;
using Tavro::DSI::DSIOutputMetadataColumnTag;

namespace {

// Drives the two name-list sources as a cursor would: Move steps to a row, then GetMetadata writes
// the asked column into a real wide SqlData cell. A new source stands before its first row, so
// each test moves before it reads. The fixture has a single cell that is used for all reads, and
// tests set it to null first where a stale value could pass for a fresh one. GetMetadata returns
// whether more of the name is left, which the last test uses to read one name piece by piece.
constexpr int64_t ALL = -1;

class NameListSourcesTest : public ::testing::Test
{
protected:
    // Runs before the first fixture object is constructed, so the platform is ready when the
    // constructor uses the factories; the teardown follows after the last fixture is gone.
    static void SetUpTestSuite() { Platform::InitializePlatform(); }
    static void TearDownTestSuite() { Platform::UninitializePlatform(); }

    NameListSourcesTest()
    {
        m_types.SetSqlDataTypeUtilities(&m_utilities);
        // Set before the metadata is created from this factory; the expected bytes in all the
        // tests are UTF-16LE.
        m_types.SetWCharEncoding(ENC_UTF_16LE);
        m_metadata = m_types.CreateNewSqlTypeMetadata(SQL_WVARCHAR);
        m_cell = m_values.CreateNewSqlData(m_metadata.Get());
    }

    // The cell's bytes, or "<NULL>".
    std::string Cell() const
    {
        if (m_cell->IsNull())
        {
            return "<NULL>";
        }
        // The length is given in bytes and passed on explicitly, because UTF-16 text contains zero
        // bytes that would end a C string: "a" is 0x61 0x00.
        return std::string(static_cast<const char*>(m_cell->GetBuffer()), m_cell->GetLength());
    }

    // The name as the UTF-16LE bytes a wide cell holds.
    static std::string Utf16(const tavro_wstring& in_name)
    {
        // GetLength counts units of two bytes, so a character outside the basic plane adds 2 to it
        // and 4 bytes here.
        return std::string(reinterpret_cast<const char*>(in_name.GetConstBuffer()), 2 * in_name.GetLength());
    }

    // Every row's cell of the column, read whole.
    std::vector<std::string> Rows(DSNameListMetadataSource& io_source, DSIOutputMetadataColumnTag in_tag)
    {
        std::vector<std::string> rows;
        // The limit of 100 rows stops a source that never reports its end from hanging the test.
        while (io_source.Move(Tavro::DSI::DSI_DIR_NEXT, 0) && rows.size() < 100)
        {
            m_cell->SetNull(true);
            // An offset of 0 with ALL asks for the whole name at once, so nothing may be left and
            // the result has to be false.
            EXPECT_FALSE(io_source.GetMetadata(in_tag, m_cell.Get(), 0, ALL));
            rows.push_back(Cell());
        }
        return rows;
    }

    // Members are destroyed in reverse order, so the cell goes before the metadata it was created
    // from, and both go before the factories and the utilities. Keep this order when adding
    // members.
    SqlDataTypeUtilities m_utilities;
    SqlTypeMetadataFactory m_types;
    SqlDataFactory m_values;
    AutoPtr<SqlTypeMetadata> m_metadata;
    AutoPtr<SqlData> m_cell;
};

const std::vector<tavro_wstring> NAMES{tavro_wstring("a"), tavro_wstring("b")};

TEST_F(NameListSourcesTest, EachSourceListsItsNamesInOrderAndStartsAgainAfterClosing)
{
    DSCatalogOnlyMetadataSource catalogs(DSIMetadataRestrictions(), NAMES);
    DSSchemaOnlyMetadataSource schemas(DSIMetadataRestrictions(), NAMES);
    struct Case
    {
        DSNameListMetadataSource& source;
        DSIOutputMetadataColumnTag tag;
    };
    for (const Case& c : {Case{catalogs, Tavro::DSI::DSI_CATALOG_NAME_COLUMN_TAG},
                          Case{schemas, Tavro::DSI::DSI_SCHEMA_NAME_COLUMN_TAG}})
    {
        EXPECT_EQ((std::vector<std::string>{Utf16(NAMES[0]), Utf16(NAMES[1])}), Rows(c.source, c.tag));
        // Past the end it stays there.
        EXPECT_FALSE(c.source.Move(Tavro::DSI::DSI_DIR_NEXT, 0));
        // Closing puts the source back before its first row, so the same object lists both names a
        // second time.
        c.source.CloseCursor();
        EXPECT_EQ((std::vector<std::string>{Utf16(NAMES[0]), Utf16(NAMES[1])}), Rows(c.source, c.tag));
    }
}

TEST_F(NameListSourcesTest, NoNamesNoRows)
{
    DSCatalogOnlyMetadataSource source(DSIMetadataRestrictions(), {});
    EXPECT_FALSE(source.Move(Tavro::DSI::DSI_DIR_NEXT, 0));
    // Asked again because a source at its end must stay there, also when it never had a row.
    EXPECT_FALSE(source.Move(Tavro::DSI::DSI_DIR_NEXT, 0));
}

TEST_F(NameListSourcesTest, OtherColumnsAreLeftUnwritten)
{
    DSCatalogOnlyMetadataSource catalogs(DSIMetadataRestrictions(), NAMES);
    DSSchemaOnlyMetadataSource schemas(DSIMetadataRestrictions(), NAMES);
    ASSERT_TRUE(catalogs.Move(Tavro::DSI::DSI_DIR_NEXT, 0));
    ASSERT_TRUE(schemas.Move(Tavro::DSI::DSI_DIR_NEXT, 0));
    for (const DSIOutputMetadataColumnTag tag :
         {Tavro::DSI::DSI_SCHEMA_NAME_COLUMN_TAG, Tavro::DSI::DSI_TABLE_NAME_COLUMN_TAG,
          Tavro::DSI::DSI_TABLE_TYPE_COLUMN_TAG, Tavro::DSI::DSI_REMARKS_COLUMN_TAG})
    {
        // Starting from null makes the check below meaningful: a cell that is still null was not
        // written.
        m_cell->SetNull(true);
        EXPECT_FALSE(catalogs.GetMetadata(tag, m_cell.Get(), 0, ALL)) << tag;
        EXPECT_TRUE(m_cell->IsNull()) << tag;
    }
    m_cell->SetNull(true);
    EXPECT_FALSE(schemas.GetMetadata(Tavro::DSI::DSI_CATALOG_NAME_COLUMN_TAG, m_cell.Get(), 0, ALL));
    EXPECT_TRUE(m_cell->IsNull());
}

TEST_F(NameListSourcesTest, RestrictionsAndDirectionDoNotFilterOrMove)
{
    DSIMetadataRestrictions restrictions;
    // A source that applied this restriction would return only "b"; the reads below still find "a"
    // first.
    restrictions[Tavro::DSI::DSI_CATALOG_NAME_COLUMN_TAG] = tavro_wstring("b");
    DSCatalogOnlyMetadataSource source(restrictions, NAMES);
    // Direction and offset are ignored: this first call lands on "a", the next one, with
    // DSI_DIR_FIRST, on "b", and the third runs off the end.
    ASSERT_TRUE(source.Move(Tavro::DSI::DSI_DIR_PRIOR, -5));
    m_cell->SetNull(true);
    source.GetMetadata(Tavro::DSI::DSI_CATALOG_NAME_COLUMN_TAG, m_cell.Get(), 0, ALL);
    EXPECT_EQ(Utf16(NAMES[0]), Cell());
    ASSERT_TRUE(source.Move(Tavro::DSI::DSI_DIR_FIRST, 0));
    source.GetMetadata(Tavro::DSI::DSI_CATALOG_NAME_COLUMN_TAG, m_cell.Get(), 0, ALL);
    EXPECT_EQ(Utf16(NAMES[1]), Cell());
    EXPECT_FALSE(source.Move(Tavro::DSI::DSI_DIR_FIRST, 0));
}

TEST_F(NameListSourcesTest, ALongNonAsciiNameComesInPiecesOfUtf16)
{
    // 300 characters: Latin, the euro sign and one outside the basic plane
    // (a surrogate pair), so that pieces end inside it.
    std::string utf8;
    // 15 of the 100 rounds add a surrogate pair and 85 add three single units: 15 * 2 + 85 * 3 =
    // 285 units, or 570 bytes.
    for (int i = 0; i < 100; ++i)
    {
        utf8 += (0 == i % 7) ? "\xF0\x9D\x84\x9E" : "k\xC3\xA4\xE2\x82\xAC";
    }
    const tavro_wstring name(utf8.c_str(), static_cast<int32_t>(utf8.size()), ENC_UTF_8);
    DSCatalogOnlyMetadataSource source(DSIMetadataRestrictions(), {name});
    ASSERT_TRUE(source.Move(Tavro::DSI::DSI_DIR_NEXT, 0));

    const int64_t pieceSize = 64;
    std::string joined;
    int pieces = 0;
    for (int64_t offset = 0;; ++pieces)
    {
        const bool more = source.GetMetadata(Tavro::DSI::DSI_CATALOG_NAME_COLUMN_TAG, m_cell.Get(), offset, pieceSize);
        ASSERT_FALSE(m_cell->IsNull());
        ASSERT_LE(m_cell->GetLength(), static_cast<uint32_t>(pieceSize));
        joined += Cell();
        // The offset counts bytes of the UTF-16 text already read, not characters.
        offset += m_cell->GetLength();
        if (!more)
        {
            break;
        }
        // Only the last piece may be short; a short one earlier would mean that the source stopped
        // before the limit.
        ASSERT_EQ(static_cast<uint32_t>(pieceSize), m_cell->GetLength()) << "piece " << pieces;
        ASSERT_LT(pieces, 1000);
    }
    EXPECT_EQ(Utf16(name), joined);
    // Rounds up: (570 + 63) / 64 = 9, that is eight pieces of 64 bytes and one of 58. The break
    // skips the loop's increment, so pieces is 8 here and needs the 1 added.
    EXPECT_EQ((Utf16(name).size() + pieceSize - 1) / pieceSize, static_cast<size_t>(pieces + 1));
}

} // namespace
