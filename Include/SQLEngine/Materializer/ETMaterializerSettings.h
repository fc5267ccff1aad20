#pragma once

#include "SQLEngine/DSIExtDataEnginePropertyKey.h"

namespace Tavro {
namespace SQLEngine {

class DSIExtExecutorContext;

// The data engine's switches and the connection settings the materializer
// reads while it chooses nodes.
class ETMaterializerSettings
{
public:
    // Whether the engine switch is exactly "Y".
    static bool IsEngineSwitchOn(const DSIExtExecutorContext& in_context, DSIExtDataEnginePropertyKey in_key);
    // Whether the rows kept in temporary storage are compressed: the
    // connection's DSI_CONN_SHOULD_COMPRESS is not 0.
    static bool ShouldCompress(const DSIExtExecutorContext& in_context);
};

} // namespace SQLEngine
} // namespace Tavro
