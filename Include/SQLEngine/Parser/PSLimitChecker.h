#pragma once

#include "DSI/DSIConnPropertyKey.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

namespace Tavro {
namespace DSI {
class IConnection;
} // namespace DSI

namespace SQLEngine {

class PSParseNode;

// The limits a connection declares for SQL text (lengths, counts, reserved
// keywords, supported return-escape forms), checked while one statement is
// parsed. Every violation raises the engine's SQL error and ends the parse.
class PSLimitChecker
{
public:
    // The limits in the order the connection's properties are read.
    enum Limit
    {
        LIMIT_BINARY_LITERAL,
        LIMIT_CHAR_LITERAL,
        LIMIT_INDEX_SIZE,
        LIMIT_ROW_SIZE,
        LIMIT_STATEMENT,
        LIMIT_CATALOG_NAME,
        LIMIT_COLUMN_NAME,
        LIMIT_COLUMNS_IN_GROUP_BY,
        LIMIT_COLUMNS_IN_INDEX,
        LIMIT_COLUMNS_IN_ORDER_BY,
        LIMIT_COLUMNS_IN_SELECT,
        LIMIT_COLUMNS_IN_TABLE,
        LIMIT_CURSOR_NAME,
        LIMIT_PROCEDURE_NAME,
        LIMIT_SCHEMA_NAME,
        LIMIT_TABLE_NAME,
        LIMIT_TABLES_IN_SELECT,
        LIMIT_USER_NAME,
        LIMIT_IDENTIFIER, // read whether limits are on or not
        LIMIT_COUNT
    };

    // The statement-wide counters.
    enum Counter
    {
        COUNT_SELECT_LIST,
        COUNT_ORDER_BY,
        COUNT_GROUP_BY,
        COUNT_TABLES_IN_SELECT,
        COUNTER_COUNT
    };

    PSLimitChecker(DSI::IConnection* in_connection, bool in_parseVendorStrings, bool in_limitsOff);
    // Copies everything but the counters, which start at 0.
    PSLimitChecker(const PSLimitChecker& in_other);
    PSLimitChecker& operator=(const PSLimitChecker&) = delete;
    ~PSLimitChecker();

    void CheckMaxCharLiteralLen(const std::string& in_rawLiteral) const;
    void CheckMaxStatementLen(uint32_t in_length) const;
    void CheckMaxCatalogNameLen(const Support::tavro_wstring& in_name) const;
    void CheckMaxColumnNameLen(const Support::tavro_wstring& in_name) const;
    void CheckMaxSchemaNameLen(const Support::tavro_wstring& in_name) const;
    void CheckMaxTableNameLen(const Support::tavro_wstring& in_name) const;
    void CheckMaxProcedureNameLen(const Support::tavro_wstring& in_name) const;
    // Applies also with limits off, and a 0 limit fails every identifier.
    void CheckMaxIdentifierLen(const std::string& in_identifier) const;

    void IncrementSelectListColumnsCount() { Increment(COUNT_SELECT_LIST); }
    void IncrementOrderByColumnsCount() { Increment(COUNT_ORDER_BY); }
    void IncrementGroupByColumnsCount() { Increment(COUNT_GROUP_BY); }
    void IncrementTablesInSelectCount() { Increment(COUNT_TABLES_IN_SELECT); }

    void CheckKeywordViolation(const Support::tavro_wstring& in_name) const;
    // Refuses the statement inside a return escape when the connection does
    // not support its form.
    void CheckReturnEscape(PSParseNode& in_returnEscape) const;

    bool GetParseVendorStrings() const { return m_parseVendorStrings; }
    uint32_t GetLimit(Limit in_limit) const { return m_limits[in_limit]; }
    uint16_t GetCount(Counter in_counter) const { return m_counters[in_counter]; }

    // Sets the counters to 0; the grammar calls it at the start of a parse.
    void Reset();

private:
    void InitializeLimits(bool in_limitsOff);
    // Folded to upper case, as UTF-16 units: a name is looked up by hash
    // for every identifier a statement holds.
    using Keywords = std::unordered_set<std::u16string>;

    void TokenizeKeywords();
    static std::shared_ptr<const Keywords> KeywordsOf(const Support::tavro_wstring& in_keywordText);
    static std::shared_ptr<const Keywords> TokenizedKeywords(const Support::tavro_wstring& in_keywordText);
    void CheckNameLen(Limit in_limit, const Support::tavro_wstring& in_name) const;
    void Increment(Counter in_counter);
    uint32_t GetReturnEscapeMask() const;

    Support::tavro_wstring m_keywordText;
    Support::tavro_wstring m_maxRowSizeIncludesLong;
    uint32_t m_limits[LIMIT_COUNT];
    // Shared, never changed: the copies of a checker and the checkers of
    // every statement on the same list read one set.
    std::shared_ptr<const Keywords> m_keywords;
    DSI::IConnection* m_connection;
    uint16_t m_counters[COUNTER_COUNT];
    bool m_parseVendorStrings;
    bool m_limitsOff;
};

} // namespace SQLEngine
} // namespace Tavro
