/*
 * Reads engine settings from the properties of the data engine context and gives them back as
 * plain booleans.
 */
#include "SQLEngine/Materializer/ETMaterializerSettings.h"

#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "Support/AttributeData.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

bool ETMaterializerSettings::IsEngineSwitchOn(const DSIExtExecutorContext& in_context,
                                              DSIExtDataEnginePropertyKey in_key)
{
    Support::AttributeData* value = in_context.GetDataEngineContext()->GetProperty(in_key);
    TAVRO_ASSERT(value);
    const Support::tavro_wstring* text = value->GetWStringValue();
    // Nothing but an exact L"Y" switches the setting on: "y", "Yes" and an empty string count as
    // off, and so does a property without a wide string value.
    return (nullptr != text) && (Support::tavro_wstring(L"Y") == *text);
}

bool ETMaterializerSettings::ShouldCompress(const DSIExtExecutorContext& in_context)
{
    Support::AttributeData* value = in_context.GetDataEngineContext()->GetProperty(DSI::DSI_CONN_SHOULD_COMPRESS);
    // Every connection of the DSI bases holds a default for the key.
    TAVRO_ASSERT(value);
    return 0 != value->GetUInt16Value();
}

} // namespace SQLEngine
} // namespace Tavro
