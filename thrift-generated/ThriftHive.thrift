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

// The state of a MapReduce cluster's job tracker.
enum JobTrackerState {
  INITIALIZING = 1,
  RUNNING = 2,
}

struct HiveClusterStatus {
  1: i32 taskTrackers,
  2: i32 mapTasks,
  3: i32 reduceTasks,
  4: i32 maxMapTasks,
  5: i32 maxReduceTasks,
  6: JobTrackerState state,
}

// A query's plan: its stages, their tasks and the tasks' operators, each
// with its attributes, counters and progress.
enum AdjacencyType { CONJUNCTIVE, DISJUNCTIVE }

struct Adjacency {
  1: string node,
  2: list<string> children,
  3: AdjacencyType adjacencyType,
}

enum NodeType { OPERATOR, STAGE }

struct Graph {
  1: NodeType nodeType,
  2: list<string> roots,
  3: list<Adjacency> adjacencyList,
}

enum OperatorType {
  JOIN, MAPJOIN, EXTRACT, FILTER, FORWARD, GROUPBY, LIMIT, SCRIPT, SELECT, TABLESCAN, FILESINK, REDUCESINK,
  UNION, UDTF, LATERALVIEWJOIN, LATERALVIEWFORWARD, HASHTABLESINK, HASHTABLEDUMMY, PTF, MUX, DEMUX,
}

struct Operator {
  1: string operatorId,
  2: OperatorType operatorType,
  3: map<string, string> operatorAttributes,
  4: map<string, i64> operatorCounters,
  5: bool done,
  6: bool started,
}

enum TaskType { MAP, REDUCE, OTHER }

struct Task {
  1: string taskId,
  2: TaskType taskType,
  3: map<string, string> taskAttributes,
  4: map<string, i64> taskCounters,
  5: optional Graph operatorGraph,
  6: optional list<Operator> operatorList,
  7: bool done,
  8: bool started,
}

enum StageType {
  CONDITIONAL, COPY, DDL, MAPRED, EXPLAIN, FETCH, FUNC, MAPREDLOCAL, MOVE, STATS, DEPENDENCY_COLLECTION,
  COLUMNSTATS,
}

struct Stage {
  1: string stageId,
  2: StageType stageType,
  3: map<string, string> stageAttributes,
  4: map<string, i64> stageCounters,
  5: list<Task> taskList,
  6: bool done,
  7: bool started,
}

struct Query {
  1: string queryId,
  2: string queryType,
  3: map<string, string> queryAttributes,
  4: map<string, i64> queryCounters,
  5: Graph stageGraph,
  6: list<Stage> stageList,
  7: bool done,
  8: bool started,
}

// The queries of the session.
struct QueryPlan {
  1: list<Query> queries,
  2: bool done,
  3: bool started,
}

service ThriftHive {
  void execute(1: string query) throws (1: HiveServerException ex),
  string fetchOne() throws (1: HiveServerException ex),
  list<string> fetchN(1: i32 numRows) throws (1: HiveServerException ex),
  list<string> fetchAll() throws (1: HiveServerException ex),
  Schema getSchema() throws (1: HiveServerException ex),
  Schema getThriftSchema() throws (1: HiveServerException ex),
  HiveClusterStatus getClusterStatus() throws (1: HiveServerException ex),
  QueryPlan getQueryPlan() throws (1: HiveServerException ex),
  void clean(),
  list<string> get_all_databases() throws (1: MetaException o1),
  list<string> get_all_tables(1: string db_name) throws (1: MetaException o1),
  list<FieldSchema> get_schema(1: string db_name, 2: string table_name)
      throws (1: MetaException o1, 2: UnknownTableException o2, 3: UnknownDBException o3),
}
