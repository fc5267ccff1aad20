#include "driver/DataEngine/TemporaryTable/HDFSFile.h"

namespace Tavro {
namespace Drune {

namespace {

const char SERVICE_NAME[] = "WebHDFS";
// A file is written to the data node the name node redirected to.
const char DATA_NODE_KEYS[] = "the data node the name node at WebHDFSHost and WebHDFSPort redirects to";

} // namespace

HDFSFile::HDFSFile(const std::string& in_dataNodeUrl, const std::string& in_path)
    : m_restAction(in_dataNodeUrl, SERVICE_NAME, 0, false, DATA_NODE_KEYS), m_path(in_path)
{
    // One insert may go past the threshold before the flush.
    m_buffer.reserve(FLUSH_THRESHOLD + 4096);
}

HDFSFile::~HDFSFile()
{
    try
    {
        Flush();
    }
    catch (...)
    {
        // Destruction completes; the owner discards what must not be sent.
    }
}

void HDFSFile::Flush()
{
    if (m_buffer.empty())
    {
        return;
    }
    m_restAction.SetEndpoint("");
    m_restAction.SetParameter(m_buffer);
    m_restAction.Post("", "");
    m_buffer.clear();
}

void HDFSFile::DiscardBuffer()
{
    m_buffer.clear();
}

} // namespace Drune
} // namespace Tavro
