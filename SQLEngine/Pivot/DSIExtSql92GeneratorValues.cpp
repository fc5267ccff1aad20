// The SQL-92 generator's names, list wrappers, arithmetic and literals.
#include "SQLEngine/DSIExtSql92GeneratorForPivot.h"

#include "GeneratorNodes.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSParserStrings.h"

#include <string>

namespace Tavro {
namespace SQLEngine {

using namespace GeneratorNodes;
using Support::tavro_wstring;

namespace {

// Writes an unsigned number in plain decimal digits, for the precisions of an interval qualifier.
tavro_wstring Decimal(uint32_t in_value)
{
    return tavro_wstring(std::to_string(in_value));
}

// Checks that a literal has one of the accepted kinds and returns the same pointer, so a caller
// can go straight on to its text. A null node or any other kind raises an error and never returns.
template <typename Literal>
Literal* RequireLiteralOf(Literal* in_node, std::initializer_list<PSLiteralType> in_kinds)
{
    const PSLiteralType kind = RequireNode(in_node)->GetLiteralType();
    for (PSLiteralType accepted : in_kinds)
    {
        if (accepted == kind)
        {
            return in_node;
        }
    }
    SETHROW_INVALID_ARG();
}

// The fields of an interval literal's qualifier: the leading field and, for a
// range, the end field.
struct IntervalQualifier
{
    // The key by which GenerateIntervalLiteral finds the row.
    PSLiteralType m_kind;
    // A pointer to the shared keyword string, not a copy. Storing the address does not read the
    // string, so the table does not depend on the keyword having been constructed before it.
    const tavro_wstring* m_leading;
    const tavro_wstring* m_end; // null: a single field
    // False for a lone SECOND field, which has no end field; WriteQualifier recognises that case
    // by its kind.
    bool m_endIsSecond;         // the end field carries the fractional precision
};

// One row for each interval kind that can be written. The order does not matter, as the search
// compares kinds, but a kind without a row makes GenerateIntervalLiteral raise an error.
const IntervalQualifier INTERVAL_QUALIFIERS[] = {
    {PS_LT_INTERVAL_YEAR, &PS_YEAR_STR, nullptr, false},
    {PS_LT_INTERVAL_YEAR_TO_MONTH, &PS_YEAR_STR, &PS_MONTH_STR, false},
    {PS_LT_INTERVAL_MONTH, &PS_MONTH_STR, nullptr, false},
    {PS_LT_INTERVAL_DAY, &PS_DAY_STR, nullptr, false},
    {PS_LT_INTERVAL_DAY_TO_HOUR, &PS_DAY_STR, &PS_HOUR_STR, false},
    {PS_LT_INTERVAL_DAY_TO_MINUTE, &PS_DAY_STR, &PS_MINUTE_STR, false},
    {PS_LT_INTERVAL_DAY_TO_SECOND, &PS_DAY_STR, &PS_SECOND_STR, true},
    {PS_LT_INTERVAL_HOUR, &PS_HOUR_STR, nullptr, false},
    {PS_LT_INTERVAL_HOUR_TO_MINUTE, &PS_HOUR_STR, &PS_MINUTE_STR, false},
    {PS_LT_INTERVAL_HOUR_TO_SECOND, &PS_HOUR_STR, &PS_SECOND_STR, true},
    {PS_LT_INTERVAL_MINUTE, &PS_MINUTE_STR, nullptr, false},
    {PS_LT_INTERVAL_MINUTE_TO_SECOND, &PS_MINUTE_STR, &PS_SECOND_STR, true},
    {PS_LT_INTERVAL_SECOND, &PS_SECOND_STR, nullptr, false},
};

// YEAR(p) TO MONTH, DAY(p) TO SECOND(f), SECOND(p, f): the leading field
// carries its precision, and a seconds field its fractional precision too.
tavro_wstring WriteQualifier(const IntervalQualifier& in_qualifier, uint32_t in_leading, uint32_t in_fraction)
{
    tavro_wstring text(*in_qualifier.m_leading);
    DSIExtSql92GeneratorForPivot::AddWord(text, PS_LPAREN_STR);
    // SECOND alone is the one case where both precisions share a pair of parentheses: leading 2
    // and fraction 6 give SECOND(2, 6). It is complete at this point, so it returns before the end
    // field is considered.
    if (PS_LT_INTERVAL_SECOND == in_qualifier.m_kind)
    {
        DSIExtSql92GeneratorForPivot::AddWordWithComma(text, Decimal(in_leading));
        DSIExtSql92GeneratorForPivot::AddWord(text, Decimal(in_fraction));
        DSIExtSql92GeneratorForPivot::AddWord(text, PS_RPAREN_STR);
        return text;
    }
    DSIExtSql92GeneratorForPivot::AddWord(text, Decimal(in_leading));
    DSIExtSql92GeneratorForPivot::AddWord(text, PS_RPAREN_STR);
    // Only the leading field carries the leading precision; the end field is written bare unless
    // it is SECOND. With leading 2 and fraction 6, a day-to-second interval gives DAY(2) TO
    // SECOND(6), and a day-to-hour interval gives DAY(2) TO HOUR, leaving the fraction unused.
    if (nullptr != in_qualifier.m_end)
    {
        DSIExtSql92GeneratorForPivot::AddWord(text, PS_SPACE_STR);
        DSIExtSql92GeneratorForPivot::AddWordWithSpace(text, PS_TO_STR);
        DSIExtSql92GeneratorForPivot::AddWord(text, *in_qualifier.m_end);
        if (in_qualifier.m_endIsSecond)
        {
            DSIExtSql92GeneratorForPivot::AddWord(text, InParentheses(Decimal(in_fraction)));
        }
    }
    return text;
}

} // namespace

// Always delimits the name, whether or not it was quoted in the source, so its case and any
// special characters are kept and a reserved word can serve as a name.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateIdentifier(PSIdentifierParseNode* in_node)
{
    tavro_wstring name(RequireNode(in_node)->ToString());
    // A double quote inside the name is doubled before the outer pair is added; doing it
    // afterwards would double the delimiters as well. The name a"b becomes "a""b".
    name.Replace(PS_DOUBLEQUOTE_STR, PS_TWO_DOUBLEQUOTES_STR);
    tavro_wstring text(PS_DOUBLEQUOTE_STR);
    AddWord(text, name);
    AddWord(text, PS_DOUBLEQUOTE_STR);
    return text;
}

// Despite its name it writes a single part of a qualified name. The kind test must come before the
// cast, because static_cast itself does not check what the node really is.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateQualifiedIdentifier(PSParseNode* in_node)
{
    if (!IsIdentifier(in_node))
    {
        SETHROW_INVALID_ARG();
    }
    return GenerateIdentifier(static_cast<PSIdentifierParseNode*>(in_node));
}

// The node has four fixed slots: catalog, schema, table and column. An absent part leaves its slot
// empty instead of shifting the others, so the index alone tells which part is meant.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateColumnReference(PSNonTerminalParseNode* in_node)
{
    Require(in_node, PS_NT_COLUMN_REFERENCE);
    tavro_wstring text(L"");
    PSParseNode* catalog = in_node->GetChild(0);
    if (IsPresent(catalog))
    {
        AddWordWithPeriod(text, GenerateQualifiedIdentifier(catalog));
    }
    // An absent schema or table still keeps its place once a part stands
    // before it: c..t.x, c...x.
    for (size_t part = 1; part <= 2; ++part)
    {
        PSParseNode* qualifier = in_node->GetChild(part);
        if (IsPresent(qualifier))
        {
            AddWordWithPeriod(text, GenerateQualifiedIdentifier(qualifier));
        }
        else if (!text.IsEmpty())
        {
            // Nothing is written while the text is still empty, so a column with only a table
            // gives t.x without leading periods. With a catalog and no schema, the period after
            // the catalog plus this one produce the two in c..t.x.
            AddWord(text, PS_PERIOD_STR);
        }
    }
    PSParseNode* column = in_node->GetChild(3);
    // The last slot holds either an identifier or the star flag. The data type is tested first so
    // that the flag value is read only from a flag node; a flag other than the star is refused.
    if (PS_DT_FLAG == column->GetDataType())
    {
        if (PS_FLAG_STAR != column->GetFlagValue())
        {
            SETHROW_INVALID_ARG();
        }
        AddWord(text, PS_STAR_STR);
    }
    else
    {
        AddWord(text, GenerateQualifiedIdentifier(column));
    }
    return text;
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateTableName(PSNonTerminalParseNode* in_node)
{
    return ProcessQualifiedName(Require(in_node, PS_NT_TABLE_NAME));
}

// Serves table and procedure names, which share one layout: child 0 is an optional schema node
// with catalog and schema below it, child 1 is the name itself. Other node types are rejected.
tavro_wstring DSIExtSql92GeneratorForPivot::ProcessQualifiedName(PSParseNode* in_node)
{
    const PSNonTerminalType type = RequireNode(in_node)->GetNonTerminalType();
    if ((PS_NT_TABLE_NAME != type) && (PS_NT_PROCEDURE_NAME != type))
    {
        SETHROW_INVALID_ARG();
    }
    tavro_wstring text(L"");
    PSParseNode* schemaName = in_node->GetChild(0);
    if (IsPresent(schemaName))
    {
        PSParseNode* catalog = schemaName->GetChild(0);
        if (IsPresent(catalog))
        {
            AddWordWithPeriod(text, GenerateQualifiedIdentifier(catalog));
        }
        PSParseNode* schema = schemaName->GetChild(1);
        if (IsPresent(schema))
        {
            AddWordWithPeriod(text, GenerateQualifiedIdentifier(schema));
        }
        else if (!text.IsEmpty())
        {
            // Keeps the empty schema's place behind a catalog: c without a schema and t gives
            // c..t. Otherwise the catalog would be read as a schema.
            AddWord(text, PS_PERIOD_STR);
        }
    }
    // The name is mandatory; GenerateQualifiedIdentifier raises an error if this child is not an
    // identifier.
    AddWord(text, GenerateQualifiedIdentifier(in_node->GetChild(1)));
    return text;
}

// The alias is optional, and the blank before AS is written only with it, so an expression without
// an alias has no trailing blank.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateDerivedColumn(PSNonTerminalParseNode* in_node)
{
    Require(in_node, PS_NT_DERIVED_COLUMN);
    tavro_wstring text = Render(in_node->GetChild(0));
    PSParseNode* alias = in_node->GetChild(1);
    if (IsPresent(alias))
    {
        AddWord(text, PS_SPACE_STR);
        AddWordWithSpace(text, PS_AS_STR);
        AddWord(text, GenerateQualifiedIdentifier(alias));
    }
    return text;
}

// Child 0 is the table or subquery, child 1 the correlation name and child 2 the column names that
// go with it.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateTableReference(PSNonTerminalParseNode* in_node)
{
    Require(in_node, PS_NT_TABLE_REFERENCE);
    tavro_wstring text = Render(in_node->GetChild(0));
    PSParseNode* correlation = in_node->GetChild(1);
    if (IsPresent(correlation))
    {
        AddWord(text, PS_SPACE_STR);
        AddWordWithSpace(text, PS_AS_STR);
        AddWord(text, GenerateQualifiedIdentifier(correlation));
        // Column names are looked at only when there is a correlation name, since SQL allows them
        // only behind one. The result has the form t AS "a"("x", "y").
        PSParseNode* columns = in_node->GetChild(2);
        if (IsPresent(columns))
        {
            AddWord(text, InParentheses(ProcessList(columns)));
        }
    }
    return text;
}

// Both slots must exist, though the second may be empty. In that case no direction is written and
// the ordering is left to the default of the database.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateSortSpecification(PSNonTerminalParseNode* in_node)
{
    Require(in_node, PS_NT_SORT_SPECIFICATION);
    if (2 != in_node->GetChildCount())
    {
        SETHROW_INVALID_PT();
    }
    tavro_wstring text = Render(in_node->GetChild(0));
    PSParseNode* ordering = in_node->GetChild(1);
    if (IsPresent(ordering))
    {
        AddWord(text, PS_SPACE_STR);
        AddWord(text, Render(ordering));
    }
    return text;
}

// This list, the grouping columns and the parameter list are returned without parentheses, and the
// node only has to be present; its type is not checked here.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateSortSpecificationList(PSNonTerminalParseNode* in_node)
{
    return ProcessList(RequireNode(in_node));
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateGroupingColumnList(PSNonTerminalParseNode* in_node)
{
    return ProcessList(RequireNode(in_node));
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateParameterList(PSNonTerminalParseNode* in_node)
{
    return ProcessList(RequireNode(in_node));
}

// A single value stays bare, because parentheses around it would add nothing; two or more need
// them to form one row, as in (a, b).
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateRowValueConstructor(PSNonTerminalParseNode* in_node)
{
    const tavro_wstring list = ProcessList(RequireNode(in_node));
    return (in_node->GetChildCount() < 2) ? list : InParentheses(list);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateSetQuantifier(PSNonTerminalParseNode* in_node)
{
    return Require(in_node, PS_NT_SET_QUANTIFIER_OPT)->ToString();
}

// Every binary operation gets its own parentheses, so operator precedence and order never have to
// be worked out again. A minus over a and (b - c) gives (a - (b - c)); without the inner pair it
// would be computed as (a - b) - c.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateArithmetic(PSNonTerminalParseNode* in_node,
                                                               PSNonTerminalType in_type,
                                                               const tavro_wstring& in_operator)
{
    return InParentheses(ProcessBinary(Require(in_node, in_type), in_operator));
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateBinaryMinus(PSNonTerminalParseNode* in_node)
{
    return GenerateArithmetic(in_node, PS_NT_BINARY_MINUS_SIGN, PS_MINUS_STR);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateBinaryPlus(PSNonTerminalParseNode* in_node)
{
    return GenerateArithmetic(in_node, PS_NT_BINARY_PLUS_SIGN, PS_PLUS_STR);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateMultiplication(PSNonTerminalParseNode* in_node)
{
    return GenerateArithmetic(in_node, PS_NT_MULTIPLICATION_SIGN, PS_MULTIPLY_STR);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateDivision(PSNonTerminalParseNode* in_node)
{
    return GenerateArithmetic(in_node, PS_NT_DIVISION_SIGN, PS_DIVIDE_STR);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateConcat(PSNonTerminalParseNode* in_node)
{
    return ProcessBinary(Require(in_node, PS_NT_CONCAT_SIGN), PS_CONCAT_STR);
}

// Puts the sign directly before the operand. A binary operation below it already comes in
// parentheses, so the sign applies to the whole of it: -(a + b).
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateSigned(PSNonTerminalParseNode* in_node, PSNonTerminalType in_type,
                                                           const tavro_wstring& in_sign)
{
    Require(in_node, in_type);
    tavro_wstring text(in_sign);
    // Two adjacent minus signs would start a comment: a negative operand of
    // a minus sign keeps its own parentheses.
    const tavro_wstring operand = Render(in_node->GetChild(0));
    // The operand is tested as rendered text, so a nested minus and a literal that begins with one
    // are both caught. With a minus sign, 5 gives -5 and -5 gives -(-5); with a plus sign, -5
    // gives +-5, which starts no comment and stays as it is.
    const bool startsComment = (PS_MINUS_STR == in_sign) && operand.StartsWith(PS_MINUS_STR);
    AddWord(text, startsComment ? InParentheses(operand) : operand);
    return text;
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateUnaryMinus(PSNonTerminalParseNode* in_node)
{
    return GenerateSigned(in_node, PS_NT_UNARY_MINUS_SIGN, PS_MINUS_STR);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateUnaryPlus(PSNonTerminalParseNode* in_node)
{
    return GenerateSigned(in_node, PS_NT_UNARY_PLUS_SIGN, PS_PLUS_STR);
}

// The number's text is passed on unchanged, without conversion to a numeric type, so no digits are
// lost.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateArithmeticLiteral(PSLiteralParseNode* in_node)
{
    return RequireLiteralOf(in_node, {PS_LT_APPROX_NUM, PS_LT_DECIMAL, PS_LT_UNSIGNED_INT})->ToString();
}

// Rebuilds the literal in three steps: take off the outer quotes, double the inner ones, put the
// outer ones back. Format templates are written the same way as character strings.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateCharacterLiteral(PSLiteralParseNode* in_node)
{
    const tavro_wstring& literal = RequireLiteralOf(in_node, {PS_LT_CHAR_STR, PS_LT_FORMAT_TEMPLATE})->ToString();
    // The cut below drops the first and last character without looking at them, so both must be
    // known to be quotes by then.
    if (!IsSingleQuoted(literal))
    {
        SETHROW_INVALID_ARG();
    }
    // The lexer collapsed every doubled quote inside the literal to one.
    tavro_wstring inner = literal.Substr(1, literal.GetLength() - 2);
    // Without this step a quote inside the value would end the literal early. The stored text
    // 'it's' has the inner part it's and is written as 'it''s'.
    inner.Replace(PS_SINGLEQUOTE_STR, PS_TWO_SINGLEQUOTE_STR);
    tavro_wstring text(PS_SINGLEQUOTE_STR);
    AddWord(text, inner);
    AddWord(text, PS_SINGLEQUOTE_STR);
    return text;
}

// A type name arrives as a keyword literal and is written without quotes.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateDataTypeLiteral(PSLiteralParseNode* in_node)
{
    return RequireLiteralOf(in_node, {PS_LT_KEYWORD})->ToString();
}

// The node is checked only for its kind; the fixed keyword is returned instead of the node's text,
// so the spelling does not depend on the source.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateNullLiteral(PSLiteralParseNode* in_node)
{
    RequireLiteralOf(in_node, {PS_LT_NULL});
    return PS_NULL_STR;
}

// Writes a keyword, a blank and the text of child 0. No quotes are added, so the child's text must
// already carry them, unlike the interval value below.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateTypedLiteral(PSNonTerminalParseNode* in_node,
                                                                 PSNonTerminalType in_type,
                                                                 const tavro_wstring& in_keyword)
{
    Require(in_node, in_type);
    tavro_wstring text(L"");
    AddWordWithSpace(text, in_keyword);
    AddWord(text, in_node->GetChild(0)->ToString());
    return text;
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateDateLiteral(PSNonTerminalParseNode* in_node)
{
    return GenerateTypedLiteral(in_node, PS_NT_DATE_LITERAL, L"DATE");
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateTimeLiteral(PSNonTerminalParseNode* in_node)
{
    return GenerateTypedLiteral(in_node, PS_NT_TIME_LITERAL, L"TIME");
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateTimestampLiteral(PSNonTerminalParseNode* in_node)
{
    return GenerateTypedLiteral(in_node, PS_NT_TIMESTAMP_LITERAL, L"TIMESTAMP");
}

// Looks up the literal's kind in the qualifier table and writes keyword, quoted value and
// qualifier. A day-to-second value 3 04:05:06 with precisions 2 and 6 gives INTERVAL '3 04:05:06'
// DAY(2) TO SECOND(6).
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateIntervalLiteral(PSIntervalLiteralParseNode* in_node)
{
    const PSLiteralType kind = RequireNode(in_node)->GetLiteralType();
    for (const IntervalQualifier& qualifier : INTERVAL_QUALIFIERS)
    {
        if (qualifier.m_kind == kind)
        {
            tavro_wstring text(L"INTERVAL ");
            AddWord(text, PS_SINGLEQUOTE_STR);
            // The node's text is the bare value, so both quotes are added here; the closing one
            // brings the blank that separates the qualifier.
            AddWord(text, in_node->ToString());
            AddWordWithSpace(text, PS_SINGLEQUOTE_STR);
            AddWord(text, WriteQualifier(qualifier, in_node->GetLeadingFieldPrecision(),
                                         in_node->GetFractionalSecondsPrecision()));
            return text;
        }
    }
    // Reached only when no row matches the kind. It raises an error, so an interval is never
    // written without its qualifier.
    SETHROW_INVALID_OPR("GenerateIntervalLiteral");
}

} // namespace SQLEngine
} // namespace Tavro
