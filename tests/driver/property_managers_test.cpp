// The server-side property managers: how a statement text assigns their
// property, the value they apply once the statement succeeded, and the DESC
// statements the quoted-identifier manager writes, through the client
// against the test server.
#include "statement_execution_testing.h"

using namespace FerrowTest;
using FerrowTestServer::ServerOptions;
using Tavro::Drune::DruneSettings;

namespace {

const char QUOTED[] = "hive.support.quoted.identifiers";
const char UNIQUE[] = "hive.resultset.use.unique.column.names";

class PropertyManagersTest : public ServerClientTest
{
protected:
    void StartSynchronous()
    {
        Start(ServerOptions(), [](DruneSettings& io) {
            io.m_useAsyncExec = false;
            io.m_enableDirectResults = false;
        });
    }

    // Runs in_statement for its effect; the key it raised, "" for none.
    std::string Run(const std::string& in_statement)
    {
        auto context = Context(in_statement, true);
        return CatchKeyAndState([&] { m_client->Execute(*context); }).m_key;
    }

    // The text the client sent for a description of the table.
    std::string DescribeText(const std::string& in_schema, const std::string& in_table)
    {
        {
            auto context = Context("DESC placeholder", false);
            context->m_descSchemaName = &in_schema;
            context->m_descTableName = &in_table;
            CatchKeyAndState([&] { m_client->Execute(*context); });
        }
        const std::vector<std::string> calls = CallsSinceMark();
        m_mark = m_server->Calls().size();
        return calls.empty() ? std::string() : calls.front();
    }
};

TEST_F(PropertyManagersTest, TheValueStartsAfterTheEqualsSignOfAnAssignment)
{
    StartSynchronous();
    struct Case
    {
        std::string text;
        long position; // -1: none
    };
    const std::string name = UNIQUE;
    const Case cases[] = {
        {"SET " + name + "=false", static_cast<long>(name.size()) + 5},
        {"  set\t" + name + " =  x", static_cast<long>(name.size()) + 8},
        {"SeT" + name + "=1", static_cast<long>(name.size()) + 4},
        {name + "=false", static_cast<long>(name.size()) + 1},
        {"SET HIVE.RESULTSET.USE.UNIQUE.COLUMN.NAMES=true", static_cast<long>(name.size()) + 5},
        {"SET " + name + ".more=false", -1},
        {"SET " + name, -1},
        {"SET " + name + " ", -1},
        {"RESET " + name + "=false", -1},
        {"SELECT " + name + "=1", -1},
        {"", -1},
        {"SET", -1},
    };
    for (const Case& one : cases)
    {
        const std::optional<size_t> found = m_unique.GetSSPValue(one.text);
        EXPECT_EQ(one.position, found ? static_cast<long>(*found) : -1L) << one.text;
    }
}

TEST_F(PropertyManagersTest, UniqueColumnNamesFollowSuccessfulAssignments)
{
    StartSynchronous();
    // Never told anything: off.
    EXPECT_FALSE(m_unique.IsUniqueColumnNameEnabled(*m_client));
    const std::pair<std::string, bool> steps[] = {
        {std::string("SET ") + UNIQUE + "=true", true},   {std::string("SET ") + UNIQUE + "=false", false},
        {std::string("SET ") + UNIQUE + "= false", true}, {std::string("SET ") + UNIQUE + "=FALSE", true},
        {std::string("SET ") + UNIQUE + "=false", false}, {std::string("SET ") + UNIQUE + "=", false},
    };
    for (const auto& step : steps)
    {
        EXPECT_EQ("", Run(step.first));
        EXPECT_EQ(step.second, m_unique.IsUniqueColumnNameEnabled(*m_client)) << step.first;
    }
    EXPECT_FALSE(m_unique.IsRefreshNeeded());
    // A refresh never asks the server: the value stays the driver's.
    m_unique.NotifyOpenSession();
    m_mark = m_server->Calls().size();
    EXPECT_FALSE(m_unique.IsUniqueColumnNameEnabled(*m_client));
    EXPECT_TRUE(CallsSinceMark().empty());
}

TEST_F(PropertyManagersTest, AFailedAssignmentChangesNothing)
{
    StartSynchronous();
    EXPECT_EQ("", Run(std::string("SET ") + UNIQUE + "=true"));
    AddFault("call=ExecuteStatement,kind=error,sqlState=HY000,message=refused");
    EXPECT_EQ("DruneTCLIServiceClientStatusError", Run(std::string("SET ") + UNIQUE + "=false"));
    EXPECT_TRUE(m_unique.IsUniqueColumnNameEnabled(*m_client));
}

TEST_F(PropertyManagersTest, OnlyTheTextThatRanSetsTheProperty)
{
    StartSynchronous();
    const char REFUSED[] = "call=ExecuteStatement,kind=error,sqlState=HY000,errorCode=10001,message=cannot recognize";
    EXPECT_EQ("", Run(std::string("SET ") + UNIQUE + "=true"));
    const std::string translated = std::string("SET ") + UNIQUE + "=false";
    // A query whose text holds "false" where the translation's value began.
    std::string query = "SELECT 1 --";
    query.resize(translated.size() - 5, ' ');
    query += "false";
    const std::pair<std::string, bool> cases[] = {{query, true}, {std::string("SET ") + UNIQUE + "=true", true}};
    for (const auto& one : cases)
    {
        AddFault(REFUSED);
        // The translation sets the property; the server refuses it and the
        // application's own text runs instead.
        auto context = Context(translated, true, &one.first);
        EXPECT_EQ("", CatchKeyAndState([&] { m_client->Execute(*context); }).m_key);
        EXPECT_EQ(one.second, m_unique.IsUniqueColumnNameEnabled(*m_client)) << one.first;
    }
}

TEST_F(PropertyManagersTest, DescStatementsFollowTheQuotedIdentifierSetting)
{
    StartSynchronous();
    m_mark = m_server->Calls().size();
    // Never told anything: backquotes, doubled inside a name.
    EXPECT_EQ("ExecuteStatement DESC `default`.`all_types`", DescribeText("default", "all_types"));
    EXPECT_EQ("ExecuteStatement DESC `default`.`odd``name`", DescribeText("default", "odd`name"));
    EXPECT_EQ("", Run(std::string("SET ") + QUOTED + " = column, none"));
    m_mark = m_server->Calls().size();
    EXPECT_TRUE(m_quoted.IsQuotedIdentifiersNone());
    EXPECT_EQ("ExecuteStatement DESC default.all_types", DescribeText("default", "all_types"));
    // A name that needs quoting is refused rather than sent bare.
    EXPECT_EQ("", DescribeText("default", "odd`name"));
    EXPECT_EQ("", Run(std::string("SET ") + QUOTED + "=column"));
    m_mark = m_server->Calls().size();
    EXPECT_FALSE(m_quoted.IsQuotedIdentifiersNone());
    EXPECT_EQ("ExecuteStatement DESC `default`.`all_types`", DescribeText("default", "all_types"));
    // "None" is not "none".
    EXPECT_EQ("", Run(std::string("SET ") + QUOTED + "=None"));
    EXPECT_FALSE(m_quoted.IsQuotedIdentifiersNone());
    // Every begun bracket ended, also that of the refused description,
    // which failed before the later managers began.
    EXPECT_EQ(m_counter.m_begins + 1, m_counter.m_ends);
}

} // namespace
