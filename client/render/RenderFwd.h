#pragma once
// The render back end's resources, in reading order:
//   Resource                - base: a name and the load/save/create hooks
//   ResourceManager         - owns resources in creation order; finds, creates, loads and frees them by
//                             name without regard to case
//   TypedResourceManager<T> - a manager whose AllocateResource makes a T
//   Texture                 - one GPU texture (engine textures are named "Texture_%d")
//   RenderProgram           - one shader program described by a ".prog" file

class Resource;
class ResourceManager;
template <typename T> class TypedResourceManager;
class Texture;
class RenderProgram;
