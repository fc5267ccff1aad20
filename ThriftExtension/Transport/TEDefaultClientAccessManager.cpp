/*
 * Decides whether a server's certificate belongs to the host the client asked for, by comparing
 * the names and addresses it carries. The caller offers the peer address first and then one
 * certificate name at a time, going on as long as the answer is SKIP. No method here answers DENY:
 * a mismatch is SKIP, and the caller has to refuse a peer that got no ALLOW.
 */
#include "ThriftExtension/TEDefaultClientAccessManager.h"

#include "ThriftExtension/TESettings.h"

#include <netinet/in.h>

#include <cstring>
#include <vector>

namespace apache {
namespace thrift {
namespace transport {

namespace {

// Empty labels are kept, so "a..b" gives "a", "" and "b", and an empty text gives one empty label.
// MatchesHostName relies on this to refuse such names.
std::vector<std::string> Labels(const std::string& in_name)
{
    std::vector<std::string> labels;
    size_t start = 0;
    for (;;)
    {
        const size_t dot = in_name.find('.', start);
        labels.push_back(in_name.substr(start, (std::string::npos == dot) ? std::string::npos : dot - start));
        if (std::string::npos == dot)
        {
            return labels;
        }
        start = dot + 1;
    }
}

// Folds ASCII letters alone, whatever the locale; other bytes must be equal as they are.
bool EqualNoCase(const std::string& in_left, const std::string& in_right)
{
    if (in_left.size() != in_right.size())
    {
        return false;
    }
    for (size_t i = 0; i < in_left.size(); ++i)
    {
        const unsigned char l = static_cast<unsigned char>(in_left[i]);
        const unsigned char r = static_cast<unsigned char>(in_right[i]);
        if (((l >= 'A' && l <= 'Z') ? l + 32 : l) != ((r >= 'A' && r <= 'Z') ? r + 32 : r))
        {
            return false;
        }
    }
    return true;
}

// Needs a star in in_pattern, which MatchesHostName checks first. The star may stand for no
// characters: "w*1" splits into "w" and "1" and takes "web1" as well as "w1".
bool MatchesWildcardLabel(const std::string& in_hostLabel, const std::string& in_pattern)
{
    const size_t star = in_pattern.find('*');
    const std::string prefix = in_pattern.substr(0, star);
    const std::string suffix = in_pattern.substr(star + 1);
    // The length test keeps prefix and suffix from overlapping, as "a*a" would on "a", and keeps
    // the subtraction below from wrapping.
    if ((std::string::npos != suffix.find('*')) || (in_hostLabel.size() < prefix.size() + suffix.size()) ||
        EqualNoCase(prefix.substr(0, 4), "xn--"))
    {
        return false;
    }
    return EqualNoCase(in_hostLabel.substr(0, prefix.size()), prefix) &&
           EqualNoCase(in_hostLabel.substr(in_hostLabel.size() - suffix.size()), suffix);
}

} // namespace

bool TEDefaultClientAccessManager::MatchesHostName(const std::string& in_host, const std::string& in_name)
{
    // One trailing dot (an absolute name) is the same name.
    const auto absolute = [](const std::string& in_text) {
        return (!in_text.empty() && '.' == in_text.back()) ? in_text.substr(0, in_text.size() - 1) : in_text;
    };
    const std::vector<std::string> hostLabels = Labels(absolute(in_host));
    const std::vector<std::string> nameLabels = Labels(absolute(in_name));
    if (hostLabels.size() != nameLabels.size())
    {
        return false;
    }
    for (size_t i = 0; i < nameLabels.size(); ++i)
    {
        if (hostLabels[i].empty() || nameLabels[i].empty())
        {
            return false;
        }
        const bool wildcard = std::string::npos != nameLabels[i].find('*');
        // A star counts only in the first label of a name of three or more: "*.b.c" takes "a.b.c",
        // while "*.c" is refused. As the label counts must agree, it does not take "x.a.b.c"
        // either.
        if (wildcard && ((0 != i) || (nameLabels.size() < 3)))
        {
            return false;
        }
        if (wildcard ? !MatchesWildcardLabel(hostLabels[i], nameLabels[i]) : !EqualNoCase(hostLabels[i], nameLabels[i]))
        {
            return false;
        }
    }
    return true;
}

AccessManager::Decision TEDefaultClientAccessManager::verify(const sockaddr_storage&) noexcept
{
    return SKIP;
}

AccessManager::Decision TEDefaultClientAccessManager::verify(const std::string& in_host, const char* in_name,
                                                             int in_length) noexcept
{
    if (m_settings.m_allowHostNameCNMismatch)
    {
        return ALLOW;
    }
    if (in_host.empty() || (nullptr == in_name) || (in_length <= 0))
    {
        return SKIP;
    }
    const std::string name(in_name, static_cast<size_t>(in_length));
    // A name with an embedded zero byte is a forgery, never a match.
    if (std::string::npos != name.find('\0'))
    {
        return SKIP;
    }
    // The method is noexcept, so an allocation that fails during the match must end here; it
    // counts as no match.
    try
    {
        return MatchesHostName(in_host, name) ? ALLOW : SKIP;
    }
    catch (...)
    {
        return SKIP;
    }
}

// Certificate bytes and socket address are both in network order, so they compare directly. The
// length must fit the family: 16 bytes against an IPv4 peer, or any bytes against AF_UNSPEC, give
// SKIP.
AccessManager::Decision TEDefaultClientAccessManager::verify(const sockaddr_storage& in_address,
                                                             const char* in_bytes, int in_length) noexcept
{
    if (nullptr == in_bytes)
    {
        return SKIP;
    }
    if ((AF_INET == in_address.ss_family) && (4 == in_length))
    {
        const sockaddr_in* address = reinterpret_cast<const sockaddr_in*>(&in_address);
        return (0 == std::memcmp(&address->sin_addr, in_bytes, 4)) ? ALLOW : SKIP;
    }
    if ((AF_INET6 == in_address.ss_family) && (16 == in_length))
    {
        const sockaddr_in6* address = reinterpret_cast<const sockaddr_in6*>(&in_address);
        return (0 == std::memcmp(&address->sin6_addr, in_bytes, 16)) ? ALLOW : SKIP;
    }
    return SKIP;
}

} // namespace transport
} // namespace thrift
} // namespace apache
