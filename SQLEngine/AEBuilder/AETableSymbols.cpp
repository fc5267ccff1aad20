/*
 * Keeps the relations that a query block can name, resolves column and table names against them
 * and walks their columns in order. m_tables and m_columnNames run in parallel: the same position
 * means the same relation, so both must grow together. AddTable checks a relation before storing
 * it. Column lookups then go through a name index, which is the one kept by the relation if it
 * offers one, or else one filled here on first use.
 */
#include "SQLEngine/AEBuilder/AETableSymbols.h"

#include "DSI/IColumn.h"
#include "SQLEngine/AEBuilder/AEQColumnName.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <string>

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

namespace {

const char SYMBOLS_PATH[] = "AEBuilder/AETableSymbols";

tavro_wstring ExposedName(const AENamedRelationalExpr& in_relation)
{
    tavro_wstring name;
    in_relation.GetTableName(name);
    return name;
}

} // namespace

// An empty range is refused here. The walk also needs at least one column in each relation it
// reaches, which Next and NextRun assert.
AEColumnIterator::AEColumnIterator(Position in_begin, Position in_end)
    : m_current(in_begin), m_end(in_end), m_curColIndex(0)
{
    if (in_begin == in_end)
    {
        SETHROW_INVALID_ARG_IN(SYMBOLS_PATH);
    }
}

// Yields one column per call, relation by relation. For relations A with 2 columns and B with 1,
// the calls give A0, A1, B0, and a fourth call throws.
AEColumnInfo AEColumnIterator::Next()
{
    if (m_current == m_end)
    {
        SETHROW_INVALID_OPR_IN("Next", SYMBOLS_PATH);
    }
    AENamedRelationalExpr* namedExpr = *m_current;
    TAVRO_ASSERT(m_curColIndex < namedExpr->GetColumnCount());
    AEColumnInfo info(namedExpr, m_curColIndex);
    // Stepping to the next relation right after its last column, not at the next call, lets the
    // end test above stay a plain comparison of positions.
    if (++m_curColIndex == namedExpr->GetColumnCount())
    {
        ++m_current;
        m_curColIndex = 0;
    }
    return info;
}

// Hands out the rest of the current relation in one step. After two calls of Next on a relation
// with 5 columns, it reports first column 2 and count 3, then moves on to the next relation.
AENamedRelationalExpr* AEColumnIterator::NextRun(uint16_t& out_firstColumn, uint16_t& out_count)
{
    if (m_current == m_end)
    {
        SETHROW_INVALID_OPR_IN("NextRun", SYMBOLS_PATH);
    }
    AENamedRelationalExpr* namedExpr = *m_current;
    TAVRO_ASSERT(m_curColIndex < namedExpr->GetColumnCount());
    out_firstColumn = m_curColIndex;
    out_count = static_cast<uint16_t>(namedExpr->GetColumnCount() - m_curColIndex);
    ++m_current;
    m_curColIndex = 0;
    return namedExpr;
}

// Sums whole relations from the current one on, then takes off the columns already passed. With 3
// and 2 columns and one already read, that is 5 - 1 = 4. At the end both terms are 0.
size_t AEColumnIterator::GetRemainingCount() const
{
    size_t count = 0;
    for (Position relation = m_current; relation != m_end; ++relation)
    {
        count += (*relation)->GetColumnCount();
    }
    return count - m_curColIndex;
}

AETableSymbols::AETableSymbols(bool in_isIdentifierCaseSensitive, bool in_isQuotedIdentifierCaseSensitive)
    : m_isIdentifierCaseSensitive(in_isIdentifierCaseSensitive),
      m_isQuotedIdentifierCaseSensitive(in_isQuotedIdentifierCaseSensitive)
{
}

// Both checks run before anything is stored, so a refused relation leaves the symbols as they
// were.
void AETableSymbols::AddTable(AENamedRelationalExpr* in_relation)
{
    if (nullptr == in_relation)
    {
        SETHROW_INVALID_ARG_IN(SYMBOLS_PATH);
    }
    const tavro_wstring exposedName = ExposedName(*in_relation);
    // Case is ignored only if both settings ignore it. If either one is sensitive, T and t may
    // stand side by side.
    if (HasSymbol(exposedName, m_isQuotedIdentifierCaseSensitive || m_isIdentifierCaseSensitive))
    {
        SETHROW(SE_ERR_TABLE_OR_COR_NAME_NOT_UNIQUE, exposedName);
    }
    uint16_t unnamed = 0;
    if (HasEmptyColumnName(*in_relation, unnamed))
    {
        // Columns count from 0 inside and from 1 in the message, so index 2 is reported as 3.
        SETHROW(SE_ERR_NO_COL_NAME_SPECIFIED, std::to_string(unnamed + 1), exposedName);
    }
    // Room is made first so that the final push_back cannot fail on memory after m_columnNames has
    // grown; otherwise the two containers could differ in length.
    m_tables.reserve(m_tables.size() + 1);
    m_columnNames.emplace_back();
    m_tables.push_back(in_relation);
}

bool AETableSymbols::HasEmptyColumnName(const AENamedRelationalExpr& in_relation, uint16_t& out_column)
{
    // A kept index already knows; reading every name again would cost a
    // wide table as much as indexing it.
    if (const AEColumnNameIndex* kept = in_relation.FindKeptColumnNames())
    {
        return kept->FindEmptyName(out_column);
    }
    tavro_wstring scratch;
    const uint16_t count = in_relation.GetColumnCount();
    for (uint16_t column = 0; column < count; ++column)
    {
        if (in_relation.GetColumn(column)->ReadName(scratch).IsEmpty())
        {
            out_column = column;
            return true;
        }
    }
    return false;
}

// Gets the name index for one relation, filling the own one at the first request. This changes
// m_columnNames inside a const method, so even a lookup writes to the object.
const AEColumnNameIndex& AETableSymbols::ColumnNamesOf(size_t in_position) const
{
    AEColumnNameIndex& names = m_columnNames[in_position];
    AENamedRelationalExpr& relation = *m_tables[in_position];
    if (const AEColumnNameIndex* kept = relation.KeepColumnNames())
    {
        return *kept;
    }
    const uint16_t count = relation.GetColumnCount();
    // An index counts as made when it has as many names as the relation has columns. A relation
    // without columns therefore passes with an empty index.
    if (IsOwnIndexMade(in_position))
    {
        return names;
    }
    TAVRO_ASSERT(0 == names.GetCount());
    tavro_wstring scratch;
    names.Reserve(count);
    // Names go in by ascending column number, starting from an empty index, so order in the index
    // follows order in the relation.
    for (uint16_t column = 0; column < count; ++column)
    {
        names.Add(relation.GetColumn(column)->ReadName(scratch));
    }
    return names;
}

bool AETableSymbols::IsOwnIndexMade(size_t in_position) const
{
    return m_columnNames[in_position].GetCount() == m_tables[in_position]->GetColumnCount();
}

// Tells whether a name index already exists for at least one relation, without causing one to be
// built.
bool AETableSymbols::HasIndexedColumnNames() const
{
    for (size_t position = 0; position < m_tables.size(); ++position)
    {
        if (IsOwnIndexMade(position) || (nullptr != m_tables[position]->FindKeptColumnNames()))
        {
            return true;
        }
    }
    return false;
}

// Looks without building. Null means either that the relation is not among these tables or that no
// index has been made for it yet.
const AEColumnNameIndex* AETableSymbols::FindColumnNames(const AENamedRelationalExpr* in_relation) const
{
    for (size_t position = 0; position < m_tables.size(); ++position)
    {
        if (m_tables[position] != in_relation)
        {
            continue;
        }
        if (const AEColumnNameIndex* kept = in_relation->FindKeptColumnNames())
        {
            return kept;
        }
        return IsOwnIndexMade(position) ? &m_columnNames[position] : nullptr;
    }
    return nullptr;
}

// Unlike FindColumnNames, this may make the relation build its index, but only for a relation held
// here. The result can still be null if the relation keeps none, so callers must test it.
const AEColumnNameIndex* AETableSymbols::KeepColumnNames(const AENamedRelationalExpr* in_relation) const
{
    const AEColumnNameIndex* found = FindColumnNames(in_relation);
    if (nullptr != found)
    {
        return found;
    }
    for (const AENamedRelationalExpr* relation : m_tables)
    {
        if (relation == in_relation)
        {
            return in_relation->KeepColumnNames();
        }
    }
    return nullptr;
}

bool AETableSymbols::HasSymbol(const tavro_wstring& in_name, bool in_isCaseSensitive) const
{
    for (const AENamedRelationalExpr* relation : m_tables)
    {
        if (in_name.IsEqual(ExposedName(*relation), in_isCaseSensitive))
        {
            return true;
        }
    }
    return false;
}

// Returns true for exactly one match and false for none; several matches throw. The search goes on
// after a hit because a second one must be noticed: an unqualified ID found in two relations gives
// 2 matches and an error. Each hit overwrites out_info, so it has meaning only when the result is
// true.
bool AETableSymbols::FindUniqueColumn(const AEQColumnName& in_name, AEColumnInfo& out_info) const
{
    const bool isQualified = !in_name.m_tableName.IsEmpty();
    // A catalog or schema without a table name cannot select a relation, so it is refused before
    // the search.
    if (!isQualified && (!in_name.m_catalogName.IsEmpty() || !in_name.m_schemaName.IsEmpty()))
    {
        SETHROW(SE_ERR_MULTI_PART_COL_NOT_BOUND, AEUtils::GetQColString(in_name));
    }
    // The column part follows its own quoting. MatchName receives both settings, since the parts
    // of the qualifier may be quoted differently.
    const bool isColumnCaseSensitive =
        in_name.m_isColumnNameQuoted ? m_isQuotedIdentifierCaseSensitive : m_isIdentifierCaseSensitive;
    size_t matches = 0;
    for (size_t position = 0; position < m_tables.size(); ++position)
    {
        AENamedRelationalExpr* relation = m_tables[position];
        TAVRO_ASSERT(relation);
        if (isQualified && !relation->MatchName(in_name, m_isIdentifierCaseSensitive, m_isQuotedIdentifierCaseSensitive))
        {
            continue;
        }
        uint16_t column = 0;
        // ColumnNamesOf is reached only for relations that passed the qualifier test, so a
        // qualified name does not cause the other relations to be indexed.
        if (relation->FindColumn(ColumnNamesOf(position).Candidates(in_name.m_columnName), in_name.m_columnName, column,
                                 isColumnCaseSensitive))
        {
            out_info.SetNamedRelationalExpr(relation);
            out_info.SetColumnNumberInNamedRelationalExpr(column);
            ++matches;
        }
        else if (isQualified)
        {
            // The named relation lacks the column: no outer block is asked.
            SETHROW(SE_ERR_MULTI_PART_COL_NOT_BOUND, AEUtils::GetQColString(in_name));
        }
    }
    if (matches > 1)
    {
        SETHROW(SE_ERR_NON_UNIQUE_COL_REF, AEUtils::GetQColString(in_name));
    }
    return 1 == matches;
}

// Throws if no relation was added, through the iterator's constructor. The iterator holds
// positions in m_tables, so adding a relation while it is in use can leave it dangling.
AEColumnIterator AETableSymbols::GetColumns() const
{
    return AEColumnIterator(m_tables.begin(), m_tables.end());
}

// Finds the one relation that the name selects and walks only its columns. No match is the user's
// error, while two matches are treated as an internal one.
AEColumnIterator AETableSymbols::GetColumns(const AEQTableName& in_name) const
{
    auto found = m_tables.end();
    for (auto relation = m_tables.begin(); relation != m_tables.end(); ++relation)
    {
        if ((*relation)->MatchName(in_name, m_isIdentifierCaseSensitive, m_isQuotedIdentifierCaseSensitive))
        {
            if (found != m_tables.end())
            {
                SETHROW_LOGIC_ERROR_IN(SYMBOLS_PATH);
            }
            found = relation;
        }
    }
    if (found == m_tables.end())
    {
        SETHROW(SE_ERR_INVALID_COL_PREFIX, AEUtils::GetQualifier(in_name));
    }
    // The range ends one position after the match, so it covers a single relation.
    return AEColumnIterator(found, found + 1);
}

} // namespace SQLEngine
} // namespace Tavro
