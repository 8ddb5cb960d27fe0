/*
 * Turns arithmetic text into a compact program that can be evaluated repeatedly while the
 * variables it is bound to change. te_compile runs a recursive-descent Parser that pulls one token
 * at a time and builds nodes; pure constant calls are then folded, and Flatten measures and writes
 * the postfix steps that te_eval runs. A failed parse leaves the Error token, which no grammar
 * rule consumes, so each level unwinds and Compile frees the partial tree. The caller owns the
 * program until te_free, and the doubles, functions and contexts it points at must outlive its
 * last evaluation.
 */
#include "engine/core/ExpressionEvaluator.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <memory>
#include <new>
#include <utility>

namespace Tvr
{
namespace
{
// Node type of a literal or folded number. It has no callable bits, and code that looks at a
// node's type tests for it before treating the node as a call.
constexpr int kConstant = 1;
constexpr int kMaxArity = 7;
// Parentheses and one-argument calls recurse in the parser, and every node is evaluated and freed
// recursively: both depths are bounded so that hostile text fails to compile instead of overflowing
// the stack.
constexpr int kMaxNesting = 256;
// Needed besides the nesting limit because a flat chain deepens the tree without nesting: each
// operator in "1+1+1" puts the tree so far under a new node. 1023 such operators reach depth 1024,
// and the next one is refused.
constexpr int kMaxTreeDepth = 1024;
} // namespace

namespace
{
// The parse tree. A compiled expression is not kept in this form: the tree is lowered into one flat
// program (below) and freed, so that evaluating touches one small block instead of a node per term.
struct Node
{
    int type;
    union
    {
        // The type decides which member is live: a value for kConstant, a bound address for a
        // variable, a function for a call. Optimize has to read the function before it stores a
        // folded value over it.
        double value;
        const double* bound;
        const void* function;
    };
    void* context;
    // Levels in this subtree, 1 for a leaf. It is set by NewNode from the deepest argument, so the
    // limit is checked without walking the tree.
    int depth;
    // Slots beyond the arity stay null, which lets FreeParameters walk all seven without asking
    // for the type.
    Node* parameters[kMaxArity];
};

// Declared ahead of its definition because FreeParameters and FreeNode call each other.
void FreeNode(Node* node);
} // namespace

// A compiled expression: this header, then its steps in the same block. The steps are in postfix order
// over a value stack; the operands of a call precede it, left to right, so closures and "random" see the
// order the text gives.
struct te_expr
{
    struct Step
    {
        int32_t opcode;
        // For a call: its te_variable type (arity, closure flag).
        int32_t type;
        // One slot per step, so a closure, which needs both a function and a context, takes two
        // consecutive steps.
        union
        {
            double value;
            const double* bound;
            const void* function;
            void* context;
        };
    };

    // Counts the context steps as well, so it is the number of array elements and not of
    // operations.
    int32_t count;
    // The most values the program holds on its stack at once.
    int32_t stackSize;

    // The steps begin directly behind the header, so a te_expr is usable only inside a block
    // allocated with room for them, as Flatten does. Copying the struct would leave the steps
    // behind.
    Step* Steps() { return reinterpret_cast<Step*>(this + 1); }
    const Step* Steps() const { return reinterpret_cast<const Step*>(this + 1); }
};
// Without this the first step, at this + 1, could lie at an address not aligned for its double and
// pointers.
static_assert(sizeof(te_expr) % alignof(te_expr::Step) == 0);

namespace
{
// Drops the pure flag, leaving the kind of the entry and, in its low three bits, the number of
// arguments.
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

// A variable reports 0 and a callable 0 to 7, so the result never exceeds kMaxArity and can size
// or index an argument array.
int Arity(int type)
{
    return IsCallable(type) ? (type & 7) : 0;
}

// Checks a type that comes from the caller's table. Bits above the low six are refused, and so are
// values that are neither a variable nor in the range from TE_FUNCTION0 to TE_CLOSURE7; ReadName
// turns a refusal into a compile error.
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
// Division by zero follows floating-point rules: 1/0 gives infinity and 0/0 gives NaN. Evaluation
// therefore has no error path for it.
double Divide(double a, double b)
{
    return a / b;
}
// The result takes the sign of the left operand, so "-7 % 3" is -1 and not 2.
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
// Both operands are evaluated before this runs, so a closure on the left of a comma still takes
// effect although its value is dropped.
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
    // Converting a double beyond the range of unsigned int is undefined, so such values leave
    // before the cast below.
    if (a > UINT_MAX)
    {
        return INFINITY;
    }
    const uint64_t count = static_cast<unsigned int>(a);
    uint64_t result = 1;
    for (uint64_t i = 1; i <= count; ++i)
    {
        // Tests the product before forming it, since an unsigned overflow would wrap silently. 20!
        // still fits; at i = 21 the quotient is 7, so the result is infinity. This also ends the
        // loop by its 21st step, however large the count.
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
    // Choosing r items equals leaving out n - r, so the smaller of the two is used to shorten the
    // loop. For ncr(5, 3), r becomes 2.
    if (ur > un / 2)
    {
        ur = un - ur;
    }
    uint64_t result = 1;
    for (uint64_t i = 1; i <= ur; ++i)
    {
        // The factors rise from n - r + 1 to n. For ncr(5, 2) the first step gives 4 / 1 = 4 and
        // the second 4 * 5 / 2 = 10; multiplying before dividing is what keeps each division
        // exact.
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

// Choosing r items and then ordering them: npr(5, 2) is 10 * 2 = 20. A NaN from Combinations, as
// for r greater than n, carries through the product.
double Permutations(double n, double r)
{
    return Combinations(n, r) * Factorial(r);
}

template <class F> const void* Address(F function)
{
    return reinterpret_cast<const void*>(function);
}

// Sorted by name for the binary search. A function-local table: compiling from another static
// initializer must not meet it unfilled.
const te_variable* Builtins(size_t* count)
{
    // A new row has to go where strncmp order puts it, a prefix before the longer name ("atan"
    // before "atan2"), or FindBuiltin may miss it and its neighbours. "log" is base ten like
    // "log10", and "ln" is the natural logarithm. "e" and "pi" are functions without arguments, so
    // they fold to constants like other pure calls.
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
    // The text is not terminated at length, so the comparison stops there and then asks whether
    // the table name ends too: "sin" must not match "sinh". After an equal comparison name[length]
    // is within the string, since the characters before it matched a name without null bytes.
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
        // Equal over the given length but longer in the table means the wanted name is a prefix
        // and sorts first. Looking up "tan" and meeting "tanh" therefore continues in the lower
        // half.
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
    // Created at the first number read and kept for the life of the process. A zero result sends
    // ReadNumber to from_chars, which ignores locales as well.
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

void FreeParameters(Node* node)
{
    for (int i = 0; i < kMaxArity; ++i)
    {
        FreeNode(node->parameters[i]);
        node->parameters[i] = nullptr;
    }
}

// Maps any index to double, so that expanding N indices spells a signature with N double
// parameters: for N = 2, double (*)(double, double).
template <size_t> using DoubleArgument = double;

template <size_t... I> double CallFunction(const void* function, const double* args, std::index_sequence<I...>)
{
    using Function = double (*)(DoubleArgument<I>...);
    return reinterpret_cast<Function>(const_cast<void*>(function))(args[I]...);
}

template <size_t... I>
double CallClosure(const void* function, void* context, const double* args, std::index_sequence<I...>)
{
    using Function = double (*)(void*, DoubleArgument<I>...);
    return reinterpret_cast<Function>(const_cast<void*>(function))(context, args[I]...);
}

// The type from the table is all that selects the signature. A function registered with the wrong
// arity, or a closure that does not take its context first, would be called through a mismatched
// pointer.
template <size_t N> double CallWith(int type, const void* function, void* context, const double* args)
{
    if (IsClosure(type))
    {
        return CallClosure(function, context, args, std::make_index_sequence<N>());
    }
    return CallFunction(function, args, std::make_index_sequence<N>());
}

// Calls a function or closure of any arity on its arguments laid out left to right.
double Call(int type, const void* function, void* context, const double* args)
{
    switch (Arity(type))
    {
    case 0:
        return CallWith<0>(type, function, context, args);
    case 1:
        return CallWith<1>(type, function, context, args);
    case 2:
        return CallWith<2>(type, function, context, args);
    case 3:
        return CallWith<3>(type, function, context, args);
    case 4:
        return CallWith<4>(type, function, context, args);
    case 5:
        return CallWith<5>(type, function, context, args);
    case 6:
        return CallWith<6>(type, function, context, args);
    // Arity is at most 7, so the default case stands for exactly seven arguments.
    default:
        return CallWith<7>(type, function, context, args);
    }
}

// What a program step does. The four arithmetic operators make up most steps of a typical expression:
// they are computed in place rather than through their function pointers.
enum Opcode : int32_t
{
    kPushConstant,
    kPushVariable,
    kAddStep,
    kSubtractStep,
    kMultiplyStep,
    kDivideStep,
    kCallStep,
    // Follows a closure's call step: the closure's context.
    kContextStep,
    // An operator whose right operand is a constant or a variable takes it from the step itself, in the
    // order of the four above: most operators of a typical expression have such an operand.
    kAddConstant,
    kSubtractConstant,
    kMultiplyConstant,
    kDivideConstant,
    kAddVariable,
    kSubtractVariable,
    kMultiplyVariable,
    kDivideVariable,
};

bool IsArithmetic(int32_t opcode)
{
    return opcode >= kAddStep && opcode <= kDivideStep;
}

bool IsLeaf(const Node* node)
{
    return node->type == kConstant || TypeMask(node->type) == TE_VARIABLE;
}

bool IsCall(const Node* node)
{
    return node->type != kConstant && IsCallable(node->type);
}

// Operators are recognised by the address of their function, which is why the parser builds them
// as ordinary two-argument pure calls. "%", "^" and "," have no opcode of their own and run as
// call steps.
int32_t OpcodeOf(const Node* node)
{
    if (node->type == kConstant)
    {
        return kPushConstant;
    }
    if (TypeMask(node->type) == TE_VARIABLE)
    {
        return kPushVariable;
    }
    if (node->type == (TE_FUNCTION2 | TE_FLAG_PURE))
    {
        if (node->function == Address(&Add))
        {
            return kAddStep;
        }
        if (node->function == Address(&Subtract))
        {
            return kSubtractStep;
        }
        if (node->function == Address(&Multiply))
        {
            return kMultiplyStep;
        }
        if (node->function == Address(&Divide))
        {
            return kDivideStep;
        }
    }
    return kCallStep;
}

// True when the node becomes one step that also carries its right operand.
bool IsFused(const Node* node)
{
    return IsArithmetic(OpcodeOf(node)) && IsLeaf(node->parameters[1]);
}

// The steps the tree lowers to, and in *height the stack it needs: each operand's own height on top of
// the values its left siblings leave.
int CountSteps(const Node* node, int* height)
{
    if (IsFused(node))
    {
        return 1 + CountSteps(node->parameters[0], height);
    }
    const int arity = IsCall(node) ? Arity(node->type) : 0;
    int steps = IsCall(node) && IsClosure(node->type) ? 2 : 1;
    int needed = 1;
    for (int i = 0; i < arity; ++i)
    {
        int operand = 0;
        steps += CountSteps(node->parameters[i], &operand);
        needed = std::max(needed, i + operand);
    }
    *height = needed;
    return steps;
}

// Writes the subtree at out and returns the position after its last step. Operands come before
// their operator, so running the steps in order finds the arguments already on the stack.
te_expr::Step* Lower(const Node* node, te_expr::Step* out)
{
    if (IsFused(node))
    {
        const Node* right = node->parameters[1];
        out = Lower(node->parameters[0], out);
        // The plain, constant and variable opcodes list the four operators in the same order, so
        // one offset from 0 to 3 converts between them. Division has offset 3 and becomes
        // kDivideConstant or kDivideVariable. Reordering one group alone would change what
        // expressions compute.
        const int32_t offset = OpcodeOf(node) - kAddStep;
        if (right->type == kConstant)
        {
            out->opcode = kAddConstant + offset;
            out->value = right->value;
        }
        else
        {
            out->opcode = kAddVariable + offset;
            out->bound = right->bound;
        }
        out->type = node->type;
        return out + 1;
    }
    const int arity = IsCall(node) ? Arity(node->type) : 0;
    for (int i = 0; i < arity; ++i)
    {
        out = Lower(node->parameters[i], out);
    }
    out->opcode = OpcodeOf(node);
    out->type = node->type;
    switch (out->opcode)
    {
    case kPushConstant:
        out->value = node->value;
        break;
    case kPushVariable:
        out->bound = node->bound;
        break;
    default:
        out->function = node->function;
        break;
    }
    ++out;
    // Run expects the context immediately after the call step and skips over it, so nothing may be
    // written between the two.
    if (IsCall(node) && IsClosure(node->type))
    {
        out->opcode = kContextStep;
        out->type = 0;
        out->context = node->context;
        ++out;
    }
    return out;
}

// The whole program in one block; null when memory ran out.
te_expr* Flatten(const Node* root)
{
    int height = 0;
    const int count = CountSteps(root, &height);
    void* block = ::operator new(sizeof(te_expr) + sizeof(te_expr::Step) * static_cast<size_t>(count), std::nothrow);
    if (block == nullptr)
    {
        return nullptr;
    }
    te_expr* program = new (block) te_expr();
    program->count = count;
    program->stackSize = height;
    Lower(root, program->Steps());
    return program;
}

// Programs of ordinary size run on a stack in the caller's frame; deeper ones (only heavily nested text
// gets there) on the heap.
constexpr int kFrameStack = 64;

// The stack needs room for at least stackSize values. The program is only read, so its state
// between runs lies in what it is bound to. For x*2+y with x = 3 and y = 4, the steps push 3,
// multiply in place to 6 and add y in place to give 10, using a single slot.
double Run(const te_expr& program, double* stack)
{
    const te_expr::Step* step = program.Steps();
    const te_expr::Step* const end = step + program.count;
    double* top = stack; // one past the topmost value
    for (; step != end; ++step)
    {
        switch (step->opcode)
        {
        case kPushConstant:
            *top++ = step->value;
            break;
        case kPushVariable:
            *top++ = *step->bound;
            break;
        case kAddStep:
            --top;
            top[-1] = top[-1] + top[0];
            break;
        case kSubtractStep:
            --top;
            top[-1] = top[-1] - top[0];
            break;
        case kMultiplyStep:
            --top;
            top[-1] = top[-1] * top[0];
            break;
        case kDivideStep:
            --top;
            top[-1] = top[-1] / top[0];
            break;
        case kAddConstant:
            top[-1] = top[-1] + step->value;
            break;
        case kSubtractConstant:
            top[-1] = top[-1] - step->value;
            break;
        case kMultiplyConstant:
            top[-1] = top[-1] * step->value;
            break;
        case kDivideConstant:
            top[-1] = top[-1] / step->value;
            break;
        case kAddVariable:
            top[-1] = top[-1] + *step->bound;
            break;
        case kSubtractVariable:
            top[-1] = top[-1] - *step->bound;
            break;
        case kMultiplyVariable:
            top[-1] = top[-1] * *step->bound;
            break;
        case kDivideVariable:
            top[-1] = top[-1] / *step->bound;
            break;
        default:
        {
            const bool closure = IsClosure(step->type);
            // The arguments already lie on the stack from left to right, so they are passed in
            // place. The result then overwrites the first of them, or takes a new slot when there
            // are none.
            double* args = top - Arity(step->type);
            const double value = Call(step->type, step->function, closure ? step[1].context : nullptr, args);
            top = args;
            *top++ = value;
            if (closure)
            {
                ++step;
            }
            break;
        }
        }
    }
    return stack[0];
}

// Null means that nothing has been recognised yet and keeps NextToken reading past white space.
// Function covers closures and callables without arguments too.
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
        Node* root = List();
        // Tested first because a failed allocation also leaves the Error token, and would
        // otherwise be reported as a position in the text. Codes are -1 for memory, 0 for success
        // and a positive offset for a syntax error.
        if (mOutOfMemory)
        {
            FreeNode(root);
            *error = -1;
            return nullptr;
        }
        if (mToken != Token::End)
        {
            FreeNode(root);
            // The offset lies just past the token that stopped the parse: "1 2" reports 3. Empty
            // text would give 0, which means success, so it is raised to 1.
            const std::ptrdiff_t position = mNext - mStart;
            *error = position <= 0 ? 1 : (position > INT_MAX ? INT_MAX : static_cast<int>(position));
            return nullptr;
        }
        // Reaching the end of the text without an error guarantees a tree with no null operands,
        // since a rule that yields null also leaves the Error token. Optimize and Flatten follow
        // operands without checking because of this.
        Optimize(root);
        te_expr* program = Flatten(root);
        FreeNode(root);
        if (program == nullptr)
        {
            *error = -1;
            return nullptr;
        }
        *error = 0;
        return program;
    }

private:
    const te_variable* FindVariable(const char* start, size_t length) const
    {
        // The caller's entries are searched before the built-ins, so they can replace one such as
        // "e"; among equal names the first wins. Matching is case-sensitive.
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
            // Addresses and contexts are copied out of the table, so the table and its names are
            // no longer needed once compiling ends, unlike the doubles themselves.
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
                // A lone "." is not a number. Stepping over it puts the reported offset past the
                // bad character.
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
                // In a do-while loop this jumps to the condition, which ends the loop because a
                // token has been set.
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
    Node* NewNode(int type, const void* function, void* context, Node* const* args, int arity)
    {
        int depth = 0;
        for (int i = 0; i < arity; ++i)
        {
            // An operand that failed to parse is null but is still handed over, so that its
            // sibling gets an owner and is freed with the tree.
            if (args[i] != nullptr && args[i]->depth > depth)
            {
                depth = args[i]->depth;
            }
        }
        // The parentheses zero the node, which makes the unused parameter slots null. An argument
        // already at the depth limit refuses the new node without allocating, and that counts as a
        // syntax error and not as lack of memory.
        Node* node = depth < kMaxTreeDepth ? new (std::nothrow) Node() : nullptr;
        if (node == nullptr)
        {
            if (depth < kMaxTreeDepth)
            {
                mOutOfMemory = true;
            }
            for (int i = 0; i < arity; ++i)
            {
                FreeNode(args[i]);
            }
            mToken = Token::Error;
            return nullptr;
        }
        node->type = type;
        node->function = function;
        node->context = context;
        node->depth = depth + 1;
        for (int i = 0; i < arity; ++i)
        {
            node->parameters[i] = args[i];
        }
        return node;
    }

    Node* NewLeaf(int type) { return NewNode(type, nullptr, nullptr, nullptr, 0); }

    Node* NewOperator(double (*function)(double, double), Node* left, Node* right)
    {
        Node* args[2] = {left, right};
        return NewNode(TE_FUNCTION2 | TE_FLAG_PURE, Address(function), nullptr, args, 2);
    }

    Node* FunctionCall()
    {
        // Copied before the next token is read, because an inner call overwrites these members: in
        // "atan2(sin(1), 2)" reading "sin" replaces the function, type and context of "atan2".
        const int type = mFunctionType;
        const void* function = mFunction;
        void* context = mContext;
        const int arity = Arity(type);
        Node* args[kMaxArity] = {};
        NextToken();
        if (arity == 0)
        {
            // The parentheses are optional here, so "pi" and "pi()" mean the same, but nothing may
            // stand between them.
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
            // The argument is one signed base, so parentheses are optional and the call binds
            // tighter than any operator: "sqrt 4" is 2, and "sin 2^2" is the square of sin 2.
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
            // i is the index of the last argument read if the loop broke off, or arity if a
            // separator followed the final one. "atan2(1)" stops at 0 where 1 is needed, and
            // "atan2(1,2,3)" ends on a separator; both fail. Unread slots are null, so all seven
            // can be freed.
            if (mToken != Token::Close || i != arity - 1)
            {
                mToken = Token::Error;
                for (Node* arg : args)
                {
                    FreeNode(arg);
                }
                return nullptr;
            }
            NextToken();
        }
        return NewNode(type, function, context, args, arity);
    }

    // base = number | variable | function call | "(" list ")"
    Node* Base()
    {
        // Every recursive path through the grammar passes here, so this one counter limits parser
        // depth. It counts the levels now open and falls again on the way out, so a long flat
        // expression does not use it up.
        if (mNesting >= kMaxNesting)
        {
            mToken = Token::Error;
            return nullptr;
        }
        ++mNesting;
        Node* result = nullptr;
        switch (mToken)
        {
        case Token::Number:
            result = NewLeaf(kConstant);
            if (result != nullptr)
            {
                // Stored before moving on, because a following number would overwrite mValue.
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
    Node* PowerLevel()
    {
        bool negative = false;
        while (mToken == Token::Infix && (mOperator == '+' || mOperator == '-'))
        {
            if (mOperator == '-')
            {
                // Signs are consumed in a loop and reduced to one flag, so "--x" adds no node and
                // a long run of signs does not recurse.
                negative = !negative;
            }
            NextToken();
        }
        Node* result = Base();
        // The sign is applied before Factor sees a "^", so "-2^2" is (-2)^2 = 4.
        if (negative)
        {
            Node* args[1] = {result};
            result = NewNode(TE_FUNCTION1 | TE_FLAG_PURE, Address(&Negate), nullptr, args, 1);
        }
        return result;
    }

    // factor = power {"^" power}, left to right
    Node* Factor()
    {
        Node* result = PowerLevel();
        while (mToken == Token::Infix && mOperator == '^')
        {
            NextToken();
            Node* right = PowerLevel();
            // Each power becomes the left operand of the next, so 2^3^2 is 8^2 = 64 and not 2^9.
            result = NewOperator(&Power, result, right);
        }
        return result;
    }

    // term = factor {("*" | "/" | "%") factor}
    Node* Term()
    {
        Node* result = Factor();
        while (mToken == Token::Infix && (mOperator == '*' || mOperator == '/' || mOperator == '%'))
        {
            // Saved because parsing the right operand moves on to later operators and changes
            // mOperator.
            const char op = mOperator;
            NextToken();
            Node* right = Factor();
            result = NewOperator(op == '*' ? &Multiply : (op == '/' ? &Divide : &Modulo), result, right);
        }
        return result;
    }

    // expr = term {("+" | "-") term}
    Node* Expr()
    {
        Node* result = Term();
        while (mToken == Token::Infix && (mOperator == '+' || mOperator == '-'))
        {
            const char op = mOperator;
            NextToken();
            Node* right = Term();
            result = NewOperator(op == '+' ? &Add : &Subtract, result, right);
        }
        return result;
    }

    // list = expr {"," expr}
    Node* List()
    {
        Node* result = Expr();
        while (mToken == Token::Separator)
        {
            NextToken();
            Node* right = Expr();
            result = NewOperator(&Comma, result, right);
        }
        return result;
    }

    // Pure calls whose arguments are all constant are replaced by their value once, at compile time.
    static void Optimize(Node* node)
    {
        // An impure call ends the descent, so its arguments are not folded either. In x+2*3 the
        // product folds to 6 and the addition stays, later fusing into one step that adds 6; x*2*3
        // folds nothing, as its inner product contains x.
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
            double args[kMaxArity];
            for (int i = 0; i < arity; ++i)
            {
                args[i] = node->parameters[i]->value;
            }
            const double value = Call(node->type, node->function, node->context, args);
            // Frees the arguments while the node is still a call; their values were copied to args
            // beforehand. From here on it is an ordinary constant leaf, which a parent may fold or
            // fuse in turn.
            FreeParameters(node);
            node->type = kConstant;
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
    // Lets the parser write its result code without testing for a caller that passed no error
    // pointer.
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
void FreeNode(Node* node)
{
    if (node == nullptr)
    {
        return;
    }
    FreeParameters(node);
    delete node;
}
} // namespace

double te_eval(const te_expr* expression)
{
    if (expression == nullptr)
    {
        return NAN;
    }
    // Each non-leaf right operand holds one more value below it: x+(x+x) needs 2 slots, so 64 such
    // nested parentheses need 65 and move to the heap. The array is left uninitialised because a
    // slot is pushed before it is read.
    if (expression->stackSize <= kFrameStack)
    {
        double stack[kFrameStack];
        return Run(*expression, stack);
    }
    const std::unique_ptr<double[]> stack(new (std::nothrow) double[static_cast<size_t>(expression->stackSize)]);
    // NaN is the one failure signal here, and a valid expression may also produce it.
    return stack != nullptr ? Run(*expression, stack.get()) : NAN;
}

void te_free(te_expr* expression)
{
    if (expression == nullptr)
    {
        return;
    }
    // Header and steps came from a single ::operator new, so one matching delete releases both.
    // The variables, functions and contexts belong to the caller and are left alone.
    expression->~te_expr();
    ::operator delete(expression);
}

// Compiles, runs and frees in one call, with the built-ins as the only names. An expression such
// as "0/0" also returns NaN, so the error code is what distinguishes it from text that failed to
// compile.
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
