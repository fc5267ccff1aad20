/*
 * Moves bytes between a caller's buffer and a stdio stream, after a shared check of the buffer,
 * the size and the open state. Read and Write run that check first, settle a size of 0 themselves,
 * and only then touch m_file. The file's error mode decides whether a failure raises or is logged
 * and returned as -1. Read accepts a short count at end of file, while Write treats a short count
 * as a failure. Suppressing routine logging drops the call, end-of-file and result lines, but
 * failures are still reported.
 */
#include "Support/BinaryFile.h"

#include "BinaryFileReporting.h"
#include "Support/ILogger.h"
#include "Tools/trace.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace Tavro {
namespace Support {

namespace {

const char NAMESPACE[] = "Tavro::Support";
const char CLASS[] = "BinaryFile";

void TraceCall(ILogger* in_logger,
               const IFile& in_file,
               const void* in_buffer,
               int64_t in_size,
               bool in_isRead,
               const char* in_namespace,
               const char* in_class)
{
    const char* function = in_isRead ? "Read" : "Write";
    if (tavro_trace_on())
    {
        tavro_trace(1, function, __FILE__, __LINE__, "Caller is %s::%s", in_namespace, in_class);
    }
    // Tested up front so that the file name is converted to UTF-8 only when there is a trace or a
    // logger to receive the line.
    if (tavro_trace_on() || nullptr != in_logger)
    {
        // The %c completes the parameter's name: a read prints io_buffer, a write in_buffer.
        TAVRO_FILE_TRACE(4, in_logger, in_namespace, in_class, function, "i%c_buffer=%p in_size=%lld on \"%s\"",
                         in_isRead ? 'o' : 'n', in_buffer, static_cast<long long>(in_size),
                         in_file.GetName().GetAsUTF8().c_str());
    }
}

} // namespace

// Returns true when the caller may go on, which includes a size of 0, so callers must handle 0
// before using the stream. The tests run in the order buffer, size, open state: a null buffer
// fails even with size 0, but a size of 0 passes on a closed file. The namespace and class are
// parameters so that the report carries the caller's names.
bool BinaryFile::DoRWParamChecks(IFile& in_file,
                                 ILogger* in_logger,
                                 const void* in_buffer,
                                 int64_t in_size,
                                 bool in_isRead,
                                 bool in_suppressRoutineLogging,
                                 const char* in_namespace,
                                 const char* in_class)
{
    if (!in_suppressRoutineLogging)
    {
        TraceCall(in_logger, in_file, in_buffer, in_size, in_isRead, in_namespace, in_class);
    }
    const char* function = in_isRead ? "Read" : "Write";
    const bool raising = ERRORMODE_EXCEPTIONS == in_file.GetErrorMode();
    const tavro_wstring& name = in_file.GetName();

    if (nullptr == in_buffer)
    {
        if (raising)
        {
            TAVRO_FILE_RAISE(L"BinaryFileRWNullBuffer", FileReport::FromUTF8(in_namespace),
                             FileReport::FromUTF8(in_class), FileReport::FromUTF8(function), name);
        }
        TAVRO_FILE_ERROR(in_logger, in_namespace, in_class, function, "!in_buffer on \"%s\"", name.GetAsUTF8().c_str());
        return false;
    }
    // A size of -5 raises here in raising mode; in return-code mode it falls through to the next
    // test, is logged and gives false.
    if (in_size < 0 && raising)
    {
        TAVRO_FILE_RAISE(L"BinaryFileNegSize", FileReport::FromUTF8(in_namespace), FileReport::FromUTF8(in_class),
                         FileReport::FromUTF8(function), name, FileReport::Int64Text(in_size));
    }
    if (in_size <= 0)
    {
        // A size of 0 is reported but allowed: the call moves nothing.
        TAVRO_FILE_ERROR(in_logger, in_namespace, in_class, function, "in_size(%lld) <= 0 on \"%s\"",
                         static_cast<long long>(in_size), name.GetAsUTF8().c_str());
        return 0 == in_size;
    }
    if (!in_file.IsOpen())
    {
        if (raising)
        {
            TAVRO_FILE_RAISE(L"BinaryFileNotOpen", FileReport::FromUTF8(in_namespace), FileReport::FromUTF8(in_class),
                             FileReport::FromUTF8(function), name);
        }
        TAVRO_FILE_ERROR(in_logger, in_namespace, in_class, function, "File \"%s\" is not open!",
                         name.GetAsUTF8().c_str());
        return false;
    }
    return true;
}

// Supplies this file's own logger and suppression flag to the full check.
bool BinaryFile::DoRWParamChecks(const void* in_buffer,
                                 int64_t in_size,
                                 bool in_isRead,
                                 const char* in_namespace,
                                 const char* in_class)
{
    return DoRWParamChecks(*this, m_logger, in_buffer, in_size, in_isRead, m_suppressRoutineLogging, in_namespace,
                           in_class);
}

int64_t BinaryFile::Read(void* io_buffer, int64_t in_size)
{
    if (!DoRWParamChecks(io_buffer, in_size, true, NAMESPACE, CLASS))
    {
        return -1;
    }
    if (0 == in_size)
    {
        return 0; // the file may even be closed
    }
    // With an element size of 1, fread returns a count of bytes, so a partial transfer is reported
    // exactly.
    const size_t count = std::fread(io_buffer, 1, static_cast<size_t>(in_size), m_file);
    if (count < static_cast<size_t>(in_size))
    {
        // A short count alone does not tell an error from the end of the file; only the stream's
        // error flag does.
        if (std::ferror(m_file))
        {
            // An I/O error is not an end of file: the caller must not take the
            // bytes it got as all there is.
            const std::string error = FileReport::ErrorText(errno);
            // The flag would otherwise stay set and make a later short read at end of file look
            // like an I/O error. The error text is taken first, while errno still belongs to
            // fread.
            std::clearerr(m_file);
            if (IsRaising())
            {
                TAVRO_FILE_RAISE(L"BinaryFileRWError", tavro_wstring(L"Read"), FileReport::Int64Text(in_size),
                                 m_fileName, FileReport::FromUTF8(error));
            }
            TAVRO_FILE_ERROR(m_logger, NAMESPACE, CLASS, "Read", "fread(%llu) returned %lld on \"%s\": %s",
                             static_cast<unsigned long long>(in_size), static_cast<long long>(count),
                             m_fileName.GetAsUTF8().c_str(), error.c_str());
            return -1;
        }
        // Clears the end-of-file flag, so a later Read asks the stream again and can pick up data
        // appended since.
        std::clearerr(m_file);
        if (!m_suppressRoutineLogging)
        {
            TAVRO_TRACE(4, "EOF on \"%s\"", m_fileName.GetAsUTF8().c_str());
        }
    }
    if (!m_suppressRoutineLogging)
    {
        TAVRO_TRACE(3, "ret=%lld on \"%s\"", static_cast<long long>(count), m_fileName.GetAsUTF8().c_str());
    }
    // At end of file this is the partial count: asked for 100 bytes with 30 left, Read returns 30,
    // and the next call returns 0 rather than -1.
    return static_cast<int64_t>(count);
}

int64_t BinaryFile::Write(const void* in_buffer, int64_t in_size)
{
    if (!DoRWParamChecks(in_buffer, in_size, false, NAMESPACE, CLASS))
    {
        return -1;
    }
    if (0 == in_size)
    {
        return 0; // the file may even be closed
    }
    // A full count means that stdio accepted the bytes; buffered data may reach the system only at
    // a later flush or close.
    const size_t count = std::fwrite(in_buffer, 1, static_cast<size_t>(in_size), m_file);
    if (count < static_cast<size_t>(in_size))
    {
        // A short write is always an error; the part written is of no use to
        // the caller, who learns of the failure through -1 or the raise.
        const int savedErrno = errno;
        // errno was copied before this because the calls from here on, logging included, may
        // change it.
        std::clearerr(m_file);
        // EBADF on a stream not yet known to be writable is taken as a sign that it was opened
        // read-only. Other errors, such as a full disk, say nothing about that and leave the state
        // alone.
        if (EBADF == savedErrno && WRITESTATE_UNDETERMINED == m_writeState)
        {
            TAVRO_FILE_WARNING(m_logger, NAMESPACE, CLASS, "Write",
                               "Assume error was simply due to stream being read-only.");
            // Recording the answer also keeps the warning from repeating while the state stays so.
            // The write itself still fails below.
            m_writeState = WRITESTATE_NO;
        }
        const std::string error = FileReport::ErrorText(savedErrno);
        if (IsRaising())
        {
            TAVRO_FILE_RAISE(L"BinaryFileRWError", tavro_wstring(L"Write"), FileReport::Int64Text(in_size),
                             m_fileName, FileReport::FromUTF8(error));
        }
        TAVRO_FILE_ERROR(m_logger, NAMESPACE, CLASS, "Write", "fwrite(%llu) returned %lld on \"%s\": %s",
                         static_cast<unsigned long long>(in_size), static_cast<long long>(count),
                         m_fileName.GetAsUTF8().c_str(), error.c_str());
        return -1;
    }
    if (!m_suppressRoutineLogging)
    {
        TAVRO_TRACE(3, "ret=%lld on \"%s\"", static_cast<long long>(count), m_fileName.GetAsUTF8().c_str());
    }
    return static_cast<int64_t>(count);
}

} // namespace Support
} // namespace Tavro
