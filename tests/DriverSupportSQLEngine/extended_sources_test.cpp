// The engine's table and column sources with the product's table types and
// remarks, over the in-memory engine and fake helpers.
#include "engine_catalog_testing.h"
#include "dsi_message_testing.h"

#include "DriverSupportSQLEngine/DSDSIExtMetadataSources.h"

#include <gtest/gtest.h>

#include <map>

using Tavro::DriverSupport::DSDSIExtColumnMetadataSource;
using Tavro::DriverSupport::DSDSIExtTablesMetadataSource;
using Tavro::Support::tavro_wstring;

namespace {

class FakeTableTypes : public Tavro::DriverSupport::ITableTypeMetadataHelper
{
public:
    const std::string& GetTableType(const tavro_wstring&, const tavro_wstring&, const tavro_wstring& in_table) override
    {
        m_answer = ("people" == in_table.GetAsUTF8()) ? "VIEW" : "TABLE";
        return m_answer;
    }

private:
    std::string m_answer;
};

// Remarks by column name: "id" has none (null), "name" an empty one.
class FakeRemarks : public Tavro::DriverSupport::IRemarksMetadataHelper
{
public:
    const tavro_wstring& GetColumnRemarks(const tavro_wstring&, const tavro_wstring&, const tavro_wstring& in_table,
                                          const tavro_wstring& in_column, int in_columnIndex) override
    {
        m_asked.push_back(in_table.GetAsUTF8() + "." + in_column.GetAsUTF8() + "#" + std::to_string(in_columnIndex));
        const std::string column = in_column.GetAsUTF8();
        m_answer = ("id" == column) ? tavro_wstring() : (("name" == column) ? tavro_wstring(L"") : tavro_wstring(L"note"));
        return m_answer;
    }
    const tavro_wstring& GetTableRemarks(const tavro_wstring&, const tavro_wstring&, const tavro_wstring&) override
    {
        return m_answer;
    }

    std::vector<std::string> m_asked;

private:
    tavro_wstring m_answer;
};

class ExtendedSourcesTest : public FerrowTest::EngineCatalogTest
{
protected:
    // The column of every row of the source, in the source's order.
    std::vector<std::string> Read(Tavro::DSI::DSIMetadataSource& io_source, Tavro::DSI::DSIOutputMetadataColumnTag in_tag)
    {
        std::vector<std::string> values;
        while (io_source.Move(Tavro::DSI::DSI_DIR_NEXT, 0))
        {
            values.push_back(SourceText(io_source, Tavro::DSI::DSI_TABLE_NAME_COLUMN_TAG) + ":" +
                             SourceText(io_source, in_tag));
        }
        return values;
    }

    FerrowTest::CollectingLogger m_log;
};

TEST_F(ExtendedSourcesTest, TableTypesComeFromTheHelper)
{
    auto engine = Engine();
    FakeTableTypes types;
    DSDSIExtTablesMetadataSource tables({}, engine->GetMetadataHelper(), types, engine.get(), m_log);
    EXPECT_EQ((std::vector<std::string>{"people:VIEW", "orders:TABLE"}), Read(tables, Tavro::DSI::DSI_TABLE_TYPE_COLUMN_TAG));
}

TEST_F(ExtendedSourcesTest, RemarksAreNullOrEmptyAsTheHelperSays)
{
    auto engine = Engine();
    FakeRemarks remarks;
    Tavro::DSI::DSIMetadataRestrictions people{{Tavro::DSI::DSI_TABLE_NAME_COLUMN_TAG, tavro_wstring(L"people")}};
    DSDSIExtColumnMetadataSource columns(people, engine->GetMetadataHelper(), remarks, engine.get(), m_log);
    EXPECT_EQ((std::vector<std::string>{"people:NULL", "people:"}), Read(columns, Tavro::DSI::DSI_REMARKS_COLUMN_TAG));
    EXPECT_EQ((std::vector<std::string>{"people.id#0", "people.name#1"}), remarks.m_asked);
}

} // namespace
