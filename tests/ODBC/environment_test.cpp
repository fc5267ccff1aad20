// An environment through its entry frame: attributes before and after the
// ODBC version, the driver manager's encoding code, the attribute names in
// the log, connection requests of another handle type, and the answers of
// the two states.
#include "ODBC/Driver.h"
#include "ODBC/Environment.h"
#include "ODBC/EnvironmentState.h"
#include "Support/Exceptions/ErrorException.h"
#include "driver_testing.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>
#include <vector>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::DriverTest;

namespace {

// Drives an Environment through its ODBC functions, where an outcome is a return code plus the
// records left in its DiagManager. The fixture allocates an environment handle through the driver,
// looks up the object behind it and frees the handle again at the end. Tests compare the full list
// of records after a call, so an extra or leftover record fails them as surely as a missing one.
// The last test calls a state object directly instead, and there refusals arrive as exceptions.
const std::string FUNCTION_SEQUENCE_ERROR = "HY010 Function sequence error.";

class EnvironmentTest : public DriverTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because the handle is allocated through the driver it
        // prepares; TearDown undoes the two in reverse order.
        DriverTest::SetUp();
        ASSERT_EQ(SQL_SUCCESS, AllocateEnvironment(&m_handle));
        m_environment = Driver::GetDriverUnchecked()->GetEnvironment(m_handle);
        // The handle must resolve to an object before a test runs: a fatal failure in SetUp makes
        // gtest skip the test body, so no test dereferences a null environment.
        ASSERT_NE(nullptr, m_environment);
    }

    void TearDown() override
    {
        EXPECT_EQ(SQL_SUCCESS, FreeEnvironment(m_handle));
        DriverTest::TearDown();
    }

    SQLRETURN SetVersion(uintptr_t in_version)
    {
        return m_environment->SQLSetEnvAttr(SQL_ATTR_ODBC_VERSION, reinterpret_cast<void*>(in_version), 0);
    }

    SQLRETURN GetUInt(int32_t in_attribute, uint32_t& out_value)
    {
        // This overwrites whatever the caller put in the variable, so a successful call that
        // writes nothing cannot pass for a value of 0. The length pointer is null, which the
        // function has to accept for an integer attribute.
        out_value = 0xDEADBEEF;
        return m_environment->SQLGetEnvAttr(in_attribute, &out_value, 0, nullptr);
    }

    std::vector<std::string> Records() { return DriverTest::Records(m_environment->GetDiagManager()); }

    void* m_handle = nullptr;
    // Borrowed from the driver, which releases it when m_handle is freed; tests must not delete
    // it.
    Environment* m_environment = nullptr;
};

TEST_F(EnvironmentTest, EveryAttributeButTheVersionIsRefusedUntilTheVersionIsSet)
{
    const int32_t attributes[] = {SQL_ATTR_CONNECTION_POOLING, SQL_ATTR_CP_MATCH, SQL_ATTR_OUTPUT_NTS, 1065};
    for (int32_t attribute : attributes)
    {
        SCOPED_TRACE(attribute);
        uint32_t value = 0;
        EXPECT_EQ(SQL_ERROR, GetUInt(attribute, value));
        EXPECT_EQ(std::vector<std::string>{FUNCTION_SEQUENCE_ERROR}, Records());
        EXPECT_EQ(SQL_ERROR, m_environment->SQLSetEnvAttr(attribute, reinterpret_cast<void*>(1), 0));
        // Still one record after two failing calls in a row, so each call starts by clearing the
        // records of the one before.
        EXPECT_EQ(std::vector<std::string>{FUNCTION_SEQUENCE_ERROR}, Records());
    }

    ASSERT_EQ(SQL_SUCCESS, SetVersion(SQL_OV_ODBC3));
    // The successful call has cleared the last sequence error too.
    EXPECT_TRUE(Records().empty());
    uint32_t pooling = 7;
    EXPECT_EQ(SQL_SUCCESS, GetUInt(SQL_ATTR_CONNECTION_POOLING, pooling));
    EXPECT_EQ(uint32_t{SQL_CP_OFF}, pooling);
    EXPECT_EQ(SQL_SUCCESS, m_environment->SQLSetEnvAttr(SQL_ATTR_CP_MATCH, reinterpret_cast<void*>(SQL_CP_RELAXED_MATCH), 0));
    uint32_t match = 0;
    EXPECT_EQ(SQL_SUCCESS, GetUInt(SQL_ATTR_CP_MATCH, match));
    EXPECT_EQ(uint32_t{SQL_CP_RELAXED_MATCH}, match);
}

TEST_F(EnvironmentTest, TheDriverManagersEncodingCodeIsReadAndCannotBeSet)
{
    ASSERT_EQ(SQL_SUCCESS, SetVersion(SQL_OV_ODBC3_80));
    uint32_t code = 0;
    EXPECT_EQ(SQL_SUCCESS, GetUInt(1065, code));
    EXPECT_EQ(1u, code); // UTF-16, as the settings say
    EXPECT_EQ(SQL_ERROR, m_environment->SQLSetEnvAttr(1065, reinterpret_cast<void*>(3), 0));
    ASSERT_EQ(1u, Records().size());
    // rfind with position 0 can only match at the very start, so the result is 0 when the record
    // begins with HY000 and npos otherwise. The message after the state is left open.
    EXPECT_EQ(0u, Records()[0].rfind("HY000 ", 0)) << Records()[0];
    // The refused value was 3, so a code of 1 shows that nothing was stored.
    EXPECT_EQ(SQL_SUCCESS, GetUInt(1065, code));
    EXPECT_EQ(1u, code);
}

TEST_F(EnvironmentTest, ARefusedVersionChangesNothing)
{
    ASSERT_EQ(SQL_SUCCESS, SetVersion(SQL_OV_ODBC3));
    for (uintptr_t refused : {uintptr_t{0}, uintptr_t{1}, uintptr_t{4}, uintptr_t{381}})
    {
        SCOPED_TRACE(refused);
        EXPECT_EQ(SQL_ERROR, SetVersion(refused));
        EXPECT_EQ(std::vector<std::string>{"HY024 Invalid attribute value."}, Records());
        // Read afresh after each refusal, starting from 0, so the 3 seen must come from the
        // environment.
        int32_t version = 0;
        EXPECT_EQ(SQL_SUCCESS, m_environment->SQLGetEnvAttr(SQL_ATTR_ODBC_VERSION, &version, 0, nullptr));
        EXPECT_EQ(SQL_OV_ODBC3, version);
    }
}

TEST_F(EnvironmentTest, AnAttributeWithoutAValueAnswersNoDataWithoutARecord)
{
    ASSERT_EQ(SQL_SUCCESS, SetVersion(SQL_OV_ODBC3));
    uint32_t value = 0;
    // Missing data is not an error here: the return code alone tells the caller, and no record is
    // posted.
    EXPECT_EQ(SQL_NO_DATA, GetUInt(150, value));
    EXPECT_TRUE(Records().empty());
}

TEST_F(EnvironmentTest, AttributeFunctionsLogTheAttributesName)
{
    // No version is set yet, so both reads are refused and their return codes are ignored. The
    // name is logged all the same, which means it is written before the sequence check can end the
    // call.
    uint32_t value = 0;
    GetUInt(150, value);
    GetUInt(0, value);
    SetVersion(SQL_OV_ODBC3);
    // A number without a name is logged as unknown with the number in brackets, so 150 can still
    // be traced in the log.
    EXPECT_EQ((std::vector<std::string>{"Attribute: Unknown Attribute (150)", "Attribute: SQL_MAX_DRIVER_CONNECTIONS (0)"}),
              LogTexts("Tavro::ODBC|Environment|SQLGetEnvAttr", "LogInfo"));
    EXPECT_EQ((std::vector<std::string>{"Attribute: SQL_ATTR_ODBC_VERSION (200)"}),
              LogTexts("Tavro::ODBC|Environment|SQLSetEnvAttr", "LogInfo"));
}

TEST_F(EnvironmentTest, AnotherHandleTypeIsAGeneralErrorCarryingTheReason)
{
    for (int16_t handleType : {int16_t{SQL_HANDLE_ENV}, int16_t{SQL_HANDLE_STMT}, int16_t{SQL_HANDLE_DESC}})
    {
        SCOPED_TRACE(handleType);
        void* handle = nullptr;
        // The input handle is the valid environment, so the handle type alone is at fault. No
        // version has been set, and the answer is still the type's own message, not a sequence
        // error.
        EXPECT_EQ(SQL_ERROR, m_environment->SQLAllocHandle(handleType, m_handle, &handle));
        EXPECT_EQ(std::vector<std::string>{"HY000 General error: Only connection handles can be allocated on an "
                                           "environment."},
                  Records());
        EXPECT_EQ(nullptr, handle);
    }
}

TEST_F(EnvironmentTest, WithoutConnectionsEndingTransactionsFailsSilentlyAndFreeingIsRefused)
{
    // Completion type 2 is neither commit nor rollback, yet it gets the same silent error as the
    // valid ones: without connections the type is not what decides the answer.
    for (int16_t completion : {int16_t{SQL_COMMIT}, int16_t{SQL_ROLLBACK}, int16_t{2}})
    {
        EXPECT_EQ(SQL_ERROR, m_environment->SQLEndTran(completion));
        EXPECT_TRUE(Records().empty());
    }
    // 99 is no handle at all, but the message speaks of there being no connection to free, so the
    // refusal comes from the state and not from looking up the handle.
    EXPECT_EQ(SQL_ERROR, m_environment->SQLFreeHandle(SQL_HANDLE_DBC, reinterpret_cast<void*>(99)));
    EXPECT_EQ(std::vector<std::string>{"HY000 There is no connection to free on this environment."}, Records());

    // Attributes can still be set: the environment stayed without connections.
    EXPECT_EQ(SQL_SUCCESS, SetVersion(SQL_OV_ODBC3));
}

TEST_F(EnvironmentTest, WithConnectionsAttributesAreFixedAndOnlyCommitAndRollbackEndTransactions)
{
    ASSERT_EQ(SQL_SUCCESS, SetVersion(SQL_OV_ODBC3));
    // The state is built by hand over an environment that has no connection, which keeps the test
    // free of connection setup. Calls on it bypass the environment's functions, which would turn
    // the exceptions into return codes and records.
    EnvironmentState2Connection state(*m_environment);
    for (int32_t attribute : {SQL_ATTR_ODBC_VERSION, SQL_ATTR_CONNECTION_POOLING, SQL_ATTR_OUTPUT_NTS})
    {
        try
        {
            // The value is the version already in force, and it is refused even so: with
            // connections present, setting the attribute is what counts, not whether it would
            // change.
            state.SQLSetEnvAttr(attribute, reinterpret_cast<void*>(SQL_OV_ODBC3), 0);
            ADD_FAILURE() << "attribute " << attribute << " was accepted";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ(DIAG_FUNC_SQNCE_ERR, e.GetStateKey());
            EXPECT_EQ(tavro_wstring(L"FuncSeqErr"), e.GetLocalizableDiagnostic().GetMessageKey());
        }
    }
    int16_t returnCode = 0;
    try
    {
        // Here the completion type is examined, unlike in the state without connections, where 2
        // fails with no record.
        state.SQLEndTran(2, returnCode);
        ADD_FAILURE() << "completion type 2 was accepted";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ(DIAG_INVALID_TRANSACTION_OPCODE, e.GetStateKey());
        EXPECT_EQ(tavro_wstring(L"InvalidTransType"), e.GetLocalizableDiagnostic().GetMessageKey());
    }
}

} // namespace
