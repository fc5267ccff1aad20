// The direct calls of an application through iODBC, whose wide text is
// UTF-32 (4-byte SQLWCHAR): the driver's name, descriptor fields and cursor
// names read and set in both forms. iODBC reaches a driver that has wide
// functions only through them and converts the ANSI calls itself, so the
// ANSI results here (lengths among them) are partly the driver manager's.
// Its headers are not installed beside unixODBC's: the program loads it and
// calls it through pointers, with 4-byte wide text of its own.
#include "iodbc_api.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring Wide(const std::string& in_ascii)
{
    return std::wstring(in_ascii.begin(), in_ascii.end());
}

SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

class IODBCDirectTest : public FerrowTest::IODBCTest
{
protected:
    IODBCDirectTest() : IODBCTest("ferrow-iodbc-", "") {}

    void SetUp() override
    {
        IODBCTest::SetUp();
        Connect("DRIVER={Ferrow Test};");
    }
};

TEST_F(IODBCDirectTest, TheDriverNameComesInBothFormsWithFourByteWideText)
{
    SQLCHAR ansi[64] = {0};
    SQLSMALLINT ansiLength = 0;
    ASSERT_EQ(SQL_SUCCESS, m_dm.GetInfo(m_connection, SQL_DBMS_NAME, ansi, sizeof ansi, &ansiLength));
    const std::string name(reinterpret_cast<const char*>(ansi));
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(static_cast<SQLSMALLINT>(name.size()), ansiLength);
    wchar_t wide[64] = {0};
    SQLSMALLINT wideLength = 0;
    ASSERT_EQ(SQL_SUCCESS, m_dm.GetInfoW(m_connection, SQL_DBMS_NAME, wide, sizeof wide, &wideLength));
    EXPECT_EQ(Wide(name), std::wstring(wide));
    EXPECT_EQ(static_cast<SQLSMALLINT>(4 * name.size()), wideLength);
}

TEST_F(IODBCDirectTest, DescriptorNamesAndCursorNamesCrossBetweenTheForms)
{
    SQLHDESC ipd = SQL_NULL_HDESC;
    ASSERT_EQ(SQL_SUCCESS, m_dm.GetStmtAttr(m_statement, SQL_ATTR_IMP_PARAM_DESC, &ipd, 0, nullptr));
    ASSERT_EQ(SQL_SUCCESS, m_dm.SetDescField(ipd, 1, SQL_DESC_NAME, Text("param"), SQL_NTS));
    wchar_t wide[16] = {0};
    SQLINTEGER wideLength = 0;
    EXPECT_EQ(SQL_SUCCESS, m_dm.GetDescFieldW(ipd, 1, SQL_DESC_NAME, wide, sizeof wide, &wideLength));
    EXPECT_EQ(Wide("param"), std::wstring(wide));
    EXPECT_EQ(20, wideLength);
    SQLCHAR name[4] = {0};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT type = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, m_dm.GetDescRec(ipd, 1, name, sizeof name, &nameLength, &type, nullptr, nullptr,
                                                     nullptr, nullptr, nullptr));
    EXPECT_EQ("par", std::string(reinterpret_cast<const char*>(name)));

    std::wstring cursor = Wide("orders_cursor");
    ASSERT_EQ(SQL_SUCCESS, m_dm.SetCursorNameW(m_statement, &cursor[0], SQL_NTS));
    SQLCHAR ansiCursor[32] = {0};
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQL_SUCCESS, m_dm.GetCursorName(m_statement, ansiCursor, sizeof ansiCursor, &length));
    EXPECT_EQ("orders_cursor", std::string(reinterpret_cast<const char*>(ansiCursor)));
    EXPECT_EQ(13, length);
    wchar_t wideCursor[8] = {0};
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, m_dm.GetCursorNameW(m_statement, wideCursor, 8, &length));
    EXPECT_EQ(Wide("orders_"), std::wstring(wideCursor));
    EXPECT_EQ(13, length);
}

} // namespace
