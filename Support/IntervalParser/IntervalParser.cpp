#include "Support/IntervalParser/IntervalParser.h"

#include "IntervalScanner.h"

#include "Support/Tavro.h"

#include <limits>

namespace Tavro {
namespace Support {

namespace {

const int32_t MAX_LEADING_PRECISION = std::numeric_limits<int32_t>::max();
const int32_t MAX_FRACTIONAL_PRECISION = std::numeric_limits<int16_t>::max();

const int32_t NOT_A_FIELD = -1;

// A datetime field keyword's code: the kind of its single-field interval.
int32_t FieldCode(IntervalTokenKind in_kind)
{
    switch (in_kind)
    {
        case INTERVAL_TOKEN_YEAR: return INTERVAL_TYPE_YEAR;
        case INTERVAL_TOKEN_MONTH: return INTERVAL_TYPE_MONTH;
        case INTERVAL_TOKEN_DAY: return INTERVAL_TYPE_DAY;
        case INTERVAL_TOKEN_HOUR: return INTERVAL_TYPE_HOUR;
        case INTERVAL_TOKEN_MINUTE: return INTERVAL_TYPE_MINUTE;
        case INTERVAL_TOKEN_SECOND: return INTERVAL_TYPE_SECOND;
        default: return NOT_A_FIELD;
    }
}

// The kind of "<start> TO <end>"; INTERVAL_TYPE_NONE for a pair that forms no
// interval (MONTH TO anything, a field to itself or to a larger field, YEAR
// to a day-time field). Such a qualifier still parses.
IntervalType PairType(int32_t in_start, int32_t in_end)
{
    switch (in_start)
    {
        case INTERVAL_TYPE_YEAR:
            return (INTERVAL_TYPE_MONTH == in_end) ? INTERVAL_TYPE_YEAR_TO_MONTH : INTERVAL_TYPE_NONE;
        case INTERVAL_TYPE_DAY:
            switch (in_end)
            {
                case INTERVAL_TYPE_HOUR: return INTERVAL_TYPE_DAY_TO_HOUR;
                case INTERVAL_TYPE_MINUTE: return INTERVAL_TYPE_DAY_TO_MINUTE;
                case INTERVAL_TYPE_SECOND: return INTERVAL_TYPE_DAY_TO_SECOND;
                default: return INTERVAL_TYPE_NONE;
            }
        case INTERVAL_TYPE_HOUR:
            switch (in_end)
            {
                case INTERVAL_TYPE_MINUTE: return INTERVAL_TYPE_HOUR_TO_MINUTE;
                case INTERVAL_TYPE_SECOND: return INTERVAL_TYPE_HOUR_TO_SECOND;
                default: return INTERVAL_TYPE_NONE;
            }
        case INTERVAL_TYPE_MINUTE:
            return (INTERVAL_TYPE_SECOND == in_end) ? INTERVAL_TYPE_MINUTE_TO_SECOND : INTERVAL_TYPE_NONE;
        default:
            return INTERVAL_TYPE_NONE;
    }
}

// The grammar of one literal, by recursive descent with one token of look
// ahead, read only where a choice depends on it: the literal is complete the
// moment its last token is consumed, and nothing after it is looked at
// except the one token that showed an optional part to be absent.
class LiteralGrammar
{
public:
    LiteralGrammar(IntervalScanner& in_scanner, IntervalData& io_data)
        : m_scanner(in_scanner), m_data(io_data), m_hasLookahead(false), m_lookahead()
    {
    }

    // True when the text is blank or starts with a complete literal.
    bool ParseStatement()
    {
        if (INTERVAL_TOKEN_END == Peek().m_kind)
        {
            return true;
        }
        const bool braced = Peek().IsChar('{');
        if (braced)
        {
            Take();
        }
        if (INTERVAL_TOKEN_INTERVAL != Take().m_kind)
        {
            return false;
        }
        ParseSign();
        if (!ParseString() || !ParseQualifier())
        {
            return false;
        }
        return !braced || Take().IsChar('}');
    }

private:
    const IntervalToken& Peek()
    {
        if (!m_hasLookahead)
        {
            m_lookahead = m_scanner.Next();
            m_hasLookahead = true;
        }
        return m_lookahead;
    }

    IntervalToken Take()
    {
        Peek();
        m_hasLookahead = false;
        return m_lookahead;
    }

    void ParseSign()
    {
        const IntervalToken& token = Peek();
        if (token.IsChar('+') || token.IsChar('-'))
        {
            m_data.m_isNegative = token.IsChar('-');
            Take();
        }
        else
        {
            m_data.m_isNegative = false;
        }
    }

    bool ParseString()
    {
        const IntervalToken token = Take();
        if (INTERVAL_TOKEN_VALUE != token.m_kind)
        {
            return false;
        }
        TAVRO_ASSERT(token.m_length >= 2 && '\'' == token.m_text[0] && '\'' == token.m_text[token.m_length - 1]);
        m_data.m_value.assign(token.m_text + 1, token.m_length - 2);
        return true;
    }

    bool ParseQualifier()
    {
        const int32_t start = FieldCode(Take().m_kind);
        if (NOT_A_FIELD == start)
        {
            return false;
        }
        if (INTERVAL_TYPE_SECOND == start)
        {
            // SECOND never starts a TO form: a TO after it is left over.
            m_data.m_type = INTERVAL_TYPE_SECOND;
            return ParseSecondsPrecisions();
        }
        if (!ParseLeadingPrecision())
        {
            return false;
        }
        if (INTERVAL_TOKEN_TO != Peek().m_kind)
        {
            m_data.m_type = static_cast<IntervalType>(start);
            return true;
        }
        Take();
        const int32_t end = FieldCode(Take().m_kind);
        if (NOT_A_FIELD == end)
        {
            return false;
        }
        // Only a SECOND end field takes a precision; after any other, nothing
        // more belongs to the qualifier.
        if (INTERVAL_TYPE_SECOND == end && !ParseFractionalPrecision())
        {
            return false;
        }
        m_data.m_type = PairType(start, end);
        return true;
    }

    // "(" number ")" after a non-second field; the fractional precision of a
    // qualifier without a SECOND end field is 0.
    bool ParseLeadingPrecision()
    {
        m_data.m_leadingPrecision = 2;
        m_data.m_hasLeadingPrecision = false;
        m_data.m_fractionalSecondsPrecision = 0;
        m_data.m_hasFractionalSecondsPrecision = false;
        if (!Peek().IsChar('('))
        {
            return true;
        }
        Take();
        int32_t leading = 0;
        if (!ParseNumber(MAX_LEADING_PRECISION, leading) || !Take().IsChar(')'))
        {
            return false;
        }
        m_data.m_leadingPrecision = leading;
        m_data.m_hasLeadingPrecision = true;
        return true;
    }

    // "(" number ")" after a SECOND end field.
    bool ParseFractionalPrecision()
    {
        m_data.m_fractionalSecondsPrecision = 6;
        m_data.m_hasFractionalSecondsPrecision = false;
        if (!Peek().IsChar('('))
        {
            return true;
        }
        Take();
        int32_t fractional = 0;
        if (!ParseNumber(MAX_FRACTIONAL_PRECISION, fractional) || !Take().IsChar(')'))
        {
            return false;
        }
        m_data.m_fractionalSecondsPrecision = static_cast<int16_t>(fractional);
        m_data.m_hasFractionalSecondsPrecision = true;
        return true;
    }

    // "(" leading ")" or "(" leading "," fractional ")" after a single SECOND.
    bool ParseSecondsPrecisions()
    {
        m_data.m_leadingPrecision = 2;
        m_data.m_hasLeadingPrecision = false;
        m_data.m_fractionalSecondsPrecision = 6;
        m_data.m_hasFractionalSecondsPrecision = false;
        if (!Peek().IsChar('('))
        {
            return true;
        }
        Take();
        int32_t leading = 0;
        if (!ParseNumber(MAX_LEADING_PRECISION, leading))
        {
            return false;
        }
        const IntervalToken separator = Take();
        int32_t fractional = 6;
        const bool hasFractional = separator.IsChar(',');
        if (hasFractional)
        {
            if (!ParseNumber(MAX_FRACTIONAL_PRECISION, fractional) || !Take().IsChar(')'))
            {
                return false;
            }
        }
        else if (!separator.IsChar(')'))
        {
            return false;
        }
        m_data.m_leadingPrecision = leading;
        m_data.m_hasLeadingPrecision = true;
        m_data.m_fractionalSecondsPrecision = static_cast<int16_t>(fractional);
        m_data.m_hasFractionalSecondsPrecision = hasFractional;
        return true;
    }

    // A precision comes from application data: a digit run too large for its
    // field is a syntax error, never a wrapped or truncated value.
    bool ParseNumber(int32_t in_max, int32_t& out_value)
    {
        const IntervalToken token = Take();
        if (INTERVAL_TOKEN_NUMBER != token.m_kind || !token.m_isNumberInRange || token.m_number > in_max)
        {
            return false;
        }
        out_value = token.m_number;
        return true;
    }

    IntervalScanner& m_scanner;
    IntervalData& m_data;
    bool m_hasLookahead;
    IntervalToken m_lookahead;
};

// Releases the scanner's input on every path out of a parse.
class ScannerInput
{
public:
    ScannerInput(IntervalScanner& in_scanner, const char* in_text) : m_scanner(in_scanner)
    {
        m_scanner.SetInput(in_text);
    }

    ~ScannerInput() { m_scanner.ClearInput(); }

    ScannerInput(const ScannerInput&) = delete;
    ScannerInput& operator=(const ScannerInput&) = delete;

private:
    IntervalScanner& m_scanner;
};

} // namespace

IntervalParser::IntervalParser() : m_intervalData(nullptr), m_scanner(new IntervalScanner())
{
}

IntervalParser::~IntervalParser() = default;

bool IntervalParser::Parse(const char* in_text, IntervalData& io_data)
{
    TAVRO_ASSERT(in_text);
    TAVRO_ASSERT(!m_scanner.IsNull());

    m_errorMessages.clear();
    m_intervalData = &io_data;
    io_data.Reset();

    bool accepted = false;
    {
        ScannerInput input(*m_scanner, in_text);
        LiteralGrammar grammar(*m_scanner, io_data);
        accepted = grammar.ParseStatement();
    }
    m_errorMessages.push_back(accepted ? tavro_wstring(L"SUCCESS") : tavro_wstring(L"syntax error"));
    return accepted;
}

IntervalData& IntervalParser::GetIntervalData() const
{
    TAVRO_ASSERT(m_intervalData);
    return *m_intervalData;
}

} // namespace Support
} // namespace Tavro
