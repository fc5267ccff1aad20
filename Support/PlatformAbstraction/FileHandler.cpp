#include "Support/FileHandler.h"

#include "Support/CriticalSectionLock.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/FileSystemUtils.h"
#include "Support/LocalizableDiagnostic.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <vector>

#include <dirent.h>

namespace Tavro {
namespace Support {

namespace {

const char NAMESPACE[] = "Tavro::Support";
const char CLASS[] = "FileHandler";

// Most lines fit; longer ones are formatted a second time at their size.
const size_t LINE_BUFFER_SIZE = 512;

std::string ToSystemPath(const tavro_wstring& in_path)
{
    return in_path.GetAsAnsiString(tavro_wstring::s_appCharEncoding.load());
}

// A file name split at its last dot into name and extension (the extension
// keeps the dot); a dot at index 0 or 1 starts no extension. Unlike
// FileSystemUtils::SplitFilenameExt this accepts any byte in the name: a user
// name in the log prefix, or a stray file in the log directory, may hold a
// backslash, and neither may end the process.
template <class Text>
void SplitExtension(const Text& in_fileName, Text& out_name, Text& out_extension);

template <>
void SplitExtension(const std::string& in_fileName, std::string& out_name, std::string& out_extension)
{
    const size_t dot = in_fileName.rfind('.');
    if (std::string::npos == dot || dot <= 1)
    {
        out_name = in_fileName;
        out_extension.clear();
        return;
    }
    out_name = in_fileName.substr(0, dot);
    out_extension = in_fileName.substr(dot);
}

template <>
void SplitExtension(const tavro_wstring& in_fileName, tavro_wstring& out_name, tavro_wstring& out_extension)
{
    const int32_t dot = in_fileName.FindLast(tavro_wstring(L"."));
    if (dot <= 1)
    {
        out_name = in_fileName;
        out_extension = tavro_wstring(L"");
        return;
    }
    out_name = in_fileName.Substr(0, dot);
    out_extension = in_fileName.Substr(dot);
}

// The index a directory entry encodes for the log file's base name and
// extension: "<base>.<digits...><extension>"; -1 when the entry is no
// numbered log file of this set, 0 when its number part has no digits.
int64_t IndexOfEntry(const std::string& in_entry, const std::string& in_baseName, const std::string& in_extension)
{
    std::string name;
    std::string extension;
    SplitExtension(in_entry, name, extension);
    if (extension != in_extension)
    {
        return -1;
    }
    const size_t dot = name.rfind('.');
    if (std::string::npos == dot || 0 != name.compare(0, dot, in_baseName) || dot != in_baseName.size())
    {
        return -1;
    }
    int64_t index = 0;
    for (size_t i = dot + 1; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i)
    {
        const int digit = name[i] - '0';
        if (index > (INT64_MAX - digit) / 10)
        {
            // Larger than any count: the caller caps it anyway.
            return INT64_MAX;
        }
        index = index * 10 + digit;
    }
    return index;
}

[[noreturn]] void RaiseGetFileErr(const tavro_wstring& in_filePath, int in_errno)
{
    std::vector<tavro_wstring> parameters;
    parameters.push_back(in_filePath);
    parameters.push_back(tavro_wstring(tavro_strerror(in_errno)));
    TAVROTHROW(ProductException(LocalizableDiagnostic(SUPPORT_ERROR, tavro_wstring(L"GetFileErr"), parameters)));
}

struct DirectoryCloser
{
    void operator()(DIR* in_directory) const { closedir(in_directory); }
};

bool IsSpace(char in_char)
{
    return ' ' == in_char || '\t' == in_char || '\n' == in_char || '\v' == in_char || '\f' == in_char ||
           '\r' == in_char;
}

void TrimRight(std::string& io_text)
{
    while (!io_text.empty() && IsSpace(io_text.back()))
    {
        io_text.pop_back();
    }
}

// The multiplier of a K, M or G suffix (removed from the text), 1 without.
uint64_t TakeUnitMultiplier(std::string& io_text)
{
    if (io_text.empty())
    {
        return 1;
    }
    uint64_t multiplier = 1;
    switch (io_text.back())
    {
    case 'K':
    case 'k':
        multiplier = 1024ULL;
        break;
    case 'M':
    case 'm':
        multiplier = 1024ULL * 1024ULL;
        break;
    case 'G':
    case 'g':
        multiplier = 1024ULL * 1024ULL * 1024ULL;
        break;
    default:
        return 1;
    }
    io_text.pop_back();
    return multiplier;
}

// The text of one line, formatted from a copy of the arguments: the caller
// formats the same arguments again when the write fails. Formatting into
// memory first gives the line's size without asking the file system for it.
bool FormatLine(const char* in_format, va_list& in_args, std::string& out_line)
{
    char buffer[LINE_BUFFER_SIZE];
    va_list args;
    va_copy(args, in_args);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int length = std::vsnprintf(buffer, sizeof buffer, in_format, args);
    va_end(args);
    if (length < 0)
    {
        return false;
    }
    if (static_cast<size_t>(length) < sizeof buffer)
    {
        out_line.assign(buffer, static_cast<size_t>(length));
        return true;
    }
    out_line.resize(static_cast<size_t>(length));
    va_copy(args, in_args);
    std::vsnprintf(&out_line[0], out_line.size() + 1, in_format, args);
    va_end(args);
#pragma GCC diagnostic pop
    return true;
}

} // namespace

FileHandler::FileHandler(const tavro_wstring& in_filePath, uint64_t in_maxFileSize, uint32_t in_maxFileCount)
    : m_hasOpened(false),
      m_maxFileSize(in_maxFileSize),
      m_maxFileCount(in_maxFileCount),
      m_highestIndex(-1),
      m_fileSize(0),
      m_filePath(in_filePath)
{
    if (0 == in_maxFileCount)
    {
        TAVROTHROW_INVALID_ARG();
    }
    tavro_wstring fileName;
    FileSystemUtils::SplitPath(m_filePath, m_directory, fileName);
    SplitExtension(fileName, m_baseName, m_extension);
}

FileHandler::~FileHandler() = default;

bool FileHandler::CanWrite()
{
    CriticalSectionLock lock(m_lock);
    if (!m_hasOpened)
    {
        try
        {
            OpenFile(OPENMODE_APPEND, false);
        }
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(nullptr, NAMESPACE, CLASS, "CanWrite")
    }
    if (!m_hasOpened)
    {
        return false;
    }
    return !m_textFile.IsNull() && m_textFile->IsOpen();
}

bool FileHandler::WriteFormattedLine(const char* in_format, va_list& in_args, bool in_throwOnError)
{
    CriticalSectionLock lock(m_lock);
    if (!m_hasOpened)
    {
        bool opened = false;
        try
        {
            opened = OpenFile(OPENMODE_APPEND, in_throwOnError);
        }
        catch (...)
        {
            if (in_throwOnError)
            {
                throw;
            }
            Impl::LogAndSwallowCurrentException(nullptr, NAMESPACE, CLASS, "WriteFormattedLine", __FILE__, __LINE__);
        }
        if (!opened)
        {
            return false;
        }
    }
    // After a failed reopen the handler has no file for good.
    if (m_textFile.IsNull() || !m_textFile->IsOpen())
    {
        return false;
    }

    std::string line;
    if (!FormatLine(in_format, in_args, line))
    {
        // The stream's own formatting raises the error with its details.
        va_list args;
        va_copy(args, in_args);
        try
        {
            m_textFile->WriteFormattedString(in_format, args);
        }
        catch (...)
        {
            va_end(args);
            throw;
        }
        va_end(args);
    }
    line += '\n';
    m_textFile->WriteString(line.data(), line.size());
    m_textFile->Flush();
    m_fileSize += line.size();

    if (0 != m_maxFileSize && m_fileSize >= m_maxFileSize)
    {
        RotateLogFiles();
    }
    return true;
}

void FileHandler::RotateLogFiles()
{
    CriticalSectionLock lock(m_lock);
    TAVRO_ASSERT(!m_textFile.IsNull());
    // The closed object stays until the reopen: should listing the directory
    // raise, CanWrite then answers false and lines go to standard error.
    m_textFile->Close();

    if (m_maxFileCount > 1)
    {
        ShiftNumberedFiles();
    }

    try
    {
        OpenFile(OPENMODE_WRITE_NEW, true);
    }
    catch (...)
    {
        m_textFile.Attach(nullptr);
        Impl::LogAndSwallowCurrentException(nullptr, NAMESPACE, CLASS, "RotateLogFiles", __FILE__, __LINE__);
    }
}

void FileHandler::ShiftNumberedFiles()
{
    const int64_t lastIndex = static_cast<int64_t>(m_maxFileCount) - 1;
    if (m_highestIndex < 0)
    {
        // Scanned once per handler; files left with higher numbers by an
        // earlier, larger count are never touched.
        m_highestIndex = std::min(FindOldestExistingFile(m_directory), lastIndex);
    }

    if (m_highestIndex == lastIndex)
    {
        FileSystemUtils::RemoveFile(GetIndexedPath(m_highestIndex));
    }
    else
    {
        ++m_highestIndex;
    }

    // Missing lower files make their renames fail without effect.
    for (int64_t index = m_highestIndex; index >= 1; --index)
    {
        FileSystemUtils::RenameFile(GetIndexedPath(index - 1), GetIndexedPath(index));
    }
}

tavro_wstring FileHandler::GetIndexedPath(int64_t in_index) const
{
    if (0 == in_index)
    {
        return m_filePath;
    }
    return m_directory + m_baseName + tavro_wstring(L".") + NumberConverter::ConvertInt64ToWString(in_index) +
           m_extension;
}

int64_t FileHandler::FindOldestExistingFile(const tavro_wstring& in_directory) const
{
    TAVRO_ASSERT(!m_filePath.IsEmpty());
    const std::string directory = in_directory.IsEmpty() ? std::string(".") : ToSystemPath(in_directory);
    const std::string baseName = ToSystemPath(m_baseName);
    const std::string extension = ToSystemPath(m_extension);

    std::unique_ptr<DIR, DirectoryCloser> listing(opendir(directory.c_str()));
    if (!listing)
    {
        RaiseGetFileErr(m_filePath, errno);
    }

    int64_t highest = 0;
    for (;;)
    {
        errno = 0;
        const dirent* entry = readdir(listing.get());
        if (nullptr == entry)
        {
            if (0 != errno)
            {
                RaiseGetFileErr(m_filePath, errno);
            }
            return highest;
        }
        highest = std::max(highest, IndexOfEntry(entry->d_name, baseName, extension));
    }
}

bool FileHandler::OpenFile(FileOpenMode in_mode, bool in_throwOnError)
{
    TAVRO_ASSERT(OPENMODE_READONLY != in_mode);
    m_textFile.Attach(nullptr);

    AutoPtr<TextFile> file(new TextFile(m_filePath, in_mode, nullptr, in_throwOnError));
    if (!file->IsOpen())
    {
        // Only reached without raising.
        return false;
    }
    file->SetErrorMode(IFile::ERRORMODE_EXCEPTIONS);
    file->GetBinaryFile().SuppressRoutineLogging();
    // Counted from here on, so that no line needs the file's status.
    m_fileSize = static_cast<uint64_t>(file->GetSize());
    m_textFile.Attach(file.Detach());
    m_hasOpened = true;
    return true;
}

uint64_t FileHandler::ConvertStringToMaxFileSize(const std::string& in_text, uint64_t in_default)
{
    if (in_text.empty())
    {
        return in_default;
    }
    std::string text = in_text;
    TrimRight(text);
    if (!text.empty() && ('b' == text.back() || 'B' == text.back()))
    {
        text.pop_back();
    }
    const uint64_t multiplier = TakeUnitMultiplier(text);
    TrimRight(text);
    if (text.empty())
    {
        return in_default;
    }

    double value = 0;
    try
    {
        value = NumberConverter::ConvertStringToFloatingPoint<double>(text.c_str(), text.size(), true);
    }
    catch (const ErrorException&)
    {
        return in_default;
    }
    if (NumberConverter::IsNan(value) || value < 0)
    {
        return in_default;
    }
    const double limit = static_cast<double>(UINT64_MAX / multiplier);
    if (value > limit)
    {
        return UINT64_MAX;
    }
    const double bytes = value * static_cast<double>(multiplier);
    // UINT64_MAX / multiplier rounds up to a double that can exceed the exact
    // quotient: the product may then land on 2^64, which no cast may take.
    if (bytes >= 18446744073709551616.0)
    {
        return UINT64_MAX;
    }
    return static_cast<uint64_t>(bytes);
}

uint32_t FileHandler::ConvertStringToMaxFileCount(const std::string& in_text, uint32_t in_default)
{
    if (in_text.empty())
    {
        return in_default;
    }
    uint32_t count = 0;
    try
    {
        count = NumberConverter::ConvertStringToUInt32(in_text, true);
    }
    catch (const ErrorException&)
    {
        return in_default;
    }
    return 0 == count ? in_default : count;
}

} // namespace Support
} // namespace Tavro
