// Credentials of a benchmark connection that never signs in.
#pragma once

#include "Support/Security/KerberosInterfaces.h"

#include <stdexcept>

namespace FerrowBench {

// Satisfies an interface that demands credentials without any authentication: both requests for a
// security context throw std::logic_error, so an unexpected sign-in shows at once, while the name
// is empty.
class NoCredentials : public Tavro::Support::ICredentials
{
public:
    Tavro::Support::AutoPtr<Tavro::Support::ISecurityContext> GetSecurityContext(
        const Tavro::Support::tavro_wstring&) override
    {
        throw std::logic_error("unused");
    }
    Tavro::Support::AutoPtr<Tavro::Support::ISecurityContext> GetSecurityContext(
        const Tavro::Support::tavro_wstring&, const Tavro::Support::tavro_wstring&) override
    {
        throw std::logic_error("unused");
    }
    Tavro::Support::tavro_wstring GetName() override { return Tavro::Support::tavro_wstring(); }
    // Runs the action directly under the current identity; its exceptions reach the caller.
    void ExecuteAs(PrivilegedAction& in_action) override { in_action.DoAction(); }
};

} // namespace FerrowBench
