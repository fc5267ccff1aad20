/*
 * Runs the DSIPropertyUtilities setters on an in-memory connection, checks the property values
 * they leave there, and then asks the matching readers for their yes or no. Setters and readers
 * meet only in the connection's property map, so a test can also change or omit a single property
 * between the two. A property that is absent makes the connection throw, which drives the readers
 * into their logging path. Each test builds its own connection, so no state passes from one test
 * to the next.
 */
#include "DSI/DSIException.h"
#include "DSI/DSIPropertyUtilities.h"

#include "../Support/exceptions_fakes.h"
#include "dsi_test_doubles.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

using namespace Tavro::DSI;
using Tavro::Support::AttributeData;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

namespace {

// A connection whose properties are a plain map; a missing one raises as a
// connection base does.
class MapConnection : public FerrowTest::BareConnection
{
public:
    // The logger is borrowed and may be null; it must outlive the connection.
    explicit MapConnection(Tavro::Support::ILogger* in_log) : m_log(in_log) {}

    AttributeData* GetProperty(DSIConnPropertyKey in_key) override
    {
        auto found = m_properties.find(in_key);
        if (m_properties.end() == found)
        {
            // The readers have to catch this exception themselves: the tests expect false from
            // them, not a throw.
            throw DSIException(Tavro::Support::DIAG_GENERAL_ERROR, tavro_wstring("DSIConnPropNotFound"));
        }
        return found->second;
    }

    void SetProperty(DSIConnPropertyKey in_key, AutoPtr<AttributeData> in_value) override
    {
        // Ownership moves from the AutoPtr to the map, which frees the value.
        m_properties.TakeOwnership(in_key, in_value.Detach());
    }

    Tavro::Support::ILogger* GetLog() override { return m_log; }

    // For string properties only. A missing key throws out of GetProperty before anything is
    // dereferenced.
    std::string Text(DSIConnPropertyKey in_key) { return GetProperty(in_key)->GetWStringValue()->GetAsUTF8(); }

    DSIConnPropertyMap m_properties;

private:
    Tavro::Support::ILogger* m_log;
};

TEST(DSIPropertyUtilities, CatalogSupportGroup)
{
    MapConnection connection(nullptr);
    DSIPropertyUtilities::SetCatalogSupport(&connection, true);
    EXPECT_EQ("Y", connection.Text(DSI_CONN_CATALOG_NAME));
    EXPECT_EQ("catalog", connection.Text(DSI_CONN_CATALOG_TERM));
    EXPECT_EQ(31u, connection.GetProperty(DSI_CONN_CATALOG_USAGE)->GetUInt32Value());
    EXPECT_TRUE(DSIPropertyUtilities::HasCatalogSupport(&connection));

    // The same connection is used again, so switching support off must overwrite the values set
    // above, not merely leave them out.
    DSIPropertyUtilities::SetCatalogSupport(&connection, false);
    EXPECT_EQ("N", connection.Text(DSI_CONN_CATALOG_NAME));
    EXPECT_EQ("", connection.Text(DSI_CONN_CATALOG_TERM));
    EXPECT_EQ(0u, connection.GetProperty(DSI_CONN_CATALOG_USAGE)->GetUInt32Value());
    EXPECT_FALSE(DSIPropertyUtilities::HasCatalogSupport(&connection));

    // Each part of the group counts.
    DSIPropertyUtilities::SetCatalogSupport(&connection, true);
    // Name and term still say yes at this point; a usage of 0 alone must turn the answer to false.
    connection.SetProperty(DSI_CONN_CATALOG_USAGE, AttributeData::MakeNewUInt32AttributeData(0));
    EXPECT_FALSE(DSIPropertyUtilities::HasCatalogSupport(&connection));
}

TEST(DSIPropertyUtilities, SchemaSupportGroup)
{
    MapConnection connection(nullptr);
    DSIPropertyUtilities::SetSchemaSupport(&connection, true);
    EXPECT_EQ("schema", connection.Text(DSI_CONN_SCHEMA_TERM));
    EXPECT_EQ(31u, connection.GetProperty(DSI_CONN_SCHEMA_USAGE)->GetUInt32Value());
    // The name length is stored as a 16-bit value while the usage is a 32-bit one, so each needs
    // its own getter.
    EXPECT_EQ(256, connection.GetProperty(DSI_CONN_MAX_SCHEMA_NAME_LEN)->GetUInt16Value());
    EXPECT_TRUE(DSIPropertyUtilities::HasSchemaSupport(&connection));

    DSIPropertyUtilities::SetSchemaSupport(&connection, false);
    EXPECT_EQ("", connection.Text(DSI_CONN_SCHEMA_TERM));
    EXPECT_EQ(0u, connection.GetProperty(DSI_CONN_SCHEMA_USAGE)->GetUInt32Value());
    EXPECT_EQ(0, connection.GetProperty(DSI_CONN_MAX_SCHEMA_NAME_LEN)->GetUInt16Value());
    EXPECT_FALSE(DSIPropertyUtilities::HasSchemaSupport(&connection));
}

TEST(DSIPropertyUtilities, StoredProcedureSupportGroupIsCaseSensitive)
{
    MapConnection connection(nullptr);
    DSIPropertyUtilities::SetStoredProcedureSupport(&connection, true);
    EXPECT_EQ("procedure", connection.Text(DSI_CONN_PROCEDURE_TERM));
    EXPECT_EQ("Y", connection.Text(DSI_CONN_PROCEDURES));
    EXPECT_TRUE(DSIPropertyUtilities::HasStoredProcedureSupport(&connection));

    // The term is still "procedure", so the lower-case letter alone is what makes the answer
    // false.
    connection.SetProperty(DSI_CONN_PROCEDURES, AttributeData::MakeNewWStringAttributeData(tavro_wstring("y")));
    EXPECT_FALSE(DSIPropertyUtilities::HasStoredProcedureSupport(&connection));

    DSIPropertyUtilities::SetStoredProcedureSupport(&connection, false);
    EXPECT_EQ("", connection.Text(DSI_CONN_PROCEDURE_TERM));
    EXPECT_EQ("N", connection.Text(DSI_CONN_PROCEDURES));
    EXPECT_FALSE(DSIPropertyUtilities::HasStoredProcedureSupport(&connection));
}

TEST(DSIPropertyUtilities, ReadOnlyKeepsTheAccessModeReadWrite)
{
    MapConnection connection(nullptr);
    // The order matters: with true first, the second pass has to replace "Y" by "N" and cannot
    // pass on a fresh connection's state. The access mode must be the same after both.
    for (bool readOnly : {true, false})
    {
        DSIPropertyUtilities::SetReadOnly(&connection, readOnly);
        EXPECT_EQ(static_cast<uint32_t>(SQL_MODE_READ_WRITE),
                  connection.GetProperty(DSI_CONN_ACCESS_MODE)->GetUInt32Value());
        EXPECT_EQ(readOnly ? "Y" : "N", connection.Text(DSI_CONN_DATA_SOURCE_READ_ONLY));
    }
}

TEST(DSIPropertyUtilities, ReadersAnswerFalseAndLogWhenAPropertyIsMissing)
{
    FerrowTest::FakeLogger log(Tavro::Support::LOG_ERROR);
    MapConnection connection(&log);
    // The usage is present and not 0, so a false answer can come only from the properties that are
    // missing.
    connection.SetProperty(DSI_CONN_SCHEMA_USAGE, AttributeData::MakeNewUInt32AttributeData(31));

    EXPECT_FALSE(DSIPropertyUtilities::HasSchemaSupport(&connection));
    ASSERT_EQ(1u, log.Records().size());
    EXPECT_EQ("LogErrorException", log.Records()[0].operation);
    EXPECT_EQ("Tavro::DSI|DSIPropertyUtilities|HasSchemaSupport", log.Records()[0].where);

    EXPECT_FALSE(DSIPropertyUtilities::HasCatalogSupport(&connection));
    EXPECT_FALSE(DSIPropertyUtilities::HasStoredProcedureSupport(&connection));
    // Three failing calls, one record each: the one checked above and the two just made.
    EXPECT_EQ(3u, log.Records().size());

    // Without a logger the property still throws, and the reader must get by with the null from
    // GetLog and answer false.
    MapConnection withoutLog(nullptr);
    EXPECT_FALSE(DSIPropertyUtilities::HasSchemaSupport(&withoutLog));
}

} // namespace
