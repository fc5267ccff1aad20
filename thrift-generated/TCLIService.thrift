// The HiveServer2 call protocol as the driver and the project's test server
// speak it: the HiveServer2 vocabulary plus the server extensions, whose field
// ids start at 1281 (and 3329 in TSessionHandle). The C++ records, the client
// and the processor are generated from this file at build time.
//
// Presence rules: a field the writer always sends, or the reader needs, is
// `required` (it carries no __isset flag and a reader without it fails);
// every other field is `optional`. An optional field with a default starts
// with its flag set, so it is written unless the caller clears the flag.
// Members are declared in the order the driver's code expects them in
// memory; on the wire Thrift writes them in ascending id order.

namespace cpp apache.hive.service.cli.thrift

// The string and binary column values keep their strings' buffers from page
// to page (see RecycledList.h).
cpp_include "<thrift-generated/RecycledList.h>"

// ---------------------------------------------------------------------------
// Enumerations (i32 on the wire; a receiver stores any value as it arrives)

enum TProtocolVersion {
  HIVE_CLI_SERVICE_PROTOCOL_V1 = 0,
  HIVE_CLI_SERVICE_PROTOCOL_V2 = 1,
  HIVE_CLI_SERVICE_PROTOCOL_V3 = 2,
  HIVE_CLI_SERVICE_PROTOCOL_V4 = 3,
  HIVE_CLI_SERVICE_PROTOCOL_V5 = 4,
  HIVE_CLI_SERVICE_PROTOCOL_V6 = 5,
  HIVE_CLI_SERVICE_PROTOCOL_V7 = 6,
  HIVE_CLI_SERVICE_PROTOCOL_V8 = 7,
  HIVE_CLI_SERVICE_PROTOCOL_V9 = 8,
  HIVE_CLI_SERVICE_PROTOCOL_V10 = 9,
  HIVE_CLI_SERVICE_PROTOCOL_V11 = 10,
  // The server-extension versions; nothing lies between V11 and these.
  SPARK_CLI_SERVICE_PROTOCOL_V1 = 0xA501,
  SPARK_CLI_SERVICE_PROTOCOL_V2 = 0xA502,
  SPARK_CLI_SERVICE_PROTOCOL_V3 = 0xA503,
  SPARK_CLI_SERVICE_PROTOCOL_V4 = 0xA504,
  SPARK_CLI_SERVICE_PROTOCOL_V5 = 0xA505,
  SPARK_CLI_SERVICE_PROTOCOL_V6 = 0xA506
}

enum TTypeId {
  BOOLEAN_TYPE = 0,
  TINYINT_TYPE = 1,
  SMALLINT_TYPE = 2,
  INT_TYPE = 3,
  BIGINT_TYPE = 4,
  FLOAT_TYPE = 5,
  DOUBLE_TYPE = 6,
  STRING_TYPE = 7,
  TIMESTAMP_TYPE = 8,
  BINARY_TYPE = 9,
  ARRAY_TYPE = 10,
  MAP_TYPE = 11,
  STRUCT_TYPE = 12,
  UNION_TYPE = 13,
  USER_DEFINED_TYPE = 14,
  DECIMAL_TYPE = 15,
  NULL_TYPE = 16,
  DATE_TYPE = 17,
  VARCHAR_TYPE = 18,
  CHAR_TYPE = 19,
  INTERVAL_YEAR_MONTH_TYPE = 20,
  INTERVAL_DAY_TIME_TYPE = 21,
  TIMESTAMPLOCALTZ_TYPE = 22
}

// The form in which a result's rows arrive (server extension).
enum TSparkRowSetType {
  ARROW_BASED_SET = 0,
  COLUMN_BASED_SET = 1,
  ROW_BASED_SET = 2,
  URL_BASED_SET = 3
}

enum TStatusCode {
  SUCCESS_STATUS = 0,
  SUCCESS_WITH_INFO_STATUS = 1,
  STILL_EXECUTING_STATUS = 2,
  ERROR_STATUS = 3,
  INVALID_HANDLE_STATUS = 4
}

enum TOperationState {
  INITIALIZED_STATE = 0,
  RUNNING_STATE = 1,
  FINISHED_STATE = 2,
  CANCELED_STATE = 3,
  CLOSED_STATE = 4,
  ERROR_STATE = 5,
  // Spelled as the servers spell it.
  UKNOWN_STATE = 6,
  PENDING_STATE = 7,
  TIMEDOUT_STATE = 8
}

enum TOperationType {
  EXECUTE_STATEMENT = 0,
  GET_TYPE_INFO = 1,
  GET_CATALOGS = 2,
  GET_SCHEMAS = 3,
  GET_TABLES = 4,
  GET_TABLE_TYPES = 5,
  GET_COLUMNS = 6,
  GET_FUNCTIONS = 7,
  UNKNOWN = 8
}

// Each value but CLI_ODBC_KEYWORDS is the SQLGetInfo type of the same name.
enum TGetInfoType {
  CLI_MAX_DRIVER_CONNECTIONS = 0,
  CLI_MAX_CONCURRENT_ACTIVITIES = 1,
  CLI_DATA_SOURCE_NAME = 2,
  CLI_FETCH_DIRECTION = 8,
  CLI_SERVER_NAME = 13,
  CLI_SEARCH_PATTERN_ESCAPE = 14,
  CLI_DBMS_NAME = 17,
  CLI_DBMS_VER = 18,
  CLI_ACCESSIBLE_TABLES = 19,
  CLI_ACCESSIBLE_PROCEDURES = 20,
  CLI_CURSOR_COMMIT_BEHAVIOR = 23,
  CLI_DATA_SOURCE_READ_ONLY = 25,
  CLI_DEFAULT_TXN_ISOLATION = 26,
  CLI_IDENTIFIER_CASE = 28,
  CLI_IDENTIFIER_QUOTE_CHAR = 29,
  CLI_MAX_COLUMN_NAME_LEN = 30,
  CLI_MAX_CURSOR_NAME_LEN = 31,
  CLI_MAX_SCHEMA_NAME_LEN = 32,
  CLI_MAX_CATALOG_NAME_LEN = 34,
  CLI_MAX_TABLE_NAME_LEN = 35,
  CLI_SCROLL_CONCURRENCY = 43,
  CLI_TXN_CAPABLE = 46,
  CLI_USER_NAME = 47,
  CLI_TXN_ISOLATION_OPTION = 72,
  CLI_INTEGRITY = 73,
  CLI_GETDATA_EXTENSIONS = 81,
  CLI_NULL_COLLATION = 85,
  CLI_ALTER_TABLE = 86,
  CLI_ORDER_BY_COLUMNS_IN_SELECT = 90,
  CLI_SPECIAL_CHARACTERS = 94,
  CLI_MAX_COLUMNS_IN_GROUP_BY = 97,
  CLI_MAX_COLUMNS_IN_INDEX = 98,
  CLI_MAX_COLUMNS_IN_ORDER_BY = 99,
  CLI_MAX_COLUMNS_IN_SELECT = 100,
  CLI_MAX_COLUMNS_IN_TABLE = 101,
  CLI_MAX_INDEX_SIZE = 102,
  CLI_MAX_ROW_SIZE = 104,
  CLI_MAX_STATEMENT_LEN = 105,
  CLI_MAX_TABLES_IN_SELECT = 106,
  CLI_MAX_USER_NAME_LEN = 107,
  CLI_OJ_CAPABILITIES = 115,
  CLI_XOPEN_CLI_YEAR = 10000,
  CLI_CURSOR_SENSITIVITY = 10001,
  CLI_DESCRIBE_PARAMETER = 10002,
  CLI_CATALOG_NAME = 10003,
  CLI_COLLATION_SEQ = 10004,
  CLI_MAX_IDENTIFIER_LEN = 10005,
  CLI_ODBC_KEYWORDS = 10006
}

enum TJobExecutionStatus {
  IN_PROGRESS = 0,
  COMPLETE = 1,
  NOT_AVAILABLE = 2
}

enum TFetchOrientation {
  FETCH_NEXT = 0,
  FETCH_PRIOR = 1,
  FETCH_RELATIVE = 2,
  FETCH_ABSOLUTE = 3,
  FETCH_FIRST = 4,
  FETCH_LAST = 5
}

// ---------------------------------------------------------------------------
// Constants: the groups of type ids, the server's type names and the keys of
// a primitive type's qualifier map.

const set<TTypeId> PRIMITIVE_TYPE_IDS = [
  TTypeId.BOOLEAN_TYPE,
  TTypeId.TINYINT_TYPE,
  TTypeId.SMALLINT_TYPE,
  TTypeId.INT_TYPE,
  TTypeId.BIGINT_TYPE,
  TTypeId.FLOAT_TYPE,
  TTypeId.DOUBLE_TYPE,
  TTypeId.STRING_TYPE,
  TTypeId.TIMESTAMP_TYPE,
  TTypeId.BINARY_TYPE,
  TTypeId.DECIMAL_TYPE,
  TTypeId.NULL_TYPE,
  TTypeId.DATE_TYPE,
  TTypeId.VARCHAR_TYPE,
  TTypeId.CHAR_TYPE,
  TTypeId.INTERVAL_YEAR_MONTH_TYPE,
  TTypeId.INTERVAL_DAY_TIME_TYPE,
  TTypeId.TIMESTAMPLOCALTZ_TYPE
]

const set<TTypeId> COMPLEX_TYPE_IDS = [
  TTypeId.ARRAY_TYPE,
  TTypeId.MAP_TYPE,
  TTypeId.STRUCT_TYPE,
  TTypeId.UNION_TYPE,
  TTypeId.USER_DEFINED_TYPE
]

const set<TTypeId> COLLECTION_TYPE_IDS = [
  TTypeId.ARRAY_TYPE,
  TTypeId.MAP_TYPE
]

// No name for USER_DEFINED_TYPE: servers report such a column by its class.
const map<TTypeId, string> TYPE_ID_NAMES = {
  TTypeId.BOOLEAN_TYPE: "BOOLEAN",
  TTypeId.TINYINT_TYPE: "TINYINT",
  TTypeId.SMALLINT_TYPE: "SMALLINT",
  TTypeId.INT_TYPE: "INT",
  TTypeId.BIGINT_TYPE: "BIGINT",
  TTypeId.FLOAT_TYPE: "FLOAT",
  TTypeId.DOUBLE_TYPE: "DOUBLE",
  TTypeId.STRING_TYPE: "STRING",
  TTypeId.TIMESTAMP_TYPE: "TIMESTAMP",
  TTypeId.BINARY_TYPE: "BINARY",
  TTypeId.ARRAY_TYPE: "ARRAY",
  TTypeId.MAP_TYPE: "MAP",
  TTypeId.STRUCT_TYPE: "STRUCT",
  TTypeId.UNION_TYPE: "UNIONTYPE",
  TTypeId.DECIMAL_TYPE: "DECIMAL",
  TTypeId.NULL_TYPE: "NULL",
  TTypeId.DATE_TYPE: "DATE",
  TTypeId.VARCHAR_TYPE: "VARCHAR",
  TTypeId.CHAR_TYPE: "CHAR",
  TTypeId.INTERVAL_YEAR_MONTH_TYPE: "INTERVAL_YEAR_MONTH",
  TTypeId.INTERVAL_DAY_TIME_TYPE: "INTERVAL_DAY_TIME",
  TTypeId.TIMESTAMPLOCALTZ_TYPE: "TIMESTAMP WITH LOCAL TIME ZONE"
}

const string QUALIFIER_CHARACTER_MAXIMUM_LENGTH = "characterMaximumLength"
const string QUALIFIER_PRECISION = "precision"
const string QUALIFIER_SCALE = "scale"

// ---------------------------------------------------------------------------
// Handles, status and common structures

// The server's identifier of a session or an operation: kept, compared and
// sent back, never interpreted.
struct THandleIdentifier {
  1: required binary guid,
  2: required binary secret
}

struct TSessionHandle {
  1: required THandleIdentifier sessionId,
  // 0x0D01: the TProtocolVersion a server may attach to the handle.
  3329: optional TProtocolVersion serverProtocolVersion
}

struct TOperationHandle {
  1: required THandleIdentifier operationId,
  2: required TOperationType operationType,
  3: required bool hasResultSet,
  4: optional double modifiedRowCount
}

struct TStatus {
  1: required TStatusCode statusCode,
  2: optional list<string> infoMessages,
  3: optional string sqlState,
  4: optional i32 errorCode,
  5: optional string errorMessage
}

struct TNamespace {
  1: optional string catalogName,
  2: optional string schemaName
}

// Declared as a union; nothing enforces that exactly one member is present.
union TGetInfoValue {
  1: optional string stringValue,
  2: optional i16 smallIntValue,
  3: optional i32 integerBitmask,
  4: optional i32 integerFlag,
  // An integer, not a byte string.
  5: optional i32 binaryValue,
  6: optional i64 lenValue
}

// ---------------------------------------------------------------------------
// Type descriptors and result schema (read only)

union TTypeQualifierValue {
  1: optional i32 i32Value,
  2: optional string stringValue
}

struct TTypeQualifiers {
  1: required map<string, TTypeQualifierValue> qualifiers
}

struct TPrimitiveTypeEntry {
  1: required TTypeId type,
  2: optional TTypeQualifiers typeQualifiers
}

// The *TypePtr fields are positions in the enclosing TTypeDesc's types list.
struct TArrayTypeEntry {
  1: required i32 objectTypePtr
}

struct TMapTypeEntry {
  1: required i32 keyTypePtr,
  2: required i32 valueTypePtr
}

struct TStructTypeEntry {
  1: required map<string, i32> nameToTypePtr
}

struct TUnionTypeEntry {
  1: required map<string, i32> nameToTypePtr
}

struct TUserDefinedTypeEntry {
  1: required string typeClassName
}

union TTypeEntry {
  1: optional TPrimitiveTypeEntry primitiveEntry,
  2: optional TArrayTypeEntry arrayEntry,
  3: optional TMapTypeEntry mapEntry,
  4: optional TStructTypeEntry structEntry,
  5: optional TUnionTypeEntry unionEntry,
  6: optional TUserDefinedTypeEntry userDefinedTypeEntry
}

// Entry 0 is the column's own type.
struct TTypeDesc {
  1: required list<TTypeEntry> types
}

struct TColumnDesc {
  1: required string columnName,
  2: required TTypeDesc typeDesc,
  3: required i32 position,
  4: optional string comment
}

struct TTableSchema {
  1: required list<TColumnDesc> columns
}

// ---------------------------------------------------------------------------
// Row sets (read only). A value record without `value` is a NULL cell.

struct TBoolValue {
  1: optional bool value
}

struct TByteValue {
  1: optional i8 value
}

struct TI16Value {
  1: optional i16 value
}

struct TI32Value {
  1: optional i32 value
}

struct TI64Value {
  1: optional i64 value
}

struct TDoubleValue {
  1: optional double value
}

struct TStringValue {
  1: optional string value
}

union TColumnValue {
  1: optional TBoolValue boolVal,
  2: optional TByteValue byteVal,
  3: optional TI16Value i16Val,
  4: optional TI32Value i32Val,
  5: optional TI64Value i64Val,
  6: optional TDoubleValue doubleVal,
  7: optional TStringValue stringVal
}

struct TRow {
  1: required list<TColumnValue> colVals
}

// Typed columns: one value per row, and a null bitmap in which bit (r mod 8)
// of byte (r div 8), counted from the least significant, marks row r NULL.
// Rows beyond the bitmap are not NULL.

struct TBoolColumn {
  1: required list<bool> values,
  2: required binary nulls
}

struct TByteColumn {
  1: required list<i8> values,
  2: required binary nulls
}

struct TI16Column {
  1: required list<i16> values,
  2: required binary nulls
}

struct TI32Column {
  1: required list<i32> values,
  2: required binary nulls
}

struct TI64Column {
  1: required list<i64> values,
  2: required binary nulls
}

struct TDoubleColumn {
  1: required list<double> values,
  2: required binary nulls
}

struct TStringColumn {
  1: required list<string> cpp_type "::Tavro::Thrift::RecycledList<std::string>" values,
  2: required binary nulls
}

struct TBinaryColumn {
  1: required list<binary> cpp_type "::Tavro::Thrift::RecycledList<std::string>" values,
  2: required binary nulls
}

union TColumn {
  1: optional TBoolColumn boolVal,
  2: optional TByteColumn byteVal,
  3: optional TI16Column i16Val,
  4: optional TI32Column i32Val,
  5: optional TI64Column i64Val,
  6: optional TDoubleColumn doubleVal,
  7: optional TStringColumn stringVal,
  8: optional TBinaryColumn binaryVal
}

// One Arrow IPC record batch message (one LZ4 frame of it when the result's
// metadata says lz4Compressed).
struct TSparkArrowBatch {
  1: required binary batch,
  2: required i64 rowCount
}

// A result file held outside the reply; expiryTime in milliseconds since the
// epoch (UTC).
struct TSparkArrowResultLink {
  1: required string fileLink,
  2: required i64 expiryTime,
  3: required i64 startRowOffset,
  4: required i64 rowCount,
  5: required i64 bytesNum
}

// `rows` is required in every form: an Arrow, columnar or link set carries
// an empty list.
struct TRowSet {
  1: required i64 startRowOffset,
  2: required list<TRow> rows,
  3: optional list<TColumn> columns,
  4: optional binary binaryColumns,
  5: optional i32 columnCount,
  1281: optional list<TSparkArrowBatch> arrowBatches,
  1282: optional list<TSparkArrowResultLink> resultLinks
}

// ---------------------------------------------------------------------------
// Session and connection messages

struct TOpenSessionReq {
  1: optional TProtocolVersion client_protocol = TProtocolVersion.HIVE_CLI_SERVICE_PROTOCOL_V8,
  2: optional string username,
  3: optional string password,
  4: optional map<string, string> configuration,
  1281: optional list<TGetInfoType> getInfos,
  1282: optional i64 client_protocol_i64,
  1283: optional map<string, string> connectionProperties,
  1284: optional TNamespace initialNamespace,
  1285: optional bool canUseMultipleCatalogs
}

struct TOpenSessionResp {
  1: required TStatus status,
  2: required TProtocolVersion serverProtocolVersion,
  3: optional TSessionHandle sessionHandle,
  4: optional map<string, string> configuration,
  // One value per requested TGetInfoType, in request order.
  1281: optional list<TGetInfoValue> getInfos,
  1284: optional TNamespace initialNamespace,
  1285: optional bool canUseMultipleCatalogs
}

struct TCloseSessionReq {
  1: required TSessionHandle sessionHandle
}

struct TCloseSessionResp {
  1: required TStatus status
}

struct TGetInfoReq {
  1: required TSessionHandle sessionHandle,
  2: required TGetInfoType infoType
}

struct TGetInfoResp {
  1: required TStatus status,
  2: required TGetInfoValue infoValue
}

struct TSetClientInfoReq {
  1: required TSessionHandle sessionHandle,
  2: optional map<string, string> configuration
}

struct TSetClientInfoResp {
  1: required TStatus status
}

struct TGetDelegationTokenReq {
  1: required TSessionHandle sessionHandle,
  2: required string owner,
  3: required string renewer
}

struct TGetDelegationTokenResp {
  1: required TStatus status,
  2: optional string delegationToken
}

struct TCancelDelegationTokenReq {
  1: required TSessionHandle sessionHandle,
  2: required string delegationToken
}

struct TCancelDelegationTokenResp {
  1: required TStatus status
}

struct TRenewDelegationTokenReq {
  1: required TSessionHandle sessionHandle,
  2: required string delegationToken
}

struct TRenewDelegationTokenResp {
  1: required TStatus status
}

// ---------------------------------------------------------------------------
// Statement execution and operation messages

// Asks the server to return the first results with the reply of the call
// that starts an operation.
struct TSparkGetDirectResults {
  1: required i64 maxRows,
  2: optional i64 maxBytes
}

struct TExecuteStatementReq {
  1: required TSessionHandle sessionHandle,
  2: required string statement,
  3: optional map<string, string> confOverlay,
  4: optional bool runAsync = false,
  1281: optional TSparkGetDirectResults getDirectResults,
  // Written as 0: the driver enforces the query time-out itself.
  5: optional i64 queryTimeout = 0,
  1282: optional bool canReadArrowResult,
  1283: optional bool canDownloadResult,
  1284: optional bool canDecompressLZ4Result,
  1285: optional i64 maxBytesPerFile
}

struct TGetOperationStatusReq {
  1: required TOperationHandle operationHandle,
  2: optional bool getProgressUpdate
}

// Every field is required: a partial report fails the enclosing reply.
struct TProgressUpdateResp {
  1: required list<string> headerNames,
  2: required list<list<string>> rows,
  3: required double progressedPercentage,
  4: required TJobExecutionStatus status,
  5: required string footerSummary,
  6: required i64 startTime
}

struct TGetOperationStatusResp {
  1: required TStatus status,
  2: optional TOperationState operationState,
  3: optional string sqlState,
  4: optional i32 errorCode,
  5: optional string errorMessage,
  6: optional string taskStatus,
  7: optional i64 operationStarted,
  8: optional i64 operationCompleted,
  9: optional bool hasResultSet,
  10: optional TProgressUpdateResp progressUpdateResponse,
  11: optional i64 numModifiedRows
}

struct TCancelOperationReq {
  1: required TOperationHandle operationHandle
}

struct TCancelOperationResp {
  1: required TStatus status
}

struct TCloseOperationReq {
  1: required TOperationHandle operationHandle
}

struct TCloseOperationResp {
  1: required TStatus status
}

struct TCloseImpalaOperationReq {
  1: required TOperationHandle operationHandle
}

struct TDmlResult {
  1: required map<string, i64> rowsModified,
  2: optional i64 numRowErrors
}

struct TCloseImpalaOperationResp {
  1: required TStatus status,
  2: optional TDmlResult dmlResult
}

struct TGetResultSetMetadataReq {
  1: required TOperationHandle operationHandle
}

struct TGetResultSetMetadataResp {
  1: required TStatus status,
  2: optional TTableSchema schema,
  1281: optional TSparkRowSetType resultFormat,
  1282: optional bool lz4Compressed
}

struct TFetchResultsReq {
  1: required TOperationHandle operationHandle,
  2: required TFetchOrientation orientation = TFetchOrientation.FETCH_NEXT,
  3: required i64 maxRows,
  1281: optional i64 maxBytes,
  1282: optional i64 startRowOffset,
  4: optional i16 fetchType = 0
}

struct TFetchResultsResp {
  1: required TStatus status,
  2: optional bool hasMoreRows,
  3: optional TRowSet results
}

// The results a server returns with the reply that started the operation; a
// present closeOperation means the server has closed the operation already.
struct TSparkDirectResults {
  1: optional TGetOperationStatusResp operationStatus,
  2: optional TGetResultSetMetadataResp resultSetMetadata,
  3: optional TFetchResultsResp resultSet,
  4: optional TCloseOperationResp closeOperation
}

struct TExecuteStatementResp {
  1: required TStatus status,
  2: optional TOperationHandle operationHandle,
  1281: optional TSparkDirectResults directResults
}

struct TCompileReq {
  1: required TSessionHandle sessionHandle,
  2: required string statement,
  3: optional map<string, string> confOverlay
}

struct TCompileResp {
  1: required TStatus status,
  2: optional TOperationHandle operationHandle
}

struct TGetQueryIdReq {
  1: required TOperationHandle operationHandle
}

// No status field.
struct TGetQueryIdResp {
  1: required string queryId
}

struct TGetLogReq {
  1: required TOperationHandle operationHandle
}

struct TGetLogResp {
  1: required TStatus status,
  2: required string log
}

// ---------------------------------------------------------------------------
// Catalog messages. A filter that is not set means no restriction. Every
// response has the same three fields.

struct TGetTypeInfoReq {
  1: required TSessionHandle sessionHandle,
  1281: optional TSparkGetDirectResults getDirectResults
}

struct TGetTypeInfoResp {
  1: required TStatus status,
  2: optional TOperationHandle operationHandle,
  1281: optional TSparkDirectResults directResults
}

struct TGetCatalogsReq {
  1: required TSessionHandle sessionHandle,
  1281: optional TSparkGetDirectResults getDirectResults
}

struct TGetCatalogsResp {
  1: required TStatus status,
  2: optional TOperationHandle operationHandle,
  1281: optional TSparkDirectResults directResults
}

struct TGetSchemasReq {
  1: required TSessionHandle sessionHandle,
  2: optional string catalogName,
  3: optional string schemaName,
  1281: optional TSparkGetDirectResults getDirectResults
}

struct TGetSchemasResp {
  1: required TStatus status,
  2: optional TOperationHandle operationHandle,
  1281: optional TSparkDirectResults directResults
}

struct TGetTablesReq {
  1: required TSessionHandle sessionHandle,
  2: optional string catalogName,
  3: optional string schemaName,
  4: optional string tableName,
  5: optional list<string> tableTypes,
  1281: optional TSparkGetDirectResults getDirectResults
}

struct TGetTablesResp {
  1: required TStatus status,
  2: optional TOperationHandle operationHandle,
  1281: optional TSparkDirectResults directResults
}

struct TGetTableTypesReq {
  1: required TSessionHandle sessionHandle,
  1281: optional TSparkGetDirectResults getDirectResults
}

struct TGetTableTypesResp {
  1: required TStatus status,
  2: optional TOperationHandle operationHandle,
  1281: optional TSparkDirectResults directResults
}

struct TGetColumnsReq {
  1: required TSessionHandle sessionHandle,
  2: optional string catalogName,
  3: optional string schemaName,
  4: optional string tableName,
  5: optional string columnName,
  1281: optional TSparkGetDirectResults getDirectResults
}

struct TGetColumnsResp {
  1: required TStatus status,
  2: optional TOperationHandle operationHandle,
  1281: optional TSparkDirectResults directResults
}

struct TGetFunctionsReq {
  1: required TSessionHandle sessionHandle,
  2: optional string catalogName,
  3: optional string schemaName,
  // Always written, also when empty.
  4: required string functionName,
  1281: optional TSparkGetDirectResults getDirectResults
}

struct TGetFunctionsResp {
  1: required TStatus status,
  2: optional TOperationHandle operationHandle,
  1281: optional TSparkDirectResults directResults
}

struct TGetPrimaryKeysReq {
  1: required TSessionHandle sessionHandle,
  2: optional string catalogName,
  3: optional string schemaName,
  4: optional string tableName,
  1281: optional TSparkGetDirectResults getDirectResults,
  1282: optional bool runAsync = false
}

struct TGetPrimaryKeysResp {
  1: required TStatus status,
  2: optional TOperationHandle operationHandle,
  1281: optional TSparkDirectResults directResults
}

struct TGetCrossReferenceReq {
  1: required TSessionHandle sessionHandle,
  2: optional string parentCatalogName,
  3: optional string parentSchemaName,
  4: optional string parentTableName,
  5: optional string foreignCatalogName,
  6: optional string foreignSchemaName,
  7: optional string foreignTableName,
  1281: optional TSparkGetDirectResults getDirectResults,
  1282: optional bool runAsync = false
}

struct TGetCrossReferenceResp {
  1: required TStatus status,
  2: optional TOperationHandle operationHandle,
  1281: optional TSparkDirectResults directResults
}

// ---------------------------------------------------------------------------
// The service: one Thrift message exchange per call. The server's verdict on
// a call is the TStatus inside its response.

service TCLIService {
  TOpenSessionResp OpenSession(1: TOpenSessionReq req),
  TCloseSessionResp CloseSession(1: TCloseSessionReq req),
  TGetInfoResp GetInfo(1: TGetInfoReq req),
  TCompileResp Compile(1: TCompileReq req),
  TExecuteStatementResp ExecuteStatement(1: TExecuteStatementReq req),
  TGetTypeInfoResp GetTypeInfo(1: TGetTypeInfoReq req),
  TGetCatalogsResp GetCatalogs(1: TGetCatalogsReq req),
  TGetSchemasResp GetSchemas(1: TGetSchemasReq req),
  TGetTablesResp GetTables(1: TGetTablesReq req),
  TGetTableTypesResp GetTableTypes(1: TGetTableTypesReq req),
  TGetColumnsResp GetColumns(1: TGetColumnsReq req),
  TGetFunctionsResp GetFunctions(1: TGetFunctionsReq req),
  TGetPrimaryKeysResp GetPrimaryKeys(1: TGetPrimaryKeysReq req),
  TGetCrossReferenceResp GetCrossReference(1: TGetCrossReferenceReq req),
  TGetOperationStatusResp GetOperationStatus(1: TGetOperationStatusReq req),
  TCancelOperationResp CancelOperation(1: TCancelOperationReq req),
  TCloseOperationResp CloseOperation(1: TCloseOperationReq req),
  TCloseImpalaOperationResp CloseImpalaOperation(1: TCloseImpalaOperationReq req),
  TGetResultSetMetadataResp GetResultSetMetadata(1: TGetResultSetMetadataReq req),
  TFetchResultsResp FetchResults(1: TFetchResultsReq req),
  TGetDelegationTokenResp GetDelegationToken(1: TGetDelegationTokenReq req),
  TCancelDelegationTokenResp CancelDelegationToken(1: TCancelDelegationTokenReq req),
  TRenewDelegationTokenResp RenewDelegationToken(1: TRenewDelegationTokenReq req),
  TGetQueryIdResp GetQueryId(1: TGetQueryIdReq req),
  TSetClientInfoResp SetClientInfo(1: TSetClientInfoReq req),
  TGetLogResp GetLog(1: TGetLogReq req)
}
