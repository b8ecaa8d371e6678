// Textures: the D3DTEX_ST handle every drawing call carries, the CDxTex behind it (the device
// texture, its level-0 surface, used and allocated size, lock state), creation of plain,
// render-target, system-memory and managed textures, loading of ".dds", ".png", ".bmp" and
// ".tga" files by name with the extension search, alpha copies and the debug font texture.
//
// Textures may be created on loader threads: they are decoded there into CPU memory and the
// device uploads them on the game thread the first time they are drawn.
#pragma once

#include "librariesandsdks/dxtools/graphics/d3d_tools.h"

#include <cstddef>
#include <cstdint>
#include <span>

class CDxTex {
public:
    CDxTex() = default;
    virtual ~CDxTex();
    CDxTex(const CDxTex&) = delete;
    CDxTex& operator=(const CDxTex&) = delete;

    int32_t usedWidth = 0;
    int32_t usedHeight = 0;
    IDirect3DTexture9* texture = nullptr;     // one counted reference
    IDirect3DSurface9* surface = nullptr;     // level 0, one counted reference
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT lockedRect{};
    float inverseWidth = 0.0f;
    float inverseHeight = 0.0f;
    int32_t locked = 0;

    // Takes over `tex` (its reference); used size from the arguments when > 0, else allocated.
    int Attach(int32_t width, int32_t height, IDirect3DTexture9* tex);
    void* Lock(uint32_t flags);
    void Unlock();
    void ReleaseD3D();
    void Clear();
    int CopyAlphaFrom(CDxTex* source);
    int LoadAlphaFromFileInMemory(const void* data, size_t size);
    int CopyToSystemMemory(CDxTex** out);
    void FillZero();
};

// The handle: one pointer to its CDxTex.
struct D3DTEX_ST {
    CDxTex* tex = nullptr;
};

// Creation. Format 0 means A8R8G8B8. Null without a device.
IDirect3DTexture9* CreateD3DTexture(int32_t width, int32_t height, uint32_t usage, D3DFORMAT format,
                                    D3DPOOL pool);
IDirect3DTexture9* CreateSystemMemD3DTexture(int32_t width, int32_t height, D3DFORMAT format);
IDirect3DTexture9* CreateRenderTargetD3DTexture(int32_t width, int32_t height, D3DFORMAT format);
IDirect3DTexture9* CreateManagedD3DTexture(int32_t width, int32_t height, D3DFORMAT format);
D3DTEX_ST* WrapD3DTexture(IDirect3DTexture9* texture, int32_t width, int32_t height);
D3DTEX_ST* CreateRenderTargetTexture(int32_t width, int32_t height, D3DFORMAT format);
D3DTEX_ST* CreateSystemMemTexture(int32_t width, int32_t height, D3DFORMAT format);
D3DTEX_ST* CreateManagedTexture(int32_t width, int32_t height, D3DFORMAT format);
// A managed texture holding `pixels` (rows of `pitch` bytes in `format`'s layout); used size
// width x height. For callers that build images themselves (sprite pages, glyph pages).
D3DTEX_ST* CreateTextureFromPixels(int32_t width, int32_t height, D3DFORMAT format,
                                   const void* pixels, uint32_t pitch);

// Images from files (through the file layer, archives included) and from memory.
D3DTEX_ST* CreateTextureFromFileInMemory(const void* data, size_t size);
D3DTEX_ST* LoadTextureFile(const char* name);
class CDxFile;
int OpenImageFile(const char* name, CDxFile** out);
// Tries name + ".dds", ".png", ".bmp", ".tga" in that order; `out` (may be null) receives the
// first that exists and must hold the name plus four characters.
int ResolveImageFileName(const char* name, char* out);

// Handle operations; all accept null.
void ReleaseTexture(D3DTEX_ST* handle);
// Releases the four handles of each 20-byte record (one leading word, four handles) of a
// contiguous array from `first` to `last` inclusive, clearing them.
struct TextureRangeRecord {
    uint32_t leading;
    D3DTEX_ST* handles[4];
};
void ReleaseTextureRange(TextureRangeRecord* first, TextureRangeRecord* last);
void* LockTexture(D3DTEX_ST* handle, uint32_t flags);
void UnlockTexture(D3DTEX_ST* handle);
int RecreateRenderTargetTexture(D3DTEX_ST* handle);
void ReleaseTextureObjects(D3DTEX_ST* handle);
int32_t GetTextureUsedWidth(const D3DTEX_ST* handle);
int32_t GetTextureUsedHeight(const D3DTEX_ST* handle);
int32_t GetTextureWidth(const D3DTEX_ST* handle);
int32_t GetTextureHeight(const D3DTEX_ST* handle);
int32_t GetTexturePitch(const D3DTEX_ST* handle);
IDirect3DSurface9* GetTextureSurface(const D3DTEX_ST* handle);
IDirect3DTexture9* GetTextureD3D(const D3DTEX_ST* handle);
D3DFORMAT GetTextureFormat(const D3DTEX_ST* handle);
int CopySurfaceContents(CDxTex* destination, CDxTex* source);
D3DFORMAT DefaultAlphaTextureFormat();
uint32_t GetBmpFileSize(const void* data);
int FillTextureZero(IDirect3DTexture9* texture);

// Debug font: 102 glyphs of 5 x 7 pixels for the codes 32 upward in a 256 x 256 texture.
void BuildDebugFontTexture();
void GetDebugGlyphUV(int code, float* u, float* v);
void DrawDebugGlyph(uint8_t* cell, int glyph, int32_t pitch);
D3DTEX_ST* GetDebugFontTexture();
void ReleaseDebugFontTexture();
