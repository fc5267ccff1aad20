#include "DSI/DSIOutputMetadataColumn.h"

#include "Support/Tavro.h"

namespace Tavro {
namespace DSI {

using Support::AutoPtr;
using Support::SqlTypeMetadata;

namespace {

SqlTypeMetadata* Present(SqlTypeMetadata* in_metadata)
{
    TAVRO_ASSERT(in_metadata);
    return in_metadata;
}

DSIColumnMetadata* Present(DSIColumnMetadata* in_columnMetadata)
{
    TAVRO_ASSERT(in_columnMetadata);
    return in_columnMetadata;
}

template <class T>
void SwapIfSet(AutoPtr<T>& io_part, AutoPtr<T>& io_replacement)
{
    if (!io_replacement.IsNull())
    {
        T* old = io_part.Detach();
        io_part.Attach(io_replacement.Detach());
        io_replacement.Attach(old);
    }
}

} // namespace

DSIOutputMetadataColumn::DSIOutputMetadataColumn(SqlTypeMetadata* in_metadata, DSIColumnMetadata* in_columnMetadata,
                                                 DSIOutputMetadataColumnTag in_tag,
                                                 DSIDerivedMetadataColumnID in_derivedID)
    : DSIColumn(Present(in_metadata), Present(in_columnMetadata)),
      m_outputColumnTag(in_tag),
      m_derivedColumnID(in_derivedID)
{
}

DSIOutputMetadataColumn::~DSIOutputMetadataColumn() = default;

void DSIOutputMetadataColumn::ReplaceMetadata(AutoPtr<SqlTypeMetadata>& io_metadata,
                                              AutoPtr<DSIColumnMetadata>& io_columnMetadata)
{
    TAVRO_ASSERT(m_metadata.Get() && m_dsiColumnMetadata.Get());
    SwapIfSet(m_metadata, io_metadata);
    SwapIfSet(m_dsiColumnMetadata, io_columnMetadata);
}

} // namespace DSI
} // namespace Tavro
