#include "Support/KeyName.h"

#include <deque>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Tavro {
namespace Support {

namespace {

struct KeptName
{
    EncodingType m_encoding;
    tavro_wstring m_name;
};

// The names by their bytes; read by every connecting thread, written once
// for each name.
class KeyNames
{
public:
    tavro_wstring Get(const char* in_name)
    {
        const std::string_view bytes(in_name);
        const EncodingType encoding = tavro_wstring::s_appCharEncoding.load();
        {
            const std::shared_lock<std::shared_mutex> lock(m_mutex);
            const auto found = m_names.find(bytes);
            if (m_names.end() != found)
            {
                // A name kept under another encoding is made again, not
                // replaced: the encoding is set once per driver start.
                return (encoding == found->second.m_encoding) ? found->second.m_name : tavro_wstring(in_name);
            }
        }
        const tavro_wstring name(in_name);
        const std::unique_lock<std::shared_mutex> lock(m_mutex);
        if (m_names.end() == m_names.find(bytes))
        {
            m_bytes.emplace_back(bytes);
            m_names.emplace(std::string_view(m_bytes.back()), KeptName{encoding, name});
        }
        return name;
    }

private:
    std::shared_mutex m_mutex;
    // The keys' bytes; a deque never moves what it holds.
    std::deque<std::string> m_bytes;
    std::unordered_map<std::string_view, KeptName> m_names;
};

KeyNames& Names()
{
    static KeyNames s_names;
    return s_names;
}

} // namespace

tavro_wstring KeyName(const char* in_name)
{
    return Names().Get(in_name);
}

} // namespace Support
} // namespace Tavro
