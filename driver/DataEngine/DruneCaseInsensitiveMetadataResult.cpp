/*
 * Wraps a metadata result so that the catalog function's arguments have their case folded before
 * the real result is built. The constructor copies the restrictions, folds the copy by the rule
 * for the requested metadata table, and asks the data engine for the inner result with the folded
 * values. After that the cursor, data and row-count calls are logged and passed to the inner
 * result unchanged. Bulk fetch is the exception: it is declined here and never reaches the inner
 * result.
 */
#include "driver/DataEngine/DruneCaseInsensitiveMetadataResult.h"
#include "Support/NameCase.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/DataEngine/DruneDataEngine.h"

#include "Support/ILogger.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace Tavro {
namespace Drune {

using Support::tavro_wstring;
using Support::Variant;

namespace {

const char CLASS_NAME[] = "FOCaseInsensitiveMetadataResult";

// The argument positions of one catalog function by how their case is
// folded.
struct CaseRule
{
    DSI::DSIMetadataTableID m_tableId;
    // Positions count from 0 in the restriction list. Catalogs have a list of their own because
    // their fold is chosen at run time, while the other two lists have a fixed one.
    std::initializer_list<size_t> m_catalogs;
    std::initializer_list<size_t> m_upper;
    std::initializer_list<size_t> m_lower;
};

// Within a rule no position stands in two lists, so the order in which the lists are applied does
// not matter. The foreign-key function names two tables, which is why it has two catalogs, at 0
// and 3, each followed by its schema and table.
const CaseRule CASE_RULES[] = {
    {DSI::DSI_TABLE_METADATA, {0}, {3}, {1, 2}},
    {DSI::DSI_TABLE_PRIVILEGES_METADATA, {0}, {}, {1, 2}},
    {DSI::DSI_COLUMNS_METADATA, {0}, {}, {1, 2, 3}},
    {DSI::DSI_COLUMN_PRIVILEGES_METADATA, {0}, {}, {1, 2, 3}},
    {DSI::DSI_FOREIGN_KEYS_METADATA, {0, 3}, {}, {1, 2, 4, 5}},
    {DSI::DSI_PRIMARY_KEYS_METADATA, {0}, {}, {1, 2}},
    // Position 0 is the identifier type.
    {DSI::DSI_SPECIAL_COLUMNS_METADATA, {1}, {}, {2, 3}},
    {DSI::DSI_STATISTICS_METADATA, {0}, {}, {1, 2}},
    {DSI::DSI_PROCEDURES_METADATA, {0}, {}, {1, 2}},
    {DSI::DSI_PROCEDURE_COLUMNS_METADATA, {0}, {}, {1, 2, 3}},
};

enum class Fold
{
    UPPER,
    LOWER
};

// A null or non-text argument is left as it is.
void FoldAt(std::vector<Variant>& io_restrictions, size_t in_position, Fold in_fold)
{
    // A caller may pass fewer arguments than the rule names; the missing ones are skipped.
    if (in_position >= io_restrictions.size())
    {
        return;
    }
    Variant& argument = io_restrictions[in_position];
    // The type is tested first, so that the text is asked only of an argument that holds text.
    if (Variant::TYPE_WSTRING != argument.GetValueType() || argument.GetWStringValue().IsNull())
    {
        return;
    }
    tavro_wstring value = argument.GetWStringValue();
    argument = (Fold::UPPER == in_fold) ? Support::NameToUpper(value) : Support::NameToLower(value);
}

// Tests the argument as the caller wrote it, since this runs before that position is folded. A
// position past the end counts as no match.
bool IsSyntheticCatalogArgument(const std::vector<Variant>& in_restrictions, size_t in_position)
{
    return (in_position < in_restrictions.size()) &&
           in_restrictions[in_position].GetWStringValue().IsEqual(tavro_wstring(DRUNE_CATALOG), false);
}

} // namespace

// Changes the list in place. For DSI_TABLE_METADATA on a server with catalogs, the arguments
// ("Main", "Sales", "Ord%", "table") become ("main", "sales", "ord%", "TABLE"), provided "Main" is
// not DRUNE_CATALOG. Without catalog support the first becomes "MAIN" and the others come out the
// same.
void DruneCaseInsensitiveMetadataResult::FoldRestrictionCase(DSI::DSIMetadataTableID in_tableId,
                                                             bool in_isServerSupportsCatalogs,
                                                             std::vector<Variant>& io_restrictions)
{
    const auto rule = std::find_if(std::begin(CASE_RULES), std::end(CASE_RULES),
                                   [in_tableId](const CaseRule& in_rule) { return in_rule.m_tableId == in_tableId; });
    // A metadata table without a rule keeps its arguments exactly as written.
    if (std::end(CASE_RULES) == rule)
    {
        return;
    }
    for (const size_t position : rule->m_catalogs)
    {
        // Decided separately for each catalog position, so the two catalogs of a foreign-key call
        // can be folded in different ways. Where the server has no catalogs, the argument is not
        // examined at all.
        const bool isUpper = !in_isServerSupportsCatalogs || IsSyntheticCatalogArgument(io_restrictions, position);
        FoldAt(io_restrictions, position, isUpper ? Fold::UPPER : Fold::LOWER);
    }
    for (const size_t position : rule->m_upper)
    {
        FoldAt(io_restrictions, position, Fold::UPPER);
    }
    for (const size_t position : rule->m_lower)
    {
        FoldAt(io_restrictions, position, Fold::LOWER);
    }
}

DruneCaseInsensitiveMetadataResult::DruneCaseInsensitiveMetadataResult(
    DSI::DSIMetadataTableID in_tableId, const std::vector<Variant>& in_restrictions, const tavro_wstring& in_escapeChar,
    const tavro_wstring& in_identifierQuoteChar, bool in_isMetadataId, DruneDataEngine* in_dataEngine,
    Support::ILogger* in_log)
    : m_restrictions(in_restrictions), m_log(in_log)
{
    // Needs m_log, which the initializer list has already set.
    LogEntrance(CLASS_NAME);
    // Folds the member's copy, so the caller's list stays as it was. This must come before the
    // inner result is made, which receives these values.
    FoldRestrictionCase(in_tableId, in_dataEngine->GetSettings().m_isServerSupportsCatalogs, m_restrictions);
    m_innerResult = in_dataEngine->MakeNewCaseInsensitiveMetadataResult(in_tableId, m_restrictions, in_escapeChar,
                                                                        in_identifierQuoteChar, in_isMetadataId);
}

DruneCaseInsensitiveMetadataResult::~DruneCaseInsensitiveMetadataResult() = default;

void DruneCaseInsensitiveMetadataResult::LogEntrance(const char* in_function) const
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, in_function);
}

// Reports no rows and touches no processor, in keeping with IsBulkFetchSupported.
uint64_t DruneCaseInsensitiveMetadataResult::BulkFetch(uint64_t, const std::vector<DSI::IBulkProcessor*>&)
{
    LogEntrance("BulkFetch");
    return 0;
}

// Returning false sends the caller to the row-by-row path of Move and RetrieveData. The column set
// passed in is not changed.
bool DruneCaseInsensitiveMetadataResult::IsBulkFetchSupported(std::set<uint32_t>&)
{
    LogEntrance("IsBulkFetchSupported");
    return false;
}

// From here on the methods only log and forward. A new one must forward as well, since the rows
// and the cursor state are kept by the inner result.
void DruneCaseInsensitiveMetadataResult::CloseCursor()
{
    LogEntrance("CloseCursor");
    m_innerResult->CloseCursor();
}

void DruneCaseInsensitiveMetadataResult::SetDataNeeded(uint16_t in_column, bool in_dataNeeded)
{
    LogEntrance("SetDataNeeded");
    m_innerResult->SetDataNeeded(in_column, in_dataNeeded);
}

bool DruneCaseInsensitiveMetadataResult::GetDataNeeded(uint16_t in_column)
{
    LogEntrance("GetDataNeeded");
    return m_innerResult->GetDataNeeded(in_column);
}

// The offset and size limit go through untouched, so the return value has the meaning the inner
// result gives it.
bool DruneCaseInsensitiveMetadataResult::RetrieveData(uint16_t in_column, Support::SqlData* io_data,
                                                      int64_t in_offset, int64_t in_maxSize)
{
    LogEntrance("RetrieveData");
    return m_innerResult->RetrieveData(in_column, io_data, in_offset, in_maxSize);
}

void DruneCaseInsensitiveMetadataResult::MarkCell(uint16_t in_column)
{
    LogEntrance("MarkCell");
    m_innerResult->MarkCell(in_column);
}

DSI::DSIResultType DruneCaseInsensitiveMetadataResult::GetResultType()
{
    LogEntrance("GetResultType");
    return m_innerResult->GetResultType();
}

bool DruneCaseInsensitiveMetadataResult::HasRowCount()
{
    LogEntrance("HasRowCount");
    return m_innerResult->HasRowCount();
}

uint64_t DruneCaseInsensitiveMetadataResult::GetRowCount()
{
    LogEntrance("GetRowCount");
    return m_innerResult->GetRowCount();
}

// Shares its log name with the overload above, so the log does not tell the two apart.
bool DruneCaseInsensitiveMetadataResult::GetRowCount(uint64_t& out_rowCount)
{
    LogEntrance("GetRowCount");
    return m_innerResult->GetRowCount(out_rowCount);
}

// Hands on the inner result's own pointer; no copy of the columns is made here.
DSI::IColumns* DruneCaseInsensitiveMetadataResult::GetSelectColumns()
{
    LogEntrance("GetSelectColumns");
    return m_innerResult->GetSelectColumns();
}

void DruneCaseInsensitiveMetadataResult::SetCursorType(DSI::DSICursorType in_cursorType)
{
    LogEntrance("SetCursorType");
    m_innerResult->SetCursorType(in_cursorType);
}

void DruneCaseInsensitiveMetadataResult::SetFetchRowsetSize(uint64_t in_rowsetSize)
{
    LogEntrance("SetFetchRowsetSize");
    m_innerResult->SetFetchRowsetSize(in_rowsetSize);
}

// The row position is the inner result's: RetrieveData reads from wherever this call has left it.
bool DruneCaseInsensitiveMetadataResult::Move(DSI::DSIDirection in_direction, int64_t in_offset)
{
    LogEntrance("Move");
    return m_innerResult->Move(in_direction, in_offset);
}

} // namespace Drune
} // namespace Tavro
