#include "StatementShim.h"

#include <cctype>
#include <cstddef>
#include <string_view>

namespace FerrowTestServer {

namespace {

// The character a backslash escape of a Spark string literal stands for.
char Unescaped(char escaped)
{
    switch (escaped)
    {
    case 'n':
        return '\n';
    case 't':
        return '\t';
    case 'r':
        return '\r';
    case 'b':
        return '\b';
    case '0':
        return '\0';
    default:
        return escaped;
    }
}

// Copies the Spark literal that starts at `at` as an SQLite literal (quotes
// doubled, no escapes); returns the position after it.
std::size_t CopyStringLiteral(const std::string& sql, std::size_t at, std::string& out)
{
    out += '\'';
    std::size_t i = at + 1;
    for (; i < sql.size(); ++i)
    {
        const char c = sql[i];
        if (c == '\\' && i + 1 < sql.size())
        {
            const char escaped = sql[++i];
            // Spark keeps \% and \_ whole, for LIKE patterns.
            if (escaped == '%' || escaped == '_')
            {
                out += '\\';
                out += escaped;
                continue;
            }
            const char value = Unescaped(escaped);
            out += value;
            if (value == '\'')
            {
                out += '\'';
            }
            continue;
        }
        if (c == '\'')
        {
            // Spark also reads '' inside a literal as one quote.
            if (i + 1 < sql.size() && sql[i + 1] == '\'')
            {
                out += "''";
                ++i;
                continue;
            }
            break;
        }
        out += c;
    }
    out += '\'';
    return i < sql.size() ? i + 1 : i;
}

std::size_t CopyQuoted(const std::string& sql, std::size_t at, std::string& out)
{
    const char quote = sql[at];
    std::size_t end = sql.find(quote, at + 1);
    end = end == std::string::npos ? sql.size() : end + 1;
    out.append(sql, at, end - at);
    return end;
}

bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Whether the word is the keyword, written in any letter case.
bool IsKeyword(std::string_view word, std::string_view upperKeyword)
{
    if (word.size() != upperKeyword.size())
    {
        return false;
    }
    for (std::size_t at = 0; at < word.size(); ++at)
    {
        if (std::toupper(static_cast<unsigned char>(word[at])) != upperKeyword[at])
        {
            return false;
        }
    }
    return true;
}

std::size_t SkipBlanks(const std::string& sql, std::size_t at)
{
    while (at < sql.size() && std::isspace(static_cast<unsigned char>(sql[at])))
    {
        ++at;
    }
    return at;
}

// The word at `at`.
std::string_view WordAt(const std::string& sql, std::size_t at)
{
    std::size_t end = at;
    while (end < sql.size() && IsWordChar(sql[end]))
    {
        ++end;
    }
    return std::string_view(sql).substr(at, end - at);
}

bool IsTextStoredType(std::string_view word)
{
    return IsKeyword(word, "STRING") || IsKeyword(word, "DATE") || IsKeyword(word, "TIMESTAMP");
}

// The one word before the current one that a rewrite looks at, when only
// blanks stand between them.
enum class Preceding
{
    Nothing,
    As,
    Into,
    OtherWord
};

Preceding PrecedingOf(std::string_view word)
{
    return IsKeyword(word, "AS") ? Preceding::As : IsKeyword(word, "INTO") ? Preceding::Into : Preceding::OtherWord;
}

} // namespace

std::string ToSqliteStatement(const std::string& sql)
{
    std::string out;
    out.reserve(sql.size() + sql.size() / 8);
    Preceding previous = Preceding::Nothing;
    for (std::size_t i = 0; i < sql.size();)
    {
        const char c = sql[i];
        if (c == '\'')
        {
            i = CopyStringLiteral(sql, i, out);
            previous = Preceding::Nothing;
            continue;
        }
        if (c == '`' || c == '"')
        {
            i = CopyQuoted(sql, i, out);
            previous = Preceding::Nothing;
            continue;
        }
        if (!IsWordChar(c) || (i > 0 && IsWordChar(sql[i - 1])))
        {
            out += c;
            if (!std::isspace(static_cast<unsigned char>(c)))
            {
                previous = Preceding::Nothing;
            }
            ++i;
            continue;
        }
        const std::string_view word = WordAt(sql, i);
        const std::size_t end = i + word.size();
        const std::size_t next = SkipBlanks(sql, end);
        const char following = next < sql.size() ? sql[next] : '\0';
        // DATE '...' and TIMESTAMP '...': the text is what is stored.
        if ((IsKeyword(word, "DATE") || IsKeyword(word, "TIMESTAMP")) && following == '\'' && previous != Preceding::As)
        {
            i = next;
            previous = Preceding::Nothing;
            continue;
        }
        // LEFT(a, n) and RIGHT(a, n): SQLite reads the words as join keywords,
        // so the calls name the functions quoted.
        if ((IsKeyword(word, "LEFT") || IsKeyword(word, "RIGHT")) && following == '(')
        {
            out += '`';
            out += word;
            out += '`';
            i = end;
            previous = Preceding::Nothing;
            continue;
        }
        // INSERT INTO TABLE t: the word TABLE goes.
        if (previous == Preceding::Into && IsKeyword(word, "TABLE"))
        {
            i = next;
            previous = Preceding::Nothing;
            continue;
        }
        // CAST(x AS STRING), AS DATE, AS TIMESTAMP: stored as text.
        if (previous == Preceding::As && IsTextStoredType(word) && following == ')')
        {
            out += "TEXT";
            i = end;
            previous = Preceding::Nothing;
            continue;
        }
        out += word;
        previous = PrecedingOf(word);
        i = end;
    }
    return out;
}

namespace {

// The end of the word of the text that begins at in_at, compared ignoring
// case; npos when the text has another word there.
std::size_t AfterWord(const std::string& sql, std::size_t at, const char* word)
{
    std::size_t end = at;
    for (const char* w = word; *w; ++w, ++end)
    {
        if (end >= sql.size() || std::toupper(static_cast<unsigned char>(sql[end])) != *w)
        {
            return std::string::npos;
        }
    }
    return (end < sql.size() && IsWordChar(sql[end])) ? std::string::npos : end;
}

// The end of the name at in_at: backquoted (doubled backquotes inside) or a
// bare word; in_at itself when there is none.
std::size_t AfterName(const std::string& sql, std::size_t at)
{
    if (at < sql.size() && sql[at] == '`')
    {
        for (std::size_t end = at + 1; end < sql.size(); ++end)
        {
            if (sql[end] == '`' && (end + 1 >= sql.size() || sql[end + 1] != '`'))
            {
                return end + 1;
            }
            end += (sql[end] == '`') ? 1 : 0;
        }
        return at;
    }
    std::size_t end = at;
    while (end < sql.size() && IsWordChar(sql[end]))
    {
        ++end;
    }
    return end;
}

} // namespace

std::string QualifyCreateTableAsSelect(const std::string& sql, const std::string& schema)
{
    std::size_t at = AfterWord(sql, SkipBlanks(sql, 0), "CREATE");
    at = (at == std::string::npos) ? at : AfterWord(sql, SkipBlanks(sql, at), "TABLE");
    if (at == std::string::npos)
    {
        return sql;
    }
    const std::size_t name = SkipBlanks(sql, at);
    const std::size_t nameEnd = AfterName(sql, name);
    const std::size_t next = SkipBlanks(sql, nameEnd);
    if (nameEnd == name || (next < sql.size() && sql[next] == '.') ||
        AfterWord(sql, next, "AS") == std::string::npos)
    {
        return sql;
    }
    std::string quoted;
    for (const char c : schema)
    {
        quoted += (c == '`') ? "``" : std::string(1, c);
    }
    return sql.substr(0, name) + "`" + quoted + "`." + sql.substr(name);
}

} // namespace FerrowTestServer
