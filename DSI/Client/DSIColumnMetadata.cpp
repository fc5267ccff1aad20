/*
 * Holds the descriptive values of a column, with their defaults, copying and comparison. The
 * constructor replaces a null collation by one shared default, which lets operator== dereference
 * m_collation without a check.
 */
#include "DSI/DSIColumnMetadata.h"

#include "DSI/DSIBinaryCollation.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace DSI {

using Support::SharedPtr;
using Support::tavro_wstring;

namespace {

// Made on first use, which is safe from any thread and from the static
// initialisers of other units; never replaced, so shares are taken without a
// lock.
const SharedPtr<ICollation>& DefaultCollation()
{
    static const SharedPtr<ICollation> collation(new DSIBinaryCollation());
    return collation;
}

// The collating coercibility of a column whose collation nobody chose.
constexpr int32_t DEFAULT_COERCIBILITY = 2;

} // namespace

// m_label, m_baseName and m_baseTableName are not set in this list, unlike the other names, which
// start as EMPTY_WSTR; DSIColumn's base-name getters ask whether theirs are null.
DSIColumnMetadata::DSIColumnMetadata(SharedPtr<ICollation> in_collation)
    : m_collation(in_collation.IsNull() ? DefaultCollation() : in_collation),
      m_name(Support::EMPTY_WSTR),
      m_tableName(Support::EMPTY_WSTR),
      m_schemaName(Support::EMPTY_WSTR),
      m_catalogName(Support::EMPTY_WSTR),
      m_nullable(DSI_NULLABLE_UNKNOWN),
      m_searchable(DSI_PRED_SEARCHABLE),
      m_updatable(DSI_READ_ONLY),
      m_collatingCoercibility(static_cast<DSICollatingCoercibility>(DEFAULT_COERCIBILITY)),
      m_charOrBinaryLength(0),
      m_autoUnique(false),
      m_caseSensitive(false),
      m_unnamed(true),
      m_sortable(true)
{
}

DSIColumnMetadata::DSIColumnMetadata(const DSIColumnMetadata& in_other) = default;

DSIColumnMetadata::~DSIColumnMetadata() = default;

Support::AutoPtr<DSIColumnMetadata> DSIColumnMetadata::Clone() const
{
    // Makes an object of exactly this class, so members and type of a derived class would not be
    // carried over. The copy shares the collation object.
    return Support::AutoPtr<DSIColumnMetadata>(new DSIColumnMetadata(*this));
}

bool DSIColumnMetadata::operator==(const DSIColumnMetadata& in_metadata) const
{
    TAVRO_ASSERT(GetType() >= 0 && GetType() <= TAVRO_RESERVED_TYPE_UPPER && in_metadata.GetType() >= 0 &&
                 in_metadata.GetType() <= TAVRO_RESERVED_TYPE_UPPER);
    // Tested before the members, so metadata of different types differ even if all the values
    // below agree.
    if (GetType() != in_metadata.GetType())
    {
        return false;
    }
    // Asks the collation instead of comparing pointers, so two separate DSIBinaryCollation objects
    // count as equal.
    if (!m_collation->IsEqual(*in_metadata.m_collation))
    {
        return false;
    }
    return (m_label == in_metadata.m_label) && (m_baseName == in_metadata.m_baseName) &&
           (m_name == in_metadata.m_name) && (m_baseTableName == in_metadata.m_baseTableName) &&
           (m_tableName == in_metadata.m_tableName) && (m_schemaName == in_metadata.m_schemaName) &&
           (m_catalogName == in_metadata.m_catalogName) && (m_nullable == in_metadata.m_nullable) &&
           (m_searchable == in_metadata.m_searchable) && (m_updatable == in_metadata.m_updatable) &&
           (m_collatingCoercibility == in_metadata.m_collatingCoercibility) &&
           (m_charOrBinaryLength == in_metadata.m_charOrBinaryLength) && (m_autoUnique == in_metadata.m_autoUnique) &&
           (m_caseSensitive == in_metadata.m_caseSensitive) && (m_unnamed == in_metadata.m_unnamed) &&
           (m_sortable == in_metadata.m_sortable);
}

int32_t DSIColumnMetadata::GetType() const
{
    // The type of plain column metadata, and the low end of the range that operator== asserts.
    return 0;
}

SharedPtr<ICollation> DSIColumnMetadata::GetDefaultCollation()
{
    // The same object that the constructor puts in for a null collation.
    return DefaultCollation();
}

} // namespace DSI
} // namespace Tavro
