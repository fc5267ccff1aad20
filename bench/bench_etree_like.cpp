// key LIKE 'abc%' over 10 million VARCHAR(16) rows that move one by one,
// beside a plain loop making the same prefix test with memcmp after the
// trailing blanks are cut (target within 4 times). The pattern is compiled
// once (the compilations counter).
#include "bench_etree_memory_engine.h"
#include "bench_reference.h"

#include "CountingCollation.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIDriverSingleton.h"
#include "FakeRelation.h"
#include "MemoryDataEngine.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "QuietWarningListener.h"
#include "SQLEngine/ETree/Boolean/ETLikePredicate.h"
#include "SQLEngine/ETree/ETConvertFactory.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Value/ETLiteralFactory.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "catalog_testing.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;
using FerrowBench::WithEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::tavro_wstring;

constexpr size_t ROWS = 10 * 1000 * 1000;
// The rows cycle through 1,024 keys, so 10,000,000 rows need little memory: 9,765 full cycles and
// 640 more keys.
constexpr size_t DISTINCT_ROWS = 1024;

// Keys of up to 16 characters, some with trailing blanks, a third of them
// starting with "abc".
const std::vector<std::string>& TheKeys()
{
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> column;
        for (size_t row = 0; row < DISTINCT_ROWS; ++row)
        {
            // Rows divisible by 3 get the matching prefix: 342 of the 1,024 keys.
            std::string key = ((row % 3) ? "abd" : "abc") + std::to_string(row * 7919);
            // The length runs from 8 to 16, and the resize either pads or cuts. Row 0 turns "abc0"
            // into 8 characters with four blanks, while row 1,017 cuts "abc8053623" to "abc80536".
            // At 8 characters or more, the three-letter prefix survives.
            key.resize(8 + row % 9, ' ');
            column.push_back(key);
        }
        return column;
    }();
    return keys;
}

// The keys as rows held in memory: each move steps to the next, each read
// copies the current key into the consumer's holder.
class KeyRows : public FakeRelation
{
public:
    // Keeps a reference to the keys, which therefore have to outlive the relation. The static
    // vector of TheKeys does.
    explicit KeyRows(const std::vector<std::string>& in_keys) : FakeRelation({SQL_VARCHAR}, {}), m_keys(in_keys) {}

    void Reset() override { m_row = 0; }
    bool DoMove(const ETMoveRequest&) override
    {
        // m_row is the number of the current key counted from 1, with 0 before the first move. At
        // the end it stays where it is, so further moves keep returning false until Reset. The
        // request is ignored: a move is one step forward.
        if (m_row == m_keys.size())
        {
            return false;
        }
        ++m_row;
        return true;
    }
    bool RetrieveData(uint16_t, ETDataRequest& io_request) override
    {
        // Needs a successful move first, since at m_row = 0 the index would wrap around.
        const std::string& key = m_keys[m_row - 1];
        Tavro::Support::SqlData* data = io_request.GetSqlData();
        data->SetLength(static_cast<uint32_t>(key.size()));
        std::memcpy(data->GetBuffer(), key.data(), key.size());
        return false;
    }

private:
    const std::vector<std::string>& m_keys;
    size_t m_row = 0;
};

AutoPtr<Tavro::Support::SqlTypeMetadata> Varchar16()
{
    AutoPtr<Tavro::Support::SqlTypeMetadata> type =
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
            ->CreateNewSqlTypeMetadata(SQL_VARCHAR);
    // 16 is the length of the longest key, 8 + 8, so the pattern's type matches the VARCHAR(16)
    // rows.
    type->SetLengthOrIntervalPrecision(16);
    return type;
}

void BM_LikePrefixOverRows(benchmark::State& state)
{
    FerrowBench::WithMemoryEngine([&](FerrowTest::MemoryDataEngine& engine) {
        {
            // Declared before the nodes that hold its address, so it is destroyed after them.
            KeyRows relation(TheKeys());

            // The key as a value computed by the relation, the pattern a literal.
            SharedPtr<AEQueryScope> scope = AEQueryScope::CreateQueryScope(engine);
            SharedPtr<AEValueExpr> keyValue(
                new AELiteral(PS_LT_CHAR_STR, tavro_wstring("0123456789abcdef"), false, true));
            // The plain pointer is needed to attach the relation on the next line; ownership then
            // passes to the predicate's SharedPtr.
            AEProxyColumn* key = new AEProxyColumn(keyValue, scope.Get(), nullptr, 0);
            key->SetMaterializedRelationalExpr(&relation);
            AELikePredicate like(engine.GetContext(), SharedPtr<AEValueExpr>(key),
                                 SharedPtr<AEValueExpr>(new AELiteral(PS_LT_CHAR_STR, tavro_wstring("abc%"), false, true)),
                                 SharedPtr<AEValueExpr>());
            SharedPtr<CountingCollation> collation(new CountingCollation());
            // Replaces the collation before the predicate is built and opened, so that the
            // compilation of the pattern is counted.
            like.GetColumnMetadata()->m_collation = collation;
            // The pattern converted to the predicate's type, as the materializer
            // hands it over: a literal converted once.
            AutoPtr<Tavro::Support::SqlTypeMetadata> type = Varchar16();
            FerrowTest::QuietWarningListener listener;
            SharedPtr<ETValueExpr> pattern = ETConvertFactory::MakeNewConvertNode(
                type.Get(), ETLiteralFactory::MakeNewLiteral(tavro_wstring("abc%"), type.Get()), &listener);
            // The key is read through a column reference to the relation, so each evaluation sees
            // the row the last move reached. The empty last argument means that there is no ESCAPE
            // character.
            ETLikePredicate predicate(&like, false, SharedPtr<ETValueExpr>(new ETColumnRef(&relation, 0, false)),
                                      pattern, SharedPtr<ETValueExpr>());
            // Opened once, outside the timed loop, and closed after it, so the iterations share
            // one open predicate.
            predicate.Open();
            const ETMoveRequest next(Tavro::DSI::DSI_DIR_NEXT, 0);
            for (auto _ : state)
            {
                size_t matched = 0;
                for (size_t row = 0; row < ROWS; ++row)
                {
                    // When the keys run out, the relation is reset and moved again, because Reset
                    // leaves it before the first key. The position carries over between
                    // iterations: the first stops after key 640 of a cycle and the second goes on
                    // from there.
                    if (!relation.Move(next))
                    {
                        relation.Reset();
                        relation.Move(next);
                    }
                    // Only ET_TRUE counts as a match, so an unknown result would count as none.
                    matched += (ET_TRUE == predicate.Evaluate()) ? 1 : 0;
                }
                benchmark::DoNotOptimize(matched);
            }
            state.counters["compilations"] = static_cast<double>(collation->m_compilations);
            predicate.Close();
        }
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

void BM_PlainPrefixTest(benchmark::State& state)
{
    const std::vector<std::string>& keys = TheKeys();
    for (auto _ : state)
    {
        size_t matched = 0;
        for (size_t row = 0; row < ROWS; ++row)
        {
            const std::string& key = keys[row % keys.size()];
            const char* bytes = key.data();
            // Hides the pointer from the optimizer, so that it can't work out the test ahead of
            // time.
            benchmark::DoNotOptimize(bytes);
            size_t length = key.size();
            // The length is tested first, so a key made up of blanks would stop at 0 instead of
            // reading before its start.
            while (0 < length && ' ' == bytes[length - 1])
            {
                --length;
            }
            // The length test guards the memcmp, which would otherwise take in bytes beyond the
            // trimmed key.
            matched += (3 <= length && 0 == std::memcmp(bytes, "abc", 3)) ? 1 : 0;
        }
        benchmark::DoNotOptimize(matched);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

const auto g_like = FerrowBench::RegisterWithReference("BM_LikePrefixOverRows", BM_LikePrefixOverRows,
                                                       "memcmp prefix test", BM_PlainPrefixTest);

} // namespace
