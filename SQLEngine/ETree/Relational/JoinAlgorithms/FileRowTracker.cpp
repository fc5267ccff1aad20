#include "SQLEngine/ETree/Relational/JoinAlgorithms/FileRowTracker.h"

#include "DSI/FileFactory.h"
#include "Support/FileOpenMode.h"

#include <algorithm>
#include <cstring>

namespace Tavro {
namespace SQLEngine {

FileRowTracker::FileRowTracker(uint64_t in_pageSize)
    : m_currentPage(0),
      m_lastWrittenPage(-1),
      m_pageSize(static_cast<uint32_t>(std::max<uint64_t>(1, std::min(in_pageSize, LARGEST_PAGE_SIZE)))),
      m_isDirty(true),
      m_page(new unsigned char[m_pageSize]())
{
}

FileRowTracker::~FileRowTracker() = default;

void FileRowTracker::Set(uint64_t in_row)
{
    Load(PageOf(in_row));
    ByteOf(in_row) |= BitOf(in_row);
    m_isDirty = true;
}

bool FileRowTracker::IsSet(uint64_t in_row)
{
    const uint64_t page = PageOf(in_row);
    if ((page != m_currentPage) && (static_cast<int64_t>(page) > m_lastWrittenPage))
    {
        return false;
    }
    Load(page);
    return 0 != (ByteOf(in_row) & BitOf(in_row));
}

void FileRowTracker::Reset()
{
    std::memset(m_page.get(), 0, m_pageSize);
    m_isDirty = true;
    m_currentPage = 0;
    m_lastWrittenPage = -1;
}

void FileRowTracker::Close()
{
    m_file.Attach(nullptr);
}

void FileRowTracker::Load(uint64_t in_page)
{
    if (in_page == m_currentPage)
    {
        return;
    }
    WriteCurrentPage();
    m_currentPage = in_page;
    if (static_cast<int64_t>(in_page) <= m_lastWrittenPage)
    {
        m_file->Seek(static_cast<int64_t>(in_page * m_pageSize), Support::IFile::DIRECTION_FROM_START);
        m_file->ReadFully(m_page.get(), m_pageSize);
        m_isDirty = false;
        return;
    }
    std::memset(m_page.get(), 0, m_pageSize);
    m_isDirty = true;
    if (m_lastWrittenPage + 1 < static_cast<int64_t>(in_page))
    {
        // The pages between are written zeroed, so that the file has no
        // holes to read.
        const std::unique_ptr<unsigned char[]> zeroes(new unsigned char[m_pageSize]());
        while (m_lastWrittenPage + 1 < static_cast<int64_t>(in_page))
        {
            WritePage(static_cast<uint64_t>(m_lastWrittenPage + 1), zeroes.get());
        }
    }
}

void FileRowTracker::WriteCurrentPage()
{
    if (m_isDirty)
    {
        WritePage(m_currentPage, m_page.get());
    }
}

void FileRowTracker::WritePage(uint64_t in_page, const unsigned char* in_bytes)
{
    if (m_lastWrittenPage < 0)
    {
        m_file = DSI::FileFactory::Create(Support::tavro_wstring(), Support::OPENMODE_READWRITE_NEW, nullptr);
        m_file->SetErrorMode(Support::IFile::ERRORMODE_EXCEPTIONS);
    }
    m_file->Seek(static_cast<int64_t>(in_page * m_pageSize), Support::IFile::DIRECTION_FROM_START);
    m_file->Write(in_bytes, m_pageSize);
    m_lastWrittenPage = std::max(m_lastWrittenPage, static_cast<int64_t>(in_page));
}

} // namespace SQLEngine
} // namespace Tavro
