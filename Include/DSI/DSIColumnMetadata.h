#pragma once

#include "DSI/DSIColumnTypes.h"
#include "DSI/ICollation.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace DSI {


// The highest kind number a class derived from DSIColumnMetadata may report.
constexpr int32_t TAVRO_RESERVED_TYPE_UPPER = 1024;

// What describes a column beside its SQL type: names, label, nullability,
// searchability, updatability and collation. Creators fill the public fields
// before handing the object to a column. Not synchronised.
class DSIColumnMetadata
{
public:
    // A null collation means the process-wide default collation.
    explicit DSIColumnMetadata(Support::SharedPtr<ICollation> in_collation = Support::SharedPtr<ICollation>());

    // Copies every field; the collation is shared.
    DSIColumnMetadata(const DSIColumnMetadata& in_other);
    DSIColumnMetadata& operator=(const DSIColumnMetadata&) = delete;

    virtual ~DSIColumnMetadata();

    // A new copy owned by the caller.
    virtual Support::AutoPtr<DSIColumnMetadata> Clone() const;

    // Same kind, equal collations, then every string, number and flag.
    virtual bool operator==(const DSIColumnMetadata& in_metadata) const;
    bool operator!=(const DSIColumnMetadata& in_metadata) const { return !(*this == in_metadata); }

    // The kind of metadata class: 0 here; derived classes use 1 to 1024.
    virtual int32_t GetType() const;

    // A new share of the default collation (the binary collation).
    static Support::SharedPtr<ICollation> GetDefaultCollation();

    Support::SharedPtr<ICollation> m_collation;
    // Null, not empty, until set: the base-name fallbacks of the columns tell
    // the two apart.
    Support::tavro_wstring m_label;
    Support::tavro_wstring m_baseName;
    Support::tavro_wstring m_name;
    Support::tavro_wstring m_baseTableName;
    Support::tavro_wstring m_tableName;
    Support::tavro_wstring m_schemaName;
    Support::tavro_wstring m_catalogName;
    DSINullable m_nullable;
    DSISearchable m_searchable;
    DSIColumnUpdatable m_updatable;
    DSICollatingCoercibility m_collatingCoercibility;
    // In characters for character types, in bytes for binary ones.
    uint32_t m_charOrBinaryLength;
    bool m_autoUnique;
    bool m_caseSensitive;
    bool m_unnamed;
    bool m_sortable;
};

} // namespace DSI
} // namespace Tavro
