#include "driver/DataEngine/TemporaryTable/HDFSFileManager.h"

#include "driver/DataEngine/TemporaryTable/HDFSFile.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"

#include "../../HiveClient/DruneDiscoveryJson.h"

#include "DriverSupport/DSComponentId.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ILogger.h"

#include <curl/curl.h>
#include <cstring>
#include <rapidjson/document.h>

#include <memory>
#include <strings.h>

namespace Tavro {
namespace Drune {

using Support::CriticalSectionLock;

namespace {

const char CLASS_NAME[] = "HDFSFileManager";
const char SERVICE_NAME[] = "WebHDFS";
// The keys that address the name node; a data node's address is the one the
// name node redirects to.
const char NAME_NODE_KEYS[] = "WebHDFSHost and WebHDFSPort";
const char DATA_NODE_KEYS[] = "the data node the name node at WebHDFSHost and WebHDFSPort redirects to";
const char PATH_PREFIX[] = "/webhdfs/v1";

rapidjson::Document Parse(const std::string& in_body)
{
    rapidjson::Document document;
    document.Parse(in_body.c_str(), in_body.size());
    if (document.HasParseError())
    {
        TAVROTHROW(Support::ErrorException(
            Support::DIAG_GENERAL_ERROR, DRUNE_ERROR, Support::tavro_wstring("JSONParseError"),
            std::vector<Support::tavro_wstring>{
                DriverSupport::DSRapidJSONUtils::GetRapidJsonErrorAsWString(document.GetParseError())}));
    }
    return document;
}

// A member of another type than the format gives reads as missing.
[[noreturn]] void ThrowMissing(const char* in_name)
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DriverSupport::DS_ERROR,
                                       Support::tavro_wstring("JSONMemberNotFoundError"),
                                       DriverSupport::WideParameters({in_name})));
}

int64_t NumberOf(const rapidjson::Value& in_object, const char* in_name)
{
    const rapidjson::Value& value = DiscoveryJson::RequireMember(in_object, in_name);
    if (value.IsInt64())
    {
        return value.GetInt64();
    }
    if (value.IsUint64())
    {
        return static_cast<int64_t>(value.GetUint64());
    }
    ThrowMissing(in_name);
}

// Text up to its first NUL character.
std::string TextOf(const rapidjson::Value& in_object, const char* in_name)
{
    const rapidjson::Value& value = DiscoveryJson::RequireMember(in_object, in_name);
    if (!value.IsString())
    {
        ThrowMissing(in_name);
    }
    return value.GetString();
}

void ConvertJsonObjectToFileStatus(const rapidjson::Value& in_object, HDFSFileStatus& out_status)
{
    // Checked in the format's order first, so the first missing member is
    // the one reported.
    for (const char* name : {"accessTime", "blockSize", "group", "length", "modificationTime", "owner", "pathSuffix",
                             "permission", "replication", "type"})
    {
        DiscoveryJson::RequireMember(in_object, name);
    }
    out_status.accessTime = static_cast<uint64_t>(NumberOf(in_object, "accessTime"));
    out_status.blockSize = NumberOf(in_object, "blockSize");
    out_status.group = TextOf(in_object, "group");
    out_status.length = NumberOf(in_object, "length");
    out_status.modificationTime = static_cast<uint64_t>(NumberOf(in_object, "modificationTime"));
    out_status.owner = TextOf(in_object, "owner");
    out_status.pathSuffix = TextOf(in_object, "pathSuffix");
    out_status.permission = TextOf(in_object, "permission");
    out_status.replication = NumberOf(in_object, "replication");
    out_status.type = TextOf(in_object, "type");
}

// Every byte but ASCII letters, digits and "-._~" as "%" and two upper-case
// hexadecimal digits.
std::string PercentEncode(const std::string& in_text)
{
    std::unique_ptr<char, void (*)(void*)> escaped(
        curl_easy_escape(nullptr, in_text.data(), static_cast<int>(in_text.size())), curl_free);
    if (!escaped)
    {
        DiscoveryJson::ThrowDrune("DruneRESTErr", {SERVICE_NAME, curl_easy_strerror(CURLE_OUT_OF_MEMORY)});
    }
    return escaped.get();
}

bool HasPrefixIgnoringCase(const std::string& in_text, const char* in_prefix)
{
    return 0 == strncasecmp(in_text.c_str(), in_prefix, std::strlen(in_prefix));
}

} // namespace

HDFSFileManager::HDFSFileManager(const std::string& in_address, const DruneSettings& in_settings,
                                 Support::ILogger& in_log)
    : m_restAction(in_address, SERVICE_NAME, 0, false, NAME_NODE_KEYS), m_settings(in_settings), m_log(in_log)
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "HDFSFileManager");
}

HDFSFileManager::~HDFSFileManager() = default;

std::string HDFSFileManager::RedirectLocation() const
{
    // A name node must not send the driver's requests, with their rows, to
    // a file or another protocol. An empty Location fails in the transfer.
    const std::string& location = m_restAction.GetLocation();
    if (!location.empty() && !HasPrefixIgnoringCase(location, "http://") &&
        !HasPrefixIgnoringCase(location, "https://"))
    {
        DiscoveryJson::ThrowDrune("DruneRESTErr", {SERVICE_NAME, "redirect to a location that is not http or https"});
    }
    return location;
}

std::string HDFSFileManager::Endpoint(const std::string& in_path, const std::string& in_query) const
{
    std::string endpoint = PATH_PREFIX;
    if (in_path.empty() || '/' != in_path[0])
    {
        endpoint += '/';
    }
    return endpoint + in_path + in_query;
}

std::string HDFSFileManager::UserQuery(const std::string* in_user) const
{
    const std::string& user = (nullptr != in_user && !in_user->empty()) ? *in_user : m_settings.m_hdfsUser;
    return user.empty() ? std::string() : "&user.name=" + user;
}

std::string HDFSFileManager::GetReply(const std::string& in_path, const std::string& in_query)
{
    // The reply is parsed outside the lock.
    std::string body;
    CriticalSectionLock lock(m_lock);
    m_restAction.SetEndpoint(Endpoint(in_path, in_query));
    m_restAction.Get(body);
    return body;
}

void HDFSFileManager::CreateHDFSFile(const std::string& in_path)
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CreateHDFSFile");
    CriticalSectionLock lock(m_lock);
    // The name node answers with the data node that takes the file.
    m_restAction.SetEndpoint(Endpoint(in_path, "?op=CREATE&overwrite=true&permission=777" + UserQuery(nullptr)));
    m_restAction.Put("", "");
    RESTAction dataNode(RedirectLocation(), SERVICE_NAME, 0, false, DATA_NODE_KEYS);
    dataNode.SetEndpoint("");
    dataNode.Put("", "");
}

std::unique_ptr<HDFSFile> HDFSFileManager::OpenHDFSFile(const std::string& in_path)
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "OpenHDFSFile");
    CriticalSectionLock lock(m_lock);
    m_restAction.SetEndpoint(Endpoint(in_path, "?op=APPEND"));
    m_restAction.Post("", "");
    return std::unique_ptr<HDFSFile>(new HDFSFile(RedirectLocation(), in_path));
}

void HDFSFileManager::Delete(const std::string& in_path, const std::string* in_user)
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "Delete");
    CriticalSectionLock lock(m_lock);
    m_restAction.SetEndpoint(Endpoint(in_path, "?OP=DELETE&recursive=true" + UserQuery(in_user)));
    m_restAction.Delete();
}

HDFSFileStatus HDFSFileManager::GetHDFSFileStatus(const std::string& in_path)
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetHDFSFileStatus");
    const rapidjson::Document document = Parse(GetReply(in_path, "?op=GETFILESTATUS"));
    HDFSFileStatus status;
    ConvertJsonObjectToFileStatus(DiscoveryJson::RequireMember(document, "FileStatus"), status);
    return status;
}

void HDFSFileManager::GetStatusOfFilesInDirectory(const std::string& in_path, std::vector<HDFSFileStatus>& out_statuses)
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetStatusOfFilesInDirectory");
    const rapidjson::Document document = Parse(GetReply(in_path, "?op=LISTSTATUS"));
    const rapidjson::Value& entries =
        DiscoveryJson::RequireMember(DiscoveryJson::RequireMember(document, "FileStatuses"), "FileStatus");
    if (!entries.IsArray())
    {
        ThrowMissing("FileStatus");
    }
    out_statuses.resize(entries.Size());
    for (rapidjson::SizeType i = 0; i < entries.Size(); ++i)
    {
        ConvertJsonObjectToFileStatus(entries[i], out_statuses[i]);
    }
}

void HDFSFileManager::UrlEncodeHdfsPath(const std::string& in_path, std::string& out_encoded)
{
    if (in_path.empty())
    {
        return;
    }
    out_encoded.clear();
    size_t cursor = 0;
    while (cursor < in_path.size())
    {
        if (0 != cursor)
        {
            out_encoded += '/';
        }
        size_t end = in_path.find('/', cursor);
        if (std::string::npos == end)
        {
            end = in_path.size();
        }
        if (end > cursor)
        {
            out_encoded += PercentEncode(in_path.substr(cursor, end - cursor));
        }
        cursor = end + 1;
    }
    if ('/' == in_path.back())
    {
        out_encoded += '/';
    }
}

} // namespace Drune
} // namespace Tavro
