// The environment base: its property defaults and rules, what it takes from
// its driver, and the maps of ODBC codes to environment properties.
#include "DSI/DSIEnvProperties.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/DSIException.h"
#include "Support/AttributeData.h"
#include "Support/IWarningListener.h"
#include "Support/SQLState.h"

#include "ExceptionTesting.h"
#include "TestDSIDriver.h"
#include "logging_testing.h"

#include <gtest/gtest.h>

using namespace Tavro::DSI;
using namespace Tavro::Support;

namespace {

// Each test gets its own driver and an environment made by that driver, so a property set in one
// test cannot show up in another.
class EnvironmentTest : public LogTesting::ScratchLogTest
{
protected:
    void SetUp() override
    {
        // The base comes first, so its log set-up is finished before the driver and the
        // environment are created.
        LogTesting::ScratchLogTest::SetUp();
        m_driver.Attach(new FerrowTest::TestDSIDriver());
        m_environment = m_driver->CreateEnvironment();
    }

    void TearDown() override
    {
        // This undoes SetUp in reverse. The environment goes before its parent driver, since it
        // hands out that driver and its services, and the base comes last.
        m_environment.Attach(nullptr);
        m_driver.Attach(nullptr);
        LogTesting::ScratchLogTest::TearDown();
    }

    AutoPtr<FerrowTest::TestDSIDriver> m_driver;
    AutoPtr<IEnvironment> m_environment;
};

TEST_F(EnvironmentTest, Defaults)
{
    // The type is checked as well as the value, because setting this property accepts more than
    // one integer type.
    EXPECT_EQ(ATTR_UINT32, m_environment->GetProperty(DSI_ENV_OUTPUT_NTS)->GetType());
    EXPECT_EQ(1u, m_environment->GetProperty(DSI_ENV_OUTPUT_NTS)->GetUInt32Value());
    EXPECT_EQ(0u, m_environment->GetProperty(DSI_ENV_MAX_DRIVER_CONNECTIONS)->GetUInt16Value());
    EXPECT_EQ(3, m_environment->GetProperty(DSI_ENV_ODBC_VERSION)->GetInt32Value());
    EXPECT_EQ(0, m_environment->GetProperty(DSI_ENV_DATA_ACCESS_API)->GetInt32Value());
    for (DSIEnvPropertyKey key : {DSI_ENV_STRING_ATTR_203, DSI_ENV_STRING_ATTR_204})
    {
        const tavro_wstring* text = m_environment->GetProperty(key)->GetWStringValue();
        // Null and empty are different states of a tavro_wstring, and these two defaults have to
        // be empty without being null.
        EXPECT_FALSE(text->IsNull());
        EXPECT_TRUE(text->IsEmpty());
    }
}

TEST_F(EnvironmentTest, OutputNtsStaysOn)
{
    m_environment->SetProperty(DSI_ENV_OUTPUT_NTS, AttributeData::MakeNewUInt32AttributeData(1));
    // A nonzero value of either integer type is accepted, but it is not kept as given: after 7 the
    // property still reads as an unsigned 1.
    m_environment->SetProperty(DSI_ENV_OUTPUT_NTS, AttributeData::MakeNewInt32AttributeData(7));
    EXPECT_EQ(1u, m_environment->GetProperty(DSI_ENV_OUTPUT_NTS)->GetUInt32Value());

    // Zero is refused in both types, so the check has to look at the attribute's type before
    // reading its value.
    for (AttributeType type : {ATTR_INT32, ATTR_UINT32})
    {
        AutoPtr<AttributeData> off = ATTR_INT32 == type ? AttributeData::MakeNewInt32AttributeData(0)
                                                        : AttributeData::MakeNewUInt32AttributeData(0);
        try
        {
            m_environment->SetProperty(DSI_ENV_OUTPUT_NTS, std::move(off));
            // FAIL records the failure and returns from the test without throwing, so the handler
            // below does not catch it.
            FAIL() << "no exception";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ("EnvAttrOutputNtsNotSupported", e.GetLocalizableDiagnostic().GetMessageKey().GetAsUTF8());
            EXPECT_EQ(DSI_ERROR, e.GetComponentId());
            EXPECT_STREQ("HYC00", SQLState(e.GetStateKey()).c_str());
        }
    }
    // A refused set leaves the earlier value in place.
    EXPECT_EQ(1u, m_environment->GetProperty(DSI_ENV_OUTPUT_NTS)->GetUInt32Value());
}

TEST_F(EnvironmentTest, OtherPropertiesAreReplaced)
{
    // Unlike the property tested above, these are replaced by whatever is set, with no check on
    // the value.
    m_environment->SetProperty(DSI_ENV_ODBC_VERSION, AttributeData::MakeNewInt32AttributeData(2));
    EXPECT_EQ(2, m_environment->GetProperty(DSI_ENV_ODBC_VERSION)->GetInt32Value());
    // The new attribute is handed over to the environment. Pointers got earlier from GetProperty
    // for this key should not be used after it.
    m_environment->SetProperty(DSI_ENV_STRING_ATTR_203, AttributeData::MakeNewWStringAttributeData(tavro_wstring("x")));
    EXPECT_EQ("x", m_environment->GetProperty(DSI_ENV_STRING_ATTR_203)->GetWStringValue()->GetAsUTF8());
}

TEST_F(EnvironmentTest, UnknownKeyRaisesWithItsNumber)
{
    try
    {
        // An unknown key raises an exception, where the PropertyDriver double returns null, so
        // callers need no null check here.
        m_environment->GetProperty(static_cast<DSIEnvPropertyKey>(99));
        FAIL() << "no exception";
    }
    catch (const DSIException& e)
    {
        EXPECT_EQ("DSIEnvPropNotFound", e.GetLocalizableDiagnostic().GetMessageKey().GetAsUTF8());
        // ASSERT stops the test when the count is wrong, so the index on the next line cannot run
        // past the end.
        ASSERT_EQ(1u, e.GetMessageParams().size());
        EXPECT_EQ("99", e.GetMessageParams()[0].GetAsUTF8());
    }
}

TEST_F(EnvironmentTest, ConnectionsWithCredentialsAreNotSupported)
{
    try
    {
        // The null argument is enough, because the base refuses the call whatever the credentials
        // are.
        m_environment->CreateConnection(nullptr);
        FAIL() << "no exception";
    }
    catch (const DSIException& e)
    {
        EXPECT_EQ("FuncNotSupported", e.GetLocalizableDiagnostic().GetMessageKey().GetAsUTF8());
        // The state is the general HY000, while DSIThrowFunctionNotSupportedException raises the
        // same key with HYC00. Tell the two apart by state, not by key.
        EXPECT_STREQ("HY000", SQLState(e.GetStateKey()).c_str());
    }
}

TEST_F(EnvironmentTest, DriverServicesAndWarningListener)
{
    // Addresses are compared, so the environment has to pass on the driver's own objects and not
    // equal copies.
    EXPECT_EQ(m_driver.Get(), m_environment->GetParentDriver());
    EXPECT_EQ(m_driver->GetMessageSource().Get(), m_environment->GetMessageSource().Get());
    EXPECT_EQ(m_driver->GetDriverLog(), m_environment->GetLog());

    EXPECT_EQ(nullptr, m_environment->GetWarningListener());
    // An invented address that is compared and not dereferenced. It works as long as registering
    // does no more than store the pointer; a listener that gets called would have to be a real
    // object.
    IWarningListener* listener = reinterpret_cast<IWarningListener*>(0x1000);
    m_environment->RegisterWarningListener(listener);
    EXPECT_EQ(listener, m_environment->GetWarningListener());
}

TEST(DSIEnvPropertiesTest, AttributeAndInformationMaps)
{
    const DSIEnvProperties& properties = DSIEnvProperties::GetInstance();
    const struct
    {
        int attribute;
        DSIEnvPropertyKey key;
    } attributes[] = {{10001, DSI_ENV_OUTPUT_NTS},
                      {200, DSI_ENV_ODBC_VERSION},
                      {203, DSI_ENV_STRING_ATTR_203},
                      {204, DSI_ENV_STRING_ATTR_204}};
    for (const auto& entry : attributes)
    {
        // The starting value is the result of none of the rows, so a match shows that the call
        // really wrote the key.
        DSIEnvPropertyKey key = DSI_ENV_MAX_DRIVER_CONNECTIONS;
        EXPECT_TRUE(properties.MapEnvAttrKeyToDSIEnvPropKey(entry.attribute, key));
        EXPECT_EQ(entry.key, key);
    }
    DSIEnvPropertyKey key = DSI_ENV_OUTPUT_NTS;
    EXPECT_FALSE(properties.MapEnvAttrKeyToDSIEnvPropKey(201, key));
    EXPECT_FALSE(properties.MapEnvAttrKeyToDSIEnvPropKey(0, key));
    // Attributes and information types are separate maps. Code 0 is unknown as an attribute but
    // known here, and 10001 below is the other way round, so a lookup in the wrong map fails.
    EXPECT_TRUE(properties.MapEnvInfoKeyToDSIEnvPropKey(0, key));
    EXPECT_EQ(DSI_ENV_MAX_DRIVER_CONNECTIONS, key);
    EXPECT_FALSE(properties.MapEnvInfoKeyToDSIEnvPropKey(10001, key));
}

} // namespace
