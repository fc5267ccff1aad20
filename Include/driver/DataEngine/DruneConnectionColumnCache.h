// The columns of the tables a connection's statements read for the SQL
// engine, kept for "MetadataCacheLifetime" seconds: each statement's data
// engine builds a metadata cache of its own, so without this every
// statement on a table would ask the server for its columns again. A BI
// tool's burst of statements over the same tables then asks once per table.
//
// The connection's statements may run on several threads: every operation
// takes the lock. Entries are keyed on the resolved catalog, schema and
// table, in lower case (the server's identifiers ignore case); a statement
// that may change tables drops them all (Forget), and a read that began
// before a Forget is not kept, so no entry predates a change made through
// the connection.
//
// The statements' translations made from those columns are kept beside
// them: the text a statement of the same words, catalog and schema sends,
// and the result columns it describes before it runs. A translation lasts
// as long as the oldest columns it was made from, and a Forget drops it
// with them, so it never outlives what it read.
#pragma once

#include "driver/DataEngine/DruneTablesMetadataCache.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Tavro {
namespace Drune {

class DruneConnectionColumnCache
{
public:
    using Clock = std::chrono::steady_clock;

    // Taken before a read of a table's columns from the server; Keep stores
    // the columns only when no Forget came since.
    struct ReadTicket
    {
        uint64_t m_generation = 0;
        Clock::time_point m_startedAt;
    };

    // Forgets everything when it goes (a statement that may have changed a
    // table ends); does nothing without a cache.
    class ForgetWhenDone
    {
    public:
        explicit ForgetWhenDone(DruneConnectionColumnCache* in_cache) : m_cache(in_cache) {}
        ~ForgetWhenDone()
        {
            if (nullptr != m_cache)
            {
                m_cache->Forget();
            }
        }
        ForgetWhenDone(const ForgetWhenDone&) = delete;
        ForgetWhenDone& operator=(const ForgetWhenDone&) = delete;

    private:
        DruneConnectionColumnCache* const m_cache;
    };

    // in_lifetimeSeconds 0 keeps nothing: every statement reads for itself.
    explicit DruneConnectionColumnCache(uint32_t in_lifetimeSeconds);

    DruneConnectionColumnCache(const DruneConnectionColumnCache&) = delete;
    DruneConnectionColumnCache& operator=(const DruneConnectionColumnCache&) = delete;

    bool IsEnabled() const { return m_lifetime.count() > 0; }

    // Copies the columns and remarks of an entry read less than the lifetime
    // ago into out_metadata (empty); false, out_metadata unchanged, when
    // there is none.
    // out_readAt, when given, gets the time the entry was read at.
    bool CopyInto(const std::string& in_catalog, const std::string& in_schema, const std::string& in_table,
                  DruneTableMetadata& out_metadata, Clock::time_point* out_readAt = nullptr);

    ReadTicket BeginRead() const;

    // Keeps a copy of in_metadata's columns and remarks, unless it has no
    // columns (a table that may be made later must be looked for again) or a
    // Forget came after in_ticket was taken.
    void Keep(const std::string& in_catalog, const std::string& in_schema, const std::string& in_table,
              const DruneTableMetadata& in_metadata, const ReadTicket& in_ticket);

    // The texts of a kept translation: the server's, and the text as
    // written it was made from, after its clean-up, with whether the server
    // may be sent that text when it refuses the translation. Never changed
    // once kept: the statements that take them share them, copying nothing.
    struct TranslationTexts
    {
        std::string m_serverText;
        std::string m_writtenText;
        bool m_isWrittenTextFallback = false;
    };

    // What a statement takes of a kept translation: its texts, and prepared
    // result columns of its own, which it gives back when it is done
    // (GiveBack), so that the next statement of the text need not copy them
    // again.
    struct TakenTranslation
    {
        std::shared_ptr<const TranslationTexts> m_texts;
        Support::AutoPtr<DSI::DSIResultSetColumns> m_columns;
        uint64_t m_serial = 0;
    };

    // The translation kept under in_key, if its columns are still fresh and
    // it was made under the same rule for result column names.
    bool TakeTranslation(const std::string& in_key, bool in_isUniqueNames, TakenTranslation& out_taken);

    // Columns taken with the translation of in_serial, kept for the next
    // statement when that translation still stands and holds none to give;
    // else they go.
    void GiveBack(const std::string& in_key, uint64_t in_serial, Support::AutoPtr<DSI::DSIResultSetColumns> in_columns);

    // Keeps a translation made from columns read no earlier than
    // in_oldestRead, unless a Forget came after in_ticket was taken or the
    // kept translations are at their bound. The text as written and its
    // fallback answer are handed back as they were given (TakenTranslation).
    void KeepTranslation(const std::string& in_key, bool in_isUniqueNames, const std::string& in_serverText,
                         DSI::DSIResultSetColumns& in_columns, Clock::time_point in_oldestRead,
                         const ReadTicket& in_ticket, const std::string& in_writtenText = std::string(),
                         bool in_isWrittenTextFallback = false);

    // Drops every entry and translation, and every read still under way.
    void Forget();

    // Whether a statement of this text leaves every table's columns, and the
    // current schema, as they were: a query, an INSERT, a DELETE, an UPDATE,
    // a SHOW, a DESCRIBE or an EXPLAIN, after blanks, comments and opening
    // parentheses. Anything else may be DDL, so the connection's statements
    // forget what they kept once it ran.
    static bool LeavesTablesUnchanged(const std::string& in_statement);

private:
    struct Entry
    {
        Clock::time_point m_readAt;
        std::unique_ptr<DruneTableMetadata> m_metadata;
    };

    struct Translation
    {
        Clock::time_point m_readAt;
        bool m_isUniqueNames = false;
        uint64_t m_serial = 0;
        std::shared_ptr<const TranslationTexts> m_texts;
        // Copied for each statement that finds no spare.
        std::unique_ptr<DSI::DSIResultSetColumns> m_columns;
        Support::AutoPtr<DSI::DSIResultSetColumns> m_spare;
    };

    static std::string Key(const std::string& in_catalog, const std::string& in_schema, const std::string& in_table);
    bool IsFresh(Clock::time_point in_readAt, Clock::time_point in_now) const;
    void DropExpired(Clock::time_point in_now);
    void DropExpiredTranslations(Clock::time_point in_now);
    using Translations = std::map<std::string, Translation>;
    // Erases the translation and its bytes from the count; the next one.
    Translations::iterator EraseTranslation(Translations::iterator in_kept);

    const std::chrono::seconds m_lifetime;
    mutable std::mutex m_lock;
    uint64_t m_generation = 0;
    std::map<std::string, Entry> m_entries;
    Translations m_translations;
    // The bytes of the kept translations' keys and texts.
    static size_t BytesOf(const std::string& in_key, const Translation& in_translation);
    size_t m_translationBytes = 0;
    uint64_t m_lastSerial = 0;
};

// Copies columns (their type and column metadata) and remarks from one
// table's metadata into another, empty one.
void CopyTableMetadata(const DruneTableMetadata& in_source, DruneTableMetadata& out_copy);

// Appends a copy of each column of in_source (its type and column metadata)
// to out_copy.
void CopyColumns(DSI::DSIResultSetColumns& in_source, DSI::DSIResultSetColumns& out_copy);

} // namespace Drune
} // namespace Tavro
