#pragma once

#include "Support/tavro_wstring.h"

#include <fstream>

namespace Tavro {
namespace SQLEngine {

// The file behind the engine's tree dumps: made anew when opened, one UTF-8
// line per call. A file that cannot be written loses the dump, never the
// statement.
class TreeLogFile
{
public:
    explicit TreeLogFile(const Support::tavro_wstring& in_fileName);

    void WriteLine(const Support::tavro_wstring& in_line);

private:
    std::ofstream m_stream;
};

} // namespace SQLEngine
} // namespace Tavro
