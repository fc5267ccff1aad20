#pragma once

#include "Support/DiagState.h"

#include <cstddef>
#include <string>

namespace Tavro {
namespace Support {

// A five-character SQLSTATE held by value, for states carried verbatim (for
// example one received from the server). All-zero characters mean "not set".
class SQLState
{
public:
    static constexpr int LENGTH = 5;

    // Not set.
    SQLState();

    // The SQLSTATE of a warning or error state.
    explicit SQLState(DiagState in_diagState);

    // The first five characters of the text. A shorter text (server states
    // are not always well formed) is padded with '0' as FromString does.
    explicit SQLState(const char* in_sqlState);

    // Trims blanks, keeps at most five characters and pads with '0'.
    static SQLState FromString(std::string in_sqlState);

    const char* c_str() const { return m_sqlState; }

    // One of the five characters; the state must be set.
    char operator[](size_t in_index) const;

    bool IsSet() const;

    void Clear();

    bool operator==(const SQLState& in_other) const;
    bool operator!=(const SQLState& in_other) const { return !(*this == in_other); }

private:
    void CopyPadded(const char* in_text, size_t in_length);

    char m_sqlState[LENGTH + 1];
};

} // namespace Support
} // namespace Tavro
