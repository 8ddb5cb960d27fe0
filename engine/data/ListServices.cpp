/*
 * Gives callers one shared services table, constructed on the first call.
 */
#include "engine/data/ListServices.h"

namespace Tvr
{
ListServices& GetListServices()
{
    static ListServices sServices;
    return sServices;
}
} // namespace Tvr
