// The quantified comparison factory: the class chosen for every quantifier,
// type code, unsigned flag, empty-string choice and operator, and the
// refusals in their order, after which nothing of the call is left.
#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/ETree/Boolean/ComparisonAlgorithms/ETComparisonRelations.h"
#include "SQLEngine/ETree/Boolean/ETCharQuantifiedComparisonT.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/ETree/Boolean/ETQuantifiedComparisonT.h"
#include "SQLEngine/ETree/ETValueTypeList.h"

#include "comparison_factory_testing.h"
#include "etree_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <iterator>
#include <regex>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

using namespace Tavro::SQLEngine;
using namespace ETreeTesting;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlTypeMetadata;

namespace {

// Both named quantifiers. OnlyQuantifierOneBuildsAnAnyNode casts other integers to the enumeration
// instead.
const SEQuantifierType QUANTIFIERS[] = {SE_QUANT_ALL, SE_QUANT_ANY};

// The classes of the six operators (in SEComparisonType order) under each
// quantifier.
struct Family
{
    std::vector<std::type_index> m_all;
    std::vector<std::type_index> m_any;

    // Every value but SE_QUANT_ANY gives the ALL list, the same fallback the factory is expected
    // to show for unknown quantifiers.
    const std::vector<std::type_index>& Of(SEQuantifierType in_quantifier) const
    {
        return (SE_QUANT_ANY == in_quantifier) ? m_any : m_all;
    }
};

// The list is indexed with the operator's value, so its order has to follow the enumeration: EQ at
// 0, NE, GT, GE, LT, then LE at 5. std::type_index is stored because std::type_info itself cannot
// be copied into a vector.
template <template <class> class Node, class T>
std::vector<std::type_index> TypedClasses()
{
    return {typeid(Node<ETRelationEQ::Typed<T>>), typeid(Node<ETRelationNE::Typed<T>>),
            typeid(Node<ETRelationGT::Typed<T>>), typeid(Node<ETRelationGE::Typed<T>>),
            typeid(Node<ETRelationLT::Typed<T>>), typeid(Node<ETRelationLE::Typed<T>>)};
}

// The same operator order as TypedClasses. B is the empty-string choice, which is part of a
// character node's class, so both choices give different type indexes.
template <template <class> class Node, bool B>
std::vector<std::type_index> CharClasses()
{
    return {typeid(Node<ETRelationEQ::Char<B>>), typeid(Node<ETRelationNE::Char<B>>),
            typeid(Node<ETRelationGT::Char<B>>), typeid(Node<ETRelationGE::Char<B>>),
            typeid(Node<ETRelationLT::Char<B>>), typeid(Node<ETRelationLE::Char<B>>)};
}

template <class T>
Family Typed()
{
    return Family{TypedClasses<ETAllQuantifiedComparisonT, T>(), TypedClasses<ETAnyQuantifiedComparisonT, T>()};
}

template <bool B>
Family Char()
{
    return Family{CharClasses<ETAllCharQuantifiedComparisonT, B>(), CharClasses<ETAnyCharQuantifiedComparisonT, B>()};
}

// Keeps a raw pointer to the collation so that the tests can read its counter and switch
// m_makesNone after the column has taken it over. The fixture never deletes it. m_collation has to
// stay declared before m_column, whose initializer reads it.
struct FactoryFixture
{
    FactoryFixture() : m_collation(new CountingCollation()), m_column(SharedPtr<Tavro::DSI::ICollation>(m_collation)) {}

    // A node of NULL against an empty subquery.
    AutoPtr<ETBooleanExpr> Make(SEQuantifierType in_quantifier, SEComparisonType in_comparisonType,
                                SqlTypeMetadata* in_type, bool in_isEmptyStringNull)
    {
        // Each call gets a new left operand and a new subquery, since the subquery's ownership
        // passes to the factory. Only the type and the column are shared between calls.
        return ETComparisonFactory::MakeNewQuantifiedComparison(
            in_quantifier, in_comparisonType, in_type, m_column, Shared(new ProbeValue({TestCell::Null()})),
            AutoPtr<ETRelationalExpr>(new FakeRelation({SQL_INTEGER}, {})), in_isEmptyStringNull);
    }

    CountingCollation* m_collation;
    Tavro::DSI::DSIColumnMetadata m_column;
};

std::string Name(SEQuantifierType in_quantifier, int in_comparisonType, int16_t in_sqlType, bool in_isUnsigned,
                 bool in_isEmptyStringNull)
{
    return std::string(SE_QUANT_ANY == in_quantifier ? "ANY" : "ALL") + " operator " +
           std::to_string(in_comparisonType) + " code " + std::to_string(in_sqlType) +
           (in_isUnsigned ? " unsigned" : "") + (in_isEmptyStringNull ? " empty is NULL" : "");
}

} // namespace

// Walks the full product of 36 codes, two unsigned flags, two empty-string choices, two
// quantifiers and six operators, 1728 nodes in all, and compares each node's dynamic class with
// the one listed for it.
TEST(QuantifiedFactoryTest, QuantifierTypeCodeFlagsAndOperatorChooseOneClass)
{
    using namespace Tavro::Support;
    // Each type code has two families, picked by the one flag that matters to it. The other flag
    // is still varied, to show that it changes nothing.
    struct Case
    {
        int16_t m_sqlType;
        // By the unsigned flag for typed codes, by the empty-string choice
        // for character codes.
        Family m_clear;
        Family m_set;
    };
    std::vector<Case> cases;
    // The two generic parameters are only tags: decltype reads the C++ type from each, the signed
    // one for m_clear and the unsigned one for m_set.
    ForEachTypedCode([&](int16_t in_code, auto in_signed, auto in_unsigned) {
        cases.push_back({in_code, Typed<typename decltype(in_signed)::type>(),
                         Typed<typename decltype(in_unsigned)::type>()});
    });
    for (const int16_t code : {SQL_WLONGVARCHAR, SQL_WVARCHAR, SQL_WCHAR, SQL_LONGVARCHAR, SQL_CHAR, SQL_VARCHAR})
    {
        cases.push_back({code, Char<false>(), Char<true>()});
    }
    // Six of these are the character codes added just above, so ForEachTypedCode has to supply
    // exactly 30. A code dropped from that helper fails here instead of silently shrinking the
    // test.
    ASSERT_EQ(36u, std::size(cases));
    FactoryFixture fixture;
    size_t characterNodes = 0;
    for (const Case& c : cases)
    {
        // A case counts as a character case when its expected classes are the character ones,
        // which saves a second list of codes.
        const bool isCharacter = (c.m_clear.m_all == Char<false>().m_all);
        for (bool isUnsigned : {false, true})
        {
            AutoPtr<SqlTypeMetadata> type = TypeOfCode(c.m_sqlType, isUnsigned);
            for (bool isEmptyStringNull : {false, true})
            {
                // The empty-string choice never changes a typed node, nor the
                // unsigned flag a character one.
                const Family& family = (isCharacter ? isEmptyStringNull : isUnsigned) ? c.m_set : c.m_clear;
                for (SEQuantifierType quantifier : QUANTIFIERS)
                {
                    // op is both the operator passed to the factory and the index into the
                    // family's list, so the enumeration has to run without gaps from 0 to 5.
                    for (int op = SE_COMP_EQ; op <= SE_COMP_LE; ++op)
                    {
                        const std::string name = Name(quantifier, op, c.m_sqlType, isUnsigned, isEmptyStringNull);
                        AutoPtr<ETBooleanExpr> node =
                            fixture.Make(quantifier, static_cast<SEComparisonType>(op), type.Get(), isEmptyStringNull);
                        ASSERT_FALSE(node.IsNull()) << name;
                        // typeid of the dereferenced node gives the dynamic class, so the null
                        // check above has to come first: typeid throws std::bad_typeid for a null
                        // pointer to a polymorphic class.
                        EXPECT_EQ(family.Of(quantifier)[op], std::type_index(typeid(*node))) << name;
                        // Over no rows ALL holds and ANY does not.
                        node->Open();
                        // The left value is NULL, yet the result is not UNKNOWN, because without a
                        // row no comparison takes place.
                        EXPECT_EQ(SE_QUANT_ANY == quantifier ? ET_FALSE : ET_TRUE, node->Evaluate()) << name;
                        // Expected at the end: 6 codes, 2 unsigned flags, 2 empty-string choices,
                        // 2 quantifiers and 6 operators, which makes 288.
                        characterNodes += isCharacter ? 1 : 0;
                    }
                }
            }
        }
    }
    // One collator per character node, none for the typed ones.
    EXPECT_EQ(6u * 2 * 2 * 2 * 6, characterNodes);
    EXPECT_EQ(characterNodes, fixture.m_collation->m_collators);
}

// A quantifier outside the enumeration is not refused. On both the typed and the character path it
// falls back to the ALL node.
TEST(QuantifiedFactoryTest, OnlyQuantifierOneBuildsAnAnyNode)
{
    FactoryFixture fixture;
    // Unsigned, so that the class expected below is built over unsigned int, not int.
    AutoPtr<SqlTypeMetadata> integer = TypeOfCode(SQL_INTEGER, true);
    AutoPtr<SqlTypeMetadata> varchar = TypeOfCode(SQL_VARCHAR, false);
    for (int quantifier : {2, -1, 1000})
    {
        AutoPtr<ETBooleanExpr> typed =
            fixture.Make(static_cast<SEQuantifierType>(quantifier), SE_COMP_GE, integer.Get(), false);
        EXPECT_EQ(std::type_index(typeid(ETAllQuantifiedComparisonT<ETGEFunctorT<unsigned int>>)),
                  std::type_index(typeid(*typed)))
            << quantifier;
        EXPECT_EQ("ETQuantifiedComparison ALL", typed->GetLogString().GetAsUTF8());
        AutoPtr<ETBooleanExpr> character =
            fixture.Make(static_cast<SEQuantifierType>(quantifier), SE_COMP_GT, varchar.Get(), true);
        EXPECT_EQ(std::type_index(typeid(ETAllCharQuantifiedComparisonT<ETGTCharFunctorT<true>>)),
                  std::type_index(typeid(*character)))
            << quantifier;
    }
}

namespace {

// What a call left behind: the error it raised (empty when it raised
// none), whether the subquery it was given is gone, and the shares of the
// left operand, of which the caller holds one.
struct Attempt
{
    std::string m_raised;
    bool m_isSubqueryDestroyed;
    size_t m_leftShares;
};

// Reads the share count without changing it: Retain adds one and Release returns what remains
// after taking it away. With the caller as the only holder the count goes from 1 to 2 and back,
// and 1 is returned.
size_t SharesOf(const SharedPtr<ETValueExpr>& in_value)
{
    in_value->Retain();
    return in_value->Release();
}

// Makes one call and records its traces. The operator is an int so that values outside the
// enumeration can be passed. If a call succeeds, the returned node is a temporary that dies inside
// the lambda, so only m_raised tells success from refusal.
Attempt Try(FactoryFixture& io_fixture, SEQuantifierType in_quantifier, int in_comparisonType, SqlTypeMetadata* in_type,
            bool in_isEmptyStringNull)
{
    const SharedPtr<ETValueExpr> left(new ProbeValue({TestCell::Null()}));
    bool isDestroyed = false;
    FakeRelation* subquery = new FakeRelation({SQL_INTEGER}, {});
    // The relation reports its destruction through this pointer, so the flag has to outlive it.
    // After the call the subquery pointer itself may dangle and only the flag may be read.
    subquery->m_isDestroyed = &isDestroyed;
    const std::string raised = FerrowTest::RaisedErrorText([&] {
        ETComparisonFactory::MakeNewQuantifiedComparison(
            in_quantifier, static_cast<SEComparisonType>(in_comparisonType), in_type, io_fixture.m_column, left,
            AutoPtr<ETRelationalExpr>(subquery), in_isEmptyStringNull);
    });
    // The shares are counted after the call has returned or thrown, when its own temporaries no
    // longer hold any.
    return Attempt{raised, isDestroyed, SharesOf(left)};
}

// Whether the call was refused with the error and left nothing behind.
::testing::AssertionResult Refused(const Attempt& in_attempt, const std::string& in_pattern)
{
    // regex_match has to cover the whole text, so a call that raised nothing leaves an empty
    // string and fails here too.
    if (!std::regex_match(in_attempt.m_raised, std::regex(in_pattern)))
    {
        return ::testing::AssertionFailure() << "raised \"" << in_attempt.m_raised << "\", expected " << in_pattern;
    }
    // The factory owns the subquery from the moment of the call and has to destroy it on refusal,
    // while the left operand goes back to the caller's single share.
    if (!in_attempt.m_isSubqueryDestroyed || (1u != in_attempt.m_leftShares))
    {
        return ::testing::AssertionFailure() << "subquery destroyed: " << in_attempt.m_isSubqueryDestroyed
                                             << ", left operand shares: " << in_attempt.m_leftShares;
    }
    return ::testing::AssertionSuccess();
}

// The numbers at both ends are left open. Missing arguments, a missing collator and an unknown
// operator all match this one pattern, so a test that has to tell them apart compares the complete
// texts.
const std::string INVALID_ARGUMENT = "[0-9]+\\|InvalidArgument\\|ETComparisonFactory\\|[0-9]+";
const std::string INVALID_OPERATION =
    "[0-9]+\\|InvalidOperation\\|MakeNewQuantifiedComparison\\|ETComparisonFactory\\|[0-9]+";
const std::string UNKNOWN_TYPE = "[0-9]+\\|InvalidSqlDataType\\|UNKNOWN\\|ETComparisonFactory\\|[0-9]+";

} // namespace

// The valid operator and the two unknown ones, 6 and -1, must give the same type error. If the
// operator were checked first, 6 and -1 would raise InvalidArgument instead.
TEST(QuantifiedFactoryTest, TypesWithoutANodeAreRefusedBeforeTheOperatorIsLookedAt)
{
    FactoryFixture fixture;
    for (SEQuantifierType quantifier : QUANTIFIERS)
    {
        for (int op : {int(SE_COMP_EQ), 6, -1})
        {
            // The binary types are known but have no quantified node, hence InvalidOperation. The
            // codes of the next loop are not recognized at all and raise InvalidSqlDataType.
            for (int16_t code : {int16_t(SQL_BINARY), int16_t(SQL_VARBINARY), int16_t(SQL_LONGVARBINARY)})
            {
                AutoPtr<SqlTypeMetadata> type = TypeOfCode(code, false);
                EXPECT_TRUE(Refused(Try(fixture, quantifier, op, type.Get(), false), INVALID_OPERATION))
                    << Name(quantifier, op, code, false, false);
            }
            for (int16_t code : {int16_t(0), int16_t(13), int16_t(94), int16_t(114), int16_t(-12)})
            {
                AutoPtr<SqlTypeMetadata> type = TypeOfCode(code, true);
                EXPECT_TRUE(Refused(Try(fixture, quantifier, op, type.Get(), true), UNKNOWN_TYPE))
                    << Name(quantifier, op, code, true, true);
            }
        }
    }
    // Neither kind of refusal got as far as making a collator.
    EXPECT_EQ(0u, fixture.m_collation->m_collators);
}

TEST(QuantifiedFactoryTest, AnUnknownOperatorIsRefusedOnBothPathsAfterTheCollatorIsMade)
{
    FactoryFixture fixture;
    AutoPtr<SqlTypeMetadata> integer = TypeOfCode(SQL_INTEGER, false);
    AutoPtr<SqlTypeMetadata> wvarchar = TypeOfCode(SQL_WVARCHAR, false);
    size_t characterAttempts = 0;
    for (SEQuantifierType quantifier : QUANTIFIERS)
    {
        for (int op : {6, -1})
        {
            for (bool isEmptyStringNull : {false, true})
            {
                EXPECT_TRUE(Refused(Try(fixture, quantifier, op, integer.Get(), isEmptyStringNull), INVALID_ARGUMENT))
                    << Name(quantifier, op, SQL_INTEGER, false, isEmptyStringNull);
                EXPECT_TRUE(Refused(Try(fixture, quantifier, op, wvarchar.Get(), isEmptyStringNull), INVALID_ARGUMENT))
                    << Name(quantifier, op, SQL_WVARCHAR, false, isEmptyStringNull);
                // The counter grows by one for each character attempt although the call fails, and
                // the integer attempt beside it adds none. After the 2 quantifiers, 2 operators
                // and 2 choices it stands at 8.
                ++characterAttempts;
                EXPECT_EQ(characterAttempts, fixture.m_collation->m_collators);
            }
        }
    }
}

TEST(QuantifiedFactoryTest, ACollationWithoutCollatorIsRefusedBeforeTheOperator)
{
    FactoryFixture fixture;
    AutoPtr<SqlTypeMetadata> varchar = TypeOfCode(SQL_VARCHAR, false);
    // Recorded while the collation still makes collators, so this is the operator's own refusal.
    // It has to run before m_makesNone is set on the next line.
    const std::string unknownOperator = Try(fixture, SE_QUANT_ANY, 6, varchar.Get(), false).m_raised;
    fixture.m_collation->m_makesNone = true;
    for (SEQuantifierType quantifier : QUANTIFIERS)
    {
        const Attempt valid = Try(fixture, quantifier, SE_COMP_LT, varchar.Get(), true);
        EXPECT_TRUE(Refused(valid, INVALID_ARGUMENT));
        // The same raise with an unknown operator too, not the operator's.
        const Attempt invalid = Try(fixture, quantifier, 6, varchar.Get(), false);
        EXPECT_TRUE(Refused(invalid, INVALID_ARGUMENT));
        EXPECT_EQ(valid.m_raised, invalid.m_raised);
        // Both texts match INVALID_ARGUMENT, so only the comparison of the full texts shows that
        // the collator's refusal came first.
        EXPECT_NE(unknownOperator, invalid.m_raised);
    }
}

TEST(QuantifiedFactoryTest, MissingArgumentsAreRefusedFirst)
{
    FactoryFixture fixture;
    fixture.m_collation->m_makesNone = true;
    AutoPtr<SqlTypeMetadata> varchar = TypeOfCode(SQL_VARCHAR, false);
    // The type, the left operand and the subquery are left out in turn. The column is passed by
    // reference and has no missing case.
    EXPECT_TRUE(Refused(Try(fixture, SE_QUANT_ALL, 6, nullptr, false), INVALID_ARGUMENT));
    bool isDestroyed = false;
    FakeRelation* subquery = new FakeRelation({SQL_VARCHAR}, {});
    subquery->m_isDestroyed = &isDestroyed;
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETComparisonFactory", [&] {
        ETComparisonFactory::MakeNewQuantifiedComparison(SE_QUANT_ANY, SE_COMP_EQ, varchar.Get(), fixture.m_column,
                                                         SharedPtr<ETValueExpr>(), AutoPtr<ETRelationalExpr>(subquery),
                                                         false);
    }));
    // The subquery is destroyed even though the refusal is about the other operand.
    EXPECT_TRUE(isDestroyed);
    const SharedPtr<ETValueExpr> left(new ProbeValue({TestCell::Null()}));
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETComparisonFactory", [&] {
        ETComparisonFactory::MakeNewQuantifiedComparison(SE_QUANT_ANY, SE_COMP_EQ, varchar.Get(), fixture.m_column,
                                                         left, AutoPtr<ETRelationalExpr>(), false);
    }));
    EXPECT_EQ(1u, SharesOf(left));
    // Refused before the collation was asked.
    EXPECT_EQ(0u, fixture.m_collation->m_collators);
}

TEST(QuantifiedFactoryTest, CharacterNodesCompareANullValueWithEveryRow)
{
    FactoryFixture fixture;
    AutoPtr<SqlTypeMetadata> varchar = TypeOfCode(SQL_VARCHAR, false);
    const auto evaluate = [&](SEQuantifierType in_quantifier, SEComparisonType in_comparisonType,
                              bool in_isEmptyStringNull, size_t& out_moves) {
        // The raw pointer is kept only to read the move counter. The node owns the relation, so
        // the counter has to be copied out before the lambda returns and the node dies.
        FakeRelation* subquery =
            new FakeRelation({SQL_VARCHAR}, {{TestCell::Text("a")}, {TestCell::Text("")}, {TestCell::Text("b")}});
        AutoPtr<ETBooleanExpr> node = ETComparisonFactory::MakeNewQuantifiedComparison(
            in_quantifier, in_comparisonType, varchar.Get(), fixture.m_column,
            Shared(new ProbeValue({TestCell::Null()})), AutoPtr<ETRelationalExpr>(subquery), in_isEmptyStringNull);
        node->Open();
        const ETBoolean result = node->Evaluate();
        out_moves = subquery->m_moveCount;
        return result;
    };
    size_t moves = 0;
    // Empty strings count as NULL: the NULL value is the empty string.
    EXPECT_EQ(ET_TRUE, evaluate(SE_QUANT_ANY, SE_COMP_EQ, true, moves));
    // The empty string differs from "a" in the first row and equals the second, which settles ANY,
    // so "b" is never read.
    EXPECT_EQ(2u, moves);
    EXPECT_EQ(ET_FALSE, evaluate(SE_QUANT_ALL, SE_COMP_LT, true, moves));
    // The empty string is less than "a" but not less than the empty second row, and one FALSE
    // settles ALL.
    EXPECT_EQ(2u, moves);
    // Otherwise every row is UNKNOWN, and all of them are read.
    EXPECT_EQ(ET_UNKNOWN, evaluate(SE_QUANT_ANY, SE_COMP_EQ, false, moves));
    // Three rows and the final move that finds no more. UNKNOWN settles nothing, since a later row
    // could still make ANY true or ALL false.
    EXPECT_EQ(4u, moves);
    EXPECT_EQ(ET_UNKNOWN, evaluate(SE_QUANT_ALL, SE_COMP_NE, false, moves));
    EXPECT_EQ(4u, moves);
}
