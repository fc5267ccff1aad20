// Result links of the test server: a page of rows written as Arrow stream
// files beside an HTTPS file server, and the TRowSet carrying their links
// (TSparkArrowResultLink) instead of rows.
#pragma once

#include "ArrowRowSetWriter.h"

namespace FerrowTestServer {

class ResultLinkWriter : public RowSetWriter
{
public:
    ResultLinkWriter(const ArrowWriteOptions& arrow, const ResultLinkOptions& links) : m_arrow(arrow), m_links(links)
    {
    }

    hive::TSparkRowSetType::type Format() const override { return hive::TSparkRowSetType::URL_BASED_SET; }
    bool Lz4Compressed() const override { return m_arrow.lz4; }
    // One file per rowsPerFile rows of [begin, end); bytesNum is the size of
    // the stream before compression.
    void Write(const ResultTable& table, const std::vector<SparkType>& types, std::size_t begin, std::size_t end,
               hive::TRowSet& set) const override;

private:
    ArrowWriteOptions m_arrow;
    ResultLinkOptions m_links;
};

} // namespace FerrowTestServer
