// The project's own reduced HiveServer1 interface: only what the driver
// sends to a HiveServer1 server. A statement is run with execute and its
// server-side state ended with clean; failures arrive as
// HiveServerException.

namespace cpp Apache.Hadoop.Hive

exception HiveServerException {
  1: string message,
  2: i32 errorCode,
  3: string SQLState,
}

service ThriftHive {
  void execute(1: string query) throws (1: HiveServerException ex),
  void clean(),
}
