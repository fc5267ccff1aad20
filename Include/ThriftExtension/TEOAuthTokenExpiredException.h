// The server said the OAuth access token expired. The HTTP transport raises
// it; the connection's retry wrapper repeats the call once when the
// transport has already obtained a new token, and reports it otherwise.
#pragma once

#include "ThriftExtension/TEComponentId.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/SQLState.h"

#include <string>

namespace Tavro {
namespace ThriftExtension {

class TEOAuthTokenExpiredException : public Support::ErrorException
{
public:
    // in_state: the connection-failure state of the OAuth settings (08006).
    TEOAuthTokenExpiredException(const Support::SQLState& in_state, const std::string& in_serverText)
        : Support::ErrorException(in_state, TE_ERROR, Support::tavro_wstring("TEAuthTokenExpired"),
                                  std::vector<Support::tavro_wstring>{Support::tavro_wstring(in_serverText)}),
          m_isNewTokenObtained(false)
    {
    }

    bool IsNewTokenObtained() const { return m_isNewTokenObtained; }
    void SetNewTokenObtained(bool in_obtained) { m_isNewTokenObtained = in_obtained; }

private:
    bool m_isNewTokenObtained;
};

} // namespace ThriftExtension
} // namespace Tavro
