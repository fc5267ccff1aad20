/*
 * Holds the texts sent to the browser and joins header and body through Response. Both headers
 * stop right after "Content-Length: ", so they are usable only with a length and END_OF_HEADER
 * behind them. The ready-made answers are built on their first call and handed out by reference
 * from then on.
 */
#include "WebPages.h"

namespace Tavro {
namespace ThriftExtension {
namespace WebPages {

const std::string RESPONSE_HEADER =
    "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: ";
const std::string END_OF_HEADER = "\r\n\r\n";
// Breaks off at the delay argument of setTimeout: the milliseconds until the window closes belong
// between this and part 2.
const std::string SUCCESS_CONTENT_PART1 =
    "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"/><title>SAML Response Received</title></head>"
    "<body onload=\"waitAndClose()\">Successfully authenticated. You may close this window.</body>"
    "<script>  function waitAndClose() {    setTimeout(function() {      window.close()    }, ";
const std::string SUCCESS_CONTENT_PART2 = ");  }</script></html>";
const std::string FAILURE_CONTENT_PART_1 =
    "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"/><title>SAML Response Received</title></head>"
    "<body>Authentication failed.";
const std::string FAILURE_CONTENT_PART_2 = " You may close this window.</body></html>";
const std::string FAILURE_GENERAL_MESSAGE = " Please check server logs for details.";

const std::string OCI_RESPONSE_HEADER = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: ";
// A browser keeps the part of an address after '#' to itself, so the script sends it back as the
// query of a second request.
const std::string OCI_TOKEN_RETRIEVAL_CONTENT =
    "<script type='text/javascript'>\r\n"
    "    hash = window.location.hash\r\n"
    "    // remove leading '#' so that python can detect it\r\n"
    "    if (hash[0] === '#') {\r\n"
    "        hash = hash.substr(1)\r\n"
    "    }\r\n"
    "    console.log(hash)\r\n"
    "    function reqListener() {\r\n"
    "        console.log(this.responseText);\r\n"
    "        document.write('Authorization completed! Please close this window.')\r\n"
    "    }\r\n"
    "    var oReq = new XMLHttpRequest();\r\n"
    "    oReq.addEventListener(\"load\", reqListener);\r\n"
    "    oReq.open(\"GET\", \"/token?\" + hash);\r\n"
    "    oReq.send();\r\n"
    "</script>";

std::string Response(const std::string& in_header, const std::string& in_body)
{
    // size() counts bytes, not characters, as Content-Length demands: the body "abc" gives "3", a
    // blank line, then "abc".
    return in_header + std::to_string(in_body.size()) + END_OF_HEADER + in_body;
}

const std::string& HttpResponseFailed()
{
    static const std::string response =
        Response(RESPONSE_HEADER, FAILURE_CONTENT_PART_1 + FAILURE_GENERAL_MESSAGE + FAILURE_CONTENT_PART_2);
    return response;
}

const std::string& HttpTokenRetrievalResponse()
{
    static const std::string response = Response(OCI_RESPONSE_HEADER, OCI_TOKEN_RETRIEVAL_CONTENT);
    return response;
}

const std::string& HttpPostTokenRetrievalResponse()
{
    // "Content-Length: 0" lets the browser finish the request without waiting for the connection
    // to close.
    static const std::string response = Response(OCI_RESPONSE_HEADER, std::string());
    return response;
}

} // namespace WebPages
} // namespace ThriftExtension
} // namespace Tavro
