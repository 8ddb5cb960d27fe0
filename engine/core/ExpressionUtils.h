#pragma once

#include "engine/core/ExpressionEvaluator.h"
#include "engine/core/Handle.h"

#include <string>
#include <vector>

namespace Tvr
{
// Names an expression may use, in visibility order: the first entry of a name hides later ones and
// the built-ins. Entries point into live engine records, so a map is refilled before each compilation.
using ExpressionMap = std::vector<te_variable>;

// Receives one finished "** Math expression error ..." line.
using ExpressionErrorReporter = void (*)(const char* line);

// Turns the arithmetic authors write (any letter case, spaces, folder paths such as
// "Inventory/Gold Coins") into compiled expressions. Evaluation is the caller's: te_eval, then te_free.
class ExpressionUtils
{
public:
    // One name found while rewriting: its source text, its span in the rewritten text (end exclusive),
    // and whether it matched a name of the map.
    struct IdentifierToken
    {
        std::string text;
        int start = 0;
        int end = 0;
        bool matched = false;
    };

    // Empties the map, keeping its storage.
    static void ResetExpressionMap(ExpressionMap& map);
    // Appends random, max, min, clamp, approach, loop, lerp, easein, easeout, easeinout, deg2rad,
    // rad2deg, sign, distance and distance2, in that order.
    static void AddCommonFunctions(ExpressionMap& map);

    // Rewrites and compiles the expression against the map; frees whatever *compiled held and stores
    // the result or null there. Returns 0, or the 1-based error position in the rewritten text, and
    // reports a readable error line naming context. The caller's string is not changed.
    static int PreParseExpression(const Handle<StringObject>& expression, te_expr** compiled, const ExpressionMap& map,
                                  const char* context);

    // Lower-cases the text, drops its whitespace and replaces every name the map knows by its bound
    // name. tokens (optional) receives the names found; positions (optional) receives, for every
    // rewritten character, the offset in the whitespace-free source where its token began.
    static std::string RewriteExpression(const std::string& text, const ExpressionMap& map,
                                         std::vector<IdentifierToken>* tokens, std::vector<int>* positions);

    // Where compile errors go; null drops them. Returns the previous reporter. Until the debug log
    // exists, the default writes the engine's plain log.
    static ExpressionErrorReporter SetErrorReporter(ExpressionErrorReporter reporter);
};
} // namespace Tvr
