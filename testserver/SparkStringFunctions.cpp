#include "SparkStringFunctions.h"

#include "SqliteArguments.h"

#include <sqlite3.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace FerrowTestServer {

namespace {

std::string_view ViewOf(sqlite3_value* value)
{
    const unsigned char* text = sqlite3_value_text(value);
    return text ? std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_value_bytes(value)))
                : std::string_view();
}

icu::UnicodeString UnicodeOf(sqlite3_value* value)
{
    const std::string_view text = ViewOf(value);
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

void AnswerText(sqlite3_context* context, std::string_view text)
{
    sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void AnswerUnicode(sqlite3_context* context, const icu::UnicodeString& text)
{
    std::string bytes;
    AnswerText(context, text.toUTF8String(bytes));
}

// The first n code points (all when it has fewer), none for n <= 0.
icu::UnicodeString FirstCodePoints(const icu::UnicodeString& text, std::int64_t n)
{
    if (n <= 0)
    {
        return icu::UnicodeString();
    }
    if (n >= text.countChar32())
    {
        return text;
    }
    return text.tempSubString(0, text.moveIndex32(0, static_cast<int32_t>(n)));
}

// rpad(s, len[, pad]): s cut or padded on the right to len characters with
// the pad repeated (a blank by default); an empty pad pads nothing.
void RightPad(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    const icu::UnicodeString text = UnicodeOf(values[0]);
    const std::int64_t wanted = sqlite3_value_int64(values[1]);
    const icu::UnicodeString pad = count == 3 ? UnicodeOf(values[2]) : icu::UnicodeString(u" ");
    const std::int64_t length = text.countChar32();
    if (wanted <= length || pad.isEmpty())
    {
        return AnswerUnicode(context, FirstCodePoints(text, wanted));
    }
    if (wanted * 4 > sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1))
    {
        return sqlite3_result_error_toobig(context);
    }
    icu::UnicodeString padded = text;
    const std::int64_t padLength = pad.countChar32();
    std::int64_t missing = wanted - length;
    for (; missing >= padLength; missing -= padLength)
    {
        padded += pad;
    }
    AnswerUnicode(context, padded + FirstCodePoints(pad, missing));
}

// translate(s, from, to): each character of s found in from becomes the
// character at its place in to, or goes when to is shorter; a character
// given twice in from keeps its first place.
void Translate(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    const icu::UnicodeString from = UnicodeOf(values[1]);
    const icu::UnicodeString to = UnicodeOf(values[2]);
    std::map<UChar32, std::optional<UChar32>> replacements;
    for (int32_t at = 0, place = 0; at < from.length(); at = from.moveIndex32(at, 1), ++place)
    {
        const int32_t toAt = to.moveIndex32(0, place);
        const bool replaced = to.countChar32(0, toAt) == place && toAt < to.length();
        replacements.emplace(from.char32At(at), replaced ? std::optional<UChar32>(to.char32At(toAt)) : std::nullopt);
    }
    const icu::UnicodeString text = UnicodeOf(values[0]);
    icu::UnicodeString out;
    for (int32_t at = 0; at < text.length(); at = text.moveIndex32(at, 1))
    {
        const UChar32 code = text.char32At(at);
        const auto found = replacements.find(code);
        if (found == replacements.end())
        {
            out.append(code);
        }
        else if (found->second)
        {
            out.append(*found->second);
        }
    }
    AnswerUnicode(context, out);
}

// concat_ws(sep, s...): the values that are not NULL joined by sep; NULL
// only for a NULL separator.
void ConcatWithSeparator(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (count == 0 || sqlite3_value_type(values[0]) == SQLITE_NULL)
    {
        return sqlite3_result_null(context);
    }
    const std::string separator(ViewOf(values[0]));
    std::string out;
    bool first = true;
    for (int index = 1; index < count; ++index)
    {
        if (sqlite3_value_type(values[index]) == SQLITE_NULL)
        {
            continue;
        }
        out += (first ? "" : separator);
        out += ViewOf(values[index]);
        first = false;
    }
    AnswerText(context, out);
}

// The regular expression of a function's argument; null after answering
// Spark's error when it does not compile.
std::unique_ptr<icu::RegexMatcher> MatcherOf(sqlite3_context* context, sqlite3_value* pattern, const char* function)
{
    UErrorCode status = U_ZERO_ERROR;
    auto matcher = std::make_unique<icu::RegexMatcher>(UnicodeOf(pattern), 0, status);
    if (U_FAILURE(status))
    {
        const std::string refusal = std::string("[INVALID_PARAMETER_VALUE.PATTERN] The value of parameter(s) `regexp` "
                                                "in `") +
                                    function + "` is invalid: '" + std::string(ViewOf(pattern)) + "'.";
        sqlite3_result_error(context, refusal.c_str(), static_cast<int>(refusal.size()));
        return nullptr;
    }
    return matcher;
}

// regexp_replace(s, regexp, replacement[, position]): every match from the
// position (1 for the first character, as Java counts UTF-16 units)
// replaced, $n naming a group and a backslash escaping the next character;
// the text before the position is kept.
void RegexReplace(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    const std::int64_t position = count == 4 ? sqlite3_value_int64(values[3]) : 1;
    if (position <= 0)
    {
        const std::string refusal = "[INVALID_PARAMETER_VALUE] The value of parameter(s) `position` in "
                                    "`regexp_replace` is invalid: expects a positive value, but got " +
                                    std::to_string(position) + ".";
        return sqlite3_result_error(context, refusal.c_str(), static_cast<int>(refusal.size()));
    }
    const icu::UnicodeString text = UnicodeOf(values[0]);
    std::unique_ptr<icu::RegexMatcher> matcher = MatcherOf(context, values[1], "regexp_replace");
    if (!matcher)
    {
        return;
    }
    if (position > 1 && position - 1 >= text.length())
    {
        return AnswerUnicode(context, text);
    }
    UErrorCode status = U_ZERO_ERROR;
    matcher->reset(text);
    matcher->region(static_cast<int32_t>(position - 1), text.length(), status);
    const icu::UnicodeString replacement = UnicodeOf(values[2]);
    icu::UnicodeString out;
    while (U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status))
    {
        matcher->appendReplacement(out, replacement, status);
    }
    if (U_FAILURE(status))
    {
        return sqlite3_result_error(context, u_errorName(status), -1);
    }
    matcher->appendTail(out);
    AnswerUnicode(context, out);
}

// regexp_extract(s, regexp[, group]): the group (1 by default, 0 the whole
// match) of the first match; empty when nothing matches or the group took
// no part. A group the expression does not have fails, as Spark's does.
void RegexExtract(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    const std::int64_t group = count == 3 ? sqlite3_value_int64(values[2]) : 1;
    std::unique_ptr<icu::RegexMatcher> matcher = MatcherOf(context, values[1], "regexp_extract");
    if (!matcher)
    {
        return;
    }
    const icu::UnicodeString text = UnicodeOf(values[0]);
    UErrorCode status = U_ZERO_ERROR;
    matcher->reset(text);
    if (!matcher->find(status) || U_FAILURE(status))
    {
        return AnswerText(context, "");
    }
    if (group < 0 || group > matcher->groupCount())
    {
        const std::string refusal = "[INVALID_PARAMETER_VALUE.REGEX_GROUP_INDEX] The value of parameter(s) `idx` in "
                                    "`regexp_extract` is invalid: Expects group index between 0 and " +
                                    std::to_string(matcher->groupCount()) + ", but got " + std::to_string(group) +
                                    ".";
        return sqlite3_result_error(context, refusal.c_str(), static_cast<int>(refusal.size()));
    }
    const auto index = static_cast<int32_t>(group);
    if (matcher->start(index, status) < 0)
    {
        return AnswerText(context, "");
    }
    AnswerUnicode(context, matcher->group(index, status));
}

// substring_index(s, delim, n): s before the n-th delimiter from the left,
// or for a negative n after the n-th from the right; all of s when it has
// fewer, nothing for n = 0 or an empty delimiter. Delimiters may overlap,
// as Spark searches them byte by byte.
void SubstringIndex(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    const std::string_view text = ViewOf(values[0]);
    const std::string_view delimiter = ViewOf(values[1]);
    std::int64_t n = sqlite3_value_int64(values[2]);
    if (delimiter.empty() || n == 0)
    {
        return AnswerText(context, "");
    }
    if (n > 0)
    {
        std::size_t at = std::string_view::npos;
        for (; n > 0; --n)
        {
            at = text.find(delimiter, at == std::string_view::npos ? 0 : at + 1);
            if (at == std::string_view::npos)
            {
                return AnswerText(context, text);
            }
        }
        return AnswerText(context, text.substr(0, at));
    }
    if (delimiter.size() > text.size())
    {
        return AnswerText(context, text);
    }
    std::size_t at = text.size() - delimiter.size() + 1;
    for (; n < 0; ++n)
    {
        if (at == 0)
        {
            return AnswerText(context, text);
        }
        at = text.rfind(delimiter, at - 1);
        if (at == std::string_view::npos)
        {
            return AnswerText(context, text);
        }
    }
    AnswerText(context, text.substr(at + delimiter.size()));
}


// split_part(str, delimiter, part): the part-th piece of str cut at every
// delimiter (counted from the end when negative), empty past the last one;
// an empty delimiter leaves str one piece. Part 0 fails the statement.
void SplitPart(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    const std::int64_t part = sqlite3_value_int64(values[2]);
    if (part == 0)
    {
        const std::string refusal = "[INVALID_INDEX_OF_ZERO] The index 0 is invalid. An index shall be either < 0 or "
                                    "> 0 (the first element has index 1).";
        return sqlite3_result_error(context, refusal.c_str(), static_cast<int>(refusal.size()));
    }
    const std::string_view text = ViewOf(values[0]);
    const std::string_view delimiter = ViewOf(values[1]);
    std::vector<std::string_view> pieces;
    if (delimiter.empty())
    {
        pieces.push_back(text);
    }
    else
    {
        std::size_t start = 0;
        for (std::size_t at = text.find(delimiter); at != std::string_view::npos; at = text.find(delimiter, start))
        {
            pieces.push_back(text.substr(start, at - start));
            start = at + delimiter.size();
        }
        pieces.push_back(text.substr(start));
    }
    const auto pieceCount = static_cast<std::int64_t>(pieces.size());
    if (part > pieceCount || part < -pieceCount)
    {
        return AnswerText(context, "");
    }
    AnswerText(context, pieces[static_cast<std::size_t>(part > 0 ? part - 1 : pieceCount + part)]);
}

// btrim(str[, chars]): str without the blanks (U+0020 only, as Spark's trim
// takes) or the characters of chars at either end.
void BothTrim(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    const icu::UnicodeString text = UnicodeOf(values[0]);
    const icu::UnicodeString chars = count > 1 ? UnicodeOf(values[1]) : icu::UnicodeString(u" ");
    const auto trimmed = [&](UChar32 c) { return chars.indexOf(c) >= 0; };
    int32_t start = 0;
    while (start < text.length() && trimmed(text.char32At(start)))
    {
        start = text.moveIndex32(start, 1);
    }
    int32_t end = text.length();
    while (end > start && trimmed(text.char32At(text.moveIndex32(end, -1))))
    {
        end = text.moveIndex32(end, -1);
    }
    AnswerUnicode(context, text.tempSubStringBetween(start, end));
}

// The digits of a number's text rounded half to even to places digits
// after the point, as Java's DecimalFormat rounds: "-1234.5" to 0 places
// is "-1234", -0.4 "-0"; nothing for text that is no plain decimal number.
std::optional<std::string> RoundedHalfEven(std::string_view number, int places)
{
    const bool negative = !number.empty() && number[0] == '-';
    number.remove_prefix(!number.empty() && (number[0] == '-' || number[0] == '+') ? 1 : 0);
    const std::size_t point = number.find('.');
    std::string whole(number.substr(0, point));
    std::string fraction(point == std::string_view::npos ? std::string_view() : number.substr(point + 1));
    const auto digitsOnly = [](const std::string& digits) {
        return digits.find_first_not_of("0123456789") == std::string::npos;
    };
    if ((whole.empty() && fraction.empty()) || !digitsOnly(whole) || !digitsOnly(fraction))
    {
        return std::nullopt;
    }
    // DecimalFormat keeps the sign of a negative value that rounds to zero.
    const bool zero = (whole + fraction).find_first_not_of('0') == std::string::npos;
    whole = whole.empty() ? "0" : whole;
    fraction.resize(std::max(fraction.size(), static_cast<std::size_t>(places)), '0');
    std::string kept = whole + fraction.substr(0, static_cast<std::size_t>(places));
    const std::string dropped = fraction.substr(static_cast<std::size_t>(places));
    const bool beyondHalf = !dropped.empty() && (dropped[0] > '5' || (dropped[0] == '5' &&
                                                                    dropped.find_first_not_of('0', 1) != std::string::npos));
    const bool half = !dropped.empty() && dropped[0] == '5' && dropped.find_first_not_of('0', 1) == std::string::npos;
    if (beyondHalf || (half && (kept.back() - '0') % 2 == 1))
    {
        std::size_t at = kept.size();
        while (at > 0 && kept[at - 1] == '9')
        {
            kept[--at] = '0';
        }
        if (at == 0)
        {
            kept.insert(kept.begin(), '1');
        }
        else
        {
            ++kept[at - 1];
        }
    }
    const std::size_t wholeDigits = kept.size() - static_cast<std::size_t>(places);
    std::string out = kept.substr(0, wholeDigits);
    out = out.substr(std::min(out.find_first_not_of('0'), out.size() - 1));
    if (places > 0)
    {
        out += "." + kept.substr(wholeDigits);
    }
    return (negative && !zero ? "-" : "") + out;
}

// The whole digits grouped by threes with commas.
std::string Grouped(const std::string& rounded)
{
    const std::size_t sign = !rounded.empty() && rounded[0] == '-' ? 1 : 0;
    const std::size_t point = std::min(rounded.find('.'), rounded.size());
    std::string out = rounded.substr(0, sign);
    for (std::size_t at = sign; at < point; ++at)
    {
        if (at > sign && (point - at) % 3 == 0)
        {
            out += ',';
        }
        out += rounded[at];
    }
    return out + rounded.substr(point);
}

// format_number(x, d): x rounded half to even to d places and written
// with grouped whole digits ("#,###,##0.00"); NULL for a negative d. A
// DOUBLE is rounded by its exact binary value, as DecimalFormat rounds
// one; text (a DECIMAL) by its digits.
void FormatNumber(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values) || sqlite3_value_type(values[1]) == SQLITE_TEXT ||
        sqlite3_value_int64(values[1]) < 0 || sqlite3_value_int64(values[1]) > 340)
    {
        return sqlite3_result_null(context);
    }
    const int places = static_cast<int>(sqlite3_value_int64(values[1]));
    std::optional<std::string> rounded;
    if (sqlite3_value_type(values[0]) == SQLITE_FLOAT)
    {
        const double value = sqlite3_value_double(values[0]);
        if (!std::isfinite(value))
        {
            return sqlite3_result_null(context);
        }
        // glibc prints the exact binary value rounded half to even.
        std::vector<char> buffer(static_cast<std::size_t>(places) + 400);
        std::snprintf(buffer.data(), buffer.size(), "%.*f", places, value);
        rounded = RoundedHalfEven(buffer.data(), places);
        // DecimalFormat keeps the sign of any negative double, -0.0 too.
        if (rounded && std::signbit(value) && rounded->front() != '-')
        {
            rounded->insert(rounded->begin(), '-');
        }
    }
    else
    {
        rounded = RoundedHalfEven(ViewOf(values[0]), places);
    }
    if (!rounded)
    {
        return sqlite3_result_null(context);
    }
    AnswerText(context, Grouped(*rounded));
}

} // namespace

void RegisterSparkStringFunctions(sqlite3* db)
{
    struct Registration
    {
        const char* name;
        int arguments; // -1 for any number
        void (*function)(sqlite3_context*, int, sqlite3_value**);
    };
    static const Registration kFunctions[] = {
        {"rpad", 2, RightPad},
        {"rpad", 3, RightPad},
        {"translate", 3, Translate},
        {"concat_ws", -1, ConcatWithSeparator},
        {"regexp_replace", 3, RegexReplace},
        {"regexp_replace", 4, RegexReplace},
        {"regexp_extract", 2, RegexExtract},
        {"regexp_extract", 3, RegexExtract},
        {"substring_index", 3, SubstringIndex},
        {"split_part", 3, SplitPart},
        {"btrim", 1, BothTrim},
        {"btrim", 2, BothTrim},
        {"format_number", 2, FormatNumber},
    };
    for (const Registration& registration : kFunctions)
    {
        sqlite3_create_function(db, registration.name, registration.arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                nullptr, registration.function, nullptr, nullptr);
    }
}

} // namespace FerrowTestServer
