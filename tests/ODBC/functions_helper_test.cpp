// SQLGetFunctions' answers: one function, the ODBC 2.x array and the ODBC 3.x
// bitmap, against the functions the driver provides written out here.
#include "ODBC/ODBCFunctionsHelper.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <set>
#include <vector>

using Tavro::ODBC::ODBCFunctionsHelper;

namespace {

// The ODBC 3.x functions the driver provides, by number.
const std::set<uint16_t> PROVIDED = {
    1001, 4,  72, 55,   5,    1003, 6,  56, 40,   7,    1004, 57, 8,  58, 9,  41, 71, 1005, 11, 12,
    59,   13, 1021, 60, 1006, 16,   1007, 17, 43, 1008, 1009, 1010, 1011, 1012, 44, 45, 1014, 47, 61, 62,
    63,   18, 48,   19, 65,   66,   67,   49, 20, 1016, 21,   1017, 1018, 1019, 1020, 52, 53, 70, 54};

// The ODBC 2.x functions, each done by a provided ODBC 3.x one.
const std::set<uint16_t> ODBC2_ONLY = {1, 2, 3, 72, 6, 10, 14, 15, 16, 22, 23, 42, 46, 50, 51, 64};

uint16_t Ask(uint16_t in_function, int32_t in_version)
{
    uint16_t supported = 99;
    ODBCFunctionsHelper::FunctionIsSupported(in_function, &supported, in_version);
    return supported;
}

TEST(ODBCFunctionsHelperTest, OneFunctionAtATime)
{
    EXPECT_EQ(SQL_FALSE, Ask(SQL_API_SQLSETPOS, SQL_OV_ODBC3));
    EXPECT_EQ(SQL_FALSE, Ask(SQL_API_SQLBULKOPERATIONS, SQL_OV_ODBC3));
    EXPECT_EQ(SQL_TRUE, Ask(SQL_API_SQLFETCHSCROLL, SQL_OV_ODBC3));
    // Not exported by the library, so not claimed.
    EXPECT_EQ(SQL_FALSE, Ask(SQL_API_SQLCANCELHANDLE, SQL_OV_ODBC3_80));
    // An ODBC 2.x function: as such, and through its replacement.
    EXPECT_EQ(SQL_TRUE, Ask(SQL_API_SQLTRANSACT, SQL_OV_ODBC2));
    EXPECT_EQ(SQL_TRUE, Ask(SQL_API_SQLTRANSACT, SQL_OV_ODBC3));

    for (int32_t version : {SQL_OV_ODBC2, SQL_OV_ODBC3, SQL_OV_ODBC3_80})
    {
        for (uint32_t id = 0; id <= 0xFFFF; ++id)
        {
            const bool expected = PROVIDED.count(static_cast<uint16_t>(id)) + ODBC2_ONLY.count(static_cast<uint16_t>(id)) > 0;
            ASSERT_EQ(expected ? SQL_TRUE : SQL_FALSE, Ask(static_cast<uint16_t>(id), version))
                << id << " for version " << version;
        }
    }
}

TEST(ODBCFunctionsHelperTest, TheOdbc2Array)
{
    std::vector<uint16_t> answer(ODBCFunctionsHelper::ODBC2_FUNCTION_COUNT + 1, 77);
    ODBCFunctionsHelper::GetFunctionsODBC2(answer.data());
    EXPECT_EQ(77, answer.back()) << "written past the 100 elements";
    int marked = 0;
    for (uint16_t id = 0; id < ODBCFunctionsHelper::ODBC2_FUNCTION_COUNT; ++id)
    {
        // 1 to 23, 40 to 67, 70 to 72.
        const bool expected = (id >= 1 && id <= 23) || (id >= 40 && id <= 67) || (id >= 70 && id <= 72);
        EXPECT_EQ(expected ? SQL_TRUE : SQL_FALSE, answer[id]) << id;
        marked += answer[id];
    }
    EXPECT_EQ(54, marked);
    EXPECT_EQ(SQL_TRUE, answer[SQL_API_SQLALLOCCONNECT]);
    EXPECT_EQ(SQL_FALSE, answer[SQL_API_SQLSETPOS]);
}

TEST(ODBCFunctionsHelperTest, TheOdbc3BitmapHasAllItsWords)
{
    std::vector<uint16_t> answer(SQL_API_ODBC3_ALL_FUNCTIONS_SIZE + 1, 0xABCD);
    ODBCFunctionsHelper::GetFunctionsODBC3(answer.data());
    EXPECT_EQ(0xABCD, answer.back()) << "written past the 250 words";
    for (uint32_t id = 0; id < SQL_API_ODBC3_ALL_FUNCTIONS_SIZE * 16; ++id)
    {
        ASSERT_EQ(PROVIDED.count(static_cast<uint16_t>(id)) > 0, SQL_FUNC_EXISTS(answer.data(), id)) << id;
    }
    // The ODBC 2.x functions are left to their replacements.
    EXPECT_FALSE(SQL_FUNC_EXISTS(answer.data(), SQL_API_SQLALLOCCONNECT));
    EXPECT_TRUE(SQL_FUNC_EXISTS(answer.data(), SQL_API_SQLALLOCHANDLE));
    for (int word = 64; word < SQL_API_ODBC3_ALL_FUNCTIONS_SIZE; ++word)
    {
        EXPECT_EQ(0, answer[word]) << word;
    }
}

} // namespace
