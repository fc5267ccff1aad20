// The server's dialect for values: literals in the forms of the server's
// version, parameter values written into the text (the server takes no
// markers), and INSERT, whose VALUES form carries the rows of every
// parameter set in one statement.
#include "driver/SQLizer/DruneSQLizer.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/SQLizer/SQLizerAETreeVisitor.h"
#include "driver/SQLizer/SQLizerKeywords.h"
#include "driver/SQLizer/SQLizerNodeClasses.h"
#include "driver/SQLizer/SQLizerStateManager.h"
#include "driver/Utils/DruneUtils.h"

#include "DruneInsertRowPlan.h"
#include "DruneParameterWriters.h"
#include "SQLizerNarrowText.h"

#include "DSI/IParameterSet.h"
#include "DSI/IParameterSetIter.h"
#include "DSI/IParameterSource.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NumberCast.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <sqlext.h>

#include <algorithm>

namespace Tavro {
namespace Drune {

using namespace SQLEngine;
using ::Tavro::SQLizer::SQLizerBase;

namespace {

const char* const SQLIZER_SOURCE_PATH = "SQLizer/DruneSQLizer";
const char INSERT_TEXT[] = "INSERT INTO TABLE ";
// The trailing space is part of the text: a time literal 12:30:00 becomes 1970-01-01 12:30:00 by
// plain insertion in front.
const char TIME_LITERAL_DATE[] = "1970-01-01 ";
const char MIDNIGHT[] = " 00:00:00";
const uint32_t PARAMETER_TEXT_TIMESTAMP_PRECISION = 9;

// The text escaped for a quoted character literal, between single quotes,
// appended.
void AppendQuoted(const char* in_data, size_t in_length, std::string& io_out)
{
    // Escaping goes into a scratch string, so text already in io_out, such as an opened function
    // call, is neither lost nor escaped a second time.
    std::string escaped;
    DruneUtils::EscapeCharactersInString(SQLizerBase::SPECIAL_CHARS_MAP, SQLizerBase::SPECIAL_CHARS_MAP_END, in_data,
                                         in_length, escaped);
    io_out += '\'';
    io_out += escaped;
    io_out += '\'';
}

void AppendQuoted(const std::string& in_text, std::string& io_out)
{
    AppendQuoted(in_text.data(), in_text.size(), io_out);
}

// The server reads a backslash in a LIKE pattern as its escape character
// when the statement names none; ODBC SQL has none then, and matches a
// backslash as written. Doubled, the server matches it as written too.
const char BACKSLASH_DOUBLED_OPEN[] = "REPLACE(";
// The compiler halves these backslashes and the server's own reading of a quoted literal halves
// them again: the statement carries '\\' and '\\\\', which to the server are one backslash and
// two.
const char BACKSLASH_DOUBLED_CLOSE[] = ", '\\\\', '\\\\\\\\')";

// Turns a\b into a\\b for the LIKE matcher alone. The escapes a quoted literal needs are a
// separate layer that AppendQuoted adds afterwards, so this must run before the quoting, not after
// it.
std::string WithBackslashesDoubled(const std::string& in_text)
{
    std::string doubled;
    doubled.reserve(in_text.size());
    for (const char c : in_text)
    {
        doubled += c;
        if ('\\' == c)
        {
            doubled += c;
        }
    }
    return doubled;
}

// The type classification every layer shares; it holds no state.
const Support::SqlDataTypeUtilities& TypeUtilities()
{
    // A function-local static is built on the first call, so there is no dependence on the order
    // in which static objects of other sources are initialised.
    static const Support::SqlDataTypeUtilities utilities;
    return utilities;
}

// A parameter whose SQL type the server has no literal for: the refusal
// names the parameter and the type it was bound as.
[[noreturn]] void ThrowUnsupportedParameterType(size_t in_position, int16_t in_sqlType)
{
    TAVROTHROW(
        Support::ErrorException(Support::DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, DRUNE_ERROR,
                                Support::tavro_wstring("DruneUnsupportedParameterType"),
                                std::vector<Support::tavro_wstring>{Support::tavro_wstring(std::to_string(in_position)),
                                                                    TypeUtilities().GetStringForSqlType(in_sqlType)}));
}

int16_t SqlTypeOf(DSI::IColumn* in_column)
{
    return in_column->GetMetadata()->GetSqlType();
}

// Room for the rows of the later sets, so that the text grows once instead
// of doubling over and over. A set is taken to write what the first did, but
// never more than the plan's pieces of known length can (its texts and the
// plain writers' longest values): a long value of the first set says nothing
// of the others, and a later long value grows the text as it comes. The room
// is so bounded by the count of sets whatever order their values come in.
void ReserveForLaterSets(size_t in_firstSetLength, uint64_t in_setCount, size_t in_boundedLength, std::string& io_out)
{
    // Besides skipping needless work, this keeps the subtraction below from wrapping round when
    // the count is 0.
    if (in_setCount < 2)
    {
        return;
    }
    const uint64_t later = in_setCount - 1;
    const uint64_t likely = static_cast<uint64_t>(std::min(in_firstSetLength, in_boundedLength));
    // An eighth more for values longer than the first set's.
    const uint64_t perSet = likely + (likely / 8) + 1;
    const uint64_t room = static_cast<uint64_t>(io_out.max_size() - io_out.size() - in_boundedLength);
    // Dividing the room, rather than multiplying the count, keeps later * perSet from overflowing.
    // perSet is at least 1, so the division is defined. When the room is too small nothing is
    // reserved, and the text simply grows as it is appended to.
    if (later > room / perSet)
    {
        return;
    }
    io_out.reserve(io_out.size() + static_cast<size_t>(later * perSet) + in_boundedLength);
}

} // namespace

bool DruneSQLizer::IsInsertValues(const AENode& in_root)
{
    // The order of the tests matters: the second child is touched only once the node is known to
    // be an INSERT with at least two children. Child 0 is the target table, child 1 the source of
    // the rows.
    return (AE_NT_STMT_INSERT == in_root.GetNodeType()) && (in_root.GetChildCount() > 1) &&
           (AE_NT_RX_INSERTIONTABLE == in_root.GetChild(1)->GetNodeType());
}

bool DruneSQLizer::IsInsertValues()
{
    LogEntrance("IsInsertValues");
    return m_isInsertValues;
}

void DruneSQLizer::SetParamSources(std::vector<DSI::IParameterSource*>* in_sources, uint64_t in_parameterSet)
{
    LogEntrance("SetParamSources");
    // Only the pointer is kept, so the vector must outlive its use here or be replaced or reset
    // first, as GenerateInsertValues does with its local one. A null pointer is allowed and makes
    // HandleParameter leave markers in place.
    m_paramSources = in_sources;
    // The set's index is needed beside the sources because PushedValueOf looks up values sent in
    // pieces by set and parameter number.
    m_parameterSet = in_parameterSet;
    m_isInlineParameters = true;
}

// Writes either the VALUES form or INSERT from a query. For a table (a, b, c, d) and the list (c,
// a), the query form reads: INSERT INTO TABLE t (c, a, b, d) SELECT x.*, NULL, NULL FROM (query)
// AS x.
void DruneSQLizer::HandleInsert(AEInsert* in_node, std::string& io_out)
{
    LogEntrance("HandleInsert");
    if (AE_NT_RX_INSERTIONTABLE == in_node->GetChild(1)->GetNodeType())
    {
        // The null iterator means no parameter sets: the rows are written once, with whatever
        // sources were set earlier, or with markers if there are none.
        GenerateInsertValues(nullptr, io_out, in_node);
        return;
    }
    io_out += INSERT_TEXT;
    AETable* table = in_node->GetChild(0)->GetAsRelationalExpr()->GetAsTable();
    HandleTable(table, io_out);
    in_node->GetChild(1)->AcceptVisitor(GetTreeVisitor());
    // The query's text is held back, because the column list has to be written before it and
    // decides whether it must be wrapped.
    const std::string query = GetTreeVisitor().GetQueryString();
    const std::vector<uint16_t> listed = ListedColumnNumbers(*in_node);
    if (listed.empty())
    {
        io_out += ' ';
        io_out += query;
        return;
    }
    // The server fills the listed columns from the query's by position; a
    // column the list leaves out gets NULL, as in the VALUES form, named
    // after the listed ones so that servers that want every column named
    // take it too.
    std::vector<bool> isListed(table->GetColumnCount(), false);
    for (const uint16_t column : listed)
    {
        // at() throws for a column number outside the table instead of writing past the end of the
        // vector.
        isListed.at(column) = true;
    }
    io_out += " (";
    for (size_t index = 0; index < listed.size(); ++index)
    {
        if (0 != index)
        {
            io_out += ", ";
        }
        AppendColumnName(*table, listed[index], io_out);
    }
    // Unlisted columns are named in table order, and their count alone decides how many NULLs the
    // wrapping SELECT adds: one for each name, so names and values stay the same in number.
    size_t unlistedCount = 0;
    for (uint16_t column = 0; column < table->GetColumnCount(); ++column)
    {
        if (!isListed[column])
        {
            io_out += ", ";
            AppendColumnName(*table, column, io_out);
            ++unlistedCount;
        }
    }
    io_out += ") ";
    if (0 == unlistedCount)
    {
        io_out += query;
        return;
    }
    // The query becomes a derived table so that NULLs can be added after its columns without
    // knowing what they are. The .* keeps them in the query's order, which is the order of the
    // listed names.
    const std::string corrName = InsertRowsCorrelationName(*table);
    io_out += "SELECT ";
    io_out += corrName;
    io_out += ".*";
    for (size_t index = 0; index < unlistedCount; ++index)
    {
        io_out += ", ";
        io_out += HIVEQL_NULL_LITERAL;
    }
    io_out += " FROM (";
    io_out += query;
    io_out += ") AS ";
    io_out += corrName;
}

// Entry i is the table's column number for the i-th value of a row. An empty result stands for an
// INSERT without a list, which callers read as all columns in table order.
std::vector<uint16_t> DruneSQLizer::ListedColumnNumbers(AEInsert& in_insert)
{
    std::vector<uint16_t> columnNumbers;
    AEValueList* columns = in_insert.GetInsertColumns();
    if (nullptr == columns)
    {
        return columnNumbers;
    }
    columnNumbers.reserve(columns->GetChildCount());
    for (size_t index = 0; index < columns->GetChildCount(); ++index)
    {
        columnNumbers.push_back(columns->GetChild(index)->GetAsValueExpr()->GetAsColumn()->GetColumnNum());
    }
    return columnNumbers;
}

void DruneSQLizer::AppendColumnName(AETable& in_table, uint16_t in_column, std::string& io_out)
{
    Support::tavro_wstring wide;
    in_table.GetBaseColumn(in_column)->GetName(wide);
    std::string name = ::Tavro::SQLizer::NarrowText(wide);
    // QuoteIdentifier changes its argument in place, so the name is quoted in a string of its own
    // and only then joined to the statement.
    QuoteIdentifier(name);
    io_out += name;
}

// Hex encoding leaves only digits and letters whatever characters the table's name holds: for a
// table t the encoded text is tI_, the bytes 74 49 5F. The name depends on the table alone, so
// repeated calls agree, and the query form relies on that less than on reusing one string.
std::string DruneSQLizer::InsertRowsCorrelationName(AETable& in_table)
{
    Support::tavro_wstring name;
    in_table.GetTableName(name);
    std::string corrName;
    DruneUtils::EncodeToHex(::Tavro::SQLizer::NarrowText(name + Support::tavro_wstring("I_")), corrName);
    QuoteCorrIdentifier(corrName);
    return corrName;
}

// The types are stored by the position of the value in the row, not by column number, since
// GenerateBooleanLiteral looks them up with m_currentValueIndex. With the list (c, a), entry 0 is
// the type of c. Resizing and refilling drops the types of any earlier INSERT.
void DruneSQLizer::FillTargetColumnTypes(AEInsert* in_insert, const std::vector<uint16_t>* in_columnNumbers)
{
    AETable* table = in_insert->GetChild(0)->GetAsRelationalExpr()->GetAsTable();
    if (nullptr != in_columnNumbers)
    {
        m_targetColumnTypes.resize(in_columnNumbers->size());
        for (size_t index = 0; index < in_columnNumbers->size(); ++index)
        {
            m_targetColumnTypes[index] = SqlTypeOf(table->GetBaseColumn((*in_columnNumbers)[index]));
        }
        return;
    }
    m_targetColumnTypes.resize(table->GetColumnCount());
    for (uint16_t column = 0; column < table->GetColumnCount(); ++column)
    {
        m_targetColumnTypes[column] = SqlTypeOf(table->GetBaseColumn(column));
    }
}

// The forms differ in their frame: VALUES (1, 2), (3, 4) where the server takes it, otherwise
// SELECT * FROM ( SELECT 1, 2 UNION ALL  SELECT 3, 4) AS x. What is opened here for the second
// form is closed at the end of this method.
void DruneSQLizer::GenerateInsertValues(DSI::IParameterSetIter* in_sets, std::string& io_out, AENode* in_root)
{
    LogEntrance("GenerateInsertValues");
    AEInsert* insert = ((nullptr == in_root) ? GetTreeRoot() : in_root)->GetAsStatement()->GetAsInsert();
    // Next() runs last and only for a non-empty iterator. It moves to the first set, which
    // GenerateInsertionSetRows expects to be current already; another call in between would skip
    // that set's rows.
    const bool hasSets = (nullptr != in_sets) && (0 != in_sets->GetParameterSetCount()) && in_sets->Next();

    io_out += INSERT_TEXT;
    AETable* table = insert->GetChild(0)->GetAsRelationalExpr()->GetAsTable();
    HandleTable(table, io_out);

    const std::vector<uint16_t> columnNumbers = ListedColumnNumbers(*insert);
    const std::vector<uint16_t>* listed = columnNumbers.empty() ? nullptr : &columnNumbers;
    // This must come before any row is generated, because the choice between a number and TRUE or
    // FALSE depends on these types.
    FillTargetColumnTypes(insert, listed);

    const bool isValuesForm = GetSettings()->m_supportsInsertValues;
    io_out += isValuesForm ? " VALUES " : " SELECT * FROM (";

    // SetParamSources stores the address of this local vector in m_paramSources. It is declared
    // outside the try block so that both ways out can recognise that address and reset the member
    // before the vector is destroyed.
    std::vector<DSI::IParameterSource*> sources;
    try
    {
        if (hasSets)
        {
            GenerateInsertionSetRows(insert->GetChild(1), in_sets, listed, table->GetColumnCount(), sources, io_out);
        }
        else
        {
            // The rows once, with the markers or the sources set before.
            static const std::string nullText(HIVEQL_NULL_LITERAL);
            // Each column starts out pointing at the NULL text, and a row redirects only the
            // columns it has values for. Those an INSERT's list leaves out therefore stay NULL in
            // every row.
            std::vector<const std::string*> rowValues(table->GetColumnCount(), &nullText);
            std::vector<std::string> valueTexts;
            bool isFirstRow = true;
            GenerateInsertionTableRows(insert->GetChild(1), isFirstRow, listed, rowValues, valueTexts, io_out);
        }
    }
    catch (...)
    {
        // The working vector goes now: nothing may read it later.
        if (&sources == m_paramSources)
        {
            m_paramSources = nullptr;
        }
        throw;
    }
    // The address is compared, rather than the member reset in all cases, so that sources a caller
    // set before an INSERT without sets remain in force.
    if (&sources == m_paramSources)
    {
        m_paramSources = nullptr;
    }

    if (!isValuesForm)
    {
        io_out += ") AS ";
        io_out += InsertRowsCorrelationName(*table);
    }
}

// Precondition: in_sets already stands on its first set. That set is written before Next() is
// called, which is why the loop below starts with the second one.
void DruneSQLizer::GenerateInsertionSetRows(AENode* in_table, DSI::IParameterSetIter* in_sets,
                                            const std::vector<uint16_t>* in_columnNumbers, size_t in_columnCount,
                                            std::vector<DSI::IParameterSource*>& io_sources, std::string& io_out)
{
    LogEntrance("GenerateInsertionSetRows");
    // Measured after the INSERT header, so the difference taken later is the length of the first
    // set's rows alone and serves as the estimate for the others.
    const size_t start = io_out.size();
    UseSetSources(*in_sets, io_sources);
    // The first set's sources choose the writers of the markers.
    DruneInsertRowPlan plan(*this, in_table, in_columnNumbers, in_columnCount, io_sources,
                            GetSettings()->m_supportsInsertValues);
    plan.Append(io_sources, true, io_out);
    // This can only be done after the first set is written, since its real length is part of the
    // estimate.
    ReserveForLaterSets(io_out.size() - start, in_sets->GetParameterSetCount(), plan.GetBoundedLength(), io_out);
    while (in_sets->Next())
    {
        UseSetSources(*in_sets, io_sources);
        plan.Append(io_sources, false, io_out);
    }
}

void DruneSQLizer::UseSetSources(DSI::IParameterSetIter& in_sets, std::vector<DSI::IParameterSource*>& io_sources)
{
    // The one vector is refilled for each set, with no source of the previous set left in it. Its
    // address stays the same, but SetParamSources is still needed each time for the new set index.
    io_sources.clear();
    in_sets.GetParameterSet()->GetParamSources(io_sources);
    SetParamSources(&io_sources, in_sets.GetParameterSetIndex());
}

void DruneSQLizer::GenerateInsertionTableRows(AENode* in_table, bool& io_isFirstRow,
                                              const std::vector<uint16_t>* in_columnNumbers,
                                              std::vector<const std::string*>& io_rowValues,
                                              std::vector<std::string>& io_valueTexts, std::string& io_out)
{
    LogEntrance("GenerateInsertionTableRows");
    const bool isValuesForm = GetSettings()->m_supportsInsertValues;
    for (size_t row = 0; row < in_table->GetChildCount(); ++row)
    {
        if (io_isFirstRow)
        {
            io_isFirstRow = false;
        }
        else
        {
            // The separator is written before every row but the first, and the flag belongs to the
            // caller, so rows continue correctly even if they are spread over several calls.
            io_out += isValuesForm ? ", " : " UNION ALL ";
        }
        io_out += isValuesForm ? "(" : " SELECT ";
        GenerateInsertionTableRow(in_table->GetChild(row), in_columnNumbers, io_rowValues, io_valueTexts, io_out);
        if (isValuesForm)
        {
            io_out += ')';
        }
    }
}

// Values arrive in list order and leave in table order. For a table (a, b, c), the list (c, a) and
// the row (1, 2), the text is 2, NULL, 1.
void DruneSQLizer::GenerateInsertionTableRow(AENode* in_values, const std::vector<uint16_t>* in_columnNumbers,
                                             std::vector<const std::string*>& io_rowValues,
                                             std::vector<std::string>& io_valueTexts, std::string& io_out)
{
    LogEntrance("GenerateInsertionTableRow");
    const size_t count = in_values->GetChildCount();
    // The strings are sized before pointers to them are taken below: growing the vector afterwards
    // could move them and leave those pointers dangling.
    io_valueTexts.resize(count);
    for (size_t index = 0; index < count; ++index)
    {
        GenerateRowValue(in_values->GetChild(index), index, io_valueTexts[index]);
        // at() guards both steps: a row with more values than the list, or more than the table has
        // columns, throws instead of reading or writing out of bounds.
        const size_t column = (nullptr == in_columnNumbers) ? index : (*in_columnNumbers).at(index);
        io_rowValues.at(column) = &io_valueTexts[index];
    }
    for (size_t column = 0; column < io_rowValues.size(); ++column)
    {
        if (0 != column)
        {
            io_out += ", ";
        }
        io_out += *io_rowValues[column];
    }
}

void DruneSQLizer::GenerateRowValue(AENode* in_value, size_t in_index, std::string& out_text)
{
    // Set before the value is visited, since GenerateBooleanLiteral finds the target column's type
    // through it.
    m_currentValueIndex = in_index;
    if (AE_NT_VX_PARAMETER == in_value->GetNodeType())
    {
        // A marker of a row opens no scope and has no name: its value is
        // written directly, once per row of every set.
        HandleParameter(in_value->GetAsValueExpr()->GetAsParameter(), out_text);
        return;
    }
    in_value->AcceptVisitor(GetTreeVisitor());
    out_text = GetTreeVisitor().TakeQueryString();
}

// Returns true only if it wrote the literal; on false io_out is untouched and HandleLiteral goes
// on by literal type.
bool DruneSQLizer::GenerateBooleanLiteral(AELiteral* in_node, std::string& io_out)
{
    AENode* parent = in_node->GetParent();
    if (nullptr == parent)
    {
        return false;
    }
    bool isBitTarget = false;
    if (m_isInsertValues)
    {
        // The literal must be the row's value itself, a direct child of the value list. One inside
        // an expression, such as the 1 in 1 + 2, keeps its ordinary form even for a BIT column.
        isBitTarget = (AE_NT_VALUELIST == parent->GetNodeType()) &&
                      (m_currentValueIndex < m_targetColumnTypes.size()) &&
                      (SQL_BIT == m_targetColumnTypes[m_currentValueIndex]);
    }
    else
    {
        // Outside INSERT the target is the left side of a SET clause, its child 0, whose own
        // metadata gives the type.
        isBitTarget = (::Tavro::SQLizer::SQLIZER_STATE_SET_CLAUSE_LIST == GetStateManager().GetCurrentState()) &&
                      (AE_NT_SETCLAUSE == parent->GetNodeType()) &&
                      (SQL_BIT == parent->GetChild(0)->GetAsValueExpr()->GetMetadata()->GetSqlType());
    }
    if (!isBitTarget)
    {
        return false;
    }
    // The text is compared, not a number: exactly 0 gives FALSE, and anything else gives TRUE.
    io_out = (Support::tavro_wstring("0") == in_node->GetLiteralValue()) ? "FALSE" : "TRUE";
    return true;
}

void DruneSQLizer::HandleLiteral(AELiteral* in_node, std::string& io_out)
{
    LogEntrance("HandleLiteral");
    // The target's type goes before the literal's own, so this check has to precede the switch.
    if (GenerateBooleanLiteral(in_node, io_out))
    {
        return;
    }
    std::string text = ::Tavro::SQLizer::NarrowText(in_node->GetLiteralValue());
    switch (in_node->GetLiteralType())
    {
    case PS_LT_CHAR_STR:
        // AppendQuoted and the date and timestamp generators can append, while a literal's text is
        // to replace what io_out held; hence the clearing in each of these cases.
        io_out.clear();
        AppendQuoted(text, io_out);
        return;
    case PS_LT_DATE:
        io_out.clear();
        GenerateDateLiteral(text, io_out);
        return;
    case PS_LT_TIME:
        io_out.clear();
        text.insert(0, TIME_LITERAL_DATE);
        GenerateTimestampLiteral(text, io_out);
        return;
    case PS_LT_TIMESTAMP:
        io_out.clear();
        GenerateTimestampLiteral(text, io_out);
        return;
    default:
        SQLizerBase::HandleLiteral(in_node, io_out);
        return;
    }
}

void DruneSQLizer::HandleLikePredicate(AELikePredicate* in_node, std::string& io_out)
{
    LogEntrance("HandleLikePredicate");
    if (in_node->HasEscapeCharacter())
    {
        SQLizerBase::HandleLikePredicate(in_node, io_out);
        return;
    }
    const ::Tavro::SQLizer::SQLizerKeywordTexts& keywords = ::Tavro::SQLizer::SQLizerKeywords();
    const AENode* parent = in_node->GetParent();
    AppendTextOf(in_node->GetChild(0), io_out);
    io_out += ' ';
    // NOT is the parent node, yet it belongs between the operand and the keyword, as in x NOT LIKE
    // p, so it is written from here.
    if ((nullptr != parent) && (AE_NT_BX_NOT == parent->GetNodeType()))
    {
        io_out += keywords.PS_NOT_STR;
        io_out += ' ';
    }
    io_out += keywords.PS_LIKE_STR;
    io_out += ' ';
    AENode* pattern = in_node->GetChild(1);
    AELiteral* literal =
        (AE_NT_VX_LITERAL == pattern->GetNodeType()) ? pattern->GetAsValueExpr()->GetAsLiteral() : nullptr;
    // A character literal is known now, so its backslashes are doubled in the text itself. This
    // spares the server a REPLACE call on the pattern.
    if ((nullptr != literal) && (PS_LT_CHAR_STR == literal->GetLiteralType()))
    {
        AppendQuoted(WithBackslashesDoubled(::Tavro::SQLizer::NarrowText(literal->GetLiteralValue())), io_out);
    }
    else
    {
        // A column's or a parameter's pattern is known only to the server.
        io_out += BACKSLASH_DOUBLED_OPEN;
        AppendTextOf(pattern, io_out);
        io_out += BACKSLASH_DOUBLED_CLOSE;
    }
    SurroundWithParen(io_out);
}

// In an INSERT the date is just quoted text. Elsewhere, below version class 3 it becomes a
// timestamp at midnight, so 1970-01-01 is passed on as 1970-01-01 00:00:00. io_text is changed on
// that path, so callers must not use it afterwards as the plain date.
void DruneSQLizer::GenerateDateLiteral(std::string& io_text, std::string& io_out)
{
    const DruneSettings& settings = *GetSettings();
    if (!m_isInsertValues)
    {
        if (settings.m_hiveVersionClass < 3)
        {
            io_text += MIDNIGHT;
            GenerateTimestampLiteral(io_text, io_out);
            return;
        }
        // True from 1.2 upwards: 1.1 fails the minor test, and 2.0 passes on the major version
        // alone. Older servers get the quoted text without the keyword.
        if ((settings.m_hiveMajorVersion > 1) ||
            ((1 == settings.m_hiveMajorVersion) && (settings.m_hiveMinorVersion > 1)))
        {
            io_out = "DATE ";
        }
    }
    // A literal retyped from the application's character text may hold
    // anything: it is escaped as a character literal.
    AppendQuoted(io_text, io_out);
}

// In an INSERT only the quoted text is written. The DATE and TIMESTAMP prefixes are assigned, not
// appended, so io_out has to be empty on entry to both generators.
void DruneSQLizer::GenerateTimestampLiteral(std::string& io_text, std::string& io_out)
{
    const DruneSettings& settings = *GetSettings();
    if (!m_isInsertValues)
    {
        if (settings.m_sparkMajorVersion < 2)
        {
            // unix_timestamp gives a number of seconds, from_utc_timestamp a timestamp; naming UTC
            // as the target zone leaves the time of day unshifted.
            if (0 == settings.m_hiveVersionClass)
            {
                io_out += "unix_timestamp(";
                AppendQuoted(io_text, io_out);
                io_out += ")";
            }
            else
            {
                io_out += "from_utc_timestamp(";
                AppendQuoted(io_text, io_out);
                io_out += ", 'UTC+00:00')";
            }
            return;
        }
        io_out = "TIMESTAMP ";
    }
    AppendQuoted(io_text, io_out);
}

void DruneSQLizer::HandleParameter(AEParameter* in_node, std::string& io_out)
{
    LogEntrance("HandleParameter");
    // Without sources (none given yet, or those of a finished INSERT) the
    // marker stays.
    if (!m_isInlineParameters || (nullptr == m_paramSources))
    {
        SQLizerBase::HandleParameter(in_node, io_out);
        return;
    }
    const size_t position = static_cast<size_t>(in_node->GetIndex());
    // Parameter positions count from 1, so position 3 reads element 2. The test for 0 comes first
    // because position - 1 would otherwise wrap round to a huge index.
    if ((0 == position) || (position > m_paramSources->size()) || (nullptr == (*m_paramSources)[position - 1]))
    {
        SETHROW_INVALID_ARG_IN(SQLIZER_SOURCE_PATH);
    }
    DSI::IParameterSource& source = *(*m_paramSources)[position - 1];
    // The quoting helpers append, so the value must start from an empty string.
    io_out.clear();
    // Checked before the value is read, so the typed conversions are not reached for a NULL
    // source.
    if (source.IsNull())
    {
        io_out = HIVEQL_NULL_LITERAL;
        return;
    }
    GenerateParameterValue(source, position, io_out);
}

// The reference points into m_pushedValues and is valid only as long as the entry there is. A
// missing store and a missing entry are both refused by an exception, never taken for NULL.
const DrunePushedValues::Value& DruneSQLizer::PushedValueOf(DSI::IParameterSource& in_source) const
{
    const DrunePushedValues::Value* value =
        (nullptr == m_pushedValues) ? nullptr : m_pushedValues->Find(m_parameterSet, in_source.GetParameterNumber());
    if (nullptr == value)
    {
        SETHROW_INVALID_ARG_IN(SQLIZER_SOURCE_PATH);
    }
    return *value;
}

void DruneSQLizer::GenerateParameterValue(DSI::IParameterSource& in_source, size_t in_position, std::string& io_out)
{
    // A value sent in pieces is read from what the executor kept of them:
    // the source itself holds none.
    if (in_source.IsPushedValue())
    {
        const DrunePushedValues::Value& pushed = PushedValueOf(in_source);
        // A value sent in pieces carries its own null flag, which has to be tested here in
        // addition to the source's.
        if (pushed.m_isNull)
        {
            io_out = HIVEQL_NULL_LITERAL;
            return;
        }
        // The checked cast throws for a size beyond 32 bits; a plain cast would silently cut the
        // value short.
        const uint32_t length =
            Support::tavro_number_cast_throw<uint32_t>(pushed.m_bytes.size(), __func__, __FILE__, __LINE__);
        GenerateParameterValue(in_source, pushed.m_bytes.data(), length, pushed.m_encoding, in_position, io_out);
        return;
    }
    uint32_t length = 0;
    // GetInputData fills length as it returns the pointer, so it is called in a statement of its
    // own before both are passed on.
    const void* data = in_source.GetInputData(length);
    GenerateParameterValue(in_source, data, length, in_source.GetEncoding(), in_position, io_out);
}

// The type decides the order of attempts: character and binary types first, then the plain
// writers, and the switch for what is left. in_data must point to the representation that belongs
// to the source's SQL type, because the casts below do not check it.
void DruneSQLizer::GenerateParameterValue(DSI::IParameterSource& in_source, const void* in_data, uint32_t in_length,
                                          Support::EncodingType in_encoding, size_t in_position, std::string& io_out)
{
    const void* data = in_data;
    const uint32_t length = in_length;
    const int16_t type = in_source.GetSqlType();
    if (TypeUtilities().IsAnyCharacterType(type))
    {
        // UTF-8 text is escaped as it is; other encodings are converted to UTF-8 first, so the
        // escaping works on the same encoding in both branches.
        if (Support::ENC_UTF_8 == in_encoding)
        {
            AppendQuoted(static_cast<const char*>(data), length, io_out);
        }
        else
        {
            AppendQuoted(Support::tavro_wstring(static_cast<const char*>(data), static_cast<int32_t>(length), in_encoding)
                             .GetAsUTF8(),
                         io_out);
        }
        return;
    }
    if (TypeUtilities().IsBinaryType(type))
    {
        // Bytes as hexadecimal digits: no encoding may alter them.
        std::string hex;
        DruneUtils::EncodeToHex(std::string(static_cast<const char*>(data), length), hex);
        // The bytes 1 and 16 are written as X'0110'.
        io_out = "X'" + hex + "'";
        return;
    }
    // A null writer means the type is not a plain one and falls through to the switch. Signedness
    // is part of the lookup because the same bits can stand for different numbers.
    if (const ParameterWriter write = FindPlainParameterWriter(type, in_source.IsUnsigned()))
    {
        char text[PLAIN_PARAMETER_TEXT_MAX];
        // The writer returns the count of characters it put into the buffer, so no terminating
        // zero is needed. Whatever a writer produces must fit in PLAIN_PARAMETER_TEXT_MAX.
        io_out.assign(text, write(data, length, text));
        return;
    }
    switch (type)
    {
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        io_out = static_cast<const Support::TDWExactNumericType*>(data)->ToString(true);
        return;
    // ODBC 2 and ODBC 3 use different codes for date, time and timestamp; both are accepted for
    // each.
    case SQL_DATE:
    case SQL_TYPE_DATE:
    {
        std::string text = static_cast<const Support::TDWDate*>(data)->ToString();
        GenerateDateLiteral(text, io_out);
        return;
    }
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
    {
        std::string text =
            static_cast<const Support::TDWTimestamp*>(data)->ToString(PARAMETER_TEXT_TIMESTAMP_PRECISION, false);
        GenerateTimestampLiteral(text, io_out);
        return;
    }
    case SQL_TIME:
    case SQL_TYPE_TIME:
        // The server has no TIME type: the time of day goes as its text,
        // whose fixed form compares as the times do.
        AppendQuoted(static_cast<const Support::TDWTime*>(data)->ToString(PARAMETER_TEXT_TIMESTAMP_PRECISION, false),
                     io_out);
        return;
    case SQL_GUID:
        // The driver's one text of a GUID, as a GUID bound for a text column
        // is written.
        AppendQuoted(static_cast<const Support::TDWGuid*>(data)->ToString(), io_out);
        return;
    default:
        ThrowUnsupportedParameterType(in_position, type);
    }
}

} // namespace Drune
} // namespace Tavro
