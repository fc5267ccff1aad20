/*
 * Implements the SQL function that fits a written value to its column's length: it returns the
 * value unchanged, pads it, cuts trailing blanks or fails the statement. Lengths are compared in
 * characters, while padding and cutting work on bytes, which agree because a blank is one byte.
 */
#include "CharLengths.h"

#include "TextUtilities.h"

#include <sqlite3.h>

#include <cstddef>
#include <string_view>

namespace FerrowTestServer {

const char* const kCharWrite = "spark_char_write";
const char* const kExceedsLength = "[EXCEED_LIMIT_LENGTH] Exceeds char/varchar type length limitation: ";

namespace {

void CharWrite(sqlite3_context* context, int, sqlite3_value** values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL)
    {
        return sqlite3_result_null(context);
    }
    // The text is fetched before its byte count, since that call may convert the value and the
    // count must describe the converted text.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    std::string_view text(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_value_bytes(values[0])));
    const auto limit = static_cast<std::size_t>(sqlite3_value_int64(values[1]));
    const bool padded = sqlite3_value_int(values[2]) != 0;
    const std::size_t count = CharacterCount(text);
    const bool loading = *static_cast<const bool*>(sqlite3_user_data(context));
    // Loading excuses only values that are too long; a short padded one still goes on to be
    // filled.
    if (count == limit || (count < limit && !padded) || (count > limit && loading))
    {
        return sqlite3_result_value(context, values[0]);
    }
    if (count < limit)
    {
        const std::string filled = std::string(text) + std::string(limit - count, ' ');
        return sqlite3_result_text(context, filled.data(), static_cast<int>(filled.size()), SQLITE_TRANSIENT);
    }
    // Past the limit only blanks may follow, and they are cut: a blank is
    // one byte, so as many bytes go as characters are too many.
    const std::size_t excess = count - limit;
    // With a limit of 3, 'ab' and three blanks has 2 characters too many and 3 blanks, so it keeps
    // one blank; 'abcd' and one blank is refused. Text of blanks alone counts in full.
    const std::size_t kept = text.find_last_not_of(' ');
    const std::size_t blanks = text.size() - (kept == std::string_view::npos ? 0 : kept + 1);
    if (blanks < excess)
    {
        const std::string message = kExceedsLength + std::to_string(limit) + ".";
        return sqlite3_result_error(context, message.c_str(), static_cast<int>(message.size()));
    }
    text.remove_suffix(excess);
    sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

} // namespace

void RegisterCharWrites(sqlite3* db, const bool* loading)
{
    // SQLite keeps the pointer, not the flag's value, so the bool must outlive the registration.
    sqlite3_create_function(db, kCharWrite, 3, SQLITE_UTF8, const_cast<bool*>(loading), CharWrite, nullptr,
                            nullptr);
}

} // namespace FerrowTestServer
