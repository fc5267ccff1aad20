// Arrow results of the test server: rows written as Arrow IPC record-batch
// messages, inline in a fetch reply (one TSparkArrowBatch per batch of a
// chosen number of rows, each optionally one LZ4 frame), or as a whole IPC
// stream (schema, batches, end marker) as a result file holds it. Written
// with the flatbuffers schema the driver's reader is generated from, but by
// code of its own, so that each side checks the other.
#pragma once

#include "RowSetWriters.h"

#include <cstddef>
#include <string>
#include <vector>

namespace FerrowTestServer {

// Whether every column has an Arrow type: NULL, interval and TIMESTAMP WITH
// LOCAL TIME ZONE columns have none, and such a result goes columnar.
bool HasArrowTypes(const std::vector<SparkType>& types);

struct ArrowWriteOptions
{
    std::size_t batchRows = 1000; // rows per record batch (at least 1)
    bool lz4 = false;             // inline batches as LZ4 frames
    bool timestampAsString = true; // TIMESTAMP as utf8; otherwise time64 in microseconds
};

class ArrowRowSetWriter : public RowSetWriter
{
public:
    explicit ArrowRowSetWriter(const ArrowWriteOptions& options) : m_options(options) {}

    hive::TSparkRowSetType::type Format() const override { return hive::TSparkRowSetType::ARROW_BASED_SET; }
    bool Lz4Compressed() const override { return m_options.lz4; }
    void Write(const ResultTable& table, const std::vector<SparkType>& types, std::size_t begin, std::size_t end,
               hive::TRowSet& set) const override;

private:
    ArrowWriteOptions m_options;
};

// One encapsulated record-batch message of rows [begin, end).
std::string ArrowRecordBatchMessage(const ResultTable& table, const std::vector<SparkType>& types, std::size_t begin,
                                    std::size_t end, const ArrowWriteOptions& options);

// A whole IPC stream of rows [begin, end) in batches of options.batchRows.
std::string ArrowStream(const ResultTable& table, const std::vector<SparkType>& types, std::size_t begin,
                        std::size_t end, const ArrowWriteOptions& options);

// One LZ4 frame of the bytes.
std::string Lz4Frame(const std::string& bytes);

} // namespace FerrowTestServer
