/*
 * Turns the text of a declared type into a SparkType and derives from it what clients are told:
 * the type's name, its Thrift description, its catalog facts and the text or number of a cell.
 * ParseDeclaredType is the centre; it cleans the text, finds the id through BaseId and calls
 * itself through ParseComponents for nested types. The other functions take its result, or look up
 * a row of kTypes by id. A column without a declared type gets one from its cells in ColumnType.
 * The tables are constant, so the functions share no changing state.
 */
#include "SparkTypes.h"

#include "TextAffinity.h"
#include "TextUtilities.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace FerrowTestServer {

namespace {

using Id = hive::TTypeId;

// What each served type reports; -1 where a catalog result shows NULL.
struct TypeRow
{
    Id::type id;
    const char* name;
    int jdbcType;
    int columnSize;    // -2: from the qualifiers
    int decimalDigits; // -2: from the qualifiers
    // The value MemberOf reports for this type; an id without a row counts as String.
    ValueMember member;
};

// Both markers are negative, so FactsOf can tell them from a real size with a single test for >=
// 0. The qualifier marker is replaced there by the precision, scale or length of the type.
constexpr int kFromQualifiers = -2;
constexpr int kNone = -1;

// One row for each id: RowOf returns the first match, and BaseId compares its upper-case input
// with the names exactly, so a name must be upper case with single blanks. ServedTypes lists the
// types in this order.
const TypeRow kTypes[] = {
    {Id::BOOLEAN_TYPE, "BOOLEAN", 16, kNone, kNone, ValueMember::Bool},
    {Id::TINYINT_TYPE, "TINYINT", -6, 3, 0, ValueMember::Byte},
    {Id::SMALLINT_TYPE, "SMALLINT", 5, 5, 0, ValueMember::I16},
    {Id::INT_TYPE, "INT", 4, 10, 0, ValueMember::I32},
    {Id::BIGINT_TYPE, "BIGINT", -5, 19, 0, ValueMember::I64},
    {Id::FLOAT_TYPE, "FLOAT", 6, 7, 7, ValueMember::Double},
    {Id::DOUBLE_TYPE, "DOUBLE", 8, 15, 15, ValueMember::Double},
    {Id::STRING_TYPE, "STRING", 12, std::numeric_limits<int>::max(), kNone, ValueMember::String},
    {Id::TIMESTAMP_TYPE, "TIMESTAMP", 93, 29, 6, ValueMember::String},
    {Id::BINARY_TYPE, "BINARY", -2, std::numeric_limits<int>::max(), kNone, ValueMember::Binary},
    {Id::ARRAY_TYPE, "ARRAY", 2003, kNone, kNone, ValueMember::String},
    {Id::MAP_TYPE, "MAP", 2000, kNone, kNone, ValueMember::String},
    {Id::STRUCT_TYPE, "STRUCT", 2002, kNone, kNone, ValueMember::String},
    {Id::DECIMAL_TYPE, "DECIMAL", 3, kFromQualifiers, kFromQualifiers, ValueMember::String},
    {Id::NULL_TYPE, "VOID", 0, kNone, kNone, ValueMember::String},
    {Id::DATE_TYPE, "DATE", 91, 10, kNone, ValueMember::String},
    {Id::VARCHAR_TYPE, "VARCHAR", 12, kFromQualifiers, kNone, ValueMember::String},
    {Id::CHAR_TYPE, "CHAR", 1, kFromQualifiers, kNone, ValueMember::String},
    {Id::INTERVAL_YEAR_MONTH_TYPE, "INTERVAL YEAR TO MONTH", 1111, kNone, kNone, ValueMember::String},
    {Id::INTERVAL_DAY_TIME_TYPE, "INTERVAL DAY TO SECOND", 1111, kNone, kNone, ValueMember::String},
    // Hive's; no Spark type is it.
    {Id::TIMESTAMPLOCALTZ_TYPE, "TIMESTAMP WITH LOCAL TIME ZONE", 93, 29, 6, ValueMember::String},
};

// Other spellings of the types, Spark's and SQLite's.
const std::pair<const char*, Id::type> kAliases[] = {
    {"BOOL", Id::BOOLEAN_TYPE},
    {"BYTE", Id::TINYINT_TYPE},
    {"SHORT", Id::SMALLINT_TYPE},
    {"INTEGER", Id::INT_TYPE},
    {"LONG", Id::BIGINT_TYPE},
    {"REAL", Id::FLOAT_TYPE},
    {"TEXT", Id::STRING_TYPE},
    {"TIMESTAMP_NTZ", Id::TIMESTAMP_TYPE},
    // Spark's TIMESTAMP_LTZ is its TIMESTAMP: instants, described as such.
    {"TIMESTAMP_LTZ", Id::TIMESTAMP_TYPE},
    {"DATETIME", Id::TIMESTAMP_TYPE},
    {"BLOB", Id::BINARY_TYPE},
    {"DEC", Id::DECIMAL_TYPE},
    {"NUMERIC", Id::DECIMAL_TYPE},
    {"NULL", Id::NULL_TYPE},
    {"UNIONTYPE", Id::UNION_TYPE},
    {"INTERVAL_YEAR_MONTH", Id::INTERVAL_YEAR_MONTH_TYPE},
    {"INTERVAL_DAY_TIME", Id::INTERVAL_DAY_TIME_TYPE},
    {"TIMESTAMPLOCALTZ", Id::TIMESTAMPLOCALTZ_TYPE},
};

// Spark's ANSI interval names (3.2 on): a column keeps the fields it was
// declared with.
const char* const kAnsiIntervalNames[] = {
    "INTERVAL YEAR",          "INTERVAL MONTH",          "INTERVAL YEAR TO MONTH",   "INTERVAL DAY",
    "INTERVAL HOUR",          "INTERVAL MINUTE",         "INTERVAL SECOND",          "INTERVAL DAY TO HOUR",
    "INTERVAL DAY TO MINUTE", "INTERVAL DAY TO SECOND",  "INTERVAL HOUR TO MINUTE",  "INTERVAL HOUR TO SECOND",
    "INTERVAL MINUTE TO SECOND",
};

// Expects text that went through Upper, since the comparison is exact: "INTERVAL DAY TO HOUR"
// matches, a lower-case or doubly spaced spelling does not.
bool IsAnsiIntervalName(const std::string& upper)
{
    return std::find(std::begin(kAnsiIntervalNames), std::end(kAnsiIntervalNames), upper) !=
           std::end(kAnsiIntervalNames);
}

// Null for an id without a row, such as UNION_TYPE, which the alias UNIONTYPE yields. A caller
// that can meet such an id has to test the result.
const TypeRow* RowOf(Id::type id)
{
    for (const TypeRow& row : kTypes)
    {
        if (row.id == id)
        {
            return &row;
        }
    }
    return nullptr;
}

// The text with runs of white space as one blank, and none around the
// punctuation of type names.
std::string Collapse(const std::string& text)
{
    std::string collapsed;
    bool blank = false;
    for (unsigned char c : text)
    {
        if (std::isspace(c))
        {
            // A blank is only remembered here and written when the next character arrives, so
            // leading and trailing white space vanish and a run counts once.
            blank = !collapsed.empty();
            continue;
        }
        const auto punctuation = [](char p) {
            return p == '<' || p == '>' || p == ',' || p == ':' || p == '(' || p == ')';
        };
        // A remembered blank implies that collapsed is not empty, so back() is valid. "DECIMAL (
        // 10 , 2 )" becomes "DECIMAL(10,2)", while "INTERVAL  DAY" keeps one blank.
        if (blank && !punctuation(collapsed.back()) && !punctuation(static_cast<char>(c)))
        {
            collapsed += ' ';
        }
        blank = false;
        collapsed += static_cast<char>(c);
    }
    return collapsed;
}

std::string Upper(const std::string& text)
{
    return UpperText(Collapse(text));
}

std::string Trim(const std::string& text)
{
    return TrimText(text);
}

// The parts of "a,b<c,d>,e" at its top level.
std::vector<std::string> SplitTopLevel(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    int depth = 0;
    std::string part;
    for (char c : text)
    {
        // Round and angle brackets share one depth, so the comma in "map<string,decimal(10,2)>"
        // does not split when the whole text is one part.
        depth += (c == '<' || c == '(') ? 1 : (c == '>' || c == ')') ? -1 : 0;
        if (c == separator && depth == 0)
        {
            parts.push_back(Trim(part));
            part.clear();
            continue;
        }
        part += c;
    }
    // The last part is added even when empty, so the result has at least one element; Numbers
    // relies on this, and its callers read element 0 without a test.
    parts.push_back(Trim(part));
    return parts;
}

std::vector<int> Numbers(const std::string& inside)
{
    std::vector<int> numbers;
    for (const std::string& part : SplitTopLevel(inside, ','))
    {
        // A part that does not start with a number counts as 0.
        numbers.push_back(std::atoi(part.c_str()));
    }
    return numbers;
}

// Takes a name without its brackets, already through Upper. Table names are tried before aliases,
// and an unknown or empty name counts as STRING rather than as an error.
Id::type BaseId(const std::string& base)
{
    if (base.rfind("INTERVAL", 0) == 0 && base != "INTERVAL_YEAR_MONTH" && base != "INTERVAL_DAY_TIME")
    {
        // One mention of YEAR or MONTH decides: "INTERVAL MONTH" is year-month, "INTERVAL HOUR TO
        // SECOND" day-time. The declared fields are lost in the id; ParseDeclaredType keeps them
        // in the name.
        const bool yearMonth = base.find("YEAR") != std::string::npos || base.find("MONTH") != std::string::npos;
        return yearMonth ? Id::INTERVAL_YEAR_MONTH_TYPE : Id::INTERVAL_DAY_TIME_TYPE;
    }
    for (const TypeRow& row : kTypes)
    {
        if (base == row.name)
        {
            return row.id;
        }
    }
    for (const auto& alias : kAliases)
    {
        if (base == alias.first)
        {
            return alias.second;
        }
    }
    return Id::STRING_TYPE;
}

// Adds the types between the angle brackets to the components, in their order, which AddEntries
// relies on to tell a map's key from its value. Each part goes back through ParseDeclaredType, so
// nesting may be of any depth the stack allows.
void ParseComponents(SparkType& type, const std::string& inside)
{
    const std::vector<std::string> parts = SplitTopLevel(inside, ',');
    if (type.id == Id::STRUCT_TYPE)
    {
        for (const std::string& field : parts)
        {
            // Only the first colon separates name and type: "a:struct<b:int>" gives the name a and
            // the type "struct<b:int>". A field without a colon gets an empty type text and so
            // becomes STRING.
            const auto colon = field.find(':');
            const std::string name = Trim(field.substr(0, colon));
            type.components.emplace_back(name,
                                         ParseDeclaredType(colon == std::string::npos ? "" : field.substr(colon + 1)));
        }
        return;
    }
    for (const std::string& part : parts)
    {
        type.components.emplace_back("", ParseDeclaredType(part));
    }
}

// Flattens the type tree into the list Thrift sends, where a parent refers to its children by
// index. The parent takes its place before its children: MAP<STRING,INT> in an empty list gives
// the map at 0, its key at 1 and its value at 2.
int AddEntries(const SparkType& type, std::vector<hive::TTypeEntry>& entries)
{
    const int index = static_cast<int>(entries.size());
    entries.emplace_back();
    std::vector<int> components;
    for (const auto& component : type.components)
    {
        components.push_back(AddEntries(component.second, entries));
    }
    // Taken only after the recursion, because adding children can reallocate the vector and would
    // leave an earlier reference dangling.
    hive::TTypeEntry& entry = entries[static_cast<std::size_t>(index)];
    // An array or map with another number of components falls through to the last branch and is
    // described as a primitive entry with its own id.
    if (type.id == Id::ARRAY_TYPE && components.size() == 1)
    {
        entry.__set_arrayEntry(hive::TArrayTypeEntry());
        entry.arrayEntry.objectTypePtr = components[0];
    }
    else if (type.id == Id::MAP_TYPE && components.size() == 2)
    {
        entry.__set_mapEntry(hive::TMapTypeEntry());
        entry.mapEntry.keyTypePtr = components[0];
        entry.mapEntry.valueTypePtr = components[1];
    }
    else if (type.id == Id::STRUCT_TYPE)
    {
        entry.__set_structEntry(hive::TStructTypeEntry());
        for (std::size_t i = 0; i < components.size(); ++i)
        {
            // Keyed by field name, so of two fields with the same name the later index stays.
            entry.structEntry.nameToTypePtr[type.components[i].first] = components[i];
        }
    }
    else
    {
        hive::TPrimitiveTypeEntry primitive;
        primitive.type = type.id;
        auto qualify = [&primitive](const char* key, int value) {
            hive::TTypeQualifierValue qualifier;
            qualifier.__set_i32Value(value);
            // The qualifiers are filled in place rather than through a setter, so the flag must be
            // set by hand; Thrift leaves out an optional field whose flag is unset.
            primitive.__isset.typeQualifiers = true;
            primitive.typeQualifiers.qualifiers[key] = qualifier;
        };
        if (type.id == Id::DECIMAL_TYPE)
        {
            qualify("precision", type.precision);
            qualify("scale", type.scale);
        }
        else if (type.id == Id::CHAR_TYPE || type.id == Id::VARCHAR_TYPE)
        {
            qualify("characterMaximumLength", type.maxLength);
        }
        entry.__set_primitiveEntry(primitive);
    }
    return index;
}

// A decimal written with fewer digits after the point than its scale, as
// Spark shows it: with the scale's digits. Other text stays as it is.
std::string WithScale(const std::string& text, int scale)
{
    // The place of the first character that is no sign. More than one sign gives a value above 1,
    // and a text of signs alone gives 0 and then fails the digit test; both come back unchanged.
    const std::size_t digits = text.find_first_not_of("-+") == std::string::npos ? 0 : text.find_first_not_of("-+");
    const std::size_t point = text.find('.');
    if (scale < 0 || text.empty() || digits > 1 || text.find_first_not_of("0123456789.", digits) != std::string::npos ||
        (point != std::string::npos && text.find('.', point + 1) != std::string::npos))
    {
        return text;
    }
    // Without a point the fraction is 0, so the next test fails before it computes with point,
    // which would be npos.
    const std::size_t fraction = point == std::string::npos ? 0 : text.size() - point - 1;
    if (fraction > static_cast<std::size_t>(scale) &&
        text.find_first_not_of('0', point + 1 + static_cast<std::size_t>(scale)) == std::string::npos)
    {
        // Zeros past the scale ("5.0" of a scale 0) are no digits of the
        // value's type.
        return text.substr(0, point + (scale > 0 ? 1 + static_cast<std::size_t>(scale) : 0));
    }
    // Also reached with nonzero digits past the scale: "1.234" of scale 2 stays whole, as nothing
    // is rounded here.
    if (fraction >= static_cast<std::size_t>(scale))
    {
        return text;
    }
    // With scale 2, "7" becomes "7.00" and "1.5" becomes "1.50".
    return text + (point == std::string::npos ? "." : "") +
           std::string(static_cast<std::size_t>(scale) - fraction, '0');
}

// A date's text where a TIMESTAMP is shown, as a value widened from a DATE
// is (COALESCE of a date and a timestamp): at midnight, as Spark shows it.
// Other text stays as it is.
std::string AsTimestampText(const std::string& text)
{
    // The length is tested first, which makes the two index reads valid. Only the shape counts;
    // whether the calendar has the date is not checked.
    const bool bareDate = text.size() == 10 && text[4] == '-' && text[7] == '-' &&
                          std::all_of(text.begin(), text.end(),
                                      [](char c) { return c == '-' || std::isdigit(static_cast<unsigned char>(c)); });
    return bareDate ? text + " 00:00:00" : text;
}

} // namespace

// The name is rebuilt from the parsed parts, so different spellings of a type end up equal:
// "array< long >" and "ARRAY<BIGINT>" give the same name.
SparkType ParseDeclaredType(const std::string& declared)
{
    // Struct field names keep their case; the rest of a type name has none.
    std::string text = Trim(declared);
    for (const std::string mark : {kTextAffinityMark, kValueAffinityMark})
    {
        // The affinity marks serve SQLite and are no part of the Spark type, so they come off
        // before the name is looked up. The strict comparison keeps a text that is nothing but a
        // mark.
        if (text.size() > mark.size() && UpperText(text.substr(text.size() - mark.size())) == mark)
        {
            text = Trim(text.substr(0, text.size() - mark.size()));
        }
    }
    text = Collapse(text);
    const auto open = text.find_first_of("(<");
    SparkType type;
    type.id = BaseId(Upper(open == std::string::npos ? text : Trim(text.substr(0, open))));
    // The last character is taken as the closing bracket and dropped with the opening one:
    // "DECIMAL(10,2)" has its bracket at 7 and length 13, which leaves the 4 characters "10,2".
    const std::string inside = open == std::string::npos ? "" : text.substr(open + 1, text.size() - open - 2);
    if (type.id == Id::DECIMAL_TYPE)
    {
        const std::vector<int> numbers = Numbers(inside);
        // A bare DECIMAL is DECIMAL(10,0), and DECIMAL(5) is DECIMAL(5,0).
        type.precision = inside.empty() ? 10 : numbers[0];
        type.scale = numbers.size() > 1 ? numbers[1] : 0;
        type.name = "DECIMAL(" + std::to_string(type.precision) + "," + std::to_string(type.scale) + ")";
        return type;
    }
    if (type.id == Id::CHAR_TYPE || type.id == Id::VARCHAR_TYPE)
    {
        type.maxLength = inside.empty() ? 255 : Numbers(inside)[0];
        type.name = std::string(RowOf(type.id)->name) + "(" + std::to_string(type.maxLength) + ")";
        return type;
    }
    if (type.id == Id::ARRAY_TYPE || type.id == Id::MAP_TYPE || type.id == Id::STRUCT_TYPE)
    {
        ParseComponents(type, inside);
        type.name = std::string(RowOf(type.id)->name) + "<";
        for (std::size_t i = 0; i < type.components.size(); ++i)
        {
            const auto& component = type.components[i];
            // Only struct fields have a name to put before the type: "struct<Ab:int>" becomes
            // "STRUCT<Ab:INT>", the field's case kept.
            type.name +=
                (i ? "," : "") + (component.first.empty() ? "" : component.first + ":") + component.second.name;
        }
        type.name += ">";
        return type;
    }
    const TypeRow* row = RowOf(type.id);
    const std::string upper = Upper(text);
    // An interval keeps its declared fields, while other types take the row's name, so LONG shows
    // as BIGINT. An id without a row is named STRING.
    type.name = IsAnsiIntervalName(upper) ? upper : (row ? row->name : "STRING");
    return type;
}

// Without ANSI names, each interval type has one fixed lower-case name, whatever fields it was
// declared with.
std::string CatalogTypeName(const SparkType& type, bool ansiIntervalNames)
{
    if (!ansiIntervalNames && type.id == Id::INTERVAL_YEAR_MONTH_TYPE)
    {
        return "interval_year_month";
    }
    if (!ansiIntervalNames && type.id == Id::INTERVAL_DAY_TIME_TYPE)
    {
        return "interval_day_time";
    }
    return type.name;
}

// A declared type wins without a look at the cells. Otherwise all rows may be read, and NULL cells
// have no say.
SparkType ColumnType(const ResultTable& table, std::size_t column)
{
    const std::string& declared = table.columns[column].declaredType;
    if (!declared.empty())
    {
        return ParseDeclaredType(declared);
    }
    Cell::Kind kind = Cell::Kind::Null;
    bool fitsInt = true;
    for (const auto& row : table.rows)
    {
        const Cell& cell = row[column];
        if (cell.IsNull())
        {
            continue;
        }
        // Null in kind means that no value was seen yet. Any mix of kinds, even integers with
        // reals, makes the column STRING.
        if (kind != Cell::Kind::Null && kind != cell.kind)
        {
            return ParseDeclaredType("STRING");
        }
        kind = cell.kind;
        // Matters only when the kind is Integer. One value outside 32 bits, such as 3000000000,
        // makes the whole column BIGINT.
        fitsInt = fitsInt && cell.integer >= std::numeric_limits<std::int32_t>::min() &&
                  cell.integer <= std::numeric_limits<std::int32_t>::max();
    }
    switch (kind)
    {
    case Cell::Kind::Integer:
        return ParseDeclaredType(fitsInt ? "INT" : "BIGINT");
    case Cell::Kind::Real:
        return ParseDeclaredType("DOUBLE");
    case Cell::Kind::Blob:
        return ParseDeclaredType("BINARY");
    // Covers text, and also a column with no rows or nothing but NULLs.
    default:
        return ParseDeclaredType("STRING");
    }
}

hive::TTypeDesc TypeDescOf(const SparkType& type)
{
    hive::TTypeDesc desc;
    // The list starts empty, so the outermost type lands at index 0.
    AddEntries(type, desc.types);
    return desc;
}

ValueMember MemberOf(hive::TTypeId::type id)
{
    const TypeRow* row = RowOf(id);
    return row ? row->member : ValueMember::String;
}

TypeFacts FactsOf(const SparkType& type)
{
    const TypeRow* row = RowOf(type.id);
    // The values for an id without a row: the same JDBC number as the interval rows, and nothing
    // else known.
    TypeFacts facts{row ? row->jdbcType : 1111, false, 0, false, 0, false};
    if (row == nullptr)
    {
        return facts;
    }
    int size = row->columnSize;
    int digits = row->decimalDigits;
    if (type.id == Id::DECIMAL_TYPE)
    {
        size = type.precision;
        digits = type.scale;
    }
    else if (type.id == Id::CHAR_TYPE || type.id == Id::VARCHAR_TYPE)
    {
        size = type.maxLength;
    }
    // When a flag is false, the number beside it is still a negative marker, so readers must test
    // the flag first.
    facts.hasColumnSize = size >= 0;
    facts.columnSize = size;
    facts.hasDecimalDigits = digits >= 0;
    facts.decimalDigits = digits;
    // The range test relies on Thrift numbering the types from TINYINT to DOUBLE without a gap for
    // others; DECIMAL lies outside that range and is named separately.
    facts.numeric = (type.id >= Id::TINYINT_TYPE && type.id <= Id::DOUBLE_TYPE) || type.id == Id::DECIMAL_TYPE;
    return facts;
}

std::vector<SparkType> ServedTypes()
{
    std::vector<SparkType> types;
    for (const TypeRow& row : kTypes)
    {
        // Parsing the bare name fills in the defaults, so the list holds DECIMAL(10,0) and
        // VARCHAR(255).
        types.push_back(ParseDeclaredType(row.name));
    }
    return types;
}

// The declared type shapes the text, because SQLite may keep a value in another form, such as a
// DECIMAL as an integer or a BOOLEAN as 0 or 1.
std::string CellText(const Cell& cell, const SparkType& type)
{
    switch (cell.kind)
    {
    case Cell::Kind::Integer:
        if (type.id == Id::DECIMAL_TYPE && type.scale > 0)
        {
            // An integer has no fraction, so the scale's zeros are added: 7 of scale 2 shows as
            // "7.00".
            return std::to_string(cell.integer) + "." + std::string(static_cast<std::size_t>(type.scale), '0');
        }
        if (type.id == Id::BOOLEAN_TYPE)
        {
            return cell.integer != 0 ? "true" : "false";
        }
        return std::to_string(cell.integer);
    case Cell::Kind::Real:
    {
        char buffer[64];
        if (type.id == Id::DECIMAL_TYPE)
        {
            std::snprintf(buffer, sizeof buffer, "%.*f", type.scale, cell.real);
            return buffer;
        }
        // Gives the shortest text that reads back as the same double, so 0.1 shows as "0.1". It
        // writes no terminating zero, hence the string is built up to result.ptr.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, cell.real);
        return std::string(buffer, result.ptr);
    }
    case Cell::Kind::Text:
        if (type.id == Id::TIMESTAMP_TYPE)
        {
            return AsTimestampText(cell.bytes);
        }
        return type.id == Id::DECIMAL_TYPE ? WithScale(cell.bytes, type.scale) : cell.bytes;
    case Cell::Kind::Blob:
        return cell.bytes;
    default:
        // NULL gives the same text as an empty string; a caller that must tell them apart has to
        // ask IsNull.
        return "";
    }
}

bool CellBool(const Cell& cell)
{
    if (cell.kind == Cell::Kind::Text)
    {
        const std::string upper = Upper(cell.bytes);
        // Words are compared without regard to case, and any other text counts by its leading
        // number: "0.5" is true, while "0", "false" and an empty text are false.
        return upper == "TRUE" || upper == "T" || upper == "YES" || std::atof(cell.bytes.c_str()) != 0;
    }
    return CellDouble(cell) != 0;
}

std::int64_t CellInteger(const Cell& cell)
{
    switch (cell.kind)
    {
    case Cell::Kind::Integer:
        return cell.integer;
    case Cell::Kind::Real:
        // Saturates: a double beyond the range has no integer value.
        if (!(cell.real > -9.2e18 && cell.real < 9.2e18))
        {
            // The negated range test also catches NaN, which compares false with everything and
            // ends at the minimum. The bounds lie just inside the 64-bit range, so the cast below
            // is defined for whatever passes.
            return cell.real > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
        }
        return static_cast<std::int64_t>(cell.real);
    case Cell::Kind::Text:
        // Reads the leading integer only: "12.7" gives 12, text without a number gives 0, and a
        // value out of range saturates.
        return std::strtoll(cell.bytes.c_str(), nullptr, 10);
    default:
        return 0;
    }
}

double CellDouble(const Cell& cell)
{
    switch (cell.kind)
    {
    case Cell::Kind::Integer:
        // Integers beyond 2^53 may be rounded to the nearest double.
        return static_cast<double>(cell.integer);
    case Cell::Kind::Real:
        return cell.real;
    case Cell::Kind::Text:
        return std::strtod(cell.bytes.c_str(), nullptr);
    default:
        return 0;
    }
}

} // namespace FerrowTestServer
