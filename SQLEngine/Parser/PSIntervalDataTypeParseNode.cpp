/*
 * Parse tree node for an interval data type, such as day to second with its precisions. A table
 * indexed by the enum value supplies the field keywords and the SQL type code. Both constructors
 * call UpdateString, which renders the node's two texts from type and precisions: one with the
 * precisions in parentheses and one without. Logging uses the former, so the texts must be
 * rendered again if a change ever lets the type or a precision vary after construction.
 */
#include "SQLEngine/Parser/PSIntervalDataTypeParseNode.h"

#include "SQLEngine/Parser/IParseTreeVisitor.h"
#include "SQLEngine/Parser/PSParserStrings.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"

#include <iterator>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::NumberConverter;
using Support::tavro_wstring;

namespace {

struct IntervalType
{
    const tavro_wstring* m_leadingField;
    // Null for a single-field type.
    const tavro_wstring* m_trailingField;
    int16_t m_sqlType;
};

// By PSIntervalDataType value.
constexpr IntervalType INTERVAL_TYPES[] = {
    {&PS_YEAR_STR, nullptr, 101},          // PS_IDT_YEAR, SQL_INTERVAL_YEAR
    {&PS_YEAR_STR, &PS_MONTH_STR, 107},    // PS_IDT_YEAR_TO_MONTH
    {&PS_MONTH_STR, nullptr, 102},         // PS_IDT_MONTH
    {&PS_DAY_STR, nullptr, 103},           // PS_IDT_DAY
    {&PS_DAY_STR, &PS_HOUR_STR, 108},      // PS_IDT_DAY_TO_HOUR
    {&PS_DAY_STR, &PS_MINUTE_STR, 109},    // PS_IDT_DAY_TO_MINUTE
    {&PS_DAY_STR, &PS_SECOND_STR, 110},    // PS_IDT_DAY_TO_SECOND
    {&PS_HOUR_STR, nullptr, 104},          // PS_IDT_HOUR
    {&PS_HOUR_STR, &PS_MINUTE_STR, 111},   // PS_IDT_HOUR_TO_MINUTE
    {&PS_HOUR_STR, &PS_SECOND_STR, 112},   // PS_IDT_HOUR_TO_SECOND
    {&PS_MINUTE_STR, nullptr, 105},        // PS_IDT_MINUTE
    {&PS_MINUTE_STR, &PS_SECOND_STR, 113}, // PS_IDT_MINUTE_TO_SECOND
    {&PS_SECOND_STR, nullptr, 106},        // PS_IDT_SECOND
};
// Checks the number of rows, not their order: a row put in the wrong place still compiles and
// gives another type's fields and code.
static_assert(PS_IDT_SECOND + 1 == std::size(INTERVAL_TYPES), "one entry per interval type");

// Returns null for a value outside the table, negative ones included, so callers must test the
// result before reading it.
const IntervalType* FindIntervalType(PSIntervalDataType in_type)
{
    return ((0 <= in_type) && (static_cast<size_t>(in_type) < std::size(INTERVAL_TYPES))) ? &INTERVAL_TYPES[in_type]
                                                                                          : nullptr;
}

tavro_wstring Parenthesized(uint32_t in_precision)
{
    return PS_LPAREN_STR + NumberConverter::ConvertUInt32ToWString(in_precision) + PS_RPAREN_STR;
}

} // namespace

PSIntervalDataTypeParseNode::PSIntervalDataTypeParseNode(PSIntervalDataType in_type, uint32_t in_leadingPrecision,
                                                         uint32_t in_fractionalPrecision)
    : m_type(in_type), m_leadingPrecision(in_leadingPrecision), m_fractionalPrecision(in_fractionalPrecision)
{
    UpdateString();
}

// Takes over type and precisions and renders the texts anew; the base part is default-constructed,
// not copied. Clone relies on this constructor.
PSIntervalDataTypeParseNode::PSIntervalDataTypeParseNode(const PSIntervalDataTypeParseNode& in_other)
    : PSParseNode(),
      m_type(in_other.m_type),
      m_leadingPrecision(in_other.m_leadingPrecision),
      m_fractionalPrecision(in_other.m_fractionalPrecision)
{
    UpdateString();
}

PSDataType PSIntervalDataTypeParseNode::GetDataType() const
{
    return PS_DT_INTERVAL_DATATYPE;
}

void PSIntervalDataTypeParseNode::AcceptVisitor(IParseTreeVisitor& in_visitor)
{
    in_visitor.VisitIntervalDataTypeParseNode(this);
}

PSIntervalDataType PSIntervalDataTypeParseNode::GetIntervalDataType() const
{
    return m_type;
}

tavro_wstring PSIntervalDataTypeParseNode::GetLogString() const
{
    return PS_DT_INTERVAL_DATATYPE_STR + L": " + m_string + L"; ";
}

AutoPtr<PSParseNode> PSIntervalDataTypeParseNode::Clone() const
{
    return AutoPtr<PSParseNode>(new PSIntervalDataTypeParseNode(*this));
}

int16_t PSIntervalDataTypeParseNode::GetSqlType() const
{
    const IntervalType* type = FindIntervalType(m_type);
    if (nullptr == type)
    {
        SETHROW_INVALID_ARG();
    }
    return type->m_sqlType;
}

void PSIntervalDataTypeParseNode::UpdateString()
{
    const IntervalType* type = FindIntervalType(m_type);
    if (nullptr == type)
    {
        TAVRO_ABORT_INVALID_ENUM(m_type);
    }
    const tavro_wstring interval = tavro_wstring(L"INTERVAL ") + *type->m_leadingField;
    // A type of seconds alone shows its fractional precision; the others show the leading one
    // here. With precisions 2 and 6, day to second starts as DAY(2), while second alone becomes
    // SECOND(6).
    tavro_wstring text =
        interval + Parenthesized((PS_IDT_SECOND == m_type) ? m_fractionalPrecision : m_leadingPrecision);
    tavro_wstring plain = interval;
    if (nullptr != type->m_trailingField)
    {
        const tavro_wstring trailing = tavro_wstring(L" ") + PS_TO_STR + L" " + *type->m_trailingField;
        text += trailing;
        plain += trailing;
        // Compared by address, which works because the table stores pointers to the shared keyword
        // strings. Day to second with 2 and 6 ends as INTERVAL DAY(2) TO SECOND(6), its plain text
        // as INTERVAL DAY TO SECOND.
        if (&PS_SECOND_STR == type->m_trailingField)
        {
            text += Parenthesized(m_fractionalPrecision);
        }
    }
    // Both at once, so that a failure leaves the node as it was.
    m_string.Swap(text);
    m_plainTypeString.Swap(plain);
}

} // namespace SQLEngine
} // namespace Tavro
