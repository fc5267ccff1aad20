#include "DecimalArithmetic.h"

#include "DecimalValues.h"
#include "IntegralArithmetic.h"
#include "SparkCasts.h"
#include "SparkDecimal.h"
#include "SparkFormatFunctions.h"
#include "SparkFunctions.h"
#include "SparkTime.h"
#include "SparkTypes.h"
#include "SqlEngine.h"
#include "TextUtilities.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace FerrowTestServer {

namespace {

using Id = hive::TTypeId;

// --- tokens ---

enum class TokenKind
{
    Word,
    Number,
    String,
    Name, // a quoted identifier
    Operator,
    Open,
    Close,
    Comma,
    Other
};

struct Token
{
    TokenKind kind;
    std::size_t begin;
    std::size_t end;
};

bool IsNameChar(char c)
{
    return IsWordChar(c) || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsDigitChar(char c)
{
    return c >= '0' && c <= '9';
}

// Where a quoted text that opens at `at` ends (past its closer); a doubled
// closer stands for itself.
std::size_t QuotedEnd(const std::string& sql, std::size_t at)
{
    const char closer = CloserOf(sql[at]);
    for (std::size_t i = at + 1; i < sql.size(); ++i)
    {
        if (sql[i] == closer)
        {
            if (closer != ']' && i + 1 < sql.size() && sql[i + 1] == closer)
            {
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    return sql.size();
}

std::size_t NumberEnd(const std::string& sql, std::size_t at)
{
    std::size_t i = at;
    while (i < sql.size() && IsDigitChar(sql[i]))
    {
        ++i;
    }
    if (i < sql.size() && sql[i] == '.')
    {
        ++i;
        while (i < sql.size() && IsDigitChar(sql[i]))
        {
            ++i;
        }
    }
    if (i < sql.size() && (sql[i] == 'e' || sql[i] == 'E'))
    {
        std::size_t exponent = i + 1;
        if (exponent < sql.size() && (sql[exponent] == '+' || sql[exponent] == '-'))
        {
            ++exponent;
        }
        if (exponent < sql.size() && IsDigitChar(sql[exponent]))
        {
            i = exponent;
            while (i < sql.size() && IsDigitChar(sql[i]))
            {
                ++i;
            }
        }
    }
    return i;
}

// Where the blanks and comments from `at` end.
std::size_t SkipSpace(const std::string& sql, std::size_t at)
{
    while (at < sql.size())
    {
        if (std::isspace(static_cast<unsigned char>(sql[at])))
        {
            ++at;
        }
        else if (sql.compare(at, 2, "--") == 0)
        {
            const std::size_t line = sql.find('\n', at);
            at = line == std::string::npos ? sql.size() : line + 1;
        }
        else if (sql.compare(at, 2, "/*") == 0)
        {
            const std::size_t close = sql.find("*/", at + 2);
            at = close == std::string::npos ? sql.size() : close + 2;
        }
        else
        {
            break;
        }
    }
    return at;
}

std::vector<Token> Tokenize(const std::string& sql)
{
    static const char* const kLongOperators[] = {"->>", "||", "<=", ">=", "==", "!=", "<>", "<<", ">>", "->"};
    std::vector<Token> tokens;
    for (std::size_t i = SkipSpace(sql, 0); i < sql.size(); i = SkipSpace(sql, i))
    {
        const char c = sql[i];
        Token token{TokenKind::Operator, i, i + 1};
        if (c == '\'')
        {
            token = {TokenKind::String, i, QuotedEnd(sql, i)};
        }
        else if (c == '"' || c == '`' || c == '[')
        {
            token = {TokenKind::Name, i, QuotedEnd(sql, i)};
        }
        else if (IsDigitChar(c) || (c == '.' && i + 1 < sql.size() && IsDigitChar(sql[i + 1])))
        {
            token = {TokenKind::Number, i, NumberEnd(sql, i)};
        }
        else if (IsNameChar(c) || c == '?' || c == ':' || c == '@')
        {
            std::size_t end = i + 1;
            while (end < sql.size() && IsNameChar(sql[end]))
            {
                ++end;
            }
            token = {IsNameChar(c) ? TokenKind::Word : TokenKind::Other, i, end};
        }
        else if (c == '(' || c == ')' || c == ',')
        {
            token.kind = c == '(' ? TokenKind::Open : c == ')' ? TokenKind::Close : TokenKind::Comma;
        }
        else
        {
            for (const char* longOperator : kLongOperators)
            {
                if (sql.compare(i, std::string_view(longOperator).size(), longOperator) == 0)
                {
                    token.end = i + std::string_view(longOperator).size();
                    break;
                }
            }
        }
        tokens.push_back(token);
        i = token.end;
    }
    return tokens;
}

// --- typed expressions ---

enum class Kind
{
    Unknown, // untyped: its operation stays SQLite's
    Column,  // a name whose declared type is not read yet
    Decimal,
    Integral,
    Double,
    Text, // read as a DOUBLE in arithmetic, cast to the number's type in a comparison
    Other // a type that takes no part in arithmetic
};

// An expression parsed and rendered: its text for SQLite and its type.
struct Node
{
    std::string text;
    Kind kind = Kind::Unknown;
    // DECIMAL: its type; an integer: the DECIMAL it widens to.
    DecimalShape shape;
    // An integer: its type, which the arithmetic keeps and wraps within.
    Id::type integral = Id::INT_TYPE;
    // A number literal's text, its sign in; an integer literal widens to as
    // many digits as it has.
    std::string literal;
    bool integerLiteral = false;
    // A number literal in any of the shim's forms.
    bool number = false;
    bool rewritten = false;
    // A column of the FROM clause's tables and whether its type is CHAR(n).
    bool column = false;
    bool fixedLength = false;
    // A DATE: text beside it in a comparison is cast to a DATE.
    bool date = false;
};

// What a range of tokens renders to; its only expression when it is one.
struct Rendered
{
    std::string text;
    std::optional<Node> only;
};

// Words that begin no operand. REPLACE, LEFT, RIGHT and IF also name
// functions, which a parenthesis follows.
bool IsKeyword(const std::string& upper, bool call)
{
    static const char* const kKeywords[] = {
        "SELECT", "FROM",    "WHERE",     "GROUP",    "BY",        "HAVING",  "ORDER",   "LIMIT",     "OFFSET",
        "UNION",  "ALL",     "INTERSECT", "EXCEPT",   "AND",       "OR",      "NOT",     "IS",        "IN",
        "LIKE",   "GLOB",    "REGEXP",    "MATCH",    "BETWEEN",   "AS",      "ON",      "JOIN",      "INNER",
        "OUTER",  "CROSS",   "NATURAL",   "USING",    "WHEN",      "THEN",    "ELSE",    "END",       "DISTINCT",
        "ASC",    "DESC",    "NULLS",     "FIRST",    "LAST",      "INSERT",  "INTO",    "VALUES",    "UPDATE",
        "SET",    "DELETE",  "CREATE",    "TABLE",    "WITH",      "ESCAPE",  "COLLATE", "EXISTS",    "WINDOW",
        "OVER",   "PARTITION", "FILTER",  "ROWS",     "RANGE",     "DROP",    "VIEW",    "ISNULL",    "NOTNULL",
        "FULL",   "ALTER",   "ADD",       "PRIMARY",  "KEY",       "DEFAULT", "CHECK",   "UNIQUE",    "RECURSIVE"};
    static const char* const kAlsoFunctions[] = {"REPLACE", "LEFT", "RIGHT", "IF"};
    if (std::any_of(std::begin(kKeywords), std::end(kKeywords), [&](const char* k) { return upper == k; }))
    {
        return true;
    }
    return !call && std::any_of(std::begin(kAlsoFunctions), std::end(kAlsoFunctions),
                                [&](const char* k) { return upper == k; });
}

bool IsClauseEnd(const std::string& upper)
{
    static const char* const kClauses[] = {"WHERE", "GROUP", "HAVING", "WINDOW", "ORDER",
                                           "LIMIT", "UNION", "INTERSECT", "EXCEPT"};
    return std::any_of(std::begin(kClauses), std::end(kClauses), [&](const char* k) { return upper == k; });
}

// The DECIMAL an integer type widens to in decimal arithmetic.
int IntegerDigits(Id::type id)
{
    switch (id)
    {
    case Id::TINYINT_TYPE:
        return 3;
    case Id::SMALLINT_TYPE:
        return 5;
    case Id::INT_TYPE:
        return 10;
    default:
        return 20;
    }
}

// Where an integer type stands among the integers, narrowest first.
int IntegralRank(Id::type id)
{
    switch (id)
    {
    case Id::TINYINT_TYPE:
        return 0;
    case Id::SMALLINT_TYPE:
        return 1;
    case Id::INT_TYPE:
        return 2;
    default:
        return 3;
    }
}

std::string IntegralName(Id::type id)
{
    switch (id)
    {
    case Id::TINYINT_TYPE:
        return "TINYINT";
    case Id::SMALLINT_TYPE:
        return "SMALLINT";
    case Id::INT_TYPE:
        return "INT";
    default:
        return "BIGINT";
    }
}

// An integer literal is an INT, a BIGINT past INT's range.
Id::type IntegerLiteralId(std::string_view literal)
{
    std::int64_t value = 0;
    const char* first = literal.data() + (!literal.empty() && literal[0] == '+' ? 1 : 0);
    const auto read = std::from_chars(first, literal.data() + literal.size(), value);
    const bool fitsInt = read.ec == std::errc() && value >= std::numeric_limits<std::int32_t>::min() &&
                         value <= std::numeric_limits<std::int32_t>::max();
    return fitsInt ? Id::INT_TYPE : Id::BIGINT_TYPE;
}

Node Typed(Node node, const SparkType& type)
{
    switch (type.id)
    {
    case Id::DECIMAL_TYPE:
        node.kind = Kind::Decimal;
        node.shape = {type.precision, type.scale};
        break;
    case Id::TINYINT_TYPE:
    case Id::SMALLINT_TYPE:
    case Id::INT_TYPE:
    case Id::BIGINT_TYPE:
        node.kind = Kind::Integral;
        node.shape = {IntegerDigits(type.id), 0};
        node.integral = type.id;
        break;
    case Id::FLOAT_TYPE:
    case Id::DOUBLE_TYPE:
        node.kind = Kind::Double;
        break;
    case Id::STRING_TYPE:
    case Id::CHAR_TYPE:
    case Id::VARCHAR_TYPE:
        node.kind = Kind::Text;
        break;
    case Id::DATE_TYPE:
        node.kind = Kind::Other;
        node.date = true;
        break;
    default:
        node.kind = Kind::Other;
        break;
    }
    return node;
}

// Calls whose value is a DATE whatever their arguments: the shim's DATE
// literal, CAST to DATE and current_date(), and Spark's date functions.
bool IsDateCall(const std::string& upper)
{
    static const char* const kDateFunctions[] = {"DATE_ADD", "DATE_SUB", "ADD_MONTHS", "LAST_DAY", "NEXT_DAY",
                                                 "TO_DATE",  "MAKE_DATE", "TRUNC",     "CURDATE"};
    return upper == UpperText(kDateLiteral) || upper == UpperText(kCastToDate) || upper == UpperText(kCurrentDate) ||
           std::any_of(std::begin(kDateFunctions), std::end(kDateFunctions),
                       [&](const char* name) { return upper == name; });
}

// A number literal's node: an integer, a DECIMAL of its digits, or with an
// exponent a DOUBLE.
Node LiteralNode(std::string text, std::string literal)
{
    Node node;
    node.text = std::move(text);
    node.literal = std::move(literal);
    node.number = true;
    const std::string_view digits = std::string_view(node.literal).substr(node.literal.find_first_not_of("+-"));
    if (digits.find_first_of("eE") != std::string_view::npos)
    {
        node.kind = Kind::Double;
        return node;
    }
    if (digits.find('.') == std::string_view::npos)
    {
        const std::size_t significant = digits.find_first_not_of('0') == std::string_view::npos
                                            ? 1
                                            : digits.size() - digits.find_first_not_of('0');
        node.kind = Kind::Integral;
        node.integerLiteral = true;
        node.shape = {static_cast<int>(std::min<std::size_t>(significant, 38)), 0};
        node.integral = IntegerLiteralId(node.literal);
        return node;
    }
    const std::optional<DecimalShape> shape = ParseDecimalShape(DecimalLiteralType(node.literal));
    node.kind = shape ? Kind::Decimal : Kind::Unknown;
    node.shape = shape.value_or(DecimalShape{});
    return node;
}

// An operand as the exact functions read it: a literal with a point as its
// text, which a double would round.
std::string OperandText(const Node& node)
{
    if (!node.literal.empty() && !node.integerLiteral)
    {
        return QuoteLiteral(node.literal);
    }
    return node.text;
}

std::string CallText(const char* function, const std::vector<std::string>& arguments)
{
    std::string text = std::string(function) + "(";
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        text += (i == 0 ? "" : ", ") + arguments[i];
    }
    return text + ")";
}

// An operator of arithmetic at a token: its character, level (2 binds
// tighter) and token count. The shim writes "/" as "* 1.0 /" so that SQLite
// divides integers as doubles; that is one division.
struct Operation
{
    char symbol = 0;
    int level = 0;
    std::size_t tokens = 0;
};

class Rewriter
{
public:
    Rewriter(sqlite3* db, const std::string& sql) : m_db(db), m_sql(sql), m_tokens(Tokenize(sql))
    {
        std::vector<std::size_t> open;
        m_partner.assign(m_tokens.size(), std::string::npos);
        for (std::size_t k = 0; k < m_tokens.size(); ++k)
        {
            if (m_tokens[k].kind == TokenKind::Open)
            {
                open.push_back(k);
            }
            else if (m_tokens[k].kind == TokenKind::Close && !open.empty())
            {
                m_partner[open.back()] = k;
                m_partner[k] = open.back();
                open.pop_back();
            }
        }
    }

    std::string Run()
    {
        if (m_tokens.empty())
        {
            return m_sql;
        }
        return Gap(0) + Render(0, m_tokens.size(), "").text + m_sql.substr(m_tokens.back().end);
    }

private:
    std::string TokenText(std::size_t k) const
    {
        return m_sql.substr(m_tokens[k].begin, m_tokens[k].end - m_tokens[k].begin);
    }

    std::string Upper(std::size_t k) const { return UpperText(TokenText(k)); }

    bool IsWord(std::size_t k, const char* upper) const
    {
        return k < m_tokens.size() && m_tokens[k].kind == TokenKind::Word && Upper(k) == upper;
    }

    // The blanks and comments before token k.
    std::string Gap(std::size_t k) const
    {
        const std::size_t from = k == 0 ? 0 : m_tokens[k - 1].end;
        return m_sql.substr(from, m_tokens[k].begin - from);
    }

    // The text of tokens [first, last) as written.
    std::string Span(std::size_t first, std::size_t last) const
    {
        return first >= last ? "" : m_sql.substr(m_tokens[first].begin, m_tokens[last - 1].end - m_tokens[first].begin);
    }

    // The token after a group or token at k, at the same depth.
    std::size_t Next(std::size_t k) const
    {
        return m_tokens[k].kind == TokenKind::Open && m_partner[k] != std::string::npos ? m_partner[k] + 1 : k + 1;
    }

    // The FROM clause of the SELECT at k, which ends before `to`; empty when
    // it has none.
    std::string FromClauseOf(std::size_t select, std::size_t to) const
    {
        std::size_t from = std::string::npos;
        std::size_t k = select + 1;
        for (; k < to; k = Next(k))
        {
            if (m_tokens[k].kind == TokenKind::Operator && TokenText(k) == ";")
            {
                break;
            }
            if (m_tokens[k].kind != TokenKind::Word)
            {
                continue;
            }
            const std::string upper = Upper(k);
            if (from == std::string::npos && upper == "FROM")
            {
                from = k;
            }
            else if (upper == "SELECT" || IsClauseEnd(upper))
            {
                break;
            }
        }
        return from == std::string::npos ? "" : Span(from, k);
    }

    // The type SQLite declares for the expression over the FROM clause;
    // empty when it declares none.
    std::string DeclaredTypeOver(const std::string& expression, const std::string& from)
    {
        const std::string probe = "SELECT " + expression + " " + from;
        auto cached = m_probes.find(probe);
        if (cached == m_probes.end())
        {
            sqlite3_stmt* raw = nullptr;
            std::string declared;
            if (sqlite3_prepare_v2(m_db, probe.c_str(), static_cast<int>(probe.size()), &raw, nullptr) == SQLITE_OK &&
                raw != nullptr && sqlite3_column_count(raw) == 1 && sqlite3_column_decltype(raw, 0) != nullptr)
            {
                declared = sqlite3_column_decltype(raw, 0);
            }
            sqlite3_finalize(raw);
            cached = m_probes.emplace(probe, declared).first;
        }
        return cached->second;
    }

    // Reads the column's declared type over the FROM clause, and where that
    // has no such column, over it and the FROM clauses of the queries
    // around it (a correlated subquery's column of its outer query).
    void Resolve(Node& node, const std::string& from)
    {
        if (node.kind != Kind::Column)
        {
            return;
        }
        node.kind = Kind::Unknown;
        if (from.empty())
        {
            return;
        }
        std::string declared = DeclaredTypeOver(node.text, from);
        std::string combined = from;
        for (auto outer = m_enclosing.find(from); declared.empty() && outer != m_enclosing.end() &&
                                                  outer->second.size() > 4;
             outer = m_enclosing.find(outer->second))
        {
            combined += "," + outer->second.substr(4);
            declared = DeclaredTypeOver(node.text, combined);
        }
        if (!declared.empty())
        {
            const SparkType type = ParseDeclaredType(declared);
            node = Typed(node, type);
            node.column = true;
            node.fixedLength = type.id == Id::CHAR_TYPE && declared.find('(') != std::string::npos;
        }
    }

    std::optional<Operation> OperationAt(std::size_t k, std::size_t to) const
    {
        if (k >= to || m_tokens[k].kind != TokenKind::Operator)
        {
            return std::nullopt;
        }
        const std::string text = TokenText(k);
        if (text == "*" && k + 2 < to && m_tokens[k + 1].kind == TokenKind::Number && TokenText(k + 1) == "1.0" &&
            TokenText(k + 2) == "/")
        {
            return Operation{'/', 2, 3};
        }
        if (text == "+" || text == "-")
        {
            return Operation{text[0], 1, 1};
        }
        if (text == "*" || text == "/" || text == "%")
        {
            return Operation{text[0], 2, 1};
        }
        return std::nullopt;
    }

    Node Combine(const Operation& operation, Node left, Node right, std::string written, const std::string& from)
    {
        Resolve(left, from);
        Resolve(right, from);
        Node node;
        node.text = std::move(written);
        const auto either = [&](Kind kind) { return left.kind == kind || right.kind == kind; };
        if (either(Kind::Unknown) || either(Kind::Other))
        {
            return node;
        }
        const std::string symbol = QuoteLiteral(std::string(1, operation.symbol));
        if (either(Kind::Text))
        {
            // Spark reads a text operand of arithmetic as a DOUBLE.
            node.text = CallText(kTypedArithmetic, {symbol, OperandText(left), OperandText(right), "'DOUBLE'"});
            node.kind = Kind::Double;
            node.rewritten = true;
            return node;
        }
        if (left.kind == Kind::Integral && right.kind == Kind::Integral && operation.symbol != '/')
        {
            // The wider operand's type, wrapping within it.
            node.integral = IntegralRank(left.integral) >= IntegralRank(right.integral) ? left.integral : right.integral;
            node.text = CallText(kTypedArithmetic, {symbol, OperandText(left), OperandText(right),
                                                    QuoteLiteral(IntegralName(node.integral))});
            node.kind = Kind::Integral;
            node.shape = {std::max(left.shape.precision, right.shape.precision), 0};
            node.rewritten = true;
            return node;
        }
        if (either(Kind::Double) || (left.kind == Kind::Integral && right.kind == Kind::Integral))
        {
            const bool integral = !either(Kind::Double) && operation.symbol != '/';
            node.kind = integral ? Kind::Integral : Kind::Double;
            node.shape = {std::max(left.shape.precision, right.shape.precision), 0};
            return node;
        }
        const DecimalShape shape = ArithmeticResultShape(operation.symbol, left.shape, right.shape);
        node.text = CallText(kDecimalOperation, {QuoteLiteral(std::string(1, operation.symbol)), OperandText(left),
                                                 OperandText(right), QuoteLiteral(DecimalShapeName(shape))});
        node.kind = Kind::Decimal;
        node.shape = shape;
        node.rewritten = true;
        return node;
    }

    std::optional<Node> Chain(std::size_t& i, std::size_t to, const std::string& from, int level = 1)
    {
        std::optional<Node> left = level == 2 ? Unary(i, to, from) : Chain(i, to, from, 2);
        while (left)
        {
            const std::optional<Operation> operation = OperationAt(i, to);
            if (!operation || operation->level != level)
            {
                break;
            }
            const std::size_t at = i;
            std::size_t rightAt = i + operation->tokens;
            std::optional<Node> right = level == 2 ? Unary(rightAt, to, from) : Chain(rightAt, to, from, 2);
            if (!right)
            {
                break;
            }
            const std::size_t rightFirst = at + operation->tokens;
            std::string written = left->text + Gap(at) + Span(at, rightFirst) + Gap(rightFirst) + right->text;
            left = Combine(*operation, std::move(*left), std::move(*right), std::move(written), from);
            i = rightAt;
        }
        return left;
    }

    bool IsComparisonAt(std::size_t k, std::size_t to) const
    {
        if (k >= to || m_tokens[k].kind != TokenKind::Operator)
        {
            return false;
        }
        static const char* const kComparisons[] = {"=", "==", "!=", "<>", "<", "<=", ">", ">="};
        const std::string text = TokenText(k);
        return std::any_of(std::begin(kComparisons), std::end(kComparisons), [&](const char* c) { return text == c; });
    }

    // Whether token k binds an operand tighter than a comparison does, so
    // that the operand beside it is no side of one.
    bool BindsTighter(std::size_t k, std::size_t to) const
    {
        return k < to && m_tokens[k].kind == TokenKind::Operator && TokenText(k) != ";" && !IsComparisonAt(k, to);
    }

    // The text as CAST reads it to the number's type, as Spark casts text
    // compared with a number.
    static std::string TextAsNumber(const std::string& text, const Node& number)
    {
        const bool integral = number.kind == Kind::Integral;
        const std::string target = integral ? IntegralName(number.integral) : "DOUBLE";
        return "CAST(" + CallText(kCastToNumber, {text, QuoteLiteral(target)}) + " AS " +
               (integral ? "INTEGER" : "REAL") + ")";
    }

    // A CHAR column compared with a column of text of another type.
    static bool ComparesUnpadded(const Node& left, const Node& right)
    {
        return left.column && right.column && left.kind == Kind::Text && right.kind == Kind::Text &&
               left.fixedLength != right.fixedLength;
    }

    // An arithmetic expression, and when a comparison follows it, the
    // comparison: a text side compared with an integer or a DOUBLE is read
    // as that number's type. Not in an UPDATE's assignments, whose "=" sets.
    std::optional<Node> Comparison(std::size_t& i, std::size_t to, const std::string& from, bool assigning)
    {
        const std::size_t start = i;
        std::optional<Node> left = Chain(i, to, from);
        if (!left || assigning || !IsComparisonAt(i, to) || (start > 0 && BindsTighter(start - 1, to)))
        {
            return left;
        }
        const std::size_t at = i;
        std::size_t rightAt = at + 1;
        std::optional<Node> right = Chain(rightAt, to, from);
        if (!right || BindsTighter(rightAt, to))
        {
            return left;
        }
        Resolve(*left, from);
        Resolve(*right, from);
        const auto number = [](const Node& node) { return node.kind == Kind::Integral || node.kind == Kind::Double; };
        std::string leftText = left->text;
        std::string rightText = right->text;
        Node node;
        node.kind = Kind::Other;
        if ((left->kind == Kind::Text && right->kind == Kind::Decimal) ||
            (left->kind == Kind::Decimal && right->kind == Kind::Text))
        {
            // No DECIMAL holds every text: both sides are read as DOUBLEs.
            Node asDouble;
            asDouble.kind = Kind::Double;
            leftText = TextAsNumber(left->kind == Kind::Decimal ? OperandText(*left) : leftText, asDouble);
            rightText = TextAsNumber(right->kind == Kind::Decimal ? OperandText(*right) : rightText, asDouble);
            node.rewritten = true;
        }
        else if ((left->kind == Kind::Decimal && right->kind == Kind::Double) ||
                 (left->kind == Kind::Double && right->kind == Kind::Decimal))
        {
            // Spark compares a DECIMAL with a DOUBLE as DOUBLEs; SQLite
            // would compare the DECIMAL's text with the double's value.
            const bool decimalLeft = left->kind == Kind::Decimal;
            (decimalLeft ? leftText : rightText) =
                TextAsNumber(OperandText(decimalLeft ? *left : *right), decimalLeft ? *right : *left);
            node.rewritten = true;
        }
        else if ((left->date && right->kind == Kind::Text) || (right->date && left->kind == Kind::Text))
        {
            // Spark casts the text to a DATE: '2024-1-6' is 2024-01-06, and
            // text that is no date NULL.
            std::string& text = left->date ? rightText : leftText;
            text = CallText(kCastToDate, {text});
            node.rewritten = true;
        }
        else if (left->kind == Kind::Text && number(*right))
        {
            leftText = TextAsNumber(leftText, *right);
            node.rewritten = true;
        }
        else if (right->kind == Kind::Text && number(*left))
        {
            rightText = TextAsNumber(rightText, *left);
            node.rewritten = true;
        }
        else if (ComparesUnpadded(*left, *right))
        {
            // Spark pads a CHAR column beside a literal or another CHAR
            // column only: beside a VARCHAR or STRING column the texts
            // compare as they are, whichever side the CHAR stands on.
            (left->fixedLength ? leftText : rightText) += " COLLATE BINARY";
            node.rewritten = true;
        }
        node.text = leftText + Gap(at) + TokenText(at) + Gap(at + 1) + rightText;
        i = rightAt;
        return node;
    }

    std::optional<Node> Unary(std::size_t& i, std::size_t to, const std::string& from)
    {
        if (i >= to || m_tokens[i].kind != TokenKind::Operator || (TokenText(i) != "-" && TokenText(i) != "+"))
        {
            return Primary(i, to, from);
        }
        const std::string sign = TokenText(i);
        std::size_t at = i + 1;
        std::optional<Node> operand = Unary(at, to, from);
        if (!operand)
        {
            return std::nullopt;
        }
        const std::string written = sign + Gap(i + 1) + operand->text;
        i = at;
        if (!operand->literal.empty() && operand->literal.find_first_of("+-") != 0)
        {
            Node literal = LiteralNode(written, (sign == "-" ? "-" : "") + operand->literal);
            return literal;
        }
        Resolve(*operand, from);
        if (sign == "-" && (operand->kind == Kind::Integral || operand->kind == Kind::Text))
        {
            // Minus keeps an integer's type, wrapping (-(-128) of a TINYINT
            // is -128); of text it is a DOUBLE.
            const bool integral = operand->kind == Kind::Integral;
            operand->text = CallText(kTypedArithmetic, {"'-'", "0", OperandText(*operand),
                                                        QuoteLiteral(integral ? IntegralName(operand->integral)
                                                                              : std::string("DOUBLE"))});
            operand->kind = integral ? Kind::Integral : Kind::Double;
            operand->rewritten = true;
            operand->literal.clear();
            operand->integerLiteral = false;
            return operand;
        }
        if (sign == "-" && operand->kind == Kind::Decimal)
        {
            operand->text = CallText(kDecimalOperation, {"'-'", "0", OperandText(*operand),
                                                         QuoteLiteral(DecimalShapeName(operand->shape))});
            operand->rewritten = true;
            operand->literal.clear();
            return operand;
        }
        operand->text = written;
        operand->literal.clear();
        operand->integerLiteral = false;
        return operand;
    }

    // A parenthesised group's text, its inside rendered.
    Rendered Group(std::size_t open, const std::string& from)
    {
        const std::size_t close = m_partner[open];
        Rendered inside = open + 1 < close ? Render(open + 1, close, from) : Rendered{};
        inside.text = "(" + (open + 1 < close ? Gap(open + 1) : "") + inside.text + Gap(close) + ")";
        return inside;
    }

    std::optional<Node> Primary(std::size_t& i, std::size_t to, const std::string& from)
    {
        if (i >= to)
        {
            return std::nullopt;
        }
        const Token& token = m_tokens[i];
        switch (token.kind)
        {
        case TokenKind::Number:
        {
            ++i;
            return LiteralNode(TokenText(i - 1), TokenText(i - 1));
        }
        case TokenKind::String:
        case TokenKind::Other:
        {
            Node node;
            node.text = TokenText(i);
            node.kind = token.kind == TokenKind::String ? Kind::Text : Kind::Unknown;
            ++i;
            return node;
        }
        case TokenKind::Open:
        {
            if (m_partner[i] == std::string::npos || m_partner[i] >= to)
            {
                return std::nullopt;
            }
            const std::size_t open = i;
            i = m_partner[i] + 1;
            Rendered group = Group(open, from);
            if (IsScalarSubquery(open))
            {
                Node node;
                node.text = ScalarSubquery(group.text);
                return node;
            }
            Node node = group.only ? *group.only : Node{};
            // A rewritten call needs no parentheses, and an aggregate
            // around it is typed by it; the list of an IN keeps them, since
            // "x IN f(...)" would read f as a table.
            const bool listOfIn = open > 0 && IsWord(open - 1, "IN");
            node.text = node.rewritten && !listOfIn ? node.text : group.text;
            return node;
        }
        case TokenKind::Word:
            return WordPrimary(i, to, from);
        case TokenKind::Name:
            return NamePrimary(i, to);
        default:
            return std::nullopt;
        }
    }

    // Whether the group opened at `open` stands where a value does: after
    // an operator, a keyword of a condition or a select list, or as an
    // argument of a call; not where rows do (FROM, JOIN, IN, EXISTS, a
    // WITH's AS).
    bool InValuePosition(std::size_t open) const
    {
        if (open == 0)
        {
            return false;
        }
        const std::size_t before = open - 1;
        const TokenKind kind = m_tokens[before].kind;
        if (kind == TokenKind::Operator)
        {
            return TokenText(before) != ";" && TokenText(before) != ".";
        }
        if (kind == TokenKind::Open)
        {
            return IsCallAt(before) || InValuePosition(before);
        }
        if (kind == TokenKind::Comma)
        {
            // The list the comma parts: a select list, an ORDER or GROUP
            // BY, or a call's arguments; not FROM's tables.
            for (std::size_t k = before; k-- > 0;)
            {
                if (m_tokens[k].kind == TokenKind::Close && m_partner[k] != std::string::npos)
                {
                    k = m_partner[k];
                    continue;
                }
                if (m_tokens[k].kind == TokenKind::Open)
                {
                    return IsCallAt(k);
                }
                if (m_tokens[k].kind == TokenKind::Word && IsKeyword(Upper(k), false))
                {
                    return IsWord(k, "SELECT") || IsWord(k, "BY") || IsWord(k, "DISTINCT") || IsWord(k, "ALL");
                }
            }
            return false;
        }
        static const char* const kBeforeValues[] = {"SELECT", "WHERE", "AND",  "OR",      "NOT", "WHEN",
                                                    "THEN",   "ELSE",  "CASE", "ON",      "HAVING", "BETWEEN",
                                                    "BY",     "IS",    "LIKE", "DISTINCT", "SET"};
        return kind == TokenKind::Word && std::any_of(std::begin(kBeforeValues), std::end(kBeforeValues),
                                                      [&](const char* word) { return IsWord(before, word); });
    }

    // Whether the parenthesis opened at `open` holds a call's arguments.
    bool IsCallAt(std::size_t open) const
    {
        return open > 0 && m_tokens[open - 1].kind == TokenKind::Word && !IsKeyword(Upper(open - 1), true);
    }

    bool IsScalarSubquery(std::size_t open) const
    {
        return (IsWord(open + 1, "SELECT") || IsWord(open + 1, "WITH")) && InValuePosition(open);
    }

    // A scalar subquery's rows through the aggregate that answers its one
    // value or fails the statement for more; SQLite would answer the first
    // row's. The query keeps its correlation with the one around it.
    static std::string ScalarSubquery(const std::string& group)
    {
        return std::string("(WITH spark_scalar(v) AS ") + group + " SELECT " + kScalarSubqueryValue +
               "(v) FROM spark_scalar)";
    }

    // A name, qualified or not: a column.
    Node NamePrimary(std::size_t& i, std::size_t to)
    {
        const std::size_t first = i++;
        while (i + 1 < to && m_tokens[i].kind == TokenKind::Operator && TokenText(i) == "." &&
               (m_tokens[i + 1].kind == TokenKind::Word || m_tokens[i + 1].kind == TokenKind::Name ||
                TokenText(i + 1) == "*"))
        {
            i += 2;
        }
        Node node;
        node.text = Span(first, i);
        node.kind = TokenText(i - 1) == "*" ? Kind::Unknown : Kind::Column;
        return node;
    }

    std::optional<Node> WordPrimary(std::size_t& i, std::size_t to, const std::string& from)
    {
        const std::string upper = Upper(i);
        const bool call = i + 1 < to && m_tokens[i + 1].kind == TokenKind::Open && m_partner[i + 1] != std::string::npos &&
                          m_partner[i + 1] < to;
        if (IsKeyword(upper, call))
        {
            return std::nullopt;
        }
        if (upper == "CASE")
        {
            return CasePrimary(i, to, from);
        }
        if (!call)
        {
            if (upper == "NULL" || upper == "TRUE" || upper == "FALSE")
            {
                Node node;
                node.text = TokenText(i++);
                node.kind = upper == "NULL" ? Kind::Unknown : Kind::Other;
                return node;
            }
            return NamePrimary(i, to);
        }
        const std::size_t open = i + 1;
        const std::size_t close = m_partner[open];
        std::optional<Node> node;
        if (upper == "CAST")
        {
            node = CastPrimary(open, from);
        }
        else if (upper == "FLOOR" || upper == "CEIL" || upper == "CEILING")
        {
            node = CutPrimary(open, upper == "FLOOR" ? kDecimalFloor : kDecimalCeil, from);
        }
        else if (upper == "ROUND" || upper == "BROUND")
        {
            node = CutPrimary(open, upper == "ROUND" ? kDecimalRound : kDecimalBround, from);
        }
        if (!node)
        {
            node = CallPrimary(i, upper, from);
        }
        i = close + 1;
        return node;
    }

    Node CallPrimary(std::size_t name, const std::string& upper, const std::string& from)
    {
        Rendered arguments = Group(name + 1, from);
        Node node;
        node.text = TokenText(name) + Gap(name + 1) + arguments.text;
        if (upper == UpperText(kDecimalLiteral) && m_tokens[name + 2].kind == TokenKind::String)
        {
            // The shim's form of a literal too wide for a double.
            const std::string quoted = TokenText(name + 2);
            Node literal = LiteralNode(node.text, quoted.substr(1, quoted.size() - 2));
            // An integer beyond 64 bits is a DECIMAL of its digits.
            literal.kind = literal.kind == Kind::Integral ? Kind::Decimal : literal.kind;
            literal.integerLiteral = false;
            literal.literal.clear();
            return literal;
        }
        if (IsDateCall(upper))
        {
            node.kind = Kind::Other;
            node.date = true;
            return node;
        }
        if (upper == "SPARK_DOUBLE")
        {
            node.kind = Kind::Double;
            node.number = true;
            return node;
        }
        if (upper == "COUNT")
        {
            node.kind = Kind::Integral;
            node.shape = {20, 0};
            node.integral = Id::BIGINT_TYPE;
            return node;
        }
        static const char* const kKeepOrWiden[] = {"SUM", "AVG", "MIN", "MAX", "ABS"};
        if (!arguments.only || std::none_of(std::begin(kKeepOrWiden), std::end(kKeepOrWiden),
                                            [&](const char* k) { return upper == k; }))
        {
            return node;
        }
        Node argument = *arguments.only;
        Resolve(argument, from);
        node.kind = argument.kind;
        node.shape = argument.shape;
        node.integral = argument.integral;
        if (argument.kind == Kind::Decimal && (upper == "SUM" || upper == "AVG"))
        {
            // Spark widens a SUM by ten whole digits, an AVG by four digits
            // and four places.
            const int extra = upper == "SUM" ? 0 : 4;
            node.shape = {std::min(38, argument.shape.precision + (upper == "SUM" ? 10 : 4)),
                          std::min(38, argument.shape.scale + extra)};
        }
        else if (argument.kind == Kind::Integral && upper == "AVG")
        {
            node.kind = Kind::Double;
        }
        else if (argument.kind == Kind::Integral && upper == "SUM")
        {
            node.shape = {20, 0};
            node.integral = Id::BIGINT_TYPE;
        }
        else if (argument.kind == Kind::Column || argument.kind == Kind::Other ||
                 (argument.kind == Kind::Text && upper != "MIN" && upper != "MAX"))
        {
            node.kind = Kind::Unknown;
        }
        return node;
    }

    std::optional<Node> CasePrimary(std::size_t& i, std::size_t to, const std::string& from)
    {
        int nesting = 0;
        std::size_t end = i;
        for (; end < to; end = Next(end))
        {
            nesting += IsWord(end, "CASE") ? 1 : IsWord(end, "END") ? -1 : 0;
            if (nesting == 0)
            {
                break;
            }
        }
        if (end >= to || i + 1 >= end)
        {
            return std::nullopt;
        }
        Node node;
        node.text = TokenText(i) + Gap(i + 1) + Render(i + 1, end, from).text + Gap(end) + TokenText(end);
        i = end + 1;
        return node;
    }

    // CAST(x AS type): to a DECIMAL through the exact cast; the shim's
    // CAST(literal AS NUMERIC), which makes a literal compare as a number,
    // is that literal.
    std::optional<Node> CastPrimary(std::size_t open, const std::string& from)
    {
        const std::size_t close = m_partner[open];
        std::size_t as = std::string::npos;
        for (std::size_t k = open + 1; k < close; k = Next(k))
        {
            as = IsWord(k, "AS") ? k : as;
        }
        if (as == std::string::npos || as == open + 1 || as + 1 >= close)
        {
            return std::nullopt;
        }
        const std::string target = Upper(as + 1);
        const bool digits = as + 2 < close && m_tokens[as + 2].kind == TokenKind::Open;
        Rendered operand = Render(open + 1, as, from);
        const std::string written = TokenText(open - 1) + Gap(open) + "(" + Gap(open + 1) + operand.text + Gap(as) +
                                    Span(as, close) + Gap(close) + ")";
        if (target == "NUMERIC" && !digits && as + 2 == close && operand.only && operand.only->number)
        {
            Node literal = *operand.only;
            literal.text = written;
            return literal;
        }
        Node node;
        node.text = written;
        if (target == "DECIMAL" || target == "DEC" || target == "NUMERIC")
        {
            DecimalShape shape;
            if (digits)
            {
                const std::size_t inner = as + 3;
                const std::size_t innerClose = m_partner[as + 2];
                if (innerClose + 1 != close || m_tokens[inner].kind != TokenKind::Number)
                {
                    return std::nullopt;
                }
                const bool hasScale = inner + 2 < innerClose && m_tokens[inner + 1].kind == TokenKind::Comma;
                const std::optional<DecimalShape> parsed = ParseDecimalShape(
                    "DECIMAL(" + TokenText(inner) + "," + (hasScale ? TokenText(inner + 2) : std::string("0")) + ")");
                if (!parsed)
                {
                    return std::nullopt;
                }
                shape = *parsed;
            }
            node.text = CallText(kDecimalCast, {operand.only ? OperandText(*operand.only) : operand.text,
                                                QuoteLiteral(DecimalShapeName(shape))});
            node.kind = Kind::Decimal;
            node.shape = shape;
            node.rewritten = true;
            return node;
        }
        // Other targets as the type parser reads their names (INTEGER as
        // INT, REAL as FLOAT); a target with digits is no number here.
        node.kind = Kind::Other;
        return digits ? node : Typed(node, ParseDeclaredType(target));
    }

    // FLOOR(x, places) and CEIL(x, places): Spark cuts a DECIMAL, and an
    // integer or a DOUBLE made one first (a DOUBLE as DECIMAL(30,15)).
    // ROUND(x[, places]) and BROUND(...) round a DECIMAL to the same type
    // and leave other numbers their own.
    std::optional<Node> CutPrimary(std::size_t open, const char* function, const std::string& from)
    {
        const bool rounds = function == kDecimalRound || function == kDecimalBround;
        const std::size_t close = m_partner[open];
        std::size_t comma = std::string::npos;
        for (std::size_t k = open + 1; k < close; k = Next(k))
        {
            if (m_tokens[k].kind == TokenKind::Comma)
            {
                if (comma != std::string::npos)
                {
                    return std::nullopt;
                }
                comma = k;
            }
        }
        if ((comma == std::string::npos && !rounds) || comma == open + 1 || close == open + 1)
        {
            return std::nullopt;
        }
        int places = 0;
        if (comma != std::string::npos)
        {
            // The places: an integer literal, a sign before it or none.
            std::size_t number = comma + 1;
            const bool negative = number < close && TokenText(number) == "-";
            number += (negative || (number < close && TokenText(number) == "+")) ? 1 : 0;
            if (number + 1 != close || m_tokens[number].kind != TokenKind::Number ||
                TokenText(number).find_first_not_of("0123456789") != std::string::npos || TokenText(number).size() > 3)
            {
                return std::nullopt;
            }
            places = std::stoi(TokenText(number)) * (negative ? -1 : 1);
        }
        Rendered value = Render(open + 1, comma == std::string::npos ? close : comma, from);
        if (!value.only)
        {
            return std::nullopt;
        }
        Node operand = *value.only;
        Resolve(operand, from);
        std::string argument = OperandText(operand);
        DecimalShape shape = operand.shape;
        switch (operand.kind)
        {
        case Kind::Decimal:
            break;
        case Kind::Integral:
            if (rounds)
            {
                return std::nullopt;
            }
            // As an argument of a function an integer literal is an INT or
            // a BIGINT.
            if (operand.integerLiteral)
            {
                shape = {operand.shape.precision > 9 ? 20 : 10, 0};
            }
            break;
        case Kind::Double:
            if (rounds)
            {
                return std::nullopt;
            }
            shape = {30, 15};
            argument = CallText(kDecimalCast, {argument, QuoteLiteral(DecimalShapeName(shape))});
            break;
        default:
            return std::nullopt;
        }
        const DecimalShape result = CutResultShape(shape, places);
        Node node;
        node.text = CallText(function, {argument, std::to_string(places), QuoteLiteral(DecimalShapeName(result))});
        node.kind = Kind::Decimal;
        node.shape = result;
        node.rewritten = true;
        return node;
    }

    // Whether a select-list item ends before token k: nothing of it is left
    // that could be its alias.
    bool ItemEndsAt(std::size_t k, std::size_t to) const
    {
        if (k >= to || m_tokens[k].kind == TokenKind::Comma || TokenText(k) == ";")
        {
            return true;
        }
        return m_tokens[k].kind == TokenKind::Word && (Upper(k) == "FROM" || IsClauseEnd(Upper(k)));
    }

    // After a DOUBLE or DECIMAL operand, "[NOT] IN (SELECT ...)" rendered
    // so that the subquery's values compare as Spark compares them with
    // the operand: with a DOUBLE as DOUBLEs, with a DECIMAL by its value
    // (the DECIMAL's collation reads a double's text so). SQLite would
    // compare a DECIMAL's text with a double's value, which never match.
    // Nothing, i unmoved, for any other operand or list.
    std::string NumbersInSubquery(Node operand, std::size_t& i, std::size_t to, const std::string& from)
    {
        const std::size_t in = IsWord(i, "NOT") ? i + 1 : i;
        const std::size_t open = in + 1;
        if (!IsWord(in, "IN") || open >= to || m_tokens[open].kind != TokenKind::Open ||
            m_partner[open] == std::string::npos || m_partner[open] >= to || !IsWord(open + 1, "SELECT"))
        {
            return "";
        }
        Resolve(operand, from);
        if (operand.kind != Kind::Double && operand.kind != Kind::Decimal)
        {
            return "";
        }
        const std::size_t close = m_partner[open];
        const std::string value = operand.kind == Kind::Double
                                      ? "CAST(" + CallText(kCastToNumber, {"spark_in.v", "'DOUBLE'"}) + " AS REAL)"
                                      : std::string("CAST(spark_in.v AS TEXT)");
        const std::string text = Gap(i) + Span(i, open) + Gap(open) + "(WITH spark_in(v) AS (" + Gap(open + 1) +
                                 Render(open + 1, close, from).text + Gap(close) + ") SELECT " + value +
                                 " FROM spark_in)";
        i = close + 1;
        return text;
    }

    Rendered Render(std::size_t first, std::size_t to, std::string from)
    {
        Rendered rendered;
        std::size_t pieces = 0;
        bool selectList = false;
        bool itemStart = false;
        bool assigning = false;
        for (std::size_t i = first; i < to;)
        {
            if (m_tokens[i].kind == TokenKind::Word)
            {
                const std::string upper = Upper(i);
                assigning = upper == "SET" || (assigning && upper != "WHERE" && upper != "FROM" && upper != "RETURNING");
            }
            if (i != first)
            {
                rendered.text += Gap(i);
            }
            ++pieces;
            if (IsWord(i, "SELECT"))
            {
                const std::string enclosing = from;
                from = FromClauseOf(i, to);
                if (!from.empty() && !enclosing.empty() && from != enclosing)
                {
                    m_enclosing.emplace(from, enclosing);
                }
                selectList = true;
                itemStart = true;
                rendered.text += TokenText(i++);
                continue;
            }
            if (IsWord(i, "UPDATE"))
            {
                std::size_t set = i + 1;
                while (set < to && !IsWord(set, "SET"))
                {
                    set = Next(set);
                }
                from = "FROM " + Span(i + 1, set);
            }
            if (selectList && (IsWord(i, "FROM") || (m_tokens[i].kind == TokenKind::Word && IsClauseEnd(Upper(i)))))
            {
                selectList = false;
            }
            const std::size_t start = i;
            std::optional<Node> node = Comparison(i, to, from, assigning);
            if (node)
            {
                rendered.text += node->text;
                // An item rewritten within too (typeof(m * 2)) keeps its name.
                const bool changed = node->rewritten || node->text != Span(start, i);
                if (selectList && itemStart && changed && ItemEndsAt(i, to))
                {
                    // The name SQLite would give the item: its text.
                    rendered.text += " AS " + QuoteIdentifier(Span(start, i));
                }
                rendered.text += NumbersInSubquery(*node, i, to, from);
                itemStart = false;
                if (pieces == 1 && i == to)
                {
                    rendered.only = std::move(node);
                }
                continue;
            }
            itemStart = selectList && (m_tokens[i].kind == TokenKind::Comma || IsWord(i, "DISTINCT") ||
                                       IsWord(i, "ALL"));
            rendered.text += TokenText(i++);
        }
        return rendered;
    }

    sqlite3* m_db;
    const std::string& m_sql;
    std::vector<Token> m_tokens;
    std::vector<std::size_t> m_partner;
    std::map<std::string, std::string> m_probes;
    // A subquery's FROM clause to that of the query around it.
    std::map<std::string, std::string> m_enclosing;
};

// Whether the text has the word IN before a parenthesis.
bool HoldsInList(const std::string& upper)
{
    for (std::size_t at = upper.find("IN"); at != std::string::npos; at = upper.find("IN", at + 2))
    {
        const std::size_t next = upper.find_first_not_of(" \t\r\n", at + 2);
        if ((at == 0 || !IsNameChar(upper[at - 1])) && next != std::string::npos && upper[next] == '(')
        {
            return true;
        }
    }
    return false;
}

// Whether the text may hold decimal arithmetic at all: an operator, a CAST,
// a FLOOR, a CEIL, a ROUND or a BROUND; or a number compared with the
// values of an IN subquery, or a scalar subquery.
bool MayHoldDecimalWork(const std::string& sql)
{
    if (sql.find_first_of("+-*/%=<>") != std::string::npos)
    {
        return true;
    }
    const std::string upper = UpperText(sql);
    return upper.find("CAST") != std::string::npos || upper.find("FLOOR") != std::string::npos ||
           upper.find("CEIL") != std::string::npos || upper.find("ROUND") != std::string::npos || HoldsInList(upper) ||
           upper.find("SELECT", 1) != std::string::npos;
}

} // namespace

std::string WithExactDecimals(sqlite3* db, const std::string& sql)
{
    if (!MayHoldDecimalWork(sql))
    {
        return sql;
    }
    return Rewriter(db, sql).Run();
}

std::string DecimalTypeTold(const std::string& upperName, const std::string& arguments)
{
    if (upperName == UpperText(kTypedArithmetic))
    {
        return TypedArithmeticType(arguments);
    }
    static const char* const kNames[] = {kDecimalOperation, kDecimalCast,  kDecimalFloor,
                                         kDecimalCeil,      kDecimalRound, kDecimalBround};
    if (std::none_of(std::begin(kNames), std::end(kNames), [&](const char* name) { return upperName == UpperText(name); }))
    {
        return "";
    }
    const std::size_t close = arguments.find_last_not_of(" \t\r\n");
    const std::size_t open = close == std::string::npos || close == 0 ? std::string::npos : arguments.rfind('\'', close - 1);
    if (open == std::string::npos || arguments[close] != '\'')
    {
        return "";
    }
    const std::string type = arguments.substr(open + 1, close - open - 1);
    return ParseDecimalShape(type) ? type : "";
}

} // namespace FerrowTestServer
