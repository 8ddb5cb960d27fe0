#pragma once
// The hosts' render back end on the GPU layer, in reading order:
//   FullScreenEffect   - base of every full-screen pass: source frame buffer, views, the full-screen triangle
//   Blit               - copies the main frame buffer to the window (players only)
//   ClipBlit           - a clip view's capture target and its three views
//   ParticleBlit       - a half-resolution particle layer composited over the frame buffer
//   PyramidEffect      - base of Bloom and Blur: four half-size targets and their views
//   Bloom, Blur, Noise, ColorAdjustment, Distortion, Pixelate, VHS
//                      - the image effects of the effect records, over everything drawn before them
//   OutlinePass        - turns an outline group's capture into a distance image
//   Outline            - per-group outline targets: capture, re-capture when out of date, composite
//   RenderSystem_Base  - the back end: start-up, player render states, views and frames, mesh drawing,
//                        the engine's render callbacks, screenshots and statistics

class FullScreenEffect;
class Blit;
class ClipBlit;
class ParticleBlit;
class PyramidEffect;
class Bloom;
class Blur;
class Noise;
class ColorAdjustment;
class Distortion;
class Pixelate;
class VHS;
class OutlinePass;
class Outline;
class RenderSystem_Base;
struct PlayerRenderState;
struct ImageReadInstruction_t;
struct PerfStats;
