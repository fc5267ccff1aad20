// The cursor-name exports as an application calls them: the ANSI forms
// convert the name (counted in characters, cut at a byte, one 01004 record
// per cut copy, HY090 for a negative length) and the wide forms hand
// everything to the statement. Run with 2- and 4-byte wide text.
#include "ODBC/Statement.h"
#include "export_testing.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using namespace FerrowTest;
using Tavro::Support::ENC_LATIN1;
using Tavro::Support::ENC_UTF_8;
using Tavro::Support::EncodingType;

namespace {

const char FILL = '#';

class CursorNameExportsTest : public ExportsTest
{
protected:
    std::vector<std::string> Records() { return RecordsOf<Statement>(m_statement); }

    SQLRETURN SetName(const char* in_name, SQLSMALLINT in_length = SQL_NTS)
    {
        return SQLSetCursorName(m_statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_name)), in_length);
    }

    /// The name as the wide form reads it, in UTF-8.
    std::string WideName()
    {
        std::vector<unsigned char> buffer(256, 0);
        SQLSMALLINT length = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLGetCursorNameW(m_statement, reinterpret_cast<SQLWCHAR*>(buffer.data()),
                                                 static_cast<SQLSMALLINT>(buffer.size() / WideUnit()), &length));
        return FromWide(buffer.data(), length * WideUnit());
    }

    /// Leaves a record on the statement, so that a refusal shows it clears.
    void LeaveRecord()
    {
        ASSERT_EQ(SQL_ERROR, SetName("SQLCUR_reserved"));
        ASSERT_EQ(1u, Records().size());
    }
};

TEST_F(CursorNameExportsTest, AFreshStatementHasItsGeneratedName)
{
    std::string buffer(64, FILL);
    SQLSMALLINT length = -99;
    EXPECT_EQ(SQL_SUCCESS, SQLGetCursorName(m_statement, reinterpret_cast<SQLCHAR*>(&buffer[0]), 64, &length));
    const std::string name = buffer.substr(0, buffer.find('\0'));
    EXPECT_EQ(0u, name.find("SQL_CUR"));
    EXPECT_EQ(static_cast<SQLSMALLINT>(name.size()), length);
    EXPECT_EQ(name, WideName());
}

TEST_F(CursorNameExportsTest, TheAnsiReaderConvertsTheNameAndCutsItAtAByte)
{
    struct Case
    {
        const char* name; // UTF-8
        EncodingType encoding;
        SQLSMALLINT bufferLength;
        std::string written; // application encoding, terminator included
        SQLSMALLINT length16;
        SQLSMALLINT length32;
        size_t records16;
        size_t records32;
    };
    // Under UTF-32 the scratch holds as many code units as the application
    // has bytes: the name is cut there first, with a record of its own, and
    // what is left may fit.
    const Case cases[] = {
        {"ABCDEFGHIJKLMNO", ENC_LATIN1, 10, std::string("ABCDEFGHI", 10), 15, 15, 1, 1},
        {"ABCDEFGHIJKLMNO", ENC_UTF_8, 10, std::string("ABCDEFGHI", 10), 15, 15, 1, 1},
        {"curs", ENC_LATIN1, 10, std::string("curs", 5), 4, 4, 0, 0},
        {"c\xC3\xBCrs", ENC_UTF_8, 10, std::string("c\xC3\xBCrs", 6), 5, 5, 0, 0},
        {"c\xC3\xBCrs", ENC_UTF_8, 3, std::string("c\xC3", 3), 5, 4, 1, 2},
        {"c\xC3\xBCrs", ENC_LATIN1, 10, std::string("c\xFCrs", 5), 4, 4, 0, 0},
        // A buffer of no bytes: nothing written, the full length, the cut
        // told by both copies.
        {"curs", ENC_LATIN1, 0, "", 4, 4, 2, 2},
    };
    const bool utf32 = IsUtf32();
    for (const Case& c : cases)
    {
        ScopedAppEncoding encoding(c.encoding);
        ASSERT_EQ(SQL_SUCCESS, SetName(Utf8(c.name).GetAsAnsiString(c.encoding).c_str()));
        std::string buffer(12, FILL);
        SQLSMALLINT length = -99;
        const size_t records = utf32 ? c.records32 : c.records16;
        const std::string label = std::string(c.name) + " into " + std::to_string(c.bufferLength);
        EXPECT_EQ((0 == records) ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO,
                  SQLGetCursorName(m_statement, reinterpret_cast<SQLCHAR*>(&buffer[0]), c.bufferLength, &length))
            << label;
        EXPECT_EQ(c.written + std::string(12 - c.written.size(), FILL), buffer) << label;
        EXPECT_EQ(utf32 ? c.length32 : c.length16, length) << label;
        EXPECT_EQ(records, Records().size()) << label;
    }
}

TEST_F(CursorNameExportsTest, ANegativeLengthIsRefusedOnlyWithABuffer)
{
    ASSERT_EQ(SQL_SUCCESS, SetName("curs"));
    LeaveRecord();
    std::string buffer(8, FILL);
    SQLSMALLINT length = -99;
    EXPECT_EQ(SQL_ERROR, SQLGetCursorName(m_statement, reinterpret_cast<SQLCHAR*>(&buffer[0]), -1, &length));
    const std::vector<std::string> records = Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(0u, records[0].find("HY090"));
    EXPECT_EQ(std::string(8, FILL), buffer);
    EXPECT_EQ(-99, length);

    for (const SQLSMALLINT bufferLength : {-1, 0})
    {
        EXPECT_EQ(SQL_SUCCESS, SQLGetCursorName(m_statement, nullptr, bufferLength, &length));
        EXPECT_EQ(4, length);
    }
}

TEST_F(CursorNameExportsTest, TheAnsiSetterConvertsTheNameAndRefusesNegativeLengths)
{
    // SQL_NTS and the explicit byte count set the same name.
    ASSERT_EQ(SQL_SUCCESS, SetName("first"));
    EXPECT_EQ("first", WideName());
    ASSERT_EQ(SQL_SUCCESS, SetName("secondXX", 6));
    EXPECT_EQ("second", WideName());

    for (const EncodingType encoding : {ENC_LATIN1, ENC_UTF_8})
    {
        ScopedAppEncoding scoped(encoding);
        const std::string name = Utf8("c\xC3\xBCrs\xC3\xB6r").GetAsAnsiString(encoding);
        ASSERT_EQ(SQL_SUCCESS, SetName(name.c_str()));
        EXPECT_EQ("c\xC3\xBCrs\xC3\xB6r", WideName());
    }

    // Refused before the name is read: -2 as any other negative length but
    // SQL_NTS; the name stays.
    for (const SQLSMALLINT length : {-1, -2, -4})
    {
        EXPECT_EQ(SQL_ERROR, SetName("other", length)) << length;
        const std::vector<std::string> records = Records();
        ASSERT_EQ(1u, records.size()) << length;
        EXPECT_EQ(0u, records[0].find("HY090")) << length;
    }
    EXPECT_EQ("c\xC3\xBCrs\xC3\xB6r", WideName());

    // The wide form takes the driver manager's text unchanged.
    std::vector<unsigned char> wide = Wide("w\xC3\xAF"
                                           "de");
    EXPECT_EQ(SQL_SUCCESS, SQLSetCursorNameW(m_statement, reinterpret_cast<SQLWCHAR*>(wide.data()), SQL_NTS));
    EXPECT_EQ("w\xC3\xAF"
              "de",
              WideName());

    // The statement's own refusals come through.
    LeaveRecord();
    const std::vector<std::string> records = Records();
    EXPECT_EQ(0u, records[0].find("34000"));
}

TEST_F(CursorNameExportsTest, AnUnknownHandleIsRefusedAndTheLengthCleared)
{
    SQLHANDLE unknown = reinterpret_cast<SQLHANDLE>(uintptr_t{9999});
    SQLSMALLINT length = 7;
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLGetCursorName(unknown, nullptr, 0, &length));
    EXPECT_EQ(0, length);
    length = 7;
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLGetCursorNameW(m_connection, nullptr, 0, &length));
    EXPECT_EQ(0, length);
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLSetCursorName(unknown, nullptr, 0));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLSetCursorNameW(unknown, nullptr, 0));
    EXPECT_EQ((std::vector<std::string>{"Invalid statement handle."}),
              LogTexts("|CInterface|SQLGetCursorNameW", "LogError"));
}

} // namespace
