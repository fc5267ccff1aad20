#pragma once

#include "DSI/DSIMetadataSource.h"
#include "SQLEngine/DSIExtMetadataHelper.h"
#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {
class DSIMetadataFilter;
} // namespace DSI

namespace SQLEngine {

// The base of the engine's sources that walk a driver's tables or
// procedures through its metadata helper. It applies the catalog, schema and
// name restrictions and filters itself, before any object is opened, and
// leaves every other filter to the catalog result.
class DSIExtPartiallyFilteredMetadataSource : public DSI::DSIMetadataSource
{
public:
    ~DSIExtPartiallyFilteredMetadataSource() override;

    // Takes the catalog, schema and name filters out of the vector (a later
    // one with the same tag replaces an earlier); the rest stay in order.
    void PassdownFilters(std::vector<DSI::DSIMetadataFilter*>& io_filters) override;

protected:
    // in_nameTag is the TABLE_NAME or the PROCEDURE_NAME tag. A null helper
    // raises the invalid-argument error.
    DSIExtPartiallyFilteredMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                          Support::AutoPtr<DSIExtMetadataHelper> in_helper,
                                          DSI::DSIOutputMetadataColumnTag in_nameTag, bool in_isODBC2);

    // The next object of the helper that passes the restrictions (compared
    // without case) and the taken filters, in the helper's order.
    bool GetNextProcedureOrTable();
    // DATA_TYPE in the date and time codes of the ODBC version in force.
    int16_t NormalizeDatetimeType(int16_t in_sqlType) const;

    _Identifier m_currentIdentifier;

private:
    bool PassesRestrictions() const;
    bool PassesFilters() const;

    Support::tavro_wstring m_catalogRestriction;
    Support::tavro_wstring m_schemaRestriction;
    Support::tavro_wstring m_nameRestriction;
    Support::AutoPtr<DSIExtMetadataHelper> m_helper;
    // Catalog, schema and name filter; each empty or owned.
    Support::AutoVector<DSI::DSIMetadataFilter> m_filters;
    DSI::DSIOutputMetadataColumnTag m_nameTag;
    bool m_isODBC2;
};

} // namespace SQLEngine
} // namespace Tavro
