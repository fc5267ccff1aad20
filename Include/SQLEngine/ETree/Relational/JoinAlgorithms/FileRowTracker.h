#pragma once

#include "Support/AutoPtr.h"
#include "Support/IFile.h"

#include <cstdint>
#include <memory>

namespace Tavro {
namespace SQLEngine {

// One bit per row (which master rows of a nested block join have matched in
// any block), one page in memory and the others in a temporary file, page p
// at byte p x page size. The file never has holes: pages before a new one
// are written, zeroed, first.
class FileRowTracker
{
public:
    // The largest page.
    static constexpr uint64_t LARGEST_PAGE_SIZE = 0x1FFFFFFF;

    explicit FileRowTracker(uint64_t in_pageSize);
    ~FileRowTracker();

    FileRowTracker(const FileRowTracker&) = delete;
    FileRowTracker& operator=(const FileRowTracker&) = delete;

    void Set(uint64_t in_row);
    // A row on a page neither in memory nor in the file is not set; the file
    // is not touched for it.
    bool IsSet(uint64_t in_row);
    // Every row clear again; the file is replaced at the next write.
    void Reset();
    // The file goes.
    void Close();

    bool HasFile() const { return !m_file.IsNull(); }
    // -1 while the file holds no page.
    int64_t GetLastWrittenPage() const { return m_lastWrittenPage; }

private:
    uint64_t PageOf(uint64_t in_row) const { return in_row / 8 / m_pageSize; }
    unsigned char& ByteOf(uint64_t in_row) const { return m_page[in_row / 8 - m_currentPage * m_pageSize]; }
    static unsigned char BitOf(uint64_t in_row) { return static_cast<unsigned char>(1u << (in_row % 8)); }

    void Load(uint64_t in_page);
    void WriteCurrentPage();
    void WritePage(uint64_t in_page, const unsigned char* in_bytes);

    uint64_t m_currentPage;
    int64_t m_lastWrittenPage;
    uint32_t m_pageSize;
    bool m_isDirty;
    std::unique_ptr<unsigned char[]> m_page;
    Support::AutoPtr<Support::IFile> m_file;
};

} // namespace SQLEngine
} // namespace Tavro
