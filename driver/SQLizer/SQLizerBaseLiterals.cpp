// The generic generator's literals, NULL and parameter markers. Literals are
// where application text enters the generated SQL: a literal is written bare
// only when its text is of the form its kind promises, since the tree
// builder retypes character literals toward what they meet without looking
// at their text; anything else is written as the escaped character string
// it came from.
#include "driver/SQLizer/SQLizerBase.h"

#include "SQLizerNarrowText.h"

#include "driver/SQLizer/SQLizerKeywords.h"
#include "driver/SQLizer/SQLizerNodeClasses.h"
#include "driver/Utils/DruneUtils.h"

#include "SQLEngine/Parser/PSTypes.h"

#include <cctype>

namespace Tavro {
namespace SQLizer {

using namespace SQLEngine;

const std::map<char, std::string> SQLizerBase::SPECIAL_CHARS_MAP = {{'\0', "\\0"}, {'\b', "\\b"}, {'\t', "\\t"},
                                                                    {'\n', "\\n"}, {'\r', "\\r"}, {'"', "\\\""},
                                                                    {'\'', "\\'"}, {'\\', "\\\\"}};

const std::map<char, std::string>::const_iterator SQLizerBase::SPECIAL_CHARS_MAP_END =
    SQLizerBase::SPECIAL_CHARS_MAP.end();

namespace {

// The qualifier of each interval literal kind.
const std::map<PSLiteralType, std::string> INTERVAL_QUALIFIER_LITERAL_MAP = {
    {PS_LT_INTERVAL_YEAR, "YEAR"},
    {PS_LT_INTERVAL_YEAR_TO_MONTH, "YEAR TO MONTH"},
    {PS_LT_INTERVAL_MONTH, "MONTH"},
    {PS_LT_INTERVAL_DAY, "DAY"},
    {PS_LT_INTERVAL_DAY_TO_HOUR, "DAY TO HOUR"},
    {PS_LT_INTERVAL_DAY_TO_MINUTE, "DAY TO MINUTE"},
    {PS_LT_INTERVAL_DAY_TO_SECOND, "DAY TO SECOND"},
    {PS_LT_INTERVAL_HOUR, "HOUR"},
    {PS_LT_INTERVAL_HOUR_TO_MINUTE, "HOUR TO MINUTE"},
    {PS_LT_INTERVAL_HOUR_TO_SECOND, "HOUR TO SECOND"},
    {PS_LT_INTERVAL_MINUTE, "MINUTE"},
    {PS_LT_INTERVAL_MINUTE_TO_SECOND, "MINUTE TO SECOND"},
    {PS_LT_INTERVAL_SECOND, "SECOND"}};

bool IsDigit(char in_character)
{
    return ('0' <= in_character) && (in_character <= '9');
}

// Advances over digits; true when there was at least one.
bool SkipDigits(const std::string& in_text, size_t& io_position)
{
    const size_t start = io_position;
    while ((io_position < in_text.size()) && IsDigit(in_text[io_position]))
    {
        ++io_position;
    }
    return io_position > start;
}

// [sign] digits; unless in_isInteger, with a fraction (".5" and "5." too)
// and an exponent.
bool IsWellFormedNumber(const std::string& in_text, bool in_isInteger)
{
    size_t position = 0;
    if ((position < in_text.size()) && (('-' == in_text[position]) || ('+' == in_text[position])))
    {
        ++position;
    }
    bool hasDigits = SkipDigits(in_text, position);
    if (!in_isInteger && (position < in_text.size()) && ('.' == in_text[position]))
    {
        ++position;
        hasDigits = SkipDigits(in_text, position) || hasDigits;
    }
    if (!hasDigits)
    {
        return false;
    }
    if (!in_isInteger && (position < in_text.size()) && (('e' == in_text[position]) || ('E' == in_text[position])))
    {
        ++position;
        if ((position < in_text.size()) && (('-' == in_text[position]) || ('+' == in_text[position])))
        {
            ++position;
        }
        if (!SkipDigits(in_text, position))
        {
            return false;
        }
    }
    return position == in_text.size();
}

bool IsHexDigits(const std::string& in_text)
{
    for (const char character : in_text)
    {
        if (0 == std::isxdigit(static_cast<unsigned char>(character)))
        {
            return false;
        }
    }
    return true;
}

// Whether the literal's kind lets its text be written bare, as it is.
bool IsBareForItsKind(PSLiteralType in_type, const std::string& in_text)
{
    switch (in_type)
    {
    case PS_LT_UNSIGNED_INT:
        return IsWellFormedNumber(in_text, true);
    case PS_LT_DECIMAL:
    case PS_LT_APPROX_NUM:
        // The parser reads 1.5E3 as a decimal literal too.
        return IsWellFormedNumber(in_text, false);
    case PS_LT_KEYWORD:
    case PS_LT_NULL:
        // A type name or the word NULL: one plain word.
        return Drune::DruneUtils::IsPlainIdentifier(in_text);
    default:
        return false;
    }
}

// The escaped text between single quotes.
void WriteCharacterString(const std::string& in_text, std::string& out_text)
{
    out_text.clear();
    Drune::DruneUtils::EscapeCharactersInString(SQLizerBase::SPECIAL_CHARS_MAP, SQLizerBase::SPECIAL_CHARS_MAP_END,
                                                in_text, out_text);
    SQLizerBase::SurroundWithSingleQuotes(out_text);
}

} // namespace

void SQLizerBase::HandleLiteral(AELiteral* in_node, std::string& io_out)
{
    const std::string value = NarrowText(in_node->GetLiteralValue());
    const PSLiteralType type = in_node->GetLiteralType();
    if ((PS_LT_BINARY == type) && IsHexDigits(value))
    {
        io_out = "X'";
        io_out += value;
        io_out += '\'';
        return;
    }
    if (IsBareForItsKind(type, value))
    {
        io_out = value;
        return;
    }
    WriteCharacterString(value, io_out);
}

void SQLizerBase::HandleIntervalLiteral(AEIntervalLiteral* in_node, std::string& io_out)
{
    std::string value;
    WriteCharacterString(NarrowText(in_node->GetLiteralValue()), value);
    io_out = "INTERVAL ";
    io_out += value;
    const auto qualifier = INTERVAL_QUALIFIER_LITERAL_MAP.find(in_node->GetLiteralType());
    if (INTERVAL_QUALIFIER_LITERAL_MAP.end() == qualifier)
    {
        // No tree builder makes such an interval; a qualifier cannot be
        // guessed.
        DefaultHandle(in_node, io_out);
    }
    io_out += ' ';
    io_out += qualifier->second;
}

void SQLizerBase::HandleNull(AENull*, std::string& io_out)
{
    io_out = SQLizerKeywords().PS_NULL_STR;
}

void SQLizerBase::HandleParameter(AEParameter*, std::string& io_out)
{
    io_out = SQLizerKeywords().PS_PARAMETER_STR;
}

} // namespace SQLizer
} // namespace Tavro
