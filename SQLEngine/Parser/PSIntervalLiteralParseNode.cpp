/*
 * Parse tree leaf for an interval literal. It keeps the literal's text as given, its interval kind
 * and the two precisions, without checking one against the other. The visitor receives the node
 * itself; the log line joins the text with a readable name of the kind, looked up in a table by
 * the kind's distance from the year interval.
 */
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"

#include "SQLEngine/Parser/IParseTreeVisitor.h"
#include "SQLEngine/Parser/PSParserStrings.h"

#include <iterator>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::tavro_wstring;

namespace {

// The log names of the interval kinds, from PS_LT_INTERVAL_YEAR on.
constexpr const wchar_t* INTERVAL_LOG_NAMES[] = {
    L"Year Interval",          // 11 PS_LT_INTERVAL_YEAR
    L"Year-Month Interval",    // 12 PS_LT_INTERVAL_YEAR_TO_MONTH
    L"Month Interval",         // 13 PS_LT_INTERVAL_MONTH
    L"Day Interval",           // 14 PS_LT_INTERVAL_DAY
    L"Day-Hour Interval",      // 15 PS_LT_INTERVAL_DAY_TO_HOUR
    L"Day-Minute Interval",    // 16 PS_LT_INTERVAL_DAY_TO_MINUTE
    L"Day-Second Interval",    // 17 PS_LT_INTERVAL_DAY_TO_SECOND
    L"Hour Interval",          // 18 PS_LT_INTERVAL_HOUR
    L"Hour-Minute Interval",   // 19 PS_LT_INTERVAL_HOUR_TO_MINUTE
    L"Hour-Second Interval",   // 20 PS_LT_INTERVAL_HOUR_TO_SECOND
    L"Minute Interval",        // 21 PS_LT_INTERVAL_MINUTE
    L"Minute-Second Interval", // 22 PS_LT_INTERVAL_MINUTE_TO_SECOND
    L"Second Interval",        // 23 PS_LT_INTERVAL_SECOND
};
// Holds as long as the interval kinds are consecutive: 23 - 11 + 1 = 13 names. The order of the
// names is not checked.
static_assert(PS_LT_INTERVAL_SECOND - PS_LT_INTERVAL_YEAR + 1 == std::size(INTERVAL_LOG_NAMES),
              "one name per interval kind");

tavro_wstring IntervalLogName(PSLiteralType in_type)
{
    const int32_t position = in_type - PS_LT_INTERVAL_YEAR;
    // Tested while still signed, because a kind below the year interval gives a negative position.
    // Day to second gives 17 - 11 = 6, the seventh name.
    if ((position < 0) || (static_cast<size_t>(position) >= std::size(INTERVAL_LOG_NAMES)))
    {
        // A kind outside the table logs with an empty name rather than raising an error.
        return tavro_wstring();
    }
    return tavro_wstring(INTERVAL_LOG_NAMES[position]);
}

} // namespace

PSIntervalLiteralParseNode::PSIntervalLiteralParseNode(PSLiteralType in_type, const tavro_wstring& in_text,
                                                       uint32_t in_leadingPrecision, uint32_t in_fractionalPrecision)
    : m_type(in_type), m_leadingPrecision(in_leadingPrecision), m_fractionalPrecision(in_fractionalPrecision)
{
    m_string = in_text;
}

PSDataType PSIntervalLiteralParseNode::GetDataType() const
{
    return PS_DT_INTERVAL_LITERAL;
}

void PSIntervalLiteralParseNode::AcceptVisitor(IParseTreeVisitor& in_visitor)
{
    in_visitor.VisitIntervalLiteralParseNode(this);
}

PSLiteralType PSIntervalLiteralParseNode::GetLiteralType() const
{
    return m_type;
}

tavro_wstring PSIntervalLiteralParseNode::GetLogString() const
{
    return PS_DT_INTERVAL_LITERAL_STR + L": " + m_string + L"; " + IntervalLogName(m_type);
}

AutoPtr<PSParseNode> PSIntervalLiteralParseNode::Clone() const
{
    return AutoPtr<PSParseNode>(new PSIntervalLiteralParseNode(*this));
}

} // namespace SQLEngine
} // namespace Tavro
