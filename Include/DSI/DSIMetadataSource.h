#pragma once

#include "DSI/DSIOutputMetadataColumnTag.h"
#include "DSI/DSIResultTypes.h"
#include "DSI/IDataEngine.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Tavro {
namespace Support {
class SqlData;
} // namespace Support

namespace DSI {

class DSIColumnMetadata;
class DSICustomMetadataColumn;
class DSIMetadataFilter;

// Replacement metadata of chosen catalog output columns, by tag, owned by the
// maps.
typedef Support::AutoValueMap<DSIOutputMetadataColumnTag, Support::SqlTypeMetadata> DSIOverriddenTypeMetadata;
typedef Support::AutoValueMap<DSIOutputMetadataColumnTag, DSIColumnMetadata> DSIOverriddenColumnMetadata;

// The rows of one catalog function as a driver produces them: a forward
// cursor that hands out the value of any output column by its tag. The
// framework wraps it in a catalog result that filters its rows.
class DSIMetadataSource
{
public:
    // The restrictions by column (a copy is kept); a column without an entry
    // is unrestricted, a NULL text asks for NULL or empty values.
    explicit DSIMetadataSource(const DSIMetadataRestrictions& in_restrictions);
    virtual ~DSIMetadataSource();

    DSIMetadataSource(const DSIMetadataSource&) = delete;
    DSIMetadataSource& operator=(const DSIMetadataSource&) = delete;

    // Default: nothing.
    virtual void CloseCursor();
    // Appends the source's own extra columns, owned by the caller. Default:
    // none.
    virtual void GetCustomColumns(std::vector<DSICustomMetadataColumn*>& io_columns);
    // The current row's value of the column, from byte in_offset, at most
    // in_maxSize bytes (-1: all); true while more of it remains.
    virtual bool GetMetadata(DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data, int64_t in_offset,
                             int64_t in_maxSize) = 0;
    // The same for a custom column. Default: raises "FuncNotSupported".
    virtual bool GetCustomMetadata(uint16_t in_customTag, Support::SqlData* io_data, int64_t in_offset,
                                   int64_t in_maxSize);
    // Default: unknown (all bits set).
    virtual uint64_t GetRowCount();
    // Puts replacement metadata for chosen output columns into the maps,
    // under their tags. Default: none.
    virtual void GetOverriddenColumnMetadata(DSIOverriddenTypeMetadata& io_typeMetadata,
                                             DSIOverriddenColumnMetadata& io_columnMetadata) const;
    // May take out (and over) the filters the source applies itself; the
    // rest are applied to its rows. Default: takes none. Filter values are
    // the application's text, as the restrictions are.
    virtual void PassdownFilters(std::vector<DSIMetadataFilter*>& io_filters);
    // True while the cursor stands on a row.
    virtual bool Move(DSIDirection in_direction, int64_t in_offset) = 0;

protected:
    // The application's argument text, unquoted and unescaped: quote or
    // escape it before it goes into server SQL or a protocol pattern.
    DSIMetadataRestrictions m_restrictions;
};

} // namespace DSI
} // namespace Tavro
