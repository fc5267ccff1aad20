// The parts of IFile with a body: the raising guard and ReadFully.
#include "Support/IFile.h"

#include "BinaryFileReporting.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace Support {

namespace {

void CheckErrorMode(IFile::ErrorMode in_mode)
{
    if (IFile::ERRORMODE_RETURN_CODES != in_mode && IFile::ERRORMODE_EXCEPTIONS != in_mode)
    {
        tavro_abort(__func__, __FILE__, __LINE__, "Invalid error mode %d", static_cast<int>(in_mode));
    }
}

} // namespace

// Nested guards on one file work: the inner one saves ERRORMODE_EXCEPTIONS, so its destructor
// changes nothing and the outermost guard restores the caller's mode.
IFile::ExceptionEnabler::ExceptionEnabler(IFile& in_file) : m_file(in_file), m_savedMode(in_file.GetErrorMode())
{
    CheckErrorMode(m_savedMode);
    if (ERRORMODE_EXCEPTIONS != m_savedMode)
    {
        m_file.SetErrorMode(ERRORMODE_EXCEPTIONS);
    }
}

IFile::ExceptionEnabler::~ExceptionEnabler()
{
    CheckErrorMode(m_savedMode);
    if (ERRORMODE_EXCEPTIONS != m_savedMode)
    {
        m_file.SetErrorMode(m_savedMode);
    }
}

void IFile::ReadFully(void* io_buffer, int64_t in_size)
{
    TAVRO_ASSERT(in_size >= 0);
    // Returns before the file or io_buffer is touched, so neither matters for a size of 0.
    if (0 == in_size)
    {
        return;
    }
    // In this mode a failed Read raises instead of returning -1, which is why a negative count is
    // asserted against below.
    ExceptionEnabler raising(*this);
    const int64_t startPosition = GetPosition();
    const int64_t bytesRead = Read(io_buffer, in_size);
    TAVRO_ASSERT(bytesRead >= 0);
    TAVRO_ASSERT(bytesRead <= in_size);
    // A short count here means end of file: 100 bytes asked for at position 40 with 25 left raises
    // with 100, the name, 40 and 25.
    if (bytesRead < in_size)
    {
        TAVRO_FILE_RAISE(L"ReadFullyEOF", FileReport::Int64Text(in_size), GetName(),
                         FileReport::Int64Text(startPosition), FileReport::Int64Text(bytesRead));
    }
}

} // namespace Support
} // namespace Tavro
