#pragma once
// The hosts' render back end on the GPU layer, in reading order:
//   FullScreenEffect   - base of every full-screen pass: source frame buffer, views, the full-screen triangle
//   Blit               - copies the main frame buffer to the window (players only)
//   ClipBlit           - a clip view's capture target and its three views
//   ParticleBlit       - a half-resolution particle layer composited over the frame buffer
//   RenderSystem_Base  - the back end: start-up, player render states, views and frames, mesh drawing,
//                        the engine's render callbacks, screenshots and statistics
// The image effects and the outline renderer plug into the same effect pool and are added separately.

class FullScreenEffect;
class Blit;
class ClipBlit;
class ParticleBlit;
class Outline;
class RenderSystem_Base;
struct PlayerRenderState;
struct ImageReadInstruction_t;
struct PerfStats;
