// HiveServer1 as a third-party client sees it, written from the wire
// reference's tables (not from the project's own interface file), so that a
// strict generated client checks what the test server puts on the wire. The
// cluster status and query plan, which the reference does not tabulate, are
// written from Apache Hive's published service and query plan interface
// files that it names as its source.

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

enum JobTrackerState {
  INITIALIZING = 1,
  RUNNING = 2
}

struct HiveClusterStatus {
  1: i32 taskTrackers,
  2: i32 mapTasks,
  3: i32 reduceTasks,
  4: i32 maxMapTasks,
  5: i32 maxReduceTasks,
  6: JobTrackerState state
}

enum AdjacencyType { CONJUNCTIVE, DISJUNCTIVE }
enum NodeType { OPERATOR, STAGE }
enum OperatorType {
  JOIN, MAPJOIN, EXTRACT, FILTER, FORWARD, GROUPBY, LIMIT, SCRIPT, SELECT, TABLESCAN, FILESINK, REDUCESINK,
  UNION, UDTF, LATERALVIEWJOIN, LATERALVIEWFORWARD, HASHTABLESINK, HASHTABLEDUMMY, PTF, MUX, DEMUX
}
enum TaskType { MAP, REDUCE, OTHER }
enum StageType {
  CONDITIONAL, COPY, DDL, MAPRED, EXPLAIN, FETCH, FUNC, MAPREDLOCAL, MOVE, STATS, DEPENDENCY_COLLECTION,
  COLUMNSTATS
}

struct Adjacency {
  1: string node,
  2: list<string> children,
  3: AdjacencyType adjacencyType
}

struct Graph {
  1: NodeType nodeType,
  2: list<string> roots,
  3: list<Adjacency> adjacencyList
}

struct Operator {
  1: string operatorId,
  2: OperatorType operatorType,
  3: map<string, string> operatorAttributes,
  4: map<string, i64> operatorCounters,
  5: bool done,
  6: bool started
}

struct Task {
  1: string taskId,
  2: TaskType taskType,
  3: map<string, string> taskAttributes,
  4: map<string, i64> taskCounters,
  5: optional Graph operatorGraph,
  6: optional list<Operator> operatorList,
  7: bool done,
  8: bool started
}

struct Stage {
  1: string stageId,
  2: StageType stageType,
  3: map<string, string> stageAttributes,
  4: map<string, i64> stageCounters,
  5: list<Task> taskList,
  6: bool done,
  7: bool started
}

struct Query {
  1: string queryId,
  2: string queryType,
  3: map<string, string> queryAttributes,
  4: map<string, i64> queryCounters,
  5: Graph stageGraph,
  6: list<Stage> stageList,
  7: bool done,
  8: bool started
}

struct QueryPlan {
  1: list<Query> queries,
  2: bool done,
  3: bool started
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
      throws (1: MetaException o1, 2: UnknownTableException o2, 3: UnknownDBException o3)
}
