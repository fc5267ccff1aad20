// Spark's functions over the texts and bytes of values that the driver's
// generated statements call and SQLite lacks: date_format and
// from_unixtime with a pattern, in Spark's pattern letters (of the
// wall-clock time in the session's zone),
// octet_length, bit_length and overlay ... placing (called as
// spark_overlay), and the typed DATE and TIMESTAMP literals
// (called as spark_date_literal, which answers its text, and
// spark_timestamp_literal, which answers the instant of its wall-clock time
// in the session's zone: the statement shim writes the literals so, and the
// result's types read the calls).
#pragma once

struct sqlite3;

namespace FerrowTestServer {

class SessionTimeZone;

extern const char* const kDateLiteral;
extern const char* const kTimestampLiteral;
// The name the shim calls current_timestamp() by (see SparkTime.h).
extern const char* const kCurrentTimestamp;
extern const char* const kOverlay;

void RegisterSparkFormatFunctions(sqlite3* db, const SessionTimeZone* zone);

} // namespace FerrowTestServer
