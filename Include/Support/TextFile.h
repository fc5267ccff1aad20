#pragma once

#include "Support/BinaryFile.h"

#include <cstdarg>
#include <cstddef>
#include <string>

namespace Tavro {
namespace Support {

class ILogger;

// A line-oriented IFile around an embedded BinaryFile. Text is bytes: no
// encoding conversion, a single line feed as line end, and a carriage return
// before a line feed stays part of the line.
class TextFile : public IFile
{
public:
    // As the BinaryFile constructor.
    TextFile(const tavro_wstring& in_fileName,
             FileOpenMode in_mode,
             ILogger* in_logger,
             bool in_throwOnOpenFailure);

    ~TextFile() override;

    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    bool IsOpen() override { return m_file.IsOpen(); }
    void Flush() override { m_file.Flush(); }
    ErrorMode GetErrorMode() const override { return m_file.GetErrorMode(); }
    const tavro_wstring& GetName() const override { return m_file.GetName(); }
    int64_t GetPosition() override { return m_file.GetPosition(); }
    int64_t Read(void* io_buffer, int64_t in_size) override { return m_file.Read(io_buffer, in_size); }
    bool ReOpen(FileOpenMode in_mode) override { return m_file.ReOpen(in_mode); }
    int64_t Seek(int64_t in_offset, SeekDirection in_direction) override
    {
        return m_file.Seek(in_offset, in_direction);
    }
    void SetErrorMode(ErrorMode in_errorMode) override { m_file.SetErrorMode(in_errorMode); }
    int64_t Write(const void* in_buffer, int64_t in_size) override { return m_file.Write(in_buffer, in_size); }

    // A text file is never extended: logs an error line and answers -1.
    int64_t Extend(int64_t in_size) override;

    void Clear() override { m_file.Clear(); }
    void Close() override;

    // The next line without its line feed. False only when nothing at all was
    // read because the file is at its end. Read errors always raise. NUL bytes
    // in a line are kept.
    bool ReadLine(std::string& out_line);

    // Writes in_length bytes; every failure raises.
    void WriteString(const char* in_text, size_t in_length);

    void WriteLine();
    void WriteLine(const std::string& in_line);
    void WriteLine(const char* in_line);

    // printf-formatted text straight into the stream; failures always raise
    // "VFPrintFError". A null format ends the process.
    void WriteFormattedString(const char* in_format, va_list in_args)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 0)))
#endif
        ;

    int64_t GetSize() { return m_file.GetSize(); }

    // The embedded file, for SuppressRoutineLogging and the like.
    BinaryFile& GetBinaryFile() { return m_file; }

private:
    // The open stream; a closed file raises "BinaryFileNotOpen".
    FILE* RequireStream(const char* in_operation);

    BinaryFile m_file;
};

} // namespace Support
} // namespace Tavro
