// What the data-transfer tests share: a connection of the test driver, a
// diagnostic manager, results scripted on that connection, application
// buffers, and the diagnostic records read back as (SQLSTATE, row, column).
#pragma once

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "ODBC/DiagManager.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "TestDSIDriver.h"
#include "TestResult.h"
#include "odbc_fixture.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

namespace FerrowTest {

// One diagnostic record as a fetch reports it.
struct CellDiagnostic
{
    std::string m_state;
    int64_t m_row;
    int32_t m_column;

    bool operator==(const CellDiagnostic& in_other) const
    {
        return m_state == in_other.m_state && m_row == in_other.m_row && m_column == in_other.m_column;
    }
};

inline std::ostream& operator<<(std::ostream& io_stream, const CellDiagnostic& in_cell)
{
    return io_stream << in_cell.m_state << "@(" << in_cell.m_row << "," << in_cell.m_column << ")";
}

// Every record of the diagnostics, in the order the application reads them.
inline std::vector<CellDiagnostic> CellDiagnostics(Tavro::ODBC::DiagManager& in_diagnostics)
{
    std::vector<CellDiagnostic> records;
    int32_t count = 0;
    in_diagnostics.SQLGetDiagFieldW(0, SQL_DIAG_NUMBER, &count, 0, nullptr);
    for (int16_t i = 1; i <= count; ++i)
    {
        CellDiagnostic record{};
        WideBuffer state(6);
        in_diagnostics.SQLGetDiagRecW(i, state.Data(), nullptr, nullptr, 0, nullptr);
        record.m_state = state.Text();
        in_diagnostics.SQLGetDiagFieldW(i, SQL_DIAG_ROW_NUMBER, &record.m_row, 0, nullptr);
        in_diagnostics.SQLGetDiagFieldW(i, SQL_DIAG_COLUMN_NUMBER, &record.m_column, 0, nullptr);
        records.push_back(record);
    }
    return records;
}

class DataTransferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_environment = Tavro::DSI::DSIDriverSingleton::GetDSIDriver()->CreateEnvironment();
        m_connection = m_environment->CreateConnection();
        m_diag = std::make_unique<Tavro::ODBC::DiagManager>(ODBCTestEnvironment::MessageSource(), W("server"),
                                                            W("connection"));
    }

    void TearDown() override
    {
        m_results.clear();
        m_diag.reset();
        m_connection.Attach(nullptr);
        m_environment.Attach(nullptr);
    }

    // A result over the connection, positioned before its first row.
    TestResult& MakeResult(TestResultScript in_script)
    {
        m_results.push_back(std::make_unique<TestResult>(*m_connection, std::move(in_script)));
        return *m_results.back();
    }

    // An application buffer of the C type at in_data, in_length bytes.
    Tavro::Support::AutoPtr<Tavro::Support::SqlCData> MakeTarget(int16_t in_cType, void* in_data, int64_t in_length)
    {
        Tavro::Support::AutoPtr<Tavro::Support::SqlCData> target(
            new Tavro::Support::SqlCData(*m_connection->GetSqlCTypeMetadataFactory(), in_cType));
        target->SetData(in_data);
        target->GetMetadata()->SetOctetLength(static_cast<uint64_t>(in_length));
        return target;
    }

    // Every record posted so far, in the order the application reads them.
    std::vector<CellDiagnostic> Diagnostics() { return CellDiagnostics(*m_diag); }

    Tavro::Support::AutoPtr<Tavro::DSI::IEnvironment> m_environment;
    Tavro::Support::AutoPtr<Tavro::DSI::IConnection> m_connection;
    std::unique_ptr<Tavro::ODBC::DiagManager> m_diag;
    std::vector<std::unique_ptr<TestResult>> m_results;
};

} // namespace FerrowTest
