#include "StatementShim.h"

#include <cctype>
#include <cstddef>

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
            const char value = Unescaped(sql[++i]);
            out += value == '\'' ? std::string("''") : std::string(1, value);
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

std::string Upper(const std::string& word)
{
    std::string upper = word;
    for (char& c : upper)
    {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

std::size_t SkipBlanks(const std::string& sql, std::size_t at)
{
    while (at < sql.size() && std::isspace(static_cast<unsigned char>(sql[at])))
    {
        ++at;
    }
    return at;
}

// The word at `at` and where it ends.
std::string WordAt(const std::string& sql, std::size_t at, std::size_t& end)
{
    end = at;
    while (end < sql.size() && IsWordChar(sql[end]))
    {
        ++end;
    }
    return sql.substr(at, end - at);
}

bool IsTextStoredType(const std::string& upper)
{
    return upper == "STRING" || upper == "DATE" || upper == "TIMESTAMP";
}

} // namespace

std::string ToSqliteStatement(const std::string& sql)
{
    std::string out;
    out.reserve(sql.size());
    std::string previousWord;
    for (std::size_t i = 0; i < sql.size();)
    {
        const char c = sql[i];
        if (c == '\'')
        {
            i = CopyStringLiteral(sql, i, out);
            previousWord.clear();
            continue;
        }
        if (c == '`' || c == '"')
        {
            i = CopyQuoted(sql, i, out);
            previousWord.clear();
            continue;
        }
        if (!IsWordChar(c) || (i > 0 && IsWordChar(sql[i - 1])))
        {
            out += c;
            if (!std::isspace(static_cast<unsigned char>(c)))
            {
                previousWord.clear();
            }
            ++i;
            continue;
        }
        std::size_t end = 0;
        const std::string word = WordAt(sql, i, end);
        const std::string upper = Upper(word);
        const std::size_t next = SkipBlanks(sql, end);
        // DATE '...' and TIMESTAMP '...': the text is what is stored.
        if ((upper == "DATE" || upper == "TIMESTAMP") && next < sql.size() && sql[next] == '\'' && previousWord != "AS")
        {
            i = next;
            previousWord.clear();
            continue;
        }
        // INSERT INTO TABLE t: the word TABLE goes.
        if (upper == "TABLE" && previousWord == "INTO")
        {
            i = next;
            previousWord.clear();
            continue;
        }
        // CAST(x AS STRING), AS DATE, AS TIMESTAMP: stored as text.
        if (previousWord == "AS" && IsTextStoredType(upper) && next < sql.size() && sql[next] == ')')
        {
            out += "TEXT";
            i = end;
            previousWord.clear();
            continue;
        }
        out += word;
        previousWord = upper;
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
