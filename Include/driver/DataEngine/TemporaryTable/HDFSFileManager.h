// The WebHDFS client of one connection: creates, deletes, inspects and lists
// the files that emulated temporary tables keep in HDFS, over the REST
// interface of the cluster's name node. Requests run one at a time.
#pragma once

#include "driver/HiveClient/RESTAction.h"

#include "Support/CriticalSection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace Drune {

class DruneSettings;
class HDFSFile;

// One WebHDFS "FileStatus" object; times are milliseconds since 1970 UTC.
struct HDFSFileStatus
{
    uint64_t accessTime = 0;
    int64_t blockSize = 0;
    std::string group;
    int64_t length = 0;
    uint64_t modificationTime = 0;
    std::string owner;
    std::string pathSuffix;
    std::string permission;
    int64_t replication = 0;
    std::string type;
};

class HDFSFileManager
{
public:
    // in_address: a host, a colon and a port; a host without a scheme means
    // plain HTTP.
    HDFSFileManager(const std::string& in_address, const DruneSettings& in_settings, Support::ILogger& in_log);
    virtual ~HDFSFileManager();

    HDFSFileManager(const HDFSFileManager&) = delete;
    HDFSFileManager& operator=(const HDFSFileManager&) = delete;

    // Paths below are URL-encoded already (see UrlEncodeHdfsPath). The name
    // node's redirects are followed only to http and https locations. The
    // operations are virtual so that tests can stand in for the name node.

    // Creates the file, or truncates an existing one to nothing.
    virtual void CreateHDFSFile(const std::string& in_path);
    // The created file, bound to its data node for appending.
    virtual std::unique_ptr<HDFSFile> OpenHDFSFile(const std::string& in_path);
    // Deletes the path recursively, as in_user when given and not empty,
    // else as the "HDFSUser" setting.
    virtual void Delete(const std::string& in_path, const std::string* in_user);
    virtual HDFSFileStatus GetHDFSFileStatus(const std::string& in_path);
    // One record per directory entry, in the order of the reply.
    virtual void GetStatusOfFilesInDirectory(const std::string& in_path, std::vector<HDFSFileStatus>& out_statuses);

    // Percent-encodes each segment between the slashes; empty input leaves
    // out_encoded as it was.
    static void UrlEncodeHdfsPath(const std::string& in_path, std::string& out_encoded);

private:
    std::string Endpoint(const std::string& in_path, const std::string& in_query) const;
    std::string UserQuery(const std::string* in_user) const;
    // The body of a GET's reply.
    std::string GetReply(const std::string& in_path, const std::string& in_query);
    // The data node the last reply redirected to.
    std::string RedirectLocation() const;

    RESTAction m_restAction;
    Support::CriticalSection m_lock;
    const DruneSettings& m_settings;
    Support::ILogger& m_log;
};

} // namespace Drune
} // namespace Tavro
