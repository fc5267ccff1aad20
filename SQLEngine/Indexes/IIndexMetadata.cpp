#include "SQLEngine/IIndexMetadata.h"

namespace Tavro {
namespace SQLEngine {

const std::map<uint16_t, uint16_t>& IUseableIndexMetadata::GetColumnMap() const
{
    static const std::map<uint16_t, uint16_t> none;
    return none;
}

} // namespace SQLEngine
} // namespace Tavro
