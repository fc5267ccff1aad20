/*
 * Cuts a text down to the part enclosed by its first pair of quotes.
 */
#include "FilterText.h"

namespace Tavro {
namespace DSI {
namespace FilterText {

bool StripQuotes(Support::tavro_wstring& io_text, const Support::tavro_wstring& in_quote)
{
    if (in_quote.IsNull() || in_quote.IsEmpty())
    {
        return false;
    }
    const int32_t open = io_text.Find(in_quote);
    if (open < 0)
    {
        return false;
    }
    // Skips the whole opening quote, which may be several characters long. For x"ab"y, open is 1,
    // textStart 2 and close 4, so Substr(2, 2) gives ab.
    const int32_t textStart = open + in_quote.GetLength();
    const int32_t close = io_text.Find(in_quote, textStart);
    if (close < 0)
    {
        return false;
    }
    io_text = io_text.Substr(textStart, close - textStart);
    return true;
}

} // namespace FilterText
} // namespace DSI
} // namespace Tavro
