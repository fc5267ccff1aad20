#include "driver/DataEngine/TemporaryTable/DruneTempTableTextFormat.h"

namespace Tavro {
namespace Drune {

void AppendDataFileText(std::string& io_out, const char* in_data, size_t in_length)
{
    const char* const end = in_data + in_length;
    const char* run = in_data;
    for (const char* at = in_data; at != end; ++at)
    {
        const char* escaped = nullptr;
        switch (*at)
        {
        case '\\':
            escaped = "\\\\";
            break;
        case '\t':
            escaped = "\\\t";
            break;
        case '\n':
            escaped = "\\n";
            break;
        case '\r':
            escaped = "\\r";
            break;
        default:
            continue;
        }
        // Plain runs go in one piece.
        io_out.append(run, static_cast<size_t>(at - run));
        io_out.append(escaped, 2);
        run = at + 1;
    }
    io_out.append(run, static_cast<size_t>(end - run));
}

} // namespace Drune
} // namespace Tavro
