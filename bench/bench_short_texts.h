// Short texts that differ early and come in no order, for benchmarks that
// group, de-duplicate and sort text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace FerrowBench {

/// The text of key in_key, in_length letters (at least 5): its first five
/// letters spell the key, scrambled, in base 26 (a bijection below 26^5), so
/// that texts differ early and come in no order; the rest follows from the
/// key.
inline std::string ShortTextOf(uint64_t in_key, size_t in_length)
{
    constexpr uint64_t SPAN = 26ull * 26 * 26 * 26 * 26;
    uint64_t scrambled = (in_key * 48271) % SPAN;
    std::string text(in_length, 'a');
    for (size_t at = 0; at < 5; ++at, scrambled /= 26)
    {
        text[at] = static_cast<char>('a' + scrambled % 26);
    }
    for (size_t at = 5; at < in_length; ++at)
    {
        text[at] = static_cast<char>('a' + (in_key * 7 + at * 3) % 26);
    }
    return text;
}

} // namespace FerrowBench
