// What the driver reads: replies lacking a required field are refused with
// INVALID_DATA, unknown ids and fields of another wire type are skipped, and
// values are stored as received.
#include "tcli_testing.h"

using namespace TCLITest;
using apache::thrift::protocol::T_BOOL;
using apache::thrift::protocol::T_LIST;
using apache::thrift::protocol::T_STRING;
using apache::thrift::protocol::T_STRUCT;

namespace
{

hs2::THandleIdentifier Identifier()
{
    hs2::THandleIdentifier identifier;
    identifier.guid = "guid";
    identifier.secret = "secret";
    return identifier;
}

hs2::TSparkArrowBatch Batch()
{
    hs2::TSparkArrowBatch batch;
    batch.batch = "batch";
    batch.rowCount = 1;
    return batch;
}

// A progress report with every field but footerSummary (5).
void ProgressWithoutFooter(Input& in)
{
    in.Field(T_LIST, 1, [](TProtocol& out) {
        out.writeListBegin(T_STRING, 0);
        out.writeListEnd();
    });
    in.Field(T_LIST, 2, [](TProtocol& out) {
        out.writeListBegin(T_LIST, 0);
        out.writeListEnd();
    });
    in.Field(apache::thrift::protocol::T_DOUBLE, 3, [](TProtocol& out) { out.writeDouble(0.5); });
    in.I32(4, hs2::TJobExecutionStatus::IN_PROGRESS);
    in.I64(6, 1);
}

// Reads the input into a new record of the type.
template <class Record>
std::function<void(Input&)> ReadAs()
{
    return [](Input& in) {
        Record record;
        in.ReadInto(record);
    };
}

struct RefusedInput
{
    const char* what;
    std::function<void(Input&)> write;
    std::function<void(Input&)> read;
};

const RefusedInput g_refused[] = {
    {"identifier without secret", [](Input& in) { in.Struct([](Input& s) { s.String(1, "guid"); }); },
     ReadAs<hs2::THandleIdentifier>()},
    {"session handle with only field 3329",
     [](Input& in) { in.Struct([](Input& s) { s.I32(3329, 42246); }); }, ReadAs<hs2::TSessionHandle>()},
    {"operation handle without hasResultSet",
     [](Input& in) { in.Struct([](Input& s) { s.Nested(1, Identifier()).I32(2, 0); }); },
     ReadAs<hs2::TOperationHandle>()},
    {"status code sent as i64", [](Input& in) { in.Struct([](Input& s) { s.I64(1, 0); }); },
     ReadAs<hs2::TStatus>()},
    {"row set without rows, Arrow batches present",
     [](Input& in) {
         in.Struct([](Input& s) { s.I64(1, 0).NestedList(1281, std::vector<hs2::TSparkArrowBatch>{Batch()}); });
     },
     ReadAs<hs2::TRowSet>()},
    {"operation status whose progress report lacks footerSummary",
     [](Input& in) {
         in.Struct([](Input& s) {
             s.Nested(1, Success()).Field(T_STRUCT, 10, [&](TProtocol&) { s.Struct(ProgressWithoutFooter); });
         });
     },
     ReadAs<hs2::TGetOperationStatusResp>()},
    {"info reply without infoValue", [](Input& in) { in.Struct([](Input& s) { s.Nested(1, Success()); }); },
     ReadAs<hs2::TGetInfoResp>()},
    {"result link without bytesNum",
     [](Input& in) { in.Struct([](Input& s) { s.String(1, "https://x").I64(2, 0).I64(3, 0).I64(4, 1); }); },
     ReadAs<hs2::TSparkArrowResultLink>()},
    {"fetch reply inside direct results without status",
     [](Input& in) {
         in.Struct([](Input& s) {
             s.Nested(1, Success()).Field(T_STRUCT, 1281, [&](TProtocol&) {
                 s.Struct([](Input& direct) { direct.Field(T_STRUCT, 3, [&](TProtocol&) { direct.Struct([](Input&) {}); }); });
             });
         });
     },
     ReadAs<hs2::TExecuteStatementResp>()},
    {"query id reply without queryId", [](Input& in) { in.Struct([](Input&) {}); }, ReadAs<hs2::TGetQueryIdResp>()},
};

TEST(TCLIRead, MissingRequiredFieldsAreInvalidData)
{
    for (const RefusedInput& input : g_refused)
    {
        SCOPED_TRACE(input.what);
        Input in;
        input.write(in);
        try
        {
            input.read(in);
            ADD_FAILURE() << "read without an error";
        }
        catch (const TProtocolException& e)
        {
            EXPECT_EQ(TProtocolException::INVALID_DATA, e.getType());
            EXPECT_STREQ("TProtocolException: Invalid data", e.what());
        }
    }
}

TEST(TCLIRead, WhatWasReadBeforeTheFailureStays)
{
    Input in;
    in.Struct([](Input& s) { s.String(1, "guid"); });
    hs2::THandleIdentifier identifier;
    EXPECT_THROW(in.ReadInto(identifier), TProtocolException);
    EXPECT_EQ("guid", identifier.guid);
}

struct SkippedInput
{
    const char* what;
    std::function<void(Input&)> writeAndCheck;
};

const SkippedInput g_skipped[] = {
    {"ids -1 and 32767 in a status",
     [](Input& in) {
         in.Struct([](Input& s) { s.I32(-1, 9).I32(1, 0).String(32767, "x"); });
         hs2::TStatus status;
         in.ReadInto(status);
         EXPECT_EQ(hs2::TStatusCode::SUCCESS_STATUS, status.statusCode);
         EXPECT_FALSE(status.__isset.infoMessages || status.__isset.sqlState || status.__isset.errorCode ||
                      status.__isset.errorMessage);
     }},
    {"id 1286 in an execute reply, holding nested containers",
     [](Input& in) {
         in.Struct([](Input& s) {
             s.Nested(1, Success()).Field(T_STRUCT, 1286, [&](TProtocol&) {
                 s.Struct([](Input& future) {
                     future.Field(apache::thrift::protocol::T_MAP, 1, [](TProtocol& out) {
                         out.writeMapBegin(T_STRING, T_LIST, 1);
                         out.writeString("k");
                         out.writeListBegin(T_BOOL, 2);
                         out.writeBool(true);
                         out.writeBool(false);
                         out.writeListEnd();
                         out.writeMapEnd();
                     });
                 });
             });
         });
         hs2::TExecuteStatementResp reply;
         in.ReadInto(reply);
         EXPECT_FALSE(reply.__isset.operationHandle || reply.__isset.directResults);
     }},
    {"field 3329 of a session handle sent as i64",
     [](Input& in) {
         in.Struct([](Input& s) { s.Nested(1, Identifier()).I64(3329, 42246); });
         hs2::TSessionHandle handle;
         in.ReadInto(handle);
         EXPECT_FALSE(handle.__isset.serverProtocolVersion);
         EXPECT_EQ(Identifier(), handle.sessionId);
     }},
    {"field 3329 before field 1",
     [](Input& in) {
         in.Struct([](Input& s) { s.I32(3329, 42246).Nested(1, Identifier()); });
         hs2::TSessionHandle handle;
         in.ReadInto(handle);
         EXPECT_TRUE(handle.__isset.serverProtocolVersion);
         EXPECT_EQ(hs2::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V6, handle.serverProtocolVersion);
         EXPECT_EQ(Identifier(), handle.sessionId);
     }},
    {"Arrow batches (1281) sent as a struct",
     [](Input& in) {
         in.Struct([](Input& s) {
             s.I64(1, 5).NestedList(2, std::vector<hs2::TRow>()).Nested(1281, Batch());
         });
         hs2::TRowSet rowSet;
         in.ReadInto(rowSet);
         EXPECT_EQ(5, rowSet.startRowOffset);
         EXPECT_FALSE(rowSet.__isset.arrowBatches);
         EXPECT_TRUE(rowSet.arrowBatches.empty());
     }},
    {"hasMoreRows sent as i32",
     [](Input& in) {
         in.Struct([](Input& s) { s.Nested(1, Success()).I32(2, 1); });
         hs2::TFetchResultsResp reply;
         in.ReadInto(reply);
         EXPECT_FALSE(reply.__isset.hasMoreRows);
         EXPECT_FALSE(reply.hasMoreRows);
     }},
    {"reply fields 1282 and 1283 of a session reply",
     [](Input& in) {
         in.Struct([](Input& s) { s.Nested(1, Success()).I32(2, 5).I64(1282, 1).String(1283, "x"); });
         hs2::TOpenSessionResp reply;
         in.ReadInto(reply);
         EXPECT_EQ(hs2::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V6, reply.serverProtocolVersion);
         EXPECT_FALSE(reply.__isset.sessionHandle);
     }},
};

TEST(TCLIRead, UnknownIdsAndOtherWireTypesAreSkipped)
{
    for (const SkippedInput& input : g_skipped)
    {
        SCOPED_TRACE(input.what);
        Input in;
        input.writeAndCheck(in);
    }
}

// Values that name no member are kept as the integers that arrived.
TEST(TCLIRead, EnumerationValuesAreStoredAsReceived)
{
    Input statusInput;
    statusInput.Struct([](Input& s) { s.I32(1, 7); });
    hs2::TStatus status;
    statusInput.ReadInto(status);
    EXPECT_EQ(7, static_cast<int32_t>(status.statusCode));

    Input typeInput;
    typeInput.Struct([](Input& s) { s.I32(1, -1); });
    hs2::TPrimitiveTypeEntry entry;
    typeInput.ReadInto(entry);
    EXPECT_EQ(-1, static_cast<int32_t>(entry.type));
    EXPECT_EQ(Bytes({0x08, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}), WriteImage(entry));
}

// A columnar page: typed values in wire order, the null bitmaps as bytes,
// and several forms of one set kept together.
TEST(TCLIRead, ColumnarRowSetKeepsValuesBitmapsAndForms)
{
    hs2::TColumn boolColumn;
    boolColumn.__set_boolVal(hs2::TBoolColumn());
    boolColumn.boolVal.values = {true, false, true, true, false, false, true, false, true};
    boolColumn.boolVal.nulls = Bytes({0x05});
    hs2::TColumn stringColumn;
    stringColumn.__set_stringVal(hs2::TStringColumn());
    stringColumn.stringVal.values = {"", "a"};

    Input in;
    in.Struct([&](Input& s) {
        s.I64(1, 0)
            .NestedList(2, std::vector<hs2::TRow>())
            .NestedList(3, std::vector<hs2::TColumn>{boolColumn, stringColumn})
            .NestedList(1281, std::vector<hs2::TSparkArrowBatch>{Batch()});
    });
    hs2::TRowSet rowSet;
    in.ReadInto(rowSet);
    ASSERT_TRUE(rowSet.__isset.columns);
    ASSERT_TRUE(rowSet.__isset.arrowBatches);
    ASSERT_EQ(2u, rowSet.columns.size());
    EXPECT_EQ(boolColumn.boolVal.values, rowSet.columns[0].boolVal.values);
    EXPECT_EQ(Bytes({0x05}), rowSet.columns[0].boolVal.nulls);
    EXPECT_FALSE(rowSet.columns[0].__isset.stringVal);
    EXPECT_TRUE(rowSet.columns[1].__isset.stringVal);
    EXPECT_EQ((std::vector<std::string>{"", "a"}), rowSet.columns[1].stringVal.values);
    EXPECT_TRUE(rowSet.columns[1].stringVal.nulls.empty());
    EXPECT_EQ(Batch(), rowSet.arrowBatches[0]);
}

// The session client compares handles: equal identifiers and the same
// presence and value of the server's protocol version.
TEST(TCLIRead, HandleEquality)
{
    hs2::THandleIdentifier empty;
    EXPECT_EQ(empty, hs2::THandleIdentifier());
    hs2::THandleIdentifier otherSecret = Identifier();
    otherSecret.secret = "secreT";
    EXPECT_FALSE(Identifier() == otherSecret);
    hs2::THandleIdentifier prefix = Identifier();
    prefix.guid = "gui";
    EXPECT_FALSE(Identifier() == prefix);

    hs2::TSessionHandle plain;
    plain.sessionId = Identifier();
    hs2::TSessionHandle versioned = plain;
    versioned.__set_serverProtocolVersion(hs2::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V1);
    EXPECT_FALSE(plain == versioned);
    hs2::TSessionHandle sameVersion = versioned;
    EXPECT_TRUE(versioned == sameVersion);
    sameVersion.serverProtocolVersion = hs2::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V2;
    EXPECT_FALSE(versioned == sameVersion);
}

} // namespace
