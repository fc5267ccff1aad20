/*
 * Owns a set of index metadata objects and finds them by position or by name. A position out of
 * range throws, whereas an unknown name gives a null pointer.
 */
#include "SQLEngine/DSIExtIndexMetadataList.h"

#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

DSIExtIndexMetadataList::DSIExtIndexMetadataList(bool in_caseSensitive) : m_isCaseSensitive(in_caseSensitive) {}

DSIExtIndexMetadataList::~DSIExtIndexMetadataList() = default;

const IIndexMetadata* DSIExtIndexMetadataList::GetIndexMetadata(unsigned long in_position) const
{
    if (in_position >= m_indexes.size())
    {
        SETHROW_INVALID_ARG();
    }
    return m_indexes[in_position];
}

const IIndexMetadata* DSIExtIndexMetadataList::GetIndexMetadata(const Support::tavro_wstring& in_name) const
{
    unsigned long position = 0;
    return FindByName(in_name, position) ? m_indexes[position] : nullptr;
}

unsigned long DSIExtIndexMetadataList::GetIndexCount() const
{
    return static_cast<unsigned long>(m_indexes.size());
}

// Writes out_position only on a match; on false it keeps the caller's value.
bool DSIExtIndexMetadataList::FindByName(const Support::tavro_wstring& in_name, unsigned long& out_position) const
{
    for (size_t position = 0; position < m_indexes.size(); ++position)
    {
        const IIndexMetadata* index = m_indexes[position];
        TAVRO_ASSERT(index);
        // The first match in list order wins. When case is ignored, IDX_A and idx_a are equal, and
        // only the earlier one can be found by name.
        if (index->GetName().IsEqual(in_name, m_isCaseSensitive))
        {
            out_position = static_cast<unsigned long>(position);
            return true;
        }
    }
    return false;
}

void DSIExtIndexMetadataList::AddIndexMetadata(Support::AutoPtr<IIndexMetadata> in_index)
{
    TAVRO_ASSERT(!in_index.IsNull());
    // Detach releases the caller's hold as the list takes over, which leaves one owner to delete
    // the index.
    m_indexes.TakeOwnership(in_index.Detach());
}

} // namespace SQLEngine
} // namespace Tavro
