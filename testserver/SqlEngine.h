// The test server's SQL engine: SQLite databases held in memory, one per
// schema, shared by every session of one server. A session reaches them
// through its own SQLite connection, whose main database is the session's
// current schema and on which every schema is attached under its own name,
// so that unqualified names resolve in the current schema and qualified ones
// anywhere.
#pragma once

#include "SessionTimeZone.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <limits>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace FerrowTestServer {

// One value as SQLite hands it out.
struct Cell
{
    enum class Kind
    {
        Null,
        Integer,
        Real,
        Text,
        Blob
    };

    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string bytes; // text or blob

    static Cell Null() { return Cell(); }
    static Cell Integer(std::int64_t value);
    static Cell Real(double value);
    static Cell Text(std::string value);
    static Cell Blob(std::string value);
    bool IsNull() const { return kind == Kind::Null; }
};

// A column of a result: its name and the type it was declared with (empty
// for an expression, whose type is then inferred from its values).
struct ResultColumn
{
    std::string name;
    std::string declaredType;
};

class RowStream;

// Who may step the statements of one SQLite connection now, and the cancel
// flag that one step answers to. SQLite's own interrupt stops every
// statement of a connection, and the statements of one session share one:
// a cancel is seen by the progress handler instead, which asks the flag of
// the statement that steps, so that a cancel stops its own statement only.
struct StepTurn
{
    std::mutex mutex;
    std::atomic<const std::atomic<bool>*> flag{nullptr};
};

// A result: its columns and rows held in memory, and for a long result read
// by a window, the statement that reads the rows after those held.
struct ResultTable
{
    std::vector<ResultColumn> columns;
    std::vector<std::vector<Cell>> rows;
    bool hasResultSet = true;
    std::int64_t modifiedRows = 0;
    // Null when rows holds the whole result.
    std::shared_ptr<RowStream> rest;
};

// A statement SQLite refused: its message and SQLite's result code.
class SqlError : public std::runtime_error
{
public:
    SqlError(const std::string& message, int code) : std::runtime_error(message), m_code(code) {}
    int Code() const { return m_code; }

private:
    int m_code;
};

// Owns one SQLite connection.
class SqliteConnection
{
public:
    explicit SqliteConnection(const std::string& uri);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs every statement of the text; the result is that of the last
    // statement that has columns, or a row count when none has.
    ResultTable Run(const std::string& sql);
    // The same, given up with SQLITE_INTERRUPT as soon as the flag turns
    // true: SQLite asks it every few hundred instructions of its machine.
    ResultTable Run(const std::string& sql, const std::atomic<bool>& cancelled);
    // The same, the flag optional, reading at most window rows of a result
    // whose statement is the text's last: the statement then stays open in
    // the result's rest, which reads the others as they are asked for.
    ResultTable Run(const std::string& sql, const std::atomic<bool>* cancelled, std::size_t window);
    void Execute(const std::string& sql) { Run(sql); }
    // Runs one statement that the connection keeps prepared for its life,
    // the texts bound to its parameters in order: for the server's own
    // catalog queries, asked again and again with other names.
    ResultTable RunKept(const std::string& sql, const std::vector<std::string>& texts);
    // Whether the text is one statement that reads rows and writes nothing.
    bool IsQuery(const std::string& sql);
    sqlite3* Handle() const { return m_db; }

private:
    struct Finalizer
    {
        void operator()(sqlite3_stmt* statement) const;
    };

    sqlite3* m_db = nullptr;
    std::map<std::string, std::unique_ptr<sqlite3_stmt, Finalizer>> m_kept;
    std::shared_ptr<StepTurn> m_turn = std::make_shared<StepTurn>();
};

// The rows of a result after those read so far, stepped out of the open
// statement as they are asked for, so that memory does not grow with the
// result. Its caller serialises the calls; SQLite serialises them with other
// statements of the connection.
class RowStream
{
public:
    // The statement stands on an unread row; rowsRead were read before it.
    RowStream(sqlite3_stmt* statement, std::size_t rowsRead, std::shared_ptr<StepTurn> turn);
    ~RowStream();
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    // Keeps the connection open as long as the statement is.
    void KeepAlive(std::shared_ptr<const void> connection) { m_connection = std::move(connection); }
    // What every cell read from then on goes through before its caller
    // sees it.
    void ShowCellsWith(std::function<void(Cell&)> show) { m_show = std::move(show); }
    // Appends up to count further rows; fewer when the result ends.
    void Read(std::size_t count, std::vector<std::vector<Cell>>& rows);
    // Removes the first count of rows, which were read from here, keeping
    // some of their storage for the rows read next.
    void GiveBack(std::vector<std::vector<Cell>>& rows, std::size_t count);
    // Passes over up to count rows.
    void Skip(std::size_t count);
    // Runs the statement again from its first row. Until then, once a step
    // failed, Read and Skip fail too: SQLite would start the statement
    // again and answer its first rows as the next ones.
    void Restart();
    bool AtEnd() const;
    // The rows read or passed over since the statement began.
    std::size_t Position() const { return m_position; }

private:
    void Step();
    void ThrowIfFailed() const;

    std::shared_ptr<const void> m_connection;
    std::function<void(Cell&)> m_show;
    // Rows given back, their cells' buffers to be filled again.
    std::vector<std::vector<Cell>> m_spareRows;
    std::shared_ptr<StepTurn> m_turn;
    bool m_failed = false;
    sqlite3_stmt* m_statement;
    int m_step;
    std::size_t m_position;
};

// The schemas of one server. Each lives in SQLite's memory VFS under a name
// unique to the server, kept alive by a connection the registry holds.
class SchemaRegistry
{
public:
    explicit SchemaRegistry(std::string uniquePrefix);
    ~SchemaRegistry();

    // Schema names are kept in lower case, as Spark keeps database names.
    static std::string Normalize(const std::string& name);

    void Create(const std::string& name, bool ifNotExists);
    void Drop(const std::string& name, bool ifExists);
    bool Has(const std::string& name) const;
    std::vector<std::string> Names() const; // in order of creation
    std::string UriOf(const std::string& name) const;
    std::uint64_t Generation() const;

    // Temporary tables are tables of their schema that one session owns:
    // the others neither list nor read them, and they end with the session.
    void AddTemporaryTable(const std::string& schema, const std::string& table, const void* owner);
    // The owner of a temporary table; null for every other table.
    const void* TemporaryTableOwner(const std::string& schema, const std::string& table) const;
    // The (schema, table) pairs the owner holds, forgotten.
    std::vector<std::pair<std::string, std::string>> TakeTemporaryTables(const void* owner);

private:
    struct Schema
    {
        std::string name;
        std::unique_ptr<SqliteConnection> keeper;
    };
    const Schema* Find(const std::string& normalized) const;

    mutable std::mutex m_mutex;
    std::string m_prefix;
    std::vector<Schema> m_schemas;
    std::uint64_t m_generation = 0;
    // (schema, table in lower case) to the session that owns the table.
    std::map<std::pair<std::string, std::string>, const void*> m_temporaryTables;
};

// One session's view of the schemas: its own connection, reopened when the
// current schema changes or schemas come and go. Statements of one session
// may arrive on several connections at once, so it serialises them.
class SessionDatabase
{
public:
    // serverVersion is what the SQL function version() answers, user what
    // user() and current_user() answer.
    SessionDatabase(SchemaRegistry& registry, std::string currentSchema, std::string serverVersion,
                    std::string user = std::string());
    ~SessionDatabase();

    std::string CurrentSchema() const;
    // Makes another existing schema current; SqlError when there is none.
    void Use(const std::string& schema);
    ResultTable Run(const std::string& sql);
    // Runs the text until it ends or the flag turns true (SqlError with
    // SQLITE_INTERRUPT then).
    ResultTable Run(const std::string& sql, const std::atomic<bool>& cancelled);
    // The same with a window of rows (see SqliteConnection::Run); the flag
    // may be null.
    ResultTable Run(const std::string& sql, const std::atomic<bool>* cancelled, std::size_t window);
    ResultTable RunKept(const std::string& sql, const std::vector<std::string>& texts);
    // Runs the INSERT of a row of LOAD DATA, which keeps a value longer than
    // its CHAR or VARCHAR column (see CharLengths.h).
    ResultTable RunLoadedRow(const std::string& sql);
    // Runs the text only when it is a query that writes nothing, reading at
    // most window rows.
    std::optional<ResultTable> RunQuery(const std::string& sql,
                                        std::size_t window = std::numeric_limits<std::size_t>::max());
    // The text with its DECIMAL arithmetic made exact (see
    // DecimalArithmetic.h), its columns typed by the session's tables.
    std::string WithExactDecimals(const std::string& sql);
    // The text with the calls typed that answer by their arguments' types
    // (see SparkTypedCalls.h), over the session's tables.
    std::string WithTypedCalls(const std::string& sql);
    // Makes the named zone the session's time zone for the statements that
    // follow; SqlError, the zone unchanged, for a name the server refuses.
    void SetTimeZone(const std::string& name);
    // The table, just made by CREATE TEMPORARY TABLE, is the session's: it
    // is dropped when the session ends.
    void KeepAsTemporary(const std::string& schema, const std::string& table);
    // Whether the table is another session's temporary table.
    bool IsOthersTemporaryTable(const std::string& schema, const std::string& table) const;

private:
    void DropTemporaryTables();
    // A TIMESTAMP value leaves the session as the wall-clock time of its
    // instant in the zone the statement ran in.
    void ShowInstants(ResultTable& result) const;
    // SQLite's authorizer: another session's temporary table is not read
    // or written. It keeps the name of the table it refused.
    static int RefuseOthersTemporaryTables(void* session, int action, const char* table, const char* column,
                                           const char* schema, const char* trigger);
    // What the work answers; a table the authorizer refused fails it as a
    // table this session does not have, which to it the table is.
    template <class Work>
    ResultTable WithOthersTablesMissing(Work work);
    void ConnectIfStale();

    mutable std::mutex m_mutex;
    SchemaRegistry& m_registry;
    std::string m_current;
    std::string m_version;
    std::string m_user;
    // Shared with the rows streams of its results, which outlive a reconnect.
    std::shared_ptr<SqliteConnection> m_connection;
    std::uint64_t m_generation = 0;
    // The table the authorizer last refused, as the statement named it.
    std::string m_refusedTable;
    // While a row of LOAD DATA is written.
    bool m_loading = false;
    // Read by the time functions of every connection the session opens.
    SessionTimeZone m_timeZone;
};

// The text between quotes, a quote inside it doubled.
std::string Quote(const std::string& text, char quote);
// An SQLite identifier, and a string literal.
inline std::string QuoteIdentifier(const std::string& name)
{
    return Quote(name, '"');
}
inline std::string QuoteLiteral(const std::string& text)
{
    return Quote(text, '\'');
}

} // namespace FerrowTestServer
