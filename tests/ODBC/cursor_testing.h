// What the cursor tests share: a connected statement of the test driver, a
// forward-only cursor over a scripted result of the statement's connection,
// columns bound through the statement's ARD, and the outcomes of fetches and
// SQLGetData as the application sees them.
#pragma once

#include "DSI/DSIStmtPropertyKey.h"
#include "DSI/IStatement.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/ForwardOnlyCursor.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/Statement.h"
#include "Support/AttributeData.h"
#include "TestDSIDriver.h"
#include "connection_testbed.h"
#include "data_transfer_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

namespace FerrowTest {

/// A forward-only cursor whose batches of truncation warnings show.
class ObservedCursor : public Tavro::ODBC::ForwardOnlyCursor
{
public:
    using ForwardOnlyCursor::ForwardOnlyCursor;

    /// The converter built for a bound column, null when none.
    const void* BoundConverterOf(uint16_t in_column) const
    {
        const RecordCache& entry = m_recordCache.at(in_column);
        return entry.m_fixedConverter.IsNull() ? static_cast<const void*>(entry.m_multipartConverter.Get())
                                               : static_cast<const void*>(entry.m_fixedConverter.Get());
    }

    /// The number of cells in each posted batch, in order.
    std::vector<size_t> m_truncationBatches;

protected:
    void FlushTruncationWarnings() override
    {
        if (!m_truncatedCells.empty())
        {
            m_truncationBatches.push_back(m_truncatedCells.size());
        }
        ForwardOnlyCursor::FlushTruncationWarnings();
    }
};

/// What SQLGetData answered: SQL_SUCCESS, SQL_SUCCESS_WITH_INFO (records
/// posted), SQL_NO_DATA or SQL_ERROR with the state and key raised.
struct GetDataOutcome
{
    int16_t m_rc = SQL_SUCCESS;
    Tavro::Support::DiagState m_state = Tavro::Support::DIAG_GENERAL_ERROR;
    std::string m_key;
    int32_t m_column = 0;
};

class CursorTest : public ::testing::Test
{
protected:
    ~CursorTest() override
    {
        // The cursor closes its result when it goes.
        m_cursor.reset();
        m_results.clear();
    }

    Tavro::ODBC::AppDescriptor& ARD() { return *m_statement.GetARD(); }
    Tavro::ODBC::DiagManager& Diag() { return m_statement.GetDiagManager(); }

    /// A result of the statement's connection, positioned before its rows.
    TestResult& MakeResult(TestResultScript in_script)
    {
        m_results.push_back(std::make_unique<TestResult>(*m_statement.GetDSIStatement()->GetParentConnection(),
                                                         std::move(in_script)));
        return *m_results.back();
    }

    /// A cursor over a new result of the script; the one before goes first.
    ObservedCursor& Open(TestResultScript in_script, bool in_restrictGetData = false)
    {
        m_cursor.reset();
        TestResult& result = MakeResult(std::move(in_script));
        m_cursor = std::make_unique<ObservedCursor>(m_statement, &result, &Diag(), false, in_restrictGetData);
        return *m_cursor;
    }

    TestResult& Result() { return *m_results.back(); }

    /// SQLBindCol's work on the ARD: one buffer for length and indicator
    /// unless a separate indicator is given.
    void Bind(uint16_t in_column, int16_t in_cType, void* in_data, int64_t in_bufferLength, int64_t* in_length,
              int64_t* in_indicator)
    {
        ARD().SqlBindCol(in_column, in_cType, in_bufferLength, in_data, in_length, in_indicator);
    }

    void SetMaxRows(uint64_t in_maxRows)
    {
        m_statement.GetDSIStatement()->SetProperty(
            Tavro::DSI::DSI_STMT_MAX_ROWS, Tavro::Support::AttributeData::MakeNewUIntNativeAttributeData(in_maxRows));
    }

    int16_t Fetch(uint64_t in_rowsetSize, uint16_t* out_statuses = nullptr, uint64_t* out_fetched = nullptr,
                  uint16_t in_orientation = SQL_FETCH_NEXT, int64_t in_offset = 0)
    {
        return m_cursor->FetchRowset(in_orientation, in_offset, in_rowsetSize, &ARD(), out_statuses, out_fetched);
    }

    GetDataOutcome GetData(uint16_t in_column, int16_t in_type, void* out_target, int64_t in_bufferLength,
                           int64_t* out_length)
    {
        GetDataOutcome outcome;
        const size_t recordsBefore = CellDiagnostics(Diag()).size();
        try
        {
            m_cursor->GetData(&ARD(), in_column, in_type, out_target, in_bufferLength, out_length);
            outcome.m_rc = (CellDiagnostics(Diag()).size() > recordsBefore) ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
        }
        catch (const Tavro::ODBC::NoDataException&)
        {
            outcome.m_rc = SQL_NO_DATA;
        }
        catch (const Tavro::Support::ErrorException& e)
        {
            outcome.m_rc = SQL_ERROR;
            outcome.m_state = e.GetStateKey();
            outcome.m_key = e.GetMessageKeyOrText().GetAsUTF8();
            outcome.m_column = e.GetColumnNumber();
        }
        return outcome;
    }

    std::vector<CellDiagnostic> Diagnostics() { return CellDiagnostics(Diag()); }

    ConnectionTestBed m_bed;
    Tavro::ODBC::Connection& m_connection = m_bed.AllocConnection();
    Tavro::ODBC::Statement& m_statement = (ConnectionTestBed::Connect(m_connection),
                                           ConnectionTestBed::AllocStatement(m_connection));
    std::vector<std::unique_ptr<TestResult>> m_results;
    std::unique_ptr<ObservedCursor> m_cursor;
};

} // namespace FerrowTest
