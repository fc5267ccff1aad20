// The members of the argument holders, included only by the translation
// units that instantiate them.
#pragma once

#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnArgumentsT.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

namespace ScalarFnHolderImpl {

// The list, taken out of the caller's holder before anything can fail, after
// the checks that it has one item per argument and that every argument has
// its expected type.
inline Support::AutoPtr<ETValueList> TakeArguments(Support::AutoPtr<ETValueList>& io_arguments,
                                                   const std::vector<Support::SqlTypeMetadata*>& in_metadata,
                                                   size_t in_arity)
{
    Support::AutoPtr<ETValueList> arguments(std::move(io_arguments));
    TAVRO_ASSERT(!arguments.IsNull() && (in_arity == arguments->GetChildCount()));
    // The metadata may be longer than the argument list, but not shorter, because the constructor
    // reads one entry for each argument.
    TAVRO_ASSERT(in_arity <= in_metadata.size());
    return arguments;
}

} // namespace ScalarFnHolderImpl

// Only adds the index sequence that pairs each type with its position. The list is handed on by
// reference, and TakeArguments moves it out.
template <class... Ts>
ETScalarFnArgumentsT<Ts...>::ETScalarFnArgumentsT(std::vector<Support::SqlTypeMetadata*>& in_metadata,
                                                  Support::AutoPtr<ETValueList> in_arguments)
    : ETScalarFnArgumentsT(in_metadata, in_arguments, std::index_sequence_for<Ts...>())
{
}

// The value pointers are taken from the buffers of m_argumentData, so the requests have to be
// built first and must keep their buffers for as long as this object is used. For the types double
// and int, position 0 yields a double pointer into the first buffer and position 1 an int pointer
// into the second. The casts are unchecked, so each metadata entry must describe the type at its
// position. The nodes stay null until Open.
template <class... Ts>
template <size_t... Is>
ETScalarFnArgumentsT<Ts...>::ETScalarFnArgumentsT(std::vector<Support::SqlTypeMetadata*>& in_metadata,
                                                  Support::AutoPtr<ETValueList>& io_arguments,
                                                  std::index_sequence<Is...>)
    : m_arguments(ScalarFnHolderImpl::TakeArguments(io_arguments, in_metadata, ARITY)),
      m_argumentNodes(),
      m_argumentData{{ETDataRequest(in_metadata[Is], true)...}},
      m_argumentValues(static_cast<Ts*>(m_argumentData[Is].GetSqlData()->GetBuffer())...)
{
    // Every fetch delivers the whole value.
    for (ETDataRequest& request : m_argumentData)
    {
        request.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    }
}

template <class... Ts>
ETScalarFnArgumentsT<Ts...>::~ETScalarFnArgumentsT() = default;

template <class... Ts>
size_t ETScalarFnArgumentsT<Ts...>::GetChildCount() const
{
    TAVRO_ASSERT(ARITY == m_arguments->GetChildCount());
    return ARITY;
}

template <class... Ts>
ETNode* ETScalarFnArgumentsT<Ts...>::GetChild(size_t in_index)
{
    TAVRO_ASSERT(in_index < ARITY);
    return m_arguments->GetChild(in_index);
}

template <class... Ts>
void ETScalarFnArgumentsT<Ts...>::Close()
{
    // The cached nodes are dropped before the list closes, so none is left over from the closed
    // state; Open fills them again.
    m_argumentNodes.fill(nullptr);
    m_arguments->Close();
}

template <class... Ts>
bool ETScalarFnArgumentsT<Ts...>::IsOpen()
{
    // The holder counts as open only when each of its arguments is, so the first closed one
    // decides the answer.
    for (size_t index = 0; index < ARITY; ++index)
    {
        if (!m_arguments->IsOpen(static_cast<int16_t>(index)))
        {
            return false;
        }
    }
    return true;
}

template <class... Ts>
void ETScalarFnArgumentsT<Ts...>::Reset()
{
    // The cached nodes are left in place, as the list is reset without being closed.
    m_arguments->Reset();
}

template <class... Ts>
void ETScalarFnArgumentsT<Ts...>::Open()
{
    m_arguments->Open();
    // The nodes are looked up only once the list has opened; code that uses them must therefore
    // run between Open and Close.
    for (size_t index = 0; index < ARITY; ++index)
    {
        m_argumentNodes[index] = m_arguments->GetNode(index);
    }
}

// Variadic because a type list such as double, int contains commas, which the preprocessor would
// otherwise take as separate arguments.
#define ET_INSTANTIATE_ARGUMENTS(...) template class ETScalarFnArgumentsT<__VA_ARGS__>;

} // namespace SQLEngine
} // namespace Tavro
