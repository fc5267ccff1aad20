// One HDFS file opened for appending: row text collects in memory and goes
// to the file's data node in large POST requests, so that rows never travel
// one by one. Used only by its owner while the owner's entry lock is held;
// it has no lock of its own.
#pragma once

#include "driver/DataEngine/TemporaryTable/DruneTempTableTextFormat.h"
#include "driver/HiveClient/RESTAction.h"

#include <cstddef>
#include <string>

namespace Tavro {
namespace Drune {

class HDFSFile
{
public:
    // A flush is sent once more than this many bytes are pending.
    static const size_t FLUSH_THRESHOLD = 10485760;

    // in_dataNodeUrl: where the name node sent the APPEND; in_path names
    // the file (for identification only).
    HDFSFile(const std::string& in_dataNodeUrl, const std::string& in_path);

    // Sends what is still pending; a failure is dropped.
    ~HDFSFile();

    HDFSFile(const HDFSFile&) = delete;
    HDFSFile& operator=(const HDFSFile&) = delete;

    // Appends the bytes; flushes once more than FLUSH_THRESHOLD are pending.
    // Inline, as both run per cell.
    void Insert(const std::string& in_text) { Insert(in_text.data(), in_text.size()); }
    void Insert(const char* in_data, size_t in_length)
    {
        m_buffer.append(in_data, in_length);
        FlushWhenFull();
    }
    // Appends a cell escaped as the data files read it (see
    // DruneTempTableTextFormat.h), then flushes as Insert does.
    void InsertDataFileText(const char* in_data, size_t in_length)
    {
        AppendDataFileText(m_buffer, in_data, in_length);
        FlushWhenFull();
    }

    // Sends the pending bytes as one APPEND body; nothing for none. The
    // bytes stay pending until the request succeeded, so a retry sends the
    // same bytes.
    void Flush();

    // Forgets the pending bytes unsent.
    void DiscardBuffer();

    size_t GetPendingSize() const { return m_buffer.size(); }
    const std::string& GetPath() const { return m_path; }

private:
    void FlushWhenFull()
    {
        if (m_buffer.size() > FLUSH_THRESHOLD)
        {
            Flush();
        }
    }

    std::string m_buffer;
    RESTAction m_restAction;
    const std::string m_path;
};

} // namespace Drune
} // namespace Tavro
