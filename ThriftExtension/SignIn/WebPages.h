// The answers of the loopback listener, byte for byte, and the form parsing
// its connections share.
#pragma once

#include <map>
#include <string>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace ThriftExtension {
namespace WebPages {

extern const std::string RESPONSE_HEADER;
extern const std::string END_OF_HEADER;
extern const std::string SUCCESS_CONTENT_PART1;
extern const std::string SUCCESS_CONTENT_PART2;
extern const std::string FAILURE_CONTENT_PART_1;
extern const std::string FAILURE_CONTENT_PART_2;
extern const std::string FAILURE_GENERAL_MESSAGE;

// The OCI listener's header (no "Connection: close": the script's request
// comes over the same connection) and its script page.
extern const std::string OCI_RESPONSE_HEADER;
extern const std::string OCI_TOKEN_RETRIEVAL_CONTENT;

// The header, the body's length in decimal, the end of the header, the body.
std::string Response(const std::string& in_header, const std::string& in_body);

// The failure page without a message (Content-Length 201).
const std::string& HttpResponseFailed();
// The OCI script page (Content-Length 522) and the empty answer after it.
const std::string& HttpTokenRetrievalResponse();
const std::string& HttpPostTokenRetrievalResponse();

} // namespace WebPages

// Pieces between the separators, each "name" or "name=value" with the value
// URL-decoded (hidden in log lines); empty pieces and pieces with more than
// one value are dropped; a later name replaces an earlier one.
std::map<std::string, std::string> ParseWebForm(const std::string& in_text, char in_separator,
                                                Support::ILogger* in_logger);

// & < > " and ' as character references.
std::string HtmlEscaped(const std::string& in_text);

} // namespace ThriftExtension
} // namespace Tavro
