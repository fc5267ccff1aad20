// A manager of server-side session properties: the client factory hands the
// connection's managers to every client it makes, which lets each one add
// its properties to the session it opens.
#pragma once

#include "Support/SharedObject.h"

namespace Tavro {
namespace Support {
class ILogger;
class IMessageSource;
} // namespace Support

namespace Drune {

class DruneSettings;

class DruneSSPropertyManager
{
public:
    DruneSSPropertyManager(Support::ILogger& in_log, DruneSettings& in_settings,
                           Support::SharedPtr<Support::IMessageSource> in_messageSource);
    virtual ~DruneSSPropertyManager();

    DruneSSPropertyManager(const DruneSSPropertyManager&) = delete;
    DruneSSPropertyManager& operator=(const DruneSSPropertyManager&) = delete;

    // A new session was opened and initialised; the property's state is
    // that of the connection string again.
    virtual void NotifyOpenSession();

protected:
    Support::ILogger& m_log;
    DruneSettings& m_settings;
    Support::SharedPtr<Support::IMessageSource> m_messageSource;
};

// Keeps the session's quoted-identifier setting in line with the connection's.
class DruneQuotedIDManager : public DruneSSPropertyManager
{
public:
    using DruneSSPropertyManager::DruneSSPropertyManager;
};

// Keeps the session's unique-column-name setting in line with the connection's.
class DruneUniqueColumnNameManager : public DruneSSPropertyManager
{
public:
    using DruneSSPropertyManager::DruneSSPropertyManager;
};

} // namespace Drune
} // namespace Tavro
