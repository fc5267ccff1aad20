#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {

// The bookmark size of a result without bookmarks.
constexpr uint32_t BOOKMARK_NOT_SUPPORTED = 0;

// A result that hands out bookmarks of its rows and returns to them.
class IBookmarkable
{
public:
    virtual ~IBookmarkable();

    // Bytes of one bookmark.
    virtual uint32_t GetBookmarkSize() = 0;
    // Writes the current row's bookmark (GetBookmarkSize bytes).
    virtual void GetBookmark(unsigned char* out_bookmark) = 0;
    // False when the row is no longer there.
    virtual bool GotoBookmark(const unsigned char* in_bookmark) = 0;
};

} // namespace DSI
} // namespace Tavro
