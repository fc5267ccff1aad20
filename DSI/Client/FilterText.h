// Text handling shared by the metadata filters.
#pragma once

#include "Support/tavro_wstring.h"

namespace Tavro {
namespace DSI {
namespace FilterText {

// When the text holds the quote twice, it becomes the text strictly between
// the first two occurrences (nothing trimmed, text outside dropped) and the
// answer is true; otherwise it stays as it was. An empty quote quotes nothing.
bool StripQuotes(Support::tavro_wstring& io_text, const Support::tavro_wstring& in_quote);

} // namespace FilterText
} // namespace DSI
} // namespace Tavro
