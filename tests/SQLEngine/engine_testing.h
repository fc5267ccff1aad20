// The parts the SQL engine's tests share: a statement under a connection and
// an environment of the DSI bases, the in-memory data engine over it, and the
// exception a call raises.
#pragma once

#include "MemoryDataEngine.h"
#include "catalog_testing.h"
#include "QuietWarningListener.h"
#include "metadata_source_testing.h"
#include "typed_data_singletons.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IResult.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Exceptions/ErrorException.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace FerrowTest {

// The ErrorException the call raises; none when it returns (other kinds
// pass through and fail the test).
inline std::optional<Tavro::Support::ErrorException> Raised(const std::function<void()>& in_call)
{
    try
    {
        in_call();
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        return e;
    }
    return std::nullopt;
}

// Whether the call raises an exception of the given class.
template <class Exception>
bool RaisesA(const std::function<void()>& in_call)
{
    try
    {
        in_call();
    }
    catch (const Exception&)
    {
        return true;
    }
    catch (...)
    {
    }
    return false;
}

// The message parameters of a raised exception, joined by "|".
inline std::string Parameters(const Tavro::Support::ErrorException& in_exception)
{
    std::string joined;
    for (const Tavro::Support::tavro_wstring& parameter : in_exception.GetMessageParams())
    {
        joined += (joined.empty() ? "" : "|") + parameter.GetAsUTF8();
    }
    return joined;
}

// A statement with a warning listener, as the ODBC layer's statements have.
class ListeningStatement : public LoggedStatement
{
public:
    using LoggedStatement::LoggedStatement;

    Tavro::Support::IWarningListener* GetWarningListener() override { return &m_listener; }
    // The sorted catalog results reserve memory under the query time-out.
    Tavro::Support::AttributeData* GetProperty(Tavro::DSI::DSIStmtPropertyKey in_key) override
    {
        return (Tavro::DSI::DSI_STMT_QUERY_TIMEOUT == in_key) ? m_queryTimeout.Get() : nullptr;
    }

private:
    QuietWarningListener m_listener;
    Tavro::Support::AutoPtr<Tavro::Support::AttributeData> m_queryTimeout{
        Tavro::Support::AttributeData::MakeNewUIntNativeAttributeData(0)};
};

class EngineTest : public ::testing::Test
{
protected:
    // The statement's memory context reads the settings of the process's
    // driver.
    EngineTest() : m_catalog(MemoryCatalog::Sample())
    {
        for (const auto key : {Tavro::DSI::DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE,
                               Tavro::DSI::DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE,
                               Tavro::DSI::DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH})
        {
            m_setup.m_driver.SetInt32Property(key, 65532);
        }
        Tavro::DSI::DSIDriverSingleton::SetInstance(&m_setup.m_driver, 1);
    }
    ~EngineTest() override
    {
        Tavro::DSI::DSIDriverSingleton::SetInstance(nullptr, 0);
        EXPECT_EQ(0, RowsSource::s_alive);
    }

    // The texts of one column over the rows left in the result.
    std::vector<std::string> TextColumn(Tavro::DSI::IResult& io_result, uint16_t in_column)
    {
        Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> type =
            m_setup.m_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(SQL_WVARCHAR);
        Tavro::Support::AutoPtr<Tavro::Support::SqlData> cell =
            m_setup.m_connection.GetSqlDataFactory()->CreateNewSqlData(type.Get());
        std::vector<std::string> texts;
        while (io_result.Move(Tavro::DSI::DSI_DIR_NEXT, 0))
        {
            io_result.RetrieveData(in_column, cell.Get(), 0, -1);
            texts.push_back(Tavro::Support::tavro_wstring(*cell).GetAsUTF8());
        }
        return texts;
    }

    std::unique_ptr<MemoryDataEngine> Engine(bool in_setDefaults = true)
    {
        return std::make_unique<MemoryDataEngine>(&m_statement, m_catalog, in_setDefaults);
    }

    TypedDataSingletons m_typedData;
    CatalogSetup m_setup;
    ListeningStatement m_statement{m_setup.m_connection};
    std::shared_ptr<MemoryCatalog> m_catalog;
};

} // namespace FerrowTest
