#pragma once

#include "DSI/DSIMetadataSource.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace DriverSupport {

// One row per name of a list the driver already holds, the name in one output
// column (the others stay unwritten). Rows come in the order given; the
// restrictions are kept but not applied here, and the move direction is
// ignored: every Move goes to the next row.
class DSNameListMetadataSource : public DSI::DSIMetadataSource
{
public:
    ~DSNameListMetadataSource() override;

    // Ends the pass: the next Move stands on the first name again.
    void CloseCursor() override;

    // The current name as wide variable-length text, from in_offset up to
    // in_maxSize, for the source's column; true while more remains. Any other
    // column: nothing written, false.
    bool GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data, int64_t in_offset,
                     int64_t in_maxSize) override;

    // True while a name is current.
    bool Move(DSI::DSIDirection in_direction, int64_t in_offset) override;

protected:
    // The names are copied.
    DSNameListMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                             const std::vector<Support::tavro_wstring>& in_names,
                             DSI::DSIOutputMetadataColumnTag in_nameColumn);

private:
    const std::vector<Support::tavro_wstring> m_names;
    const DSI::DSIOutputMetadataColumnTag m_nameColumn;
    uint64_t m_currentIndex;
    bool m_isStarted;
};

// The catalog-only form of SQLTables: one row per catalog name in TABLE_CAT.
class DSCatalogOnlyMetadataSource : public DSNameListMetadataSource
{
public:
    DSCatalogOnlyMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                const std::vector<Support::tavro_wstring>& in_catalogs);
    ~DSCatalogOnlyMetadataSource() override;
};

// The schema-only form of SQLTables: one row per schema name in TABLE_SCHEM.
class DSSchemaOnlyMetadataSource : public DSNameListMetadataSource
{
public:
    DSSchemaOnlyMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                               const std::vector<Support::tavro_wstring>& in_schemas);
    ~DSSchemaOnlyMetadataSource() override;
};

} // namespace DriverSupport
} // namespace Tavro
