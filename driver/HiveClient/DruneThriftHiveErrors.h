// The errors of the HiveServer1 client's operations, shared by its source
// files: a server refusal or another Thrift failure is
// "DruneThriftHiveClientError" with the server's message or the failure's
// text, an error of the driver passes as it is, and anything else takes the
// operation's own key.
#pragma once

#include "driver/Core/DruneConstants.h"

#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <thrift-generated/ThriftHive.h>

#include <string>
#include <vector>

namespace Tavro {
namespace Drune {
namespace ThriftHiveErrors {

[[noreturn]] inline void ThrowClientError(const std::string& in_text)
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                       Support::tavro_wstring("DruneThriftHiveClientError"),
                                       std::vector<Support::tavro_wstring>{Support::tavro_wstring(in_text)}));
}

// Call inside a catch. in_unknownKey is an HY000 error of the product's
// message file with in_unknownParameters.
[[noreturn]] inline void RethrowAsClientError(const char* in_unknownKey,
                                             const std::vector<std::string>& in_unknownParameters = {})
{
    try
    {
        throw;
    }
    catch (const Support::ErrorException&)
    {
        throw;
    }
    catch (const Apache::Hadoop::Hive::HiveServerException& e)
    {
        ThrowClientError(e.message);
    }
    catch (const Apache::Hadoop::Hive::UnknownTableException& e)
    {
        ThrowClientError(e.message);
    }
    catch (const apache::thrift::TException& e)
    {
        ThrowClientError(e.what());
    }
    catch (...)
    {
        std::vector<Support::tavro_wstring> parameters;
        for (const std::string& parameter : in_unknownParameters)
        {
            parameters.push_back(Support::tavro_wstring(parameter));
        }
        TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                           Support::tavro_wstring(in_unknownKey), parameters));
    }
}

} // namespace ThriftHiveErrors
} // namespace Drune
} // namespace Tavro
