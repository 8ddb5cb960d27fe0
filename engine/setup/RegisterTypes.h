#pragma once

namespace Tvr
{
// Registers every kind an archive can hold with the type map: import settings, then actions, then
// components. Only the first call in the process registers; later calls do nothing. It lives with the
// engine instance because it names kinds from every folder above the core.
void RegisterTypes();
} // namespace Tvr
