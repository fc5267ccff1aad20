/*
 * Gives SQLite functions that build, measure, take apart and reverse arrays and maps, which travel
 * between them as plain text such as [1,2] or {"a":1}. The constructors write their values through
 * ElementText, and AnswerCollection marks the finished text with a subtype, so that an enclosing
 * constructor nests it instead of quoting it. The reading functions cut such text up again with
 * ElementsOf and, for a subscript, turn one piece back into an SQLite value with AnswerElement.
 * Writing and reading therefore have to agree on quotes, brackets, commas and colons. The
 * session's zone reaches them as SQLite user data.
 */
#include "SparkCollections.h"

#include "SparkTime.h"
#include "SparkTypes.h"
#include "TextUtilities.h"

#include <sqlite3.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <cmath>
#include <set>
#include <vector>

namespace FerrowTestServer {

// SparkColumnName knows these functions by the same constants in upper case and scans a name only
// if SPARK_ occurs in it, so a new name has to keep that prefix to be turned back into Spark's
// form.
const char* const kTypedArray = "spark_array";
const char* const kTypedMap = "spark_map";
const char* const kTypeOf = "spark_typeof";
const char* const kElementAt = "spark_element_at";
const char* const kReverseArray = "spark_reverse_array";

namespace {

using Id = hive::TTypeId;

// Marks a value that is an array's or a map's text, which an enclosing one
// writes as it is rather than as a quoted string.
constexpr unsigned kCollectionSubtype = 'C';

std::string LowerText(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Calls itself for the component types, so ARRAY<MAP<STRING,INT>> comes out as
// array<map<string,int>>. An array without exactly one component, or a map without exactly two,
// gives the bare word.
std::string NameOf(const SparkType& type)
{
    switch (type.id)
    {
    case Id::CHAR_TYPE:
    case Id::VARCHAR_TYPE:
        return "string";
    case Id::ARRAY_TYPE:
        return type.components.size() == 1 ? "array<" + NameOf(type.components[0].second) + ">" : "array";
    case Id::MAP_TYPE:
        return type.components.size() == 2
                   ? "map<" + NameOf(type.components[0].second) + "," + NameOf(type.components[1].second) + ">"
                   : "map";
    case Id::STRUCT_TYPE:
    {
        std::string name = "struct<";
        for (std::size_t i = 0; i < type.components.size(); ++i)
        {
            name += (i ? "," : "") + type.components[i].first + ":" + NameOf(type.components[i].second);
        }
        return name + ">";
    }
    default:
        return LowerText(type.name);
    }
}

std::string TextOf(sqlite3_value* value)
{
    // The text is fetched before its size, since fetching may convert the value and
    // sqlite3_value_bytes then counts the converted form. The explicit length keeps zero bytes
    // inside the text, and NULL becomes an empty string.
    const unsigned char* text = sqlite3_value_text(value);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_value_bytes(value)))
                : std::string();
}

// A double as Spark writes one inside an array or a map (Java's form):
// 1.0, 0.001, 1.0E7, 1.5E-4, NaN, Infinity.
std::string JavaDoubleText(double value)
{
    if (std::isnan(value))
    {
        return "NaN";
    }
    if (std::isinf(value))
    {
        return value < 0 ? "-Infinity" : "Infinity";
    }
    char buffer[64];
    const double magnitude = std::fabs(value);
    // From 0.001 up to but not including 10000000 Java writes plain digits, and zero belongs here
    // too although it is below the range. 100.0 is spelled 100 by to_chars and gets its .0 here.
    if (magnitude == 0 || (magnitude >= 1e-3 && magnitude < 1e7))
    {
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
        std::string text(buffer, end);
        return text.find('.') == std::string::npos ? text + ".0" : text;
    }
    // to_chars writes 1e7 as 1e+07: the mantissa 1 becomes 1.0, stoi reads +07 as 7, and the
    // result is 1.0E7. In the same way 0.00015 goes from 1.5e-04 to 1.5E-4.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    const std::string text(buffer, end);
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    mantissa += mantissa.find('.') == std::string::npos ? ".0" : "";
    const int exponent = std::stoi(text.substr(e + 1));
    return mantissa + "E" + std::to_string(exponent);
}

Cell CellOf(sqlite3_value* value)
{
    switch (sqlite3_value_type(value))
    {
    case SQLITE_INTEGER:
        return Cell::Integer(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return Cell::Real(sqlite3_value_double(value));
    case SQLITE_TEXT:
        return Cell::Text(TextOf(value));
    case SQLITE_BLOB:
        return Cell::Blob(std::string(static_cast<const char*>(sqlite3_value_blob(value)),
                                      static_cast<std::size_t>(sqlite3_value_bytes(value))));
    default:
        return Cell::Null();
    }
}

// The type an element's value tells when the statement did not.
SparkType TypeOfValue(sqlite3_value* value)
{
    switch (sqlite3_value_type(value))
    {
    case SQLITE_INTEGER:
    {
        const sqlite3_int64 integer = sqlite3_value_int64(value);
        // Spark types an integer literal INT while it fits 32 bits, so 2147483647 is INT and
        // 2147483648 BIGINT.
        return ParseDeclaredType(integer >= INT_MIN && integer <= INT_MAX ? "INT" : "BIGINT");
    }
    case SQLITE_FLOAT:
        return ParseDeclaredType("DOUBLE");
    case SQLITE_BLOB:
        return ParseDeclaredType("BINARY");
    case SQLITE_NULL:
        return ParseDeclaredType("VOID");
    default:
        return ParseDeclaredType("STRING");
    }
}

// One element as Spark writes it inside an array or a map: text and
// binary quoted, NULL as null, a nested array or map as it is.
std::string ElementText(sqlite3_value* value, const SparkType& type, const SessionTimeZone* zone)
{
    // NULL is settled before the type is looked at, so a missing text is the bare word null while
    // the text 'null' becomes "null" in quotes; AnswerElement tells them apart by those quotes.
    if (sqlite3_value_type(value) == SQLITE_NULL)
    {
        return "null";
    }
    // The subtype outweighs the given type: array(array(1,2)) has an inner value that SQLite sees
    // as text, and without this test it would come out quoted as ["[1,2]"] instead of [[1,2]].
    if (sqlite3_value_subtype(value) == kCollectionSubtype)
    {
        return TextOf(value);
    }
    const Cell cell = CellOf(value);
    switch (type.id)
    {
    case Id::STRING_TYPE:
    case Id::CHAR_TYPE:
    case Id::VARCHAR_TYPE:
    case Id::BINARY_TYPE:
        return "\"" + (cell.kind == Cell::Kind::Real ? JavaDoubleText(cell.real) : CellText(cell, type)) + "\"";
    case Id::DOUBLE_TYPE:
    case Id::FLOAT_TYPE:
        // NaN sits in a DOUBLE cell as text, because SQLite has no such number, so text passes
        // unchanged and only numbers are put into Java's form.
        return cell.kind == Cell::Kind::Text ? cell.bytes : JavaDoubleText(CellDouble(cell));
    case Id::TIMESTAMP_TYPE:
        return cell.kind == Cell::Kind::Text ? ShownText(cell.bytes, zone) : CellText(cell, type);
    default:
        return CellText(cell, type);
    }
}

const SessionTimeZone* ZoneOf(sqlite3_context* context)
{
    return static_cast<const SessionTimeZone*>(sqlite3_user_data(context));
}

void AnswerCollection(sqlite3_context* context, const std::string& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, as callers pass strings that die when they
    // return. The subtype is set after the text because a new result value drops an earlier
    // subtype.
    sqlite3_result_text(context, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    sqlite3_result_subtype(context, kCollectionSubtype);
}

// Elements from `first` on, each of the type given or its value's own.
void Array(sqlite3_context* context, int count, sqlite3_value** values, std::size_t first,
           const SparkType* elementType)
{
    std::string text = "[";
    for (int i = static_cast<int>(first); i < count; ++i)
    {
        text += (i > static_cast<int>(first) ? "," : "") +
                ElementText(values[i], elementType ? *elementType : TypeOfValue(values[i]), ZoneOf(context));
    }
    AnswerCollection(context, text + "]");
}

void PlainArray(sqlite3_context* context, int count, sqlite3_value** values)
{
    Array(context, count, values, 0, nullptr);
}

void TypedArray(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (count < 1)
    {
        return sqlite3_result_error(context, "spark_array takes the element type first", -1);
    }
    const SparkType element = ParseDeclaredType(TextOf(values[0]));
    Array(context, count, values, 1, &element);
}

// Spark refuses a NULL key and, by default, a key given twice; it writes
// the entries in the order of their texts.
void Map(sqlite3_context* context, int count, sqlite3_value** values, std::size_t first, const SparkType* keyType,
         const SparkType* valueType)
{
    std::vector<std::string> entries;
    // Keys are told apart by their written text, quotes included, so the integer 1 and the text
    // '1' are two keys in the plain form.
    std::set<std::string> keys;
    for (int i = static_cast<int>(first); i + 1 < count; i += 2)
    {
        if (sqlite3_value_type(values[i]) == SQLITE_NULL)
        {
            return sqlite3_result_error(context, "[NULL_MAP_KEY] Cannot use null as map key.", -1);
        }
        const std::string key = ElementText(values[i], keyType ? *keyType : TypeOfValue(values[i]), ZoneOf(context));
        if (!keys.insert(key).second)
        {
            const std::string message =
                "[DUPLICATED_MAP_KEY] Duplicate map key " + TextOf(values[i]) +
                " was found, please check the input data. If you want to remove the duplicated keys, you can set "
                "\"spark.sql.mapKeyDedupPolicy\" to \"LAST_WIN\" so that the key inserted at last takes precedence.";
            return sqlite3_result_error(context, message.c_str(), -1);
        }
        entries.push_back(key + ":" +
                          ElementText(values[i + 1], valueType ? *valueType : TypeOfValue(values[i + 1]),
                                      ZoneOf(context)));
    }
    // Sorting compares characters, not numbers, so keys 2 and 10 come out with 10 first. It makes
    // maps with the same entries equal as text whatever order they were given in.
    std::sort(entries.begin(), entries.end());
    std::string text = "{";
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        text += (i ? "," : "") + entries[i];
    }
    AnswerCollection(context, text + "}");
}

void PlainMap(sqlite3_context* context, int count, sqlite3_value** values)
{
    Map(context, count, values, 0, nullptr, nullptr);
}

void TypedMap(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (count < 2)
    {
        return sqlite3_result_error(context, "spark_map takes the key and value types first", -1);
    }
    const SparkType key = ParseDeclaredType(TextOf(values[0]));
    const SparkType value = ParseDeclaredType(TextOf(values[1]));
    Map(context, count, values, 2, &key, &value);
}

void TypeOf(sqlite3_context* context, int count, sqlite3_value** values)
{
    // A name given as the second argument wins without a look at the value, which can't tell every
    // type: a DATE held as text would otherwise be answered as string.
    const std::string name = count > 1 ? TextOf(values[1]) : NameOf(TypeOfValue(values[0]));
    sqlite3_result_text(context, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
}

// The elements of an array's text, or the entries of a map's, each as it
// is written ("1", "\"a\"", "null", a nested collection, "k":v); nothing
// for text that is neither. Texts inside are not escaped, as Spark writes
// them, so a quote toggles.
std::optional<std::vector<std::string>> ElementsOf(const std::string& text)
{
    if (text.size() < 2 ||
        !((text.front() == '[' && text.back() == ']') || (text.front() == '{' && text.back() == '}')))
    {
        return std::nullopt;
    }
    std::vector<std::string> elements;
    // Without this, [] would reach the last push_back and count as one empty element, so size
    // would answer 1 instead of 0.
    if (text.size() == 2)
    {
        return elements;
    }
    int depth = 0;
    bool quoted = false;
    std::size_t start = 1;
    // Cuts at commas outside quotes and at depth 0. For ["a,b",[1,2]] the first comma is quoted,
    // the second cuts, the third lies at depth 1, and the pieces are "a,b" and [1,2]. The bound
    // stops short of the closing bracket, which would take the depth to -1.
    for (std::size_t at = 1; at + 1 < text.size(); ++at)
    {
        const char c = text[at];
        quoted = c == '"' ? !quoted : quoted;
        if (quoted)
        {
            continue;
        }
        depth += (c == '[' || c == '{') ? 1 : (c == ']' || c == '}') ? -1 : 0;
        if (c == ',' && depth == 0)
        {
            elements.push_back(text.substr(start, at - start));
            start = at + 1;
        }
    }
    elements.push_back(text.substr(start, text.size() - 1 - start));
    return elements;
}

// Where a map entry's key ends (its colon), outside quotes and nesting.
std::size_t KeyEnd(const std::string& entry)
{
    int depth = 0;
    bool quoted = false;
    // The first colon may belong to the key: in "a:b":1 the one inside quotes is passed over and
    // the answer is 5, the index of the second.
    for (std::size_t at = 0; at < entry.size(); ++at)
    {
        const char c = entry[at];
        quoted = c == '"' ? !quoted : quoted;
        depth += quoted ? 0 : (c == '[' || c == '{') ? 1 : (c == ']' || c == '}') ? -1 : 0;
        if (!quoted && depth == 0 && c == ':')
        {
            return at;
        }
    }
    return std::string::npos;
}

// One element's text as the value SQLite computes with: NULL, text without
// its quotes, an integer, a double, a nested collection as such.
void AnswerElement(sqlite3_context* context, const std::string& element)
{
    if (element == "null")
    {
        return sqlite3_result_null(context);
    }
    // Quotes decide before any number is tried, so "12" comes back as the text 12 and "null" as a
    // text rather than NULL.
    if (element.size() >= 2 && element.front() == '"' && element.back() == '"')
    {
        return sqlite3_result_text(context, element.c_str() + 1, static_cast<int>(element.size() - 2),
                                   SQLITE_TRANSIENT);
    }
    if (!element.empty() && (element.front() == '[' || element.front() == '{'))
    {
        return AnswerCollection(context, element);
    }
    if (element == "true" || element == "false")
    {
        return sqlite3_result_int(context, element == "true" ? 1 : 0);
    }
    std::int64_t integer = 0;
    const auto read = std::from_chars(element.data(), element.data() + element.size(), integer);
    // The integer must use up the whole element: 1.5 stops at the point and goes on to strtod, and
    // 9223372036854775808 is out of range and becomes a double.
    if (read.ec == std::errc() && read.ptr == element.data() + element.size())
    {
        return sqlite3_result_int64(context, integer);
    }
    char* end = nullptr;
    const double real = std::strtod(element.c_str(), &end);
    // strtod also takes 1.0E7 and Infinity. An element it can't read to the end, such as the date
    // 2024-01-05, goes out as text below.
    if (!element.empty() && end == element.c_str() + element.size())
    {
        return sqlite3_result_double(context, real);
    }
    sqlite3_result_text(context, element.c_str(), static_cast<int>(element.size()), SQLITE_TRANSIENT);
}

// a[i] and m[key], called as spark_element_at(a, i): an array's element at
// the index counted from 0, a map's value of the key; NULL where there is
// none, as Spark gives with ANSI mode off.
void ElementAt(sqlite3_context* context, int, sqlite3_value** values)
{
    const std::string text = TextOf(values[0]);
    const std::optional<std::vector<std::string>> elements =
        sqlite3_value_type(values[0]) == SQLITE_NULL || sqlite3_value_type(values[1]) == SQLITE_NULL ? std::nullopt
                                                                                                     : ElementsOf(text);
    // A NULL collection, a NULL subscript and text that is no collection all end here. Past this
    // point the text has at least its two brackets, so front() can be read.
    if (!elements)
    {
        return sqlite3_result_null(context);
    }
    if (text.front() == '[')
    {
        const sqlite3_int64 index = sqlite3_value_int64(values[1]);
        if (index < 0 || static_cast<std::size_t>(index) >= elements->size())
        {
            return sqlite3_result_null(context);
        }
        return AnswerElement(context, (*elements)[static_cast<std::size_t>(index)]);
    }
    // The key is written the way Map writes one and compared as text: m['a'] looks for "a" with
    // its quotes, which finds the entry "a":1 and answers 1. The key's type comes from its value,
    // as the map's text does not name one.
    const std::string key = ElementText(values[1], TypeOfValue(values[1]), ZoneOf(context));
    for (const std::string& entry : *elements)
    {
        const std::size_t colon = KeyEnd(entry);
        if (colon != std::string::npos && entry.compare(0, colon, key) == 0 && colon == key.size())
        {
            return AnswerElement(context, entry.substr(colon + 1));
        }
    }
    sqlite3_result_null(context);
}

// size(a) and size(m): the elements or entries, an INT; -1 for NULL, as
// Spark answers with ANSI mode off.
void Size(sqlite3_context* context, int, sqlite3_value** values)
{
    const std::optional<std::vector<std::string>> elements =
        sqlite3_value_type(values[0]) == SQLITE_NULL ? std::nullopt : ElementsOf(TextOf(values[0]));
    if (sqlite3_value_type(values[0]) != SQLITE_NULL && !elements)
    {
        return sqlite3_result_error(context, "[DATATYPE_MISMATCH.UNEXPECTED_INPUT_TYPE] size takes an array or a map",
                                    -1);
    }
    sqlite3_result_int64(context, elements ? static_cast<sqlite3_int64>(elements->size()) : -1);
}

void AnswerStrings(sqlite3_context* context, const std::vector<std::string>& parts)
{
    std::string text = "[";
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        text += (i ? ",\"" : "\"") + parts[i] + "\"";
    }
    AnswerCollection(context, text + "]");
}

icu::UnicodeString UnicodeOf(const std::string& text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string Utf8Of(const icu::UnicodeString& text)
{
    std::string out;
    return text.toUTF8String(out);
}

// split(s, regex[, limit]): an ARRAY<STRING> of the parts between the
// pattern's matches, as Java's String.split with that limit (all parts,
// trailing empty ones too, for a limit below 1); an empty pattern parts
// every character.
void Split(sqlite3_context* context, int count, sqlite3_value** values)
{
    for (int i = 0; i < count; ++i)
    {
        if (sqlite3_value_type(values[i]) == SQLITE_NULL)
        {
            return sqlite3_result_null(context);
        }
    }
    const icu::UnicodeString text = UnicodeOf(TextOf(values[0]));
    const std::string pattern = TextOf(values[1]);
    const sqlite3_int64 limit = count == 3 ? sqlite3_value_int64(values[2]) : -1;
    std::vector<std::string> parts;
    if (pattern.empty() && text.length() > 0)
    {
        const sqlite3_int64 characters = text.countChar32();
        // Splitting abc with limit 2 keeps 2 parts: the loop takes a, and the line after it puts
        // the rest, bc, into the last. Limit 0 or 5 gives the 3 parts a, b and c.
        const sqlite3_int64 kept = limit <= 0 || limit > characters ? characters : limit;
        int32_t at = 0;
        for (sqlite3_int64 k = 0; k + 1 < kept; ++k)
        {
            const int32_t next = text.moveIndex32(at, 1);
            parts.push_back(Utf8Of(text.tempSubStringBetween(at, next)));
            at = next;
        }
        parts.push_back(Utf8Of(text.tempSubStringBetween(at)));
        return AnswerStrings(context, parts);
    }
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to `text` without copying it, so `text` has to outlive it. The pattern is
    // compiled here, and a malformed one shows in `status` before any match is tried.
    icu::RegexMatcher matcher(UnicodeOf(pattern), text, 0, status);
    if (U_FAILURE(status))
    {
        const std::string refusal = "[INVALID_PARAMETER_VALUE.PATTERN] The value of parameter(s) `regexp` in "
                                    "`split` is invalid: '" +
                                    pattern + "'.";
        return sqlite3_result_error(context, refusal.c_str(), static_cast<int>(refusal.size()));
    }
    int32_t index = 0;
    // One part is kept back for the rest of the text: a,b,c split at commas with limit 2 stops
    // after a and leaves b,c whole, and limit 1 looks for no match at all.
    while ((limit <= 0 || static_cast<sqlite3_int64>(parts.size()) < limit - 1) && matcher.find(status) &&
           U_SUCCESS(status))
    {
        const int32_t start = matcher.start(status);
        const int32_t end = matcher.end(status);
        // A match of nothing at the very start parts nothing off.
        if (start == 0 && end == 0)
        {
            continue;
        }
        parts.push_back(Utf8Of(text.tempSubStringBetween(index, start)));
        index = end;
    }
    // Runs even when nothing is left, so a,b, split at commas gives ["a","b",""], and a text
    // without a match is its own single part.
    parts.push_back(Utf8Of(text.tempSubStringBetween(index)));
    AnswerStrings(context, parts);
}

// reverse(x): an array's elements in reverse order, a text's characters;
// spark_reverse_array(x) for an array the statement's types tell.
template <bool kArray>
void Reverse(sqlite3_context* context, int, sqlite3_value** values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL)
    {
        return sqlite3_result_null(context);
    }
    const std::string text = TextOf(values[0]);
    // The subtype marks arrays made in the same statement but is not stored with a column's text,
    // which is why kArray vouches for the type. Without either, the text [1,2] is reversed as
    // characters into ]2,1[.
    const std::optional<std::vector<std::string>> elements =
        (sqlite3_value_subtype(values[0]) == kCollectionSubtype || kArray) && !text.empty() && text.front() == '['
            ? ElementsOf(text)
            : std::nullopt;
    if (elements)
    {
        std::string reversed = "[";
        for (auto at = elements->rbegin(); at != elements->rend(); ++at)
        {
            reversed += (at == elements->rbegin() ? "" : ",") + *at;
        }
        return AnswerCollection(context, reversed + "]");
    }
    icu::UnicodeString unicode = UnicodeOf(text);
    unicode.reverse();
    const std::string reversed = Utf8Of(unicode);
    sqlite3_result_text(context, reversed.c_str(), static_cast<int>(reversed.size()), SQLITE_TRANSIENT);
}

} // namespace

std::string SparkTypeName(const std::string& declared)
{
    const SparkType type = ParseDeclaredType(declared);
    // The parsed id does not tell a wall-clock timestamp apart, so NTZ has to be looked for in the
    // declared text; NameOf alone would lose the difference.
    const bool wallClock = type.id == Id::TIMESTAMP_TYPE && UpperText(declared).find("NTZ") != std::string::npos;
    return wallClock ? "timestamp_ntz" : NameOf(type);
}

void RegisterSparkCollections(sqlite3* db, const SessionTimeZone* zone)
{
    // SQLite's user data is a plain void pointer, hence the cast; ZoneOf restores the const.
    // SQLite keeps the pointer, not a copy, so the zone has to live as long as these functions can
    // be called on `db`.
    auto* const zoneData = const_cast<SessionTimeZone*>(zone);
    // SQLITE_SUBTYPE tells SQLite that a function reads its arguments' subtypes, which ElementText
    // and Reverse depend on.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_SUBTYPE;
    sqlite3_create_function(db, "array", -1, flags, zoneData, PlainArray, nullptr, nullptr);
    sqlite3_create_function(db, kTypedArray, -1, flags, zoneData, TypedArray, nullptr, nullptr);
    sqlite3_create_function(db, "map", -1, flags, zoneData, PlainMap, nullptr, nullptr);
    sqlite3_create_function(db, kTypedMap, -1, flags, zoneData, TypedMap, nullptr, nullptr);
    sqlite3_create_function(db, kElementAt, 2, flags, zoneData, ElementAt, nullptr, nullptr);
    sqlite3_create_function(db, "size", 1, flags, zoneData, Size, nullptr, nullptr);
    sqlite3_create_function(db, "cardinality", 1, flags, zoneData, Size, nullptr, nullptr);
    sqlite3_create_function(db, "split", 2, flags, zoneData, Split, nullptr, nullptr);
    sqlite3_create_function(db, "split", 3, flags, zoneData, Split, nullptr, nullptr);
    sqlite3_create_function(db, "reverse", 1, flags, zoneData, Reverse<false>, nullptr, nullptr);
    sqlite3_create_function(db, kReverseArray, 1, flags, zoneData, Reverse<true>, nullptr, nullptr);
    sqlite3_create_function(db, kTypeOf, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, TypeOf, nullptr, nullptr);
    sqlite3_create_function(db, kTypeOf, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, TypeOf, nullptr, nullptr);
}

} // namespace FerrowTestServer
