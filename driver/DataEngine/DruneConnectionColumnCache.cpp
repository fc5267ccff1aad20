/*
 * Caches, for one connection, the columns of tables and the translations of whole statements, both
 * for a limited time. A reader calls BeginRead before asking the server and passes the ticket to
 * Keep or KeepTranslation, which discard the result if Forget has run in between. One mutex guards
 * both maps, the byte count and the generation; column copies are made outside it where possible.
 * Takers receive columns of their own, and GiveBack lets a translation reuse a set instead of
 * copying again. LeavesTablesUnchanged tells from a statement's first word whether the cached
 * columns can still hold after it.
 */
#include "driver/DataEngine/DruneConnectionColumnCache.h"

#include "DSI/DSIColumn.h"
#include "DSI/IColumn.h"
#include "Support/NameCase.h"
#include "Support/NarrowStringUtilities.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace Tavro {
namespace Drune {

namespace {

// The first words of the statements that change no table's columns and no
// current schema. MERGE is not among them: it may add columns to its target.
const char* const UNCHANGING_STATEMENT_WORDS[] = {
    "SELECT", "WITH", "VALUES", "FROM", "TABLE", "INSERT", "DELETE", "UPDATE", "SHOW", "DESCRIBE", "DESC", "EXPLAIN",
};

// A fixed set of characters, so the answer does not depend on the locale as std::isspace would.
bool IsBlank(char in_char)
{
    return (' ' == in_char) || ('\t' == in_char) || ('\n' == in_char) || ('\r' == in_char) || ('\f' == in_char) ||
           ('\v' == in_char);
}

// Whether the two characters begin at in_at.
bool StartsAt(const std::string& in_text, size_t in_at, char in_first, char in_second)
{
    // The bound covers the second character too, so the last position of the text gives false and
    // is not read past.
    return (in_at + 1 < in_text.size()) && (in_first == in_text[in_at]) && (in_second == in_text[in_at + 1]);
}

// The position of the statement's first word: past blanks, comments and
// opening parentheses.
size_t FirstWordStart(const std::string& in_text)
{
    size_t at = 0;
    while (at < in_text.size())
    {
        if (IsBlank(in_text[at]) || ('(' == in_text[at]))
        {
            ++at;
        }
        else if (StartsAt(in_text, at, '-', '-'))
        {
            // A line comment without a newline runs to the end of the text.
            const size_t end = in_text.find('\n', at);
            at = (std::string::npos == end) ? in_text.size() : end + 1;
        }
        else if (StartsAt(in_text, at, '/', '*'))
        {
            const size_t end = in_text.find("*/", at + 2);
            at = (std::string::npos == end) ? in_text.size() : end + 2;
        }
        else
        {
            break;
        }
    }
    return at;
}

bool IsAscii(const std::string& in_text)
{
    // The cast keeps the mask test independent of whether char is signed. Empty text counts as
    // ASCII.
    return std::all_of(in_text.begin(), in_text.end(),
                       [](char in_char) { return 0 == (static_cast<unsigned char>(in_char) & 0x80u); });
}

std::string LowerCase(const std::string& in_name)
{
    // Every statement on a cached table makes its key: an ASCII name folds
    // byte by byte as the Unicode fold would fold it, without converting.
    if (IsAscii(in_name))
    {
        std::string lower(in_name);
        std::transform(lower.begin(), lower.end(), lower.begin(), Support::AsciiToLower);
        return lower;
    }
    // Other names go through wide text, because their letters take several bytes and cannot be
    // folded one byte at a time.
    Support::tavro_wstring name = DruneUtils::FromUTF8(in_name);
    return Support::NameToLower(name).GetAsUTF8();
}

// The translations a connection keeps at most, and their keys' and texts'
// bytes: a dashboard's statements, and a few long generated ones.
const size_t MAX_TRANSLATIONS = 256;
// 8388608 bytes. The limit holds for the sum of all translations and therefore for a single one as
// well.
const size_t MAX_TRANSLATION_BYTES = size_t(8) << 20;

} // namespace

// Appends to out_copy without clearing it, so the target has to start out empty. Both metadata
// objects of a column are cloned, so source and copy can be changed independently.
void CopyColumns(DSI::DSIResultSetColumns& in_source, DSI::DSIResultSetColumns& out_copy)
{
    const uint16_t count = in_source.GetColumnCount();
    out_copy.Reserve(count);
    for (uint16_t index = 0; index < count; ++index)
    {
        DSI::IColumn& column = *in_source.GetColumn(index);
        out_copy.AddColumn(Support::AutoPtr<DSI::IColumn>(
            new DSI::DSIResultSetColumn(column.GetMetadata()->Clone(), column.GetColumnMetadata()->Clone())));
    }
}

void CopyTableMetadata(const DruneTableMetadata& in_source, DruneTableMetadata& out_copy)
{
    CopyColumns(*in_source.m_columns, *out_copy.m_columns);
    for (const auto& remark : in_source.m_columnRemarks)
    {
        // The entry is created even for a null remark, so the copy has the same keys as the
        // source.
        Support::AutoPtr<Support::tavro_wstring>& copy = out_copy.m_columnRemarks[remark.first];
        if (!remark.second.IsNull())
        {
            copy.Attach(new Support::tavro_wstring(*remark.second));
        }
    }
}

DruneConnectionColumnCache::DruneConnectionColumnCache(uint32_t in_lifetimeSeconds) : m_lifetime(in_lifetimeSeconds) {}

// Names that differ only in case share a key: "Sales" and "SALES" find the same entry.
std::string DruneConnectionColumnCache::Key(const std::string& in_catalog, const std::string& in_schema,
                                            const std::string& in_table)
{
    // A separator no name holds, so that ("a.b", "c") and ("a", "b.c") differ.
    const char separator = '\0';
    return LowerCase(in_catalog) + separator + LowerCase(in_schema) + separator + LowerCase(in_table);
}

bool DruneConnectionColumnCache::IsFresh(Clock::time_point in_readAt, Clock::time_point in_now) const
{
    // The comparison is strict: with a lifetime of 60 seconds, an entry aged 59 is fresh and one
    // aged exactly 60 is not.
    return in_now - in_readAt < m_lifetime;
}

// The caller must hold m_lock, as for the other helpers that change the maps.
void DruneConnectionColumnCache::DropExpired(Clock::time_point in_now)
{
    for (auto entry = m_entries.begin(); entry != m_entries.end();)
    {
        // Erasing invalidates the iterator, so the loop goes on from the one that erase returns.
        entry = IsFresh(entry->second.m_readAt, in_now) ? std::next(entry) : m_entries.erase(entry);
    }
}

void DruneConnectionColumnCache::DropExpiredTranslations(Clock::time_point in_now)
{
    for (auto kept = m_translations.begin(); kept != m_translations.end();)
    {
        if (IsFresh(kept->second.m_readAt, in_now))
        {
            ++kept;
            continue;
        }
        // Goes through EraseTranslation and not a plain erase, so that the byte count follows.
        kept = EraseTranslation(kept);
    }
}

DruneConnectionColumnCache::Translations::iterator
DruneConnectionColumnCache::EraseTranslation(Translations::iterator in_kept)
{
    // Subtracted first, because the size is read from the entry that the next line destroys.
    m_translationBytes -= BytesOf(in_kept->first, in_kept->second);
    return m_translations.erase(in_kept);
}

// Must count the same parts as KeepTranslation adds, or m_translationBytes would drift. Columns
// are not counted.
size_t DruneConnectionColumnCache::BytesOf(const std::string& in_key, const Translation& in_translation)
{
    return in_key.size() + in_translation.m_texts->m_serverText.size() + in_translation.m_texts->m_writtenText.size();
}

bool DruneConnectionColumnCache::CopyInto(const std::string& in_catalog, const std::string& in_schema,
                                          const std::string& in_table, DruneTableMetadata& out_metadata,
                                          Clock::time_point* out_readAt)
{
    if (!IsEnabled())
    {
        return false;
    }
    // Built before the lock is taken, since folding the names needs no shared state.
    const std::string key = Key(in_catalog, in_schema, in_table);
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_entries.find(key);
    if (m_entries.end() == found)
    {
        return false;
    }
    if (!IsFresh(found->second.m_readAt, Clock::now()))
    {
        m_entries.erase(found);
        return false;
    }
    // Copied under the lock, because another thread could erase the entry as soon as it is
    // released.
    CopyTableMetadata(*found->second.m_metadata, out_metadata);
    if (nullptr != out_readAt)
    {
        *out_readAt = found->second.m_readAt;
    }
    return true;
}

bool DruneConnectionColumnCache::TakeTranslation(const std::string& in_key, bool in_isUniqueNames,
                                                 TakenTranslation& out_taken)
{
    if (!IsEnabled())
    {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_translations.find(in_key);
    // Translations made with the other setting for unique names do not fit, but they stay in the
    // map.
    if ((m_translations.end() == found) || (in_isUniqueNames != found->second.m_isUniqueNames))
    {
        return false;
    }
    Translation& translation = found->second;
    if (!IsFresh(translation.m_readAt, Clock::now()))
    {
        EraseTranslation(found);
        return false;
    }
    // The texts are shared and constant, so only a pointer is copied while the lock is held.
    out_taken.m_texts = translation.m_texts;
    out_taken.m_serial = translation.m_serial;
    // A set given back earlier is moved out, which spares the copy. The next taker finds no spare
    // and copies from m_columns, which itself is never handed out.
    if (!translation.m_spare.IsNull())
    {
        out_taken.m_columns = std::move(translation.m_spare);
        return true;
    }
    out_taken.m_columns.Attach(new DSI::DSIResultSetColumns(true));
    CopyColumns(*translation.m_columns, *out_taken.m_columns);
    return true;
}

void DruneConnectionColumnCache::GiveBack(const std::string& in_key, uint64_t in_serial,
                                          Support::AutoPtr<DSI::DSIResultSetColumns> in_columns)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto found = m_translations.find(in_key);
        // The serial shows whether the key still holds the translation these columns came from; a
        // newer one may have other columns. One spare is kept at most.
        if ((m_translations.end() != found) && (in_serial == found->second.m_serial) && found->second.m_spare.IsNull())
        {
            found->second.m_spare = std::move(in_columns);
            return;
        }
    }
    // Columns no translation takes go outside the lock.
    in_columns.Attach(nullptr);
}

void DruneConnectionColumnCache::KeepTranslation(const std::string& in_key, bool in_isUniqueNames,
                                                 const std::string& in_serverText, DSI::DSIResultSetColumns& in_columns,
                                                 Clock::time_point in_oldestRead, const ReadTicket& in_ticket,
                                                 const std::string& in_writtenText, bool in_isWrittenTextFallback)
{
    const size_t bytes = in_key.size() + in_serverText.size() + in_writtenText.size();
    if (!IsEnabled() || (bytes > MAX_TRANSLATION_BYTES))
    {
        return;
    }
    Translation translation;
    // Its age counts from the oldest read it rests on, not from now, so a translation does not
    // outlive the columns behind it.
    translation.m_readAt = in_oldestRead;
    translation.m_isUniqueNames = in_isUniqueNames;
    translation.m_texts = std::make_shared<const TranslationTexts>(
        TranslationTexts{in_serverText, in_writtenText, in_isWrittenTextFallback});
    translation.m_columns = std::make_unique<DSI::DSIResultSetColumns>(true);
    // Copied before the lock is taken, even though the translation may still be refused below.
    CopyColumns(in_columns, *translation.m_columns);
    std::lock_guard<std::mutex> lock(m_lock);
    // Forget has run since the ticket was drawn, so the translation may rest on columns that have
    // changed.
    if (in_ticket.m_generation != m_generation)
    {
        return;
    }
    const Clock::time_point now = Clock::now();
    DropExpiredTranslations(now);
    const auto found = m_translations.find(in_key);
    if (m_translations.end() != found)
    {
        // Removed before the limits are checked, so that a replacement does not compete with its
        // predecessor. If the new one is then refused, the key is left with none.
        EraseTranslation(found);
    }
    // Bounded in count and bytes: a connection whose statements differ in
    // their literals would otherwise keep one per statement for the
    // lifetime.
    if ((m_translations.size() >= MAX_TRANSLATIONS) || (m_translationBytes + bytes > MAX_TRANSLATION_BYTES) ||
        !IsFresh(in_oldestRead, now))
    {
        return;
    }
    m_translationBytes += bytes;
    // Forget does not reset the counter, so columns taken before it cannot match a translation
    // kept after it.
    translation.m_serial = ++m_lastSerial;
    m_translations.emplace(in_key, std::move(translation));
}

// To be called before the server is asked: a ticket drawn afterwards would miss a Forget that ran
// during the read.
DruneConnectionColumnCache::ReadTicket DruneConnectionColumnCache::BeginRead() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    ReadTicket ticket;
    ticket.m_generation = m_generation;
    // The entry's age counts from before the server answered: it can only
    // be older than the columns it holds, never younger.
    ticket.m_startedAt = Clock::now();
    return ticket;
}

void DruneConnectionColumnCache::Keep(const std::string& in_catalog, const std::string& in_schema,
                                      const std::string& in_table, const DruneTableMetadata& in_metadata,
                                      const ReadTicket& in_ticket)
{
    // A table without columns is not kept, so it is asked for again the next time.
    if (!IsEnabled() || (0 == in_metadata.m_columns->GetColumnCount()))
    {
        return;
    }
    const std::string key = Key(in_catalog, in_schema, in_table);
    // Copied before the lock is taken: the other statements wait only for
    // the map.
    std::unique_ptr<DruneTableMetadata> copy = std::make_unique<DruneTableMetadata>();
    CopyTableMetadata(in_metadata, *copy);
    std::lock_guard<std::mutex> lock(m_lock);
    // For example, a ticket drawn at generation 4 is refused once Forget has raised it to 5.
    if (in_ticket.m_generation != m_generation)
    {
        return;
    }
    // Expired entries go whenever one is added, so that a connection that
    // reads many tables over hours does not keep them all.
    DropExpired(Clock::now());
    // Finds the existing entry or makes a new one; either way both fields are overwritten.
    Entry& entry = m_entries[key];
    entry.m_readAt = in_ticket.m_startedAt;
    entry.m_metadata = std::move(copy);
}

// Errs on the side of false: an unknown word, or a statement with no word at all, counts as a
// change. "-- x", a newline and "select 1" give true, while "MERGE INTO t" gives false.
bool DruneConnectionColumnCache::LeavesTablesUnchanged(const std::string& in_statement)
{
    const size_t start = FirstWordStart(in_statement);
    size_t end = start;
    // Stops at the first character that is no letter, so "SELECT*" still gives SELECT. The cast is
    // needed because isalpha is undefined for negative values.
    while ((end < in_statement.size()) && (0 != std::isalpha(static_cast<unsigned char>(in_statement[end]))))
    {
        ++end;
    }
    // Asked of every statement: the word is compared in place.
    const std::string_view word(in_statement.data() + start, end - start);
    for (const char* unchanging : UNCHANGING_STATEMENT_WORDS)
    {
        if (Support::AsciiEqualNoCase(word, unchanging))
        {
            return true;
        }
    }
    return false;
}

void DruneConnectionColumnCache::Forget()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Raised under the same lock that guards the maps, so a read still under way cannot put its
    // old result back after the clearing.
    ++m_generation;
    m_entries.clear();
    m_translations.clear();
    // Clearing the map bypasses EraseTranslation, so the count is reset by hand.
    m_translationBytes = 0;
}

} // namespace Drune
} // namespace Tavro
