/*
 * Implements a file whose bytes lie in equal blocks obtained from the MemoryManager. A position is
 * split into a block index and an offset by dividing by the block size, and a block is allocated
 * when a write first touches it, so the table may hold null entries. Between calls the position
 * does not exceed the length; FileLengthUpdater restores this after writes and seeks. Failures
 * give -1 or an exception, depending on the error mode.
 */
#include "DSI/MemoryFile.h"

#include "DSI/DSIException.h"
#include "DSI/MemoryManager.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/LocalizableDiagnostic.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace Tavro {
namespace DSI {

namespace {

const int64_t INT64_LARGEST = std::numeric_limits<int64_t>::max();

const Support::tavro_wstring& FakeFileName()
{
    static const Support::tavro_wstring name(L"MemoryFile");
    return name;
}

const Support::tavro_wstring& SourceName()
{
    static const Support::tavro_wstring name(L"MemoryFile");
    return name;
}

Support::tavro_wstring Int64Text(int64_t in_value)
{
    return Support::tavro_wstring(Support::NumberConverter::ConvertInt64ToString(in_value));
}

[[noreturn]] void RaiseSupportError(const wchar_t* in_key, const std::vector<Support::tavro_wstring>& in_parameters)
{
    TAVROTHROW(Support::ProductException(
        Support::LocalizableDiagnostic(Support::SUPPORT_ERROR, Support::tavro_wstring(in_key), in_parameters)));
}

// Raises the length to the position when the scope ends, however it ends, so
// that bytes already copied by a failing write stay covered by the length.
class FileLengthUpdater
{
public:
    // The position is held by reference, so the destructor sees where the operation ended and not
    // where it began.
    FileLengthUpdater(int64_t& io_length, const int64_t& in_position) : m_length(io_length), m_position(in_position)
    {
        TAVRO_ASSERT(m_position <= m_length);
    }

    ~FileLengthUpdater()
    {
        if (m_position > m_length)
        {
            m_length = m_position;
        }
    }

    FileLengthUpdater(const FileLengthUpdater&) = delete;
    FileLengthUpdater& operator=(const FileLengthUpdater&) = delete;

private:
    int64_t& m_length;
    const int64_t& m_position;
};

} // namespace

MemoryFile::MemoryFile(size_t in_blockSize)
    : m_filePosition(0), m_fileLength(0), m_blockSize(in_blockSize), m_errorMode(ERRORMODE_RETURN_CODES)
{
    TAVRO_ASSERT(0 < in_blockSize);
}

// The table may contain null entries for blocks never written; ReleaseBlock accepts them.
MemoryFile::~MemoryFile()
{
    MemoryManager* manager = MemoryManager::GetInstance();
    for (MemoryFileBlock* block : m_blocks)
    {
        manager->ReleaseBlock(block);
    }
}

const Support::tavro_wstring& MemoryFile::GetName() const
{
    return FakeFileName();
}

// Throws in exception mode and otherwise returns -1, so callers can return its result directly.
int64_t MemoryFile::InvalidArgument(int in_line)
{
    if (IsRaising())
    {
        TAVROTHROW(Support::Impl::MakeInvalidArgument(SourceName(), in_line));
    }
    return -1;
}

// The index must already lie within the table, which Write makes large enough beforehand. Without
// exceptions, a refused allocation leaves the entry null, so a later write tries again.
MemoryFileBlock* MemoryFile::BlockForWrite(size_t in_index)
{
    if (nullptr == m_blocks[in_index])
    {
        m_blocks[in_index] = MemoryManager::GetInstance()->AllocateMemoryFileBlock(m_blockSize);
        if (nullptr == m_blocks[in_index])
        {
            TAVRO_TRACE(1, "Failed to allocate %zu bytes", m_blockSize);
            if (IsRaising())
            {
                TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR, Support::tavro_wstring(L"DSIMemAllocErr")));
            }
        }
    }
    return m_blocks[in_index];
}

// Writing and reading -------------------------------------------------------------------------------

int64_t MemoryFile::Write(const void* in_buffer, int64_t in_size)
{
    if (in_size < 0 || (nullptr == in_buffer && 0 != in_size))
    {
        return InvalidArgument(__LINE__);
    }
    if (0 == in_size)
    {
        // An empty value is written as nothing, like on every other file.
        return 0;
    }
    // The test subtracts from the largest value because adding first could overflow the signed
    // position.
    if (m_filePosition > INT64_LARGEST - in_size)
    {
        TAVRO_TRACE(1, "Too much data, would cause overflow of file position.");
        return InvalidArgument(__LINE__);
    }
    // This is the block of the byte just after the data. With blocks of 100, writing 100 bytes at
    // 250 gives 350 / 100 = 3, so four entries are needed. An end exactly on a boundary adds one
    // null entry but no block.
    const size_t lastIndex = static_cast<size_t>((m_filePosition + in_size) / static_cast<int64_t>(m_blockSize));
    if (m_blocks.size() <= lastIndex)
    {
        m_blocks.resize(lastIndex + 1, nullptr);
    }
    // Nothing is written when not even the first block can be had.
    if (nullptr == BlockForWrite(static_cast<size_t>(m_filePosition / static_cast<int64_t>(m_blockSize))))
    {
        return -1;
    }
    FileLengthUpdater lengthUpdater(m_fileLength, m_filePosition);
    return CopyIn(static_cast<const unsigned char*>(in_buffer), in_size);
}

// With blocks of 100, 100 bytes at position 250 are copied in two steps: 50 to offset 50 of block
// 2, then 50 to offset 0 of block 3. The position moves with each step, so it is right even if a
// later block fails.
int64_t MemoryFile::CopyIn(const unsigned char* in_data, int64_t in_size)
{
    int64_t written = 0;
    while (written < in_size)
    {
        const size_t index = static_cast<size_t>(m_filePosition / static_cast<int64_t>(m_blockSize));
        const size_t offset = static_cast<size_t>(m_filePosition % static_cast<int64_t>(m_blockSize));
        MemoryFileBlock* block = BlockForWrite(index);
        if (nullptr == block)
        {
            // Memory ran out midway: the caller gets the count copied so far, which is less than
            // it asked for.
            return written;
        }
        const size_t count = std::min<uint64_t>(m_blockSize - offset, static_cast<uint64_t>(in_size - written));
        std::memcpy(block->GetData() + offset, in_data + written, count);
        written += static_cast<int64_t>(count);
        m_filePosition += static_cast<int64_t>(count);
    }
    return written;
}

int64_t MemoryFile::Read(void* io_buffer, int64_t in_size)
{
    if (nullptr == io_buffer || in_size < 0)
    {
        return InvalidArgument(__LINE__);
    }
    // At the end of the file, 0 is returned in both error modes.
    if (0 == in_size || m_filePosition >= m_fileLength)
    {
        return 0;
    }
    const int64_t wanted = std::min(in_size, m_fileLength - m_filePosition);
    unsigned char* out = static_cast<unsigned char*>(io_buffer);
    int64_t done = 0;
    while (done < wanted)
    {
        const size_t index = static_cast<size_t>(m_filePosition / static_cast<int64_t>(m_blockSize));
        const size_t offset = static_cast<size_t>(m_filePosition % static_cast<int64_t>(m_blockSize));
        // The length can cover places without a block, since Seek and Extend raise it without
        // allocating.
        if (index >= m_blocks.size() || nullptr == m_blocks[index])
        {
            TAVRO_TRACE(1, "Trying to read non-existent data (should never happen in normal use)");
            // Bytes already copied are reported first; a further read from here starts at the gap
            // and fails.
            if (0 != done)
            {
                return done;
            }
            if (IsRaising())
            {
                TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR, Support::tavro_wstring(L"SwapReadError")));
            }
            return -1;
        }
        const size_t count = std::min<uint64_t>(m_blockSize - offset, static_cast<uint64_t>(wanted - done));
        std::memcpy(out + done, m_blocks[index]->GetData() + offset, count);
        done += static_cast<int64_t>(count);
        m_filePosition += static_cast<int64_t>(count);
    }
    return wanted;
}

// Positioning and size ------------------------------------------------------------------------------

int64_t MemoryFile::RefuseSeek(int64_t in_offset, SeekDirection in_direction)
{
    if (IsRaising())
    {
        RaiseSupportError(
            L"MemFileSeekError",
            {Int64Text(in_offset),
             Support::tavro_wstring(DIRECTION_FORWARD == in_direction ? L"DIRECTION_FORWARD" : L"DIRECTION_BACKWARD"),
             Int64Text(m_filePosition)});
    }
    return -1;
}

// Seeking past the end is allowed and lengthens the file: with length 10, a seek to 50 from the
// start makes the length 50 when lengthUpdater goes out of scope. A refused seek leaves position
// and length alone, because only target has been computed.
int64_t MemoryFile::Seek(int64_t in_offset, SeekDirection in_direction)
{
    FileLengthUpdater lengthUpdater(m_fileLength, m_filePosition);
    int64_t target = 0;
    switch (in_direction)
    {
    case DIRECTION_FORWARD:
        if (__builtin_add_overflow(m_filePosition, in_offset, &target))
        {
            return RefuseSeek(in_offset, in_direction);
        }
        break;
    case DIRECTION_BACKWARD:
        // Going back 40 from position 30 is refused. A negative offset moves forward, and the
        // overflow test covers that case.
        if (in_offset > m_filePosition || __builtin_sub_overflow(m_filePosition, in_offset, &target))
        {
            return RefuseSeek(in_offset, in_direction);
        }
        break;
    case DIRECTION_FROM_START:
        target = in_offset;
        break;
    case DIRECTION_FROM_END:
        // The offset counts backwards from the end: length 100 and offset 10 give position 90.
        if (in_offset > m_fileLength || __builtin_sub_overflow(m_fileLength, in_offset, &target))
        {
            return RefuseSeek(in_offset, in_direction);
        }
        break;
    default:
        TAVRO_ABORT_INVALID_ENUM(in_direction);
    }
    TAVRO_ASSERT(target >= 0);
    m_filePosition = target;
    return m_filePosition;
}

// Only the length grows; no block is allocated and the position stays. The current length is
// accepted, a smaller one is refused.
int64_t MemoryFile::Extend(int64_t in_size)
{
    if (in_size < 0)
    {
        if (IsRaising())
        {
            RaiseSupportError(L"BinaryFileNegSize",
                              {Support::tavro_wstring(L"Tavro::Support"), Support::tavro_wstring(L"BinaryFile"),
                               Support::tavro_wstring(L"Extend"), FakeFileName(), Int64Text(in_size)});
        }
        return -1;
    }
    if (in_size < m_fileLength)
    {
        if (IsRaising())
        {
            RaiseSupportError(L"BinaryFileExtendTooSmall",
                              {Support::tavro_wstring(L"Tavro::DSI::MemoryFile"), Int64Text(in_size), FakeFileName(),
                               Int64Text(m_fileLength)});
        }
        return -1;
    }
    m_fileLength = in_size;
    return in_size;
}

// Modes and life cycle ------------------------------------------------------------------------------

void MemoryFile::SetErrorMode(ErrorMode in_errorMode)
{
    // An unknown mode raises an exception even while the file is set to return codes.
    if (ERRORMODE_RETURN_CODES != in_errorMode && ERRORMODE_EXCEPTIONS != in_errorMode)
    {
        TAVROTHROW(Support::Impl::MakeInvalidArgument(SourceName(), __LINE__));
    }
    m_errorMode = in_errorMode;
}

bool MemoryFile::ReOpen(Support::FileOpenMode in_mode)
{
    // Only the two "new" modes empty the file; with other modes contents and position stay as they
    // are.
    if (Support::OPENMODE_WRITE_NEW == in_mode || Support::OPENMODE_READWRITE_NEW == in_mode)
    {
        Clear();
    }
    return true;
}

// Returns all blocks to the manager and leaves an empty file that can be written again.
void MemoryFile::Clear()
{
    MemoryManager* manager = MemoryManager::GetInstance();
    while (!m_blocks.empty())
    {
        manager->ReleaseBlock(m_blocks.back());
        m_blocks.pop_back();
    }
    m_filePosition = 0;
    m_fileLength = 0;
}

} // namespace DSI
} // namespace Tavro
