/*
 * Answers the Spark commands that SQLite does not know or would understand differently. RunCommand
 * trims the text, looks at its first word and, when that may begin a command, splits the whole
 * text into words and passes them to a handler for SET, SHOW, DESCRIBE, LOAD DATA and the like. A
 * handler works on the SessionContext it is given, that is the session's database, the server's
 * schemas and the configuration set so far, and returns a ResultTable or throws SqlError. An empty
 * optional means that the text is no command handled here. The remaining functions examine or
 * rewrite a statement's text without running it.
 */
#include "StatementCommands.h"

#include <fstream>

#include "CatalogShaping.h"

#include "SparkTypes.h"
#include "TextUtilities.h"

#include <algorithm>
#include <cctype>
#include <sqlite3.h>

namespace FerrowTestServer {

// Compared byte for byte with the key of a SET, so another spelling in case is stored as an
// ordinary setting and leaves the session's time zone alone.
const char* const kSessionTimeZoneKey = "spark.sql.session.timeZone";

namespace {

// The configuration a session starts with: key, value, meaning, since.
struct ConfEntry
{
    const char* key;
    const char* value;
    // Shown, like since, in the rows of SET -v when the profile asks for key and value columns.
    const char* meaning;
    const char* since;
};

// The last place a key is looked for: a value set by the session or given in the server's options
// hides the one here.
const ConfEntry kDefaultConf[] = {
    {"spark.sql.ansi.enabled", "false", "When true, Spark SQL uses an ANSI compliant dialect.", "3.0.0"},
    {kSessionTimeZoneKey, "UTC", "The ID of session local timezone.", "2.2.0"},
    {"spark.sql.shuffle.partitions", "200", "The default number of partitions to use when shuffling data.", "1.1.0"},
};

std::string Upper(const std::string& text)
{
    return UpperText(text);
}

// A command without its surrounding blanks and semicolons.
std::string Trim(const std::string& text)
{
    // Semicolons inside the text stay: " SET a=b;c ;; " becomes "SET a=b;c".
    return TrimText(text, " \t\r\n\f\v;");
}

// Words of a command, the first `limit` of them; a backquoted name is one
// word without its quotes.
std::vector<std::string> Words(const std::string& text, std::size_t limit = std::string::npos)
{
    // Only backquotes hold blanks together, and they vanish wherever they stand: USE `my db` gives
    // USE and "my db". Single and double quotes stay part of their word, so a caller that wants
    // the bare text removes them itself.
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    for (std::size_t at = 0; at < text.size(); ++at)
    {
        const char c = text[at];
        if (c == '`')
        {
            // Inside backquotes a doubled one stands for itself, as Spark reads it.
            if (quoted && at + 1 < text.size() && text[at + 1] == '`')
            {
                word += c;
                ++at;
                continue;
            }
            quoted = !quoted;
            continue;
        }
        if (!quoted && std::isspace(static_cast<unsigned char>(c)))
        {
            if (!word.empty())
            {
                words.push_back(word);
                word.clear();
                // Stops as soon as enough words are complete, so that asking for the first word of
                // a long query does not read the rest of it.
                if (words.size() == limit)
                {
                    return words;
                }
            }
            continue;
        }
        word += c;
    }
    // The last word has no blank after it to complete it. A backquote left open also ends here,
    // with everything after it in one word.
    if (!word.empty())
    {
        words.push_back(word);
    }
    return words;
}

// An index past the end is simply no match, so callers may probe any position without checking the
// size first. The keyword has to be given in upper case, since only the word is converted.
bool Is(const std::vector<std::string>& words, std::size_t at, const char* keyword)
{
    return at < words.size() && Upper(words[at]) == keyword;
}

ResultTable NoResult()
{
    ResultTable table;
    // Tells a statement that answers nothing from one that answers a result set of no rows.
    table.hasResultSet = false;
    return table;
}

// The header of a result whose rows the caller adds; each row needs its cells in the order of
// these columns.
ResultTable Columns(std::initializer_list<std::pair<const char*, const char*>> columns)
{
    ResultTable table;
    for (const auto& column : columns)
    {
        table.columns.push_back({column.first, column.second});
    }
    return table;
}

// "schema.name" or "name"; a catalog in front is the server's own.
std::pair<std::string, std::string> QualifiedName(const std::string& word, const SessionContext& context)
{
    // A caller that expects a schema alone appends ".x" to the word: "sales" becomes "sales.x" and
    // gives the schema "sales", where the bare word would be read as a table of the current
    // schema. Names come back in the case they were written in, so callers normalise the schema
    // where they need to.
    std::string name = word;
    // The dot belongs to the prefix compared: with a catalog named main, "MAIN.db.t" is cut to
    // "db.t" while "mainly.t" stays whole.
    if (context.scope.catalogsOn && Upper(name).rfind(Upper(context.scope.catalogName) + ".", 0) == 0)
    {
        name = name.substr(context.scope.catalogName.size() + 1);
    }
    const auto dot = name.find('.');
    if (dot == std::string::npos)
    {
        return {context.db.CurrentSchema(), name};
    }
    return {name.substr(0, dot), name.substr(dot + 1)};
}

std::string Unquote(const std::string& literal)
{
    if (literal.size() >= 2 && (literal.front() == '\'' || literal.front() == '"'))
    {
        return literal.substr(1, literal.size() - 2);
    }
    return literal;
}

// Spark's LIKE of SHOW: * for any text, | between alternatives.
bool ShowLike(const std::vector<std::string>& words, std::size_t at, const std::string& name)
{
    // Position at is where LIKE would stand. Without the keyword, or with no pattern after it,
    // every name is listed.
    if (!Is(words, at, "LIKE") || at + 1 >= words.size())
    {
        return true;
    }
    std::string alternatives = Unquote(words[at + 1]);
    std::size_t start = 0;
    for (;;)
    {
        const auto bar = alternatives.find('|', start);
        // Each round tests one alternative: 'sales*|tmp' is tried as "sales%" and then as "tmp",
        // and the first match decides.
        std::string pattern = alternatives.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        std::replace(pattern.begin(), pattern.end(), '*', '%');
        if (MatchesPattern(pattern, name))
        {
            return true;
        }
        if (bar == std::string::npos)
        {
            return false;
        }
        start = bar + 1;
    }
}

// Looks in the order session, server options, built-in defaults, and the first hit wins. For a key
// found nowhere, known turns false and the returned text is what SET shows in place of a value.
std::string ConfValue(const SessionContext& context, const std::string& key, bool& known)
{
    const auto set = context.conf.find(key);
    known = true;
    if (set != context.conf.end())
    {
        return set->second;
    }
    if (context.options)
    {
        for (const auto& row : context.options->setRows)
        {
            if (key == row.first)
            {
                return row.second;
            }
        }
    }
    for (const ConfEntry& entry : kDefaultConf)
    {
        if (key == entry.key)
        {
            return entry.value;
        }
    }
    known = false;
    return "<undefined>";
}

void AddSetRow(ResultTable& table, const SessionContext& context, const std::string& key, const std::string& value)
{
    // Has to agree with the header RunSet builds from the same profile flag: two cells for key and
    // value columns, otherwise one cell such as "a=b".
    if (context.profile.keyValueSetRows)
    {
        table.rows.push_back({Cell::Text(key), Cell::Text(value)});
    }
    else
    {
        table.rows.push_back({Cell::Text(key + "=" + value)});
    }
}

ResultTable RunSet(const std::string& text, SessionContext& context)
{
    // Cutting three bytes relies on RunCommand having found SET as the first word. The rest is
    // taken from the text and not from split words, so blanks inside a value survive.
    const std::string rest = Trim(Trim(text).substr(3));
    const bool verbose = rest == "-v";
    // The -v form widens the header only in the key and value profile; with the single "set"
    // column it lists the same rows as a plain SET.
    ResultTable table =
        context.profile.keyValueSetRows
            ? (verbose
                   ? Columns(
                         {{"key", "STRING"}, {"value", "STRING"}, {"meaning", "STRING"}, {"Since version", "STRING"}})
                   : Columns({{"key", "STRING"}, {"value", "STRING"}}))
            : Columns({{"set", "STRING"}});
    // The first equals sign separates, so a value may contain others: "SET a=b=c" stores "b=c"
    // under "a".
    const auto equals = rest.find('=');
    if (equals != std::string::npos)
    {
        const std::string key = Trim(rest.substr(0, equals));
        const std::string value = Trim(rest.substr(equals + 1));
        if (key == kSessionTimeZoneKey)
        {
            // Comes before the value is stored because it throws for a zone the server refuses;
            // the configuration then still names the zone in force.
            context.db.SetTimeZone(value);
        }
        context.conf[key] = value;
        AddSetRow(table, context, key, context.conf[key]);
        return table;
    }
    if (!rest.empty() && !verbose)
    {
        // The flag is not looked at here: an unknown key is answered with a row and not with an
        // error.
        bool known = false;
        const std::string value = ConfValue(context, rest, known);
        AddSetRow(table, context, rest, value);
        return table;
    }
    // A copy, so that listing the settings does not turn defaults into values the session has set.
    // Since emplace leaves a key that is already there untouched, filling in this order gives the
    // same precedence as ConfValue, and the map puts the rows in key order.
    std::map<std::string, std::string> all(context.conf);
    if (context.options)
    {
        for (const auto& row : context.options->setRows)
        {
            all.emplace(row.first, row.second);
        }
    }
    for (const ConfEntry& entry : kDefaultConf)
    {
        all.emplace(entry.key, entry.value);
    }
    for (const auto& entry : all)
    {
        if (verbose && context.profile.keyValueSetRows)
        {
            // Only the description is taken from the defaults; the value shown is the one in
            // force. A key without an entry there gets empty texts, so that the row still has its
            // four cells.
            const auto known = std::find_if(std::begin(kDefaultConf), std::end(kDefaultConf),
                                            [&entry](const ConfEntry& e) { return entry.first == e.key; });
            const bool isDefault = known != std::end(kDefaultConf);
            table.rows.push_back({Cell::Text(entry.first), Cell::Text(entry.second),
                                  Cell::Text(isDefault ? known->meaning : ""),
                                  Cell::Text(isDefault ? known->since : "")});
            continue;
        }
        AddSetRow(table, context, entry.first, entry.second);
    }
    return table;
}

ResultTable RunShow(const std::vector<std::string>& words, SessionContext& context)
{
    if (Is(words, 1, "DATABASES") || Is(words, 1, "SCHEMAS") || Is(words, 1, "NAMESPACES"))
    {
        ResultTable table = Columns({{"namespace", "STRING"}});
        for (const std::string& name : context.schemas.Names())
        {
            if (ShowLike(words, 2, name))
            {
                table.rows.push_back({Cell::Text(name)});
            }
        }
        return table;
    }
    if (Is(words, 1, "TABLES") || Is(words, 1, "VIEWS"))
    {
        const bool views = Is(words, 1, "VIEWS");
        std::size_t at = 2;
        std::string schema = context.db.CurrentSchema();
        if (Is(words, at, "IN") || Is(words, at, "FROM"))
        {
            // The added ".x" makes QualifiedName read the word as a schema, with a catalog in
            // front of it removed.
            schema = at + 1 < words.size() ? QualifiedName(words[at + 1] + ".x", context).first : "";
            // Steps over IN or FROM and the name, to where LIKE may stand: in SHOW TABLES IN db
            // LIKE 'a*' it goes from 2 to 4.
            at += 2;
        }
        // Stands in when the context has no knobs, so that the code below needs no null check. It
        // is static because a reference to it is kept.
        static const CatalogKnobs noKnobs;
        const CatalogKnobs& knobs = context.knobs ? *context.knobs : noKnobs;
        // A schema the registry does not have may still be one the knobs name for temporary views.
        // It is then listed without asking the database for its tables, instead of failing as not
        // found.
        const bool isTemporaryOnly = !context.schemas.Has(schema) && IsTemporaryViewSchema(knobs, schema);
        if (!context.schemas.Has(schema) && !isTemporaryOnly)
        {
            throw SqlError("Database '" + schema + "' not found", SQLITE_ERROR);
        }
        std::vector<std::vector<Cell>> rows;
        const auto tables = isTemporaryOnly ? std::vector<std::pair<std::string, std::string>>()
                                            : TablesOf(context.db, SchemaRegistry::Normalize(schema));
        for (const auto& entry : tables)
        {
            // SHOW TABLES lists views along with tables, while SHOW VIEWS keeps only the entries
            // marked VIEW.
            if ((!views || entry.second == "VIEW") && ShowLike(words, at, entry.first))
            {
                rows.push_back(
                    {Cell::Text(SchemaRegistry::Normalize(schema)), Cell::Text(entry.first), Cell::Integer(0)});
            }
        }
        return ShowTablesResult(std::move(rows), knobs, views, schema);
    }
    if (Is(words, 1, "FUNCTIONS"))
    {
        ResultTable table = Columns({{"function", "STRING"}});
        // SQLite lists a function once for each number of arguments it is registered with, hence
        // the DISTINCT.
        for (const auto& row : context.db.Run("SELECT DISTINCT name FROM pragma_function_list ORDER BY name").rows)
        {
            if (ShowLike(words, 2, row[0].bytes))
            {
                table.rows.push_back({row[0]});
            }
        }
        return table;
    }
    throw SqlError("Unsupported SHOW statement", SQLITE_ERROR);
}

ResultTable RunDescribe(const std::vector<std::string>& words, SessionContext& context)
{
    std::size_t at = 1;
    // The optional words are accepted in any order and change nothing in the answer: DESC TABLE
    // EXTENDED t leaves at on 3, the name.
    while (Is(words, at, "TABLE") || Is(words, at, "EXTENDED") || Is(words, at, "FORMATTED"))
    {
        ++at;
    }
    if (at >= words.size())
    {
        throw SqlError("DESCRIBE names no table", SQLITE_ERROR);
    }
    const auto name = QualifiedName(words[at], context);
    const std::string schema = SchemaRegistry::Normalize(name.first);
    if (!context.schemas.Has(schema))
    {
        throw SqlError("Database '" + schema + "' not found", SQLITE_ERROR);
    }
    const auto columns = ColumnsOf(context.db, schema, name.second);
    // An existing table has at least one column, so an empty list is taken to mean that there is
    // no such table.
    if (columns.empty())
    {
        // In SQLite's words, which the statement's failure turns into Spark's.
        throw SqlError("no such table: " + schema + "." + name.second, SQLITE_ERROR);
    }
    ResultTable table = Columns({{"col_name", "STRING"}, {"data_type", "STRING"}, {"comment", "STRING"}});
    for (const auto& column : columns)
    {
        // Types are listed in lower case, after ParseDeclaredType has reduced the declaration to a
        // type name.
        std::string type = ParseDeclaredType(column.second).name;
        std::transform(type.begin(), type.end(), type.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        table.rows.push_back({Cell::Text(column.first), Cell::Text(type), Cell::Null()});
    }
    // Rows configured through the knobs follow the real columns. Without knobs the loop runs over
    // an empty vector, which lives until the loop ends.
    for (const auto& extra : context.knobs ? context.knobs->descExtraRows : std::vector<std::array<std::string, 3>>())
    {
        table.rows.push_back({Cell::Text(extra[0]), Cell::Text(extra[1]), Cell::Text(extra[2])});
    }
    return table;
}

// The column definitions between the outermost parentheses of the text,
// split at the commas outside inner ones (DECIMAL(10,2)).
std::vector<std::string> ColumnDefinitions(const std::string& text)
{
    const std::size_t open = text.find('(');
    const std::size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
    {
        throw SqlError("ADD COLUMNS names no columns", SQLITE_ERROR);
    }
    std::vector<std::string> definitions;
    int depth = 0;
    std::size_t start = open + 1;
    for (std::size_t at = open + 1; at < close; ++at)
    {
        // Depth counts the inner parentheses open at this byte. In "(a DECIMAL(10,2), b INT)" the
        // comma after 10 is at depth 1 and does not split, the next one is at depth 0 and does.
        depth += text[at] == '(' ? 1 : (text[at] == ')' ? -1 : 0);
        if (text[at] == ',' && depth == 0)
        {
            definitions.push_back(Trim(text.substr(start, at - start)));
            start = at + 1;
        }
    }
    // No comma follows the last definition, so it is added after the loop.
    definitions.push_back(Trim(text.substr(start, close - start)));
    return definitions;
}

// Spark's ALTER TABLE t ADD COLUMNS (c1 T1, c2 T2): SQLite adds one column a
// statement. The new columns take SQLite's affinity of their declared type.
ResultTable RunAddColumns(const std::string& text, const std::vector<std::string>& words, SessionContext& context)
{
    // The third word is there: RunCommand has matched ADD and COLUMNS behind it before calling.
    const auto name = QualifiedName(words[2], context);
    const std::string schema = SchemaRegistry::Normalize(name.first);
    if (ColumnsOf(context.db, schema, name.second).empty())
    {
        // In SQLite's words, which the statement's failure turns into Spark's.
        throw SqlError("no such table: " + schema + "." + name.second, SQLITE_ERROR);
    }
    // Schema and table are quoted separately, so that the dot between them still separates and odd
    // characters in a name do no harm to the statement.
    const std::string table = QuoteIdentifier(schema) + "." + QuoteIdentifier(name.second);
    for (const std::string& definition : ColumnDefinitions(text))
    {
        // Each definition goes to SQLite as it was written. When one is refused, the exception
        // ends the loop and the columns after it are not tried.
        context.db.Run("ALTER TABLE " + table + " ADD COLUMN " + definition);
    }
    return NoResult();
}

ResultTable RunDatabaseChange(const std::vector<std::string>& words, SessionContext& context)
{
    const bool create = Is(words, 0, "CREATE");
    std::size_t at = 2;
    bool guarded = false;
    if (Is(words, at, "IF"))
    {
        guarded = true;
        // The name follows the guard: it is word 5 in CREATE DATABASE IF NOT EXISTS d, word 4 in
        // DROP DATABASE IF EXISTS d, and word 2 without a guard.
        at += create ? 3 : 2; // IF NOT EXISTS / IF EXISTS
    }
    if (at >= words.size())
    {
        throw SqlError("The statement names no database", SQLITE_ERROR);
    }
    const std::string name = QualifiedName(words[at] + ".x", context).first;
    if (create)
    {
        context.schemas.Create(name, guarded);
    }
    else if (SchemaRegistry::Normalize(name) == "default")
    {
        throw SqlError("Can not drop default database", SQLITE_ERROR);
    }
    else
    {
        context.schemas.Drop(name, guarded);
    }
    return NoResult();
}

// A quoted literal at in_at, with Spark's backslash escapes; in_at moves
// past it. std::nullopt when there is none.
std::optional<std::string> ReadLiteral(const std::string& text, std::size_t& at)
{
    if (at >= text.size() || (text[at] != '\'' && text[at] != '"'))
    {
        return std::nullopt;
    }
    const char quote = text[at];
    std::string value;
    for (++at; at < text.size(); ++at)
    {
        // The backslash is dropped and the next byte taken as it is, so 'it\'s' gives it's and an
        // escaped quote does not end the literal.
        if (text[at] == '\\' && at + 1 < text.size())
        {
            value += text[++at];
        }
        else if (text[at] == quote)
        {
            ++at;
            return value;
        }
        else
        {
            value += text[at];
        }
    }
    // The closing quote is missing; at then stands at the end of the text.
    return std::nullopt;
}

// One line of a data file as the driver's temporary tables write it: each
// field followed by a tab, a backslash escaping the next byte ("\n" a line
// feed, "\r" a carriage return), "\N" alone a NULL.
std::vector<std::optional<std::string>> DataFileFields(const std::string& line)
{
    std::vector<std::optional<std::string>> fields;
    // Holds a value throughout the loop, which is why it is used without a check; a NULL is
    // recorded in escapedOnly until the field is complete.
    std::optional<std::string> field = std::string();
    bool escapedOnly = false;
    for (std::size_t at = 0; at < line.size(); ++at)
    {
        const char c = line[at];
        if (c == '\\' && at + 1 < line.size())
        {
            const char next = line[++at];
            // Only a field that consists of nothing else is NULL: the next byte must be a tab or
            // the end of the line. In "\Nx" the N counts as an escaped byte and the field reads
            // "Nx".
            if (next == 'N' && field->empty() && (at + 1 == line.size() || line[at + 1] == '\t'))
            {
                escapedOnly = true;
                continue;
            }
            *field += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        }
        else if (c == '\t')
        {
            fields.push_back(escapedOnly ? std::nullopt : field);
            field = std::string();
            escapedOnly = false;
        }
        else
        {
            *field += c;
        }
    }
    // A line may end with or without its last tab: "a", tab, "b" gives two fields, and so does the
    // same line with a tab behind it. An empty line gives none.
    if (!field->empty() || escapedOnly)
    {
        fields.push_back(escapedOnly ? std::nullopt : field);
    }
    return fields;
}

// A line's fields as a text table's row reads them: missing fields are
// NULL and fields beyond the columns are dropped; an empty line is one
// empty field, which a STRING column keeps as empty text and a column of
// another type reads as NULL.
std::vector<std::optional<std::string>> TextTableRow(std::vector<std::optional<std::string>> fields,
                                                     const std::vector<ResultColumn>& columns)
{
    if (fields.empty() && !columns.empty())
    {
        const std::string type = Upper(columns.front().declaredType);
        // Only the first column matters, since the others are missing from an empty line and
        // become NULL below.
        const bool text = type.find("STRING") != std::string::npos || type.find("CHAR") != std::string::npos ||
                          type.find("TEXT") != std::string::npos;
        fields.push_back(text ? std::optional<std::string>(std::string()) : std::nullopt);
    }
    // Both pads and cuts: for three columns, the fields 1 and a become 1, a and NULL, and a fourth
    // field is dropped. At least one field remains, because SQLite does not accept an empty VALUES
    // list.
    fields.resize(std::max(columns.size(), std::size_t{1}));
    return fields;
}

// Numbers are quoted like text too; on insertion SQLite converts them by the affinity of the
// column. A quote inside is doubled, so it's becomes 'it''s'.
std::string SqlLiteral(const std::optional<std::string>& value)
{
    if (!value)
    {
        return "NULL";
    }
    std::string literal = "'";
    for (const char c : *value)
    {
        literal += (c == '\'') ? "''" : std::string(1, c);
    }
    return literal + "'";
}

// LOAD DATA INPATH 'path' INTO TABLE name: the file's rows go into the
// table, one INSERT each. The file is read from the server's HDFS directory.
ResultTable RunLoadData(const std::string& text, SessionContext& context)
{
    const std::string trimmed = Trim(text);
    std::size_t at = 0;
    // Walks the text by position, because the path after these words is a quoted literal that may
    // contain blanks and escapes.
    for (const char* word : {"LOAD", "DATA", "INPATH"})
    {
        at = trimmed.find_first_not_of(" \t\r\n", at);
        const std::size_t end = trimmed.find_first_of(" \t\r\n", at);
        // The position is tested first: substr would throw its own exception when the text has
        // ended before the word.
        if (at == std::string::npos || Upper(trimmed.substr(at, end - at)) != word)
        {
            throw SqlError("LOAD DATA: expected " + std::string(word), SQLITE_ERROR);
        }
        at = end;
    }
    at = trimmed.find_first_not_of(" \t\r\n", at);
    const std::optional<std::string> path = ReadLiteral(trimmed, at);
    const std::vector<std::string> rest = Words(trimmed.substr(at));
    if (!path || rest.size() < 3 || Upper(rest[0]) != "INTO" || Upper(rest[1]) != "TABLE")
    {
        throw SqlError("LOAD DATA: expected INPATH 'path' INTO TABLE name", SQLITE_ERROR);
    }
    // Searching from behind the path keeps a "table" within the path from being found. The name is
    // cut from the original text and not taken from the words, so that its backquotes reach
    // SQLite.
    const std::size_t tableAt = Upper(trimmed).find("TABLE", at) + 5;
    const std::string table = Trim(trimmed.substr(tableAt));
    if (!context.options || context.options->hdfsDirectory.empty())
    {
        throw SqlError("LOAD DATA: this server has no HDFS directory", SQLITE_ERROR);
    }
    // Opened as binary so that the platform does not translate line ends; a carriage return in the
    // data stays in its field.
    std::ifstream file(context.options->hdfsDirectory + *path, std::ios::binary);
    if (!file)
    {
        throw SqlError("Path does not exist: " + *path, SQLITE_ERROR);
    }
    // Reads no rows, only the columns that TextTableRow needs, and makes an unknown table fail
    // before anything is inserted.
    const std::vector<ResultColumn> columns = context.db.Run("SELECT * FROM " + table + " LIMIT 0").columns;
    for (std::string line; std::getline(file, line);)
    {
        const std::vector<std::optional<std::string>> fields = TextTableRow(DataFileFields(line), columns);
        std::string values;
        for (const auto& field : fields)
        {
            // A literal is never empty text, being at least NULL or a pair of quotes, so an empty
            // list reliably marks the first field.
            values += (values.empty() ? "" : ", ") + SqlLiteral(field);
        }
        context.db.RunLoadedRow("INSERT INTO " + table + " VALUES (" + values + ")");
    }
    return NoResult();
}

// Spark has no transactions. Its parser knows COMMIT, ROLLBACK and START
// TRANSACTION as Hive's, only to refuse them; BEGIN and END (SQLite's
// other spellings) it does not know at all. SQLite would run them all.
void RefuseTransactionControl(const std::vector<std::string>& words)
{
    if (Is(words, 0, "COMMIT") || Is(words, 0, "ROLLBACK"))
    {
        // The message repeats the word in the statement's own case.
        throw SqlError("Operation not allowed: " + words[0] + ".", SQLITE_ERROR);
    }
    if (Is(words, 0, "START") && Is(words, 1, "TRANSACTION"))
    {
        throw SqlError("Operation not allowed: " + words[0] + " " + words[1] + ".", SQLITE_ERROR);
    }
    if (Is(words, 0, "BEGIN") || Is(words, 0, "END"))
    {
        throw SqlError("near \"" + words[0] + "\": syntax error", SQLITE_ERROR);
    }
}

} // namespace

std::string WithoutHiveTableClauses(const std::string& text)
{
    // Used to find positions that are then applied to the original text, so the upper-case copy
    // has to keep its length.
    const std::string upper = Upper(text);
    const std::size_t start = upper.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || upper.compare(start, 6, "CREATE") != 0)
    {
        return text;
    }
    std::string out = text;
    const std::vector<std::string> head = Words(upper, 3);
    if (head.size() == 3 && head[1] == "TEMPORARY" && head[2] == "TABLE")
    {
        const std::size_t word = upper.find("TEMPORARY", start);
        // Removes the word and the one blank after it, leaving CREATE TABLE, so that SQLite makes
        // the table in the named schema and not in its own temp database. TemporaryTableMade looks
        // for this word and therefore has to be given the text from before this change.
        out.erase(word, std::string("TEMPORARY ").size());
    }
    // The clause follows the column list; a name or type never holds it.
    const std::size_t clause = Upper(out).rfind(") ROW FORMAT ");
    if (clause != std::string::npos)
    {
        // Keeps the parenthesis that closes the column list and drops all that follows: "CREATE
        // TABLE t (a INT) ROW FORMAT ..." ends after "(a INT)".
        out.erase(clause + 1);
    }
    return out;
}

std::optional<std::pair<std::string, std::string>> TemporaryTableMade(const std::string& text,
                                                                      const std::string& currentSchema)
{
    // Seven words reach just as far as the name in CREATE TEMPORARY TABLE IF NOT EXISTS name; the
    // column list is not needed.
    const std::vector<std::string> words = Words(Trim(text), 7);
    if (!Is(words, 0, "CREATE") || !Is(words, 1, "TEMPORARY") || !Is(words, 2, "TABLE"))
    {
        return std::nullopt;
    }
    std::size_t at = 3;
    if (Is(words, at, "IF") && Is(words, at + 1, "NOT") && Is(words, at + 2, "EXISTS"))
    {
        at += 3;
    }
    if (at >= words.size())
    {
        return std::nullopt;
    }
    // The column list may follow the name without a blank: the word "s.t(id" is cut to "s.t" and
    // gives the schema s and the table t.
    const std::string name = words[at].substr(0, words[at].find('('));
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos)
    {
        return std::make_pair(currentSchema, name);
    }
    return std::make_pair(name.substr(0, dot), name.substr(dot + 1));
}

std::optional<ResultTable> RunCommand(const std::string& text, SessionContext& context)
{
    const std::string trimmed = Trim(text);
    const std::vector<std::string> head = Words(trimmed, 1);
    // Blank text, or text of semicolons alone, has no first word.
    if (head.empty())
    {
        return std::nullopt;
    }
    const std::string first = Upper(head[0]);
    // A first word in this list only makes a command possible. CREATE, DROP and ALTER in
    // particular also begin statements that end in the empty optional below.
    static const char* const kCommands[] = {"USE",  "SET",    "SHOW",     "DESC",  "DESCRIBE", "CREATE", "DROP",
                                            "LOAD", "COMMIT", "ROLLBACK", "START", "BEGIN",    "END",    "ALTER"};
    // A query's text is long: it is split into words only when it is a command.
    if (std::none_of(std::begin(kCommands), std::end(kCommands),
                     [&first](const char* command) { return first == command; }))
    {
        return std::nullopt;
    }
    const std::vector<std::string> words = Words(trimmed);
    // Comes before the dispatch, since no branch below deals with these words and they would
    // otherwise be reported as no command.
    RefuseTransactionControl(words);
    // Tested before the general USE, which would take CATALOG for the name of a database.
    if (first == "USE" && Is(words, 1, "CATALOG"))
    {
        // The server's one catalog is the only one there is.
        if (words.size() != 3 || Upper(words[2]) != Upper(context.scope.catalogName))
        {
            throw SqlError("Catalog '" + (words.size() > 2 ? words[2] : "") + "' not found", SQLITE_ERROR);
        }
        return NoResult();
    }
    if (first == "USE")
    {
        // The keyword is optional: the name is word 2 in USE SCHEMA s and word 1 in USE s.
        std::size_t at = Is(words, 1, "DATABASE") || Is(words, 1, "SCHEMA") || Is(words, 1, "NAMESPACE") ? 2 : 1;
        if (at >= words.size())
        {
            throw SqlError("USE names no database", SQLITE_ERROR);
        }
        context.db.Use(QualifiedName(words[at] + ".x", context).first);
        return NoResult();
    }
    if (first == "SET")
    {
        return RunSet(text, context);
    }
    if (first == "LOAD")
    {
        return RunLoadData(text, context);
    }
    if (first == "SHOW")
    {
        return RunShow(words, context);
    }
    if (first == "DESC" || first == "DESCRIBE")
    {
        return RunDescribe(words, context);
    }
    if ((first == "CREATE" || first == "DROP") && (Is(words, 1, "DATABASE") || Is(words, 1, "SCHEMA")))
    {
        return RunDatabaseChange(words, context);
    }
    if (first == "ALTER" && Is(words, 1, "TABLE") && Is(words, 3, "ADD") && Is(words, 4, "COLUMNS"))
    {
        return RunAddColumns(trimmed, words, context);
    }
    // CREATE TABLE, DROP TABLE and other forms of ALTER arrive here.
    return std::nullopt;
}

// Looks for a question mark outside literals, quoted names and comments: "SELECT '?' -- ?" has
// none. A doubled quote needs no case of its own, as it closes the literal and at once opens the
// next.
bool HasParameterMarker(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '\'' || c == '"' || c == '`')
        {
            // Backslashes escape inside Spark's string literals.
            for (++i; i < text.size() && text[i] != c; ++i)
            {
                // Steps over the escaped byte, so that the quote in 'it\'s ?' does not end the
                // literal. In a backquoted name a backslash is an ordinary character.
                if (text[i] == '\\' && c != '`')
                {
                    ++i;
                }
            }
        }
        else if (c == '-' && i + 1 < text.size() && text[i + 1] == '-')
        {
            i = text.find('\n', i);
            // Has to return here: the loop's increment would wrap npos to 0 and scan the text from
            // its start again.
            if (i == std::string::npos)
            {
                return false;
            }
        }
        else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*')
        {
            i = text.find("*/", i + 2);
            if (i == std::string::npos)
            {
                return false;
            }
            ++i;
        }
        else if (c == '?')
        {
            return true;
        }
    }
    return false;
}

} // namespace FerrowTestServer
