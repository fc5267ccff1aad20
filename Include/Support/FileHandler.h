#pragma once

#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/FileOpenMode.h"
#include "Support/SharedObject.h"
#include "Support/TextFile.h"
#include "Support/tavro_wstring.h"

#include <cstdarg>
#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {

// Writes the lines of one log into a set of size-limited files that rotate:
// the file at the path is the current one; when a write brings it to the
// maximum size it becomes "<base>.1<ext>", the older ones move up by one and
// the oldest beyond the maximum count is deleted.
//
// The file is opened lazily, in append mode, so an existing log is continued.
// Opening, writing, the size check and rotation are serialised under one
// re-entrant lock, so a rotation never interleaves with a write.
class FileHandler : public ThreadSafeSharedObject
{
public:
    // A maximum size of 0 means no limit. A maximum count of 0 raises
    // InvalidArgumentException (QI_ERR_INVALID_ARG).
    FileHandler(const tavro_wstring& in_filePath, uint64_t in_maxFileSize, uint32_t in_maxFileCount);

    ~FileHandler() override;

    FileHandler(const FileHandler&) = delete;
    FileHandler& operator=(const FileHandler&) = delete;

    // Tries the first open when none has succeeded yet (failures are traced,
    // not raised). False while no open has ever succeeded, and after a
    // rotation could not reopen the file.
    bool CanWrite();

    // The line formatted from a copy of the arguments (the caller's list stays
    // usable), a line feed, a flush, then rotation when the size limit is
    // reached. False when the file cannot be opened or is gone; write and
    // rotation failures raise.
    bool WriteFormattedLine(const char* in_format, va_list& in_args, bool in_throwOnError)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 0)))
#endif
        ;

    // Closes the current file, shifts the numbered files up by one (deleting
    // the one beyond the maximum count) and starts a new empty file. Raises
    // ProductException "GetFileErr" when the directory cannot be listed; the
    // handler then has no file.
    void RotateLogFiles();

    // "10M", "10 MB", "1.5k", "20971520": bytes with an optional K, M or G
    // (powers of 1024) and an optional trailing B. Empty, unreadable or
    // negative texts give the default; values beyond 64 bits saturate.
    static uint64_t ConvertStringToMaxFileSize(const std::string& in_text, uint64_t in_default);

    // A strictly parsed unsigned 32-bit count; empty, unreadable or 0 gives
    // the default.
    static uint32_t ConvertStringToMaxFileCount(const std::string& in_text, uint32_t in_default);

    const tavro_wstring& GetFilePath() const
    {
        return m_filePath;
    }

    uint64_t GetMaxFileSize() const { return m_maxFileSize; }
    uint32_t GetMaxFileCount() const { return m_maxFileCount; }

private:
    // Replaces any current file by a new one opened in the mode. False when it
    // did not open and the caller asked not to raise.
    bool OpenFile(FileOpenMode in_mode, bool in_throwOnError);

    // The highest index of a numbered log file present in the directory, 0
    // when there is none.
    int64_t FindOldestExistingFile(const tavro_wstring& in_directory) const;

    // The path of the log file of the index (0: the path itself).
    tavro_wstring GetIndexedPath(int64_t in_index) const;

    void ShiftNumberedFiles();

    // The path split once into directory (with its slash), base name and
    // extension (with its dot).
    tavro_wstring m_directory;
    tavro_wstring m_baseName;
    tavro_wstring m_extension;

    bool m_hasOpened;
    uint64_t m_maxFileSize;
    uint32_t m_maxFileCount;
    int64_t m_highestIndex;
    // Bytes in the current file: its size when opened, then what was written.
    uint64_t m_fileSize;
    CriticalSection m_lock;
    tavro_wstring m_filePath;
    AutoPtr<TextFile> m_textFile;
};

} // namespace Support
} // namespace Tavro
