// The comparison and IN factories: the class chosen for every type code,
// unsigned flag and operator, the driver's functors taking precedence, and
// the refusals with their errors.
#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/ETree/Boolean/ComparisonAlgorithms/ETComparisonRelations.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/ETree/Boolean/ETComparisonT.h"
#include "SQLEngine/ETree/Boolean/ETInSQPredicateT.h"
#include "SQLEngine/ETree/ETValueTypeList.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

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

class NoDecision : public DSIExtBinaryBooleanFunctor
{
public:
    ETBoolean Evaluate() override { return ET_UNKNOWN; }
};

// A driver's functor factory that counts its comparison requests and,
// when told, supplies a functor for each.
class DriverFunctors : public DSIExtFunctorFactory
{
public:
    AutoPtr<DSIExtBinaryBooleanFunctor> CreateComparisonFunctor(SEComparisonType in_comparison, SqlTypeMetadata*,
                                                                const Tavro::DSI::DSIColumnMetadata&) override
    {
        m_asked.push_back(in_comparison);
        return AutoPtr<DSIExtBinaryBooleanFunctor>(m_suppliesAll ? new NoDecision() : nullptr);
    }

    std::vector<SEComparisonType> m_asked;
    bool m_suppliesAll = false;
};

struct FactoryFixture
{
    FactoryFixture() : m_collation(new CountingCollation()), m_column(SharedPtr<Tavro::DSI::ICollation>(m_collation)) {}

    AutoPtr<ETBooleanExpr> Comparison(SEComparisonType in_comparisonType, SqlTypeMetadata* in_type,
                                      bool in_isEmptyStringNull = false)
    {
        m_right = new ProbeValue({TestCell::Null()});
        return ETComparisonFactory::MakeNewComparison(in_comparisonType, in_type, m_column,
                                                      Shared(new ProbeValue({TestCell::Null()})), Shared(m_right),
                                                      &m_functors, in_isEmptyStringNull);
    }

    AutoPtr<ETBooleanExpr> InPredicate(SqlTypeMetadata* in_type, bool in_isEmptyStringNull = false)
    {
        return ETComparisonFactory::MakeNewInPredicate(in_type, m_column, Shared(new ProbeValue({TestCell::Null()})),
                                                       AutoPtr<ETRelationalExpr>(new FakeRelation({SQL_INTEGER}, {})),
                                                       &m_functors, in_isEmptyStringNull);
    }

    CountingCollation* m_collation;
    Tavro::DSI::DSIColumnMetadata m_column;
    DriverFunctors m_functors;
    // The right operand of the last comparison, NULL as its left one.
    ProbeValue* m_right = nullptr;
};

// The classes of the six comparisons and of the IN predicate of one family.
struct Family
{
    std::vector<std::type_index> m_comparisons;
    std::type_index m_inPredicate;
};

template <class T>
Family Typed()
{
    return Family{{typeid(ETComparisonT<ETRelationEQ::Typed<T>>), typeid(ETComparisonT<ETRelationNE::Typed<T>>),
                   typeid(ETComparisonT<ETRelationGT::Typed<T>>), typeid(ETComparisonT<ETRelationGE::Typed<T>>),
                   typeid(ETComparisonT<ETRelationLT::Typed<T>>), typeid(ETComparisonT<ETRelationLE::Typed<T>>)},
                  typeid(ETInSQPredicateT<ETEQFunctorT<T>>)};
}

template <bool B>
Family Char()
{
    return Family{{typeid(ETCharComparisonT<ETRelationEQ::Char<B>>), typeid(ETCharComparisonT<ETRelationNE::Char<B>>),
                   typeid(ETCharComparisonT<ETRelationGT::Char<B>>), typeid(ETCharComparisonT<ETRelationGE::Char<B>>),
                   typeid(ETCharComparisonT<ETRelationLT::Char<B>>), typeid(ETCharComparisonT<ETRelationLE::Char<B>>)},
                  typeid(ETCharInSQPredicateT<ETEQCharFunctorT<B>>)};
}

std::string Name(int16_t in_sqlType, bool in_isUnsigned)
{
    return std::to_string(in_sqlType) + (in_isUnsigned ? " unsigned" : "");
}

void ExpectFamily(FactoryFixture& io_fixture, int16_t in_sqlType, bool in_isUnsigned, bool in_isEmptyStringNull,
                  const Family& in_family)
{
    AutoPtr<SqlTypeMetadata> type = TypeOfCode(in_sqlType, in_isUnsigned);
    for (int op = SE_COMP_EQ; op <= SE_COMP_LE; ++op)
    {
        AutoPtr<ETBooleanExpr> node =
            io_fixture.Comparison(static_cast<SEComparisonType>(op), type.Get(), in_isEmptyStringNull);
        ASSERT_FALSE(node.IsNull());
        EXPECT_EQ(in_family.m_comparisons[op], std::type_index(typeid(*node)))
            << Name(in_sqlType, in_isUnsigned) << " operator " << op;
        EXPECT_EQ(op, dynamic_cast<ETComparison&>(*node).GetComparisonType());
        // NULL against NULL: the typed nodes do not read the right side, the
        // character ones do; with empty strings as NULL they compare equal.
        const bool isChar =
            in_family.m_inPredicate == std::type_index(typeid(ETCharInSQPredicateT<ETEQCharFunctorT<true>>)) ||
            in_family.m_inPredicate == std::type_index(typeid(ETCharInSQPredicateT<ETEQCharFunctorT<false>>));
        const ETBoolean result = node->Evaluate();
        EXPECT_EQ(isChar ? 1u : 0u, io_fixture.m_right->m_retrieveCalls) << Name(in_sqlType, in_isUnsigned);
        if (!(isChar && in_isEmptyStringNull))
        {
            EXPECT_EQ(ET_UNKNOWN, result) << Name(in_sqlType, in_isUnsigned) << " operator " << op;
        }
    }
    AutoPtr<ETBooleanExpr> in = io_fixture.InPredicate(type.Get(), in_isEmptyStringNull);
    EXPECT_EQ(in_family.m_inPredicate, std::type_index(typeid(*in))) << Name(in_sqlType, in_isUnsigned) << " IN";
}

} // namespace

TEST(ComparisonFactoryTest, TheTypeCodeAndFlagChooseTheValueTypeAndTheOperatorTheRelation)
{
    using namespace Tavro::Support;
    struct Case
    {
        int16_t m_sqlType;
        Family m_signed;
        Family m_unsigned;
    };
    std::vector<Case> cases;
    ForEachTypedCode([&](int16_t in_code, auto in_signed, auto in_unsigned) {
        cases.push_back({in_code, Typed<typename decltype(in_signed)::type>(),
                         Typed<typename decltype(in_unsigned)::type>()});
    });
    FactoryFixture fixture;
    for (const Case& c : cases)
    {
        // The empty-string choice changes nothing for typed codes.
        ExpectFamily(fixture, c.m_sqlType, false, true, c.m_signed);
        ExpectFamily(fixture, c.m_sqlType, true, false, c.m_unsigned);
    }
    EXPECT_EQ(0u, fixture.m_collation->m_collators);
    // The driver was asked first every time, IN always with EQ.
    EXPECT_EQ(std::size(cases) * 2 * 7, fixture.m_functors.m_asked.size());
}

TEST(ComparisonFactoryTest, CharacterCodesCompareThroughACollatorOfTheEmptyStringChoice)
{
    FactoryFixture fixture;
    const int16_t codes[] = {SQL_WLONGVARCHAR, SQL_WVARCHAR, SQL_WCHAR, SQL_LONGVARCHAR, SQL_CHAR, SQL_VARCHAR};
    for (int16_t code : codes)
    {
        ExpectFamily(fixture, code, false, true, Char<true>());
        ExpectFamily(fixture, code, false, false, Char<false>());
    }
    EXPECT_EQ(std::size(codes) * 2 * 7, fixture.m_collation->m_collators);
}

TEST(ComparisonFactoryTest, TypesWithoutANodeAreRefusedWithTheirErrors)
{
    FactoryFixture fixture;
    for (int16_t code : {int16_t(SQL_BINARY), int16_t(SQL_VARBINARY), int16_t(SQL_LONGVARBINARY)})
    {
        AutoPtr<SqlTypeMetadata> type = TypeOfCode(code, false);
        EXPECT_TRUE(RaisesInternal("InvalidOperation", "MakeNewComparison", "ETComparisonFactory",
                                   [&] { fixture.Comparison(SE_COMP_EQ, type.Get()); }));
        // The type is refused before the operator.
        EXPECT_TRUE(RaisesInternal("InvalidOperation", "MakeNewComparison", "ETComparisonFactory",
                                   [&] { fixture.Comparison(static_cast<SEComparisonType>(6), type.Get()); }));
        EXPECT_TRUE(RaisesInternal("InvalidOperation", "MakeNewInPredicate", "ETComparisonFactory",
                                   [&] { fixture.InPredicate(type.Get()); }));
    }
    for (int16_t code : {int16_t(0), int16_t(13), int16_t(94), int16_t(-12), int16_t(114)})
    {
        AutoPtr<SqlTypeMetadata> type = TypeOfCode(code, false);
        const std::string name = Tavro::Support::SingletonWrapperT<Tavro::Support::SqlDataTypeUtilities>::GetInstance()
                                     ->GetStringForSqlType(code)
                                     .GetAsUTF8();
        ASSERT_FALSE(name.empty());
        const std::string pattern = "[0-9]+\\|InvalidSqlDataType\\|" + name + "\\|ETComparisonFactory\\|[0-9]+";
        EXPECT_TRUE(std::regex_match(FerrowTest::RaisedErrorText([&] { fixture.Comparison(SE_COMP_LT, type.Get()); }),
                                     std::regex(pattern)))
            << code;
        EXPECT_TRUE(std::regex_match(FerrowTest::RaisedErrorText([&] { fixture.InPredicate(type.Get()); }),
                                     std::regex(pattern)))
            << code;
    }
    EXPECT_EQ(0u, fixture.m_collation->m_collators);
}

TEST(ComparisonFactoryTest, AnUnknownOperatorOrAMissingCollatorIsAnInvalidArgument)
{
    FactoryFixture fixture;
    const SEComparisonType unknown = static_cast<SEComparisonType>(6);
    AutoPtr<SqlTypeMetadata> integer = TypeOfCode(SQL_INTEGER, false);
    AutoPtr<SqlTypeMetadata> varchar = TypeOfCode(SQL_VARCHAR, false);
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETComparisonFactory",
                               [&] { fixture.Comparison(unknown, integer.Get()); }));
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETComparisonFactory",
                               [&] { fixture.Comparison(unknown, varchar.Get(), true); }));
    // The collator was made before the operator was refused.
    EXPECT_EQ(1u, fixture.m_collation->m_collators);
    fixture.m_collation->m_makesNone = true;
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETComparisonFactory",
                               [&] { fixture.Comparison(SE_COMP_EQ, varchar.Get()); }));
    EXPECT_TRUE(
        RaisesInternal("InvalidArgument", "", "ETComparisonFactory", [&] { fixture.InPredicate(varchar.Get()); }));
}

TEST(ComparisonFactoryTest, MissingArgumentsAreRefusedBeforeTheDriverIsAsked)
{
    FactoryFixture fixture;
    AutoPtr<SqlTypeMetadata> integer = TypeOfCode(SQL_INTEGER, false);
    const auto value = [] { return Shared(new ProbeValue({TestCell::Null()})); };
    const auto subquery = [] { return AutoPtr<ETRelationalExpr>(new FakeRelation({SQL_INTEGER}, {})); };
    const SharedPtr<ETValueExpr> none;
    const auto compare = [&](SqlTypeMetadata* in_type, SharedPtr<ETValueExpr> in_left, SharedPtr<ETValueExpr> in_right,
                             IFunctorFactory* in_functors) {
        return [=, &fixture] {
            ETComparisonFactory::MakeNewComparison(SE_COMP_EQ, in_type, fixture.m_column, in_left, in_right,
                                                   in_functors, false);
        };
    };
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETComparisonFactory",
                               compare(integer.Get(), none, value(), &fixture.m_functors)));
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETComparisonFactory",
                               compare(integer.Get(), value(), none, &fixture.m_functors)));
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETComparisonFactory",
                               compare(nullptr, value(), value(), &fixture.m_functors)));
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETComparisonFactory",
                               compare(integer.Get(), value(), value(), nullptr)));
    const auto in = [&](SqlTypeMetadata* in_type, SharedPtr<ETValueExpr> in_left, bool in_hasSubquery,
                        IFunctorFactory* in_functors) {
        return [=, &fixture, &subquery] {
            ETComparisonFactory::MakeNewInPredicate(in_type, fixture.m_column, in_left,
                                                    in_hasSubquery ? subquery() : AutoPtr<ETRelationalExpr>(),
                                                    in_functors, false);
        };
    };
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETComparisonFactory",
                               in(integer.Get(), none, true, &fixture.m_functors)));
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETComparisonFactory",
                               in(integer.Get(), value(), false, &fixture.m_functors)));
    EXPECT_TRUE(
        RaisesInternal("InvalidArgument", "", "ETComparisonFactory", in(nullptr, value(), true, &fixture.m_functors)));
    EXPECT_TRUE(
        RaisesInternal("InvalidArgument", "", "ETComparisonFactory", in(integer.Get(), value(), true, nullptr)));
    EXPECT_TRUE(fixture.m_functors.m_asked.empty());
}

TEST(ComparisonFactoryTest, ADriverThatSuppliesEveryFunctorTakesEveryComparison)
{
    FactoryFixture fixture;
    fixture.m_functors.m_suppliesAll = true;
    for (int16_t code : {int16_t(SQL_INTEGER), int16_t(SQL_VARCHAR), int16_t(SQL_VARBINARY), int16_t(SQL_INTERVAL_DAY),
                         int16_t(SQL_GUID)})
    {
        AutoPtr<SqlTypeMetadata> type = TypeOfCode(code, false);
        for (int op = SE_COMP_EQ; op <= 6; ++op)
        {
            AutoPtr<ETBooleanExpr> node = fixture.Comparison(static_cast<SEComparisonType>(op), type.Get());
            EXPECT_EQ(std::type_index(typeid(ETComparison)), std::type_index(typeid(*node))) << code << " " << op;
            // The driver's functor evaluates.
            EXPECT_EQ(ET_UNKNOWN, node->Evaluate());
        }
        AutoPtr<ETBooleanExpr> in = fixture.InPredicate(type.Get());
        EXPECT_EQ(std::type_index(typeid(ETInSQPredicate)), std::type_index(typeid(*in))) << code;
        EXPECT_EQ(SE_COMP_EQ, fixture.m_functors.m_asked.back());
    }
    EXPECT_EQ(0u, fixture.m_collation->m_collators);
}
