// The forms in which a page of rows is written into a TRowSet. Which one a
// result uses is chosen per request, from the session's protocol and what
// the request says the client can read.
#pragma once

#include "SparkTypes.h"
#include "TestServer/ServerOptions.h"

#include <memory>

namespace FerrowTestServer {

class RowSetWriter
{
public:
    virtual ~RowSetWriter() = default;
    // What GetResultSetMetadata reports as resultFormat.
    virtual hive::TSparkRowSetType::type Format() const = 0;
    // What it reports as lz4Compressed.
    virtual bool Lz4Compressed() const { return false; }
    // Rows [begin, end) of the table into the set.
    virtual void Write(const ResultTable& table, const std::vector<SparkType>& types, std::size_t begin,
                       std::size_t end, hive::TRowSet& set) const = 0;
};

// Arrow batches when the request can read them and every column has an
// Arrow type; otherwise columnar sets with null bitmaps from
// HIVE_CLI_SERVICE_PROTOCOL_V6 on, row-based sets below.
std::shared_ptr<const RowSetWriter> ChooseRowSetWriter(std::int32_t protocol, const hive::TExecuteStatementReq* request,
                                                       const std::vector<SparkType>& types,
                                                       const ServerOptions& options);

} // namespace FerrowTestServer
