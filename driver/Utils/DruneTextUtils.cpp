// The SQL keyword list, catalog-function patterns, catalog names, column
// remarks, identifier quoting and small text helpers.
#include "driver/Utils/DruneUtils.h"

#include "DruneKeywords.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"

#include "DSI/DSIPatternUtilities.h"
#include "Support/NameCase.h"
#include "Support/NarrowStringUtilities.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

namespace Tavro {
namespace Drune {

using Support::AutoPtr;
using Support::tavro_wstring;

namespace {

const char HEX_TABLE[] = "0123456789abcdef";

template <size_t N>
void RemoveWords(std::set<std::string>& io_words, const char* const (&in_remove)[N])
{
    for (const char* word : in_remove)
    {
        io_words.erase(word);
    }
}

std::string ConvertToKeywordsString(const std::set<std::string>& in_words)
{
    // The set's order is byte-wise already.
    std::string joined;
    for (const std::string& word : in_words)
    {
        if (!joined.empty())
        {
            joined += ',';
        }
        joined += word;
    }
    return joined;
}

// The entry of the name, created empty when missing or null.
template <typename Inner>
Inner& Level(std::map<tavro_wstring, AutoPtr<Inner>>& io_map, const tavro_wstring& in_name)
{
    AutoPtr<Inner>& entry = io_map[in_name];
    if (entry.IsNull())
    {
        entry.Attach(new Inner());
    }
    return *entry.Get();
}

// The entry of the name, or null.
template <typename Inner>
Inner* Find(std::map<tavro_wstring, AutoPtr<Inner>>& in_map, const tavro_wstring& in_name)
{
    const auto found = in_map.find(in_name);
    return (in_map.end() == found) ? nullptr : found->second.Get();
}

// Each byte's output and its length: every byte itself, once.
struct EscapeTable
{
    char m_output[256][2];
    unsigned char m_length[256];
};

constexpr EscapeTable MakePlainEscapeTable()
{
    EscapeTable table{};
    for (int byte = 0; byte < 256; ++byte)
    {
        table.m_output[byte][0] = static_cast<char>(byte);
        table.m_length[byte] = 1;
    }
    return table;
}

constexpr EscapeTable PLAIN_ESCAPE_TABLE = MakePlainEscapeTable();

bool IsUtf8Continuation(char in_byte)
{
    return 0x80 == (static_cast<unsigned char>(in_byte) & 0xC0);
}

} // namespace

namespace {

std::string BuildKeywordsString(uint16_t in_major, uint16_t in_minor)
{
    std::set<std::string> words(std::begin(ALL_KEY_WORDS), std::end(ALL_KEY_WORDS));
    // A word introduced in Hive X is listed only from back-end version X on.
    if (in_major < 3)
    {
        RemoveWords(words, HIVE_3_0_0_KEY_WORDS);
        if ((in_major < 2) || (in_minor <= 1))
        {
            RemoveWords(words, HIVE_2_2_0_KEY_WORDS);
        }
        if ((in_major < 2) || (0 == in_minor))
        {
            RemoveWords(words, HIVE_2_1_0_KEY_WORDS);
        }
        if (in_major < 2)
        {
            RemoveWords(words, HIVE_2_0_0_KEY_WORDS);
        }
    }
    RemoveWords(words, DATATYPE_RESERVED_WORDS);
    RemoveWords(words, ODBC_RESERVED_WORDS);
    return ConvertToKeywordsString(words);
}

// The versions that list the same words: 3 and later, before 2, 2.0, 2.1,
// and 2.2 and later.
size_t KeywordsClass(uint16_t in_major, uint16_t in_minor)
{
    if (in_major >= 3)
    {
        return 0;
    }
    if (in_major < 2)
    {
        return 1;
    }
    return (in_minor < 2) ? 2 + in_minor : 4;
}

} // namespace

void DruneUtils::GetKeywordsString(const DruneSettings& in_settings, std::string& out_keywords)
{
    // Built once per process for each class of version: every connect asks.
    static const std::array<std::string, 5> s_lists = {BuildKeywordsString(3, 0), BuildKeywordsString(1, 0),
                                                       BuildKeywordsString(2, 0), BuildKeywordsString(2, 1),
                                                       BuildKeywordsString(2, 2)};
    out_keywords = s_lists[KeywordsClass(in_settings.m_hiveMajorVersion, in_settings.m_hiveMinorVersion)];
}

void DruneUtils::RemoveODBCReservedWords(std::string& io_list)
{
    const tavro_wstring list(io_list);
    const tavro_wstring delimiter(",");
    std::set<std::string> words;
    int32_t position = 0;
    while (-1 != position)
    {
        tavro_wstring token = list.Tokenize(position, delimiter);
        // An empty entry (",,", or blanks only) names no word; the entries
        // after it still count.
        if (!token.IsNull() && !token.Trim().IsEmpty())
        {
            words.insert(token.GetAsUTF8());
        }
    }
    RemoveWords(words, ODBC_RESERVED_WORDS);
    io_list = ConvertToKeywordsString(words);
}

tavro_wstring DruneUtils::EscapeCatalogFunctionFilter(const tavro_wstring& in_filter, const tavro_wstring& in_escape)
{
    tavro_wstring escaped(in_filter);
    if (escaped.IsNull())
    {
        return escaped;
    }
    const tavro_wstring escape = in_escape.IsNull() ? tavro_wstring(DRUNE_SEARCH_PATTERN_ESCAPE) : in_escape;
    escaped.Replace(escape, escape + escape);
    escaped.Replace(tavro_wstring("_"), escape + tavro_wstring("_"));
    escaped.Replace(tavro_wstring("%"), escape + tavro_wstring("%"));
    return escaped;
}

tavro_wstring DruneUtils::GenerateCatalogFunctionFilter(const tavro_wstring& in_pattern, const tavro_wstring& in_escape,
                                                        bool in_treatAsIdentifier)
{
    if (in_pattern.IsNull())
    {
        return in_pattern;
    }
    if (in_treatAsIdentifier)
    {
        return EscapeCatalogFunctionFilter(in_pattern, tavro_wstring());
    }
    const tavro_wstring backslash(DRUNE_SEARCH_PATTERN_ESCAPE);
    if (in_escape.IsNull() || in_escape.IsEqual(backslash, true))
    {
        return in_pattern;
    }
    tavro_wstring pattern(in_pattern);
    pattern.Replace(backslash, backslash + backslash);
    pattern.Replace(in_escape + in_escape, in_escape);
    pattern.Replace(in_escape + tavro_wstring("%"), backslash + tavro_wstring("%"));
    pattern.Replace(in_escape + tavro_wstring("_"), backslash + tavro_wstring("_"));
    return pattern;
}

bool DruneUtils::IsLikeIgnoringCase(const std::string& in_name, const std::string& in_pattern, const char* in_escape)
{
    const auto folded = [](const std::string& in_text) {
        tavro_wstring text = FromUTF8(in_text);
        return Support::NameToLower(text).GetAsUTF8();
    };
    // The escape folds with the pattern, so that an escape letter still
    // quotes what follows it.
    const std::string escape = (nullptr == in_escape) ? std::string() : folded(in_escape);
    return DSI::DSIPatternUtilities::LikeCompare(folded(in_name).c_str(), folded(in_pattern).c_str(),
                                                 (nullptr == in_escape) ? nullptr : escape.c_str());
}

bool DruneUtils::IsSyntheticCatalog(const tavro_wstring& in_catalog)
{
    // Made once: every table a statement names is checked.
    static const tavro_wstring synthetic(DRUNE_CATALOG);
    return !in_catalog.IsNull() && in_catalog.IsEqual(synthetic, false);
}

void DruneUtils::RectifyCatalogName(const tavro_wstring& in_catalog, const std::string& in_fallbackCatalog,
                                    std::string& out_catalog, DruneSettings& in_settings, Support::ILogger&)
{
    if (in_settings.m_isServerSupportsCatalogs)
    {
        out_catalog =
            (in_catalog.IsNull() || IsSyntheticCatalog(in_catalog)) ? in_fallbackCatalog : in_catalog.GetAsUTF8();
    }
    else
    {
        out_catalog = IsSyntheticCatalog(in_catalog) ? in_catalog.GetAsUTF8() : std::string(DRUNE_CATALOG);
    }
}

bool DruneUtils::IsSystemEnvironmentTable(const std::string& in_catalog, const std::string& in_schema,
                                          const std::string& in_table)
{
    return Support::IsEqualCI(in_catalog, DRUNE_CATALOG) && Support::IsEqualCI(in_schema, SYS_ENV_SCHEMA) &&
           Support::IsEqualCI(in_table, SYS_ENV_TABLE);
}

void DruneUtils::AddColumnRemark(const tavro_wstring& in_catalog, const tavro_wstring& in_schema,
                                 const tavro_wstring& in_table, const tavro_wstring& in_column,
                                 const tavro_wstring& in_remark, DruneColumnRemarkMap* io_map)
{
    if (nullptr == io_map)
    {
        return;
    }
    DruneColumnRemarks& columns = Level(Level(Level(*io_map, in_catalog), in_schema), in_table);
    Level(columns, in_column) = in_remark;
}

void DruneUtils::AddColumnRemark(const std::string& in_catalog, const std::string& in_schema,
                                 const std::string& in_table, const std::string& in_column,
                                 const std::string& in_remark, DruneColumnRemarkMap* io_map)
{
    AddColumnRemark(FromUTF8(in_catalog), FromUTF8(in_schema), FromUTF8(in_table), FromUTF8(in_column),
                    FromUTF8(in_remark), io_map);
}

DruneColumnRemarks* DruneUtils::TableColumnRemarks(const std::string& in_catalog, const std::string& in_schema,
                                                   const std::string& in_table, DruneColumnRemarkMap* io_map)
{
    if (nullptr == io_map)
    {
        return nullptr;
    }
    return &Level(Level(Level(*io_map, FromUTF8(in_catalog)), FromUTF8(in_schema)), FromUTF8(in_table));
}

void DruneUtils::AddColumnRemark(const std::string& in_column, const std::string& in_remark,
                                 DruneColumnRemarks* io_table)
{
    if (nullptr == io_table)
    {
        return;
    }
    Level(*io_table, FromUTF8(in_column)) = FromUTF8(in_remark);
}

tavro_wstring DruneUtils::FromUTF8(const std::string& in_text)
{
    return tavro_wstring(in_text.c_str(), -1, Support::ENC_UTF_8);
}

void DruneUtils::RetrieveColumnRemarks(DruneColumnRemarkMap& io_map, const std::string& in_catalog,
                                       const std::string& in_schema, const std::string& in_table,
                                       DruneColumnRemarks& out_remarks)
{
    DruneSchemaRemarks* schemas = Find(io_map, FromUTF8(in_catalog));
    DruneTableRemarks* tables = (nullptr == schemas) ? nullptr : Find(*schemas, FromUTF8(in_schema));
    const tavro_wstring table(FromUTF8(in_table));
    DruneColumnRemarks* columns = (nullptr == tables) ? nullptr : Find(*tables, table);
    if (nullptr == columns)
    {
        return;
    }
    for (auto& column : *columns)
    {
        out_remarks[column.first] = std::move(column.second);
    }
    // Retrieval drains the table; its catalog and schema entries stay.
    tables->erase(table);
}

std::string& DruneUtils::Concat(std::string& io_head, const std::string& in_tail, char in_separator)
{
    const bool headHasSeparator = !io_head.empty() && (in_separator == io_head.back());
    const bool tailHasSeparator = !in_tail.empty() && (in_separator == in_tail.front());
    if (!headHasSeparator && !tailHasSeparator)
    {
        io_head += in_separator;
    }
    io_head += in_tail;
    return io_head;
}

void DruneUtils::EncodeToHex(const std::string& in_bytes, std::string& out_hex)
{
    if (in_bytes.empty())
    {
        return;
    }
    out_hex.resize(in_bytes.size() * 2);
    char* written = &out_hex[0];
    for (const char byte : in_bytes)
    {
        const unsigned char value = static_cast<unsigned char>(byte);
        *written++ = HEX_TABLE[value >> 4];
        *written++ = HEX_TABLE[value & 0x0F];
    }
}

void DruneUtils::EscapeCharactersInString(const std::map<char, std::string>& in_replacements,
                                          std::map<char, std::string>::const_iterator in_end, const char* in_data,
                                          size_t in_length, std::string& out_text)
{
    if (0 == in_length)
    {
        return;
    }
    // Each byte's output (itself, or its two-character replacement) and its
    // length, looked up in tables instead of a map search and written
    // without a branch: two bytes always, the pointer moved by the length.
    EscapeTable table = PLAIN_ESCAPE_TABLE;
    char(&output)[256][2] = table.m_output;
    unsigned char(&length)[256] = table.m_length;
    for (auto entry = in_replacements.begin(); entry != in_end; ++entry)
    {
        const unsigned char byte = static_cast<unsigned char>(entry->first);
        output[byte][0] = entry->second[0];
        output[byte][1] = entry->second[1];
        length[byte] = 2;
    }
    // At most two characters for each one, which also leaves room for the
    // second byte written after a plain one; trimmed once at the end.
    out_text.resize(in_length * 2);
    char* written = &out_text[0];
    for (const char* character = in_data; character != in_data + in_length; ++character)
    {
        const unsigned char byte = static_cast<unsigned char>(*character);
        std::memcpy(written, output[byte], 2);
        written += length[byte];
    }
    out_text.resize(static_cast<size_t>(written - out_text.data()));
}

void DruneUtils::EscapeCharactersInString(const std::map<char, std::string>& in_replacements,
                                          std::map<char, std::string>::const_iterator in_end,
                                          const std::string& in_text, std::string& out_text)
{
    EscapeCharactersInString(in_replacements, in_end, in_text.data(), in_text.size(), out_text);
}

void DruneUtils::ExtractCommaSeparatedList(const std::string& in_text, std::vector<std::string>& io_items,
                                           bool in_prepend)
{
    std::vector<std::string> items;
    std::string item;
    for (const char character : in_text)
    {
        if (',' != character)
        {
            item += character;
        }
        else if (!item.empty())
        {
            items.push_back(std::move(item));
            item.clear();
        }
    }
    if (!item.empty())
    {
        items.push_back(std::move(item));
    }
    if (in_prepend)
    {
        io_items.insert(io_items.begin(), items.rbegin(), items.rend());
    }
    else
    {
        io_items.insert(io_items.end(), items.begin(), items.end());
    }
}

void DruneUtils::NextToken(const char*& io_cursor, const char*& out_tokenStart, unsigned int& out_tokenLength,
                           const char* in_last, char in_delimiter)
{
    out_tokenStart = io_cursor;
    if (io_cursor > in_last)
    {
        return;
    }
    // Past a delimiter, or just past in_last when none follows.
    const char* end = std::find(io_cursor, in_last + 1, in_delimiter);
    out_tokenLength = static_cast<unsigned int>(end - out_tokenStart);
    io_cursor = (end > in_last) ? in_last + 1 : end + 1;
}

bool DruneUtils::IsEqual(const char* in_a, unsigned int in_aLength, const char* in_b, unsigned int in_bLength)
{
    if ((in_aLength != in_bLength) || (nullptr == in_a) || (nullptr == in_b) || (0 == in_aLength))
    {
        return false;
    }
    return std::equal(in_a, in_a + in_aLength, in_b);
}

bool DruneUtils::IsPlainIdentifier(const std::string& in_name)
{
    if (in_name.empty())
    {
        return false;
    }
    // The server's plain names are ASCII letters, digits and "_", whatever
    // the process's locale takes for a letter.
    return std::all_of(in_name.begin(), in_name.end(), [](char in_character) {
        return (('a' <= in_character) && (in_character <= 'z')) || (('A' <= in_character) && (in_character <= 'Z')) ||
               (('0' <= in_character) && (in_character <= '9')) || ('_' == in_character);
    });
}

bool DruneUtils::IsStringBeginsWith(std::string_view in_upper, std::string_view in_lower, const std::string& in_text)
{
    const size_t start = in_text.find_first_not_of("\t\n\v\f\r ");
    if (std::string::npos == start)
    {
        return in_upper.empty();
    }
    if (in_text.size() - start < in_upper.size())
    {
        return false;
    }
    for (size_t i = 0; i < in_upper.size(); ++i)
    {
        const char character = in_text[start + i];
        if (character != in_upper[i] && character != in_lower[i])
        {
            return false;
        }
    }
    return true;
}

void DruneUtils::SurroundWithBackQuotes(std::string& io_text)
{
    std::string quoted;
    quoted.reserve(io_text.size() + 2);
    quoted += '`';
    for (const char character : io_text)
    {
        // A name holding "`" must not end its own quoting.
        if ('`' == character)
        {
            quoted += '`';
        }
        quoted += character;
    }
    quoted += '`';
    io_text.swap(quoted);
}

void DruneUtils::RestrictErrMessageLen(std::string& io_message, const DruneSettings& in_settings)
{
    const size_t limit = in_settings.m_errMsgMaxLen;
    if ((0 == limit) || (limit >= io_message.size()))
    {
        return;
    }
    // The first byte cut off must begin a character, or the last one kept
    // would be a fragment.
    size_t cut = limit;
    while ((cut > 0) && IsUtf8Continuation(io_message[cut]))
    {
        --cut;
    }
    io_message.resize(cut);
}

bool DruneUtils::IsCancelQueryAsynchronously(DruneSettings& in_settings)
{
    return in_settings.m_isEnableAsyncQueryCancellation &&
           (ThriftExtension::TE_TRANSPORT_HTTP == in_settings.m_transportMode);
}

} // namespace Drune
} // namespace Tavro
