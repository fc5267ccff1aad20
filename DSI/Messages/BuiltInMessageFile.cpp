#include "BuiltInMessageFile.h"

#include "Support/Exceptions/InternalErrors.h"

#include <algorithm>
#include <cstring>

namespace Tavro {
namespace DSI {

using Support::AutoPtr;
using Support::IFile;
using Support::tavro_wstring;

BuiltInMessageFile::BuiltInMessageFile(const BuiltInMessageFileData& in_data)
    : m_data(in_data),
      m_name(tavro_wstring(L"(built-in) ") + tavro_wstring(in_data.locale, -1, Support::ENC_UTF_8) + tavro_wstring(L"/") +
             tavro_wstring(in_data.name, -1, Support::ENC_UTF_8) + tavro_wstring(L".xml")),
      m_position(0),
      m_errorMode(ERRORMODE_RETURN_CODES)
{
}

int64_t BuiltInMessageFile::Read(void* io_buffer, int64_t in_size)
{
    if (in_size < 0 || (in_size > 0 && nullptr == io_buffer))
    {
        return Refuse(__LINE__);
    }
    const int64_t size = static_cast<int64_t>(m_data.size);
    const int64_t count = std::min(in_size, size - m_position);
    if (count > 0)
    {
        std::memcpy(io_buffer, m_data.bytes + m_position, static_cast<size_t>(count));
        m_position += count;
    }
    return std::max<int64_t>(count, 0);
}

bool BuiltInMessageFile::ReOpen(Support::FileOpenMode in_mode)
{
    m_position = 0;
    return Support::OPENMODE_READONLY == in_mode;
}

int64_t BuiltInMessageFile::Seek(int64_t in_offset, SeekDirection in_direction)
{
    const int64_t size = static_cast<int64_t>(m_data.size);
    int64_t target = -1;
    switch (in_direction)
    {
    case DIRECTION_FORWARD:
        target = m_position + in_offset;
        break;
    case DIRECTION_BACKWARD:
        target = m_position - in_offset;
        break;
    case DIRECTION_FROM_START:
        target = in_offset;
        break;
    case DIRECTION_FROM_END:
        target = size + in_offset;
        break;
    }
    if (target < 0 || target > size)
    {
        return Refuse(__LINE__);
    }
    return (m_position = target);
}

int64_t BuiltInMessageFile::Write(const void*, int64_t)
{
    return Refuse(__LINE__);
}

int64_t BuiltInMessageFile::Extend(int64_t)
{
    return Refuse(__LINE__);
}

void BuiltInMessageFile::Clear()
{
    TAVROTHROW_INVALID_OPR(L"BuiltInMessageFile::Clear");
}

int64_t BuiltInMessageFile::Refuse(int in_line)
{
    if (ERRORMODE_EXCEPTIONS == m_errorMode)
    {
        TAVROTHROW(Support::Impl::MakeInvalidArgument(L"BuiltInMessageFile", in_line));
    }
    return -1;
}

AutoPtr<IFile> BuiltInMessageFile::Open(const tavro_wstring& in_name)
{
    const std::string name = in_name.GetAsUTF8();
    for (size_t i = 0; i < BUILT_IN_MESSAGE_FILE_COUNT; ++i)
    {
        if (name == BUILT_IN_MESSAGE_FILES[i].name)
        {
            return AutoPtr<IFile>(new BuiltInMessageFile(BUILT_IN_MESSAGE_FILES[i]));
        }
    }
    return AutoPtr<IFile>();
}

} // namespace DSI
} // namespace Tavro
