#pragma once

#include "Support/FileOpenMode.h"
#include "Support/SharedObject.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace Support {

// The random-access file interface of the driver. A file either reports
// failures through its results after logging them (ERRORMODE_RETURN_CODES,
// the default: -1 or false) or raises them (ERRORMODE_EXCEPTIONS). A few
// failures raise in either mode; the implementations say which.
// Files are held by single owners; the count is not atomic.
class IFile : public UnsafeSharedObject
{
public:
    enum ErrorMode : int32_t
    {
        ERRORMODE_RETURN_CODES = 0,
        ERRORMODE_EXCEPTIONS = 1
    };

    enum SeekDirection : int32_t
    {
        DIRECTION_FORWARD = 1,    // offset added to the current position
        DIRECTION_BACKWARD = 2,   // offset subtracted from the current position
        DIRECTION_FROM_START = 3, // offset is an absolute position
        DIRECTION_FROM_END = 4    // offset added to the end of the file
    };

    // Switches a file to ERRORMODE_EXCEPTIONS for a scope and restores the
    // mode it had when the guard was made. A file that already raised is not
    // touched at either end.
    class ExceptionEnabler
    {
    public:
        explicit ExceptionEnabler(IFile& in_file);
        ~ExceptionEnabler();

        ExceptionEnabler(const ExceptionEnabler&) = delete;
        ExceptionEnabler& operator=(const ExceptionEnabler&) = delete;

    private:
        IFile& m_file;
        ErrorMode m_savedMode;
    };

    ~IFile() override = default;

    virtual bool IsOpen() = 0;

    virtual void Flush() = 0;

    virtual ErrorMode GetErrorMode() const = 0;

    virtual const tavro_wstring& GetName() const = 0;

    // Byte offset; -1 after a reported failure.
    virtual int64_t GetPosition() = 0;

    // Bytes read: fewer than asked only at end of file; -1 after a reported
    // failure (I/O errors included).
    virtual int64_t Read(void* io_buffer, int64_t in_size) = 0;

    // Reads exactly in_size bytes or raises "ReadFullyEOF", whatever the error
    // mode. The file is left where the read stopped.
    virtual void ReadFully(void* io_buffer, int64_t in_size);

    // Reopens an open file in another mode. After a failure the file is closed.
    virtual bool ReOpen(FileOpenMode in_mode) = 0;

    // The new position; -1 after a reported failure.
    virtual int64_t Seek(int64_t in_offset, SeekDirection in_direction) = 0;

    virtual void SetErrorMode(ErrorMode in_errorMode) = 0;

    // Bytes written (all of them on success); -1 after a reported failure.
    virtual int64_t Write(const void* in_buffer, int64_t in_size) = 0;

    // Grows the file to in_size bytes with zeros; the new size, -1 after a
    // reported failure.
    virtual int64_t Extend(int64_t in_size) = 0;

    // Empties the file; failures always raise.
    virtual void Clear() = 0;

    // May be called any number of times.
    virtual void Close() = 0;
};

} // namespace Support
} // namespace Tavro
