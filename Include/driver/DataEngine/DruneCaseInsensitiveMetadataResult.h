// A catalog-function result whose arguments are case-folded to the names
// the server keeps before the base data engine builds it: schema, table,
// procedure and column names to lower case, table types and the synthetic
// catalog "SPARK" to upper case. The server's own catalogs are lower case
// like its schemas, so on a server with catalogs a real catalog is
// lower-cased; only "SPARK" (any case), or any catalog on a server without
// catalogs, is upper-cased.
#pragma once

#include "DSI/DSIMetadataTableID.h"
#include "DSI/IResult.h"
#include "Support/AutoPtr.h"
#include "Support/Variant.h"
#include "Support/tavro_wstring.h"

#include <vector>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace Drune {

class DruneDataEngine;

class DruneCaseInsensitiveMetadataResult : public DSI::IResult
{
public:
    // The engine and the log must outlive the result.
    DruneCaseInsensitiveMetadataResult(DSI::DSIMetadataTableID in_tableId,
                                       const std::vector<Support::Variant>& in_restrictions,
                                       const Support::tavro_wstring& in_escapeChar,
                                       const Support::tavro_wstring& in_identifierQuoteChar, bool in_isMetadataId,
                                       DruneDataEngine* in_dataEngine, Support::ILogger* in_log);
    ~DruneCaseInsensitiveMetadataResult() override;

    // No bulk fetch: the rows are read one by one.
    uint64_t BulkFetch(uint64_t in_rowsetSize, const std::vector<DSI::IBulkProcessor*>& in_bulkProcessors) override;
    bool IsBulkFetchSupported(std::set<uint32_t>& io_columnsNeeded) override;

    // The rest is the inner result's.
    void CloseCursor() override;
    void SetDataNeeded(uint16_t in_column, bool in_dataNeeded) override;
    bool GetDataNeeded(uint16_t in_column) override;
    bool RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize) override;
    void MarkCell(uint16_t in_column) override;
    DSI::DSIResultType GetResultType() override;
    bool HasRowCount() override;
    uint64_t GetRowCount() override;
    bool GetRowCount(uint64_t& out_rowCount) override;
    DSI::IColumns* GetSelectColumns() override;
    void SetCursorType(DSI::DSICursorType in_cursorType) override;
    void SetFetchRowsetSize(uint64_t in_rowsetSize) override;
    bool Move(DSI::DSIDirection in_direction, int64_t in_offset) override;

    // The arguments as the inner result was built with them.
    const std::vector<Support::Variant>& GetRestrictions() const { return m_restrictions; }

    // The case rewriting alone: upper case for table types and the
    // catalogs described above, lower case for the other names.
    static void FoldRestrictionCase(DSI::DSIMetadataTableID in_tableId, bool in_isServerSupportsCatalogs,
                                    std::vector<Support::Variant>& io_restrictions);

private:
    void LogEntrance(const char* in_function) const;

    std::vector<Support::Variant> m_restrictions;
    Support::AutoPtr<DSI::IResult> m_innerResult;
    Support::ILogger* m_log;
};

} // namespace Drune
} // namespace Tavro
