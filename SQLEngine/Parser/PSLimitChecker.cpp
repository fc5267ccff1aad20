/*
 * Holds a statement to the limits a connection declares: lengths of names, literals and the
 * statement, counts of columns and tables, reserved words, and the supported forms of the return
 * escape. The constructor reads the limits into an array indexed by limit and, unless limits are
 * off, the reserved words into a set shared between checkers. The check methods compare against
 * these and raise an error on a violation. Counters grow through Increment until Reset clears
 * them. The connection is asked again when a return escape is checked, so it must outlive the
 * checker.
 */
#include "SQLEngine/Parser/PSLimitChecker.h"
#include "Support/NameCase.h"

#include "DSI/IConnection.h"
#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/NumberCast.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <vector>

using Tavro::Support::tavro_wstring;

namespace Tavro {
namespace SQLEngine {

namespace {

// The UTF-16 units of a name, as the keyword set holds them.
std::u16string UnitsOf(const tavro_wstring& in_name)
{
    const int32_t length = in_name.GetLength();
    return (0 < length) ? std::u16string(in_name.GetConstBuffer(), static_cast<size_t>(length)) : std::u16string();
}

// The units of the name in upper case, as the keyword set holds them. The
// lexer checks every name it reads, nearly all ASCII: those fold unit by
// unit, without a copy of the wide text.
std::u16string UpperUnitsOf(const tavro_wstring& in_name)
{
    const int32_t length = in_name.GetLength();
    std::u16string units;
    if (length <= 0)
    {
        return units;
    }
    const UChar* source = in_name.GetConstBuffer();
    units.resize(static_cast<size_t>(length));
    for (size_t at = 0; at < units.size(); ++at)
    {
        // One unit outside ASCII sends the whole name through NameToUpper, which also folded the
        // reserved words, so both sides of the lookup agree. The units folded so far are dropped.
        if (source[at] >= 0x80)
        {
            tavro_wstring upper(in_name);
            return UnitsOf(Support::NameToUpper(upper));
        }
        units[at] = static_cast<char16_t>(Support::AsciiToUpper(static_cast<char>(source[at])));
    }
    return units;
}

// A length limit, its property, how it is read and what exceeding it raises.
struct LimitEntry
{
    PSLimitChecker::Limit m_limit;
    DSI::DSIConnPropertyKey m_key;
    bool m_isWide; // read with the unsigned 32-bit getter, else the 16-bit one
    SESqlErrorType m_error;
};

// In the order the properties are read when limits are on; the identifier
// limit is last because it is read either way.
constexpr LimitEntry LIMIT_TABLE[PSLimitChecker::LIMIT_COUNT] = {
    {PSLimitChecker::LIMIT_BINARY_LITERAL, DSI::DSI_CONN_MAX_BINARY_LITERAL_LEN, true,
     SE_ERR_MAX_BINARY_LITERAL_LEN_EXCEEDED},
    {PSLimitChecker::LIMIT_CHAR_LITERAL, DSI::DSI_CONN_MAX_CHAR_LITERAL_LEN, true,
     SE_ERR_MAX_CHAR_LITERAL_LEN_EXCEEDED},
    {PSLimitChecker::LIMIT_INDEX_SIZE, DSI::DSI_CONN_MAX_INDEX_SIZE, true, SE_ERR_MAX_INDEX_SIZE_EXCEEDED},
    {PSLimitChecker::LIMIT_ROW_SIZE, DSI::DSI_CONN_MAX_ROW_SIZE, true, SE_ERR_MAX_ROW_SIZE_EXCEEDED},
    {PSLimitChecker::LIMIT_STATEMENT, DSI::DSI_CONN_MAX_STATEMENT_LEN, true, SE_ERR_MAX_STATEMENT_LEN_EXCEEDED},
    {PSLimitChecker::LIMIT_CATALOG_NAME, DSI::DSI_CONN_MAX_CATALOG_NAME_LEN, false,
     SE_ERR_MAX_CATALOG_NAME_LEN_EXCEEDED},
    {PSLimitChecker::LIMIT_COLUMN_NAME, DSI::DSI_CONN_MAX_COLUMN_NAME_LEN, false, SE_ERR_MAX_COLUMN_NAME_LEN_EXCEEDED},
    {PSLimitChecker::LIMIT_COLUMNS_IN_GROUP_BY, DSI::DSI_CONN_MAX_COLUMNS_IN_GROUP_BY, false,
     SE_ERR_MAX_COLUMNS_IN_GROUP_BY_EXCEEDED},
    {PSLimitChecker::LIMIT_COLUMNS_IN_INDEX, DSI::DSI_CONN_MAX_COLUMNS_IN_INDEX, false,
     SE_ERR_MAX_COLUMNS_IN_INDEX_EXCEEDED},
    {PSLimitChecker::LIMIT_COLUMNS_IN_ORDER_BY, DSI::DSI_CONN_MAX_COLUMNS_IN_ORDER_BY, false,
     SE_ERR_MAX_COLUMNS_IN_ORDER_BY_EXCEEDED},
    {PSLimitChecker::LIMIT_COLUMNS_IN_SELECT, DSI::DSI_CONN_MAX_COLUMNS_IN_SELECT, false,
     SE_ERR_MAX_COLUMNS_IN_SELECT_EXCEEDED},
    {PSLimitChecker::LIMIT_COLUMNS_IN_TABLE, DSI::DSI_CONN_MAX_COLUMNS_IN_TABLE, false,
     SE_ERR_MAX_COLUMNS_IN_TABLE_EXCEEDED},
    {PSLimitChecker::LIMIT_CURSOR_NAME, DSI::DSI_CONN_MAX_CURSOR_NAME_LEN, false, SE_ERR_MAX_CURSOR_NAME_LEN_EXCEEDED},
    {PSLimitChecker::LIMIT_PROCEDURE_NAME, DSI::DSI_CONN_MAX_PROCEDURE_NAME_LEN, false,
     SE_ERR_MAX_PROCEDURE_NAME_LEN_EXCEEDED},
    {PSLimitChecker::LIMIT_SCHEMA_NAME, DSI::DSI_CONN_MAX_SCHEMA_NAME_LEN, false, SE_ERR_MAX_SCHEMA_NAME_LEN_EXCEEDED},
    {PSLimitChecker::LIMIT_TABLE_NAME, DSI::DSI_CONN_MAX_TABLE_NAME_LEN, false, SE_ERR_MAX_TABLE_NAME_LEN_EXCEEDED},
    {PSLimitChecker::LIMIT_TABLES_IN_SELECT, DSI::DSI_CONN_MAX_TABLES_IN_SELECT, false,
     SE_ERR_MAX_TABLES_IN_SELECT_EXCEEDED},
    {PSLimitChecker::LIMIT_USER_NAME, DSI::DSI_CONN_MAX_USER_NAME_LEN, false, SE_ERR_MAX_USER_NAME_LEN_EXCEEDED},
    {PSLimitChecker::LIMIT_IDENTIFIER, DSI::DSI_CONN_MAX_IDENTIFIER_LEN, false, SE_ERR_MAX_IDENTIFIER_LEN_EXCEEDED},
};

// The limit each counter is held to.
constexpr PSLimitChecker::Limit COUNTER_LIMITS[PSLimitChecker::COUNTER_COUNT] = {
    PSLimitChecker::LIMIT_COLUMNS_IN_SELECT, PSLimitChecker::LIMIT_COLUMNS_IN_ORDER_BY,
    PSLimitChecker::LIMIT_COLUMNS_IN_GROUP_BY, PSLimitChecker::LIMIT_TABLES_IN_SELECT};

// The forms of the return escape a connection may support.
constexpr uint32_t RETURN_ESCAPE_SINGLE_INSERT = 0x1;
constexpr uint32_t RETURN_ESCAPE_MULTIPLE_INSERT = 0x4;
constexpr uint32_t RETURN_ESCAPE_INSERT_SELECT = 0x10;
constexpr uint32_t RETURN_ESCAPE_UPDATE = 0x40;
constexpr uint32_t RETURN_ESCAPE_DELETE = 0x100;

// Needs the row of a limit to stand at the index of that limit's value. Whoever reorders the enum
// or the table must keep the two in step, or a check raises the error of another limit.
const LimitEntry& EntryOf(PSLimitChecker::Limit in_limit)
{
    return LIMIT_TABLE[in_limit];
}

tavro_wstring LimitText(uint32_t in_limit)
{
    return Support::NumberConverter::ConvertUInt32ToWString(in_limit);
}

tavro_wstring ReadString(DSI::IConnection& in_connection, DSI::DSIConnPropertyKey in_key)
{
    Support::AttributeData* value = in_connection.GetProperty(in_key);
    const tavro_wstring* text = value ? value->GetWStringValue() : nullptr;
    return text ? *text : tavro_wstring();
}

uint32_t ReadLimit(DSI::IConnection& in_connection, const LimitEntry& in_entry)
{
    Support::AttributeData* value = in_connection.GetProperty(in_entry.m_key);
    if (!value)
    {
        // Zero stands for no limit in the checks that test for it, so a property the connection
        // does not supply switches them off.
        return 0;
    }
    return in_entry.m_isWide ? value->GetUInt32Value() : value->GetUInt16Value();
}

// The text becomes a message parameter only when the limit is exceeded: the
// lexer checks every name it reads.
template <typename Text>
void RaiseIfOver(PSLimitChecker::Limit in_limit, uint32_t in_limitValue, size_t in_length, const Text& in_text)
{
    // Reaching the limit is allowed: with a limit of 128, a length of 128 passes and 129 raises.
    if (in_length > in_limitValue)
    {
        SETHROW(EntryOf(in_limit).m_error, tavro_wstring(in_text), LimitText(in_limitValue));
    }
}

// The file and line of the place that found the bad tree become the two message parameters, so
// callers pass their own __FILE__ and __LINE__.
[[noreturn]] void RaiseInvalidParseTree(const char* in_file, int in_line)
{
    TAVROTHROW(SEInvalidParseTreeException(SE_EK_INVALID_PT, Support::LocalizableStringVecBuilder(2)
                                                                 .AddParameter(Support::Impl::SourceFileName(in_file))
                                                                 .AddParameter(std::to_string(in_line))
                                                                 .GetParameters()));
}

// Sorts the insert by the shape of its list. A flag node or a value list of one row needs the
// single-insert bit, a value list of several rows needs two bits, and another source needs the
// insert-select bit.
void CheckInsertReturnEscape(PSParseNode& in_insert, uint32_t in_mask)
{
    TAVRO_ASSERT(2 == in_insert.GetChildCount());
    PSParseNode* insertList = in_insert.GetChild(1);
    TAVRO_ASSERT(insertList && (PS_NT_INSERT_LIST == insertList->GetNonTerminalType()));
    // DEFAULT stands in place of a list with a source, so it is judged as a single row before the
    // children are looked at.
    if (PS_DT_FLAG == insertList->GetDataType())
    {
        TAVRO_ASSERT(PS_FLAG_DEFAULT == insertList->GetFlagValue());
        if (0 == (in_mask & RETURN_ESCAPE_SINGLE_INSERT))
        {
            SETHROW(SE_ERR_REC_SINGLE_VALUE_INSERT_NOT_SUPPORTED);
        }
        return;
    }
    TAVRO_ASSERT(2 == insertList->GetChildCount());
    PSParseNode* source = insertList->GetChild(1);
    TAVRO_ASSERT(source);
    if ((PS_DT_PARENT == source->GetDataType()) && (PS_NT_TABLE_VALUE_LIST == source->GetNonTerminalType()))
    {
        TAVRO_ASSERT(source->GetChildCount() >= 1);
        if (1 == source->GetChildCount())
        {
            if (0 == (in_mask & RETURN_ESCAPE_SINGLE_INSERT))
            {
                SETHROW(SE_ERR_REC_SINGLE_VALUE_INSERT_NOT_SUPPORTED);
            }
            return;
        }
        // Both bits must be set: 0x1 | 0x4 is 0x5, so a mask of 0x4 is refused and 0x15 passes,
        // since 0x15 & 0x5 is 0x5.
        const uint32_t multiple = RETURN_ESCAPE_SINGLE_INSERT | RETURN_ESCAPE_MULTIPLE_INSERT;
        if (multiple != (in_mask & multiple))
        {
            SETHROW(SE_ERR_REC_MULTI_VALUE_INSERT_NOT_SUPPORTED);
        }
        return;
    }
    if (0 == (in_mask & RETURN_ESCAPE_INSERT_SELECT))
    {
        SETHROW(SE_ERR_REC_INSERT_SELECT_NOT_SUPPORTED);
    }
}

} // namespace

// The connection must not be null. Limits start at zero, and with limits off the identifier limit
// is the one that gets read; the reserved words then stay null, which CheckKeywordViolation
// accepts.
PSLimitChecker::PSLimitChecker(DSI::IConnection* in_connection, bool in_parseVendorStrings, bool in_limitsOff)
    : m_limits(),
      m_connection(in_connection),
      m_counters(),
      m_parseVendorStrings(in_parseVendorStrings),
      m_limitsOff(in_limitsOff)
{
    TAVRO_ASSERT(m_connection);
    InitializeLimits(in_limitsOff);
    if (!in_limitsOff)
    {
        // Must follow InitializeLimits, which fills the keyword text that this splits.
        TokenizeKeywords();
    }
}

// The copy shares the keyword set, repeats the limits without asking the connection, and starts
// its counters at zero, so counts made so far stay with the original.
PSLimitChecker::PSLimitChecker(const PSLimitChecker& in_other)
    : m_keywordText(in_other.m_keywordText),
      m_maxRowSizeIncludesLong(in_other.m_maxRowSizeIncludesLong),
      m_limits(),
      m_keywords(in_other.m_keywords),
      m_connection(in_other.m_connection),
      m_counters(),
      m_parseVendorStrings(in_other.m_parseVendorStrings),
      m_limitsOff(in_other.m_limitsOff)
{
    std::copy(std::begin(in_other.m_limits), std::end(in_other.m_limits), std::begin(m_limits));
}

PSLimitChecker::~PSLimitChecker() = default;

void PSLimitChecker::InitializeLimits(bool in_limitsOff)
{
    if (!in_limitsOff)
    {
        m_keywordText = ReadString(*m_connection, DSI::DSI_CONN_KEYWORDS);
        m_maxRowSizeIncludesLong = ReadString(*m_connection, DSI::DSI_CONN_MAX_ROW_SIZE_INCLUDES_LONG);
        for (const LimitEntry& entry : LIMIT_TABLE)
        {
            // Left to the line after the branch, which runs in both modes; reading it here too
            // would ask the connection twice.
            if (LIMIT_IDENTIFIER != entry.m_limit)
            {
                m_limits[entry.m_limit] = ReadLimit(*m_connection, entry);
            }
        }
    }
    m_limits[LIMIT_IDENTIFIER] = ReadLimit(*m_connection, EntryOf(LIMIT_IDENTIFIER));
}

void PSLimitChecker::TokenizeKeywords()
{
    m_keywords = KeywordsOf(m_keywordText);
}

std::shared_ptr<const PSLimitChecker::Keywords> PSLimitChecker::KeywordsOf(const tavro_wstring& in_keywordText)
{
    // Every statement a connection parses reads the same list, hundreds of
    // words long: folding it once per distinct list, not once per statement.
    // Keyed by the whole text, so a changed list is read again.
    static std::mutex guard;
    static tavro_wstring lastText;
    static std::shared_ptr<const Keywords> lastKeywords;
    {
        std::lock_guard<std::mutex> lock(guard);
        // The null test tells an unfilled cache from a cached empty list: both have an empty
        // lastText, and without it a first call with an empty list would return null.
        if (lastKeywords && (lastText == in_keywordText))
        {
            return lastKeywords;
        }
    }
    // Done without the lock, so a long list does not hold up other threads. Two threads may split
    // the same text at once; their sets are equal and the later one stays cached.
    std::shared_ptr<const Keywords> keywords = TokenizedKeywords(in_keywordText);
    std::lock_guard<std::mutex> lock(guard);
    lastText = in_keywordText;
    // Checkers that hold the former set keep it alive through their shared pointers; the sets are
    // constant, so they are read without the lock.
    lastKeywords = keywords;
    return keywords;
}

std::shared_ptr<const PSLimitChecker::Keywords> PSLimitChecker::TokenizedKeywords(const tavro_wstring& in_keywordText)
{
    // Blanks around the commas stay: a piece matches only a name written
    // with the same blanks.
    auto keywords = std::make_shared<Keywords>();
    std::vector<std::string> pieces;
    // Splitting the UTF-8 bytes works because a comma byte does not occur inside a multi-byte
    // character.
    Support::Split(in_keywordText.GetAsUTF8(), ',', pieces);
    for (const std::string& piece : pieces)
    {
        tavro_wstring keyword(piece.c_str(),
                              Support::tavro_number_cast_throw<int32_t>(piece.size(), __func__, __FILE__, __LINE__),
                              Support::ENC_UTF_8);
        // Stored folded, so a list of Foo,bar holds FOO and BAR and matches these names in other
        // letter cases too.
        keywords->insert(UnitsOf(Support::NameToUpper(keyword)));
    }
    return keywords;
}

void PSLimitChecker::CheckMaxCharLiteralLen(const std::string& in_rawLiteral) const
{
    const uint32_t limit = m_limits[LIMIT_CHAR_LITERAL];
    if (!m_limitsOff && (0 != limit))
    {
        RaiseIfOver(LIMIT_CHAR_LITERAL, limit, in_rawLiteral.size(), in_rawLiteral);
    }
}

void PSLimitChecker::CheckMaxStatementLen(uint32_t in_length) const
{
    const uint32_t limit = m_limits[LIMIT_STATEMENT];
    if (!m_limitsOff && (0 != limit) && (in_length > limit))
    {
        SETHROW(SE_ERR_MAX_STATEMENT_LEN_EXCEEDED, LimitText(limit));
    }
}

void PSLimitChecker::CheckNameLen(Limit in_limit, const tavro_wstring& in_name) const
{
    const uint32_t limit = m_limits[in_limit];
    if (!m_limitsOff && (0 != limit))
    {
        // Names are measured in UTF-16 units here, unlike the byte lengths of literals and
        // identifiers.
        RaiseIfOver(in_limit, limit, static_cast<size_t>(in_name.GetLength()), in_name);
    }
}

void PSLimitChecker::CheckMaxCatalogNameLen(const tavro_wstring& in_name) const
{
    CheckNameLen(LIMIT_CATALOG_NAME, in_name);
}

void PSLimitChecker::CheckMaxColumnNameLen(const tavro_wstring& in_name) const
{
    CheckNameLen(LIMIT_COLUMN_NAME, in_name);
}

void PSLimitChecker::CheckMaxSchemaNameLen(const tavro_wstring& in_name) const
{
    CheckNameLen(LIMIT_SCHEMA_NAME, in_name);
}

void PSLimitChecker::CheckMaxTableNameLen(const tavro_wstring& in_name) const
{
    CheckNameLen(LIMIT_TABLE_NAME, in_name);
}

void PSLimitChecker::CheckMaxProcedureNameLen(const tavro_wstring& in_name) const
{
    CheckNameLen(LIMIT_PROCEDURE_NAME, in_name);
}

void PSLimitChecker::CheckMaxIdentifierLen(const std::string& in_identifier) const
{
    // Applies even with limits off, which is why InitializeLimits reads this limit in both modes.
    // The lexer calls it for names it has not turned into wide text, so bytes are counted.
    RaiseIfOver(LIMIT_IDENTIFIER, m_limits[LIMIT_IDENTIFIER], in_identifier.size(), in_identifier);
}

void PSLimitChecker::Increment(Counter in_counter)
{
    // Counted before the comparison and not taken back on failure. With a limit of 3, the third
    // call passes and the fourth raises.
    ++m_counters[in_counter];
    const Limit limit = COUNTER_LIMITS[in_counter];
    const uint32_t limitValue = m_limits[limit];
    if (!m_limitsOff && (0 != limitValue) && (m_counters[in_counter] > limitValue))
    {
        SETHROW(EntryOf(limit).m_error, LimitText(limitValue));
    }
}

void PSLimitChecker::CheckKeywordViolation(const tavro_wstring& in_name) const
{
    // Most connections declare no reserved words: then no name needs folding.
    if (!m_keywords || m_keywords->empty())
    {
        return;
    }
    // The set holds upper-case units, so the name is folded the same way first; the message shows
    // the name as written.
    if (m_keywords->count(UpperUnitsOf(in_name)))
    {
        SETHROW(SE_ERR_RESERVED_KEYWORD_USED, in_name);
    }
}

// Read from the connection on each call rather than kept with the limits. A missing property gives
// 0, a mask that refuses the insert, update and delete forms alike.
uint32_t PSLimitChecker::GetReturnEscapeMask() const
{
    Support::AttributeData* value = m_connection->GetProperty(DSI::DSI_CONN_RETURN_ESCAPE_CLAUSE);
    return value ? value->GetUInt32Value() : 0;
}

void PSLimitChecker::CheckReturnEscape(PSParseNode& in_returnEscape) const
{
    TAVRO_ASSERT(PS_DT_PARENT == in_returnEscape.GetDataType());
    TAVRO_ASSERT(PS_NT_RETURN_ESCAPE == in_returnEscape.GetNonTerminalType());
    TAVRO_ASSERT(2 == in_returnEscape.GetChildCount());
    TAVRO_ASSERT(PS_NT_COLUMN_NAME_LIST == in_returnEscape.GetChild(0)->GetNonTerminalType());
    const uint32_t mask = GetReturnEscapeMask();
    PSParseNode* statement = in_returnEscape.GetChild(1);
    TAVRO_ASSERT(statement);
    // A statement that is no parent node gets a value that no case below lists, so it ends in the
    // default branch as an invalid tree.
    const PSNonTerminalType kind =
        (PS_DT_PARENT == statement->GetDataType()) ? statement->GetNonTerminalType() : PS_NT_RETURN_ESCAPE;
    switch (kind)
    {
    case PS_NT_UPDATE_STATEMENT_SEARCHED:
        if (0 == (mask & RETURN_ESCAPE_UPDATE))
        {
            SETHROW(SE_ERR_REC_UPDATE_NOT_SUPPORTED);
        }
        return;
    case PS_NT_INSERT_STATEMENT:
        CheckInsertReturnEscape(*statement, mask);
        return;
    case PS_NT_DELETE_STATEMENT_SEARCHED:
        if (0 == (mask & RETURN_ESCAPE_DELETE))
        {
            SETHROW(SE_ERR_REC_DELETE_NOT_SUPPORTED);
        }
        return;
    default:
        RaiseInvalidParseTree(__FILE__, __LINE__);
    }
}

void PSLimitChecker::Reset()
{
    // Clears the counters alone; limits and reserved words stay as read from the connection.
    std::fill(std::begin(m_counters), std::end(m_counters), uint16_t(0));
}

} // namespace SQLEngine
} // namespace Tavro
