// The values of the property keys read at every execution, found in one
// step beside the map that owns them.
#pragma once

#include "Support/AttributeData.h"

#include <array>
#include <cstddef>

namespace Tavro {
namespace DSI {

/// Indexes the values of the keys 0 to in_keys - 1 of a property map. The
/// map keeps owning every value: the index only points at them, so it is
/// stored to wherever the map takes a value and cleared wherever the map is.
template <typename Key, std::size_t in_keys>
class DirectPropertyIndex
{
public:
    /// The value last stored under the key, or null when the key is not
    /// indexed or has none: the map is then asked.
    Support::AttributeData* Find(Key in_key) const
    {
        return IsIndexed(in_key) ? m_values[static_cast<std::size_t>(in_key)] : nullptr;
    }

    /// Called once the map has taken in_value under in_key.
    void Store(Key in_key, Support::AttributeData* in_value)
    {
        if (IsIndexed(in_key))
        {
            m_values[static_cast<std::size_t>(in_key)] = in_value;
        }
    }

    /// Called before the map frees its values.
    void Clear() { m_values.fill(nullptr); }

private:
    static bool IsIndexed(Key in_key) { return (0 <= in_key) && (static_cast<std::size_t>(in_key) < in_keys); }

    std::array<Support::AttributeData*, in_keys> m_values{};
};

} // namespace DSI
} // namespace Tavro
