// The HiveServer2 client a test of query-cancellation timing selects with
// "EnableQueryCancellationTest": the ordinary client, whose calls it passes
// on unchanged; the timing checks wrap these calls.
#pragma once

#include "driver/HiveClient/DruneTCLIServiceClient.h"

namespace Tavro {
namespace Drune {

class DruneTCLICancelTestServiceClient : public DruneTCLIServiceClient
{
public:
    using DruneTCLIServiceClient::DruneTCLIServiceClient;
};

} // namespace Drune
} // namespace Tavro
