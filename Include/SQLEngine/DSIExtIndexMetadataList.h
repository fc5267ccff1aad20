#pragma once

#include "SQLEngine/IIndexMetadata.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

// The indexes of a table, looked up by position or by name; it owns them.
// The table that embeds it fills it (DSIExtSimpleResultSet::AddIndex).
class DSIExtIndexMetadataList : public IIndexMetadataList
{
public:
    // Names are compared with letter case when in_caseSensitive is true.
    explicit DSIExtIndexMetadataList(bool in_caseSensitive);
    ~DSIExtIndexMetadataList() override;

    DSIExtIndexMetadataList(const DSIExtIndexMetadataList&) = delete;
    DSIExtIndexMetadataList& operator=(const DSIExtIndexMetadataList&) = delete;

    // The invalid-argument error at or beyond the count.
    const IIndexMetadata* GetIndexMetadata(unsigned long in_position) const override;
    // The first index of that name, or null.
    const IIndexMetadata* GetIndexMetadata(const Support::tavro_wstring& in_name) const override;
    unsigned long GetIndexCount() const override;

    bool FindByName(const Support::tavro_wstring& in_name, unsigned long& out_position) const;

protected:
    friend class DSIExtSimpleResultSet;

    // Takes the index (never null).
    void AddIndexMetadata(Support::AutoPtr<IIndexMetadata> in_index);

private:
    Support::AutoVector<IIndexMetadata> m_indexes;
    const bool m_isCaseSensitive;
};

} // namespace SQLEngine
} // namespace Tavro
