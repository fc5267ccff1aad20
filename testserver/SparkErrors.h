// A statement SQLite refused, reported as Spark reports the same refusal:
// the error class in brackets, Spark's SQLSTATE and its wording, for the
// refusals clients meet most (a missing table or view, a missing column, a
// syntax error); any other keeps SQLite's message as an AnalysisException.
#pragma once

#include <string>

namespace FerrowTestServer {

struct SparkError
{
    std::string sqlState;
    std::string message;
};

SparkError SparkErrorOf(const std::string& sqliteMessage);

} // namespace FerrowTestServer
