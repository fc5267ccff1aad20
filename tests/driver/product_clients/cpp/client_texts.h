// The texts and the large result both C++ client suites read and write.
#pragma once

#include <string>
#include <vector>

namespace FerrowClients {

// Non-ASCII in the Latin, Cyrillic and CJK ranges and beyond the BMP (four
// bytes in UTF-8, a surrogate pair in UTF-16), in UTF-8, one character each.
inline const std::vector<std::string>& PieceCharacters()
{
    static const std::vector<std::string> characters = {"\xc3\xa9", "\xe2\x82\xac", "\xd0\xb6", "\xe8\xaa\x9e",
                                                        "\xf0\x9d\x84\x9e"};
    return characters;
}

// A UTF-8 text of that many characters, the pieces in turn.
inline std::string TextOf(std::size_t in_characters)
{
    std::string text;
    for (std::size_t i = 0; i < in_characters; ++i)
    {
        text += PieceCharacters()[i % PieceCharacters().size()];
    }
    return text;
}

// Rows (i, 'row ' || i) for i from 1 to in_rows, made by the server.
inline std::string CountingQuery(int in_rows)
{
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(in_rows) +
           ") SELECT i, 'row ' || i AS t FROM n";
}

} // namespace FerrowClients
