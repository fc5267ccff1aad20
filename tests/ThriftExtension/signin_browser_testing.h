// The browser of the sign-in tests, in the test's own process: the launcher
// of WebBrowser replaced by one that fetches the address over HTTPS (the
// test CA trusted) and does what a browser does with the answer: a page
// with a form is posted to the form's action; a redirect to the loopback
// listener is followed, and for the OCI listener the page's script is run
// by hand (the fragment requested as "/token?" + fragment). Also: the HTTPS
// pages (a TLS peer on 127.0.0.1 answering one request per Serve).
#pragma once

#include "signin_testing.h"
#include "te_tls_testing.h"

#include "ThriftExtension/WebBrowser.h"

#include <curl/curl.h>

#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

namespace FerrowTest {

struct Fetched
{
    long status = 0;
    std::string location;
    std::string body;
    std::string error;
};

inline size_t AppendBytes(char* in_data, size_t in_size, size_t in_count, void* io_text)
{
    static_cast<std::string*>(io_text)->append(in_data, in_size * in_count);
    return in_size * in_count;
}

// One request, no redirect followed; a POST when a body is given.
inline Fetched Fetch(const std::string& in_url, const std::string& in_caFile, const std::string* in_post = nullptr)
{
    Fetched fetched;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, in_url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, in_caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &fetched.body);
    if (nullptr != in_post)
    {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, in_post->c_str());
    }
    const CURLcode code = curl_easy_perform(curl);
    if (CURLE_OK != code)
    {
        fetched.error = curl_easy_strerror(code);
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &fetched.status);
    char* location = nullptr;
    if (CURLE_OK == curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) && nullptr != location)
    {
        fetched.location = location;
    }
    curl_easy_cleanup(curl);
    return fetched;
}

inline std::string FormEncoded(const std::string& in_text)
{
    CURL* curl = curl_easy_init();
    char* escaped = curl_easy_escape(curl, in_text.c_str(), static_cast<int>(in_text.size()));
    std::string text(escaped);
    curl_free(escaped);
    curl_easy_cleanup(curl);
    return text;
}

// The browser: every address it was given, and what it did.
class TestBrowser
{
public:
    explicit TestBrowser(std::string in_caFile) : m_caFile(std::move(in_caFile))
    {
        m_previous = Tavro::ThriftExtension::WebBrowser::SetLauncher(
            [this](const std::string& in_program, const std::string& in_url) { return Open(in_program, in_url); });
    }
    ~TestBrowser() { Tavro::ThriftExtension::WebBrowser::SetLauncher(m_previous); }

    TestBrowser(const TestBrowser&) = delete;
    TestBrowser& operator=(const TestBrowser&) = delete;

    // Run before the page's script: requests sent to the listener first,
    // each "/token?" + the query (a forgery another local page could make).
    std::vector<std::string> m_forgedTokenQueries;
    // The launcher answers false (the program could not be started).
    bool m_failToStart = false;

    std::vector<std::string> Programs() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_programs;
    }
    std::vector<std::string> Urls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_urls;
    }
    std::vector<std::string> Errors() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_errors;
    }

private:
    bool Open(const std::string& in_program, const std::string& in_url)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_programs.push_back(in_program);
            m_urls.push_back(in_url);
        }
        if (m_failToStart)
        {
            return false;
        }
        const Fetched page = Fetch(in_url, m_caFile);
        if (!page.location.empty())
        {
            FollowToListener(page.location);
        }
        else
        {
            PostForm(page);
        }
        return true;
    }

    void PostForm(const Fetched& in_page)
    {
        std::smatch action;
        if (!std::regex_search(in_page.body, action, std::regex("action=\"([^\"]*)\"")))
        {
            Note("no form in the page: " + in_page.error + in_page.body);
            return;
        }
        std::string form;
        const std::regex field("name=\"([^\"]*)\" value=\"([^\"]*)\"");
        for (auto it = std::sregex_iterator(in_page.body.begin(), in_page.body.end(), field);
             it != std::sregex_iterator(); ++it)
        {
            form += (form.empty() ? "" : "&") + (*it)[1].str() + "=" + FormEncoded((*it)[2].str());
        }
        const Fetched answer = Fetch(action[1].str(), m_caFile, &form);
        if (200 != answer.status)
        {
            Note("the form post was answered " + std::to_string(answer.status) + answer.error);
        }
    }

    // The OCI listener's root, then its script's request.
    void FollowToListener(const std::string& in_location)
    {
        const size_t hash = in_location.find('#');
        const std::string root = in_location.substr(0, hash);
        const std::string fragment = (std::string::npos == hash) ? std::string() : in_location.substr(hash + 1);
        // A forged request gets no answer: sent, not waited for.
        for (const std::string& forged : m_forgedTokenQueries)
        {
            ListenerClient client(PortOf(root));
            client.Send("GET /token?" + forged + " HTTP/1.1\r\nHost: localhost\r\n\r\n");
        }
        const Fetched page = Fetch(root, m_caFile);
        if (std::string::npos == page.body.find("oReq.open(\"GET\", \"/token?\" + hash);"))
        {
            Note("the root page holds no script: " + page.error);
            return;
        }
        Fetch(root + "token?" + fragment, m_caFile);
    }

    static int PortOf(const std::string& in_url)
    {
        std::smatch port;
        return std::regex_search(in_url, port, std::regex(":([0-9]+)/")) ? std::stoi(port[1].str()) : 0;
    }

    void Note(const std::string& in_error)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_errors.push_back(in_error);
    }

    std::string m_caFile;
    Tavro::ThriftExtension::WebBrowser::Launcher m_previous;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_programs;
    std::vector<std::string> m_urls;
    std::vector<std::string> m_errors;
};

// The head of one HTTP request read from the TLS connection, then the
// answer the handler makes of its target.
inline void AnswerOneRequest(SSL* in_ssl, const std::function<std::string(const std::string&)>& in_answer,
                             std::string* out_target = nullptr)
{
    std::string head;
    char c = 0;
    while (head.find("\r\n\r\n") == std::string::npos && SSL_read(in_ssl, &c, 1) == 1)
    {
        head += c;
    }
    const size_t start = head.find(' ') + 1;
    const std::string target = head.substr(start, head.find(' ', start) - start);
    if (nullptr != out_target)
    {
        *out_target = target;
    }
    const std::string answer = in_answer(target);
    SSL_write(in_ssl, answer.data(), static_cast<int>(answer.size()));
}

// The value of the query parameter in the target ("" when absent).
inline std::string QueryValue(const std::string& in_target, const std::string& in_name)
{
    std::smatch match;
    if (std::regex_search(in_target, match, std::regex("[?&]" + in_name + "=([^&]*)")))
    {
        return match[1].str();
    }
    return std::string();
}

inline std::string HttpAnswer(const std::string& in_statusLine, const std::string& in_headers,
                              const std::string& in_body)
{
    return "HTTP/1.1 " + in_statusLine + "\r\n" + in_headers + "Content-Length: " + std::to_string(in_body.size()) +
           "\r\nConnection: close\r\n\r\n" + in_body;
}

} // namespace FerrowTest
