/*
 * Builds an owning column list by cloning the source one column at a time in index order, so that
 * a position in the copy describes the same column as that position in the source.
 */
#include "AEColumnCopies.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Tavro {
namespace SQLEngine {
namespace Impl {

Support::AutoPtr<DSI::DSIResultSetColumns> CopyColumns(DSI::IColumns& in_source)
{
    // With true the list owns its columns, so the clones are deleted with it.
    Support::AutoPtr<DSI::DSIResultSetColumns> copy(new DSI::DSIResultSetColumns(true));
    const uint16_t count = in_source.GetColumnCount();
    for (uint16_t index = 0; index < count; ++index)
    {
        copy->AddColumn(CopyColumn(*in_source.GetColumn(index)));
    }
    return copy;
}

Support::AutoPtr<DSI::IColumn> CopyColumn(DSI::IColumn& in_source)
{
    return Support::AutoPtr<DSI::IColumn>(
        new DSI::DSIColumn(in_source.GetMetadata()->Clone(), in_source.GetColumnMetadata()->Clone()));
}

} // namespace Impl
} // namespace SQLEngine
} // namespace Tavro
