// The English message files compiled into the library.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/IFile.h"
#include "Support/tavro_wstring.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tavro {
namespace DSI {

// One message file as it stood in ErrorMessages/<locale>/ at build time.
struct BuiltInMessageFileData
{
    const char* name;   // base name, as registered ("ODBCMessages")
    const char* locale; // "en-US"
    const unsigned char* bytes;
    size_t size;
};

// Generated at build time from the message files (cmake/EmbedMessageFiles.cmake).
extern const BuiltInMessageFileData BUILT_IN_MESSAGE_FILES[];
extern const size_t BUILT_IN_MESSAGE_FILE_COUNT;

// A read-only file over the bytes of a built-in message file, so that the
// built-in texts go through the same parser as those on disk.
class BuiltInMessageFile : public Support::IFile
{
public:
    explicit BuiltInMessageFile(const BuiltInMessageFileData& in_data);

    bool IsOpen() override { return true; }
    void Flush() override {}
    ErrorMode GetErrorMode() const override { return m_errorMode; }
    // "(built-in) <locale>/<name>.xml"
    const Support::tavro_wstring& GetName() const override { return m_name; }
    int64_t GetPosition() override { return m_position; }
    int64_t Read(void* io_buffer, int64_t in_size) override;
    // Only the read-only mode reopens.
    bool ReOpen(Support::FileOpenMode in_mode) override;
    int64_t Seek(int64_t in_offset, SeekDirection in_direction) override;
    void SetErrorMode(ErrorMode in_errorMode) override { m_errorMode = in_errorMode; }
    // The file cannot be written: -1, or a raise in the exceptions mode.
    int64_t Write(const void* in_buffer, int64_t in_size) override;
    int64_t Extend(int64_t in_size) override;
    void Clear() override;
    void Close() override {}

    // The built-in file of a base name, null when none is built in. There is
    // only the English one, and it answers every locale: an English text is
    // better than none.
    static Support::AutoPtr<Support::IFile> Open(const Support::tavro_wstring& in_name);

private:
    int64_t Refuse(int in_line);

    const BuiltInMessageFileData& m_data;
    Support::tavro_wstring m_name;
    int64_t m_position;
    ErrorMode m_errorMode;
};

} // namespace DSI
} // namespace Tavro
