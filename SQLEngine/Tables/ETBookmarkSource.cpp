#include "SQLEngine/ETBookmarkSource.h"

namespace Tavro {
namespace SQLEngine {

ETBookmarkSource::ETBookmarkSource(const IBookmarkComparator* in_comparator) : DSIExtBookmarkSource(in_comparator) {}

ETBookmarkSource::~ETBookmarkSource() = default;

} // namespace SQLEngine
} // namespace Tavro
