#pragma once

#include "DSI/DSIMessageCache.h"
#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {
class IFile;
} // namespace Support

namespace DSI {

class ParserContext;

// Reads the XML error-message file of one base name and locale. The file is
// looked for in the message directory (the setting "ERRORMESSAGESPATH",
// relative to the driver's directory unless absolute; the driver's directory
// when unset) as <locale>/<name>.xml, then as <name>_<locale>.xml, once in the
// reader's life. It is parsed only as far as the message asked for; the parser
// pauses right after it and resumes there at the next request, and every
// message passed on the way goes into the cache, so the file is read at most
// once. Used only under the message manager's lock.
class DSIXmlMessageReader
{
public:
    DSIXmlMessageReader(const Support::tavro_wstring& in_fileName, const std::string& in_locale);
    ~DSIXmlMessageReader();

    DSIXmlMessageReader(const DSIXmlMessageReader&) = delete;
    DSIXmlMessageReader& operator=(const DSIXmlMessageReader&) = delete;

    // False when no candidate file could be opened; otherwise true, with
    // out_found telling whether the message was met (and stored) in this call.
    // Parse failures raise; what was stored before them stays in the cache.
    bool GetErrorMessage(const Support::tavro_wstring& in_key, int32_t in_componentId,
                         const Support::tavro_wstring* in_vendorPrefix, DSILocaleMessageMap& io_messages,
                         bool& out_found);

    // The two candidate paths in the order they are tried; quoted for users
    // when asked (in double quotes, inner double quotes doubled).
    std::vector<Support::tavro_wstring> GetCandidatePaths(bool in_quote) const;

    // The quoted path of the file that opened, or the null string when none
    // did. Opens the file first when that has not been tried yet.
    Support::tavro_wstring GetActualPath();

    // "\"" + path + "\"", with every double quote inside doubled.
    static Support::tavro_wstring QuotePath(const Support::tavro_wstring& in_path);

private:
    // The first candidate that opens, or null; tried once per reader.
    Support::AutoPtr<Support::IFile> OpenFile();
    bool CreateParserContext();

    Support::tavro_wstring m_fileName;
    std::string m_locale;
    Support::AutoPtr<ParserContext> m_parserContext;
    Support::tavro_wstring m_actualPath;
    bool m_openAttempted;
};

} // namespace DSI
} // namespace Tavro
