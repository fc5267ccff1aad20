#include "SQLEngine/TreeLogFile.h"

namespace Tavro {
namespace SQLEngine {

TreeLogFile::TreeLogFile(const Support::tavro_wstring& in_fileName)
    : m_stream(in_fileName.GetAsUTF8(), std::ios::out | std::ios::trunc)
{
}

void TreeLogFile::WriteLine(const Support::tavro_wstring& in_line)
{
    m_stream << in_line.GetAsUTF8() << '\n';
    m_stream.flush();
}

} // namespace SQLEngine
} // namespace Tavro
