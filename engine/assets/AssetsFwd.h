#pragma once
// Assets: files of the project loaded into engine objects, by path.
//   Asset                        base of every asset: path, load state, raw and decoded data
//     TextAsset                  a text file
//     ArchiveAsset               an engine archive file
//     SoundAsset                 a sound file, kept encoded until a channel plays it
//     AudioSetAsset              a list of sounds played in order or shuffled, with random pitch and volume
//   FlipbookAsset                run-length frames played by a flipbook component
//   AsepriteAsset                the editor's Aseprite file: an image of every frame in a sprite-sheet atlas,
//                                with durations, tags and layer-group rows for a sprite animation
//   AsepriteFile                 an Aseprite file read into memory (layers, cels, palette, tags, pivot)
//   AsepriteComposite            one frame of an AsepriteFile composited over its visible layers
//   AsepriteBlending             the Aseprite layer blend modes on 8-bit RGBA pixels
//   FontValidator                checks what stb_truetype will read in a font before it reads it
//   ImageDecoders                the decoder for each image format (JPEG, PNG, PSD; stb_image for the rest)
//   AssetDatabase                one instance's assets by path, and their background loading
//   AssetLoadingJobs             the loader, decoder and notification jobs of AssetDatabase
//   AssetKindRegistry            file type -> asset kind, filled by the top-level set-up
//   AssetChangedEvent            announces a loaded or changed asset
//   AudioSetAssetImportSettings  the editor's view of an audio set ('ASIS'); edits save the set
//   FlipbookAssetImportSettings  a flipbook file's speed, looping and defringe choice ('FAIS')
//   AsepriteAssetImportSettings  whether an Aseprite file imports every top-level group ('AAIS')

#include <cstdint>

namespace Tvr
{
class Asset;
class TextAsset;
class ArchiveAsset;
class AssetDatabase;
class AssetKindRegistry;
class AssetChangedEvent;
class AssetImportSettings;
class SoundAsset;
class AudioSetAsset;
class AudioSetAssetImportSettings;
class FlipbookAsset;
class FlipbookAssetImportSettings;
class AsepriteAsset;
struct AsepriteFile;
class AsepriteAssetImportSettings;

namespace FileType
{
// The asset kinds by file extension; the values are stored by callers and must not change.
enum FileType : int32_t
{
    Other = 0,
    Image = 1,
    Sound = 2,
    Flipbook = 3,
    Scene = 4,
    Snippet = 5,
    Text = 6,
    Font = 7,
    Project = 8,
    AudioSet = 9,
    Aseprite = 10,
};
} // namespace FileType

} // namespace Tvr
