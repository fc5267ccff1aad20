// Binding the values and types of one parameter set into the algebraic tree
// before it is materialized.
#include "SQLEngine/ETree/Results/ETResultFactory.h"

#include "DSI/DSIException.h"
#include "DSI/DSIParameterLengths.h"
#include "DSI/IParameterSource.h"
#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "SQLEngine/ETree/Value/ETParameter.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <algorithm>
#include <string>
#include <cstdint>
#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Results/ETResultFactory";

// A return value is compared as an output parameter.
DSI::DSIParameterType Compared(DSI::DSIParameterType in_type)
{
    return (DSI::DSI_PARAM_RETURN_VALUE == in_type) ? DSI::DSI_PARAM_OUTPUT : in_type;
}

// Decides whether UpdateAEParameters looks for an input source. Output parameters and return
// values need none.
bool TakesInput(DSI::DSIParameterType in_type)
{
    return (DSI::DSI_PARAM_INPUT == in_type) || (DSI::DSI_PARAM_INPUT_OUTPUT == in_type);
}

// An input-output parameter satisfies this test and TakesInput, so it needs a source in both
// lists.
bool GivesOutput(DSI::DSIParameterType in_type)
{
    return (DSI::DSI_PARAM_INPUT_OUTPUT == in_type) || (DSI::DSI_PARAM_OUTPUT == in_type) ||
           (DSI::DSI_PARAM_RETURN_VALUE == in_type);
}

Support::tavro_wstring DecimalText(uint64_t in_value)
{
    return Support::tavro_wstring(std::to_string(in_value));
}

// The parameter's index minus 1, as the default errors report it.
Support::tavro_wstring DefaultErrorIndex(const AEParameter& in_parameter)
{
    // The type errors in ValidateParameterType report the source's number unchanged, so the first
    // parameter appears as 0 here and as 1 there.
    return DecimalText(static_cast<uint16_t>(in_parameter.GetIndex() - 1));
}

// The parameter a source's number designates; a number outside the list
// raises the wrong-count error with the list's length.
AEParameter* ParameterOfSource(DSI::IParameterSource& in_source, const std::vector<AEParameter*>& in_parameters)
{
    // Source numbers count from 1. With three parameters, number 3 gives position 2 and passes,
    // while number 4 gives 3 and fails. Number 0 wraps to 65535 in sixteen bits, so the same range
    // test catches it.
    const uint16_t position = static_cast<uint16_t>(in_source.GetParameterNumber() - 1);
    if (position >= in_parameters.size())
    {
        SETHROW(SE_ERR_INVALID_NUM_PARAMS, DecimalText(in_parameters.size()));
    }
    return in_parameters[position];
}

// The input value of a source that is no default: the first pushed piece
// when data was pushed for the parameter, else the bound bytes.
void TakeInputValue(DSI::IParameterSource& in_source, AEParameter& io_parameter, PushedParamDataMap* in_pushedData)
{
    if (nullptr != in_pushedData)
    {
        // Pushed data is keyed by the parameter's index. A parameter without an entry falls
        // through to its bound value, so one set can mix pushed and bound parameters.
        PushedParamDataMap::const_iterator pushed = in_pushedData->find(io_parameter.GetIndex());
        if (in_pushedData->end() != pushed)
        {
            TAVRO_ASSERT(in_source.IsPushedValue());
            TAVRO_ASSERT(!pushed->second.empty());
            const PushedParamData& first = pushed->second.front();
            io_parameter.SetInputData(first.m_data.Get(), first.m_length);
            return;
        }
    }
    TAVRO_ASSERT(!in_source.IsPushedValue());
    // A null is recorded as a null pointer with length 0, and GetInputData is asked only when
    // there is a value.
    if (in_source.IsNull())
    {
        io_parameter.SetInputData(nullptr, 0);
        return;
    }
    uint32_t length = 0;
    const void* data = in_source.GetInputData(length);
    io_parameter.SetInputData(data, length);
}

// The nodes of a tree with their direct dependencies, put in an order that
// lists every node after the nodes it depends on: one depth-first pass over
// all nodes, with an explicit stack so that deep trees need no deep
// recursion.
class DependencyOrder
{
public:
    // All nodes are collected and indexed before the search starts, because a node may depend on
    // one that the walk reaches later. The last loop tries each node as a starting point, so nodes
    // that nothing depends on are ordered too.
    explicit DependencyOrder(AENode* in_root)
    {
        AETreeWalker walker(in_root);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            m_nodes.push_back(node);
            // The dependencies of all nodes lie end to end in one vector, and this notes where the
            // node's own range starts. It relies on GetDirectDependencies appending to the vector.
            // For nodes with 2, 0 and 1 dependencies the starts are 0, 2 and 2.
            m_firstDependency.push_back(m_dependencies.size());
            node->GetDirectDependencies(m_dependencies);
        }
        // One closing entry ends the last node's range, 3 in the example above, so Visit can read
        // the entry after any node without a special case.
        m_firstDependency.push_back(m_dependencies.size());
        IndexPositions();
        m_marks.assign(m_nodes.size(), UNVISITED);
        m_order.reserve(m_nodes.size());
        for (uint32_t node = 0; node < m_nodes.size(); ++node)
        {
            // A node already reached as a dependency of an earlier one is in the order by now and
            // must not be added twice.
            if (UNVISITED == m_marks[node])
            {
                Visit(node);
            }
        }
    }

    const std::vector<AENode*>& GetOrder() const { return m_order; }

private:
    // A finished node leaves the search instead of keeping a third mark in
    // the map; here it keeps its slot with the mark FINISHED.
    enum Mark : uint8_t
    {
        UNVISITED = 0,
        FINISHED = 1,
        VISITING = 2
    };

    // Walks the dependencies of one unvisited node and appends each node once its own range is
    // used up. If A depends on B and C, and B on C, the stack grows to A, B, C and the order
    // becomes C, B, A; when A comes to C, it is already finished.
    void Visit(uint32_t in_start)
    {
        // Each entry: a node being visited and its next dependency.
        std::vector<std::pair<uint32_t, size_t>> stack;
        stack.emplace_back(in_start, m_firstDependency[in_start]);
        m_marks[in_start] = VISITING;
        while (!stack.empty())
        {
            // This reference points into the vector's storage, which emplace_back below may move.
            // It must not be used after that push; each round fetches it again.
            std::pair<uint32_t, size_t>& top = stack.back();
            if (top.second == m_firstDependency[top.first + 1])
            {
                m_marks[top.first] = FINISHED;
                m_order.push_back(m_nodes[top.first]);
                stack.pop_back();
                continue;
            }
            // The cursor moves on before the dependency is visited, so the node continues with its
            // next dependency when it is back on top of the stack.
            AENode* dependency = m_dependencies[top.second++];
            if (nullptr == dependency)
            {
                continue;
            }
            // A dependency outside the tree is not ordered.
            const uint32_t position = PositionOf(dependency);
            if (NOT_IN_TREE == position)
            {
                continue;
            }
            // A dependency that is still on the stack closes a cycle, and then no valid order
            // exists. If A depends on B and B on A, B finds A marked VISITING. A FINISHED
            // dependency passes both tests and needs no further work.
            if (VISITING == m_marks[position])
            {
                AETHROW_INVALID_AET();
            }
            if (UNVISITED == m_marks[position])
            {
                m_marks[position] = VISITING;
                stack.emplace_back(position, m_firstDependency[position]);
            }
        }
    }

    // The walk position of every node, in an open-addressing table of at
    // least twice as many slots as nodes: binding runs it for every
    // materialization, and a node-based map would allocate per node.
    static constexpr uint32_t NOT_IN_TREE = UINT32_MAX;

    static size_t Hash(const AENode* in_node)
    {
        // The shift drops the low address bits, which tend to be alike for aligned objects, and
        // multiplying by a large odd number spreads the rest. Callers mask the result to get a
        // slot.
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(in_node) >> 4) * 0x9E3779B97F4A7C15ULL);
    }

    void IndexPositions()
    {
        // The slot count stays a power of two so that slots - 1 can serve as a bit mask. For 20
        // nodes it grows from 16 to 32 to 64, the first value not below 40, and the mask is 63.
        // The free slots that remain are what ends a probe.
        size_t slots = 16;
        while (slots < 2 * m_nodes.size())
        {
            slots *= 2;
        }
        m_mask = slots - 1;
        m_positions.assign(slots, std::make_pair(static_cast<AENode*>(nullptr), NOT_IN_TREE));
        for (uint32_t position = 0; position < m_nodes.size(); ++position)
        {
            size_t slot = Hash(m_nodes[position]) & m_mask;
            // A taken slot sends the search to the next one, and the mask wraps it from the last
            // slot to slot 0.
            while (nullptr != m_positions[slot].first)
            {
                slot = (slot + 1) & m_mask;
            }
            m_positions[slot] = std::make_pair(m_nodes[position], position);
        }
    }

    uint32_t PositionOf(const AENode* in_node) const
    {
        // Follows the same probe sequence as IndexPositions. Entries are not removed after
        // indexing, so the first free slot proves that the node is not in the tree.
        for (size_t slot = Hash(in_node) & m_mask; nullptr != m_positions[slot].first; slot = (slot + 1) & m_mask)
        {
            if (in_node == m_positions[slot].first)
            {
                return m_positions[slot].second;
            }
        }
        return NOT_IN_TREE;
    }

    // Pairs of node and walk position; a null node marks a free slot.
    std::vector<std::pair<AENode*, uint32_t>> m_positions;
    size_t m_mask = 0;
    // Nodes in walk order. An index into this vector is the position that the table,
    // m_firstDependency and m_marks all use.
    std::vector<AENode*> m_nodes;
    std::vector<size_t> m_firstDependency;
    std::vector<AENode*> m_dependencies;
    std::vector<Mark> m_marks;
    std::vector<AENode*> m_order;
};

} // namespace

// Binds one parameter set in a fixed order: default marks and checks, then values and types, then
// repeated markers, then the metadata derived from them. With in_validate set and parameters in
// the context, in_root must not be null, since UpdateAETrees asserts it; otherwise a null root
// just skips the marker copies.
void ETResultFactory::UpdateParameters(const std::vector<DSI::IParameterSource*>& in_inputs,
                                       const std::vector<DSI::IParameterSource*>& in_outputs,
                                       PushedParamDataMap* in_pushedData, bool in_validate, bool in_executedBefore,
                                       AENode* in_root)
{
    DSIExtDataEngineContext& context = *m_executorContext.GetDataEngineContext();
    // Collects the numbers of parameters that get new metadata in this call, so that
    // UpdateMarkerCopies clones a type only where it was replaced.
    std::vector<uint16_t> retyped;
    if (in_validate)
    {
        // This path settles the default marks as well, through ValidateParameterType, so both
        // branches have them current before values are bound.
        ValidateParameterTypes(in_inputs, in_outputs);
        UpdateAEParameters(in_inputs, in_outputs, in_pushedData, true, in_executedBefore, &retyped);
    }
    else
    {
        CheckAndResetDefaultParameters(in_inputs, in_outputs, context.GetNonDefaultParameters());
        UpdateAEParameters(in_inputs, in_outputs, in_pushedData, false, in_executedBefore, &retyped);
    }
    // Has to stand between its neighbours: the registered parameters must hold their new values
    // first, and UpdateAETrees must find the copies already retyped.
    if (nullptr != in_root)
    {
        UpdateMarkerCopies(*in_root, retyped);
    }
    if (in_validate && !context.GetParameters().empty())
    {
        UpdateAETrees(in_root);
    }
}

void ETResultFactory::UpdateMarkerCopies(AENode& in_root, const std::vector<uint16_t>& in_retyped)
{
    // A number's marker may occur more than once in the tree (a rewritten
    // predicate repeats its operand); only one occurrence is registered, and
    // the others read what it was given.
    const std::vector<AEParameter*>& registered =
        m_executorContext.GetDataEngineContext()->GetNonDefaultParameters();
    AETreeWalker walker(&in_root);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (AE_NT_VX_PARAMETER != node->GetNodeType())
        {
            continue;
        }
        AEParameter& copy = *static_cast<AEValueExpr*>(node)->GetAsParameter();
        const uint16_t position = static_cast<uint16_t>(copy.GetIndex() - 1);
        // The registered marker is recognised by its address and left alone, as it is the source
        // of the copying. A marker whose index lies beyond the registered list is also left as it
        // is.
        if ((position >= registered.size()) || (registered[position] == &copy))
        {
            continue;
        }
        const AEParameter& source = *registered[position];
        // Read from the registered marker and not from the parameter source, so a copy also gets
        // the previous value when a default left that value in place.
        uint32_t length = 0;
        const void* data = source.GetInputData(length);
        copy.SetInputData(data, length);
        copy.SetOutputData(source.GetOutputData());
        copy.SetUseDefaultValue(source.UseDefaultValue());
        if (std::find(in_retyped.begin(), in_retyped.end(), copy.GetIndex()) != in_retyped.end())
        {
            // Each copy gets its own clone, because SetMetadata is handed an owned object and two
            // markers cannot own the same one.
            copy.SetMetadata(const_cast<AEParameter&>(source).GetMetadata()->Clone());
        }
    }
}

void ETResultFactory::ValidateParameterTypes(const std::vector<DSI::IParameterSource*>& in_inputs,
                                             const std::vector<DSI::IParameterSource*>& in_outputs)
{
    const std::vector<AEParameter*>& parameters = m_executorContext.GetDataEngineContext()->GetNonDefaultParameters();
    // A parameter with a source in both lists is checked once for each, inputs first.
    // CheckAndResetDefaultParameter depends on that order for input-output parameters.
    for (const std::vector<DSI::IParameterSource*>* sources : {&in_inputs, &in_outputs})
    {
        for (DSI::IParameterSource* source : *sources)
        {
            TAVRO_ASSERT(source);
            ValidateParameterType(source, ParameterOfSource(*source, parameters));
        }
    }
}

void ETResultFactory::ValidateParameterType(DSI::IParameterSource* in_source, AEParameter* in_parameter)
{
    TAVRO_ASSERT(in_source);
    TAVRO_ASSERT(in_parameter);
    const DSI::DSIParameterType prepared = Compared(in_parameter->GetParameterType());
    const DSI::DSIParameterType bound = Compared(in_source->GetParameterType());
    // Runs before direction and type are judged, so an error about defaults comes first, and the
    // default mark may already have changed when one of the errors below is thrown.
    CheckAndResetDefaultParameter(in_source, in_parameter);
    // A source bound as input-output fits every prepared direction. An output marker bound as a
    // return value passes too, since both compare as output, but an input marker bound as output
    // is refused.
    if ((bound != prepared) && (DSI::DSI_PARAM_INPUT_OUTPUT != bound))
    {
        TAVROTHROW(DSI::DSIException(Support::DIAG_INVALID_PARAM_TYPE, L"IncompatibleParameterTypes",
                                     {DecimalText(in_source->GetParameterNumber())}));
    }
    const Support::SqlTypeMetadata& preparedType = *in_parameter->GetMetadata();
    const int16_t boundType = in_source->GetSqlType();
    // The SQL type of a pure input marker is not compared, because UpdateParameterMetadata can
    // give it the bound type. The comparison below is for parameters that hand a value back.
    if ((DSI::DSI_PARAM_INPUT == prepared) || (boundType == preparedType.GetSqlType()))
    {
        return;
    }
    const Support::SqlDataTypeUtilities& utilities =
        *m_executorContext.GetDataEngineContext()->GetSqlDataTypeUtilities();
    // Different SQL types still agree when both are character, both wide character or both binary
    // types. A character type bound where an integer was prepared reaches the error.
    if ((preparedType.IsCharacterType() && utilities.IsCharacterType(boundType)) ||
        (preparedType.IsWideCharacterType() && utilities.IsWideCharacterType(boundType)) ||
        (preparedType.IsBinaryType() && utilities.IsBinaryType(boundType)))
    {
        return;
    }
    TAVROTHROW(DSI::DSIException(Support::DIAG_GENERAL_ERROR, L"IncompatibleParameterSqlTypes",
                                 {DecimalText(in_source->GetParameterNumber()),
                                  utilities.GetStringForSqlType(boundType), preparedType.GetTypeName()}));
}

// Settles the default marks without comparing directions or SQL types. A source number outside the
// list still raises the wrong-count error, through ParameterOfSource.
void ETResultFactory::CheckAndResetDefaultParameters(const std::vector<DSI::IParameterSource*>& in_inputs,
                                                     const std::vector<DSI::IParameterSource*>& in_outputs,
                                                     const std::vector<AEParameter*>& in_parameters)
{
    for (const std::vector<DSI::IParameterSource*>* sources : {&in_inputs, &in_outputs})
    {
        for (DSI::IParameterSource* source : *sources)
        {
            TAVRO_ASSERT(source);
            CheckAndResetDefaultParameter(source, ParameterOfSource(*source, in_parameters));
        }
    }
}

void ETResultFactory::CheckAndResetDefaultParameter(DSI::IParameterSource* in_source, AEParameter* in_parameter)
{
    TAVRO_ASSERT(in_source);
    TAVRO_ASSERT(in_parameter);
    const DSI::DSIParameterType kind = in_parameter->GetParameterType();
    // An input-output parameter that took its default keeps it.
    const bool keepsDefault = (DSI::DSI_PARAM_INPUT_OUTPUT == kind) && in_parameter->UseDefaultValue();
    // For an input-output parameter the input source may set the mark and the output source then
    // comes second. Without keepsDefault, an output source that reports no default would clear it
    // again.
    bool useDefault = keepsDefault || in_source->IsInputDefaultValue();
    if (useDefault)
    {
        // A pure output parameter takes no value in, so it cannot ask for a default. Other kinds
        // may, provided a default exists for them.
        if (!keepsDefault && (DSI::DSI_PARAM_OUTPUT == kind))
        {
            SETHROW(SE_ERR_INVALID_DEFAULT_PARAM, DefaultErrorIndex(*in_parameter));
        }
        if (!in_parameter->HasDefaultValue())
        {
            SETHROW(SE_ERR_PARAM_HAS_NO_DEFAULT, DefaultErrorIndex(*in_parameter));
        }
    }
    // Written for both outcomes, so an input parameter that used its default in one set drops the
    // mark when the next set binds a value.
    in_parameter->SetUseDefaultValue(useDefault);
    // An expression already materialized from this parameter carries its own mark, which has to
    // follow, or a repeated execution would keep the choice of the previous set.
    if (ETValueExpr* materialized = in_parameter->GetMaterializedExpr())
    {
        materialized->GetAsParameter()->SetIsDefaultValue(useDefault);
    }
}

// Loops over the registered parameters and not over the sources, so a parameter without its source
// raises an error in GetParameterSource. Parameters handled before such an error keep their new
// values.
void ETResultFactory::UpdateAEParameters(const std::vector<DSI::IParameterSource*>& in_inputs,
                                         const std::vector<DSI::IParameterSource*>& in_outputs,
                                         PushedParamDataMap* in_pushedData, bool in_validate, bool in_executedBefore,
                                         std::vector<uint16_t>* in_retyped)
{
    for (AEParameter* parameter : m_executorContext.GetDataEngineContext()->GetNonDefaultParameters())
    {
        TAVRO_ASSERT(parameter);
        const DSI::DSIParameterType kind = parameter->GetParameterType();
        const uint16_t number = parameter->GetIndex();
        bool isRetyped = false;
        if (TakesInput(kind))
        {
            DSI::IParameterSource& source = *GetParameterSource(in_inputs, number);
            // The first execution takes the bound type in any case. Later ones take it only when
            // validating and the binding has changed; without validation a repeat replaces values
            // and leaves types alone.
            if (!in_executedBefore || (in_validate && source.HasBindingChanged()))
            {
                UpdateParameterMetadata(&source, parameter);
                isRetyped = true;
            }
            // A default leaves the previous value; the mark says to take the
            // default instead.
            if (!source.IsInputDefaultValue())
            {
                TakeInputValue(source, *parameter, in_pushedData);
            }
        }
        if (GivesOutput(kind))
        {
            DSI::IParameterSource& source = *GetParameterSource(in_outputs, number);
            // Only a pure output parameter can take its type from the output source. An
            // input-output one is typed from its input source above, and a return value keeps its
            // prepared type.
            if ((DSI::DSI_PARAM_OUTPUT == kind) && in_validate && source.HasBindingChanged())
            {
                UpdateParameterMetadata(&source, parameter);
                isRetyped = true;
            }
            // Set on each call, even if the type stays, because the output source can differ from
            // one call to the next.
            parameter->SetOutputData(source.GetSqlDataForOutput());
        }
        if (isRetyped && (nullptr != in_retyped))
        {
            in_retyped->push_back(number);
        }
    }
}

// Copies the source's metadata into a new object that the parameter will own, so the length
// changes below do not touch the source.
void ETResultFactory::UpdateParameterMetadata(DSI::IParameterSource* in_source, AEParameter* in_parameter)
{
    TAVRO_ASSERT(in_source);
    TAVRO_ASSERT(in_parameter);
    TAVRO_ASSERT(in_source->GetMetadata());
    Support::AutoPtr<Support::SqlTypeMetadata> type =
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            in_source->GetSqlType(), in_source->IsUnsigned(), Support::TDW_BUFFER_OWNED);
    *type = *in_source->GetMetadata();
    // Text or bytes bound with no length (as a marker taking any length is
    // described) take any length: what holds the values keeps each whole.
    // So does text bound to a marker described as text of any length: the
    // values over it are typed as they were described, whatever length each
    // execution binds.
    if (in_parameter->DescribesTextOfAnyLength() && type->IsAnyCharacterType())
    {
        // Must come before the test below, which looks for this very value. Text bound with length
        // 10 to such a marker has the 10 replaced here, and only then is its length flagged as
        // unbounded.
        type->SetLengthOrIntervalPrecision(DSI::DSI_UNBOUNDED_TEXT_PARAMETER_LENGTH);
        type->SetOctetLength(DSI::DSI_UNBOUNDED_TEXT_PARAMETER_LENGTH);
    }
    // Also applies where the source's own metadata already carried this length, including binary
    // types, which the block above does not cover.
    if (type->IsCharacterOrBinaryType() &&
        (DSI::DSI_UNBOUNDED_TEXT_PARAMETER_LENGTH == type->GetLengthOrIntervalPrecision()))
    {
        type->SetIsLengthUnbounded(true);
    }
    in_parameter->SetMetadata(std::move(type));
}

// Searches by number, so the sources may come in any order and the first match wins. A missing
// source raises an error instead of giving null, which lets UpdateAEParameters dereference the
// result at once.
DSI::IParameterSource* ETResultFactory::GetParameterSource(const std::vector<DSI::IParameterSource*>& in_sources,
                                                           uint16_t in_number)
{
    for (DSI::IParameterSource* source : in_sources)
    {
        if (in_number == source->GetParameterNumber())
        {
            return source;
        }
    }
    SETHROW_INVALID_ARG_IN(SOURCE);
}

// Recomputes metadata in dependency order, so each node finds the nodes it depends on already
// updated. Nodes listed before the first parameter cannot depend on one, as dependencies come
// earlier, and are skipped. For the order column, parameter, sum, only the last two are updated; a
// tree without parameters gets no update.
void ETResultFactory::UpdateAETrees(AENode* in_root)
{
    TAVRO_ASSERT(in_root);
    const DependencyOrder dependencies(in_root);
    const std::vector<AENode*>& order = dependencies.GetOrder();
    std::vector<AENode*>::const_iterator node =
        std::find_if(order.begin(), order.end(),
                     [](const AENode* in_node) { return AE_NT_VX_PARAMETER == in_node->GetNodeType(); });
    DSIExtDataEngineContext* context = m_executorContext.GetDataEngineContext();
    for (; order.end() != node; ++node)
    {
        (*node)->UpdateMetadata(context);
    }
}

} // namespace SQLEngine
} // namespace Tavro
