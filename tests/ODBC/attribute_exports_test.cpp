// The attribute exports as an application calls them: the wide forms hand
// everything to the objects, the ANSI forms convert text values and refuse
// attributes the driver does not know, the environment's pass through, and
// both statement setters refuse while an asynchronous call is uncollected.
// CTest runs every test in a process of its own (the library state is
// process-wide).
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IConnection.h"
#include "ODBC/Connection.h"
#include "ODBC/IODBCTask.h"
#include "ODBC/ObjectHandles.h"
#include "ODBC/Statement.h"
#include "Support/AttributeData.h"
#include "Support/CriticalSectionLock.h"
#include "Support/tavro_wstring.h"
#include "export_testing.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using FerrowTest::ExportsTest;
using FerrowTest::ScopedAppEncoding;
using FerrowTest::Utf8;
using Tavro::Support::ENC_LATIN1;
using Tavro::Support::ENC_UTF_8;
using Tavro::Support::EncodingType;
using Tavro::Support::tavro_wstring;

namespace {

// The tests call the exported getters and setters on handles from the shared fixture and judge
// each call by its return code, the caller's memory and the diagnostic records. State is prepared
// behind the handles: the catalog goes in as a connection property, and a pending task is put on
// the Statement object that its handle maps to. Memory is filled with known values first, so a
// write that is missing or too long shows up. Records are read straight after a call, because the
// next call on the same handle replaces them.
const char FILL = '#';

// A task that never runs: an asynchronous call started and not collected.
class PendingTask : public IODBCTask
{
public:
    // Nothing happens here, so the call stays pending until the test detaches the task.
    void Run() override {}
    // The pending call is SQLExecute, so a setter that arrives meanwhile is a different function
    // from the one in progress.
    uint16_t GetODBCFunctionID() const override { return SQL_API_SQLEXECUTE; }
    bool IsCompleted(int16_t& out_result) const override
    {
        // The result says "still executing" as well, so a caller sees the same answer in
        // out_result as in the return value.
        out_result = SQL_STILL_EXECUTING;
        return false;
    }
};

class AttributeExportsTest : public ExportsTest
{
protected:
    // Stores the text as a connection property and not through a setter export, so the getter
    // tests depend on the getters alone.
    void SetCatalog(const std::string& in_utf8) { SetConnectionText(Tavro::DSI::DSI_CONN_CURRENT_CATALOG, in_utf8); }
};

TEST_F(AttributeExportsTest, TheCurrentCatalogComesBackInTheApplicationEncodingCutAtAByte)
{
    struct Case
    {
        const char* catalog; // UTF-8
        EncodingType encoding;
        // False passes a null buffer, which asks for the length only. A negative buffer length is
        // refused even then.
        bool withBuffer;
        SQLINTEGER bufferLength;
        std::string written; // application encoding, terminator included; "" for nothing
        // Bytes of the whole converted text without its terminator, even when the buffer holds
        // less; -99 means the call left the caller's variable alone.
        SQLINTEGER length;
        SQLRETURN result;
        size_t records;
    };
    // The explicit counts keep the terminating zero: ("ab", 3) is a, b and zero, all that three
    // bytes can hold of "abcd", while the length still says 4. The cut may split a character:
    // three two-byte characters into 4 bytes leave one whole character, the first byte of the next
    // and the terminator.
    const Case cases[] = {
        {"cat", ENC_LATIN1, false, 10, "", 3, SQL_SUCCESS, 0},
        {"cat", ENC_UTF_8, false, 10, "", 3, SQL_SUCCESS, 0},
        {"abcd", ENC_LATIN1, true, 3, std::string("ab", 3), 4, SQL_SUCCESS_WITH_INFO, 1},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", ENC_UTF_8, true, 10, std::string("\xC3\xA9\xC3\xA9\xC3\xA9", 7), 6, SQL_SUCCESS,
         0},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", ENC_UTF_8, true, 4, std::string("\xC3\xA9\xC3", 4), 6, SQL_SUCCESS_WITH_INFO, 1},
        {"cat", ENC_LATIN1, true, -1, "", -99, SQL_ERROR, 1},
        {"cat", ENC_LATIN1, false, -1, "", -99, SQL_ERROR, 1},
    };
    for (const Case& c : cases)
    {
        ScopedAppEncoding encoding(c.encoding);
        SetCatalog(c.catalog);
        // Twelve bytes are more than the largest length passed, 10, so a write past the declared
        // length lands in filler that is compared below.
        std::string buffer(12, FILL);
        SQLINTEGER length = -99;
        const SQLRETURN result = SQLGetConnectAttr(m_connection, SQL_ATTR_CURRENT_CATALOG,
                                                   c.withBuffer ? &buffer[0] : nullptr, c.bufferLength, &length);
        const std::string label = std::string(c.catalog) + " into " + std::to_string(c.bufferLength);
        EXPECT_EQ(c.result, result) << label;
        // The expected bytes are padded to 12: "ab" and its terminator are followed by nine
        // fillers.
        EXPECT_EQ(c.written + std::string(12 - c.written.size(), FILL), buffer) << label;
        EXPECT_EQ(c.length, length) << label;
        const std::vector<std::string> records = RecordsOf<Connection>(m_connection);
        EXPECT_EQ(c.records, records.size()) << label;
        if (SQL_ERROR == c.result)
        {
            // An empty list yields 1, which fails the comparison without indexing records[0].
            // Position 0 means that the record starts with the state.
            EXPECT_EQ(0u, records.empty() ? 1u : records[0].find("HY090")) << label;
        }
    }
}

TEST_F(AttributeExportsTest, TheWideFormAndNonTextAttributesPassStraightThrough)
{
    SetCatalog("cat");
    std::vector<unsigned char> wide(32, FILL);
    SQLINTEGER length = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetConnectAttrW(m_connection, SQL_ATTR_CURRENT_CATALOG, wide.data(),
                                              static_cast<SQLINTEGER>(wide.size()), &length));
    EXPECT_EQ(6, length); // bytes of UTF-16
    // The returned length serves as the byte count for decoding, so a wrong length would spoil the
    // text too.
    EXPECT_EQ(Utf8("cat"), tavro_wstring(wide.data(), length, Tavro::Support::ENC_UTF_16LE));

    // An integer attribute: the same from both forms, whatever the length.
    SQLUINTEGER ansi = 99;
    // Starts at 98 against 99 for the other form, so the two cannot be equal unless a call has
    // written.
    SQLUINTEGER wideValue = 98;
    EXPECT_EQ(SQL_SUCCESS, SQLGetConnectAttr(m_connection, SQL_ATTR_AUTOCOMMIT, &ansi, -5, nullptr));
    EXPECT_EQ(SQL_SUCCESS, SQLGetConnectAttrW(m_connection, SQL_ATTR_AUTOCOMMIT, &wideValue, -5, nullptr));
    EXPECT_EQ(wideValue, ansi);

    // The environment's: straight through.
    SQLINTEGER version = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION, &version, 0, nullptr));
    EXPECT_EQ(SQL_OV_ODBC3, version);

    // A statement attribute read by both forms.
    SQLULEN maxRows = 7;
    // An integer attribute travels in the pointer argument itself: 12 is the value, not an
    // address.
    EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(12), 0));
    EXPECT_EQ(SQL_SUCCESS, SQLGetStmtAttr(m_statement, SQL_ATTR_MAX_ROWS, &maxRows, 0, nullptr));
    EXPECT_EQ(12u, maxRows);
    EXPECT_EQ(SQL_SUCCESS, SQLGetStmtAttrW(m_statement, SQL_ATTR_MAX_ROWS, &maxRows, 0, nullptr));
    EXPECT_EQ(12u, maxRows);
}

TEST_F(AttributeExportsTest, TheAnsiFormsRefuseAttributesTheDriverDoesNotKnow)
{
    SQLULEN value = 0;
    EXPECT_EQ(SQL_ERROR, SQLGetConnectAttr(m_connection, 123456, &value, 0, nullptr));
    std::vector<std::string> records = RecordsOf<Connection>(m_connection);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(0u, records[0].find("HY092"));
    EXPECT_NE(std::string::npos, records[0].find("123456"));

    // ODBC's headers define these identifiers, yet both the getter and the setter refuse them.
    for (const SQLINTEGER unknown :
         {SQL_ATTR_KEYSET_SIZE, SQL_ATTR_SIMULATE_CURSOR, SQL_GET_BOOKMARK, SQL_ATTR_FETCH_BOOKMARK_PTR})
    {
        EXPECT_EQ(SQL_ERROR, SQLGetStmtAttr(m_statement, unknown, &value, 0, nullptr)) << unknown;
        EXPECT_EQ(SQL_ERROR, SQLSetStmtAttr(m_statement, unknown, nullptr, 0)) << unknown;
        records = RecordsOf<Statement>(m_statement);
        // Two calls have failed by now and one record is expected, so this is the setter's record,
        // not the getter's.
        ASSERT_EQ(1u, records.size()) << unknown;
        EXPECT_EQ(0u, records[0].find("HY092")) << unknown;
        EXPECT_NE(std::string::npos, records[0].find(std::to_string(unknown))) << unknown;
    }
}

TEST_F(AttributeExportsTest, BothSettersRefuseWhileAnAsynchronousCallIsUncollected)
{
    Statement& statement = *ObjectHandles<Statement>::Map(m_statement);
    const auto attach = [&](IODBCTask* in_task) {
        // The task is exchanged while the lock on the statement's condition variable is held.
        Tavro::Support::CriticalSectionLock lock(statement.GetConditionVariable());
        statement.SetTask(in_task);
    };
    // This must come before the task is attached, since the setters refuse while it is pending.
    EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttrW(m_statement, SQL_ATTR_ASYNC_ENABLE,
                                           reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
    attach(new PendingTask());

    struct Case
    {
        bool prepared;
        SQLINTEGER attribute;
        const char* state;
    };
    // The state depends on both fields: SQL_ATTR_CONCURRENCY gives HY011 on a prepared statement
    // but HY010 on an unprepared one, and SQL_ATTR_MAX_ROWS gives HY010 even when prepared.
    const Case cases[] = {{true, SQL_ATTR_CONCURRENCY, "HY011"},
                          {true, SQL_ATTR_MAX_ROWS, "HY010"},
                          {false, SQL_ATTR_CONCURRENCY, "HY010"}};
    for (const Case& c : cases)
    {
        statement.SetPreparedBySQLPrepare(c.prepared);
        for (const bool wide : {false, true})
        {
            const SQLRETURN result = wide
                                         ? SQLSetStmtAttrW(m_statement, c.attribute, reinterpret_cast<SQLPOINTER>(1), 0)
                                         : SQLSetStmtAttr(m_statement, c.attribute, reinterpret_cast<SQLPOINTER>(1), 0);
            EXPECT_EQ(SQL_ERROR, result) << c.attribute << (wide ? " W" : "");
            const std::vector<std::string> records = RecordsOf<Statement>(m_statement);
            ASSERT_EQ(1u, records.size());
            EXPECT_EQ(0u, records[0].find(c.state)) << c.attribute << (wide ? " W" : "");
        }
    }

    // Collected: the attributes can change again.
    attach(nullptr);
    // Keeps the calls below independent of which case ran last.
    statement.SetPreparedBySQLPrepare(false);
    EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(3), 0));
    EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttrW(m_statement, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(4), 0));
}

TEST_F(AttributeExportsTest, UnknownHandlesAreRefusedWithoutARecord)
{
    SQLHANDLE unknown = reinterpret_cast<SQLHANDLE>(uintptr_t{9999});
    SQLINTEGER value = 0;
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLGetEnvAttr(unknown, SQL_ATTR_ODBC_VERSION, &value, 0, nullptr));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLGetConnectAttr(unknown, SQL_ATTR_AUTOCOMMIT, &value, 0, nullptr));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLGetStmtAttrW(unknown, SQL_ATTR_MAX_ROWS, &value, 0, nullptr));
    // A live connection handle in a statement's place is refused too: the kind of handle counts,
    // not only its existence.
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLSetStmtAttr(m_connection, SQL_ATTR_MAX_ROWS, nullptr, 0));
    // No object is found that could hold a record, so the refusal is looked up in the log, under
    // this function's name only.
    EXPECT_EQ((std::vector<std::string>{"Invalid statement handle."}),
              LogTexts("|CInterface|SQLSetStmtAttr", "LogError"));
}

} // namespace
