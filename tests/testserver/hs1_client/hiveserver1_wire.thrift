// HiveServer1 as a third-party client sees it, written from the wire
// reference's tables alone (not from the project's own interface file), so
// that a strict generated client checks what the test server puts on the wire.

struct FieldSchema {
  1: string name,
  2: string type,
  3: string comment
}

struct Schema {
  1: list<FieldSchema> fieldSchemas,
  2: map<string, string> properties
}

exception HiveServerException {
  1: string message,
  2: optional i32 errorCode,
  3: optional string SQLState
}

exception MetaException {
  1: string message
}

exception UnknownTableException {
  1: string message
}

exception UnknownDBException {
  1: string message
}

service ThriftHive {
  void execute(1: string query) throws (1: HiveServerException ex),
  string fetchOne() throws (1: HiveServerException ex),
  list<string> fetchN(1: i32 numRows) throws (1: HiveServerException ex),
  list<string> fetchAll() throws (1: HiveServerException ex),
  Schema getSchema() throws (1: HiveServerException ex),
  Schema getThriftSchema() throws (1: HiveServerException ex),
  void clean(),
  list<string> get_all_databases() throws (1: MetaException o1),
  list<string> get_all_tables(1: string db_name) throws (1: MetaException o1),
  list<FieldSchema> get_schema(1: string db_name, 2: string table_name)
      throws (1: MetaException o1, 2: UnknownTableException o2, 3: UnknownDBException o3)
}
