/*
 * Recognises the wrapper around a query by consuming its fixed words from both ends and returns
 * what lies between. The helpers move a position: begin runs forward over the head, end runs
 * backward over the tail. The text in the middle is not scanned, so the cost does not grow with
 * parsing the query.
 */
#include "LimitZeroForm.h"

#include <cctype>
#include <cstddef>

namespace FerrowTestServer {

namespace {

// The cast matters because isspace is undefined for negative values, which bytes above 127 can be
// as plain char.
bool IsBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Moves past blanks; false when fewer than `least` stood there.
bool SkipBlanksForward(const std::string& text, std::size_t& at, std::size_t least)
{
    const std::size_t from = at;
    while (at < text.size() && IsBlank(text[at]))
    {
        ++at;
    }
    return at - from >= least;
}

// Moves back over blanks before `end` (the text before it is [0, end)).
bool SkipBlanksBackward(const std::string& text, std::size_t& end, std::size_t least)
{
    const std::size_t from = end;
    while (end > 0 && IsBlank(text[end - 1]))
    {
        --end;
    }
    return from - end >= least;
}

// Only the text is converted to upper case, so the word must be given in capitals.
bool SameLetters(const std::string& text, std::size_t at, const char* upperWord, std::size_t length)
{
    if (at + length > text.size())
    {
        return false;
    }
    for (std::size_t k = 0; k < length; ++k)
    {
        if (std::toupper(static_cast<unsigned char>(text[at + k])) != upperWord[k])
        {
            return false;
        }
    }
    return true;
}

// The position moves only on a match, which lets a caller try an optional word and carry on from
// the same place.
bool TakeForward(const std::string& text, std::size_t& at, const std::string& upperWord)
{
    if (!SameLetters(text, at, upperWord.c_str(), upperWord.size()))
    {
        return false;
    }
    at += upperWord.size();
    return true;
}

bool TakeBackward(const std::string& text, std::size_t& end, const std::string& upperWord)
{
    if (end < upperWord.size() || !SameLetters(text, end - upperWord.size(), upperWord.c_str(), upperWord.size()))
    {
        return false;
    }
    end -= upperWord.size();
    return true;
}

} // namespace

std::optional<std::string> LimitZeroQuery(const std::string& statement)
{
    // Head: SELECT, blanks, *, blanks, FROM, blanks or none, (.
    std::size_t begin = 0;
    SkipBlanksForward(statement, begin, 0);
    const bool head = TakeForward(statement, begin, "SELECT") && SkipBlanksForward(statement, begin, 1) &&
                      TakeForward(statement, begin, "*") && SkipBlanksForward(statement, begin, 1) &&
                      TakeForward(statement, begin, "FROM") && SkipBlanksForward(statement, begin, 0) &&
                      TakeForward(statement, begin, "(");
    if (!head)
    {
        return std::nullopt;
    }
    // Tail, read backwards: ), blanks or none, LIMIT_ZERO, blanks, LIMIT,
    // blanks, 0, blanks or none, an optional semicolon, blanks or none.
    std::size_t end = statement.size();
    SkipBlanksBackward(statement, end, 0);
    // The result is ignored because the semicolon is optional.
    TakeBackward(statement, end, ";");
    SkipBlanksBackward(statement, end, 0);
    const bool tail = TakeBackward(statement, end, "0") && SkipBlanksBackward(statement, end, 1) &&
                      TakeBackward(statement, end, "LIMIT") && SkipBlanksBackward(statement, end, 1) &&
                      TakeBackward(statement, end, "LIMIT_ZERO") && SkipBlanksBackward(statement, end, 0) &&
                      TakeBackward(statement, end, ")");
    if (!tail || end < begin)
    {
        return std::nullopt;
    }
    // "SELECT * FROM (SELECT 1) LIMIT_ZERO LIMIT 0" has begin 15 and end 23, which gives "SELECT
    // 1". Empty parentheses give an empty string, not nullopt.
    return statement.substr(begin, end - begin);
}

} // namespace FerrowTestServer
