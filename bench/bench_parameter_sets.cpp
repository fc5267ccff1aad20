// Parameter rows of one execution, over the test driver.
//
// Bound input values into the data store's sources through InputParamSetIter:
// 100,000 rows of 5 integer parameters. Target: at least 2 million values a
// second. The reference is the plain path: copying the same values out of
// the application's arrays.
//
// A 100 MB text value sent with SQLPutData in 64 KiB pieces and pushed to the
// data store in chunks unchanged (the copy kind). Target: at least 1 GB/s.
// The reference is memcpy of the same pieces.
#include "DSI/IConnection.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/Connection.h"
#include "ODBC/ConnectionState.h"
#include "ODBC/Driver.h"
#include "ODBC/Environment.h"
#include "ODBC/ExecutionContextFactory.h"
#include "ODBC/InputParamSetIter.h"
#include "ODBC/ParameterSetStatusSet.h"
#include "ODBC/NeedDataSearch.h"
#include "ODBC/ParamValueConverter.h"
#include "ODBC/PreConvertedPushedParameterData.h"
#include "ODBC/PushedParamConverter.h"
#include "ODBC/Statement.h"
#include "Support/TypedDataWrapper/SqlCDataPool.h"

#include "PushedDataQueryExecutor.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include "bench_reference.h"

#include <cstdint>
#include <cstring>
#include <vector>

using namespace Tavro::ODBC;

namespace {

constexpr uint64_t ROWS = 100000;
constexpr uint16_t PARAMETERS = 5;
constexpr size_t VALUE_BYTES = 100u * 1000u * 1000u;
constexpr size_t PIECE_BYTES = 64u * 1024u;

// A statement on a connected connection of the test driver, made once.
Statement& NewStatement()
{
    static Connection* connection = [] {
        Driver* driver = Driver::GetDriver();
        void* environmentHandle = nullptr;
        driver->CreateEnvironment(&environmentHandle);
        Environment* environment = driver->GetEnvironment(environmentHandle);
        environment->SQLSetEnvAttr(SQL_ATTR_ODBC_VERSION, reinterpret_cast<void*>(SQL_OV_ODBC3), 0);
        void* connectionHandle = nullptr;
        environment->SQLAllocHandle(SQL_HANDLE_DBC, environmentHandle, &connectionHandle);
        Connection* made = driver->GetConnectionHandleMap().MapConnectionHandle(connectionHandle);
        made->GetDSIConnection()->Connect(Tavro::DSI::DSIConnSettingRequestMap());
        made->GetStateManager().NotifyConnected();
        return made;
    }();
    void* statementHandle = nullptr;
    connection->GetCurrentState()->SQLAllocHandle(*connection, SQL_HANDLE_STMT, nullptr, &statementHandle);
    return *Driver::GetDriver()->GetStatementHandleMap().MapStatementHandle(statementHandle);
}

struct ArrayFixture
{
    ArrayFixture() : m_statement(NewStatement()), m_values(PARAMETERS, std::vector<int32_t>(ROWS)),
                     m_lengths(PARAMETERS, std::vector<int64_t>(ROWS, 4))
    {
        for (uint16_t parameter = 1; parameter <= PARAMETERS; ++parameter)
        {
            for (uint64_t row = 0; row < ROWS; ++row)
            {
                m_values[parameter - 1][row] = static_cast<int32_t>(row * parameter);
            }
            m_statement.SQLBindParameter(parameter, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0,
                                         m_values[parameter - 1].data(), 4, m_lengths[parameter - 1].data());
        }
        m_statement.SQLSetStmtAttrW(SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<void*>(ROWS), 0);
    }

    Statement& m_statement;
    std::vector<std::vector<int32_t>> m_values;
    std::vector<std::vector<int64_t>> m_lengths;
};

ArrayFixture& Arrays()
{
    static ArrayFixture fixture;
    return fixture;
}

void InputSetsThroughTheIterator(benchmark::State& state)
{
    ArrayFixture& fixture = Arrays();
    const ParameterSets sets(*fixture.m_statement.GetAPD(), true);
    PreConvertedPushedParameterData preConverted(PARAMETERS);
    // No status array: the sets' statuses go nowhere, as for an application
    // that gives none.
    ParameterSetStatusSet statuses(nullptr, sets);
    for (auto _ : state)
    {
        ParamValueConverter converter(fixture.m_statement);
        InputParamSetIter iterator(fixture.m_statement, PARAMETERS, sets, converter, preConverted, statuses);
        while (iterator.Next())
        {
            benchmark::DoNotOptimize(iterator.GetParameterSetIndex());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS * PARAMETERS));
}

void InputValuesCopied(benchmark::State& state)
{
    ArrayFixture& fixture = Arrays();
    std::vector<int32_t> target(PARAMETERS);
    for (auto _ : state)
    {
        for (uint64_t row = 0; row < ROWS; ++row)
        {
            for (uint16_t parameter = 0; parameter < PARAMETERS; ++parameter)
            {
                target[parameter] = fixture.m_values[parameter][row];
            }
            benchmark::DoNotOptimize(target.data());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS * PARAMETERS));
}

// Pushed chunks go nowhere: the measure is the ODBC layer's side.
class DiscardingExecutor : public FerrowTest::PushedDataQueryExecutor
{
public:
    DiscardingExecutor() : PushedDataQueryExecutor({FerrowTest::TestParameterSpec{1, SQL_VARCHAR, 0, {}, {}, {}}}, 0) {}
    void PushParamData(uint64_t, Tavro::DSI::IParameterSource* in_source) override
    {
        uint32_t length = 0;
        benchmark::DoNotOptimize(in_source->GetInputData(length));
    }
};

class Locator : public INeedDataLocator
{
public:
    explicit Locator(ExecutionContextFactory& in_factory) : m_search(in_factory) {}
    NeedDataOutcome LocateNextNeedDataParam(std::optional<PushedParamCoord>& out_coord) override
    {
        return m_search.LocateNextNeedDataParam(out_coord);
    }

private:
    ClassicNeedDataSearch m_search;
};

struct PieceFixture
{
    PieceFixture() : m_statement(NewStatement()), m_value(VALUE_BYTES, 'v')
    {
        m_statement.SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 0, 0, m_buffer, 0, &m_atExec);
    }

    Statement& m_statement;
    char m_buffer[8] = {};
    int64_t m_atExec = SQL_DATA_AT_EXEC;
    std::vector<char> m_value;
};

PieceFixture& Pieces()
{
    static PieceFixture fixture;
    return fixture;
}

void PutDataInPieces(benchmark::State& state)
{
    PieceFixture& fixture = Pieces();
    Tavro::DSI::IConnection& connection = *fixture.m_statement.GetParentConnection()->GetDSIConnection();
    DiscardingExecutor executor;
    for (auto _ : state)
    {
        PushedParamConverter converter(fixture.m_statement, *connection.GetSqlCDataPool(),
                                       *connection.GetTypeConversionInfo(), executor);
        ExecutionContextFactory factory(fixture.m_statement, executor, converter);
        converter.Initialize(factory.GetNumParams());
        Locator locator(factory);
        factory.GetExecutionContext(converter.GetParamValueConverter());
        factory.FindNextNeedDataParam(locator);
        for (size_t done = 0; done < VALUE_BYTES; done += PIECE_BYTES)
        {
            const size_t piece = std::min(PIECE_BYTES, VALUE_BYTES - done);
            factory.PutData(fixture.m_value.data() + done, static_cast<int64_t>(piece));
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * VALUE_BYTES));
}

void PiecesCopied(benchmark::State& state)
{
    PieceFixture& fixture = Pieces();
    std::vector<char> chunk(65532);
    for (auto _ : state)
    {
        for (size_t done = 0; done < VALUE_BYTES; done += PIECE_BYTES)
        {
            const size_t piece = std::min(PIECE_BYTES, VALUE_BYTES - done);
            for (size_t at = 0; at < piece; at += chunk.size())
            {
                const size_t part = std::min(chunk.size(), piece - at);
                std::memcpy(chunk.data(), fixture.m_value.data() + done + at, part);
                benchmark::DoNotOptimize(chunk.data());
            }
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * VALUE_BYTES));
}

const bool REGISTERED = [] {
    FerrowBench::RegisterWithReference("InputParamSetIter/100k rows x 5 SQL_C_LONG", InputSetsThroughTheIterator,
                                       "values copied", InputValuesCopied);
    auto pair = FerrowBench::RegisterWithReference("PutData/100 MB in 64 KiB pieces, copy kind", PutDataInPieces,
                                                   "memcpy", PiecesCopied);
    pair.first->Unit(benchmark::kMillisecond);
    pair.second->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace


