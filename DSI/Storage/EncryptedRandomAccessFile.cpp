#include "DSI/EncryptedRandomAccessFile.h"

#include "DSI/EncryptedBlockIOSingleCache.h"
#include "DSI/SwapFile.h"
#include "EncryptionError.h"
#include "StorageReport.h"
#include "Support/BinaryFile.h"
#include "Support/BlockEncryptionFactory.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/LocalizableDiagnostic.h"
#include "Support/Tavro.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Tavro {
namespace Support {

namespace {

const char NAMESPACE[] = "Tavro::Support";
const char CLASS[] = "EncryptedRandomAccessFile";

AutoPtr<IFile> FileOrNewSwapFile(AutoPtr<IFile> in_file, ILogger* in_logger)
{
    if (in_file.IsNull())
    {
        return AutoPtr<IFile>(new SwapFile(in_logger));
    }
    return in_file;
}

[[noreturn]] void RaiseFileError(const wchar_t* in_key, const std::vector<tavro_wstring>& in_parameters)
{
    TAVROTHROW(ProductException(LocalizableDiagnostic(SUPPORT_ERROR, tavro_wstring(in_key), in_parameters)));
}

} // namespace

EncryptedRandomAccessFile::EncryptedRandomAccessFile(AutoPtr<IFile> in_file, ILogger* in_logger)
    : m_file(FileOrNewSwapFile(std::move(in_file), in_logger)),
      m_encryption(BlockEncryptionFactory::CreateDefaultBlockEncryption(in_logger)),
      m_logicalFileSize(0),
      m_logicalPosition(0),
      m_blockSize(0),
      m_logger(in_logger)
{
    if (m_encryption.IsNull())
    {
        DSI::RaiseSwapEncryptError("EncryptedRandomAccessFile::EncryptedRandomAccessFile",
                                   "No instance of default block encryption returned by factory");
    }
    m_blockIO.reset(new EncryptedBlockIOSingleCache(*m_file, *m_encryption));
    m_blockSize = m_blockIO->GetBlockSize();
    m_scratchBlock.reset(new unsigned char[static_cast<size_t>(m_blockSize)]());
}

EncryptedRandomAccessFile::~EncryptedRandomAccessFile() = default;

// Forwarded to the file beneath ----------------------------------------------------------------------

bool EncryptedRandomAccessFile::IsOpen()
{
    return m_file->IsOpen();
}

IFile::ErrorMode EncryptedRandomAccessFile::GetErrorMode() const
{
    return m_file->GetErrorMode();
}

void EncryptedRandomAccessFile::SetErrorMode(ErrorMode in_errorMode)
{
    m_file->SetErrorMode(in_errorMode);
}

const tavro_wstring& EncryptedRandomAccessFile::GetName() const
{
    return m_file->GetName();
}

bool EncryptedRandomAccessFile::IsRaising() const
{
    return ERRORMODE_EXCEPTIONS == m_file->GetErrorMode();
}

void EncryptedRandomAccessFile::CheckInvariants() const
{
    TAVRO_ASSERT(0 <= m_logicalPosition);
    TAVRO_ASSERT(0 <= m_logicalFileSize);
}

// Writing and reading --------------------------------------------------------------------------------

int64_t EncryptedRandomAccessFile::Write(const void* in_buffer, int64_t in_size)
{
    CheckInvariants();
    if (0 == in_size)
    {
        // An empty value is written as nothing, on every file kind.
        return 0;
    }
    if (!BinaryFile::DoRWParamChecks(*this, m_logger, in_buffer, in_size, false, true, NAMESPACE, CLASS))
    {
        return -1;
    }
    if (IsRaising())
    {
        return DoWrite(static_cast<const unsigned char*>(in_buffer), in_size);
    }
    try
    {
        return DoWrite(static_cast<const unsigned char*>(in_buffer), in_size);
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_logger, NAMESPACE, CLASS, "Write")
    return -1;
}

int64_t EncryptedRandomAccessFile::DoWrite(const unsigned char* in_data, int64_t in_size)
{
    const int64_t start = m_logicalPosition;
    const int64_t firstBlock = m_logicalPosition / m_blockSize;
    const int64_t lastBlock = (m_logicalPosition + in_size - 1) / m_blockSize;
    TAVRO_ASSERT(firstBlock <= lastBlock);
    int64_t done = 0;
    for (int64_t block = firstBlock; block <= lastBlock; ++block)
    {
        const int64_t blockStart = block * m_blockSize;
        TAVRO_ASSERT(blockStart <= m_logicalPosition);
        const int64_t inBlockOffset = m_logicalPosition - blockStart;
        TAVRO_ASSERT((0 <= inBlockOffset) && (inBlockOffset < m_blockSize));
        const int64_t count = std::min(m_blockSize - inBlockOffset, in_size - done);
        const bool wholeBlock = (count == m_blockSize);
        if (wholeBlock)
        {
            m_blockIO->WriteBlock(block, in_data + done, false);
        }
        else if (blockStart < m_logicalFileSize)
        {
            m_blockIO->UpdateBlock(block, in_data + done, inBlockOffset, count);
        }
        else
        {
            // A new partial block stays cached until it is written back; the
            // rest of it is whatever the scratch block held.
            std::memcpy(m_scratchBlock.get() + inBlockOffset, in_data + done, static_cast<size_t>(count));
            m_blockIO->WriteBlock(block, m_scratchBlock.get(), true);
        }
        done += count;
        m_logicalPosition += count;
        m_logicalFileSize = std::max(m_logicalFileSize, m_logicalPosition);
    }
    return m_logicalPosition - start;
}

int64_t EncryptedRandomAccessFile::Read(void* io_buffer, int64_t in_size)
{
    CheckInvariants();
    if (!BinaryFile::DoRWParamChecks(*this, m_logger, io_buffer, in_size, true, true, NAMESPACE, CLASS))
    {
        return -1;
    }
    if (0 == in_size || m_logicalPosition >= m_logicalFileSize)
    {
        return 0;
    }
    if (IsRaising())
    {
        return DoRead(static_cast<unsigned char*>(io_buffer), in_size);
    }
    try
    {
        return DoRead(static_cast<unsigned char*>(io_buffer), in_size);
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_logger, NAMESPACE, CLASS, "Read")
    return -1;
}

int64_t EncryptedRandomAccessFile::DoRead(unsigned char* out_data, int64_t in_size)
{
    const int64_t available = m_logicalFileSize - m_logicalPosition;
    const int64_t wanted = std::min(in_size, available);
    int64_t done = 0;
    while (done < wanted)
    {
        const int64_t block = m_logicalPosition / m_blockSize;
        const int64_t inBlockOffset = m_logicalPosition - block * m_blockSize;
        const int64_t count = std::min(m_blockSize - inBlockOffset, wanted - done);
        if (count == m_blockSize)
        {
            m_blockIO->ReadBlock(block, out_data + done);
        }
        else
        {
            m_blockIO->ReadBlock(block, m_scratchBlock.get());
            std::memcpy(out_data + done, m_scratchBlock.get() + inBlockOffset, static_cast<size_t>(count));
        }
        done += count;
        m_logicalPosition += count;
        TAVRO_ASSERT(m_logicalPosition <= m_logicalFileSize);
    }
    return done;
}

// Positioning and size -------------------------------------------------------------------------------

int64_t EncryptedRandomAccessFile::Seek(int64_t in_offset, SeekDirection in_direction)
{
    CheckInvariants();
    if (IsRaising())
    {
        return DoSeek(in_offset, in_direction);
    }
    try
    {
        return DoSeek(in_offset, in_direction);
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_logger, NAMESPACE, CLASS, "Seek")
    return -1;
}

int64_t EncryptedRandomAccessFile::DoSeek(int64_t in_offset, SeekDirection in_direction)
{
    m_blockIO->Flush();
    // Relative moves start from the logical position, not from wherever block
    // I/O left the file beneath.
    const bool fromEnd = (DIRECTION_FROM_END == in_direction);
    const int64_t first = m_file->Seek(fromEnd ? m_logicalFileSize : m_logicalPosition, DIRECTION_FROM_START);
    if (first < 0)
    {
        return first;
    }
    const int64_t second = m_file->Seek(in_offset, fromEnd ? DIRECTION_BACKWARD : in_direction);
    if (second >= 0)
    {
        m_logicalPosition = second;
    }
    return second;
}

int64_t EncryptedRandomAccessFile::Extend(int64_t in_size)
{
    CheckInvariants();
    if (in_size < 0)
    {
        if (IsRaising())
        {
            RaiseFileError(L"BinaryFileNegSize",
                           {tavro_wstring(NAMESPACE), tavro_wstring(CLASS), tavro_wstring(L"Extend"), m_file->GetName(),
                            DSI::StorageReport::Int64Text(in_size)});
        }
        return -1;
    }
    if (in_size < m_logicalFileSize)
    {
        if (IsRaising())
        {
            RaiseFileError(L"BinaryFileExtendTooSmall", {tavro_wstring(L"Tavro::Support::EncryptedRandomAccessFile"),
                                                         DSI::StorageReport::Int64Text(in_size), m_file->GetName(),
                                                         DSI::StorageReport::Int64Text(m_logicalFileSize)});
        }
        return -1;
    }
    if (in_size == m_logicalFileSize)
    {
        return in_size;
    }
    int64_t result = -1;
    try
    {
        DoExtend(in_size, result);
    }
    catch (...)
    {
        DSI::RaiseSwapEncryptError("EncryptedRandomAccessFile::Extend",
                                   ErrorException::GetCurrentExceptionLocalizableDiagnostic());
    }
    return result;
}

void EncryptedRandomAccessFile::DoExtend(int64_t in_size, int64_t& out_result)
{
    // Only the final byte is written; the blocks before it are not.
    const unsigned char zero = 0;
    const bool landed = (in_size - 1 == Seek(in_size - 1, DIRECTION_FROM_START));
    const bool wrote = landed && (1 == Write(&zero, 1));
    out_result = wrote ? in_size : -1;
}

// Life cycle -----------------------------------------------------------------------------------------

void EncryptedRandomAccessFile::Flush()
{
    m_blockIO->Flush();
}

void EncryptedRandomAccessFile::Close()
{
    m_blockIO->Flush();
    m_logicalPosition = 0;
    m_file->Close();
}

void EncryptedRandomAccessFile::Clear()
{
    m_logicalPosition = 0;
    m_logicalFileSize = 0;
    m_blockIO->Clear();
}

bool EncryptedRandomAccessFile::ReOpen(FileOpenMode in_mode)
{
    if (IsRaising())
    {
        m_blockIO->Flush();
    }
    else
    {
        try
        {
            m_blockIO->Flush();
        }
        catch (...)
        {
            Impl::LogAndSwallowCurrentException(m_logger, NAMESPACE, CLASS, "ReOpen", __FILE__, __LINE__);
            return false;
        }
    }
    m_logicalPosition = 0;
    m_logicalFileSize = 0;
    return m_file->ReOpen(in_mode);
}

} // namespace Support
} // namespace Tavro
