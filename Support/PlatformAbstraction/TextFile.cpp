/*
 * Reads and writes text on top of the binary file held in m_file. Reading and formatted output
 * take that file's stdio stream through RequireStream, which raises an error when there is none,
 * while the WriteLine overloads all go through WriteString. A failed read or write is raised as an
 * exception, so callers need not check for it; Extend instead answers -1. Closing happens at the
 * latest in the destructor, which logs a failure rather than passing it on.
 */
#include "Support/TextFile.h"

#include "BinaryFileReporting.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Tavro.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace Tavro {
namespace Support {

namespace {

const char NAMESPACE[] = "Tavro::Support";
const char CLASS[] = "TextFile";

// Lines are read in chunks of this size straight from the stdio buffer.
const size_t CHUNK_SIZE = 4096;

// Quotes, backslashes and line breaks escaped, so that a name or system text
// cannot break the message it is quoted in.
std::string Escape(const std::string& in_text)
{
    std::string escaped;
    escaped.reserve(in_text.size());
    for (const char c : in_text)
    {
        // For example, the three characters a"b become the four characters a\"b.
        switch (c)
        {
            case '\\':
                escaped += "\\\\";
                break;
            case '"':
                escaped += "\\\"";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// The length of what fgets stored. The buffer was filled with line feeds
// first, so the terminator fgets wrote is the last NUL in it even when the
// line itself holds NUL bytes.
size_t ChunkLength(const char* in_buffer, size_t in_size)
{
    // For the line "a\0b\n" the NULs are at 1 and 4, so the length is 4; strlen would stop at 1.
    const void* terminator = memrchr(in_buffer, '\0', in_size);
    return nullptr == terminator ? 0 : static_cast<size_t>(static_cast<const char*>(terminator) - in_buffer);
}

} // namespace

TextFile::TextFile(const tavro_wstring& in_fileName,
                   FileOpenMode in_mode,
                   ILogger* in_logger,
                   bool in_throwOnOpenFailure)
    : m_file(in_fileName, in_mode, in_logger, in_throwOnOpenFailure)
{
}

TextFile::~TextFile()
{
    // An exception leaving a destructor would end the process. The logger can still be used here
    // because m_file is destroyed only after this body.
    try
    {
        Close();
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_file.GetLogger(), NAMESPACE, CLASS, "~TextFile")
}

void TextFile::Close()
{
    if (m_file.IsOpen())
    {
        m_file.Close();
    }
}

// in_operation serves only to name the calling method in the error.
FILE* TextFile::RequireStream(const char* in_operation)
{
    FILE* stream = m_file.GetStream();
    if (nullptr == stream)
    {
        TAVRO_FILE_RAISE(L"BinaryFileNotOpen", FileReport::FromUTF8(NAMESPACE), FileReport::FromUTF8(CLASS),
                         FileReport::FromUTF8(in_operation), GetName());
    }
    return stream;
}

int64_t TextFile::Extend(int64_t in_size)
{
    TAVRO_FILE_ERROR(m_file.GetLogger(), NAMESPACE, CLASS, "Extend",
                     "Cannot extend text file \"%s\" to %lld bytes: a text file cannot simply be extended, as it "
                     "expects padding characters.",
                     GetName().GetAsUTF8().c_str(), static_cast<long long>(in_size));
    return -1;
}

// Gives the next line without its line feed; a carriage return before it stays. False means the
// end was reached with nothing read, so an empty line is still true: "a\n\nb" gives "a", "", "b"
// and then false.
bool TextFile::ReadLine(std::string& out_line)
{
    out_line.clear();
    FILE* stream = RequireStream("ReadLine");
    ILogger* logger = m_file.GetLogger();
    const std::string nameU8 = GetName().GetAsUTF8();
    char chunk[CHUNK_SIZE];
    for (;;)
    {
        // Needed before each fgets, not just the first. A full chunk leaves its NUL at index 4095,
        // and ChunkLength would find that one again after a shorter read.
        std::memset(chunk, '\n', sizeof(chunk));
        size_t length = 0;
        if (nullptr != std::fgets(chunk, sizeof(chunk), stream))
        {
            length = ChunkLength(chunk, sizeof(chunk));
        }
        else if (std::ferror(stream))
        {
            // The text is taken from errno first, since later calls may overwrite it. The stream's
            // error flag is sticky, so without clearing it the next end of file would be taken for
            // another failure.
            const std::string error = FileReport::ErrorText(errno);
            std::clearerr(stream);
            TAVRO_FILE_ERROR(logger, NAMESPACE, CLASS, "ReadLine", "fgets() failed on \"%s\": %s", nameU8.c_str(),
                             error.c_str());
            TAVRO_FILE_RAISE(L"IOErrorWContext", GetName(), tavro_wstring(L"fgets"), FileReport::FromUTF8(error));
        }
        else
        {
            TAVRO_FILE_DEBUG(3, logger, NAMESPACE, CLASS, "ReadLine", "Nothing was read on \"%s\", but no error.",
                             nameU8.c_str());
        }
        TAVRO_FILE_DEBUG(3, logger, NAMESPACE, CLASS, "ReadLine", "Read %zu bytes on \"%s\", but no error.", length,
                         nameU8.c_str());
        out_line.append(chunk, length);

        // Has to end the loop here: a last line without a line feed would otherwise be waited on
        // forever, as further reads add nothing.
        if (std::feof(stream))
        {
            return !out_line.empty();
        }
        // Without a line feed at the end the chunk was merely full. A line of 5000 bytes arrives
        // as 4095 bytes, then 905 and the line feed.
        if (!out_line.empty() && '\n' == out_line.back())
        {
            out_line.pop_back();
            return true;
        }
    }
}

void TextFile::WriteString(const char* in_text, size_t in_length)
{
    ExceptionEnabler raising(*this);
    const int64_t written = Write(in_text, static_cast<int64_t>(in_length));
    if (written != static_cast<int64_t>(in_length))
    {
        TAVRO_FILE_RAISE(L"TextFileShortWrite", tavro_wstring(L"WriteString"), GetName(),
                         FileReport::UInt64Text(in_length), FileReport::UInt64Text(static_cast<uint64_t>(written)));
    }
}

void TextFile::WriteLine()
{
    WriteString("\n", 1);
}

// Text and line feed are two separate writes, so a failure of the second leaves the text in the
// file without its line end.
void TextFile::WriteLine(const std::string& in_line)
{
    // An empty text would only log the zero-size line of the binary file.
    if (!in_line.empty())
    {
        WriteString(in_line.data(), in_line.size());
    }
    WriteLine();
}

// in_line must not be null and ends at its first NUL, whereas the std::string overload also writes
// embedded NULs.
void TextFile::WriteLine(const char* in_line)
{
    TAVRO_ASSERT(in_line);
    const size_t length = std::strlen(in_line);
    if (0 != length)
    {
        WriteString(in_line, length);
    }
    WriteLine();
}

// in_args is used up by the call, so a caller that needs it again must va_copy it first. Success
// means stdio took the text; as stdio may buffer it, a device error can show up only on a later
// write or on closing.
void TextFile::WriteFormattedString(const char* in_format, va_list in_args)
{
    TAVRO_ASSERT(in_format);
    FILE* stream = RequireStream("WriteFormattedString");
    if (std::vfprintf(stream, in_format, in_args) >= 0)
    {
        return;
    }
    // Saved before clearerr and the string work, which may change errno.
    const int savedErrno = errno;
    std::clearerr(stream);
    const std::string error = Escape(FileReport::ErrorText(savedErrno));
    const std::string name = Escape(GetName().GetAsUTF8());
    TAVRO_FILE_ERROR(m_file.GetLogger(), NAMESPACE, CLASS, "WriteFormattedString",
                     "vfprintf(\"%s\", \"%s\", in_varArgs) failed: %s", name.c_str(), in_format, error.c_str());
    TAVRO_FILE_RAISE(L"VFPrintFError", FileReport::FromUTF8(name), FileReport::FromUTF8(error));
}

} // namespace Support
} // namespace Tavro
