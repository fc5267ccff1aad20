// The process-wide tables of statement properties: which ODBC statement
// attribute maps to which property, the limit properties of the limited ones,
// the defaults and the names.
#pragma once

#include "DSI/DSIStmtPropertyKey.h"
#include "DSI/IStatement.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace DSI {

/// The two statement properties that bound the values of a limited one.
struct DSIStmtPropertyLimitKeys
{
    DSIStmtPropertyKey m_maxLimitKey;
    DSIStmtPropertyKey m_minLimitKey;
};

class DSIStmtProperties
{
public:
    DSIStmtProperties() = delete;

    /// True, with the key, for the statement attributes that map to a property.
    static bool MapStmtAttrKeyToDSIStmtPropKey(int32_t in_attribute, DSIStmtPropertyKey& out_key);

    /// True, with its limit keys, for a property whose values are limited.
    static bool MapDSIStmtPropKeyToDSIStmtPropLimitations(DSIStmtPropertyKey in_key,
                                                          DSIStmtPropertyLimitKeys& out_limitKeys);

    /// The default of every property (all keys but DSI_STMT_ALL); the map
    /// owns its values and lives as long as the process.
    static const DSIStmtPropertyMap& GetDefaultStatementProperties();

    /// The key's name, which is also its enumerator's name. A key without a
    /// name ends the process.
    static const Support::tavro_wstring& GetPropertyName(DSIStmtPropertyKey in_key);
};

} // namespace DSI
} // namespace Tavro
