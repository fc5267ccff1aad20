// The enumerations of the connection vocabulary: authentication mechanism
// (the "AuthMech" key), server type ("SparkServerType") and service
// discovery mode ("ServiceDiscoveryMode").
#pragma once

#include <cstdint>

namespace Tavro {
namespace Drune {

enum DruneAuthMechanism : int32_t
{
    DRUNE_AM_NO_AUTHENTICATION = 0,
    DRUNE_AM_KERBEROS = 1,
    DRUNE_AM_USER_NAME = 2,
    DRUNE_AM_USER_NAME_AND_PASSWORD = 3,
    DRUNE_AM_USER_NAME_AND_PASSWORD_SSL = 4,
    DRUNE_AM_HDINSIGHT_EMULATOR = 5,
    DRUNE_AM_HDINSIGHT_SERVICE = 6,
    DRUNE_AM_HTTP = 7,
    DRUNE_AM_HTTPS = 8,
    DRUNE_AM_KERBEROS_OVER_HTTP = 9,
    DRUNE_AM_KERBEROS_OVER_HTTPS = 10,
    DRUNE_AM_OAUTH = 11,
    DRUNE_AM_SAML = 12,
    DRUNE_AM_MAPR_SASL = 13
};
constexpr int32_t DRUNE_AUTH_MECH_COUNT = 14;

enum DruneServerType : int32_t
{
    DRUNE_SHARK_SERVER = 1,
    DRUNE_SHARK_SERVER2 = 2,
    DRUNE_SPARK_THRIFT_SERVER = 3,
    DRUNE_DFI_SERVER = 4
};

enum DruneServiceDiscoveryMode : int32_t
{
    DRUNE_NO_SERVICE_DISCOVERY = 0,
    DRUNE_ZOOKEEPER_SERVICE_DISCOVERY = 1,
    DRUNE_QLSD_SERVICE_DISCOVERY = 2,
    // Names every value outside 0-2.
    DRUNE_UNKNOWN_SERVICE_DISCOVERY = 3
};

} // namespace Drune
} // namespace Tavro
