/*
 * Runs SQL text on in-memory SQLite databases and hands the answers back as rows of typed cells. A
 * registry names the schemas, holds one open connection to each and counts every creation and
 * drop. A session compares that count before it runs anything and, when it has moved, builds a new
 * connection with the schemas attached and the Spark functions registered. Statements then go
 * through that connection, which reads a result whole or only up to a window and leaves the rest
 * to a stream that owns the half-read statement. Two kinds of lock take part: the session's mutex
 * covers its connection and current schema, and the connection's turn covers stepping, so that a
 * stream and a new statement do not step at once.
 */
#include "SqlEngine.h"

#include "AggregateTypes.h"
#include "DecimalArithmetic.h"
#include "CharLengths.h"
#include "IntegralArithmetic.h"
#include "SparkCasts.h"
#include "SparkCollections.h"
#include "SparkColumnNames.h"
#include "SparkDecimal.h"
#include "SparkFunctions.h"
#include "SparkTime.h"
#include "SparkTypedCalls.h"
#include "StatementShim.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

namespace FerrowTestServer {

Cell Cell::Integer(std::int64_t value)
{
    Cell cell;
    cell.kind = Kind::Integer;
    cell.integer = value;
    return cell;
}

Cell Cell::Real(double value)
{
    Cell cell;
    cell.kind = Kind::Real;
    cell.real = value;
    return cell;
}

Cell Cell::Text(std::string value)
{
    Cell cell;
    cell.kind = Kind::Text;
    cell.bytes = std::move(value);
    return cell;
}

// Text and blobs both travel in bytes; only the kind tells them apart.
Cell Cell::Blob(std::string value)
{
    Cell cell;
    cell.kind = Kind::Blob;
    cell.bytes = std::move(value);
    return cell;
}

// Doubles every quote character inside the text and wraps the whole in quotes, as SQL expects: a"b
// quoted with " becomes "a""b", and an empty text becomes two quotes.
std::string Quote(const std::string& text, char quote)
{
    std::string quoted(1, quote);
    for (char c : text)
    {
        quoted += c;
        if (c == quote)
        {
            quoted += quote;
        }
    }
    return quoted + quote;
}

namespace {

// Finalizes a prepared statement when it goes out of scope.
class Statement
{
public:
    explicit Statement(sqlite3_stmt* statement) : m_statement(statement) {}
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* Get() const { return m_statement; }

private:
    sqlite3_stmt* m_statement;
};

// sqlite3_errmsg tells of the latest failed call on the connection, so this has to run before
// anything else uses the handle. Without a handle the general text for the code has to do.
[[noreturn]] void ThrowSqlError(sqlite3* db, int code)
{
    throw SqlError(db ? sqlite3_errmsg(db) : sqlite3_errstr(code), code);
}

// Fills cell with a value as SQLite hands it out; the cell's buffer is used
// again for text and bytes.
void ReadCell(sqlite3_stmt* statement, int column, Cell& cell)
{
    // Both numbers are zeroed first because the cell may come from a spare row and still hold an
    // earlier value.
    cell.integer = 0;
    cell.real = 0;
    switch (sqlite3_column_type(statement, column))
    {
    case SQLITE_INTEGER:
        cell.kind = Cell::Kind::Integer;
        cell.integer = sqlite3_column_int64(statement, column);
        cell.bytes.clear();
        return;
    case SQLITE_FLOAT:
        cell.kind = Cell::Kind::Real;
        cell.real = sqlite3_column_double(statement, column);
        cell.bytes.clear();
        return;
    case SQLITE_TEXT:
    {
        cell.kind = Cell::Kind::Text;
        // The text is asked for before its length: sqlite3_column_text may convert the value to
        // UTF-8, and sqlite3_column_bytes then counts the converted form. The length is passed on,
        // so a zero byte inside the text does not cut it short.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        cell.bytes.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
        return;
    }
    case SQLITE_BLOB:
    {
        cell.kind = Cell::Kind::Blob;
        const auto* blob = static_cast<const char*>(sqlite3_column_blob(statement, column));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
        // SQLite gives a null pointer for a blob of length zero; the cell is then an empty Blob,
        // not a Null.
        if (blob)
        {
            cell.bytes.assign(blob, size);
        }
        else
        {
            cell.bytes.clear();
        }
        return;
    }
    default:
        cell.kind = Cell::Kind::Null;
        cell.bytes.clear();
        return;
    }
}

// Holds a connection's own mutex for a scope.
class ConnectionMutexHeld
{
public:
    explicit ConnectionMutexHeld(sqlite3* db) : m_mutex(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(m_mutex); }
    ~ConnectionMutexHeld() { sqlite3_mutex_leave(m_mutex); }
    ConnectionMutexHeld(const ConnectionMutexHeld&) = delete;
    ConnectionMutexHeld& operator=(const ConnectionMutexHeld&) = delete;

private:
    sqlite3_mutex* m_mutex;
};

// Appends the statement's rows while it stands on one and fewer than limit
// were appended; the step code it stands at then.
// A row of columns cells, from spare rows where one is left.
std::vector<Cell> NewRow(std::size_t columns, std::vector<std::vector<Cell>>* spare)
{
    std::vector<Cell> row;
    if (spare != nullptr && !spare->empty())
    {
        row = std::move(spare->back());
        spare->pop_back();
    }
    // A spare row may come from a result of another width. Its cells keep their old content here,
    // and ReadCell overwrites each of them.
    row.resize(columns);
    return row;
}

// Reads on from where the statement stands: step is the code of its latest step, and the row it
// stands on is copied before the next step is made. With limit 2 over three rows, rows 1 and 2 are
// appended and SQLITE_ROW comes back with the statement on the unread row 3. A later call given
// that code goes on with row 3, so none is lost or read twice.
int ReadRows(sqlite3* db, sqlite3_stmt* raw, int step, std::size_t limit, std::vector<std::vector<Cell>>& rows,
             std::vector<std::vector<Cell>>* spare = nullptr)
{
    // The connection is opened full-mutex: held once for the whole batch,
    // its (recursive) mutex is not taken and given back on every call below,
    // several times a cell.
    const ConnectionMutexHeld held(db);
    const int columns = sqlite3_column_count(raw);
    for (std::size_t read = 0; step == SQLITE_ROW && read < limit; ++read, step = sqlite3_step(raw))
    {
        std::vector<Cell> row = NewRow(static_cast<std::size_t>(columns), spare);
        for (int c = 0; c < columns; ++c)
        {
            ReadCell(raw, c, row[static_cast<std::size_t>(c)]);
        }
        rows.push_back(std::move(row));
    }
    if (step != SQLITE_ROW && step != SQLITE_DONE)
    {
        ThrowSqlError(db, step);
    }
    return step;
}

// Steps the statement and reads what it gives, at most limit rows; the step
// code it stands at then. The statement stays its caller's.
ResultTable ReadStart(sqlite3* db, sqlite3_stmt* raw, std::size_t limit, int& step)
{
    ResultTable result;
    // The connection's running total is taken before the first step, since a statement that writes
    // may do all its work in that step.
    const int changesBefore = sqlite3_total_changes(db);
    // The columns are read after the first step: a statement compiled before
    // another connection changed the schema is compiled again by that step,
    // and only then tells the columns it now has.
    step = sqlite3_step(raw);
    if (step != SQLITE_ROW && step != SQLITE_DONE)
    {
        ThrowSqlError(db, step);
    }
    const int columns = sqlite3_column_count(raw);
    // A statement without columns, such as an INSERT or CREATE TABLE, gives no result set; a
    // SELECT that finds no rows still has its columns and counts as one.
    result.hasResultSet = columns > 0;
    for (int c = 0; c < columns; ++c)
    {
        // SQLite knows a declared type only for a column taken straight from a table; for an
        // expression it gives null, which is kept as an empty text.
        const char* declared = sqlite3_column_decltype(raw, c);
        result.columns.push_back(
            {SparkColumnName(WithWrittenNumbers(sqlite3_column_name(raw, c))), declared ? declared : ""});
    }
    TypeAggregateColumns(db, raw, result);
    step = ReadRows(db, raw, step, limit, result.rows);
    // The difference of the two totals is what this statement changed, rows changed by triggers
    // included.
    result.modifiedRows = sqlite3_total_changes(db) - changesBefore;
    return result;
}

// Steps the statement to its end and reads what it gives; the statement
// stays its caller's.
ResultTable ReadAll(sqlite3* db, sqlite3_stmt* raw)
{
    int step = SQLITE_DONE;
    return ReadStart(db, raw, std::numeric_limits<std::size_t>::max(), step);
}

// Makes a kept statement ready for its next use however this one ends, so
// that it holds no read of a table that another statement would drop.
class ResetWhenDone
{
public:
    explicit ResetWhenDone(sqlite3_stmt* statement) : m_statement(statement) {}
    ~ResetWhenDone()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    ResetWhenDone(const ResetWhenDone&) = delete;
    ResetWhenDone& operator=(const ResetWhenDone&) = delete;

private:
    sqlite3_stmt* m_statement;
};

} // namespace

namespace {

// How many instructions of SQLite's machine pass between two looks at a
// cancel flag: a look costs a load, and a thousand instructions take
// microseconds.
constexpr int kInstructionsPerCancelCheck = 1000;

int StopWhenCancelled(void* turn)
{
    // The flag is loaded through the turn each time, because the handler is registered once per
    // connection while the flag changes with each run. A result of 1 makes the running
    // sqlite3_step fail with SQLITE_INTERRUPT.
    const std::atomic<bool>* flag = static_cast<const StepTurn*>(turn)->flag.load();
    return flag != nullptr && flag->load() ? 1 : 0;
}

// SQLite's Bloom filter on a join's automatic index hashes a text by its
// length, blind to the column's collation: it drops the rows whose keys
// the collation equates with a key of another length (a CHAR(5) 'abc  '
// beside the CHAR(32) 'abc' and its 29 blanks). Turned off, the join keeps
// its index and compares through the collation.
constexpr int kBloomFilterOptimization = 0x00080000;

void KeepJoinsTrueToCollations(sqlite3* db)
{
    // The mask names the optimizations to switch off, and the setting belongs to one connection,
    // so the constructor makes it for each connection it opens.
    sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, db, kBloomFilterOptimization);
}

// The connection's turn to step for one run, answering to its flag (none
// when null), given back however the run ends.
class TurnHeld
{
public:
    // The lock is taken in the initializer list, before the body stores the flag, and the
    // destructor's body clears the flag before the lock member lets go. A run therefore never sees
    // or wipes the flag of another. A second turn on the same thread would block, as the mutex is
    // not recursive.
    TurnHeld(StepTurn& turn, const std::atomic<bool>* cancelled) : m_turn(turn), m_lock(turn.mutex)
    {
        m_turn.flag.store(cancelled);
    }
    ~TurnHeld() { m_turn.flag.store(nullptr); }
    TurnHeld(const TurnHeld&) = delete;
    TurnHeld& operator=(const TurnHeld&) = delete;

private:
    StepTurn& m_turn;
    std::lock_guard<std::mutex> m_lock;
};

} // namespace

SqliteConnection::SqliteConnection(const std::string& uri)
{
    // URI names are needed for the memdb addresses the registry builds, and the full mutex is the
    // one ReadRows holds for a batch.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX;
    const int code = sqlite3_open_v2(uri.c_str(), &m_db, flags, nullptr);
    if (code != SQLITE_OK)
    {
        // The message belongs to the handle, so the error is built before the handle is closed.
        // SQLite usually gives a handle even when opening fails, and that one has to be closed
        // too.
        const SqlError error(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code), code);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw error;
    }
    // Sessions on other connections may hold a write lock for a moment.
    sqlite3_busy_timeout(m_db, 10000);
    // The handler gets the address of the shared turn, which a RowStream also holds, so the turn
    // is still there when a stream steps after this object has gone.
    sqlite3_progress_handler(m_db, kInstructionsPerCancelCheck, StopWhenCancelled, m_turn.get());
    KeepJoinsTrueToCollations(m_db);
}

SqliteConnection::~SqliteConnection()
{
    // A statement left unfinalized would keep the database open.
    m_kept.clear();
    // Unlike sqlite3_close, this form accepts statements that are still open, such as one owned by
    // a RowStream: SQLite then frees the connection once the last of them is finalized.
    sqlite3_close_v2(m_db);
}

void SqliteConnection::Finalizer::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

// Compiles each distinct SQL text once and keeps the statement under that exact text, so texts
// that differ only in a blank are kept apart. The values are bound as parameters, and the result
// is read to its end because the statement is reset on return and cannot feed a stream.
ResultTable SqliteConnection::RunKept(const std::string& sql, const std::vector<std::string>& texts)
{
    auto kept = m_kept.find(sql);
    if (kept == m_kept.end())
    {
        sqlite3_stmt* raw = nullptr;
        const int code = sqlite3_prepare_v3(m_db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                            &raw, nullptr);
        std::unique_ptr<sqlite3_stmt, Finalizer> statement(raw);
        if (code != SQLITE_OK)
        {
            ThrowSqlError(m_db, code);
        }
        // SQLite compiles white space or a lone comment to no statement and reports success, so
        // this case needs its own check.
        if (!statement)
        {
            throw SqlError("no statement to keep in '" + sql + "'", SQLITE_MISUSE);
        }
        kept = m_kept.emplace(sql, std::move(statement)).first;
    }
    sqlite3_stmt* statement = kept->second.get();
    // Declared before the binding starts, so a failed bind or step also leaves the kept statement
    // reset.
    const ResetWhenDone reset(statement);
    for (std::size_t index = 0; index < texts.size(); ++index)
    {
        // SQLite numbers parameters from 1, so texts[0] goes to parameter 1. SQLITE_STATIC makes
        // no copy: the caller's strings stay in place during the call, and the reset guard clears
        // the bindings before it returns.
        const int code = sqlite3_bind_text(statement, static_cast<int>(index + 1), texts[index].data(),
                                           static_cast<int>(texts[index].size()), SQLITE_STATIC);
        if (code != SQLITE_OK)
        {
            ThrowSqlError(m_db, code);
        }
    }
    return ReadAll(m_db, statement);
}

ResultTable SqliteConnection::Run(const std::string& sql)
{
    return Run(sql, nullptr, std::numeric_limits<std::size_t>::max());
}

// Compiles and runs the statements of the text one after another, each compiled only when those
// before it have run, so a SELECT can read a table created earlier in the same text. Only the last
// statement is subject to the window; the others run to their end. The first error stops the run,
// and what earlier statements did stays unless a transaction of the text's own covers it.
ResultTable SqliteConnection::Run(const std::string& sql, const std::atomic<bool>* cancelled, std::size_t window)
{
    const TurnHeld turn(*m_turn, cancelled);
    // The progress handler looks only every thousand instructions, so a short statement could
    // finish unnoticed; a cancel that came before the run is caught here.
    if (cancelled && cancelled->load())
    {
        throw SqlError("interrupted", SQLITE_INTERRUPT);
    }
    ResultTable last;
    last.hasResultSet = false;
    const char* next = sql.c_str();
    const char* end = next + sql.size();
    bool haveColumns = false;
    while (next < end)
    {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        const int code = sqlite3_prepare_v2(m_db, next, static_cast<int>(end - next), &raw, &tail);
        if (code != SQLITE_OK)
        {
            ThrowSqlError(m_db, code);
        }
        next = tail;
        if (raw == nullptr)
        {
            continue; // white space or a comment
        }
        std::unique_ptr<sqlite3_stmt, Finalizer> statement(raw);
        // Only white space may follow the last statement. After "SELECT 1;" the tail is empty and
        // the window applies, but in "SELECT 1;;" or before a trailing comment the SELECT does not
        // count as last and is read whole.
        const bool lastStatement =
            std::all_of(next, end, [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
        int step = SQLITE_DONE;
        ResultTable result =
            ReadStart(m_db, raw, lastStatement ? window : std::numeric_limits<std::size_t>::max(), step);
        // The statement still stands on an unread row, so its ownership passes to the stream. With
        // a window of 100, a result of 250 rows leaves a stream at position 100, while one of
        // exactly 100 rows has already stepped to SQLITE_DONE and gets none.
        if (step == SQLITE_ROW)
        {
            result.rest = std::make_shared<RowStream>(statement.release(), result.rows.size(), m_turn);
        }
        // The latest result set wins, and a statement without columns never replaces one: "SELECT
        // 1; DELETE FROM t" answers with the SELECT. When no statement has columns, the last one's
        // change count is returned.
        if (result.hasResultSet || !haveColumns)
        {
            haveColumns = haveColumns || result.hasResultSet;
            last = std::move(result);
        }
    }
    return last;
}


ResultTable SqliteConnection::Run(const std::string& sql, const std::atomic<bool>& cancelled)
{
    return Run(sql, &cancelled, std::numeric_limits<std::size_t>::max());
}

// Takes over a statement that stands on a row not yet read; rowsRead is how many rows before it
// have been handed out.
RowStream::RowStream(sqlite3_stmt* statement, std::size_t rowsRead, std::shared_ptr<StepTurn> turn)
    : m_turn(std::move(turn)), m_statement(statement), m_step(SQLITE_ROW), m_position(rowsRead)
{
}

RowStream::~RowStream()
{
    // Runs before the members are released, so the turn and whatever KeepAlive was given are still
    // held while the statement is finalized.
    sqlite3_finalize(m_statement);
}

void RowStream::Read(std::size_t count, std::vector<std::vector<Cell>>& rows)
{
    ThrowIfFailed();
    // No cancel flag goes with the turn: reading on is not stopped by the flag of the run that
    // began the result.
    const TurnHeld turn(*m_turn, nullptr);
    const std::size_t before = rows.size();
    try
    {
        m_step = ReadRows(sqlite3_db_handle(m_statement), m_statement, m_step, count, rows, &m_spareRows);
    }
    catch (const SqlError&)
    {
        m_failed = true;
        throw;
    }
    m_position += rows.size() - before;
    // Only the rows appended by this call are passed to m_show; the caller's vector may already
    // hold rows that were converted earlier.
    if (m_show)
    {
        for (std::size_t row = before; row < rows.size(); ++row)
        {
            for (Cell& cell : rows[row])
            {
                m_show(cell);
            }
        }
    }
}

// Takes the first count rows off the front of the vector and keeps their buffers for later reads,
// which spares an allocation per row and per longer text.
void RowStream::GiveBack(std::vector<std::vector<Cell>>& rows, std::size_t count)
{
    // About a window's worth is kept.
    constexpr std::size_t kMaxSpareRows = 1u << 16;
    count = std::min(count, rows.size());
    // The inner minimum keeps the unsigned subtraction from wrapping round. With 65000 spare rows
    // and 1000 given back, 536 are kept, which fills the store to 65536, and the other 464 are
    // freed by the erase below.
    const std::size_t kept = std::min(count, kMaxSpareRows - std::min(kMaxSpareRows, m_spareRows.size()));
    const auto first = rows.begin();
    m_spareRows.insert(m_spareRows.end(), std::make_move_iterator(first),
                       std::make_move_iterator(first + static_cast<std::ptrdiff_t>(kept)));
    rows.erase(first, first + static_cast<std::ptrdiff_t>(count));
}

// Passes over rows without copying their cells. Asking for more than are left stops at the end
// without an error, and the position counts only rows that were there.
void RowStream::Skip(std::size_t count)
{
    ThrowIfFailed();
    const TurnHeld turn(*m_turn, nullptr);
    for (; count > 0 && m_step == SQLITE_ROW; --count)
    {
        ++m_position;
        Step();
    }
}

// Runs the statement again from its first row, which also lifts an earlier failure. The result of
// sqlite3_reset is ignored because it repeats the error of the last step. m_failed is cleared
// before Step, which may set it again.
void RowStream::Restart()
{
    const TurnHeld turn(*m_turn, nullptr);
    sqlite3_reset(m_statement);
    m_failed = false;
    m_position = 0;
    Step();
}

void RowStream::ThrowIfFailed() const
{
    if (m_failed)
    {
        throw SqlError("The result cannot be read on from row " + std::to_string(m_position) +
                           ": reading it failed before",
                       SQLITE_ERROR);
    }
}

bool RowStream::AtEnd() const
{
    // Known without stepping, since the statement already stands on the next unread row when there
    // is one.
    return m_step != SQLITE_ROW;
}

void RowStream::Step()
{
    m_step = sqlite3_step(m_statement);
    if (m_step != SQLITE_ROW && m_step != SQLITE_DONE)
    {
        m_failed = true;
        ThrowSqlError(sqlite3_db_handle(m_statement), m_step);
    }
}

// Compiles the text without running it. The answer is true for one read-only statement with
// columns, followed by nothing but blanks and semicolons: "SELECT 1;" qualifies, "SELECT 1; SELECT
// 2" and an INSERT do not, and neither does text that fails to compile.
bool SqliteConnection::IsQuery(const std::string& sql)
{
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &raw, &tail) != SQLITE_OK)
    {
        return false;
    }
    const Statement statement(raw);
    const bool single = tail == nullptr || std::string(tail).find_first_not_of(" \t\r\n;") == std::string::npos;
    return raw != nullptr && single && sqlite3_stmt_readonly(raw) && sqlite3_column_count(raw) > 0;
}

SchemaRegistry::SchemaRegistry(std::string uniquePrefix) : m_prefix(std::move(uniquePrefix)) {}

SchemaRegistry::~SchemaRegistry() = default;

std::string SchemaRegistry::Normalize(const std::string& name)
{
    std::string lower = name;
    // std::tolower is defined only for values of unsigned char, so the lambda's parameter type
    // matters for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The caller holds m_mutex and passes a name already normalized. The pointer leads into m_schemas
// and is good only until that vector changes.
const SchemaRegistry::Schema* SchemaRegistry::Find(const std::string& normalized) const
{
    for (const Schema& schema : m_schemas)
    {
        if (schema.name == normalized)
        {
            return &schema;
        }
    }
    return nullptr;
}

void SchemaRegistry::Create(const std::string& name, bool ifNotExists)
{
    const std::string normalized = Normalize(name);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Find(normalized) != nullptr)
    {
        if (ifNotExists)
        {
            return;
        }
        throw SqlError("Database '" + normalized + "' already exists", SQLITE_ERROR);
    }
    // These characters would change the meaning of the file URI or end the quoted text that
    // ConnectIfStale builds for ATTACH.
    if (normalized.empty() || normalized.find_first_of("/?#&%'\"") != std::string::npos)
    {
        throw SqlError("Invalid database name '" + name + "'", SQLITE_ERROR);
    }
    // A memdb database whose name starts with a slash is shared by the connections of the process
    // and lasts while one of them is open. The registry's own connection therefore keeps the
    // schema's tables when no session is connected.
    Schema schema{normalized,
                  std::make_unique<SqliteConnection>("file:/" + m_prefix + "-" + normalized + "?vfs=memdb")};
    m_schemas.push_back(std::move(schema));
    // Moving the count is what makes each session rebuild its connection, and so attach the new
    // schema, before its next statement.
    ++m_generation;
}

void SchemaRegistry::Drop(const std::string& name, bool ifExists)
{
    const std::string normalized = Normalize(name);
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = std::find_if(m_schemas.begin(), m_schemas.end(),
                              [&](const Schema& schema) { return schema.name == normalized; });
    if (found == m_schemas.end())
    {
        if (ifExists)
        {
            return;
        }
        throw SqlError("Database '" + normalized + "' not found", SQLITE_ERROR);
    }
    // Closes the registry's connection. The memory goes when the sessions still attached to the
    // database have let go of it too, which they do on their next reconnect.
    m_schemas.erase(found);
    ++m_generation;
}

bool SchemaRegistry::Has(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return Find(Normalize(name)) != nullptr;
}

std::vector<std::string> SchemaRegistry::Names() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> names;
    for (const Schema& schema : m_schemas)
    {
        names.push_back(schema.name);
    }
    return names;
}

std::string SchemaRegistry::UriOf(const std::string& name) const
{
    // Has to give the same address as Create, or a session would open a different, empty database.
    // Only the prefix is read, so no lock is taken.
    return "file:/" + m_prefix + "-" + Normalize(name) + "?vfs=memdb";
}

std::uint64_t SchemaRegistry::Generation() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_generation;
}

namespace {

// Both names are lowered, so that a table is found however a statement spells it.
std::pair<std::string, std::string> TemporaryKey(const std::string& schema, const std::string& table)
{
    std::string lower = table;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return {SchemaRegistry::Normalize(schema), lower};
}

} // namespace

// The owner is only ever compared as an address here, never followed. Adding the same table again
// replaces its owner.
void SchemaRegistry::AddTemporaryTable(const std::string& schema, const std::string& table, const void* owner)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_temporaryTables[TemporaryKey(schema, table)] = owner;
}

const void* SchemaRegistry::TemporaryTableOwner(const std::string& schema, const std::string& table) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The authorizer asks this for each column a statement reads, so the usual case of no
    // temporary tables is answered before a key is built.
    if (m_temporaryTables.empty())
    {
        return nullptr;
    }
    const auto found = m_temporaryTables.find(TemporaryKey(schema, table));
    return found == m_temporaryTables.end() ? nullptr : found->second;
}

// Forgets the owner's entries and returns their keys in one locked step. The tables themselves are
// left for the caller to drop.
std::vector<std::pair<std::string, std::string>> SchemaRegistry::TakeTemporaryTables(const void* owner)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::pair<std::string, std::string>> taken;
    for (auto entry = m_temporaryTables.begin(); entry != m_temporaryTables.end();)
    {
        if (entry->second == owner)
        {
            taken.push_back(entry->first);
            entry = m_temporaryTables.erase(entry);
        }
        else
        {
            ++entry;
        }
    }
    return taken;
}

namespace {

// A flag true for as long as it lives.
class FlagRaised
{
public:
    // The flag falls to false at the end, not back to its earlier value, so two of these on one
    // flag must not be nested.
    explicit FlagRaised(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagRaised() { m_flag = false; }
    FlagRaised(const FlagRaised&) = delete;
    FlagRaised& operator=(const FlagRaised&) = delete;

private:
    bool& m_flag;
};

void AnswerText(sqlite3_context* context, const std::string& text)
{
    // SQLITE_TRANSIENT has SQLite copy the text before the call returns.
    sqlite3_result_text(context, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

} // namespace

// Opens nothing: the first statement connects, and an unknown schema is reported only then.
SessionDatabase::SessionDatabase(SchemaRegistry& registry, std::string currentSchema, std::string serverVersion,
                                 std::string user)
    : m_registry(registry),
      m_current(SchemaRegistry::Normalize(currentSchema)),
      m_version(std::move(serverVersion)),
      m_user(std::move(user))
{
}

SessionDatabase::~SessionDatabase()
{
    DropTemporaryTables();
}

void SessionDatabase::DropTemporaryTables()
{
    // The entries leave the registry first, and its lock is free again while the tables are
    // dropped. That matters because Run asks the registry for its generation, which takes the same
    // non-recursive mutex.
    for (const auto& table : m_registry.TakeTemporaryTables(this))
    {
        try
        {
            if (m_registry.Has(table.first))
            {
                Run("DROP TABLE IF EXISTS " + QuoteIdentifier(table.first) + "." + QuoteIdentifier(table.second));
            }
        }
        catch (const std::exception&)
        {
            // The session ends whatever the table's fate; its schema may be
            // gone already.
        }
    }
}

void SessionDatabase::KeepAsTemporary(const std::string& schema, const std::string& table)
{
    m_registry.AddTemporaryTable(schema, table, this);
}

// SQLite's authorizer, called while a statement is compiled. SQLITE_DENY makes the compilation
// fail with SQLITE_AUTH, and the name left in m_refusedTable lets WithOthersTablesMissing word the
// error.
int SessionDatabase::RefuseOthersTemporaryTables(void* session, int action, const char* table, const char*,
                                                 const char* schema, const char*)
{
    if (action != SQLITE_READ && action != SQLITE_INSERT && action != SQLITE_UPDATE && action != SQLITE_DELETE)
    {
        return SQLITE_OK;
    }
    if (table == nullptr || schema == nullptr || std::string(schema) == "temp")
    {
        return SQLITE_OK;
    }
    // Called while the session runs a statement, m_mutex held.
    auto& db = *static_cast<SessionDatabase*>(session);
    // The current schema is opened as "main" and attached again under its own name, so "main" has
    // to be turned back into m_current before the registry is asked.
    const bool current = std::string(schema) == "main";
    if (!db.IsOthersTemporaryTable(current ? db.m_current : std::string(schema), table))
    {
        return SQLITE_OK;
    }
    // Named the way SQLite names a missing table: a bare t in the current schema, s.t in another.
    db.m_refusedTable = current ? std::string(table) : std::string(schema) + "." + table;
    return SQLITE_DENY;
}

// Runs the work and makes a refused table look like one that does not exist. The name is cleared
// first so that a refusal from an earlier statement cannot colour this one's error; any other
// error passes unchanged. The caller holds m_mutex, which also covers m_refusedTable.
template <class Work>
ResultTable SessionDatabase::WithOthersTablesMissing(Work work)
{
    m_refusedTable.clear();
    try
    {
        return work();
    }
    catch (const SqlError& error)
    {
        if (error.Code() != SQLITE_AUTH || m_refusedTable.empty())
        {
            throw;
        }
        throw SqlError("no such table: " + m_refusedTable, SQLITE_ERROR);
    }
}

bool SessionDatabase::IsOthersTemporaryTable(const std::string& schema, const std::string& table) const
{
    const void* owner = m_registry.TemporaryTableOwner(schema, table);
    return owner != nullptr && owner != this;
}

std::string SessionDatabase::CurrentSchema() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_current;
}

// The schema opened as "main" is fixed when a connection is made, so changing it means dropping
// the connection; the next statement opens one on the new schema.
void SessionDatabase::Use(const std::string& schema)
{
    if (!m_registry.Has(schema))
    {
        throw SqlError("Database '" + SchemaRegistry::Normalize(schema) + "' not found", SQLITE_ERROR);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_current = SchemaRegistry::Normalize(schema);
    m_connection.reset();
}

ResultTable SessionDatabase::Run(const std::string& sql)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ConnectIfStale();
    ResultTable result = WithOthersTablesMissing([&] { return m_connection->Run(sql); });
    ShowInstants(result);
    return result;
}

ResultTable SessionDatabase::Run(const std::string& sql, const std::atomic<bool>& cancelled)
{
    return Run(sql, &cancelled, std::numeric_limits<std::size_t>::max());
}

ResultTable SessionDatabase::Run(const std::string& sql, const std::atomic<bool>* cancelled, std::size_t window)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ConnectIfStale();
    ResultTable result = WithOthersTablesMissing([&] { return m_connection->Run(sql, cancelled, window); });
    if (result.rest)
    {
        // The stream goes on reading through this connection, which Use or ConnectIfStale may
        // replace in the meantime.
        result.rest->KeepAlive(m_connection);
    }
    ShowInstants(result);
    return result;
}

// Unlike Run, this returns texts as they are stored, without turning instants into the session's
// time zone.
ResultTable SessionDatabase::RunKept(const std::string& sql, const std::vector<std::string>& texts)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ConnectIfStale();
    return WithOthersTablesMissing([&] { return m_connection->RunKept(sql, texts); });
}

ResultTable SessionDatabase::RunLoadedRow(const std::string& sql)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ConnectIfStale();
    // The address of m_loading was given to RegisterCharWrites, so the flag is up just while this
    // row is written. It is raised under the session's lock, and no other statement of the session
    // runs meanwhile.
    const FlagRaised loading(m_loading);
    return WithOthersTablesMissing([&] { return m_connection->Run(sql); });
}

// Gives no value when the text is not a single read-only query; such text has then been compiled
// but not run.
std::optional<ResultTable> SessionDatabase::RunQuery(const std::string& sql, std::size_t window)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ConnectIfStale();
    if (!m_connection->IsQuery(sql))
    {
        return std::nullopt;
    }
    ResultTable result = m_connection->Run(sql, nullptr, window);
    ShowInstants(result);
    return result;
}

void SessionDatabase::ShowInstants(ResultTable& result) const
{
    // Kept by the rows read later, after the session may have set another.
    std::shared_ptr<const SessionTimeZone> zone = m_timeZone.Snapshot();
    // The lambda holds the zone by value, as a shared pointer, so rows the stream reads later are
    // shown in the same zone as the first ones even if SetTimeZone is called in between.
    const auto show = [zone](Cell& cell) {
        if (cell.kind == Cell::Kind::Text && IsInstantText(cell.bytes))
        {
            cell.bytes = ShownText(cell.bytes, zone.get());
        }
    };
    for (std::vector<Cell>& row : result.rows)
    {
        for (Cell& cell : row)
        {
            show(cell);
        }
    }
    if (result.rest)
    {
        result.rest->ShowCellsWith(show);
    }
}

std::string SessionDatabase::WithExactDecimals(const std::string& sql)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ConnectIfStale();
    // The qualified name reaches the free function; unqualified, the name would find this member
    // instead.
    return FerrowTestServer::WithExactDecimals(m_connection->Handle(), sql);
}

std::string SessionDatabase::WithTypedCalls(const std::string& sql)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ConnectIfStale();
    return FerrowTestServer::WithTypedCalls(m_connection->Handle(), sql);
}

// The connection is not rebuilt: the registered functions were given the address of m_timeZone,
// not a copy. A name that Set rejects is reported in the words Spark uses.
void SessionDatabase::SetTimeZone(const std::string& name)
{
    try
    {
        m_timeZone.Set(name);
    }
    catch (const std::invalid_argument&)
    {
        throw SqlError("[INVALID_CONF_VALUE.TIME_ZONE] The value '" + name +
                           "' in the config \"spark.sql.session.timeZone\" is invalid. Cannot resolve the given "
                           "timezone.",
                       SQLITE_ERROR);
    }
}

// The caller holds m_mutex. A connection is used again only while the registry's generation is the
// one it was built under, so a schema created or dropped by another session is noticed at the next
// statement.
void SessionDatabase::ConnectIfStale()
{
    // Read before the list of names. If a schema is created while the connection is being built,
    // the stored number is already behind and the next call builds again; read afterwards, it
    // could hide the missing schema.
    const std::uint64_t generation = m_registry.Generation();
    if (m_connection && generation == m_generation)
    {
        return;
    }
    // Opening creates a database that is not there, so without this check a dropped schema would
    // come back empty.
    if (!m_registry.Has(m_current))
    {
        throw SqlError("Database '" + m_current + "' not found", SQLITE_ERROR);
    }
    // Built in a local variable and moved into the member as the last step, so a failure on the
    // way leaves m_connection and m_generation as they were.
    auto connection = std::make_unique<SqliteConnection>(m_registry.UriOf(m_current));
    for (const std::string& name : m_registry.Names())
    {
        connection->Execute("ATTACH DATABASE '" + m_registry.UriOf(name) + "' AS " + QuoteIdentifier(name));
    }
    RegisterSparkFunctions(connection->Handle(), &m_timeZone);
    RegisterSparkDecimals(connection->Handle());
    RegisterIntegralArithmetic(connection->Handle());
    RegisterSparkCasts(connection->Handle(), &m_timeZone);
    RegisterSparkCollections(connection->Handle(), &m_timeZone);
    RegisterCharWrites(connection->Handle(), &m_loading);
    // Belongs to the connection, as do the registered functions, so each rebuild has to set it
    // again.
    sqlite3_set_authorizer(connection->Handle(), RefuseOthersTemporaryTables, this);
    sqlite3_create_function(
        connection->Handle(), "version", 0, SQLITE_UTF8 | SQLITE_DETERMINISTIC, this,
        [](sqlite3_context* context, int, sqlite3_value**) {
            AnswerText(context, static_cast<SessionDatabase*>(sqlite3_user_data(context))->m_version);
        },
        nullptr, nullptr);
    // Three names for one answer, fixed for the session, which is why they may be marked
    // deterministic.
    for (const char* name : {"user", "current_user", "session_user"})
    {
        sqlite3_create_function(
            connection->Handle(), name, 0, SQLITE_UTF8 | SQLITE_DETERMINISTIC, this,
            [](sqlite3_context* context, int, sqlite3_value**) {
                AnswerText(context, static_cast<SessionDatabase*>(sqlite3_user_data(context))->m_user);
            },
            nullptr, nullptr);
    }
    for (const char* name : {"current_database", "current_schema"})
    {
        // The schema is read under the session's lock, which Run holds.
        sqlite3_create_function(
            connection->Handle(), name, 0, SQLITE_UTF8, this,
            [](sqlite3_context* context, int, sqlite3_value**) {
                AnswerText(context, static_cast<SessionDatabase*>(sqlite3_user_data(context))->m_current);
            },
            nullptr, nullptr);
    }
    m_connection = std::move(connection);
    m_generation = generation;
}

} // namespace FerrowTestServer
