#include "driver/HiveClient/IDruneDataRetriever.h"

#include "Support/Exceptions/InternalErrors.h"

namespace Tavro {
namespace Drune {

IDruneDataRetriever::~IDruneDataRetriever() = default;

DSI::DirectCellForm IDruneDataRetriever::GetDirectForm() const
{
    return DSI::DirectCellForm::NONE;
}

bool IDruneDataRetriever::ReadFixed(void*) const
{
    TAVROTHROW_INVALID_OPR(Support::tavro_wstring(L"ReadFixed()"));
}

bool IDruneDataRetriever::ViewBytes(const void*&, uint64_t&) const
{
    TAVROTHROW_INVALID_OPR(Support::tavro_wstring(L"ViewBytes()"));
}

} // namespace Drune
} // namespace Tavro
