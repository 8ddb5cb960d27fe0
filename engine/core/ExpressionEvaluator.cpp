#include "engine/core/ExpressionEvaluator.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <new>
#include <utility>

namespace Tvr
{
namespace
{
constexpr int kConstant = 1;
constexpr int kMaxArity = 7;
// Parentheses and one-argument calls recurse in the parser, and every node is evaluated and freed
// recursively: both depths are bounded so that hostile text fails to compile instead of overflowing
// the stack.
constexpr int kMaxNesting = 256;
constexpr int kMaxTreeDepth = 1024;
} // namespace

struct te_expr
{
    int type;
    // Which arithmetic operator the node is, so evaluation computes it in place (0: none).
    int op;
    union
    {
        double value;
        const double* bound;
        const void* function;
    };
    void* context;
    int depth;
    te_expr* parameters[kMaxArity];
};

namespace
{
int TypeMask(int type)
{
    return type & 0x1F;
}

bool IsCallable(int type)
{
    return (TypeMask(type) & (TE_FUNCTION0 | TE_CLOSURE0)) != 0;
}

bool IsClosure(int type)
{
    return (TypeMask(type) & TE_CLOSURE0) != 0;
}

bool IsPure(int type)
{
    return (type & TE_FLAG_PURE) != 0;
}

int Arity(int type)
{
    return IsCallable(type) ? (type & 7) : 0;
}

bool IsValidType(int type)
{
    if ((type & ~0x3F) != 0)
    {
        return false;
    }
    const int mask = TypeMask(type);
    return mask == TE_VARIABLE || (mask >= TE_FUNCTION0 && mask <= TE_CLOSURE7);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// ASCII only: bytes of UTF-8 sequences are never part of a name.
bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/* Operators and built-ins */

double Add(double a, double b)
{
    return a + b;
}
double Subtract(double a, double b)
{
    return a - b;
}
double Multiply(double a, double b)
{
    return a * b;
}
double Divide(double a, double b)
{
    return a / b;
}
double Modulo(double a, double b)
{
    return std::fmod(a, b);
}
double Power(double a, double b)
{
    return std::pow(a, b);
}
double Negate(double a)
{
    return -a;
}
double Comma(double, double b)
{
    return b;
}

double Pi()
{
    return 3.14159265358979323846;
}
double E()
{
    return 2.71828182845904523536;
}
double Abs(double a)
{
    return std::fabs(a);
}
double Acos(double a)
{
    return std::acos(a);
}
double Asin(double a)
{
    return std::asin(a);
}
double Atan(double a)
{
    return std::atan(a);
}
double Atan2(double y, double x)
{
    return std::atan2(y, x);
}
double Ceil(double a)
{
    return std::ceil(a);
}
double Cos(double a)
{
    return std::cos(a);
}
double Cosh(double a)
{
    return std::cosh(a);
}
double Exp(double a)
{
    return std::exp(a);
}
double Floor(double a)
{
    return std::floor(a);
}
double NaturalLog(double a)
{
    return std::log(a);
}
double Log10(double a)
{
    return std::log10(a);
}
double Sin(double a)
{
    return std::sin(a);
}
double Sinh(double a)
{
    return std::sinh(a);
}
double Sqrt(double a)
{
    return std::sqrt(a);
}
double Tan(double a)
{
    return std::tan(a);
}
double Tanh(double a)
{
    return std::tanh(a);
}

// Factorial of the integer part; NaN below zero, infinity once the product leaves 64 bits.
double Factorial(double a)
{
    if (std::isnan(a) || a < 0.0)
    {
        return NAN;
    }
    if (a > UINT_MAX)
    {
        return INFINITY;
    }
    const uint64_t count = static_cast<unsigned int>(a);
    uint64_t result = 1;
    for (uint64_t i = 1; i <= count; ++i)
    {
        if (i > UINT64_MAX / result)
        {
            return INFINITY;
        }
        result *= i;
    }
    return static_cast<double>(result);
}

// Combinations of the integer parts; the running product is always a binomial coefficient, so the
// division is exact and the loop ends within a few dozen steps by overflow at the latest.
double Combinations(double n, double r)
{
    if (std::isnan(n) || std::isnan(r) || n < 0.0 || r < 0.0 || n < r)
    {
        return NAN;
    }
    if (n > UINT_MAX || r > UINT_MAX)
    {
        return INFINITY;
    }
    const uint64_t un = static_cast<unsigned int>(n);
    uint64_t ur = static_cast<unsigned int>(r);
    if (ur > un / 2)
    {
        ur = un - ur;
    }
    uint64_t result = 1;
    for (uint64_t i = 1; i <= ur; ++i)
    {
        const uint64_t factor = un - ur + i;
        if (result > UINT64_MAX / factor)
        {
            return INFINITY;
        }
        result *= factor;
        result /= i;
    }
    return static_cast<double>(result);
}

double Permutations(double n, double r)
{
    return Combinations(n, r) * Factorial(r);
}

template <class F> const void* Address(F function)
{
    return reinterpret_cast<const void*>(function);
}

enum ArithmeticOperator
{
    kNoOperator = 0,
    kAddOperator,
    kSubtractOperator,
    kMultiplyOperator,
    kDivideOperator
};

int OperatorOf(int type, const void* function)
{
    if (type != (TE_FUNCTION2 | TE_FLAG_PURE))
    {
        return kNoOperator;
    }
    if (function == Address(&Add))
    {
        return kAddOperator;
    }
    if (function == Address(&Subtract))
    {
        return kSubtractOperator;
    }
    if (function == Address(&Multiply))
    {
        return kMultiplyOperator;
    }
    if (function == Address(&Divide))
    {
        return kDivideOperator;
    }
    return kNoOperator;
}

// Sorted by name for the binary search. A function-local table: compiling from another static
// initializer must not meet it unfilled.
const te_variable* Builtins(size_t* count)
{
    static const te_variable sBuiltins[] = {
        {"abs", Address(&Abs), TE_FUNCTION1 | TE_FLAG_PURE, nullptr},
        {"acos", Address(&Acos), TE_FUNCTION1 | TE_FLAG_PURE, nullptr},
        {"asin", Address(&Asin), TE_FUNCTION1 | TE_FLAG_PURE, nullptr},
        {"atan", Address(&Atan), TE_FUNCTION1 | TE_FLAG_PURE, nullptr},
        {"atan2", Address(&Atan2), TE_FUNCTION2 | TE_FLAG_PURE, nullptr},
        {"ceil", Address(&Ceil), TE_FUNCTION1 | TE_FLAG_PURE, nullptr},
        {"cos", Address(&Cos), TE_FUNCTION1 | TE_FLAG_PURE, nullptr},
        {"cosh", Address(&Cosh), TE_FUNCTION1 | TE_FLAG_PURE, nullptr},
        {"e", Address(&E), TE_FUNCTION0 | TE_FLAG_PURE, nullptr},
        {"exp", Address(&Exp), TE_FUNCTION1 | TE_FLAG_PURE, nullptr},
        {"fac", Address(&Factorial), TE_FUNCTION1 | TE_FLAG_PURE, nullptr},
        {"floor", Address(&Floor), TE_FUNCTION1 | TE_FLAG_PURE, nullptr},
        {"ln", Address(&NaturalLog), TE_FUNCTION1 | TE_FLAG_PURE, nullptr},
        {"log", Address(&Log10), TE_FUNCTION1 | TE_FLAG_PURE, nullptr},
        {"log10", Address(&Log10), TE_FUNCTION1 | TE_FLAG_PURE, nullptr},
        {"ncr", Address(&Combinations), TE_FUNCTION2 | TE_FLAG_PURE, nullptr},
        {"npr", Address(&Permutations), TE_FUNCTION2 | TE_FLAG_PURE, nullptr},
        {"pi", Address(&Pi), TE_FUNCTION0 | TE_FLAG_PURE, nullptr},
        {"pow", Address(&Power), TE_FUNCTION2 | TE_FLAG_PURE, nullptr},
        {"sin", Address(&Sin), TE_FUNCTION1 | TE_FLAG_PURE, nullptr},
        {"sinh", Address(&Sinh), TE_FUNCTION1 | TE_FLAG_PURE, nullptr},
        {"sqrt", Address(&Sqrt), TE_FUNCTION1 | TE_FLAG_PURE, nullptr},
        {"tan", Address(&Tan), TE_FUNCTION1 | TE_FLAG_PURE, nullptr},
        {"tanh", Address(&Tanh), TE_FUNCTION1 | TE_FLAG_PURE, nullptr},
    };
    *count = sizeof(sBuiltins) / sizeof(sBuiltins[0]);
    return sBuiltins;
}

bool NameEquals(const char* name, const char* start, size_t length)
{
    return name != nullptr && std::strncmp(name, start, length) == 0 && name[length] == '\0';
}

const te_variable* FindBuiltin(const char* start, size_t length)
{
    size_t high = 0;
    const te_variable* builtins = Builtins(&high);
    size_t low = 0;
    while (low < high)
    {
        const size_t middle = low + (high - low) / 2;
        int order = std::strncmp(start, builtins[middle].name, length);
        if (order == 0 && builtins[middle].name[length] != '\0')
        {
            order = -1;
        }
        if (order == 0)
        {
            return &builtins[middle];
        }
        if (order < 0)
        {
            high = middle;
        }
        else
        {
            low = middle + 1;
        }
    }
    return nullptr;
}

// Numbers are read in the C locale whatever the process locale is: "1.5" is one and a half everywhere.
locale_t CLocale()
{
    static const locale_t sLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return sLocale;
}

// Reads a number at text (a digit or '.'); returns the end, or text when nothing was read.
const char* ReadNumber(const char* text, double* value)
{
    const locale_t locale = CLocale();
    if (locale != static_cast<locale_t>(0))
    {
        char* end = nullptr;
        *value = strtod_l(text, &end, locale);
        return end;
    }
    const std::from_chars_result result = std::from_chars(text, text + std::strlen(text), *value);
    return result.ec == std::errc() ? result.ptr : text;
}

void FreeParameters(te_expr* node)
{
    for (int i = 0; i < kMaxArity; ++i)
    {
        te_free(node->parameters[i]);
        node->parameters[i] = nullptr;
    }
}

template <size_t> using DoubleArgument = double;

template <size_t... I> double CallFunction(const te_expr* node, const double* args, std::index_sequence<I...>)
{
    using Function = double (*)(DoubleArgument<I>...);
    return reinterpret_cast<Function>(const_cast<void*>(node->function))(args[I]...);
}

template <size_t... I> double CallClosure(const te_expr* node, const double* args, std::index_sequence<I...>)
{
    using Function = double (*)(void*, DoubleArgument<I>...);
    return reinterpret_cast<Function>(const_cast<void*>(node->function))(node->context, args[I]...);
}

template <size_t N> double Call(const te_expr* node, const double* args)
{
    if (IsClosure(node->type))
    {
        return CallClosure(node, args, std::make_index_sequence<N>());
    }
    return CallFunction(node, args, std::make_index_sequence<N>());
}

enum class Token
{
    Null,
    Error,
    End,
    Separator,
    Open,
    Close,
    Number,
    Variable,
    Infix,
    Function
};

class Parser
{
public:
    Parser(const char* text, const te_variable* variables, int count)
        : mStart(text), mNext(text), mVariables(variables), mVariableCount(variables != nullptr ? count : 0)
    {
    }

    te_expr* Compile(int* error)
    {
        NextToken();
        te_expr* root = List();
        if (mOutOfMemory)
        {
            te_free(root);
            *error = -1;
            return nullptr;
        }
        if (mToken != Token::End)
        {
            te_free(root);
            const std::ptrdiff_t position = mNext - mStart;
            *error = position <= 0 ? 1 : (position > INT_MAX ? INT_MAX : static_cast<int>(position));
            return nullptr;
        }
        Optimize(root);
        *error = 0;
        return root;
    }

private:
    const te_variable* FindVariable(const char* start, size_t length) const
    {
        for (int i = 0; i < mVariableCount; ++i)
        {
            if (NameEquals(mVariables[i].name, start, length))
            {
                return &mVariables[i];
            }
        }
        return FindBuiltin(start, length);
    }

    void ReadName()
    {
        const char* start = mNext;
        while (IsLetter(*mNext) || IsDigit(*mNext) || *mNext == '_')
        {
            ++mNext;
        }
        const te_variable* variable = FindVariable(start, static_cast<size_t>(mNext - start));
        if (variable == nullptr || variable->address == nullptr || !IsValidType(variable->type))
        {
            mToken = Token::Error;
            return;
        }
        if (TypeMask(variable->type) == TE_VARIABLE)
        {
            mToken = Token::Variable;
            mBound = static_cast<const double*>(variable->address);
            return;
        }
        mToken = Token::Function;
        mFunctionType = variable->type;
        mFunction = variable->address;
        mContext = variable->context;
    }

    // Leaves mNext just past the token it read; a compile error reports that offset.
    void NextToken()
    {
        mToken = Token::Null;
        do
        {
            const char c = *mNext;
            if (c == '\0')
            {
                mToken = Token::End;
                return;
            }
            if (IsDigit(c) || c == '.')
            {
                const char* end = ReadNumber(mNext, &mValue);
                if (end == mNext)
                {
                    ++mNext;
                    mToken = Token::Error;
                }
                else
                {
                    mNext = end;
                    mToken = Token::Number;
                }
                continue;
            }
            if (IsLetter(c))
            {
                ReadName();
                continue;
            }
            ++mNext;
            switch (c)
            {
            case '+':
            case '-':
            case '*':
            case '/':
            case '^':
            case '%':
                mToken = Token::Infix;
                mOperator = c;
                break;
            case '(':
                mToken = Token::Open;
                break;
            case ')':
                mToken = Token::Close;
                break;
            case ',':
                mToken = Token::Separator;
                break;
            case ' ':
            case '\t':
            case '\n':
            case '\r':
                break;
            default:
                mToken = Token::Error;
                break;
            }
        } while (mToken == Token::Null);
    }

    // Takes ownership of the arguments: on failure they are freed and the parse is marked failed.
    te_expr* NewNode(int type, const void* function, void* context, te_expr* const* args, int arity)
    {
        int depth = 0;
        for (int i = 0; i < arity; ++i)
        {
            if (args[i] != nullptr && args[i]->depth > depth)
            {
                depth = args[i]->depth;
            }
        }
        te_expr* node = depth < kMaxTreeDepth ? new (std::nothrow) te_expr() : nullptr;
        if (node == nullptr)
        {
            if (depth < kMaxTreeDepth)
            {
                mOutOfMemory = true;
            }
            for (int i = 0; i < arity; ++i)
            {
                te_free(args[i]);
            }
            mToken = Token::Error;
            return nullptr;
        }
        node->type = type;
        node->function = function;
        node->op = OperatorOf(type, function);
        node->context = context;
        node->depth = depth + 1;
        for (int i = 0; i < arity; ++i)
        {
            node->parameters[i] = args[i];
        }
        return node;
    }

    te_expr* NewLeaf(int type) { return NewNode(type, nullptr, nullptr, nullptr, 0); }

    te_expr* NewOperator(double (*function)(double, double), te_expr* left, te_expr* right)
    {
        te_expr* args[2] = {left, right};
        return NewNode(TE_FUNCTION2 | TE_FLAG_PURE, Address(function), nullptr, args, 2);
    }

    te_expr* FunctionCall()
    {
        const int type = mFunctionType;
        const void* function = mFunction;
        void* context = mContext;
        const int arity = Arity(type);
        te_expr* args[kMaxArity] = {};
        NextToken();
        if (arity == 0)
        {
            if (mToken == Token::Open)
            {
                NextToken();
                if (mToken != Token::Close)
                {
                    mToken = Token::Error;
                    return nullptr;
                }
                NextToken();
            }
        }
        else if (arity == 1)
        {
            args[0] = PowerLevel();
        }
        else
        {
            if (mToken != Token::Open)
            {
                mToken = Token::Error;
                return nullptr;
            }
            int i = 0;
            for (; i < arity; ++i)
            {
                NextToken();
                args[i] = Expr();
                if (mToken != Token::Separator)
                {
                    break;
                }
            }
            if (mToken != Token::Close || i != arity - 1)
            {
                mToken = Token::Error;
                for (te_expr* arg : args)
                {
                    te_free(arg);
                }
                return nullptr;
            }
            NextToken();
        }
        return NewNode(type, function, context, args, arity);
    }

    // base = number | variable | function call | "(" list ")"
    te_expr* Base()
    {
        if (mNesting >= kMaxNesting)
        {
            mToken = Token::Error;
            return nullptr;
        }
        ++mNesting;
        te_expr* result = nullptr;
        switch (mToken)
        {
        case Token::Number:
            result = NewLeaf(kConstant);
            if (result != nullptr)
            {
                result->value = mValue;
                NextToken();
            }
            break;
        case Token::Variable:
            result = NewLeaf(TE_VARIABLE);
            if (result != nullptr)
            {
                result->bound = mBound;
                NextToken();
            }
            break;
        case Token::Function:
            result = FunctionCall();
            break;
        case Token::Open:
            NextToken();
            result = List();
            if (mToken != Token::Close)
            {
                mToken = Token::Error;
            }
            else
            {
                NextToken();
            }
            break;
        default:
            mToken = Token::Error;
            break;
        }
        --mNesting;
        return result;
    }

    // power = {("-" | "+")} base
    te_expr* PowerLevel()
    {
        bool negative = false;
        while (mToken == Token::Infix && (mOperator == '+' || mOperator == '-'))
        {
            if (mOperator == '-')
            {
                negative = !negative;
            }
            NextToken();
        }
        te_expr* result = Base();
        if (negative)
        {
            te_expr* args[1] = {result};
            result = NewNode(TE_FUNCTION1 | TE_FLAG_PURE, Address(&Negate), nullptr, args, 1);
        }
        return result;
    }

    // factor = power {"^" power}, left to right
    te_expr* Factor()
    {
        te_expr* result = PowerLevel();
        while (mToken == Token::Infix && mOperator == '^')
        {
            NextToken();
            te_expr* right = PowerLevel();
            result = NewOperator(&Power, result, right);
        }
        return result;
    }

    // term = factor {("*" | "/" | "%") factor}
    te_expr* Term()
    {
        te_expr* result = Factor();
        while (mToken == Token::Infix && (mOperator == '*' || mOperator == '/' || mOperator == '%'))
        {
            const char op = mOperator;
            NextToken();
            te_expr* right = Factor();
            result = NewOperator(op == '*' ? &Multiply : (op == '/' ? &Divide : &Modulo), result, right);
        }
        return result;
    }

    // expr = term {("+" | "-") term}
    te_expr* Expr()
    {
        te_expr* result = Term();
        while (mToken == Token::Infix && (mOperator == '+' || mOperator == '-'))
        {
            const char op = mOperator;
            NextToken();
            te_expr* right = Term();
            result = NewOperator(op == '+' ? &Add : &Subtract, result, right);
        }
        return result;
    }

    // list = expr {"," expr}
    te_expr* List()
    {
        te_expr* result = Expr();
        while (mToken == Token::Separator)
        {
            NextToken();
            te_expr* right = Expr();
            result = NewOperator(&Comma, result, right);
        }
        return result;
    }

    // Pure calls whose arguments are all constant are replaced by their value once, at compile time.
    static void Optimize(te_expr* node)
    {
        if (node->type == kConstant || node->type == TE_VARIABLE || !IsPure(node->type))
        {
            return;
        }
        const int arity = Arity(node->type);
        bool known = true;
        for (int i = 0; i < arity; ++i)
        {
            Optimize(node->parameters[i]);
            if (node->parameters[i]->type != kConstant)
            {
                known = false;
            }
        }
        if (known)
        {
            const double value = te_eval(node);
            FreeParameters(node);
            node->type = kConstant;
            node->op = kNoOperator;
            node->value = value;
            node->depth = 1;
        }
    }

    const char* mStart;
    const char* mNext;
    const te_variable* mVariables;
    int mVariableCount;
    Token mToken = Token::Null;
    char mOperator = 0;
    double mValue = 0.0;
    const double* mBound = nullptr;
    int mFunctionType = 0;
    const void* mFunction = nullptr;
    void* mContext = nullptr;
    int mNesting = 0;
    bool mOutOfMemory = false;
};
} // namespace

te_expr* te_compile(const char* expression, const te_variable* variables, int var_count, int* error)
{
    int ignored = 0;
    int* position = error != nullptr ? error : &ignored;
    if (expression == nullptr)
    {
        *position = 1;
        return nullptr;
    }
    Parser parser(expression, variables, var_count);
    return parser.Compile(position);
}

namespace
{
double Evaluate(const te_expr* node);

bool IsLeaf(const te_expr* node)
{
    return node->type == kConstant || TypeMask(node->type) == TE_VARIABLE;
}

double Leaf(const te_expr* node)
{
    return node->type == kConstant ? node->value : *node->bound;
}

// Constants, bound values and operators over two of them are most of an operator's operands ("a*2"):
// compute them without another call.
inline double Operand(const te_expr* node)
{
    if (IsLeaf(node))
    {
        return Leaf(node);
    }
    if (node->op != kNoOperator && IsLeaf(node->parameters[0]) && IsLeaf(node->parameters[1]))
    {
        const double left = Leaf(node->parameters[0]);
        const double right = Leaf(node->parameters[1]);
        switch (node->op)
        {
        case kAddOperator:
            return left + right;
        case kSubtractOperator:
            return left - right;
        case kMultiplyOperator:
            return left * right;
        default:
            return left / right;
        }
    }
    return Evaluate(node);
}

double Evaluate(const te_expr* node)
{
    // The four arithmetic operators make up most nodes of a typical expression: they are computed in
    // place rather than through their function pointers. Left before right, as for every call.
    switch (node->op)
    {
    case kAddOperator:
    {
        const double left = Operand(node->parameters[0]);
        return left + Operand(node->parameters[1]);
    }
    case kSubtractOperator:
    {
        const double left = Operand(node->parameters[0]);
        return left - Operand(node->parameters[1]);
    }
    case kMultiplyOperator:
    {
        const double left = Operand(node->parameters[0]);
        return left * Operand(node->parameters[1]);
    }
    case kDivideOperator:
    {
        const double left = Operand(node->parameters[0]);
        return left / Operand(node->parameters[1]);
    }
    default:
        break;
    }
    if (node->type == kConstant)
    {
        return node->value;
    }
    if (TypeMask(node->type) == TE_VARIABLE)
    {
        return *node->bound;
    }
    // Arguments are evaluated left to right, so closures and "random" see a fixed order.
    double args[kMaxArity];
    const int arity = Arity(node->type);
    for (int i = 0; i < arity; ++i)
    {
        args[i] = Evaluate(node->parameters[i]);
    }
    switch (arity)
    {
    case 0:
        return Call<0>(node, args);
    case 1:
        return Call<1>(node, args);
    case 2:
        return Call<2>(node, args);
    case 3:
        return Call<3>(node, args);
    case 4:
        return Call<4>(node, args);
    case 5:
        return Call<5>(node, args);
    case 6:
        return Call<6>(node, args);
    default:
        return Call<7>(node, args);
    }
}
} // namespace

double te_eval(const te_expr* expression)
{
    return expression == nullptr ? NAN : Evaluate(expression);
}

void te_free(te_expr* expression)
{
    if (expression == nullptr)
    {
        return;
    }
    FreeParameters(expression);
    delete expression;
}

double te_interp(const char* expression, int* error)
{
    te_expr* compiled = te_compile(expression, nullptr, 0, error);
    if (compiled == nullptr)
    {
        return NAN;
    }
    const double value = te_eval(compiled);
    te_free(compiled);
    return value;
}
} // namespace Tvr
