// What the tests of the test driver's sample data share: a statement, made
// through the exports, on a connection that asked for the sample data, and
// its results read back as text.
#pragma once

#include "ODBC/Statement.h"
#include "Support/Variant.h"
#include "export_testing.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <string>
#include <vector>

namespace FerrowTest {

class SampleDataTest : public ExportsTest
{
protected:
    void SetUp() override
    {
        ExportsTest::SetUp();
        // Connected again, now asking for the sample data; the key is not
        // case-sensitive.
        Tavro::DSI::DSIConnSettingRequestMap settings;
        settings[Utf8("sampledata")] = Tavro::Support::Variant(Utf8("1"));
        ConnectionObject().GetDSIConnection()->Connect(settings);
    }

    SQLRETURN ExecDirect(const std::string& in_utf8)
    {
        std::vector<unsigned char> text = Wide(in_utf8);
        return SQLExecDirectW(m_statement, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS);
    }

    std::vector<std::string> Records() { return RecordsOf<Tavro::ODBC::Statement>(m_statement); }

    /// The column's value on the current row as UTF-8, read in pieces;
    /// "NULL" for NULL.
    std::string Value(SQLUSMALLINT in_column)
    {
        const int unit = WideUnit();
        std::vector<char> buffer(static_cast<size_t>(1024 * unit));
        std::string bytes;
        for (;;)
        {
            SQLLEN indicator = 0;
            const SQLRETURN code = SQLGetData(m_statement, in_column, SQL_C_WCHAR, buffer.data(),
                                              static_cast<SQLLEN>(buffer.size()), &indicator);
            if (SQL_NO_DATA == code)
            {
                break;
            }
            EXPECT_TRUE(SQL_SUCCEEDED(code)) << Joined(Records());
            if (SQL_NULL_DATA == indicator)
            {
                return "NULL";
            }
            const bool isWhole = (SQL_SUCCESS == code);
            bytes.append(buffer.data(), isWhole ? static_cast<size_t>(indicator) : buffer.size() - unit);
            if (isWhole)
            {
                break;
            }
        }
        return FromWide(bytes.data(), static_cast<int32_t>(bytes.size()));
    }

    /// Every result of the execution, in order: a result set as its column
    /// names then its rows ("a|b|c"), a row count as "count N"; the
    /// cursor is closed at the end.
    std::vector<std::string> Results()
    {
        std::vector<std::string> lines;
        SQLRETURN more = SQL_SUCCESS;
        while (SQL_SUCCEEDED(more))
        {
            SQLSMALLINT columns = 0;
            EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &columns));
            if (0 == columns)
            {
                SQLLEN count = 0;
                EXPECT_EQ(SQL_SUCCESS, SQLRowCount(m_statement, &count));
                lines.push_back("count " + std::to_string(count));
            }
            else
            {
                lines.push_back(ColumnNames(columns));
                AppendRows(columns, lines);
            }
            more = SQLMoreResults(m_statement);
        }
        EXPECT_EQ(SQL_NO_DATA, more);
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return lines;
    }

    /// What the execution of the text gives: its results, or "error
    /// <SQLSTATE> <message>" for a failure.
    std::vector<std::string> Outcome(const std::string& in_utf8)
    {
        const SQLRETURN code = ExecDirect(in_utf8);
        if (SQL_ERROR == code)
        {
            const std::vector<std::string> records = Records();
            return {"error " +
                    (records.empty() ? std::string("without a record ") + std::to_string(code) : records.front())};
        }
        EXPECT_TRUE(SQL_SUCCEEDED(code) || (SQL_NO_DATA == code)) << code << Joined(Records());
        return Results();
    }

    static std::string Joined(const std::vector<std::string>& in_parts)
    {
        std::string joined;
        for (const std::string& part : in_parts)
        {
            joined += (joined.empty() ? "" : "|") + part;
        }
        return joined;
    }

private:
    std::string ColumnNames(SQLSMALLINT in_columns)
    {
        std::vector<std::string> names;
        for (SQLUSMALLINT column = 1; column <= in_columns; ++column)
        {
            std::vector<char> name(static_cast<size_t>(64 * WideUnit()));
            SQLSMALLINT length = 0;
            EXPECT_EQ(SQL_SUCCESS, SQLColAttributeW(m_statement, column, SQL_DESC_NAME, name.data(),
                                                    static_cast<SQLSMALLINT>(name.size()), &length, nullptr));
            names.push_back(FromWide(name.data(), length));
        }
        return Joined(names);
    }

    void AppendRows(SQLSMALLINT in_columns, std::vector<std::string>& io_lines)
    {
        SQLRETURN fetched = SQL_SUCCESS;
        while (SQL_SUCCEEDED(fetched = SQLFetch(m_statement)))
        {
            std::vector<std::string> values;
            for (SQLUSMALLINT column = 1; column <= in_columns; ++column)
            {
                values.push_back(Value(column));
            }
            io_lines.push_back(Joined(values));
        }
        EXPECT_EQ(SQL_NO_DATA, fetched);
    }
};

} // namespace FerrowTest
