#include "CatalogResults.h"

#include "SparkTypes.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace FerrowTestServer {

namespace {

char Lower(char c)
{
    // std::tolower is undefined for negative values, which a plain char above 127 can be, hence
    // the cast.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Matches the whole value: % stands for any run of bytes, _ for one byte, and a backslash takes
// the next character literally. "a%c" against "abc" matches a, then tries "c" on "bc", which
// fails, and on "c", which succeeds.
bool Like(const char* pattern, const char* value)
{
    for (; *pattern; ++pattern, ++value)
    {
        if (*pattern == '%')
        {
            // The rest of the pattern is tried at each position, the terminator included, so % can
            // stand for nothing and a trailing % runs on to the end of the value.
            for (const char* rest = value;; ++rest)
            {
                if (Like(pattern + 1, rest))
                {
                    return true;
                }
                if (!*rest)
                {
                    return false;
                }
            }
        }
        // Anything but % needs a character to match. Without this test _ would step over the
        // value's terminator and the loop would read past it.
        if (!*value)
        {
            return false;
        }
        // Tested before _, so that "\_" means an underscore. The escaped character then goes
        // through the comparison below; a backslash at the pattern's very end stands for itself.
        if (*pattern == '\\' && pattern[1])
        {
            ++pattern;
        }
        else if (*pattern == '_')
        {
            continue;
        }
        if (Lower(*pattern) != Lower(*value))
        {
            return false;
        }
    }
    // The pattern is used up, so the value has to be as well: "ab" does not match "abc", and an
    // empty pattern matches an empty value only.
    return !*value;
}

// Compares whole names without wildcards, for the key calls and the table types; % and _ are plain
// characters here.
bool SameName(const Pattern& name, const std::string& value)
{
    if (!name)
    {
        return true;
    }
    // The sizes are compared first because std::equal walks the length of value and would run past
    // a shorter name.
    return name->size() == value.size() &&
           std::equal(value.begin(), value.end(), name->begin(), [](char a, char b) { return Lower(a) == Lower(b); });
}

// Takes pairs of column name and Spark type. With the types declared here, a result without rows
// still describes its columns.
ResultTable Layout(std::initializer_list<std::pair<const char*, const char*>> columns)
{
    ResultTable table;
    for (const auto& column : columns)
    {
        table.columns.push_back({column.first, column.second});
    }
    return table;
}

Cell Text(const std::string& text)
{
    return Cell::Text(text);
}

// Also fills the SMALLINT and BOOLEAN columns, with 0 and 1 for the latter; the type declared in
// Layout says how the integer is to be read.
Cell Int(std::int64_t value)
{
    return Cell::Integer(value);
}

std::vector<std::string> MatchingSchemas(const CatalogScope& scope, const SchemaRegistry& schemas,
                                         const TableFilter& filter, bool exact)
{
    std::vector<std::string> names;
    // A catalog that is not admitted gives an empty list, and with it no tables, so callers that
    // go through here need no test of their own.
    if (!scope.Admits(filter.catalog))
    {
        return names;
    }
    for (const std::string& name : schemas.Names())
    {
        if (exact ? SameName(filter.schema, name) : MatchesPattern(filter.schema, name))
        {
            names.push_back(name);
        }
    }
    return names;
}

// Every (schema, table, type) the filter selects.
struct TableRef
{
    std::string schema;
    std::string table;
    // "TABLE" or "VIEW", in capitals because the queries apply upper() to SQLite's own word.
    std::string type;
};

// The one name a pattern can match, when it has no wildcard: its text with
// the escapes taken out. A NUL ends what the pattern matcher reads, so a
// pattern with one is left to it.
std::optional<std::string> LiteralOf(const Pattern& pattern)
{
    // No pattern means every name, which is no single one either.
    if (!pattern || pattern->find('\0') != std::string::npos)
    {
        return std::nullopt;
    }
    std::string literal;
    literal.reserve(pattern->size());
    for (std::size_t at = 0; at < pattern->size(); ++at)
    {
        const char c = (*pattern)[at];
        // An unescaped wildcard can match several names: "my_t" gives nothing, while "my\_t" gives
        // the literal my_t.
        if (c == '%' || c == '_')
        {
            return std::nullopt;
        }
        // The same escape rule as in Like, a last backslash standing for itself. If the two
        // differed, the direct lookup would miss tables that the pattern matches.
        if (c == '\\' && at + 1 < pattern->size())
        {
            ++at;
        }
        literal += (*pattern)[at];
    }
    return literal;
}

// The tables of one schema that the filter can select: straight to the one
// table a plain name can be, every table otherwise.
std::vector<std::pair<std::string, std::string>> CandidateTables(SessionDatabase& db, const std::string& schema,
                                                                 const Pattern& table, bool exact)
{
    // An exact name is used as it stands, without taking escapes out. This step merely narrows the
    // search, and the callers still apply their own filter to what comes back.
    const std::optional<std::string> name = exact ? table : LiteralOf(table);
    return name ? TablesNamed(db, schema, *name) : TablesOf(db, schema);
}

// Gives the tables in the order of the registry's schemas and by name within a schema; the calls
// built on it keep that order in their rows.
std::vector<TableRef> MatchingTables(const CatalogScope& scope, SessionDatabase& db, const SchemaRegistry& schemas,
                                     const TableFilter& filter, bool exact)
{
    std::vector<TableRef> tables;
    for (const std::string& schema : MatchingSchemas(scope, schemas, filter, exact))
    {
        for (const auto& table : CandidateTables(db, schema, filter.table, exact))
        {
            // Needed after the narrowing, because a pattern with a wildcard brings back every
            // table of the schema.
            if (exact ? SameName(filter.table, table.first) : MatchesPattern(filter.table, table.first))
            {
                tables.push_back({schema, table.first, table.second});
            }
        }
    }
    return tables;
}

// The primary key of a table: its columns in key order, with their position.
std::vector<std::pair<std::string, std::int64_t>> PrimaryKeyOf(SessionDatabase& db, const std::string& schema,
                                                               const std::string& table)
{
    std::vector<std::pair<std::string, std::int64_t>> key;
    for (const auto& row :
         db.RunKept("SELECT name, pk FROM pragma_table_info(?1, ?2) WHERE pk > 0 ORDER BY pk", {table, schema}).rows)
    {
        key.emplace_back(row[0].bytes, row[1].integer);
    }
    return key;
}

} // namespace

// With catalogs off the name asked for does not matter. An empty name counts as none given;
// anything else is a pattern for the one catalog there is.
bool CatalogScope::Admits(const std::optional<std::string>& catalog) const
{
    return !catalogsOn || !catalog || catalog->empty() || MatchesPattern(catalog, catalogName);
}

// No pattern admits any value, whereas an empty one admits just the empty value. Both strings are
// read up to their first NUL.
bool MatchesPattern(const Pattern& pattern, const std::string& value)
{
    return !pattern || Like(pattern->c_str(), value.c_str());
}

namespace {

// Reads the first two cells of each row as text and keeps the rows' order, so the query has to
// select at least two columns.
std::vector<std::pair<std::string, std::string>> TextPairs(const ResultTable& result)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    pairs.reserve(result.rows.size());
    for (const auto& row : result.rows)
    {
        pairs.emplace_back(row[0].bytes, row[1].bytes);
    }
    return pairs;
}

// Another session's temporary tables are not the session's to see.
std::vector<std::pair<std::string, std::string>> VisibleTables(const ResultTable& result, const SessionDatabase& db,
                                                               const std::string& schema)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    pairs.reserve(result.rows.size());
    for (const auto& row : result.rows)
    {
        if (!db.IsOthersTemporaryTable(schema, row[0].bytes))
        {
            pairs.emplace_back(row[0].bytes, row[1].bytes);
        }
    }
    return pairs;
}

// SQLite's own tables are no table of the schema's.
const char* const kListedTables = "type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";

} // namespace

std::vector<std::pair<std::string, std::string>> TablesOf(SessionDatabase& db, const std::string& schema)
{
    // A schema in FROM is part of the statement's text and cannot be bound as a parameter, so it
    // goes in as a quoted identifier. The filter escapes its underscore: sqlite_sequence is left
    // out, but a table called sqlitex would be listed.
    return VisibleTables(db.RunKept("SELECT name, upper(type) FROM " + QuoteIdentifier(schema) + ".sqlite_schema WHERE " +
                                    kListedTables + " ORDER BY name",
                                {}),
                     db, schema);
}

// SQLite keeps table names unique without regard to case, so this finds one table or none, and
// gives its name as stored rather than as asked for.
std::vector<std::pair<std::string, std::string>> TablesNamed(SessionDatabase& db, const std::string& schema,
                                                             const std::string& name)
{
    // NOCASE folds ASCII letters only, as the catalog calls' comparison
    // does. The name is compared first, so that the LIKE runs on one row.
    return VisibleTables(db.RunKept("SELECT name, upper(type) FROM " + QuoteIdentifier(schema) +
                                    ".sqlite_schema WHERE name = ?1 COLLATE NOCASE AND " + kListedTables +
                                    " ORDER BY name",
                                {name}),
                     db, schema);
}

// The order by cid is the order of declaration, which ColumnsResult relies on when it counts
// positions.
std::vector<std::pair<std::string, std::string>> ColumnsOf(SessionDatabase& db, const std::string& schema,
                                                           const std::string& table)
{
    // The schema as the pragma's argument: SQLite looks a pragma function
    // named with a schema up in every schema, the current one first.
    return TextPairs(db.RunKept("SELECT name, type FROM pragma_table_info(?1, ?2) ORDER BY cid", {table, schema}));
}

ResultTable TypeInfoResult()
{
    ResultTable table = Layout({{"TYPE_NAME", "STRING"},
                                {"DATA_TYPE", "INT"},
                                {"PRECISION", "INT"},
                                {"LITERAL_PREFIX", "STRING"},
                                {"LITERAL_SUFFIX", "STRING"},
                                {"CREATE_PARAMS", "STRING"},
                                {"NULLABLE", "SMALLINT"},
                                {"CASE_SENSITIVE", "BOOLEAN"},
                                {"SEARCHABLE", "SMALLINT"},
                                {"UNSIGNED_ATTRIBUTE", "BOOLEAN"},
                                {"FIXED_PREC_SCALE", "BOOLEAN"},
                                {"AUTO_INCREMENT", "BOOLEAN"},
                                {"LOCAL_TYPE_NAME", "STRING"},
                                {"MINIMUM_SCALE", "SMALLINT"},
                                {"MAXIMUM_SCALE", "SMALLINT"},
                                {"SQL_DATA_TYPE", "INT"},
                                {"SQL_DATETIME_SUB", "INT"},
                                {"NUM_PREC_RADIX", "INT"}});
    for (const SparkType& type : ServedTypes())
    {
        const TypeFacts facts = FactsOf(type);
        // A numeric type may have its values carried as strings as well; it is left out here, so
        // that its literals get no quotes and it is not called case-sensitive.
        const bool text = MemberOf(type.id) == ValueMember::String && !facts.numeric;
        // Cuts the parameters off, so that DECIMAL(10,0) is listed as DECIMAL. Without a
        // parenthesis find gives npos and the whole name stays.
        const std::string base = type.name.substr(0, type.name.find('('));
        // DECIMAL reports 38, the most digits Spark allows, instead of the size of the one decimal
        // type in the list. In JDBC's terms NULLABLE 1 means that nulls are allowed and SEARCHABLE
        // 3 that any WHERE clause can use the type.
        table.rows.push_back(
            {Text(base), Int(facts.jdbcType),
             facts.hasColumnSize ? Int(type.id == hive::TTypeId::DECIMAL_TYPE ? 38 : facts.columnSize) : Cell::Null(),
             text ? Text("'") : Cell::Null(), text ? Text("'") : Cell::Null(),
             type.id == hive::TTypeId::DECIMAL_TYPE ? Text("PRECISION,SCALE") : Cell::Null(), Int(1), Int(text ? 1 : 0),
             Int(3), Int(facts.numeric ? 0 : 1), Int(0), Int(0), Cell::Null(), Int(0),
             Int(type.id == hive::TTypeId::DECIMAL_TYPE ? 38 : 0), Cell::Null(), Cell::Null(),
             facts.numeric ? Int(10) : Cell::Null()});
    }
    return table;
}

// With catalogs off the result has its column but no row.
ResultTable CatalogsResult(const CatalogScope& scope)
{
    ResultTable table = Layout({{"TABLE_CAT", "STRING"}});
    if (scope.catalogsOn)
    {
        table.rows.push_back({Text(scope.catalogName)});
    }
    return table;
}

// The schema filter is a pattern here, and its table part is not looked at.
ResultTable SchemasResult(const CatalogScope& scope, const SchemaRegistry& schemas, const TableFilter& filter)
{
    ResultTable table = Layout({{"TABLE_SCHEM", "STRING"}, {"TABLE_CATALOG", "STRING"}});
    for (const std::string& name : MatchingSchemas(scope, schemas, filter, false))
    {
        table.rows.push_back({Text(name), Text(scope.CatalogColumn())});
    }
    return table;
}

ResultTable TablesResult(const CatalogScope& scope, SessionDatabase& db, const SchemaRegistry& schemas,
                         const TableFilter& filter, const std::optional<std::vector<std::string>>& tableTypes)
{
    ResultTable table = Layout({{"TABLE_CAT", "STRING"},
                                {"TABLE_SCHEM", "STRING"},
                                {"TABLE_NAME", "STRING"},
                                {"TABLE_TYPE", "STRING"},
                                {"REMARKS", "STRING"}});
    for (const TableRef& ref : MatchingTables(scope, db, schemas, filter, false))
    {
        // No list and an empty list both mean every type. A listed type has to equal "TABLE" or
        // "VIEW" as a whole, in any case, so an unknown type selects nothing.
        const bool typeWanted = !tableTypes || tableTypes->empty() ||
                                std::any_of(tableTypes->begin(), tableTypes->end(),
                                            [&ref](const std::string& type) { return SameName(type, ref.type); });
        if (typeWanted)
        {
            table.rows.push_back(
                {Text(scope.CatalogColumn()), Text(ref.schema), Text(ref.table), Text(ref.type), Text("")});
        }
    }
    return table;
}

ResultTable TableTypesResult()
{
    ResultTable table = Layout({{"TABLE_TYPE", "STRING"}});
    table.rows.push_back({Text("TABLE")});
    table.rows.push_back({Text("VIEW")});
    return table;
}

// Lists the columns of the matching tables first, then those of the session's temporary views. The
// column pattern is applied last, to the columns of each.
ResultTable ColumnsResult(const CatalogScope& scope, SessionDatabase& db, const SchemaRegistry& schemas,
                          const TableFilter& filter, const Pattern& column)
{
    ResultTable table = Layout({{"TABLE_CAT", "STRING"},
                                {"TABLE_SCHEM", "STRING"},
                                {"TABLE_NAME", "STRING"},
                                {"COLUMN_NAME", "STRING"},
                                {"DATA_TYPE", "INT"},
                                {"TYPE_NAME", "STRING"},
                                {"COLUMN_SIZE", "INT"},
                                {"BUFFER_LENGTH", "TINYINT"},
                                {"DECIMAL_DIGITS", "INT"},
                                {"NUM_PREC_RADIX", "INT"},
                                {"NULLABLE", "INT"},
                                {"REMARKS", "STRING"},
                                {"COLUMN_DEF", "STRING"},
                                {"SQL_DATA_TYPE", "INT"},
                                {"SQL_DATETIME_SUB", "INT"},
                                {"CHAR_OCTET_LENGTH", "INT"},
                                {"ORDINAL_POSITION", "INT"},
                                {"IS_NULLABLE", "STRING"},
                                {"SCOPE_CATALOG", "STRING"},
                                {"SCOPE_SCHEMA", "STRING"},
                                {"SCOPE_TABLE", "STRING"},
                                {"SOURCE_DATA_TYPE", "SMALLINT"},
                                {"IS_AUTO_INCREMENT", "STRING"}});
    std::vector<TableRef> tables = MatchingTables(scope, db, schemas, filter, false);
    // The session's temporary views belong to no schema: Spark lists their
    // columns whatever schema was asked for, with a null schema.
    if (scope.Admits(filter.catalog))
    {
        // MatchingTables tested the catalog for its own tables; these views come from outside it,
        // which is why the catalog is tested again above and the table pattern below.
        for (const auto& view : CandidateTables(db, "temp", filter.table, false))
        {
            // Temporary tables in the same schema are passed over; just the views are added.
            if (("VIEW" == view.second) && MatchesPattern(filter.table, view.first))
            {
                tables.push_back({"temp", view.first, view.second});
            }
        }
    }
    for (const TableRef& ref : tables)
    {
        // The schema name "temp" is what marks such a view: ColumnsOf needs it to find the
        // columns, but the row shows a null in its place.
        const bool isTemporaryView = ("temp" == ref.schema);
        int position = 0;
        for (const auto& declared : ColumnsOf(db, ref.schema, ref.table))
        {
            // Counted before the filter, so that ORDINAL_POSITION is the place in the table: for
            // columns a, b, c and the pattern "c" it is 3, not 1.
            ++position;
            if (!MatchesPattern(column, declared.first))
            {
                continue;
            }
            // The declared text is parsed once, and the type's code, name, size and digits in the
            // row are derived from that one result.
            const SparkType type = ParseDeclaredType(declared.second);
            const TypeFacts facts = FactsOf(type);
            // A size, digits or radix that the type does not have is sent as null, not as 0, which
            // a client could take for a real value.
            table.rows.push_back({Text(scope.CatalogColumn()),
                                  isTemporaryView ? Cell::Null() : Text(ref.schema),
                                  Text(ref.table),
                                  Text(declared.first),
                                  Int(facts.jdbcType),
                                  Text(CatalogTypeName(type, scope.ansiIntervalNames)),
                                  facts.hasColumnSize ? Int(facts.columnSize) : Cell::Null(),
                                  Cell::Null(),
                                  facts.hasDecimalDigits ? Int(facts.decimalDigits) : Cell::Null(),
                                  facts.numeric ? Int(10) : Cell::Null(),
                                  Int(1),
                                  Text(""),
                                  Cell::Null(),
                                  Cell::Null(),
                                  Cell::Null(),
                                  Cell::Null(),
                                  Int(position),
                                  Text("YES"),
                                  Cell::Null(),
                                  Cell::Null(),
                                  Cell::Null(),
                                  Cell::Null(),
                                  Text("NO")});
        }
    }
    return table;
}

// Functions belong to no schema here: the filter's schema is not applied and FUNCTION_SCHEM is
// null.
ResultTable FunctionsResult(const CatalogScope& scope, SessionDatabase& db, const TableFilter& filter,
                            const Pattern& function)
{
    ResultTable table = Layout({{"FUNCTION_CAT", "STRING"},
                                {"FUNCTION_SCHEM", "STRING"},
                                {"FUNCTION_NAME", "STRING"},
                                {"REMARKS", "STRING"},
                                {"FUNCTION_TYPE", "INT"},
                                {"SPECIFIC_NAME", "STRING"}});
    if (!scope.Admits(filter.catalog))
    {
        return table;
    }
    // SQLite lists a function once for each form it is registered in, such as each number of
    // arguments; DISTINCT leaves one row per name.
    const ResultTable names = db.Run("SELECT DISTINCT name FROM pragma_function_list ORDER BY name");
    for (const auto& row : names.rows)
    {
        if (MatchesPattern(function, row[0].bytes))
        {
            // FUNCTION_TYPE 1 is JDBC's functionNoTable, a function that does not return a table.
            // It is the same for all rows, as is the empty remark.
            table.rows.push_back(
                {Text(scope.CatalogColumn()), Cell::Null(), Text(row[0].bytes), Text(""), Int(1), Text(row[0].bytes)});
        }
    }
    return table;
}

// A table without a primary key adds no row. The filter's names are compared exactly, so an
// underscore in a table's name is no wildcard.
ResultTable PrimaryKeysResult(const CatalogScope& scope, SessionDatabase& db, const SchemaRegistry& schemas,
                              const TableFilter& filter)
{
    ResultTable table = Layout({{"TABLE_CAT", "STRING"},
                                {"TABLE_SCHEM", "STRING"},
                                {"TABLE_NAME", "STRING"},
                                {"COLUMN_NAME", "STRING"},
                                {"KEY_SEQ", "INT"},
                                {"PK_NAME", "STRING"}});
    for (const TableRef& ref : MatchingTables(scope, db, schemas, filter, true))
    {
        for (const auto& key : PrimaryKeyOf(db, ref.schema, ref.table))
        {
            table.rows.push_back({Text(scope.CatalogColumn()), Text(ref.schema), Text(ref.table), Text(key.first),
                                  Int(key.second), Text("pk_" + ref.table)});
        }
    }
    return table;
}

// SQLite keeps a foreign key with the child table, so the search walks the tables that the foreign
// filter selects and tests the parent of each key. Without a parent filter this gives the keys a
// table imports; without a foreign filter, the keys that refer to a table, at the cost of reading
// every table.
ResultTable CrossReferenceResult(const CatalogScope& scope, SessionDatabase& db, const SchemaRegistry& schemas,
                                 const TableFilter& parent, const TableFilter& foreign)
{
    ResultTable table = Layout({{"PKTABLE_CAT", "STRING"},
                                {"PKTABLE_SCHEM", "STRING"},
                                {"PKTABLE_NAME", "STRING"},
                                {"PKCOLUMN_NAME", "STRING"},
                                {"FKTABLE_CAT", "STRING"},
                                {"FKTABLE_SCHEM", "STRING"},
                                {"FKTABLE_NAME", "STRING"},
                                {"FKCOLUMN_NAME", "STRING"},
                                {"KEY_SEQ", "INT"},
                                {"UPDATE_RULE", "SMALLINT"},
                                {"DELETE_RULE", "SMALLINT"},
                                {"FK_NAME", "STRING"},
                                {"PK_NAME", "STRING"},
                                {"DEFERRABILITY", "SMALLINT"}});
    // MatchingTables tests the catalog of the foreign side; the parent's has to be tested here.
    if (!scope.Admits(parent.catalog))
    {
        return table;
    }
    // JDBC's importedKeyNoAction, for every rule SQLite reports.
    constexpr int kNoAction = 3;
    for (const TableRef& ref : MatchingTables(scope, db, schemas, foreign, true))
    {
        // One row per column of a key: id tells a table's foreign keys apart and seq counts the
        // columns within one, from 0.
        const ResultTable keys = db.RunKept(
            "SELECT id, seq, \"table\", \"from\", \"to\" FROM pragma_foreign_key_list(?1, ?2) ORDER BY id, seq",
            {ref.table, ref.schema});
        // Keeps the primary keys already read, so that a key of several columns reads its parent
        // once. It starts empty for each table because the names in it hold within one schema.
        std::map<std::string, std::vector<std::pair<std::string, std::int64_t>>> parentKeys;
        for (const auto& key : keys.rows)
        {
            const std::string& parentTable = key[2].bytes;
            // A foreign key in SQLite cannot leave its schema, so the parent's schema is the
            // child's. The parent's name is spelled as the key's declaration has it, hence the
            // comparison without case.
            if (!SameName(parent.schema, ref.schema) || !SameName(parent.table, parentTable))
            {
                continue;
            }
            std::string parentColumn = key[4].bytes;
            if (key[4].IsNull())
            {
                // No column named: the parent's primary key, in order.
                auto found = parentKeys.find(parentTable);
                if (found == parentKeys.end())
                {
                    found = parentKeys.emplace(parentTable, PrimaryKeyOf(db, ref.schema, parentTable)).first;
                }
                // seq serves as the index into the parent's key: FOREIGN KEY (x, y) REFERENCES p,
                // where p has PRIMARY KEY (b, a), pairs x with b and y with a.
                const auto seq = static_cast<std::size_t>(key[1].integer);
                // A parent that has no primary key, or a shorter one, leaves the column's name
                // empty instead of reading past the list.
                parentColumn = seq < found->second.size() ? found->second[seq].first : "";
            }
            // KEY_SEQ counts from 1, SQLite's seq from 0. The id keeps the made-up names of one
            // table's keys apart, as in fk_orders_0 and fk_orders_1. DEFERRABILITY 7 is JDBC's
            // importedKeyNotDeferrable, given for every key.
            table.rows.push_back({Text(scope.CatalogColumn()), Text(ref.schema), Text(parentTable), Text(parentColumn),
                                  Text(scope.CatalogColumn()), Text(ref.schema), Text(ref.table), Text(key[3].bytes),
                                  Int(key[1].integer + 1), Int(kNoAction), Int(kNoAction),
                                  Text("fk_" + ref.table + "_" + std::to_string(key[0].integer)),
                                  Text("pk_" + parentTable), Int(7)});
        }
    }
    return table;
}

} // namespace FerrowTestServer
