/*
 * Builds textures for the images of a sliced sprite set and keeps them in a cache with a byte
 * budget. BuildSpriteImageTexture looks for an entry first; on a miss ComposeSpriteImage copies
 * the image's tiles from the set's pages into one surface, which becomes a texture and a new
 * entry. Entries leave by trimming when the trimmable total reaches the budget, by age through
 * AgeSpriteTextureCache, or when the cache is cleared. The functions share one state object
 * without a lock, so calls from several threads must be serialised by the callers.
 */
#include "librariesandsdks/dxtools/graphics/spritetexcache.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "librariesandsdks/dxtools/graphics/dxtex.h"

namespace {

// trimmable and pinned are the sums of the entries' byte counts. Appending, removing and clearing
// update them together with the list; a change to entries that skips them would make trimming
// start too early or too late.
struct SpriteTextureCache {
  bool enabled = false;
  std::vector<CSpriteTextureCacheEntry> entries;
  int trimmable = 0;
  int pinned = 0;
  bool needsSorting = false;
  bool agingPaused = false;
};

SpriteTextureCache& Cache() {
  static SpriteTextureCache cache;
  return cache;
}

D3DTEX_ST* DefaultCreate(const CSpriteSurface& image) {
  return CreateTextureFromPixels(image.width, image.height, image.format, image.bits.data(),
                                 static_cast<uint32_t>(image.pitch));
}

CSpriteTextureHooks& Hooks() {
  static CSpriteTextureHooks hooks;
  return hooks;
}

D3DTEX_ST* CreateTexture(const CSpriteSurface& image) {
  return Hooks().create ? Hooks().create(image) : DefaultCreate(image);
}
void ReleaseCachedTexture(D3DTEX_ST* texture) {
  if (Hooks().release) {
    Hooks().release(texture);
  } else {
    ReleaseTexture(texture);
  }
}
int AllocatedWidth(const D3DTEX_ST* t) { return Hooks().allocatedWidth ? Hooks().allocatedWidth(t) : GetTextureWidth(t); }
int AllocatedHeight(const D3DTEX_ST* t) { return Hooks().allocatedHeight ? Hooks().allocatedHeight(t) : GetTextureHeight(t); }

// Pinning is read from the byte count, so a pinned entry must carry a non-zero pinnedBytes to be
// spared from trimming and ageing.
bool IsPinned(const CSpriteTextureCacheEntry& e) { return e.pinnedBytes != 0; }

void AppendEntry(const CSpriteTextureCacheEntry& entry) {
  SpriteTextureCache& c = Cache();
  c.entries.push_back(entry);
  c.trimmable += entry.trimmableBytes;
  c.pinned += entry.pinnedBytes;
  c.needsSorting = true;
}

// Trims to the budget; the entry holding `keep` (the texture a build is about to hand out) is
// never removed, so a caller never receives a released texture.
void TrimKeeping(const D3DTEX_ST* keep) {
  SpriteTextureCache& c = Cache();
  // Each pass lowers the age limit by one, so the entries unused for longest go first. A pass
  // stops removing once the total is below the trim target, and passes end once the total is below
  // the budget.
  if (c.trimmable < kSpriteCacheBudget) return;
  for (int threshold = kSpriteCacheFirstTrimAge;; --threshold) {
    if (threshold < 0) {
      // Only reached when the kept texture alone fills the budget: every other trimmable
      // entry goes.
      for (int i = static_cast<int>(c.entries.size()) - 1; i >= 0; --i) {
        // Walking from the back keeps the remaining indices valid, as an erase only moves the
        // entries behind it.
        const CSpriteTextureCacheEntry& e = c.entries[static_cast<size_t>(i)];
        if (!IsPinned(e) && !(keep && e.texture == keep)) RemoveSpriteTextureCacheEntry(i);
      }
      return;
    }
    for (size_t i = 0; i < c.entries.size() && c.trimmable >= kSpriteCacheTrimTarget;) {
      const CSpriteTextureCacheEntry& e = c.entries[i];
      if (!IsPinned(e) && e.age >= threshold && !(keep && e.texture == keep)) {
        // i stays put here, because the next entry slides into the freed place.
        RemoveSpriteTextureCacheEntry(static_cast<int>(i));
      } else {
        ++i;
      }
    }
    if (c.trimmable < kSpriteCacheBudget) return;
  }
}

// The result must match the format of the set's pages, since ComposeSpriteImage copies raw texels
// and skips pages in another format.
D3DFORMAT SpriteImageFormat(const CSlicedSpriteImage& image) {
  if (image.IsPalettised()) return SpritePaletteShaderAvailable() ? D3DFMT_A8 : D3DFMT_A1R5G5B5;
  return SpriteDisplay16Bit() ? D3DFMT_A4R4G4B4 : D3DFMT_A8R8G8B8;
}

}  // namespace

// Set the hooks while no textures are cached: entries are released through the hooks in force at
// that time, not those that created them.
void SetSpriteTextureHooks(const CSpriteTextureHooks& hooks) { Hooks() = hooks; }

void ReleaseSpriteImageTexture(D3DTEX_ST* texture) { ReleaseCachedTexture(texture); }

// Releases pinned textures as well, so pointers obtained from the cache must no longer be used
// afterwards.
void DisableSpriteTextureCache() {
  ClearSpriteTextureCache();
  Cache().enabled = false;
}

bool IsSpriteTextureCacheEnabled() { return Cache().enabled; }

// A second call returns early, because clearing the list of a running cache would drop its entries
// without releasing their textures.
void EnableSpriteTextureCache() {
  SpriteTextureCache& c = Cache();
  if (c.enabled) return;
  c.entries.clear();
  c.entries.reserve(2048);
  c.enabled = true;
  c.agingPaused = false;
}

// Gives null for a missing image or a side outside 1 to 4096. Tiles whose page is absent or in
// another format are skipped, and the rest of the image is still composed.
std::unique_ptr<CSpriteSurface> ComposeSpriteImage(const CSlicedSpriteSet* set, int imageNumber) {
  const CSlicedSpriteImage* image = GetSpriteImage(set, imageNumber);
  if (!image || image->Width() <= 0 || image->Height() <= 0 ||
      image->Width() > 4096 || image->Height() > 4096) {
    return nullptr;
  }
  auto out = std::make_unique<CSpriteSurface>(SpriteImageFormat(*image), image->Width(), image->Height());
  const int texel = SpriteFormatBytes(out->format);
  CSpriteCellCursor cursor;
  cursor.Init(set);
  for (int t = 0; t < image->tileCount; ++t) {
    const CSlicedSpriteTile& tile = set->tiles[static_cast<size_t>(image->firstTile + t)];
    cursor.LocateTile(tile);
    if (cursor.page < 0 || static_cast<size_t>(cursor.page) >= set->pages.size()) continue;
    const CSpriteSurface* page = set->pages[static_cast<size_t>(cursor.page)].get();
    if (!page || page->format != out->format) continue;
    // The tile's place in the image; chunks are whole tiles and may reach past the image box.
    const int dx = tile.x + kSpriteOriginX - image->left;
    const int dy = tile.y + kSpriteOriginY - image->top;
    // Clips the tile to the image box. With dx = -5, a tile 32 wide and an image 20 wide, x0 is 5
    // and x1 is min(32, 25) = 25, so 20 columns go to destination columns 0 to 19.
    const int x0 = std::max(0, -dx), y0 = std::max(0, -dy);
    const int x1 = std::min(cursor.width, out->width - dx);
    const int y1 = std::min(cursor.height, out->height - dy);
    if (x0 >= x1 || y0 >= y1) continue;
    for (int row = y0; row < y1; ++row) {
      const uint8_t* src = page->Row(cursor.y + row) + static_cast<size_t>(cursor.x + x0) * texel;
      uint8_t* dst = out->Row(dy + row) + static_cast<size_t>(dx + x0) * texel;
      std::memcpy(dst, src, static_cast<size_t>(x1 - x0) * texel);
    }
  }
  return out;
}

// The flag is only ever cleared here; failure shows as a null result.
D3DTEX_ST* BuildSpriteImageTextureUncached(const CSlicedSpriteSet* set, int imageNumber, int* errorFlag) {
  if (errorFlag) *errorFlag = 0;
  const std::unique_ptr<CSpriteSurface> image = ComposeSpriteImage(set, imageNumber);
  return image ? CreateTexture(*image) : nullptr;
}

// With the cache on, the cache owns the texture, and a later build may release it by trimming
// unless it is pinned. With the cache off no entry is made, so the caller has to release it
// through ReleaseSpriteImageTexture.
D3DTEX_ST* BuildSpriteImageTexture(const CSlicedSpriteSet* set, int spriteNumber, int key, int pinned,
                                   int compressed) {
  if (!set || spriteNumber < 0 || spriteNumber >= kSpriteImageSlots || set->imageMap[spriteNumber] < 0) {
    return nullptr;
  }
  SpriteTextureCache& c = Cache();
  if (c.enabled) {
    for (size_t i = 0; i < c.entries.size(); ++i) {
      CSpriteTextureCacheEntry& e = c.entries[i];
      // The serial must match too, so another set that uses the same key does not get this
      // texture.
      if (e.key != key || e.setSerial != set->serial) continue;
      e.age = 0;
      if (e.texture) return e.texture;
      // An entry whose texture went missing is replaced by the one built now.
      RemoveSpriteTextureCacheEntry(static_cast<int>(i));
      break;
    }
  }
  // Textures are not compressed here: pinned images stay in their uncompressed format.
  (void)compressed;
  const CSlicedSpriteImage* image = GetSpriteImage(set, spriteNumber);
  D3DTEX_ST* texture = BuildSpriteImageTextureUncached(set, spriteNumber, nullptr);
  // A texture also proves that image is not null, as composing fails without one; the lines below
  // rely on that.
  if (!texture) return nullptr;

  // Makes room before the new entry is counted. The second trim, after the append, counts it but
  // spares it, since its texture is about to be returned.
  TrimSpriteTextureCache();
  CSpriteTextureCacheEntry entry;
  std::memcpy(entry.name, image->name, strnlen(image->name, sizeof entry.name - 1));
  entry.key = key;
  entry.setSerial = set->serial;
  entry.texture = texture;
  // Counts the allocated size, which may exceed the image's. An allocation of 64 x 64 counts 4,096
  // bytes for a palettised image and 16,384 for any other.
  const int bytes = AllocatedWidth(texture) * AllocatedHeight(texture) * (image->IsPalettised() ? 1 : 4);
  (pinned ? entry.pinnedBytes : entry.trimmableBytes) = bytes;
  if (c.enabled) {
    AppendEntry(entry);
    TrimKeeping(texture);
  }
  return texture;
}

// Compares the key alone, unlike BuildSpriteImageTexture, so the first match wins when several
// sets share a key. A hit resets the age and so postpones removal.
D3DTEX_ST* FindSpriteTextureCache(int key) {
  SpriteTextureCache& c = Cache();
  if (!c.enabled) return nullptr;
  for (CSpriteTextureCacheEntry& e : c.entries) {
    if (e.key == key) {
      e.age = 0;
      return e.texture;
    }
  }
  return nullptr;
}

// When the cache is off the entry is ignored and its texture stays with the caller. Otherwise the
// cache will release it, possibly at once, as this trim does not spare the new entry.
void AddSpriteTextureCache(const CSpriteTextureCacheEntry& entry) {
  if (!Cache().enabled) return;
  AppendEntry(entry);
  TrimSpriteTextureCache();
}

void TrimSpriteTextureCache() { TrimKeeping(nullptr); }

// Each call adds one to the age of unpinned entries, so the limit is measured in calls, not in
// time. While ageing is paused ages stand still, but an entry already at the limit is still
// removed. Sorting by key moves entries, so indices and entry pointers taken earlier no longer
// hold.
void AgeSpriteTextureCache() {
  SpriteTextureCache& c = Cache();
  if (c.needsSorting) {
    std::stable_sort(c.entries.begin(), c.entries.end(),
                     [](const CSpriteTextureCacheEntry& a, const CSpriteTextureCacheEntry& b) { return a.key < b.key; });
    c.needsSorting = false;
  }
  for (size_t i = 0; i < c.entries.size();) {
    CSpriteTextureCacheEntry& e = c.entries[i];
    if (IsPinned(e)) {
      ++i;
      continue;
    }
    if (!c.agingPaused) ++e.age;
    if (e.age >= kSpriteCacheMaxAge) {
      RemoveSpriteTextureCacheEntry(static_cast<int>(i));  // the next entry moves into place i
    } else {
      ++i;
    }
  }
}

// Works whether or not the cache is enabled, and leaves the enabled and paused flags as they are.
void ClearSpriteTextureCache() {
  SpriteTextureCache& c = Cache();
  for (CSpriteTextureCacheEntry& e : c.entries) ReleaseCachedTexture(e.texture);
  c.entries.clear();
  c.trimmable = 0;
  c.pinned = 0;
}

void RemoveSpriteTextureCacheEntry(int index) {
  SpriteTextureCache& c = Cache();
  if (index < 0 || index >= static_cast<int>(c.entries.size())) return;
  const CSpriteTextureCacheEntry& e = c.entries[static_cast<size_t>(index)];
  // The texture and both byte counts must be dealt with before the erase, after which e would
  // refer to the following entry or to none.
  ReleaseCachedTexture(e.texture);
  c.trimmable -= e.trimmableBytes;
  c.pinned -= e.pinnedBytes;
  c.entries.erase(c.entries.begin() + index);
}

// The pointer leads into the vector, so it holds only until an entry is added, removed or sorted.
const CSpriteTextureCacheEntry* GetSpriteTextureCacheFirst() {
  const SpriteTextureCache& c = Cache();
  return c.entries.empty() ? nullptr : &c.entries.front();
}

int GetSpriteTextureCacheCount() { return static_cast<int>(Cache().entries.size()); }

// An index outside the list gives null, so callers can step upwards until they get it.
const CSpriteTextureCacheEntry* GetSpriteTextureCacheEntry(int index) {
  const SpriteTextureCache& c = Cache();
  return index >= 0 && index < static_cast<int>(c.entries.size()) ? &c.entries[static_cast<size_t>(index)] : nullptr;
}

void PauseSpriteTextureCacheAging() { Cache().agingPaused = true; }
void ResumeSpriteTextureCacheAging() { Cache().agingPaused = false; }
int GetSpriteTextureCacheTrimmableBytes() { return Cache().trimmable; }
int GetSpriteTextureCachePinnedBytes() { return Cache().pinned; }
