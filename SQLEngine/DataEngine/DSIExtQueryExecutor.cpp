#include "SQLEngine/DSIExtQueryExecutor.h"

#include "SQLEngine/Materializer/ETMaterializer.h"

namespace Tavro {
namespace SQLEngine {

DSIExtQueryExecutor::~DSIExtQueryExecutor() = default;

} // namespace SQLEngine
} // namespace Tavro
