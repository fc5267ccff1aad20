// DATABASE() and USER() read the connection's string once, through the
// statement's data-engine context, when the node is built.
#include "engine_testing.h"
#include "etree_testing.h"
#include "scalar_fn_testing.h"

#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETSystemFns.h"
#include "Support/AttributeData.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <memory>
#include <optional>
#include <string>

using namespace Tavro::SQLEngine;
using namespace ETreeTesting;
using Tavro::Support::AttributeData;
using Tavro::Support::AutoPtr;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::tavro_wstring;

namespace {

class ConnectionFnTest : public FerrowTest::EngineTest
{
protected:
    // The connection's string for the key; a text in the null state when
    // none is given.
    void SetText(Tavro::DSI::DSIConnPropertyKey in_key, const char* in_text)
    {
        m_setup.m_connection.SetProperty(
            in_key, AttributeData::MakeNewWStringAttributeData(in_text ? tavro_wstring(in_text) : tavro_wstring()));
    }

    DSIExtDataEngineContext* Context()
    {
        if (!m_engine)
        {
            m_engine = Engine();
            m_engine->CreateContext();
        }
        return m_engine->GetSharedContext().Get();
    }

    std::optional<std::string> Read(ETValueExpr& io_node, int64_t in_pieceSize = -1)
    {
        AutoPtr<SqlTypeMetadata> result = MetadataOf(SQL_VARCHAR);
        return ReadText(io_node, *result, in_pieceSize);
    }

    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
};

} // namespace

TEST_F(ConnectionFnTest, DatabaseIsTheCatalogFirstReadAndStaysSo)
{
    SetText(Tavro::DSI::DSI_CONN_CURRENT_CATALOG, "sales");
    ETDatabaseFn database(Context());
    EXPECT_EQ("ETDatabaseFn", database.GetLogString().GetAsUTF8());
    EXPECT_EQ("sales", Read(database));
    EXPECT_EQ("sales", Read(database, 2)) << "in pieces of the caller's size";

    // A later change of the catalog reaches neither this node nor one built
    // later through the same context.
    SetText(Tavro::DSI::DSI_CONN_CURRENT_CATALOG, "other");
    EXPECT_EQ("sales", Read(database));
    ETDatabaseFn later(Context());
    EXPECT_EQ("sales", Read(later));
}

TEST_F(ConnectionFnTest, UserIsTheUserName)
{
    SetText(Tavro::DSI::DSI_CONN_USER_NAME, "alice");
    ETUserFn user(Context());
    EXPECT_EQ("ETUserFn", user.GetLogString().GetAsUTF8());
    EXPECT_EQ("alice", Read(user));
}

TEST_F(ConnectionFnTest, NoStringIsNullAndAnEmptyOneStaysEmpty)
{
    SetText(Tavro::DSI::DSI_CONN_USER_NAME, nullptr);
    SetText(Tavro::DSI::DSI_CONN_CURRENT_CATALOG, "");
    ETUserFn user(Context());
    ETDatabaseFn database(Context());
    EXPECT_FALSE(Read(user));
    EXPECT_EQ("", Read(database));
}
