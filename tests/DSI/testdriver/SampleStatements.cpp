/*
 * Parses SQL text into sample statements with a small hand-written reader. Tokenize splits the
 * text into one token list per statement, and a StatementReader then walks each list from left to
 * right without going back, m_next being its position. Keyword and Symbol consume a token only if
 * it matches, so they can choose a branch or, inside Expect, demand a token. A mismatch raises an
 * error that carries the whole text, so a caller gets either every statement or none.
 */
#include "SampleStatements.h"

#include "DSI/DSIException.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/TypedDataWrapper/TDWGuid.h"

#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

namespace FerrowTest {

using Tavro::Support::tavro_wstring;

namespace {

struct Token
{
    enum Kind
    {
        WORD,
        NUMBER,
        STRING,
        SYMBOL
    };

    // Kept apart from the text so that the quoted string 'NULL' is not taken for the keyword NULL.
    Kind m_kind;
    // A string's value, without quotes and with '' as one quote.
    std::string m_text;
};

typedef std::vector<Token> Tokens;

[[noreturn]] void RaiseUnsupported(const std::string& in_utf8)
{
    TAVROTHROW(Tavro::DSI::DSIException(
        Tavro::Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, tavro_wstring(L"SampleUnsupportedStatement"),
        std::vector<tavro_wstring>{
            tavro_wstring(in_utf8.data(), static_cast<int32_t>(in_utf8.size()), Tavro::Support::ENC_UTF_8)}));
}

bool IsWordCharacter(char in_char)
{
    return std::isalnum(static_cast<unsigned char>(in_char)) || ('_' == in_char);
}

// The quoted text starting at in_at (its opening quote); in_at ends past the
// closing quote.
std::string ReadString(const std::string& in_utf8, size_t& io_at)
{
    // Two quotes in a row stand for one, so 'it''s' gives it's. Semicolons and spaces inside the
    // quotes are plain text here and do not end the statement.
    std::string value;
    for (++io_at; io_at < in_utf8.size(); ++io_at)
    {
        if ('\'' != in_utf8[io_at])
        {
            value += in_utf8[io_at];
        }
        else if ((io_at + 1 < in_utf8.size()) && ('\'' == in_utf8[io_at + 1]))
        {
            value += '\'';
            ++io_at;
        }
        else
        {
            ++io_at;
            return value;
        }
    }
    // The text ended before a closing quote was found.
    RaiseUnsupported(in_utf8);
}

// The statements' tokens; empty statements are left out.
std::vector<Tokens> Tokenize(const std::string& in_utf8)
{
    // Each semicolon opens a new list, even with nothing after it: "A;;B;" makes four lists, of
    // which the two empty ones are dropped at the end.
    std::vector<Tokens> statements(1);
    size_t at = 0;
    while (at < in_utf8.size())
    {
        const char next = in_utf8[at];
        const size_t start = at;
        if (std::isspace(static_cast<unsigned char>(next)))
        {
            ++at;
        }
        else if (';' == next)
        {
            statements.emplace_back();
            ++at;
        }
        else if ('\'' == next)
        {
            statements.back().push_back({Token::STRING, ReadString(in_utf8, at)});
        }
        else if (std::isdigit(static_cast<unsigned char>(next)) || IsWordCharacter(next))
        {
            // The first character decides the kind, but letters and underscores are taken in as
            // well: "12ab" becomes one NUMBER token, which ReadLiteral later refuses. A minus sign
            // is a symbol of its own.
            const bool isNumber = std::isdigit(static_cast<unsigned char>(next));
            while ((at < in_utf8.size()) && IsWordCharacter(in_utf8[at]))
            {
                ++at;
            }
            statements.back().push_back({isNumber ? Token::NUMBER : Token::WORD, in_utf8.substr(start, at - start)});
        }
        else
        {
            statements.back().push_back({Token::SYMBOL, std::string(1, next)});
            ++at;
        }
    }
    std::vector<Tokens> nonEmpty;
    for (Tokens& statement : statements)
    {
        if (!statement.empty())
        {
            nonEmpty.push_back(std::move(statement));
        }
    }
    return nonEmpty;
}

// Characters of UTF-8 text: its bytes that start one.
uint32_t CharacterCount(const std::string& in_utf8)
{
    uint32_t count = 0;
    for (char byte : in_utf8)
    {
        // Continuation bytes have the form 10xxxxxx and are not counted, so "Zo\xc3\xab" is four
        // bytes but three characters.
        count += (0x80 != (static_cast<unsigned char>(byte) & 0xC0)) ? 1 : 0;
    }
    return count;
}

// Reads one statement's tokens; any mismatch raises the unsupported
// statement error for the whole text.
class StatementReader
{
public:
    StatementReader(const Tokens& in_tokens, const std::string& in_text) : m_tokens(in_tokens), m_text(in_text) {}

    SampleStatement Read()
    {
        // Starts as a wait, so the last branch below has to check its words but sets no kind.
        SampleStatement statement{SampleStatement::WAIT_FOR_CANCEL};
        if (Keyword("SELECT"))
        {
            ReadSelect(statement);
        }
        else if (Keyword("INSERT"))
        {
            ReadInsert(statement);
        }
        else if (Keyword("DELETE"))
        {
            // The && runs from left to right and stops at the first mismatch, so the words are
            // consumed in the order written here.
            Expect(Keyword("FROM") && Keyword("sink"));
            statement.m_kind = SampleStatement::DELETE_SINK;
        }
        else
        {
            Expect(Keyword("WAIT") && Keyword("FOR") && Keyword("CANCEL"));
        }
        // Refuses leftover tokens, as in "DELETE FROM sink x".
        Expect(m_next == m_tokens.size());
        return statement;
    }

private:
    void ReadSelect(SampleStatement& out_statement)
    {
        if (Symbol('*'))
        {
            // Makes sure that a word is there before the lookup below reads and consumes it. An
            // unknown table is then refused like a syntax error.
            Expect(Keyword("FROM") && (m_next < m_tokens.size()) && (Token::WORD == m_tokens[m_next].m_kind));
            out_statement.m_kind = SampleStatement::SELECT_TABLE;
            out_statement.m_table = FindSampleTable(m_tokens[m_next++].m_text);
            Expect(nullptr != out_statement.m_table);
            return;
        }
        out_statement.m_kind = SampleStatement::SELECT_LITERALS;
        // The row has to exist first, because ReadLiteral appends its cell to row 0.
        out_statement.m_literals.m_rows.emplace_back();
        do
        {
            ReadLiteral(out_statement.m_literals);
            TestColumnScript& column = out_statement.m_literals.m_columns.back();
            // Named after the column was added, so numbering starts at 1: SELECT 7, 'ab' gives c1
            // and c2.
            column.m_name = "c" + std::to_string(out_statement.m_literals.m_columns.size());
        } while (Symbol(','));
    }

    void ReadInsert(SampleStatement& out_statement)
    {
        Expect(Keyword("INTO") && Keyword("sink") && Keyword("VALUES") && Symbol('('));
        // Either both values are markers or both are literals. A mix such as (1, ?) fails, since
        // ReadLiteral does not accept a question mark.
        if (Symbol('?'))
        {
            Expect(Symbol(',') && Symbol('?') && Symbol(')'));
            out_statement.m_kind = SampleStatement::INSERT_PARAMETERS;
            return;
        }
        out_statement.m_kind = SampleStatement::INSERT_LITERALS;
        TestResultScript& row = out_statement.m_literals;
        row.m_rows.emplace_back();
        ReadLiteral(row);
        Expect(Symbol(','));
        ReadLiteral(row);
        // The id must be an integer that is not NULL. The body may be NULL, because ReadLiteral
        // gives a NULL the VARCHAR type, but an integer or a GUID is refused.
        Expect(Symbol(')') && (SQL_INTEGER == row.m_columns[0].m_sqlType) && !row.m_rows[0][0].m_isNull &&
               (SQL_VARCHAR == row.m_columns[1].m_sqlType));
    }

    // An integer, a quoted text, a GUID ({guid '<text>'}) or NULL, as one
    // more column and cell.
    void ReadLiteral(TestResultScript& io_row)
    {
        Expect(m_next < m_tokens.size());
        const Token& token = m_tokens[m_next++];
        if ((Token::WORD == token.m_kind) && IsKeyword(token, "NULL"))
        {
            // NULL has no type of its own here, so it is described as text of length 1.
            io_row.m_columns.push_back(TestColumnScript{SQL_VARCHAR, 1});
            io_row.m_rows[0].push_back(TestCell::Null());
        }
        else if (Token::STRING == token.m_kind)
        {
            // The length counts characters, not bytes, and is at least 1 even for the empty string
            // ''.
            io_row.m_columns.push_back(
                TestColumnScript{SQL_VARCHAR, std::max<uint32_t>(1, CharacterCount(token.m_text))});
            io_row.m_rows[0].push_back(TestCell::Bytes(token.m_text));
        }
        else if ((Token::SYMBOL == token.m_kind) && ("{" == token.m_text))
        {
            Expect(Keyword("guid") && (m_next < m_tokens.size()) && (Token::STRING == m_tokens[m_next].m_kind));
            const Tavro::Support::TDWGuid guid(m_tokens[m_next++].m_text.c_str(), false);
            Expect(guid.IsValid() && Symbol('}'));
            io_row.m_columns.push_back(TestColumnScript{SQL_GUID});
            io_row.m_rows[0].push_back(TestCell::Of(guid));
        }
        else
        {
            const bool isNegative = (Token::SYMBOL == token.m_kind) && ("-" == token.m_text);
            // The sign is joined to the digits before parsing, so that -2147483648 fits although
            // 2147483648 alone is out of range. As spaces are dropped between tokens, "- 5" reads
            // as -5 too.
            const std::string digits = isNegative ? "-" + NumberAfterSign() : token.m_text;
            Expect(isNegative || (Token::NUMBER == token.m_kind));
            int32_t value = 0;
            const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            // Refuses numbers outside 32 bits and tokens such as "12ab", where parsing stops
            // before the end.
            Expect((std::errc() == parsed.ec) && (digits.data() + digits.size() == parsed.ptr));
            io_row.m_columns.push_back(TestColumnScript{SQL_INTEGER});
            io_row.m_rows[0].push_back(TestCell::Of(value));
        }
    }

    std::string NumberAfterSign()
    {
        Expect((m_next < m_tokens.size()) && (Token::NUMBER == m_tokens[m_next].m_kind));
        return m_tokens[m_next++].m_text;
    }

    static bool IsKeyword(const Token& in_token, const char* in_keyword)
    {
        const std::string& text = in_token.m_text;
        size_t i = 0;
        for (; (i < text.size()) && ('\0' != in_keyword[i]); ++i)
        {
            if (std::toupper(static_cast<unsigned char>(text[i])) !=
                std::toupper(static_cast<unsigned char>(in_keyword[i])))
            {
                return false;
            }
        }
        // Both texts must end together; otherwise "SEL" would pass for "SELECT".
        return (i == text.size()) && ('\0' == in_keyword[i]);
    }

    bool Keyword(const char* in_keyword)
    {
        // Leaves m_next alone on a mismatch, so the caller can try another word at the same place.
        if ((m_next < m_tokens.size()) && (Token::WORD == m_tokens[m_next].m_kind) &&
            IsKeyword(m_tokens[m_next], in_keyword))
        {
            ++m_next;
            return true;
        }
        return false;
    }

    bool Symbol(char in_symbol)
    {
        if ((m_next < m_tokens.size()) && (Token::SYMBOL == m_tokens[m_next].m_kind) &&
            (std::string(1, in_symbol) == m_tokens[m_next].m_text))
        {
            ++m_next;
            return true;
        }
        return false;
    }

    void Expect(bool in_condition) const
    {
        if (!in_condition)
        {
            RaiseUnsupported(m_text);
        }
    }

    // Both are references, so the tokens and the text must outlive the reader.
    // ParseSampleStatements uses each reader within a single expression.
    const Tokens& m_tokens;
    const std::string& m_text;
    size_t m_next = 0;
};

} // namespace

std::vector<SampleStatement> ParseSampleStatements(const std::string& in_utf8)
{
    std::vector<SampleStatement> statements;
    for (const Tokens& tokens : Tokenize(in_utf8))
    {
        statements.push_back(StatementReader(tokens, in_utf8).Read());
    }
    // Text of only spaces and semicolons is an error, so a returned list has at least one
    // statement, which the SampleQueryExecutor constructor needs.
    if (statements.empty())
    {
        RaiseUnsupported(in_utf8);
    }
    for (const SampleStatement& statement : statements)
    {
        // A parameterized insert must stand alone: ParametersOf declares parameters just for a
        // single statement, so in a batch its markers would have none.
        if ((SampleStatement::INSERT_PARAMETERS == statement.m_kind) && (1 != statements.size()))
        {
            RaiseUnsupported(in_utf8);
        }
    }
    return statements;
}

} // namespace FerrowTest
