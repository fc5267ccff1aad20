// The connection attribute store: what it holds itself, what it passes to
// the DSI connection (with the connection's refusals and similar values),
// statement attributes set on a connection, reset and translation.
#include "ODBC/ConnectionAttributes.h"
#include "ODBC/ConnectionAttributesInfo.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/StatementAttributes.h"
#include "ODBC/StatementAttributesInfo.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "TestDSIDriver.h"

#include "connection_testbed.h"
#include "odbc_fixture.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::AsValue;
using FerrowTest::ConnectionTestBed;
using FerrowTest::Raised;
using FerrowTest::Raises;
using FerrowTest::ScopedDriverProperty;
using FerrowTest::TestDriverScript;

namespace {

// Gives each test a fresh test bed and one allocated connection, and drives that connection's
// attribute store directly instead of going through the ODBC entry points. A refusal therefore
// arrives as an exception, which Raises turns into a diagnostic state and a message key, while a
// replaced value shows up as a warning in the connection's diagnostics. What the data store
// refuses or offers instead is scripted through TestDriverScript, and driver-wide switches are set
// through ScopedDriverProperty.
class ConnectionAttributesTest : public ::testing::Test
{
protected:
    ConnectionTestBed m_bed;
    // Must stay declared after m_bed: members are initialised in declaration order, and this
    // reference comes from the bed.
    Connection& m_connection = m_bed.AllocConnection();

    ConnectionAttributes& Store() { return *m_connection.GetAttributes(); }

    // Reads any integer attribute through an eight-byte buffer. The buffer starts at zero, so
    // bytes the store leaves unwritten do not disturb the comparison. An exception from the store
    // passes through, which lets tests wrap Read in Raises.
    uint64_t Read(int32_t in_attribute)
    {
        uint64_t value = 0;
        Store().GetAttribute(in_attribute, &value, sizeof(value), nullptr);
        return value;
    }

    // Looks at everything posted since the diagnostics were last cleared, so a test that sets
    // several attributes has to clear them in between.
    bool HasOptionChangedWarning() { return m_connection.GetDiagManager().HasRecordWithODBC3xState(SQLState("01S02")); }
};

TEST_F(ConnectionAttributesTest, HeldAttributesStartAtZeroWithoutTheDataStore)
{
    for (const int32_t attribute : {SQL_ATTR_ASYNC_ENABLE, SQL_ATTR_METADATA_ID, SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE})
    {
        // The info table must class these attributes as not belonging to the data store, and the
        // store must answer them on a connection that was never connected.
        EXPECT_TRUE(ConnectionAttributesInfo::s_instance.IsNonDSIAttribute(attribute)) << attribute;
        EXPECT_EQ(0u, Read(attribute)) << attribute;
    }
}

// One row per setting: the value, and what the store answers.
struct SettingCase
{
    const char* m_name;
    int32_t m_attribute;
    uint64_t m_value;
    // Compared only when the setting is refused; accepted rows carry a filler value here.
    DiagState m_state; // DIAG_GENERAL_ERROR with an empty key: accepted
    const char* m_key;
    bool m_warns;        // 01S02 posted
    uint64_t m_readBack; // when accepted (and readable)
};

TEST_F(ConnectionAttributesTest, SettingsAnswerAsTheTableSays)
{
    // Makes the scripted data store refuse packet sizes. No similar value is registered, so the
    // last row ends in an error rather than a substitute.
    TestDriverScript::s_unsupportedValues = {Tavro::DSI::DSI_CONN_PACKET_SIZE};
    // All rows run in order on one connection, so accepted values stay in the store for later
    // rows. The zero in the last column of a refused row is never compared.
    const SettingCase cases[] = {
        {"metadata id on", SQL_ATTR_METADATA_ID, 1, DIAG_GENERAL_ERROR, "", false, 1},
        {"metadata id 5", SQL_ATTR_METADATA_ID, 5, DIAG_INVALID_ATTR_VAL, "InvalidAttrVal", false, 0},
        {"async enable 2", SQL_ATTR_ASYNC_ENABLE, 2, DIAG_INVALID_ATTR_VAL, "InvalidAttrVal", false, 0},
        {"reset 0", SQL_ATTR_RESET_CONNECTION, 0, DIAG_INVALID_ATTR_VAL, "InvalidAttrVal", false, 0},
        {"app row desc, ODBC 3", SQL_ATTR_APP_ROW_DESC, 0, DIAG_INVALID_ATTR_OPT_IDENT, "InvalidAttrIdent", false, 0},
        {"auto IPD switch, ODBC 3", SQL_ATTR_ENABLE_AUTO_IPD, 1, DIAG_INVALID_ATTR_OPT_IDENT, "InvalidAttrIdent", false,
         0},
        {"translation switched off", SQL_ATTR_TRANSLATE_OPTION, 1, DIAG_INVALID_ATTR_OPT_IDENT, "InvalidAttrIdent",
         false, 0},
        {"auto IPD, read-only", SQL_ATTR_AUTO_IPD, 0, DIAG_INVALID_ATTR_OPT_IDENT, "CannotSetReadOnlyAttr", false, 0},
        {"connection dead, read-only", SQL_ATTR_CONNECTION_DEAD, 0, DIAG_INVALID_ATTR_OPT_IDENT,
         "CannotSetReadOnlyAttr", false, 0},
        {"row number, read-only statement attribute", SQL_ATTR_ROW_NUMBER, 0, DIAG_INVALID_ATTR_OPT_IDENT,
         "CannotSetReadOnlyAttr", false, 0},
        {"unknown id", 9999, 0, DIAG_INVALID_ATTR_OPT_IDENT, "InvalidAttrIdent", false, 0},
        {"concurrency other than read-only", SQL_ATTR_CONCURRENCY, SQL_CONCUR_LOCK, DIAG_INVALID_ATTR_VAL,
         "InvalidAttrVal", false, 0},
        {"query time-out, a statement attribute", SQL_ATTR_QUERY_TIMEOUT, 30, DIAG_GENERAL_ERROR, "", false, 30},
        {"login time-out into the data store", SQL_ATTR_LOGIN_TIMEOUT, 15, DIAG_GENERAL_ERROR, "", false, 15},
        {"auto-commit 5, refused by the data store", SQL_ATTR_AUTOCOMMIT, 5, DIAG_INVALID_ATTR_VAL, "InvalidAttrVal",
         false, 0},
        {"packet size refused, no similar value", SQL_ATTR_PACKET_SIZE, 100, DIAG_INVALID_ATTR_VAL, "InvalidAttrVal",
         false, 0},
    };
    for (const SettingCase& c : cases)
    {
        // Without this, a 01S02 posted for one row would still be found when a later row is
        // checked.
        m_connection.GetDiagManager().Clear();
        // Integer attributes travel in the pointer argument itself, so the length plays no part
        // and is passed as 0.
        const Raised raised = Raises([&] { Store().SetAttribute(c.m_attribute, AsValue(c.m_value), 0); });
        // The key is empty when nothing was raised, so this one comparison catches both mistakes:
        // a refusal where acceptance was expected, and the reverse. For "metadata id 5" an
        // accepted value would give "" instead of "InvalidAttrVal".
        EXPECT_EQ(std::string(c.m_key), raised.m_key) << c.m_name;
        if (raised.m_raised)
        {
            EXPECT_EQ(c.m_state, raised.m_state) << c.m_name;
            // A refused setting has nothing to read back, and several of these ids cannot be read
            // at all.
            continue;
        }
        EXPECT_EQ(c.m_warns, HasOptionChangedWarning()) << c.m_name;
        EXPECT_EQ(c.m_readBack, Read(c.m_attribute)) << c.m_name;
    }
}

TEST_F(ConnectionAttributesTest, RefusedValueTakesTheDataStoresSimilarOneWithAWarning)
{
    TestDriverScript::s_unsupportedValues = {Tavro::DSI::DSI_CONN_PACKET_SIZE};
    // Detach gives up the raw pointer, so the shared_ptr becomes its single owner. With 8192 on
    // offer, the request for 100 ends in a warning and a stored 8192, where the table above gets
    // InvalidAttrVal for the same request.
    TestDriverScript::s_similarValues[Tavro::DSI::DSI_CONN_PACKET_SIZE] =
        std::shared_ptr<AttributeData>(AttributeData::MakeNewUInt32AttributeData(8192).Detach());

    Store().SetAttribute(SQL_ATTR_PACKET_SIZE, AsValue(100), 0);

    EXPECT_TRUE(HasOptionChangedWarning());
    EXPECT_EQ(8192u, Read(SQL_ATTR_PACKET_SIZE));
}

TEST_F(ConnectionAttributesTest, ScrollableCursorTypeWarnsAndKeepsNothing)
{
    // A static cursor is answered with a warning and not with an error, yet the request leaves no
    // trace in the store: the attribute is neither marked as set nor readable.
    Store().SetAttribute(SQL_ATTR_CURSOR_TYPE, AsValue(SQL_CURSOR_STATIC), 0);

    EXPECT_TRUE(HasOptionChangedWarning());
    EXPECT_FALSE(Store().IsConnectionAttributeSet(SQL_ATTR_CURSOR_TYPE));
    // Never set on the connection, so the connection does not know it.
    EXPECT_EQ("InvalidAttrIdent", Raises([&] { Read(SQL_ATTR_CURSOR_TYPE); }).m_key);
}

TEST_F(ConnectionAttributesTest, StatementAttributeSetOnTheConnectionIsKeptAndMarkedSet)
{
    // The mark is checked before and after, because it is what tells a value set by the
    // application from one that was never given.
    EXPECT_FALSE(Store().IsConnectionAttributeSet(SQL_ATTR_MAX_ROWS));
    Store().SetAttribute(SQL_ATTR_MAX_ROWS, AsValue(100), 0);
    EXPECT_TRUE(Store().IsConnectionAttributeSet(SQL_ATTR_MAX_ROWS));
    EXPECT_EQ(100u, Read(SQL_ATTR_MAX_ROWS));
    // The other overload returns the stored attribute object, whose type must be the native
    // unsigned integer.
    EXPECT_EQ(100u, Store().GetAttribute(SQL_ATTR_MAX_ROWS)->GetUIntNativeValue());
}

TEST_F(ConnectionAttributesTest, WriteOnlyAttributesCannotBeRead)
{
    // Reset is an action rather than a value, so reading it is refused like an unknown identifier
    // although setting it is allowed.
    const Raised reset = Raises([&] { Read(SQL_ATTR_RESET_CONNECTION); });
    EXPECT_EQ(DIAG_INVALID_ATTR_OPT_IDENT, reset.m_state);
    EXPECT_EQ("InvalidAttrIdent", reset.m_key);
    const Raised ansi = Raises([&] { Read(SQL_ATTR_ANSI_APP); });
    EXPECT_EQ(DIAG_INVALID_ATTR_OPT_IDENT, ansi.m_state);

    // The application may still say it is an ANSI one.
    EXPECT_FALSE(Raises([&] { Store().SetAttribute(SQL_ATTR_ANSI_APP, AsValue(SQL_AA_TRUE), 0); }).m_raised);
}

TEST_F(ConnectionAttributesTest, ResetRestoresTheHeldDefaultsAndKeepsStatementAttributes)
{
    // One attribute of each kind is changed first: the metadata id is held by the store and goes
    // back to 0, while the row limit of 7 is a statement attribute and must survive.
    Store().SetAttribute(SQL_ATTR_METADATA_ID, AsValue(1), 0);
    Store().SetAttribute(SQL_ATTR_MAX_ROWS, AsValue(7), 0);

    Store().SetAttribute(SQL_ATTR_RESET_CONNECTION, AsValue(SQL_RESET_CONNECTION_YES), 0);

    EXPECT_EQ(0u, Read(SQL_ATTR_METADATA_ID));
    EXPECT_EQ(7u, Read(SQL_ATTR_MAX_ROWS));
}

TEST_F(ConnectionAttributesTest, ResetIsRefusedWhileStatementsExist)
{
    // The statement is allocated on a connected connection; its mere existence is enough for the
    // reset to be refused.
    ConnectionTestBed::Connect(m_connection);
    ConnectionTestBed::AllocStatement(m_connection);
    Store().SetAttribute(SQL_ATTR_METADATA_ID, AsValue(1), 0);

    const Raised raised =
        Raises([&] { Store().SetAttribute(SQL_ATTR_RESET_CONNECTION, AsValue(SQL_RESET_CONNECTION_YES), 0); });

    EXPECT_EQ("GenErr1", raised.m_key);
    // The refusal has to come before any default is restored, so the value set above is still 1.
    EXPECT_EQ(1u, Read(SQL_ATTR_METADATA_ID));
}

TEST_F(ConnectionAttributesTest, TranslationLibraryNeedsTheSwitchAndSomeText)
{
    // These vectors own the text behind the raw pointers below and must outlive all the calls.
    const std::vector<unsigned char> empty = FerrowTest::ToWide("");
    const std::vector<unsigned char> library = FerrowTest::ToWide("libtranslate.so");
    void* emptyText = const_cast<unsigned char*>(empty.data());
    void* libraryText = const_cast<unsigned char*>(library.data());

    // With the switch off the attribute itself is refused, before its text is looked at. The same
    // call with the switch on complains about the value instead.
    EXPECT_EQ("InvalidAttrIdent",
              Raises([&] { Store().SetAttribute(SQL_ATTR_TRANSLATE_LIB, emptyText, SQL_NTS); }).m_key);

    ScopedDriverProperty translation(Tavro::DSI::DSI_DRIVER_TRANSLATION_ATTRIBUTES_SUPPORTED,
                                     AttributeData::MakeNewUInt32AttributeData(1));
    EXPECT_EQ("InvalidAttrVal",
              Raises([&] { Store().SetAttribute(SQL_ATTR_TRANSLATE_LIB, emptyText, SQL_NTS); }).m_key);
    // A length of 0 makes even a non-empty text count as empty; SQL_NTS below has the length taken
    // from the terminator.
    EXPECT_EQ("InvalidAttrVal", Raises([&] { Store().SetAttribute(SQL_ATTR_TRANSLATE_LIB, libraryText, 0); }).m_key);

    Store().SetAttribute(SQL_ATTR_TRANSLATE_LIB, libraryText, SQL_NTS);
    EXPECT_EQ("libtranslate.so", Store().GetAttribute(SQL_ATTR_TRANSLATE_LIB)->GetWStringValue()->GetAsUTF8());
}

TEST_F(ConnectionAttributesTest, AsynchronousConnectionFunctionsNeedTheDriversSupport)
{
    {
        // The property applies only inside this block. Once it ends, the same setting is accepted.
        ScopedDriverProperty none(Tavro::DSI::DSI_DRIVER_ASYNC_DBC_FUNCTIONS,
                                  AttributeData::MakeNewUInt32AttributeData(0));
        const Raised raised = Raises(
            [&] { Store().SetAttribute(SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE, AsValue(SQL_ASYNC_DBC_ENABLE_ON), 0); });
        EXPECT_EQ(DIAG_OPTL_FEAT_NOT_IMPLD, raised.m_state);
        EXPECT_EQ("SetAsyncEnabNotSupported", raised.m_key);
    }
    Store().SetAttribute(SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE, AsValue(SQL_ASYNC_DBC_ENABLE_ON), 0);
    EXPECT_EQ(1u, Read(SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE));

    // Switching the driver's asynchronous mode off refuses statement-level asynchrony with the
    // same key as above, though a different property decides it.
    ScopedDriverProperty noAsync(Tavro::DSI::DSI_DRIVER_ASYNC_MODE,
                                 AttributeData::MakeNewUInt32AttributeData(SQL_AM_NONE));
    EXPECT_EQ("SetAsyncEnabNotSupported",
              Raises([&] { Store().SetAttribute(SQL_ATTR_ASYNC_ENABLE, AsValue(SQL_ASYNC_ENABLE_ON), 0); }).m_key);
}

TEST(ConnectionAttributesODBC2Test, AnODBC2ApplicationSetsStatementOnlyAttributesOnTheConnection)
{
    // Builds its own bed for an ODBC 2 application, so the fixture is not used. The table test
    // shows the same attribute refused with InvalidAttrIdent under ODBC 3.
    ConnectionTestBed bed(2);
    Connection& connection = bed.AllocConnection();
    connection.GetAttributes()->SetAttribute(SQL_ATTR_ENABLE_AUTO_IPD, AsValue(0), 0);
    EXPECT_TRUE(connection.GetAttributes()->IsConnectionAttributeSet(SQL_ATTR_ENABLE_AUTO_IPD));
}

TEST_F(ConnectionAttributesTest, TablesKnowTheirAttributes)
{
    const ConnectionAttributesInfo& connection = ConnectionAttributesInfo::s_instance;
    EXPECT_EQ(ATTR_WSTRING, connection.GetAttributeType(SQL_ATTR_CURRENT_CATALOG));
    EXPECT_EQ(ATTR_UINT_NATIVE, connection.GetAttributeType(SQL_ATTR_QUIET_MODE));
    // An id without an entry raises an error instead of yielding a default type.
    EXPECT_EQ("UnknownAttribute", FerrowTest::Raises([&] { connection.GetAttributeType(122); }).m_key);

    const StatementAttributesInfo& statement = StatementAttributesInfo::s_instance;
    // The comparison covers order as well as content, so the ids must come back ascending. The
    // outer parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ((std::vector<int32_t>{-2, -1, 4, 6, 7, 9, 12, 14, 15, 10014}), statement.GetODBCOnlyAttributes());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 11}), statement.GetDSIOnlyAttributes());
    EXPECT_TRUE(statement.IsModifiableAttribute(SQL_ATTR_ROW_ARRAY_SIZE));
    // Row array size and bookmarks are both statement attributes; only the first is reported as
    // modifiable.
    EXPECT_FALSE(statement.IsModifiableAttribute(SQL_ATTR_USE_BOOKMARKS));
    EXPECT_TRUE(statement.IsDescHandleAttribute(SQL_ATTR_IMP_PARAM_DESC));
    EXPECT_EQ("UnknownAttribute", FerrowTest::Raises([&] { statement.GetAttributeType(SQL_ATTR_KEYSET_SIZE); }).m_key);
}

} // namespace
