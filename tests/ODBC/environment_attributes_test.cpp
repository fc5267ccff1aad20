// The environment's attribute store: the version first, the values kept in
// the DSI environment or in the store, the codes and the refusals.
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIEnvPropertyKey.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "ODBC/DiagManager.h"
#include "ODBC/EnvironmentAttributes.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/AttributeData.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"

#include "ExceptionTesting.h"
#include "FakeLogger.h"
#include "odbc_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using Tavro::DSI::DSIDriverSingleton;
using Tavro::DSI::IEnvironment;
using FerrowTest::CountingMessageSource;
using FerrowTest::FakeLogger;
using FerrowTest::ODBCTestEnvironment;
using FerrowTest::RaisedKey;

namespace {

// Drives an EnvironmentAttributes store directly, with no Environment around it, so a refusal
// shows up as an exception rather than a return code. The fixture builds the store over a DSI
// environment created by the driver singleton, a recording logger and a DiagManager, and the tests
// look at those collaborators to see where a set value went. The version gates the rest: until one
// is accepted, other attributes raise a sequence error, so most tests call SetVersion first.
// DSIDriverSingleton must already hold a driver when a fixture is constructed.
const int32_t SQL_ATTR_ODBC_VERSION = 200;
const int32_t SQL_ATTR_CONNECTION_POOLING = 201;
const int32_t SQL_ATTR_CP_MATCH = 202;
const int32_t SQL_ATTR_APPLICATION_KEY = 203;
const int32_t SQL_ATTR_OUTPUT_NTS = 10001;

// The value travels in the pointer itself, as ODBC does for integer attributes, so the result
// points at no memory and must not be dereferenced.
void* AsPointer(uint64_t in_value)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(in_value));
}

class EnvironmentAttributesTest : public ::testing::Test
{
protected:
    // The logger starts at LOG_INFO so that the version messages are recorded; the version test
    // later raises the level to see them stop.
    EnvironmentAttributesTest()
        : m_dsiEnvironment(DSIDriverSingleton::GetDSIDriver()->CreateEnvironment()),
          m_log(LOG_INFO),
          m_diagnostics(m_source, tavro_wstring(), tavro_wstring()),
          m_attributes(*m_dsiEnvironment, &m_log, m_diagnostics)
    {
    }

    void SetVersion(uint32_t in_version)
    {
        m_attributes.SetAttribute(SQL_ATTR_ODBC_VERSION, AsPointer(in_version), 0);
    }

    // Both outputs start with values the store would not answer, so a call that writes nothing
    // fails the checks. The buffer length passed is 0, yet the length answered is 4: an integer
    // read does not depend on the caller's buffer size.
    uint32_t ReadUInt32(int32_t in_attribute)
    {
        uint32_t value = 0xABABABAB;
        int32_t length = -1;
        m_attributes.GetAttribute(in_attribute, &value, 0, &length);
        EXPECT_EQ(4, length);
        return value;
    }

    std::vector<std::string> InfoLines() const
    {
        std::vector<std::string> lines;
        for (const FakeLogger::Record& record : m_log.Records())
        {
            // Records of other operations are skipped, and the order of logging is kept, so
            // callers can compare the whole sequence.
            if ("LogInfo" == record.operation)
            {
                lines.push_back(record.text);
            }
        }
        return lines;
    }

    // Members are constructed in this order, whatever the initializer list says. The attributes
    // are built from the DSI environment, the logger and the diagnostics, and the diagnostics from
    // the message source, so each must stay above its users; destruction then runs in reverse.
    AutoPtr<IEnvironment> m_dsiEnvironment;
    FakeLogger m_log;
    CountingMessageSource m_source;
    DiagManager m_diagnostics;
    EnvironmentAttributes m_attributes;
};

// The SQLSTATE of the ErrorException the call raises.
DiagState RaisedState(const std::function<void()>& in_call)
{
    try
    {
        in_call();
    }
    catch (const ErrorException& e)
    {
        return e.GetStateKey();
    }
    // Reached when the call returns normally. The failure is recorded here because the returned
    // state is only a filler; an exception of another type is not caught and ends the test.
    ADD_FAILURE() << "nothing raised";
    return DIAG_GENERAL_ERROR;
}

TEST_F(EnvironmentAttributesTest, EveryAttributeButTheVersionIsASequenceErrorUntilTheVersionIsSet)
{
    // The version itself is answered from the DSI environment's default.
    EXPECT_EQ(m_dsiEnvironment->GetProperty(Tavro::DSI::DSI_ENV_ODBC_VERSION),
              m_attributes.GetAttribute(SQL_ATTR_ODBC_VERSION));

    // 150 has no value and cannot be set even later, yet it answers with the sequence error here,
    // so the sequence check comes before the lookup of the attribute.
    for (const int32_t attribute : {SQL_ATTR_CONNECTION_POOLING, SQL_ATTR_CP_MATCH, SQL_ATTR_OUTPUT_NTS,
                                    ENV_ATTR_DRIVER_MANAGER_ENCODING, 150})
    {
        EXPECT_EQ(DIAG_FUNC_SQNCE_ERR, RaisedState([&] { m_attributes.GetAttribute(attribute); })) << attribute;
        EXPECT_EQ(DIAG_FUNC_SQNCE_ERR,
                  RaisedState([&] { m_attributes.SetAttribute(attribute, AsPointer(1), 0); }))
            << attribute;
        EXPECT_EQ("FuncSeqErr", RaisedKey([&] { m_attributes.GetAttribute(attribute); }));
    }

    SetVersion(3);
    EXPECT_NO_THROW(m_attributes.CheckFunctionSequenceError());
    // Neither attribute has been set, so these zeros are the store's defaults.
    EXPECT_EQ(0u, ReadUInt32(SQL_ATTR_CONNECTION_POOLING));
    EXPECT_EQ(0u, ReadUInt32(SQL_ATTR_CP_MATCH));
}

TEST_F(EnvironmentAttributesTest, TheDriverManagerEncodingReadsAsItsCodeAndCannotBeSet)
{
    SetVersion(3);
    // The expected code follows the test environment's code unit: 2 bytes give 1, the UTF-16 code,
    // and otherwise 3, the UTF-32 code.
    const uint32_t expected = (2 == ODBCTestEnvironment::CodeUnitBytes()) ? 1u : 3u;
    EXPECT_EQ(expected, ReadUInt32(ENV_ATTR_DRIVER_MANAGER_ENCODING));

    // The encoding is a static shared by the whole process, so it is put back after the loop;
    // otherwise the last one stored, ENC_LATIN1, would leak into the final read and into later
    // tests.
    const EncodingType original = tavro_wstring::s_driverManagerEncoding.load();
    // Byte order does not change the code: both UTF-16 forms give 1 and both UTF-32 forms give 3.
    // Latin-1 has no code of its own and gives 0.
    const std::vector<std::pair<EncodingType, uint32_t>> codes{
        {ENC_UTF_8, 2}, {ENC_UTF_16LE, 1}, {ENC_UTF_16BE, 1}, {ENC_UTF_32LE, 3}, {ENC_UTF_32BE, 3}, {ENC_LATIN1, 0}};
    for (const auto& code : codes)
    {
        tavro_wstring::s_driverManagerEncoding.store(code.first);
        EXPECT_EQ(code.second, EnvironmentAttributes::DriverManagerEncodingCode()) << code.first;
    }
    tavro_wstring::s_driverManagerEncoding.store(original);

    for (const int32_t attribute : {ENV_ATTR_DRIVER_MANAGER_ENCODING, SQL_ATTR_APPLICATION_KEY, 150})
    {
        try
        {
            m_attributes.SetAttribute(attribute, AsPointer(2), 0);
            ADD_FAILURE() << attribute << " was set";
        }
        catch (const ODBCInternalException& e)
        {
            EXPECT_EQ("CannotFindAttrType", e.GetMessageKeyOrText().GetAsUTF8()) << attribute;
        }
    }
    // The refused value was 2, while the expected code is 1 or 3, so a value stored despite the
    // exception would be noticed.
    EXPECT_EQ(expected, ReadUInt32(ENV_ATTR_DRIVER_MANAGER_ENCODING));
}

TEST_F(EnvironmentAttributesTest, AnAttributeWithoutAValueIsNoData)
{
    SetVersion(3);
    // The same read raised a sequence error before the version was set; now the lookup is reached
    // and finds nothing.
    EXPECT_THROW(m_attributes.GetAttribute(150), NoDataException);
    EXPECT_EQ("AttrValNotFound", RaisedKey([&] { m_attributes.GetAttribute(150); }));
}

TEST_F(EnvironmentAttributesTest, PoolingIsKeptInTheStoreAndOutputNtsInTheDSIEnvironment)
{
    SetVersion(3);
    m_attributes.SetAttribute(SQL_ATTR_CONNECTION_POOLING, AsPointer(2), 0);
    m_attributes.SetAttribute(SQL_ATTR_CP_MATCH, AsPointer(1), 0);
    EXPECT_EQ(2u, ReadUInt32(SQL_ATTR_CONNECTION_POOLING));
    EXPECT_EQ(1u, ReadUInt32(SQL_ATTR_CP_MATCH));

    m_attributes.SetAttribute(SQL_ATTR_OUTPUT_NTS, AsPointer(1), 0);
    // The pointers are compared, not the values: the store hands out the DSI environment's own
    // attribute object instead of a copy.
    EXPECT_EQ(m_dsiEnvironment->GetProperty(Tavro::DSI::DSI_ENV_OUTPUT_NTS),
              m_attributes.GetAttribute(SQL_ATTR_OUTPUT_NTS));
    EXPECT_EQ(1u, m_attributes.GetAttribute(SQL_ATTR_OUTPUT_NTS)->GetUInt32Value());
    // The DSI environment's refusal reaches the caller unchanged.
    EXPECT_EQ("EnvAttrOutputNtsNotSupported",
              RaisedKey([&] { m_attributes.SetAttribute(SQL_ATTR_OUTPUT_NTS, AsPointer(0), 0); }));
    // The refused 0 has not replaced the 1 set earlier.
    EXPECT_EQ(1u, m_attributes.GetAttribute(SQL_ATTR_OUTPUT_NTS)->GetUInt32Value());
}

TEST_F(EnvironmentAttributesTest, EachVersionReachesTheDSIEnvironmentTheDiagnosticsAndTheLog)
{
    SetVersion(3);
    EXPECT_EQ(3, m_attributes.GetAttribute(SQL_ATTR_ODBC_VERSION)->GetInt32Value());
    EXPECT_TRUE(m_diagnostics.IsAtLeastODBCVersion(3));

    // A version can be replaced, even by a lower one, and the diagnostics must follow it down as
    // well as up.
    SetVersion(2);
    EXPECT_EQ(2, m_attributes.GetAttribute(SQL_ATTR_ODBC_VERSION)->GetInt32Value());
    EXPECT_FALSE(m_diagnostics.IsAtLeastODBCVersion(3));
    EXPECT_NO_THROW(m_attributes.CheckFunctionSequenceError());

    SetVersion(380);
    EXPECT_TRUE(m_diagnostics.IsAtLeastODBCVersion(380));
    EXPECT_EQ((std::vector<std::string>{"Setting ODBC version to: 3", "Setting ODBC version to: 2",
                                        "Setting ODBC version to: 380"}),
              InfoLines());

    // At this level the fourth version change adds no info line, so the count stays at 3.
    m_log.SetLogLevel(LOG_WARNING);
    SetVersion(3);
    EXPECT_EQ(3u, InfoLines().size());
}

TEST_F(EnvironmentAttributesTest, ARefusedVersionChangesNothing)
{
    const AttributeData* before = m_attributes.GetAttribute(SQL_ATTR_ODBC_VERSION);
    // The number is copied out now, so the later comparison does not rely on what the pointer
    // shows after the refused calls.
    const int32_t defaultVersion = before->GetInt32Value();
    // These sit around the accepted versions 2, 3 and 380: 1 lies just below, 4 just above 3, and
    // 381 just above 380. The last fills 32 bits and would be -1 if read as signed.
    for (const uint64_t version : {0ULL, 1ULL, 4ULL, 381ULL, 0xFFFFFFFFULL})
    {
        EXPECT_EQ(DIAG_INVALID_ATTR_VAL, RaisedState([&] {
                      m_attributes.SetAttribute(SQL_ATTR_ODBC_VERSION, AsPointer(version), 0);
                  })) << version;
    }
    // Still before the version: nothing else is allowed yet.
    EXPECT_EQ(DIAG_FUNC_SQNCE_ERR, RaisedState([&] { m_attributes.CheckFunctionSequenceError(); }));
    EXPECT_EQ(defaultVersion, m_attributes.GetAttribute(SQL_ATTR_ODBC_VERSION)->GetInt32Value());

    SetVersion(3);
    EXPECT_EQ("InvalidAttrVal",
              RaisedKey([&] { m_attributes.SetAttribute(SQL_ATTR_ODBC_VERSION, AsPointer(7), 0); }));
    EXPECT_EQ(3, m_attributes.GetAttribute(SQL_ATTR_ODBC_VERSION)->GetInt32Value());
    EXPECT_TRUE(m_diagnostics.IsAtLeastODBCVersion(3));
    // The single line comes from the accepted 3. Neither the five refused values before it nor the
    // 7 after it were logged, so a version is checked before it is announced.
    EXPECT_EQ(1u, InfoLines().size());
}

} // namespace
