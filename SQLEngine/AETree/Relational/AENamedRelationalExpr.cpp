/*
 * Gives a relation a correlation name and, where wanted, new column names, and resolves written
 * column references against them. While m_renamedColumns is empty, columns come straight from
 * GetBaseColumn; the override methods fill it with one entry per column, in column order, and
 * GetColumn then reads from it alone. FindQColumn ties the parts together: MatchName decides
 * whether a qualifier means this relation, and the column is then looked up by name.
 */
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"

#include "SQLEngine/AEBuilder/AEQColumnName.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/SESqlEngineException.h"

#include <numeric>
#include <string>

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

AENamedRelationalExpr::AENamedRelationalExpr(const AENamedRelationalExpr& in_other)
    : AERelationalExpr(in_other), m_corName(in_other.m_corName)
{
}

AENamedRelationalExpr::~AENamedRelationalExpr() = default;

DSI::IColumn* AENamedRelationalExpr::GetColumn(uint16_t in_index) const
{
    if (m_renamedColumns.empty())
    {
        return GetBaseColumn(in_index);
    }
    if (in_index >= m_renamedColumns.size())
    {
        SETHROW_INVALID_ARG();
    }
    return m_renamedColumns[in_index];
}

// Lists only the overriding names: the result is empty, not the base names, when no column was
// renamed.
void AENamedRelationalExpr::GetColumnNames(std::vector<tavro_wstring>& out_names) const
{
    out_names.clear();
    for (AERenamedColumn* column : m_renamedColumns)
    {
        tavro_wstring name;
        column->GetName(name);
        out_names.push_back(name);
    }
}

// Fills the three name parts but leaves the quoting flags of out_name as they were.
void AENamedRelationalExpr::GetQTableName(AEQTableName& out_name) const
{
    GetCatalogName(out_name.m_catalogName);
    GetSchemaName(out_name.m_schemaName);
    GetTableName(out_name.m_tableName);
}

// Wraps the base column rather than GetColumn's answer, so a second renaming replaces the first
// instead of stacking on it, and a list that is only partly rebuilt is not read. The entry goes to
// the end, so calls must come in column order.
void AENamedRelationalExpr::AppendRenamedColumn(uint16_t in_index, const tavro_wstring& in_name)
{
    m_renamedColumns.TakeOwnership(new AERenamedColumn(GetBaseColumn(in_index), in_name));
}

void AENamedRelationalExpr::OverrideColumnNames(const std::vector<tavro_wstring>& in_names)
{
    // A column list must name every column: two names for a relation of three columns throw before
    // the present names are touched.
    const uint16_t count = GetColumnCount();
    if (in_names.size() != count)
    {
        SETHROW(SE_ERR_COR_SPEC_INVALID_NUM_COLUMNS, m_corName, std::to_string(count),
                std::to_string(in_names.size()));
    }
    // Without this the new entries would land behind the old ones, and GetColumn would go on
    // returning the old names.
    m_renamedColumns.DeleteClear();
    for (uint16_t index = 0; index < count; ++index)
    {
        AppendRenamedColumn(index, in_names[index]);
    }
}

// Takes over the correlation name and column names of in_other. Entry i of in_columnMap is the
// position in in_other whose name column i receives: with names A, B and map {1, 0}, column 0
// becomes B and column 1 becomes A. An empty correlation name or an empty list of renamed columns
// in in_other leaves the corresponding part here unchanged.
void AENamedRelationalExpr::OverrideCorrelationSpec(AENamedRelationalExpr* in_other,
                                                    const std::vector<uint16_t>& in_columnMap)
{
    if (nullptr == in_other)
    {
        SETHROW_INVALID_ARG();
    }
    if (!in_other->m_corName.IsEmpty())
    {
        m_corName = in_other->m_corName;
    }
    if (in_other->m_renamedColumns.empty())
    {
        return;
    }
    if (in_columnMap.size() != GetColumnCount())
    {
        SETHROW_INVALID_ARG();
    }
    // The names are read first: the other relation may be this one.
    std::vector<tavro_wstring> names;
    in_other->GetColumnNames(names);
    m_renamedColumns.DeleteClear();
    for (size_t index = 0; index < in_columnMap.size(); ++index)
    {
        if (in_columnMap[index] >= names.size())
        {
            SETHROW_INVALID_ARG();
        }
        AppendRenamedColumn(static_cast<uint16_t>(index), names[in_columnMap[index]]);
    }
}

// Maps each column to the same position. If in_other has renamed columns, it needs at least as
// many as this relation has; further ones are ignored.
void AENamedRelationalExpr::OverrideCorrelationSpec(AENamedRelationalExpr* in_other)
{
    std::vector<uint16_t> identity(GetColumnCount());
    std::iota(identity.begin(), identity.end(), static_cast<uint16_t>(0));
    OverrideCorrelationSpec(in_other, identity);
}

namespace {

// A part compares under the sensitivity of its own quoting.
bool PartEquals(const Support::tavro_wstring& in_written, bool in_isQuoted, const Support::tavro_wstring& in_actual,
                bool in_isIdentifierCaseSensitive, bool in_isQuotedCaseSensitive)
{
    return in_written.IsEqual(in_actual, in_isQuoted ? in_isQuotedCaseSensitive : in_isIdentifierCaseSensitive);
}

} // namespace

// Compares only the parts that were written. The table name must be present, while an empty schema
// or catalog matches whatever this relation has: T matches S.T, but X.T does not.
bool AENamedRelationalExpr::MatchName(const AEQTableName& in_name, bool in_isIdentifierCaseSensitive,
                                      bool in_isQuotedCaseSensitive) const
{
    if (in_name.m_tableName.IsEmpty())
    {
        SETHROW_INVALID_ARG();
    }
    Support::tavro_wstring part;
    GetTableName(part);
    if (!PartEquals(in_name.m_tableName, in_name.m_isTableNameQuoted, part, in_isIdentifierCaseSensitive,
                    in_isQuotedCaseSensitive))
    {
        return false;
    }
    if (!in_name.m_schemaName.IsEmpty())
    {
        GetSchemaName(part);
        if (!PartEquals(in_name.m_schemaName, in_name.m_isSchemaNameQuoted, part, in_isIdentifierCaseSensitive,
                        in_isQuotedCaseSensitive))
        {
            return false;
        }
    }
    if (!in_name.m_catalogName.IsEmpty())
    {
        GetCatalogName(part);
        return PartEquals(in_name.m_catalogName, in_name.m_isCatalogNameQuoted, part, in_isIdentifierCaseSensitive,
                          in_isQuotedCaseSensitive);
    }
    return true;
}

// Returns false when the reference may belong to another relation, so that the caller can go on
// searching. The table name alone decides whether it counts as qualified.
bool AENamedRelationalExpr::FindQColumn(const AEQColumnName& in_name, bool in_isIdentifierCaseSensitive,
                                        bool in_isQuotedCaseSensitive, AEColumnInfo& out_info)
{
    if (in_name.m_columnName.IsEmpty())
    {
        SETHROW_INVALID_ARG();
    }
    const bool isQualified = !in_name.m_tableName.IsEmpty();
    if (isQualified && !MatchName(in_name, in_isIdentifierCaseSensitive, in_isQuotedCaseSensitive))
    {
        return false;
    }
    uint16_t column = 0;
    if (!FindColumn(in_name.m_columnName, column,
                    in_name.m_isColumnNameQuoted ? in_isQuotedCaseSensitive : in_isIdentifierCaseSensitive))
    {
        // The qualifier has already matched this relation, so a missing column is an error rather
        // than a reason to look elsewhere.
        if (isQualified)
        {
            SETHROW(SE_ERR_COLUMN_NOT_FOUND, AEUtils::GetQColString(in_name));
        }
        return false;
    }
    // The answer is this relation plus a position in it, not a column pointer.
    out_info.SetNamedRelationalExpr(this);
    out_info.SetColumnNumberInNamedRelationalExpr(column);
    return true;
}

} // namespace SQLEngine
} // namespace Tavro
