#pragma once
// The macOS game from the player's zip: every entry of the player archive copied as it is stored (deflated
// data byte for byte with its CRC-32 and size, anything else stored), the application bundle's prefix
// renamed after the game, the data package added at the root, and then each copied entry's version-made-by
// and external attributes written back into the central directory, so that executables and links inside
// the bundle keep their Unix modes. No ZIP64: archives of more than 65,535 entries or 4 GiB are not read.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct PlayerZipEntry
{
    std::string name;
    uint16_t versionMadeBy = 0;
    uint32_t externalAttributes = 0;
};

// A plain open of a UTF-8 path; null for an empty path.
FILE* OpenFileUtf8(const std::string& path, const char* mode);

// The copy, then the central directory's patch; true only when both succeed, otherwise false with what went
// wrong in failure (nothing escapes, not even running out of memory). A half-written destination is left in
// place on failure. Entries are copied in bounded pieces: no size an entry claims is trusted past the file.
bool UpdatePlayerZip(const std::string& sourcePath, const std::string& destinationPath, const std::string& oldPrefix,
                     const std::string& newPrefix, const std::string& packagePath, const std::string& memberName,
                     std::string& failure);
bool CopyPlayerZipEntries(std::vector<PlayerZipEntry>& entries, const std::string& sourcePath,
                          const std::string& destinationPath, const std::string& oldPrefix,
                          const std::string& newPrefix, const std::string& packagePath, const std::string& memberName,
                          std::string& failure);
bool PatchZipCentralDirectory(const std::vector<PlayerZipEntry>& entries, const std::string& destinationPath);
