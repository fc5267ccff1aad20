// The descriptor exports as an application calls them: the wide forms and
// the fields that are not text pass straight through, the ANSI forms convert
// the name fields and a record's name (cut at a byte, one 01004 record per
// cut copy, HY090 for a negative length), SQLGetDescRecW clears its outputs
// for a handle it does not know, and SQLCopyDesc judges both handles before
// it touches either descriptor. Run with 2- and 4-byte wide text.
#include "ODBC/Descriptor.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/Statement.h"
#include "TestColumns.h"
#include "export_testing.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using namespace FerrowTest;
using Tavro::Support::ENC_LATIN1;
using Tavro::Support::ENC_UTF_8;
using Tavro::Support::EncodingType;

namespace {

const char FILL = '#';

class DescriptorExportsTest : public ExportsTest
{
protected:
    void SetUp() override
    {
        ExportsTest::SetUp();
        ASSERT_EQ(SQL_SUCCESS, SQLGetStmtAttr(m_statement, SQL_ATTR_IMP_ROW_DESC, &m_ird, 0, nullptr));
        ASSERT_EQ(SQL_SUCCESS, SQLGetStmtAttr(m_statement, SQL_ATTR_APP_ROW_DESC, &m_ard, 0, nullptr));
        ASSERT_EQ(SQL_SUCCESS, SQLGetStmtAttr(m_statement, SQL_ATTR_IMP_PARAM_DESC, &m_ipd, 0, nullptr));
    }

    void TearDown() override
    {
        // The columns outlive the row descriptor's records.
        if (nullptr != m_columns)
        {
            ObjectHandles<Statement>::Map(m_statement)->GetIRD()->Reset();
        }
        ExportsTest::TearDown();
    }

    /// The statement's result: one integer column of that name (UTF-8).
    void DescribeColumn(const std::string& in_name)
    {
        // The test driver reads names in the application's encoding.
        ScopedAppEncoding utf8(ENC_UTF_8);
        TestColumnSpec spec;
        spec.m_sqlType = SQL_INTEGER;
        spec.m_name = in_name;
        m_columns =
            std::make_unique<TestColumns>(*ConnectionObject().GetDSIConnection(), std::vector<TestColumnSpec>{spec});
        ObjectHandles<Statement>::Map(m_statement)->GetIRD()->PopulateRecords(m_columns.get());
    }

    std::vector<std::string> Records(SQLHANDLE in_descriptor) { return RecordsOf<Descriptor>(in_descriptor); }

    /// Leaves a record on the descriptor, so that a refusal shows it clears.
    void LeaveRecord(SQLHANDLE in_descriptor)
    {
        SQLSMALLINT count = 0;
        ASSERT_EQ(SQL_ERROR, SQLGetDescFieldW(in_descriptor, -1, SQL_DESC_TYPE, &count, 0, nullptr));
        ASSERT_EQ(1u, Records(in_descriptor).size());
    }

    SQLHANDLE m_ird = nullptr;
    SQLHANDLE m_ard = nullptr;
    SQLHANDLE m_ipd = nullptr;
    std::unique_ptr<TestColumns> m_columns;
};

// The name field and a record's name, read the same way by both ANSI
// exports: cut at a byte, the longer of the wide and the 8-bit length.
TEST_F(DescriptorExportsTest, TheAnsiReadersConvertTheNameAndCutItAtAByte)
{
    struct Case
    {
        const char* name; // UTF-8
        EncodingType encoding;
        int bufferLength;
        std::string written; // application encoding, terminator included
        int length;
        SQLRETURN result;
        size_t records;
    };
    // Under UTF-32 the scratch holds as many code units as the application
    // has bytes, so a name can be cut there first (a record of its own) and
    // leave fewer bytes to report.
    const bool utf32 = IsUtf32();
    const Case cases[] = {
        {"abcd", ENC_LATIN1, 3, std::string("ab", 3), 4, SQL_SUCCESS_WITH_INFO, 1},
        {"abcd", ENC_UTF_8, 3, std::string("ab", 3), 4, SQL_SUCCESS_WITH_INFO, 1},
        {"abcd", ENC_LATIN1, 10, std::string("abcd", 5), 4, SQL_SUCCESS, 0},
        {"\xC3\xA9t\xC3\xA9", ENC_UTF_8, 10, std::string("\xC3\xA9t\xC3\xA9", 6), 5, SQL_SUCCESS, 0},
        {"\xC3\xA9t\xC3\xA9", ENC_UTF_8, 2, std::string("\xC3", 2), utf32 ? 3 : 5, SQL_SUCCESS_WITH_INFO,
         utf32 ? 2u : 1u},
        {"\xC3\xA9t\xC3\xA9", ENC_LATIN1, 4, std::string("\xE9t\xE9", 4), 3, SQL_SUCCESS, 0},
        // Nothing written into a buffer of no bytes, and the cut reported.
        {"abcd", ENC_LATIN1, 0, "", 4, SQL_SUCCESS_WITH_INFO, 2},
    };
    for (const Case& c : cases)
    {
        ScopedAppEncoding encoding(c.encoding);
        DescribeColumn(c.name);
        const std::string label = std::string(c.name) + " into " + std::to_string(c.bufferLength);

        std::string field(12, FILL);
        SQLINTEGER fieldLength = -99;
        EXPECT_EQ(c.result, SQLGetDescField(m_ird, 1, SQL_DESC_NAME, &field[0], c.bufferLength, &fieldLength)) << label;
        EXPECT_EQ(c.written + std::string(12 - c.written.size(), FILL), field) << label;
        EXPECT_EQ(c.length, fieldLength) << label;
        EXPECT_EQ(c.records, Records(m_ird).size()) << label;

        std::string name(12, FILL);
        SQLSMALLINT nameLength = -99;
        SQLSMALLINT type = 0;
        EXPECT_EQ(c.result, SQLGetDescRec(m_ird, 1, reinterpret_cast<SQLCHAR*>(&name[0]),
                                          static_cast<SQLSMALLINT>(c.bufferLength), &nameLength, &type, nullptr,
                                          nullptr, nullptr, nullptr, nullptr))
            << label;
        EXPECT_EQ(field, name) << label;
        EXPECT_EQ(c.length, nameLength) << label;
        EXPECT_EQ(SQL_INTEGER, type) << label;
        EXPECT_EQ(c.records, Records(m_ird).size()) << label;
    }
}

TEST_F(DescriptorExportsTest, WithoutABufferOnlyTheLengthInCodeUnitsComesBack)
{
    DescribeColumn("abcd");
    for (const EncodingType encoding : {ENC_LATIN1, ENC_UTF_8})
    {
        ScopedAppEncoding scoped(encoding);
        SQLINTEGER length = -99;
        EXPECT_EQ(SQL_SUCCESS, SQLGetDescField(m_ird, 1, SQL_DESC_NAME, nullptr, 0, &length));
        EXPECT_EQ(4, length);
        SQLSMALLINT nameLength = -99;
        SQLSMALLINT type = 0;
        // A negative length without a name buffer is not the export's to
        // refuse: the other outputs are filled.
        EXPECT_EQ(SQL_SUCCESS, SQLGetDescRec(m_ird, 1, nullptr, -1, &nameLength, &type, nullptr, nullptr, nullptr,
                                             nullptr, nullptr));
        EXPECT_EQ(4, nameLength);
        EXPECT_EQ(SQL_INTEGER, type);
    }
    // The wide form counts bytes.
    SQLINTEGER length = -99;
    EXPECT_EQ(SQL_SUCCESS, SQLGetDescFieldW(m_ird, 1, SQL_DESC_NAME, nullptr, 0, &length));
    EXPECT_EQ(4 * WideUnit(), length);
}

TEST_F(DescriptorExportsTest, ANegativeLengthForANameIsOneHY090WhateverCameBefore)
{
    DescribeColumn("abcd");
    std::string buffer(8, FILL);
    for (const bool withBuffer : {true, false})
    {
        LeaveRecord(m_ird);
        SQLINTEGER length = -99;
        EXPECT_EQ(SQL_ERROR, SQLGetDescField(m_ird, 1, SQL_DESC_NAME, withBuffer ? &buffer[0] : nullptr, -1, &length));
        std::vector<std::string> records = Records(m_ird);
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ(0u, records[0].find("HY090"));
        EXPECT_EQ(-99, length);
    }
    LeaveRecord(m_ird);
    SQLSMALLINT type = 0;
    EXPECT_EQ(SQL_ERROR, SQLGetDescRec(m_ird, 1, reinterpret_cast<SQLCHAR*>(&buffer[0]), -1, nullptr, &type, nullptr,
                                       nullptr, nullptr, nullptr, nullptr));
    const std::vector<std::string> records = Records(m_ird);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(0u, records[0].find("HY090"));
    EXPECT_EQ(0, type);
    EXPECT_EQ(std::string(8, FILL), buffer);
}

TEST_F(DescriptorExportsTest, FieldsThatAreNotTextPassStraightThroughWhateverTheirLength)
{
    DescribeColumn("abcd");
    for (const SQLINTEGER bufferLength : {0, -1, -7})
    {
        SQLSMALLINT ansi = -1;
        SQLSMALLINT wide = -2;
        EXPECT_EQ(SQL_SUCCESS, SQLGetDescField(m_ird, 0, SQL_DESC_COUNT, &ansi, bufferLength, nullptr));
        EXPECT_EQ(SQL_SUCCESS, SQLGetDescFieldW(m_ird, 0, SQL_DESC_COUNT, &wide, bufferLength, nullptr));
        EXPECT_EQ(1, ansi);
        EXPECT_EQ(ansi, wide);
    }
    // The descriptor's refusal of a record number comes back from both.
    for (const bool ansi : {true, false})
    {
        SQLINTEGER length = 0;
        char name[8];
        const SQLRETURN result = ansi ? SQLGetDescField(m_ird, -1, SQL_DESC_NAME, name, sizeof name, &length)
                                      : SQLGetDescFieldW(m_ird, -1, SQL_DESC_NAME, name, sizeof name, &length);
        EXPECT_EQ(SQL_ERROR, result);
        const std::vector<std::string> records = Records(m_ird);
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ(0u, records[0].find("07009"));
    }
}

TEST_F(DescriptorExportsTest, ANameIsSetAsWideTextCountedInBytes)
{
    struct Case
    {
        const char* text; // application encoding
        EncodingType encoding;
        SQLINTEGER length;
        const char* expected; // UTF-8
    };
    const Case cases[] = {
        {"abc", ENC_LATIN1, SQL_NTS, "abc"},
        {"abc", ENC_LATIN1, 2, "ab"},
        {"\xE9t\xE9", ENC_LATIN1, SQL_NTS, "\xC3\xA9t\xC3\xA9"},
        {"\xC3\xA9t\xC3\xA9", ENC_UTF_8, SQL_NTS, "\xC3\xA9t\xC3\xA9"},
        {"\xC3\xA9t\xC3\xA9", ENC_UTF_8, 3, "\xC3\xA9t"},
    };
    for (const Case& c : cases)
    {
        ScopedAppEncoding encoding(c.encoding);
        EXPECT_EQ(SQL_SUCCESS, SQLSetDescField(m_ipd, 1, SQL_DESC_NAME, const_cast<char*>(c.text), c.length))
            << c.expected;
        std::vector<unsigned char> wide(64, 0);
        SQLINTEGER bytes = 0;
        ASSERT_EQ(SQL_SUCCESS,
                  SQLGetDescFieldW(m_ipd, 1, SQL_DESC_NAME, wide.data(), static_cast<SQLINTEGER>(wide.size()), &bytes));
        EXPECT_EQ(c.expected, FromWide(wide.data(), bytes));
    }

    // The wide form takes the driver manager's text unchanged.
    std::vector<unsigned char> wide = Wide("xyz");
    EXPECT_EQ(SQL_SUCCESS, SQLSetDescFieldW(m_ipd, 1, SQL_DESC_NAME, wide.data(), SQL_NTS));
    std::string ansi(8, FILL);
    EXPECT_EQ(SQL_SUCCESS, SQLGetDescField(m_ipd, 1, SQL_DESC_NAME, &ansi[0], 8, nullptr));
    EXPECT_EQ(std::string("xyz", 4) + std::string(4, FILL), ansi);

    // A negative length other than SQL_NTS is refused before the text is
    // read; the name stays.
    LeaveRecord(m_ipd);
    EXPECT_EQ(SQL_ERROR, SQLSetDescField(m_ipd, 1, SQL_DESC_NAME, const_cast<char*>("abc"), -5));
    const std::vector<std::string> records = Records(m_ipd);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(0u, records[0].find("HY090"));
    EXPECT_EQ(SQL_SUCCESS, SQLGetDescField(m_ipd, 1, SQL_DESC_NAME, &ansi[0], 8, nullptr));
    EXPECT_EQ(std::string("xyz", 4), ansi.substr(0, 4));
}

TEST_F(DescriptorExportsTest, ARecordIsSetAndReadWithoutConversion)
{
    SQLLEN octetLength = 0;
    SQLLEN indicator = 0;
    SQLINTEGER data = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLSetDescRec(m_ard, 1, SQL_C_SLONG, 0, sizeof data, 0, 0, &data, &octetLength, &indicator));
    SQLSMALLINT type = 0;
    SQLLEN length = 0;
    SQLPOINTER pointer = nullptr;
    EXPECT_EQ(SQL_SUCCESS, SQLGetDescFieldW(m_ard, 1, SQL_DESC_CONCISE_TYPE, &type, 0, nullptr));
    EXPECT_EQ(SQL_C_SLONG, type);
    EXPECT_EQ(SQL_SUCCESS, SQLGetDescField(m_ard, 1, SQL_DESC_OCTET_LENGTH, &length, 0, nullptr));
    EXPECT_EQ(static_cast<SQLLEN>(sizeof data), length);
    EXPECT_EQ(SQL_SUCCESS, SQLGetDescField(m_ard, 1, SQL_DESC_DATA_PTR, &pointer, 0, nullptr));
    EXPECT_EQ(static_cast<void*>(&data), pointer);
}

TEST_F(DescriptorExportsTest, AnUnknownHandleIsRefusedAndOnlyTheWideRecordReaderClearsItsOutputs)
{
    SQLHANDLE unknown = reinterpret_cast<SQLHANDLE>(uintptr_t{9999});
    SQLSMALLINT nameLength = 5;
    SQLSMALLINT type = 5;
    SQLSMALLINT subType = 5;
    SQLLEN length = -1;
    SQLSMALLINT precision = 5;
    SQLSMALLINT scale = 5;
    SQLSMALLINT nullable = 5;
    SQLCHAR name[4] = {'x', 'y', 'z', 0};
    EXPECT_EQ(SQL_INVALID_HANDLE,
              SQLGetDescRec(unknown, 1, name, 4, &nameLength, &type, &subType, &length, &precision, &scale, &nullable));
    EXPECT_EQ((std::vector<SQLLEN>{5, 5, 5, -1, 5, 5, 5}),
              (std::vector<SQLLEN>{nameLength, type, subType, length, precision, scale, nullable}));
    EXPECT_EQ('x', name[0]);

    SQLWCHAR wideName[4] = {'x', 'y', 'z', 0};
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLGetDescRecW(unknown, 1, wideName, 4, &nameLength, &type, &subType, &length,
                                                 &precision, &scale, &nullable));
    EXPECT_EQ((std::vector<SQLLEN>{0, 0, 0, 0, 0, 0, 0}),
              (std::vector<SQLLEN>{nameLength, type, subType, length, precision, scale, nullable}));
    EXPECT_EQ('x', wideName[0]);

    SQLINTEGER fieldLength = 5;
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLGetDescField(m_statement, 1, SQL_DESC_NAME, nullptr, 0, &fieldLength));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLSetDescFieldW(unknown, 1, SQL_DESC_NAME, nullptr, 0));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLSetDescRec(unknown, 1, SQL_C_SLONG, 0, 4, 0, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(5, fieldLength);
    EXPECT_EQ((std::vector<std::string>{"Invalid descriptor handle."}),
              LogTexts("|CInterface|SQLGetDescField", "LogError"));
}

TEST_F(DescriptorExportsTest, ACopyJudgesBothHandlesBeforeTouchingEither)
{
    DescribeColumn("abcd");
    SQLHANDLE unknown = reinterpret_cast<SQLHANDLE>(uintptr_t{9999});

    // Onto itself: nothing changes, nothing is recorded.
    LeaveRecord(m_ard);
    EXPECT_EQ(SQL_SUCCESS, SQLCopyDesc(m_ard, m_ard));
    EXPECT_TRUE(Records(m_ard).empty());

    // One handle unknown, either way round: the known one keeps its record.
    LeaveRecord(m_ard);
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLCopyDesc(m_ard, unknown));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLCopyDesc(unknown, m_ard));
    EXPECT_EQ(1u, Records(m_ard).size());
    EXPECT_EQ((std::vector<std::string>{"Invalid descriptor handle.", "Invalid descriptor handle."}),
              LogTexts("|CInterface|SQLCopyDesc", "LogError"));

    // Into a row descriptor of the implementation: refused on the target.
    EXPECT_EQ(SQL_ERROR, SQLCopyDesc(m_ard, m_ird));
    const std::vector<std::string> records = Records(m_ird);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(0u, records[0].find("HY016"));

    // From the row descriptor: the application's descriptor gets its record.
    EXPECT_EQ(SQL_SUCCESS, SQLCopyDesc(m_ird, m_ard));
    SQLSMALLINT count = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetDescField(m_ard, 0, SQL_DESC_COUNT, &count, 0, nullptr));
    EXPECT_EQ(1, count);
}

} // namespace
