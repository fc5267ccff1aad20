/*
 * Cuts a page of rows into runs, writes each run to a file of its own and adds the link to the row
 * set only once that file is flushed. The writer keeps nothing between calls; just the name
 * counter, shared by the whole process, moves on. An empty range writes no file but still marks
 * the link list as set.
 */
#include "ResultLinkWriter.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace FerrowTestServer {

namespace {

// Names no two files of any server of the process share.
std::string NextFileName()
{
    static std::atomic<unsigned long> s_counter{0};
    return "result-" + std::to_string(getpid()) + "-" + std::to_string(++s_counter) + ".arrow";
}

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

void ResultLinkWriter::Write(const ResultTable& table, const std::vector<SparkType>& types, std::size_t begin,
                             std::size_t end, hive::TRowSet& set) const
{
    // A setting of zero or less counts as one row per file, which keeps the loop below advancing.
    // With 10 rows per file, rows [0, 25) become files of 10, 10 and 5.
    const std::size_t perFile = m_links.rowsPerFile > 0 ? static_cast<std::size_t>(m_links.rowsPerFile) : 1;
    set.__isset.resultLinks = true;
    for (std::size_t first = begin; first < end; first += perFile)
    {
        const std::size_t last = std::min(end, first + perFile);
        const std::string stream = ArrowStream(table, types, first, last, m_arrow);
        const std::string name = NextFileName();
        std::ofstream file(m_links.directory + "/" + name, std::ios::binary | std::ios::trunc);
        file << (m_arrow.lz4 ? Lz4Frame(stream) : stream);
        // A failed open shows up here as well as a failed write, before any link to the file is
        // handed out.
        if (!file.flush())
        {
            throw std::runtime_error("cannot write the result file " + name);
        }
        hive::TSparkArrowResultLink link;
        link.fileLink = m_links.baseUrl + name + (m_links.query.empty() ? "" : "?" + m_links.query);
        link.expiryTime = NowMs() + m_links.lifetimeMs;
        // Counted from the start of the table, not of the page.
        link.startRowOffset = static_cast<std::int64_t>(first);
        link.rowCount = static_cast<std::int64_t>(last - first);
        link.bytesNum = static_cast<std::int64_t>(stream.size());
        set.resultLinks.push_back(link);
    }
}

} // namespace FerrowTestServer
