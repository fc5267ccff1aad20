// How the entry layer finds the object behind an application's handle. One
// specialisation per object kind provides:
//   static TObject* Map(void* in_handle);  null for a handle of no object
//   static TObject* Enter(void* in_handle, CallCount*& out_count);  as Map,
//                                          counting a call in on the handle
//   static const char* const INVALID_HANDLE_TEXT;  its log line, for
//                                          example "Invalid statement handle."
// and the object provides DiagManager& GetDiagManager().
//
// Map looks through the handle maps of the driver that exists; without one
// every handle maps to nothing (a lookup never starts a driver). Enter looks
// through the library's maps, which outlive every driver, and its count
// keeps the object found (and the driver) alive until the call leaves; it is
// inline (but for descriptors): every call of an export makes one.
#pragma once

#include "ODBC/Driver.h"
#include "ODBC/HandleMap.h"
#include "ODBC/HandleMaps.h"

namespace Tavro {
namespace ODBC {

class Connection;
class Descriptor;
class Environment;
class Statement;

template <class TObject>
struct ObjectHandles;

template <>
struct ObjectHandles<Environment>
{
    static Environment* Map(void* in_handle);
    static Environment* Enter(void* in_handle, CallCount*& out_count);
    static constexpr const char* INVALID_HANDLE_TEXT = "Invalid environment handle.";
};

template <>
struct ObjectHandles<Connection>
{
    static Connection* Map(void* in_handle);
    static Connection* Enter(void* in_handle, CallCount*& out_count);
    static constexpr const char* INVALID_HANDLE_TEXT = "Invalid connection handle.";
};

template <>
struct ObjectHandles<Statement>
{
    static Statement* Map(void* in_handle);
    static Statement* Enter(void* in_handle, CallCount*& out_count);
    static constexpr const char* INVALID_HANDLE_TEXT = "Invalid statement handle.";
};

/// Implementation descriptors first, then application descriptors.
template <>
struct ObjectHandles<Descriptor>
{
    static Descriptor* Map(void* in_handle);
    static Descriptor* Enter(void* in_handle, CallCount*& out_count);
    static constexpr const char* INVALID_HANDLE_TEXT = "Invalid descriptor handle.";
};

inline Environment* ObjectHandles<Environment>::Enter(void* in_handle, CallCount*& out_count)
{
    return HandleMapSet::Get().m_environmentMap.EnterCall(in_handle, out_count);
}

inline Connection* ObjectHandles<Connection>::Enter(void* in_handle, CallCount*& out_count)
{
    return HandleMapSet::Get().m_connectionMap.EnterCall(in_handle, out_count);
}

inline Statement* ObjectHandles<Statement>::Enter(void* in_handle, CallCount*& out_count)
{
    return HandleMapSet::Get().m_statementMap.EnterCall(in_handle, out_count);
}

/// An exported call on the object behind a handle, counted in on the
/// handle's record from construction to destruction: while it lasts the
/// object is not destroyed by another thread (its release is refused or
/// waits). Get() is null for a handle of no object, or of one being
/// destroyed.
template <class TObject>
class HandleCall
{
public:
    explicit HandleCall(void* in_handle) : m_count(nullptr), m_object(ObjectHandles<TObject>::Enter(in_handle, m_count))
    {
    }

    ~HandleCall()
    {
        if (nullptr != m_count)
        {
            m_count->Leave();
        }
    }

    HandleCall(const HandleCall&) = delete;
    HandleCall& operator=(const HandleCall&) = delete;

    TObject* Get() const { return m_object; }

private:
    CallCount* m_count;
    TObject* m_object;
};

} // namespace ODBC
} // namespace Tavro
