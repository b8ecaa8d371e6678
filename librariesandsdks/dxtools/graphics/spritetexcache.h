// The sprite-image texture cache: one texture per drawn sprite-container image, assembled from
// the image's tiles on the set's pages, kept in one process-wide cache keyed by an integer
// (palette bits or'ed with the sprite number). Bounded by a byte budget of trimmable textures
// and by age: an entry unused for 300 frames is released. A built image is found again by its key
// and its sprite set. Used on the game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "librariesandsdks/dxtools/formats/picslcfiles.h"

struct D3DTEX_ST;

constexpr int kSpriteCacheBudget = 0x2000000;        // bytes of trimmable textures
constexpr int kSpriteCacheTrimTarget = 26843546;     // about 80 percent of the budget
constexpr int kSpriteCacheMaxAge = 300;              // frames
constexpr int kSpriteCacheFirstTrimAge = 20;

struct CSpriteTextureCacheEntry {
  char name[32] = {};          // the container image's name, zero-filled
  int key = 0;
  // The serial of the sprite set the texture was made from (0 for an entry added by hand): a key
  // finds only the textures of its own set, so two sets' images of one number stay apart.
  uint32_t setSerial = 0;
  D3DTEX_ST* texture = nullptr;  // owned by the entry
  int age = 0;                 // frames since last use
  int trimmableBytes = 0;      // the texture's size counts in exactly one of the two
  int pinnedBytes = 0;         // pinned entries are never aged or trimmed
};

void EnableSpriteTextureCache();
// Clears the cache and switches it off (shut-down, and tests that need the disabled cache).
void DisableSpriteTextureCache();
bool IsSpriteTextureCacheEnabled();
D3DTEX_ST* BuildSpriteImageTexture(const CSlicedSpriteSet* set, int spriteNumber, int key, int pinned,
                                   int compressed = 0);
D3DTEX_ST* FindSpriteTextureCache(int key);
void AddSpriteTextureCache(const CSpriteTextureCacheEntry& entry);
void TrimSpriteTextureCache();
void AgeSpriteTextureCache();
void ClearSpriteTextureCache();
void RemoveSpriteTextureCacheEntry(int index);
const CSpriteTextureCacheEntry* GetSpriteTextureCacheFirst();
int GetSpriteTextureCacheCount();
const CSpriteTextureCacheEntry* GetSpriteTextureCacheEntry(int index);
void PauseSpriteTextureCacheAging();
void ResumeSpriteTextureCacheAging();
int GetSpriteTextureCacheTrimmableBytes();
int GetSpriteTextureCachePinnedBytes();
D3DTEX_ST* BuildSpriteImageTextureUncached(const CSlicedSpriteSet* set, int imageNumber, int* errorFlag);

// The image's pixels assembled from its tiles on the set's pages, in the page format (palette
// indices for palettised images when the palette shader is used); null for an unmapped image
// or one without pixels. Tiles are clipped to the image's box.
std::unique_ptr<CSpriteSurface> ComposeSpriteImage(const CSlicedSpriteSet* set, int imageNumber);

// How the cache makes and frees textures; the defaults use the texture layer. Tests install
// their own to count bytes without a device.
struct CSpriteTextureHooks {
  D3DTEX_ST* (*create)(const CSpriteSurface& image) = nullptr;
  void (*release)(D3DTEX_ST* texture) = nullptr;
  // Allocated width and height of a texture (they set its byte count).
  int (*allocatedWidth)(const D3DTEX_ST* texture) = nullptr;
  int (*allocatedHeight)(const D3DTEX_ST* texture) = nullptr;
};
void SetSpriteTextureHooks(const CSpriteTextureHooks& hooks);
// Releases a texture made by BuildSpriteImageTexture that the cache does not hold.
void ReleaseSpriteImageTexture(D3DTEX_ST* texture);
