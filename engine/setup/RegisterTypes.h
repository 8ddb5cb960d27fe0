#pragma once

namespace Tvr
{
// Registers every kind, one line per kind: import settings, actions and components with the type map,
// then the processor roster (ProcessorRegistry) and the asset kinds by file type (AssetKindRegistry).
// Only the first call in the process registers; later calls do nothing. Every instance's Init runs it
// (through the instance hooks). It lives in the top composition root because it names kinds from every
// folder; a new kind adds its line in RegisterTypes.cpp and touches nothing else outside its own files.
void RegisterTypes();

// A build's own kinds beyond the engine's (the editor's stage processors and palette names): RegisterTypes
// runs the function once, after the engine's own kinds. Install it before the first instance starts;
// null removes it.
void SetBuildTypeRegistration(void (*registration)());
} // namespace Tvr
