// The five maps from ODBC handles to the objects behind them. All draw from
// one generator, so no two live objects share a handle and a handle of one
// kind maps to nothing in the others.
//
// The generator and the maps live as long as the library, outliving every
// driver: a lookup needs no driver and can never meet a destroyed map. So the
// count a call takes on its handle's record is all the protection the call
// needs: the object it found lives while the count is held, and with it the
// objects that own it up to the driver (a release waits for or refuses the
// counted calls, and no environment with a connection is released).
#pragma once

#include "ODBC/HandleMap.h"

#include <new>

namespace Tavro {
namespace ODBC {

class AppDescriptor;
class Connection;
class Descriptor;
class Environment;
class Statement;

class EnvironmentHandleMap : public HandleMap<Environment>
{
public:
    explicit EnvironmentHandleMap(Support::HandleGenerator<void*>& in_generator) : HandleMap(in_generator) {}

    /// Draws a handle for the environment and returns it.
    void* AddEnvironment(Environment* in_environment)
    {
        TAVRO_ASSERT(in_environment);
        return AddInOneStep(*in_environment);
    }

    Environment* MapEnvironmentHandle(void* in_handle) const { return Map(in_handle); }
    void RemoveEnvironment(void* in_handle) { Remove(in_handle); }
};

class ConnectionHandleMap : public HandleMap<Connection>
{
public:
    explicit ConnectionHandleMap(Support::HandleGenerator<void*>& in_generator) : HandleMap(in_generator) {}

    /// Draws a handle for the connection and returns it.
    void* AddConnection(Connection* in_connection)
    {
        TAVRO_ASSERT(in_connection);
        return AddInOneStep(*in_connection);
    }

    Connection* MapConnectionHandle(void* in_handle) const { return Map(in_handle); }
    void RemoveConnection(void* in_handle) { Remove(in_handle); }
};

/// A statement's handle is drawn first and the statement added under it once
/// built; in between, the handle maps to nothing.
class StatementHandleMap : public HandleMap<Statement>
{
public:
    explicit StatementHandleMap(Support::HandleGenerator<void*>& in_generator) : HandleMap(in_generator) {}

    void* GenerateStatementHandle() { return GenerateHandle(); }

    void AddStatement(void* in_handle, Statement* in_statement)
    {
        TAVRO_ASSERT(in_statement);
        AssociateHandle(in_handle, *in_statement);
    }

    Statement* MapStatementHandle(void* in_handle) const { return Map(in_handle); }
    void RemoveStatement(void* in_handle) { Remove(in_handle); }
};

/// Application descriptors: the two every statement makes for itself and
/// those the application allocates.
class AppDescriptorHandleMap : public HandleMap<AppDescriptor>
{
public:
    explicit AppDescriptorHandleMap(Support::HandleGenerator<void*>& in_generator) : HandleMap(in_generator) {}

    /// Also draws the handles of implementation descriptors.
    void* GenerateDescriptorHandle() { return GenerateHandle(); }

    void AddDescriptor(void* in_handle, AppDescriptor* in_descriptor)
    {
        TAVRO_ASSERT(in_descriptor);
        AssociateHandle(in_handle, *in_descriptor);
    }

    AppDescriptor* MapDescriptorHandle(void* in_handle) const { return Map(in_handle); }
    void RemoveDescriptor(void* in_handle) { Remove(in_handle); }
};

/// The two implementation descriptors of every statement; their handles are
/// drawn through the application-descriptor map.
class ImplDescriptorHandleMap : public HandleMap<Descriptor>
{
public:
    explicit ImplDescriptorHandleMap(Support::HandleGenerator<void*>& in_generator) : HandleMap(in_generator) {}

    void AddDescriptor(void* in_handle, Descriptor* in_descriptor)
    {
        TAVRO_ASSERT(in_descriptor);
        AssociateHandle(in_handle, *in_descriptor);
    }

    Descriptor* MapDescriptorHandle(void* in_handle) const { return Map(in_handle); }
    void RemoveDescriptor(void* in_handle) { Remove(in_handle); }
};

/// The generator and the five maps, made when the library is loaded and
/// never destroyed (threads may still call in while the process exits).
class HandleMapSet
{
public:
    /// Inline and lock-free, for every call's lookup. Before the library's
    /// static initialisation made the set its storage is zero, which reads
    /// as maps with no slots: every handle maps to nothing.
    static HandleMapSet& Get() noexcept;

    /// The set, made on the first use when a static initialiser elsewhere
    /// asks before the set's own.
    static HandleMapSet& Make();

    HandleMapSet(const HandleMapSet&) = delete;
    HandleMapSet& operator=(const HandleMapSet&) = delete;

    /// Empties every map's slots that still hold an object.
    void ForgetEveryObject();

    Support::HandleGenerator<void*> m_generator;
    StatementHandleMap m_statementMap{m_generator};
    ConnectionHandleMap m_connectionMap{m_generator};
    EnvironmentHandleMap m_environmentMap{m_generator};
    ImplDescriptorHandleMap m_implDescriptorMap{m_generator};
    AppDescriptorHandleMap m_appDescriptorMap{m_generator};

private:
    HandleMapSet() = default;
    ~HandleMapSet() = default;
};

namespace Impl {

struct HandleMapStorage
{
    alignas(HandleMapSet) unsigned char m_bytes[sizeof(HandleMapSet)];
};

extern HandleMapStorage s_handleMapStorage;

} // namespace Impl

inline HandleMapSet& HandleMapSet::Get() noexcept
{
    return *std::launder(reinterpret_cast<HandleMapSet*>(Impl::s_handleMapStorage.m_bytes));
}

} // namespace ODBC
} // namespace Tavro
