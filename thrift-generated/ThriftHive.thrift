// The project's own HiveServer1 interface: the calls and records the driver
// uses of the ThriftHive service, flattened into one service (the metastore
// calls among them). The field and argument ids, which decide what a real
// HiveServer1 reads, are those of Apache Hive's published service and
// metastore interface files, as collected in the project's reference notes
// on HiveServer1's wire form (hiveserver1-wire.md). Client and test server
// share this file, so only that source checks the ids.

namespace cpp Apache.Hadoop.Hive

struct FieldSchema {
  1: string name,
  2: string type,
  3: string comment,
}

struct Schema {
  1: list<FieldSchema> fieldSchemas,
  2: map<string, string> properties,
}

// The oldest servers send the message only.
exception HiveServerException {
  1: string message,
  2: optional i32 errorCode,
  3: optional string SQLState,
}

exception MetaException {
  1: string message,
}

exception UnknownTableException {
  1: string message,
}

exception UnknownDBException {
  1: string message,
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
      throws (1: MetaException o1, 2: UnknownTableException o2, 3: UnknownDBException o3),
}
