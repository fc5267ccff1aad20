/*
 * Wraps a stdio stream with logging and two ways of reporting failure, and covers opening,
 * reopening, positioning, resizing and closing. A file is either opened by name or adopted as an
 * existing FILE pointer, and m_file is null whenever nothing is open. Seek, GetPosition, ReOpen
 * and Extend follow the error mode: they raise, or log and return -1 or false. Flush, GetSize and
 * GetFD raise in both modes. Resizing works on the descriptor beneath stdio's buffer, so Extend
 * and TruncateAtCurrent flush first. Close is called by the destructor and may be repeated.
 */
#include "Support/BinaryFile.h"

#include "BinaryFileReporting.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/FileSystemUtils.h"
#include "Support/FileUtils.h"
#include "Support/ICU/ICUUtils.h"
#include "Support/ILogger.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavro {
namespace Support {

namespace {

const char NAMESPACE[] = "Tavro::Support";
const char CLASS[] = "BinaryFile";

// Message parameter of a backward seek by the smallest 64-bit value. Made on
// first use rather than at load, so that it never depends on the order in
// which the string type's own statics are initialised.
const tavro_wstring& Int64MinText()
{
    static const tavro_wstring text(NumberConverter::ConvertInt64ToString(LLONG_MIN));
    return text;
}

const char* WhenceName(int in_whence)
{
    switch (in_whence)
    {
        case SEEK_SET:
            return "SEEK_SET";
        case SEEK_CUR:
            return "SEEK_CUR";
        default:
            return "SEEK_END";
    }
}

// File names reach the operating system in the platform's ANSI encoding.
std::string SystemName(const tavro_wstring& in_name)
{
    return in_name.GetAsAnsiString(ICUUtils::GetDefaultAnsiEncoding());
}

} // namespace

// Construction and destruction --------------------------------------------------------------------

BinaryFile::BinaryFile(const tavro_wstring& in_fileName,
                       FileOpenMode in_mode,
                       ILogger* in_logger,
                       bool in_throwOnOpenFailure)
    : m_writeState(IsOpenedForWrite(in_mode) ? WRITESTATE_YES : WRITESTATE_NO),
      m_fileName(in_fileName),
      m_file(nullptr),
      m_logger(in_logger),
      m_errorMode(ERRORMODE_RETURN_CODES),
      m_shouldDeleteOnClose(OPENMODE_SWAP == in_mode),
      m_suppressRoutineLogging(false)
{
    // With in_throwOnOpenFailure false the object can be constructed without an open file, so the
    // caller has to check before using it.
    Open(in_mode, in_throwOnOpenFailure);
}

// Takes over the stream: the destructor closes it. Since m_shouldDeleteOnClose is set, ReOpen is
// refused, and Delete closes the stream without removing the name.
BinaryFile::BinaryFile(const std::pair<tavro_wstring, FILE*>& in_fileNameAndHandle, ILogger* in_logger)
    : m_writeState(WRITESTATE_UNDETERMINED), // no mode is known for an adopted stream
      m_fileName(in_fileNameAndHandle.first),
      m_file(in_fileNameAndHandle.second),
      m_logger(in_logger),
      m_errorMode(ERRORMODE_RETURN_CODES),
      m_shouldDeleteOnClose(true),
      m_suppressRoutineLogging(false)
{
    if (nullptr == m_file)
    {
        TAVRO_FILE_RAISE(L"CannotOpenFile", m_fileName, tavro_wstring(L"in_fileNameAndHandle.second was NULL."));
    }
}

BinaryFile::~BinaryFile()
{
    // A destructor must not let an exception out, as that would terminate the program, so it is
    // logged and dropped here.
    try
    {
        Close();
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_logger, NAMESPACE, CLASS, "~BinaryFile")
}

void BinaryFile::Open(FileOpenMode in_mode, bool in_throwOnOpenFailure)
{
    const std::string nameU8 = m_fileName.GetAsUTF8();
    TAVRO_FILE_DEBUG(3, m_logger, NAMESPACE, CLASS, "BinaryFile", "opening file \"%s\" with openmode=%s",
                     nameU8.c_str(), FileOpenModeToString(in_mode));

    // An empty name raises even when in_throwOnOpenFailure is false; that flag covers failures of
    // the open itself and of the checks after it.
    if (m_fileName.IsEmpty())
    {
        TAVROTHROW(ProductException(L"InvalidFileName"));
    }

    char modeString[4];
    FileUtils::GetModeString(in_mode, modeString);
    // Any mode that can create a file gets its directory created first; a read-only open must not
    // leave directories behind.
    if (OPENMODE_READONLY != in_mode)
    {
        FileSystemUtils::CreateFileDirectory(m_fileName);
    }

    FILE* stream = std::fopen(SystemName(m_fileName).c_str(), modeString);
    if (nullptr == stream)
    {
        // errno is turned into text at once, before later calls can overwrite it.
        const std::string error = FileReport::ErrorText(errno);
        if (in_throwOnOpenFailure)
        {
            TAVRO_FILE_RAISE(L"CannotOpenFile", m_fileName, FileReport::FromUTF8(error));
        }
        TAVRO_FILE_ERROR(m_logger, NAMESPACE, CLASS, "BinaryFile", "Failed to open file \"%s\": %s",
                         nameU8.c_str(), error.c_str());
        return;
    }

    // Stored before the checks, because CheckOpenedStream reaches the stream through GetFD and
    // m_file.
    m_file = stream;
    try
    {
        CheckOpenedStream(in_mode);
    }
    catch (...)
    {
        // When the constructor throws, the destructor does not run, so the stream has to be closed
        // here or it would leak.
        std::fclose(m_file);
        // Without the rethrow the object lives on, and the null marks it as not open.
        m_file = nullptr;
        if (in_throwOnOpenFailure)
        {
            TAVRO_TRACE(1, "Rethrowing current exception");
            throw;
        }
        const std::string message = ErrorException::GetCurrentExceptionMessage().GetAsUTF8();
        TAVRO_FILE_ERROR(m_logger, NAMESPACE, CLASS, "BinaryFile", "Failed to open file \"%s\": %s",
                         nameU8.c_str(), message.c_str());
    }
}

// Runs after a successful fopen. The directory test comes first, so that a swap file's name is
// removed only once the stream is known to be a file.
void BinaryFile::CheckOpenedStream(FileOpenMode in_mode)
{
    // On Linux, fopen can open a directory for reading and only the later reads fail, so this is
    // tested here.
    if (IsDirectory())
    {
        TAVRO_FILE_RAISE(L"CannotOpenFileIsDir", m_fileName);
    }
    MarkCloseOnExec();
    if (OPENMODE_SWAP == in_mode)
    {
        // The name goes now; the data goes when the stream is closed.
        DoDelete();
    }
}

// Asks about the open descriptor and not the name, so the answer holds for this stream even if the
// name has since been given to something else.
bool BinaryFile::IsDirectory() const
{
    const int fd = GetFD();
    struct stat status;
    if (0 != fstat(fd, &status))
    {
        const std::string error = FileReport::ErrorText(errno);
        TAVRO_FILE_ERROR(m_logger, "", "", "IsDirectory", "fstat failed on fd %d (file \"%s\"): %s", fd,
                         m_fileName.GetAsUTF8().c_str(), error.c_str());
        TAVRO_FILE_RAISE(L"CannotOpenFile", m_fileName, FileReport::FromUTF8("fstat() failed: " + error));
    }
    return S_ISDIR(status.st_mode);
}

void BinaryFile::MarkCloseOnExec() const
{
    // Log and swap files must not leak into programs the application starts.
    const int fd = GetFD();
    const int flags = fcntl(fd, F_GETFD);
    // The existing descriptor flags are read first and kept. A failure is only traced, since the
    // file itself is still usable.
    if (flags < 0 || 0 != fcntl(fd, F_SETFD, flags | FD_CLOEXEC))
    {
        const std::string error = FileReport::ErrorText(errno);
        TAVRO_TRACE(2, "fcntl(FD_CLOEXEC) failed on \"%s\": %s", m_fileName.GetAsUTF8().c_str(), error.c_str());
    }
}

// Removes the name only: on POSIX systems an open stream keeps its data until it is closed.
// Failure is logged and never raised, so neither opening a swap file nor Delete stops because of
// it.
void BinaryFile::DoDelete() const
{
    if (0 != unlink(SystemName(m_fileName).c_str()))
    {
        const std::string error = FileReport::ErrorText(errno);
        TAVRO_FILE_ERROR(m_logger, "", "", "DoDelete", "unlink(\"%s\") failed: %s", m_fileName.GetAsUTF8().c_str(),
                         error.c_str());
    }
}

// Open state ---------------------------------------------------------------------------------------

void BinaryFile::Close()
{
    if (nullptr == m_file)
    {
        return;
    }
    TAVRO_TRACE(2, "Closing file \"%s\"", m_fileName.GetAsUTF8().c_str());
    FILE* stream = m_file;
    // Cleared before fclose, which ends the stream's life even when it fails. A second Close then
    // returns at the top and does not touch the old pointer.
    m_file = nullptr;
    if (0 != std::fclose(stream))
    {
        // Data still buffered is lost: say so rather than close silently.
        const std::string error = FileReport::ErrorText(errno);
        TAVRO_FILE_ERROR(m_logger, NAMESPACE, CLASS, "Close", "fclose failed on \"%s\": %s",
                         m_fileName.GetAsUTF8().c_str(), error.c_str());
    }
}

void BinaryFile::Delete()
{
    // The flag is set for swap files, whose name went at opening, and for adopted streams. In both
    // cases only the close remains to be done.
    if (!m_shouldDeleteOnClose)
    {
        DoDelete();
    }
    Close();
}

// Raises, or logs and returns false, depending on the error mode. Callers that return a position
// or size must turn the result into -1 themselves.
bool BinaryFile::ReportNotOpen(const char* in_operation)
{
    if (IsRaising())
    {
        TAVRO_FILE_RAISE(L"BinaryFileNotOpen", FileReport::FromUTF8(NAMESPACE), FileReport::FromUTF8(CLASS),
                         FileReport::FromUTF8(in_operation), m_fileName);
    }
    TAVRO_FILE_ERROR(m_logger, NAMESPACE, CLASS, in_operation, "File \"%s\" is not open!",
                     m_fileName.GetAsUTF8().c_str());
    return false;
}

// Reopens the same name in another mode on the same object. False means either that the call was
// refused, with the old stream still open, or that freopen failed, with the file now closed.
bool BinaryFile::ReOpen(FileOpenMode in_mode)
{
    if (nullptr == m_file)
    {
        return ReportNotOpen("ReOpen");
    }
    const std::string nameU8 = m_fileName.GetAsUTF8();
    // A swap file's name is already gone, so opening it again could not reach the same data.
    if (m_shouldDeleteOnClose)
    {
        if (IsRaising())
        {
            TAVRO_FILE_RAISE(L"BinaryFileReOpenSwapFile", m_fileName);
        }
        TAVRO_FILE_ERROR(m_logger, NAMESPACE, CLASS, "ReOpen", "m_shouldDeleteOnClose on \"%s\"", nameU8.c_str());
        return false;
    }

    char modeString[4];
    FileUtils::GetModeString(in_mode, modeString);
    FILE* reopened = std::freopen(SystemName(m_fileName).c_str(), modeString, m_file);
    if (nullptr == reopened)
    {
        const std::string error = FileReport::ErrorText(errno);
        // freopen has closed the old stream whatever the outcome: the file is
        // closed now and must never touch that stream again.
        ReleaseFailedStream();
        if (IsRaising())
        {
            TAVRO_FILE_RAISE(L"FreopenFailed", m_fileName, FileReport::FromUTF8(modeString),
                             FileReport::FromUTF8(error));
        }
        TAVRO_FILE_ERROR(m_logger, NAMESPACE, CLASS, "ReOpen", "freopen(\"%s\", \"%s\") failed: %s", nameU8.c_str(),
                         modeString, error.c_str());
        return false;
    }
    m_file = reopened;
    // freopen opens the file anew, so the close-on-exec flag must be set again.
    MarkCloseOnExec();
    // Kept in step with the new mode: Flush would otherwise skip a file that has just become
    // writable.
    m_writeState = IsOpenedForWrite(in_mode) ? WRITESTATE_YES : WRITESTATE_NO;
    return true;
}

void BinaryFile::ReleaseFailedStream()
{
    FILE* closed = m_file;
    m_file = nullptr;
#if defined(__GLIBC__)
    // glibc keeps the FILE object of a failed freopen allocated, unlinked and
    // marked closed; its fclose only frees that object.
    std::fclose(closed);
#else
    (void)closed;
#endif
}

// Flushing and positioning -------------------------------------------------------------------------

void BinaryFile::Flush()
{
    if (nullptr == m_file)
    {
        TAVRO_FILE_RAISE(L"BinaryFileNotOpen", FileReport::FromUTF8(NAMESPACE), FileReport::FromUTF8(CLASS),
                         tavro_wstring(L"Flush"), m_fileName);
    }
    // A stream known to be read-only has nothing to write, so the call counts as a success.
    if (WRITESTATE_NO == m_writeState)
    {
        TAVRO_TRACE(2, "No need to flush read-only file...");
        return;
    }
    if (0 == std::fflush(m_file))
    {
        return;
    }
    // Saved before clearerr and the string conversion, either of which may change errno.
    const int savedErrno = errno;
    std::clearerr(m_file);
    const std::string nameU8 = m_fileName.GetAsUTF8();
    // For an adopted stream the mode is unknown, and EBADF is the first sign that it cannot be
    // written. The state is then settled as read-only, so later calls return early without another
    // warning. With a known writable file the same error is a real failure.
    if (EBADF == savedErrno && WRITESTATE_UNDETERMINED == m_writeState)
    {
        TAVRO_FILE_WARNING(m_logger, NAMESPACE, CLASS, "Flush",
                           "fflush failed with EBADF on \"%s\", but assume error was simply due to stream being "
                           "read-only.",
                           nameU8.c_str());
        m_writeState = WRITESTATE_NO;
        return;
    }
    const std::string error = FileReport::ErrorText(savedErrno);
    TAVRO_FILE_ERROR(m_logger, NAMESPACE, CLASS, "Flush", "fflush failed on \"%s\": %s", nameU8.c_str(),
                     error.c_str());
    TAVRO_FILE_RAISE(L"IOErrorWContext", m_fileName, tavro_wstring(L"fflush"), FileReport::FromUTF8(error));
}

// Shared by Seek and Extend; in_callingOperation names the public method in the message. The
// caller must have checked that m_file is not null.
bool BinaryFile::DoSeek(int64_t in_offset, int in_whence, const char* in_callingOperation)
{
    if (0 == fseeko(m_file, static_cast<off_t>(in_offset), in_whence))
    {
        return true;
    }
    const std::string error = FileReport::ErrorText(errno);
    // Resets the stream's error flag, so that a failed seek does not make later checks of the
    // stream report an error.
    std::clearerr(m_file);
    if (IsRaising())
    {
        TAVRO_FILE_RAISE(L"BinaryFileSeekError", FileReport::FromUTF8(in_callingOperation), m_fileName,
                         FileReport::Int64Text(in_offset), FileReport::FromUTF8(WhenceName(in_whence)),
                         FileReport::FromUTF8(error));
    }
    TAVRO_FILE_ERROR(m_logger, NAMESPACE, CLASS, in_callingOperation, "fseeko(% lld, %s) on \"%s\" failed: %s",
                     static_cast<long long>(in_offset), WhenceName(in_whence), m_fileName.GetAsUTF8().c_str(),
                     error.c_str());
    return false;
}

// Returns the new absolute position, or -1 when errors are not raised. From position 100,
// DIRECTION_BACKWARD with 10 becomes an offset of -10 from the current place and returns 90.
int64_t BinaryFile::Seek(int64_t in_offset, SeekDirection in_direction)
{
    if (nullptr == m_file)
    {
        ReportNotOpen("Seek");
        return -1;
    }
    int whence = SEEK_SET;
    int64_t offset = in_offset;
    switch (in_direction)
    {
        case DIRECTION_FORWARD:
            whence = SEEK_CUR;
            break;
        case DIRECTION_BACKWARD:
            // The smallest int64_t has no positive counterpart, so negating it would overflow,
            // which is undefined for signed numbers.
            if (LLONG_MIN == in_offset)
            {
                if (IsRaising())
                {
                    TAVRO_FILE_RAISE(L"BinaryFileSeekCannotNegateINT64MIN",
                                     tavro_wstring(L"Tavro::Support::BinaryFile"), Int64MinText());
                }
                TAVRO_FILE_ERROR(m_logger, NAMESPACE, CLASS, "Seek",
                                 "BinaryFile::Seek( %lld, DIRECTION_BACKWARD) (called on file \"%s\") is not "
                                 "supported, as the negation of %lld is not a valid tavro_int64",
                                 static_cast<long long>(in_offset), m_fileName.GetAsUTF8().c_str(),
                                 static_cast<long long>(in_offset));
                return -1;
            }
            whence = SEEK_CUR;
            offset = -in_offset;
            break;
        case DIRECTION_FROM_START:
            whence = SEEK_SET;
            break;
        // The offset is used as given: a negative one lands before the end, a positive one beyond
        // it.
        case DIRECTION_FROM_END:
            whence = SEEK_END;
            break;
        default:
            TAVRO_ABORT_INVALID_ENUM(in_direction);
    }
    if (!DoSeek(offset, whence, "Seek"))
    {
        return -1;
    }
    return GetPosition();
}

// Includes data still in the stream's buffer, as ftello reports the logical position.
int64_t BinaryFile::GetPosition()
{
    if (nullptr == m_file)
    {
        ReportNotOpen("GetPosition");
        return -1;
    }
    const off_t position = ftello(m_file);
    if (position >= 0)
    {
        return position;
    }
    const std::string error = FileReport::ErrorText(errno);
    std::clearerr(m_file);
    if (IsRaising())
    {
        TAVRO_FILE_RAISE(L"BinaryFileGetPosError", m_fileName, FileReport::FromUTF8(error));
    }
    TAVRO_FILE_ERROR(m_logger, NAMESPACE, CLASS, "GetPosition", "ftello() failed on \"%s\": %s",
                     m_fileName.GetAsUTF8().c_str(), error.c_str());
    return -1;
}

// Size ------------------------------------------------------------------------------------------------

int64_t BinaryFile::Extend(int64_t in_size)
{
    // Tested before the open check, so a negative size is reported as such even on a closed file.
    if (in_size < 0)
    {
        if (IsRaising())
        {
            TAVRO_FILE_RAISE(L"BinaryFileNegSize", FileReport::FromUTF8(NAMESPACE), FileReport::FromUTF8(CLASS),
                             tavro_wstring(L"Extend"), m_fileName, FileReport::Int64Text(in_size));
        }
        TAVRO_FILE_ERROR(m_logger, NAMESPACE, CLASS, "Extend", "in_size = %lld < 0 on \"%s\"",
                         static_cast<long long>(in_size), m_fileName.GetAsUTF8().c_str());
        return -1;
    }
    if (nullptr == m_file)
    {
        ReportNotOpen("Extend");
        return -1;
    }
    // Puts buffered writes into the file before it is measured and resized through the descriptor.
    // It raises on failure even in return-code mode.
    Flush();
    if (!DoSeek(0, SEEK_END, "Extend"))
    {
        return -1;
    }
    // The position at the end of the file is its size.
    const int64_t currentSize = GetPosition();
    if (currentSize < 0)
    {
        return -1;
    }
    // Extend never shrinks: for a 100-byte file, 50 is refused, 100 succeeds without resizing, and
    // 4096 makes ftruncate fill the gap with zero bytes.
    if (currentSize > in_size)
    {
        if (IsRaising())
        {
            TAVRO_FILE_RAISE(L"BinaryFileExtendTooSmall", tavro_wstring(L"Tavro::Support::BinaryFile"),
                             FileReport::Int64Text(in_size), m_fileName, FileReport::Int64Text(currentSize));
        }
        TAVRO_FILE_ERROR(m_logger, NAMESPACE, CLASS, "Extend", "in_size(%lld) < size(%lld) for file \"%s\"",
                         static_cast<long long>(in_size), static_cast<long long>(currentSize),
                         m_fileName.GetAsUTF8().c_str());
        return -1;
    }
    // A successful call leaves the stream at the start of the file; the position it had before is
    // not restored.
    if (!DoSeek(0, SEEK_SET, "Extend"))
    {
        return -1;
    }
    if (currentSize != in_size && !DoTruncate(in_size, "Extend"))
    {
        return -1;
    }
    return in_size;
}

// Acts on the descriptor and bypasses the stream's buffer, so callers flush first. It can grow or
// shrink the file and does not move the stream's position.
bool BinaryFile::DoTruncate(int64_t in_size, const char* in_callingOperation)
{
    if (0 == ftruncate(GetFD(), static_cast<off_t>(in_size)))
    {
        return true;
    }
    const std::string error = FileReport::ErrorText(errno);
    const std::string nameU8 = m_fileName.GetAsUTF8();
    if (IsRaising())
    {
        TAVRO_FILE_RAISE(L"BinaryFileFTruncateError", FileReport::FromUTF8(nameU8), FileReport::Int64Text(in_size),
                         FileReport::FromUTF8(in_callingOperation), FileReport::FromUTF8(error));
    }
    TAVRO_FILE_ERROR(m_logger, NAMESPACE, CLASS, "DoTruncate", "ftruncate(%lld) (called by %s) failed on \"%s\": %s",
                     static_cast<long long>(in_size), in_callingOperation, nameU8.c_str(), error.c_str());
    return false;
}

void BinaryFile::TruncateAtCurrent()
{
    TAVRO_ASSERT(IsOpen());
    Flush();
    // GetPosition has to raise here: in return-code mode its -1 would be passed on to DoTruncate
    // as a size.
    ExceptionEnabler raising(*this);
    if (!DoTruncate(GetPosition(), "TruncateAtCurrent"))
    {
        TAVROTHROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, L"CannotClearFile"));
    }
}

void BinaryFile::Clear()
{
    // The result of Seek is not checked below, so a failed seek must raise; otherwise the file
    // would be cut at the old position and not at 0.
    ExceptionEnabler raising(*this);
    Seek(0, DIRECTION_FROM_START);
    TruncateAtCurrent();
}

// Asks the file system for the size without flushing, so bytes still in the stream's buffer are
// not counted. The stream's position stays as it was, and failures raise in both error modes.
int64_t BinaryFile::GetSize()
{
    if (nullptr == m_file)
    {
        TAVRO_FILE_RAISE(L"BinaryFileNotOpen", FileReport::FromUTF8(NAMESPACE), FileReport::FromUTF8(CLASS),
                         tavro_wstring(L"GetSize"), m_fileName);
    }
    struct stat status;
    if (0 != fstat(GetFD(), &status))
    {
        const std::string error = FileReport::ErrorText(errno);
        TAVRO_FILE_RAISE(L"BinaryFileGetSizeError", m_fileName, FileReport::FromUTF8(error));
    }
    return status.st_size;
}

// The descriptor still belongs to the stream: callers may query or adjust it but must not close
// it. No failure value is returned, so callers need no check.
int BinaryFile::GetFD() const
{
    if (nullptr == m_file)
    {
        TAVRO_FILE_RAISE(L"BinaryFileNotOpen", FileReport::FromUTF8(NAMESPACE), FileReport::FromUTF8(CLASS),
                         tavro_wstring(L"GetFD"), m_fileName);
    }
    const int fd = fileno(m_file);
    if (fd < 0)
    {
        const std::string error = FileReport::ErrorText(errno);
        TAVRO_FILE_ERROR(m_logger, NAMESPACE, CLASS, "GetFD", "fileno() failed on \"%s\": %s",
                         m_fileName.GetAsUTF8().c_str(), error.c_str());
        TAVRO_FILE_RAISE(L"IOErrorWContext", m_fileName, tavro_wstring(L"fileno"), FileReport::FromUTF8(error));
    }
    return fd;
}

// Modes ------------------------------------------------------------------------------------------------

void BinaryFile::SetErrorMode(ErrorMode in_errorMode)
{
    // Guards against a value cast from an integer, so that m_errorMode only holds one of the two
    // known modes.
    if (ERRORMODE_RETURN_CODES != in_errorMode && ERRORMODE_EXCEPTIONS != in_errorMode)
    {
        TAVROTHROW_INVALID_ARG();
    }
    m_errorMode = in_errorMode;
}

// Decides the initial write state, and with it whether Flush does any work. Append and swap modes
// count as writing; only OPENMODE_READONLY does not.
bool BinaryFile::IsOpenedForWrite(FileOpenMode in_mode)
{
    switch (in_mode)
    {
        case OPENMODE_READONLY:
            return false;
        case OPENMODE_WRITE_NEW:
        case OPENMODE_APPEND:
        case OPENMODE_READWRITE:
        case OPENMODE_READWRITE_NEW:
        case OPENMODE_READAPPEND:
        case OPENMODE_SWAP:
            return true;
    }
    // Reached only for a value outside the enumeration. A new mode needs its own case above, or
    // opening a file with it ends here.
    TAVRO_ABORT_INVALID_ENUM(in_mode);
}

} // namespace Support
} // namespace Tavro
