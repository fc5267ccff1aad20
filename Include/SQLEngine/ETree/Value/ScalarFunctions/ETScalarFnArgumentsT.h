#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Value/ETScalarFn.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <array>
#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// The argument holder of a scalar function of any arity: it owns the list of
// argument nodes and keeps one request per argument, made once from the type
// that argument is expected to have (its own metadata copy, its own holder,
// the whole value on every fetch), with a typed view of each holder's buffer.
// Fixed-size holders keep their value in place, so a view stays valid for
// the node's life; character and binary arguments are read from the holder.
// The function classes derive through the named arities (ETUnaryFnT ...) and
// compute in RetrieveData.
template <class... Ts>
class ETScalarFnArgumentsT : public ETScalarFn
{
public:
    static constexpr size_t ARITY = sizeof...(Ts);

    ~ETScalarFnArgumentsT() override;

    size_t GetChildCount() const override;
    ETNode* GetChild(size_t in_index) override;
    // Clears the node pointers, then closes the arguments.
    void Close() override;
    // Whether every argument is open, asked in order.
    bool IsOpen() override;
    void Reset() override;
    // Opens the arguments, then takes their node pointers.
    void Open() override;

protected:
    // Reads the first ARITY entries of the expected metadata. The list leaves
    // the caller's holder at once and must have ARITY items.
    ETScalarFnArgumentsT(std::vector<Support::SqlTypeMetadata*>& in_metadata,
                         Support::AutoPtr<ETValueList> in_arguments);

    // Clears each argument's NULL flag and fetches every argument in order,
    // then answers whether none of them is NULL. Inline: it is the row path
    // of every function.
    bool FetchArguments()
    {
        for (size_t index = 0; index < ARITY; ++index)
        {
            m_argumentData[index].GetSqlData()->SetNull(false);
            m_argumentNodes[index]->RetrieveData(m_argumentData[index]);
        }
        bool hasNull = false;
        for (const ETDataRequest& request : m_argumentData)
        {
            hasNull = hasNull || request.GetSqlData()->IsNull();
        }
        return !hasNull;
    }

    Support::AutoPtr<ETValueList> m_arguments;
    // Null while the node is closed.
    std::array<ETValueExpr*, ARITY> m_argumentNodes;
    // Destroyed in reverse argument order, before the list.
    std::array<ETDataRequest, ARITY> m_argumentData;
    std::tuple<Ts*...> m_argumentValues;

private:
    template <size_t... Is>
    ETScalarFnArgumentsT(std::vector<Support::SqlTypeMetadata*>& in_metadata,
                         Support::AutoPtr<ETValueList>& io_arguments, std::index_sequence<Is...>);
};

} // namespace SQLEngine
} // namespace Tavro

#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnTypeLists.h"

namespace Tavro {
namespace SQLEngine {

// Every holder is instantiated once, in the holders' own translation units.
#define ET_DECLARE_EXTERN_ARGUMENTS(...) extern template class ETScalarFnArgumentsT<__VA_ARGS__>;
ET_UNARY_HOLDER_TYPES(ET_DECLARE_EXTERN_ARGUMENTS)
ET_BINARY_HOLDER_TYPES(ET_DECLARE_EXTERN_ARGUMENTS)
ET_TERNARY_HOLDER_TYPES(ET_DECLARE_EXTERN_ARGUMENTS)
ET_QUATERNARY_HOLDER_TYPES(ET_DECLARE_EXTERN_ARGUMENTS)
#undef ET_DECLARE_EXTERN_ARGUMENTS

} // namespace SQLEngine
} // namespace Tavro
