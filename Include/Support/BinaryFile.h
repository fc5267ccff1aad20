#pragma once

#include "Support/IFile.h"

#include <cstdint>
#include <cstdio>
#include <utility>

namespace Tavro {
namespace Support {

class ILogger;

// An IFile over a C stdio stream opened in binary mode.
class BinaryFile : public IFile
{
public:
    // Opens in_fileName in in_mode. With in_throwOnOpenFailure false a failure
    // to open leaves a closed object (test IsOpen()); some failures raise
    // either way (empty name, directory creation). The logger is not owned.
    BinaryFile(const tavro_wstring& in_fileName,
               FileOpenMode in_mode,
               ILogger* in_logger,
               bool in_throwOnOpenFailure);

    // Adopts a stream whose name the creator has unlinked already (swap
    // files): the object owns and closes it, and cannot reopen it.
    BinaryFile(const std::pair<tavro_wstring, FILE*>& in_fileNameAndHandle, ILogger* in_logger);

    ~BinaryFile() override;

    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;

    bool IsOpen() override { return nullptr != m_file; }
    void Flush() override;
    ErrorMode GetErrorMode() const override { return m_errorMode; }
    const tavro_wstring& GetName() const override { return m_fileName; }
    int64_t GetPosition() override;
    int64_t Read(void* io_buffer, int64_t in_size) override;
    bool ReOpen(FileOpenMode in_mode) override;
    int64_t Seek(int64_t in_offset, SeekDirection in_direction) override;
    void SetErrorMode(ErrorMode in_errorMode) override;
    int64_t Write(const void* in_buffer, int64_t in_size) override;
    int64_t Extend(int64_t in_size) override;
    void Clear() override;
    void Close() override;

    // Removes the name (unless it is gone already) and closes the file.
    virtual void Delete();

    // Size of the open file from its status; raises on failure.
    int64_t GetSize();

    // Descriptor of the open stream; raises on failure.
    int GetFD() const;

    // Silences the per-call trace lines of reads and writes for good (not
    // their failure reports).
    void SuppressRoutineLogging() { m_suppressRoutineLogging = true; }

    // Truncates at the current position; failures raise.
    void TruncateAtCurrent();

    // The logger given at construction (may be null; not owned).
    ILogger* GetLogger() const { return m_logger; }

    static bool IsOpenedForWrite(FileOpenMode in_mode);

    // The argument check of every IFile read or write; true when the
    // operation may go ahead. A size of 0 answers true (after an error line)
    // without looking at the open state.
    static bool DoRWParamChecks(IFile& in_file,
                                ILogger* in_logger,
                                const void* in_buffer,
                                int64_t in_size,
                                bool in_isRead,
                                bool in_suppressRoutineLogging,
                                const char* in_namespace,
                                const char* in_class);

protected:
    // The stream while open, else null; for the text file and derived files
    // that format or read lines straight from it.
    FILE* GetStream() const { return m_file; }

    bool DoRWParamChecks(const void* in_buffer,
                         int64_t in_size,
                         bool in_isRead,
                         const char* in_namespace,
                         const char* in_class);

private:
    friend class TextFile;

    enum WriteState : int32_t
    {
        WRITESTATE_NO = 0,
        WRITESTATE_YES = 1,
        WRITESTATE_UNDETERMINED = 2 // EBADF on flush or write then means read-only
    };

    void Open(FileOpenMode in_mode, bool in_throwOnOpenFailure);
    void CheckOpenedStream(FileOpenMode in_mode);
    bool IsDirectory() const;
    void MarkCloseOnExec() const;
    void DoDelete() const;
    void ReleaseFailedStream();
    bool DoSeek(int64_t in_offset, int in_whence, const char* in_callingOperation);
    bool DoTruncate(int64_t in_size, const char* in_callingOperation);
    bool ReportNotOpen(const char* in_operation);
    bool IsRaising() const { return ERRORMODE_EXCEPTIONS == m_errorMode; }
    void ReportError(const char* in_function, const char* in_format, ...) const
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;

    int32_t m_writeState;
    tavro_wstring m_fileName;
    FILE* m_file;
    ILogger* m_logger;
    ErrorMode m_errorMode;
    bool m_shouldDeleteOnClose;
    bool m_suppressRoutineLogging;
};

} // namespace Support
} // namespace Tavro
