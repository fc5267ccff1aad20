// CREATE and DROP of tables and indexes, and CREATE TABLE AS SELECT, from
// SQL text to the in-memory engine: the statement's descriptors reach the
// engine unchanged, and the new table of CREATE TABLE AS SELECT takes its
// columns from the query the engine runs.
#include "OracleQueryTest.h"

#include "DSI/IColumn.h"
#include "DSI/ITableTemplate.h"
#include "SQLEngine/TableSpecification.h"
#include "Support/AttributeData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>
#include <vector>

using namespace FerrowTest;

namespace {

// A template of the new table that takes every row and keeps none.
class DiscardingTemplate : public Tavro::DSI::ITableTemplate
{
public:
    void AppendRow() override {}
    bool WriteData(uint16_t, Tavro::Support::SqlData*, int64_t, bool) override { return false; }
    void Finish() override {}
};

class DdlTest : public OracleQueryTest
{
protected:
    DdlTest()
    {
        for (const auto key : {Tavro::DSI::DSI_CONN_CREATE_TABLE, Tavro::DSI::DSI_CONN_DDL_INDEX,
                               Tavro::DSI::DSI_CONN_DROP_TABLE})
        {
            m_setup.m_connection.SetProperty(key, Tavro::Support::AttributeData::MakeNewUInt32AttributeData(0xFFFF));
        }
        m_setup.m_connection.SetProperty(
            Tavro::DSI::DSI_CONN_DATA_SOURCE_READ_ONLY,
            Tavro::Support::AttributeData::MakeNewWStringAttributeData(Tavro::Support::tavro_wstring(L"N")));
        AddGeneratedTable("t", {{"a", SQL_INTEGER}, {"b", SQL_BIGINT}, {"d", SQL_VARCHAR}}, 5);
        // Each new table's columns as "name:type" ("?" for an unnamed one)
        // and its constraint count.
        m_catalog->m_tableTemplates = [this](const Tavro::SQLEngine::TableSpecification& in_table) {
            std::string text = in_table.GetName().GetAsUTF8() + "(";
            Tavro::DSI::IColumns* columns = in_table.GetColumns();
            for (uint16_t index = 0; index < columns->GetColumnCount(); ++index)
            {
                Tavro::DSI::IColumn* column = columns->GetColumn(index);
                Tavro::Support::tavro_wstring name;
                column->GetName(name);
                text += (0 == index ? "" : ",") + (column->IsUnnamed() ? "?" : name.GetAsUTF8()) + ":" +
                        std::to_string(column->GetMetadata()->GetSqlType());
            }
            m_specifications.push_back(text + ") " + std::to_string(in_table.GetConstraints().size()));
            return Tavro::Support::AutoPtr<Tavro::DSI::ITableTemplate>(new DiscardingTemplate());
        };
    }

    // The engine's DDL calls of the statement.
    std::vector<std::string> DdlCalls(const std::string& in_sql)
    {
        m_catalog->m_ddlCalls.clear();
        const auto raised = Raised([&] { EngineRows(in_sql); });
        if (raised)
        {
            m_catalog->m_ddlCalls.push_back("raised " + raised->GetMessageKeyOrText().GetAsUTF8() + " " +
                                            Parameters(*raised));
        }
        return m_catalog->m_ddlCalls;
    }

    std::vector<std::string> m_specifications;
};

} // namespace

TEST_F(DdlTest, TableAndIndexDefinitionsReachTheEngineUnchanged)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"CREATE TABLE n (x INTEGER, y VARCHAR(8))", {"CreateTable ..n(x:4,y:12)"}},
        {"CREATE INDEX ix ON t (a, d)", {"CreateIndex t.ix(a:2,d:2) "}},
        {"CREATE UNIQUE INDEX ux ON t (b)", {"CreateIndex t.ux(b:2)  unique"}},
        {"DROP TABLE t", {"DropTable ..t 2"}},
    };
    for (const auto& statement : cases)
    {
        EXPECT_EQ(statement.second, DdlCalls(statement.first)) << statement.first;
    }
}

TEST_F(DdlTest, ANewTableFromAQueryTakesTheQuerysColumnsAndNoConstraints)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        // Named by the statement, typed as the query delivers them.
        {"CREATE TABLE n1 (x, y) AS SELECT a, b FROM t", "n1(x:4,y:-5) 0"},
        // Named by the query.
        {"CREATE TABLE n2 AS SELECT a, b + 1 AS c, d AS e FROM t WHERE a > 0", "n2(a:4,c:8,e:12) 0"},
    };
    for (const auto& statement : cases)
    {
        m_specifications.clear();
        EXPECT_EQ((std::vector<std::string>{"BeginCreateTable .." + statement.second.substr(0, 2)}),
                  DdlCalls(statement.first))
            << statement.first;
        EXPECT_EQ(std::vector<std::string>{statement.second}, m_specifications) << statement.first;
    }
}
