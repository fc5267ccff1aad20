// What the driver writes: byte images of the handles and the namespace, and
// the fields fresh requests write by their presence rules and defaults.
#include "tcli_testing.h"

using namespace TCLITest;
using apache::thrift::protocol::T_BOOL;
using apache::thrift::protocol::T_I16;
using apache::thrift::protocol::T_I32;
using apache::thrift::protocol::T_I64;
using apache::thrift::protocol::T_MAP;
using apache::thrift::protocol::T_STRING;
using apache::thrift::protocol::T_STRUCT;

namespace
{

typedef std::vector<std::pair<int16_t, TType>> Fields;

hs2::TSessionHandle SessionHandle()
{
    hs2::TSessionHandle handle;
    handle.sessionId.guid = std::string(16, 'G');
    handle.sessionId.secret = std::string(16, 'S');
    return handle;
}

// A binary field of 16 bytes: header, length 16, the bytes.
std::string SixteenBytes(int in_id, char in_byte)
{
    return Bytes({0x0B, 0x00, in_id, 0x00, 0x00, 0x00, 0x10}) + std::string(16, in_byte);
}

TEST(TCLIWrite, SessionHandleWithoutProtocolVersionIs51Bytes)
{
    const std::string expected = Bytes({0x0C, 0x00, 0x01}) + SixteenBytes(1, 'G') + SixteenBytes(2, 'S') +
                                 Bytes({0x00, 0x00});
    EXPECT_EQ(51u, expected.size());
    EXPECT_EQ(expected, WriteImage(SessionHandle()));
}

TEST(TCLIWrite, SessionHandleWithProtocolVersionCarriesField3329)
{
    hs2::TSessionHandle handle = SessionHandle();
    handle.__set_serverProtocolVersion(hs2::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V6);
    const std::string expected = Bytes({0x0C, 0x00, 0x01}) + SixteenBytes(1, 'G') + SixteenBytes(2, 'S') +
                                 Bytes({0x00, 0x08, 0x0D, 0x01, 0x00, 0x00, 0xA5, 0x06, 0x00});
    EXPECT_EQ(58u, expected.size());
    EXPECT_EQ(expected, WriteImage(handle));
}

TEST(TCLIWrite, NamespaceWritesOnlyTheNamesThatAreSet)
{
    hs2::TNamespace onlyCatalog;
    onlyCatalog.__set_catalogName("c");
    EXPECT_EQ(Bytes({0x0B, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x63, 0x00}), WriteImage(onlyCatalog));
    EXPECT_EQ(Bytes({0x00}), WriteImage(hs2::TNamespace()));
}

TEST(TCLIWrite, OperationHandleLeavesOutAnUnsetRowCount)
{
    hs2::TOperationHandle handle;
    EXPECT_EQ((Fields{{1, T_STRUCT}, {2, T_I32}, {3, T_BOOL}}), TopLevelFields(WriteImage(handle)));
    handle.__set_modifiedRowCount(3);
    EXPECT_EQ((Fields{{1, T_STRUCT}, {2, T_I32}, {3, T_BOOL}, {4, apache::thrift::protocol::T_DOUBLE}}),
              TopLevelFields(WriteImage(handle)));
}

// Fresh requests: the fields each writes, in id order, by the presence rules
// and the declared defaults.
TEST(TCLIWrite, FreshRequestsWriteTheirAlwaysFieldsAndTheirDefaults)
{
    hs2::TExecuteStatementReq execute;
    execute.sessionHandle = SessionHandle();
    execute.statement = "SELECT 1";
    EXPECT_EQ((Fields{{1, T_STRUCT}, {2, T_STRING}, {4, T_BOOL}, {5, T_I64}}), TopLevelFields(WriteImage(execute)));
    EXPECT_FALSE(execute.runAsync);
    EXPECT_EQ(0, execute.queryTimeout);

    execute.__isset.confOverlay = true;
    EXPECT_EQ((Fields{{1, T_STRUCT}, {2, T_STRING}, {3, T_MAP}, {4, T_BOOL}, {5, T_I64}}),
              TopLevelFields(WriteImage(execute)));

    execute.__set_getDirectResults(hs2::TSparkGetDirectResults());
    execute.__set_canReadArrowResult(true);
    execute.__set_maxBytesPerFile(1);
    EXPECT_EQ((Fields{{1, T_STRUCT}, {2, T_STRING}, {3, T_MAP}, {4, T_BOOL}, {5, T_I64}, {1281, T_STRUCT},
                      {1282, T_BOOL}, {1285, T_I64}}),
              TopLevelFields(WriteImage(execute)));

    hs2::TFetchResultsReq fetch;
    EXPECT_EQ(hs2::TFetchOrientation::FETCH_NEXT, fetch.orientation);
    EXPECT_EQ((Fields{{1, T_STRUCT}, {2, T_I32}, {3, T_I64}, {4, T_I16}}), TopLevelFields(WriteImage(fetch)));
    fetch.__set_startRowOffset(10);
    EXPECT_EQ((Fields{{1, T_STRUCT}, {2, T_I32}, {3, T_I64}, {4, T_I16}, {1282, T_I64}}),
              TopLevelFields(WriteImage(fetch)));

    hs2::TGetPrimaryKeysReq primaryKeys;
    EXPECT_EQ((Fields{{1, T_STRUCT}, {1282, T_BOOL}}), TopLevelFields(WriteImage(primaryKeys)));
    hs2::TGetCrossReferenceReq crossReference;
    EXPECT_EQ((Fields{{1, T_STRUCT}, {1282, T_BOOL}}), TopLevelFields(WriteImage(crossReference)));

    hs2::TGetFunctionsReq functions;
    EXPECT_EQ((Fields{{1, T_STRUCT}, {4, T_STRING}}), TopLevelFields(WriteImage(functions)));

    hs2::TGetTablesReq tables;
    tables.__isset.tableTypes = true;
    EXPECT_EQ((Fields{{1, T_STRUCT}, {5, apache::thrift::protocol::T_LIST}}), TopLevelFields(WriteImage(tables)));

    hs2::TOpenSessionReq openSession;
    EXPECT_EQ(hs2::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V8, openSession.client_protocol);
    EXPECT_EQ((Fields{{1, T_I32}}), TopLevelFields(WriteImage(openSession)));
    openSession.__isset.client_protocol = false;
    EXPECT_EQ(Bytes({0x00}), WriteImage(openSession));
}

// The server extensions of the session request, each written once set.
TEST(TCLIWrite, OpenSessionRequestWritesItsExtensions)
{
    hs2::TOpenSessionReq request;
    request.__set_getInfos({hs2::TGetInfoType::CLI_SERVER_NAME, hs2::TGetInfoType::CLI_DBMS_VER});
    request.__set_client_protocol_i64(hs2::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V6);
    request.__set_connectionProperties({{"UseNativeQuery", "1"}});
    request.__set_initialNamespace(hs2::TNamespace());
    request.__set_canUseMultipleCatalogs(true);
    EXPECT_EQ((Fields{{1, T_I32}, {1281, apache::thrift::protocol::T_LIST}, {1282, T_I64}, {1283, T_MAP},
                      {1284, T_STRUCT}, {1285, T_BOOL}}),
              TopLevelFields(WriteImage(request)));
}

} // namespace
