#include "DSI/SwapFile.h"

#include "StorageReport.h"
#include "Support/CriticalSection.h"
#include "Support/CriticalSectionLock.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ICU/ICUUtils.h"
#include "Support/LocalizableDiagnostic.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavro {
namespace Support {

namespace {

const char NAMESPACE[] = "Tavro::Support";
const char CLASS[] = "SwapFile";
const int MAX_NAME_ATTEMPTS = 100;

using DSI::StorageReport::ErrnoText;
using DSI::StorageReport::Int64Text;
using DSI::StorageReport::UInt64Text;

// The quota shared by every swap file of the process. A function-local
// holder, so that the counters exist before any static swap file is made.
struct SwapQuota
{
    CriticalSection m_lock;
    uint64_t m_used = 0;
    uint64_t m_maximum = 0; // 0: no quota
};

SwapQuota& Quota()
{
    static SwapQuota* quota = new SwapQuota(); // lives to process exit, past every static file
    return *quota;
}

std::atomic<int32_t> g_tempFileIndex(0);

// Every byte written to a swap file of the process, never lowered.
std::atomic<uint64_t>& BytesWritten()
{
    static std::atomic<uint64_t>* written = new std::atomic<uint64_t>(0); // lives to process exit, as the quota
    return *written;
}

uint64_t EffectiveLimit(const SwapQuota& in_quota)
{
    return 0 == in_quota.m_maximum ? std::numeric_limits<uint64_t>::max() : in_quota.m_maximum;
}

[[noreturn]] void RaiseCannotGenerate(const tavro_wstring& in_directory, int in_errno)
{
    TAVROTHROW(ErrorException(DIAG_GENERAL_ERROR,
                              LocalizableDiagnostic(SUPPORT_ERROR, L"CannotGenerateTempFileName",
                                                    std::vector<tavro_wstring>{in_directory, ErrnoText(in_errno)})));
}

// Creates the file exclusively, owner-only, and removes its name at once;
// returns the name (kept for messages) and the stream over the descriptor.
std::pair<tavro_wstring, FILE*> OpenSwapFile(const tavro_wstring& in_directory)
{
    const EncodingType encoding = ICUUtils::GetDefaultAnsiEncoding();
    const std::string directory = in_directory.GetAsAnsiString(encoding);
    TAVRO_ASSERT(!directory.empty());
    const std::string stem = directory + "swp" + std::to_string(getpid());

    for (int attempt = 0; attempt < MAX_NAME_ATTEMPTS; ++attempt)
    {
        const uint32_t index = static_cast<uint32_t>(g_tempFileIndex.fetch_add(1) + 1);
        const std::string path = stem + "-" + std::to_string(index) + ".tmp";
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        const int openErrno = errno;
        TAVRO_TRACE(2, "\"%s\" -> %d, %d", path.c_str(), fd, fd < 0 ? openErrno : 0);
        if (fd < 0)
        {
            if (EEXIST == openErrno)
            {
                continue;
            }
            RaiseCannotGenerate(in_directory, openErrno);
        }
        const tavro_wstring name(path.c_str(), static_cast<int32_t>(path.size()), encoding);
        if (0 != unlink(path.c_str()))
        {
            const int unlinkErrno = errno;
            TAVRO_TRACE(1, "Failed to delete swap file \"%s\": %s", path.c_str(), tavro_strerror(unlinkErrno).c_str());
            close(fd);
            TAVROTHROW(ProductException(LocalizableDiagnostic(
                SUPPORT_ERROR, L"CannotOpenFile",
                std::vector<tavro_wstring>{name, tavro_wstring(L"Failed to delete swap file after creation.")})));
        }
        FILE* stream = fdopen(fd, "w+b");
        if (nullptr == stream)
        {
            const int fdopenErrno = errno;
            close(fd);
            RaiseCannotGenerate(in_directory, fdopenErrno);
        }
        return std::make_pair(name, stream);
    }
    TAVROTHROW(ErrorException(DIAG_GENERAL_ERROR, LocalizableDiagnostic(SUPPORT_ERROR, L"CannotGenerateTempFileNoError",
                                                                        std::vector<tavro_wstring>{in_directory})));
}

} // namespace

SwapFile::SwapFile(ILogger* in_logger) : SwapFile(tavro_wstring(L"."), in_logger) {}

SwapFile::SwapFile(const tavro_wstring& in_directory, ILogger* in_logger)
    : BinaryFile(OpenSwapFile(in_directory), in_logger), m_fileSize(0), m_currentPosition(0)
{
}

SwapFile::~SwapFile()
{
    try
    {
        FreeSpace();
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(GetLogger(), NAMESPACE, CLASS, "~SwapFile")
}

// The quota ---------------------------------------------------------------------------------------

void SwapFile::SetSwapFileLimit(uint64_t in_limit)
{
    SwapQuota& quota = Quota();
    CriticalSectionLock lock(quota.m_lock);
    if (0 != in_limit && in_limit < quota.m_used)
    {
        TAVROTHROW_INVALID_ARG();
    }
    quota.m_maximum = in_limit;
}

uint64_t SwapFile::GetSwapFileLimit()
{
    SwapQuota& quota = Quota();
    CriticalSectionLock lock(quota.m_lock);
    return quota.m_maximum;
}

uint64_t SwapFile::GetBytesWritten()
{
    return BytesWritten().load(std::memory_order_relaxed);
}

uint64_t SwapFile::GetUsedSwapDiskSize()
{
    SwapQuota& quota = Quota();
    CriticalSectionLock lock(quota.m_lock);
    return quota.m_used;
}

void SwapFile::ReserveSpace(int64_t in_size)
{
    SwapQuota& quota = Quota();
    CriticalSectionLock lock(quota.m_lock);
    try
    {
        const uint64_t limit = EffectiveLimit(quota);
        TAVRO_ASSERT(quota.m_used <= limit);
        TAVRO_ASSERT(in_size >= 0);
        const uint64_t room = limit - quota.m_used;
        const uint64_t request = static_cast<uint64_t>(in_size);
        if (request > room)
        {
            TAVRO_STORAGE_LINE(ERROR_LINE, 1, GetLogger(), NAMESPACE, CLASS, "ReserveSpace",
                               "availableToReserve = (limit [= %llu] - s_usedSwapDiskSize [= %llu]) = %llu < "
                               "in_size = %llu",
                               static_cast<unsigned long long>(limit), static_cast<unsigned long long>(quota.m_used),
                               static_cast<unsigned long long>(room), static_cast<unsigned long long>(request));
            TAVROTHROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, L"SwapLimitErr"));
        }
        quota.m_used += request;
        m_fileSize += request;
        TAVRO_STORAGE_LINE(DEBUG_LINE, 3, GetLogger(), NAMESPACE, CLASS, "ReserveSpace",
                           "in_size=%lld m_fileSize=%llu s_usedSwapDiskSize=%llu", static_cast<long long>(in_size),
                           static_cast<unsigned long long>(m_fileSize), static_cast<unsigned long long>(quota.m_used));
    }
    catch (...)
    {
        TAVRO_STORAGE_LINE(ERROR_LINE, 1, GetLogger(), NAMESPACE, CLASS, "ReserveSpace",
                           "Failed to reserve %lld on \"%s\" (m_fileSize=%llu, s_usedSwapDiskSize=%llu, "
                           "s_maximumSwapDiskSize=%llu)",
                           static_cast<long long>(in_size), GetName().GetAsUTF8().c_str(),
                           static_cast<unsigned long long>(m_fileSize), static_cast<unsigned long long>(quota.m_used),
                           static_cast<unsigned long long>(quota.m_maximum));
        throw;
    }
}

void SwapFile::FreeSpace(int64_t in_size)
{
    SwapQuota& quota = Quota();
    CriticalSectionLock lock(quota.m_lock);
    TAVRO_STORAGE_LINE(DEBUG_LINE, 3, GetLogger(), NAMESPACE, CLASS, "FreeSpace",
                       "in_size=%lld m_fileSize=%llu s_usedSwapDiskSize=%llu", static_cast<long long>(in_size),
                       static_cast<unsigned long long>(m_fileSize), static_cast<unsigned long long>(quota.m_used));
    TAVRO_ASSERT(in_size >= 0);
    TAVRO_ASSERT(static_cast<uint64_t>(in_size) <= m_fileSize);
    TAVRO_ASSERT(quota.m_used >= m_fileSize);
    quota.m_used -= static_cast<uint64_t>(in_size);
    m_fileSize -= static_cast<uint64_t>(in_size);
}

void SwapFile::FreeSpace()
{
    FreeSpace(static_cast<int64_t>(m_fileSize));
}

bool SwapFile::ReserveOrReport(int64_t in_size, const char* in_function)
{
    if (ERRORMODE_EXCEPTIONS == GetErrorMode())
    {
        ReserveSpace(in_size);
        return true;
    }
    try
    {
        ReserveSpace(in_size);
        return true;
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(GetLogger(), NAMESPACE, CLASS, in_function)
    return false;
}

// Reading and writing -----------------------------------------------------------------------------

int64_t SwapFile::Write(const void* in_buffer, int64_t in_size)
{
    if (0 == in_size)
    {
        // An empty value is written as nothing, on every file kind.
        return 0;
    }
    if (!DoRWParamChecks(in_buffer, in_size, false, NAMESPACE, CLASS))
    {
        return -1;
    }
    TAVRO_ASSERT(m_currentPosition >= 0);
    // A position past the recorded size (after a seek beyond the end) counts
    // the gap as part of what the write adds.
    const int64_t end = m_currentPosition + in_size;
    TAVRO_ASSERT(end >= m_currentPosition);
    const int64_t reserved = end > static_cast<int64_t>(m_fileSize) ? end - static_cast<int64_t>(m_fileSize) : 0;
    if (reserved > 0 && !ReserveOrReport(reserved, "Write"))
    {
        return -1;
    }
    int64_t written = 0;
    try
    {
        written = BinaryFile::Write(in_buffer, in_size);
    }
    catch (...)
    {
        FreeSpace(reserved);
        throw;
    }
    if (written < 0)
    {
        FreeSpace(reserved);
        return written;
    }
    TAVRO_ASSERT(written <= in_size);
    m_currentPosition += written;
    BytesWritten().fetch_add(static_cast<uint64_t>(written), std::memory_order_relaxed);
    // A short write keeps only what it used: the recorded size ends at the
    // larger of the old size and the new position.
    const int64_t unused = std::min(reserved, in_size - written);
    if (unused > 0)
    {
        FreeSpace(unused);
    }
    return written;
}

int64_t SwapFile::Read(void* io_buffer, int64_t in_size)
{
    if (!DoRWParamChecks(io_buffer, in_size, true, NAMESPACE, CLASS))
    {
        return -1;
    }
    TAVRO_ASSERT(m_currentPosition >= 0);
    if (0 == in_size)
    {
        return 0;
    }
    const int64_t end = m_currentPosition + in_size;
    TAVRO_ASSERT(end >= m_currentPosition);
    int64_t reserved = 0;
    if (end > static_cast<int64_t>(m_fileSize))
    {
        const int64_t left = static_cast<int64_t>(m_fileSize) - m_currentPosition;
        TAVRO_STORAGE_LINE(WARNING_LINE, 2, GetLogger(), NAMESPACE, CLASS, "Read",
                           "Attempting to read %lld bytes from \"%s\", even though there should only be %lld bytes to "
                           "read (CurrentPos=%lld FileSize=%llu).",
                           static_cast<long long>(in_size), GetName().GetAsUTF8().c_str(), static_cast<long long>(left),
                           static_cast<long long>(m_currentPosition), static_cast<unsigned long long>(m_fileSize));
        reserved = end - static_cast<int64_t>(m_fileSize);
        if (!ReserveOrReport(reserved, "Read"))
        {
            return -1;
        }
    }
    int64_t bytesRead = 0;
    try
    {
        bytesRead = BinaryFile::Read(io_buffer, in_size);
    }
    catch (...)
    {
        FreeSpace(reserved);
        throw;
    }
    FreeSpace(reserved);
    if (bytesRead <= 0)
    {
        return bytesRead;
    }
    m_currentPosition += bytesRead;
    return bytesRead;
}

// Size and position -------------------------------------------------------------------------------

int64_t SwapFile::Extend(int64_t in_size)
{
    const std::string name = GetName().GetAsUTF8();
    const bool raising = ERRORMODE_EXCEPTIONS == GetErrorMode();
    if (in_size < 0)
    {
        if (raising)
        {
            TAVROTHROW(ProductException(LocalizableDiagnostic(
                SUPPORT_ERROR, L"BinaryFileNegSize",
                std::vector<tavro_wstring>{tavro_wstring(NAMESPACE), tavro_wstring(CLASS), tavro_wstring(L"Extend"),
                                           GetName(), Int64Text(in_size)})));
        }
        TAVRO_STORAGE_LINE(ERROR_LINE, 1, GetLogger(), NAMESPACE, CLASS, "Extend", "File=\"%s\" in_size == %lld < 0",
                           name.c_str(), static_cast<long long>(in_size));
        return -1;
    }
    const uint64_t size = static_cast<uint64_t>(in_size);
    if (size == m_fileSize)
    {
        TAVRO_STORAGE_LINE(DEBUG_LINE, 3, GetLogger(), NAMESPACE, CLASS, "Extend",
                           "File=\"%s\" m_fileSize == in_size == %lld", name.c_str(), static_cast<long long>(in_size));
        return in_size;
    }
    if (size < m_fileSize)
    {
        if (raising)
        {
            TAVROTHROW(ProductException(LocalizableDiagnostic(
                SUPPORT_ERROR, L"BinaryFileExtendTooSmall",
                std::vector<tavro_wstring>{tavro_wstring(L"Tavro::Support::SwapFile"), Int64Text(in_size), GetName(),
                                           UInt64Text(m_fileSize)})));
        }
        TAVRO_STORAGE_LINE(ERROR_LINE, 1, GetLogger(), NAMESPACE, CLASS, "Extend",
                           "File=\"%s\" in_size == %lld < %llu == m_fileSize", name.c_str(),
                           static_cast<long long>(in_size), static_cast<unsigned long long>(m_fileSize));
        return -1;
    }
    const int64_t growth = in_size - static_cast<int64_t>(m_fileSize);
    if (!ReserveOrReport(growth, "Extend"))
    {
        return -1;
    }
    int64_t result = 0;
    try
    {
        result = BinaryFile::Extend(in_size);
    }
    catch (...)
    {
        FreeSpace(growth);
        throw;
    }
    if (result != in_size)
    {
        FreeSpace(growth);
        return -1;
    }
    // The stream is left at the start of the file.
    GetPosition();
    return in_size;
}

int64_t SwapFile::Seek(int64_t in_offset, SeekDirection in_direction)
{
    const int64_t position = BinaryFile::Seek(in_offset, in_direction);
    if (position >= 0)
    {
        m_currentPosition = position;
    }
    return position;
}

int64_t SwapFile::GetPosition()
{
    const int64_t position = BinaryFile::GetPosition();
    if (position >= 0)
    {
        m_currentPosition = position;
    }
    return position;
}

// Life cycle --------------------------------------------------------------------------------------

bool SwapFile::ReOpen(FileOpenMode)
{
    if (ERRORMODE_EXCEPTIONS == GetErrorMode())
    {
        TAVROTHROW(ProductException(
            LocalizableDiagnostic(SUPPORT_ERROR, L"CannotReopenSwapFile", std::vector<tavro_wstring>{GetName()})));
    }
    TAVRO_STORAGE_LINE(ERROR_LINE, 1, GetLogger(), NAMESPACE, CLASS, "ReOpen",
                       "Can't reopen \"%s\" since this is a swap file.", GetName().GetAsUTF8().c_str());
    return false;
}

void SwapFile::Clear()
{
    BinaryFile::Clear();
    FreeSpace();
}

void SwapFile::Close()
{
    m_currentPosition = -1;
    BinaryFile::Close();
    FreeSpace();
}

void SwapFile::Delete()
{
    // The name is gone since creation: deleting is closing.
    Close();
}

} // namespace Support
} // namespace Tavro
