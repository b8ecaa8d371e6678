/*
 * Creates, fills, locks, copies and frees textures, and builds a small bitmap font from an
 * embedded table. Creation goes through CreateD3DTexture; WrapD3DTexture then puts the result
 * behind a handle and offers it to the device-loss list. Image files are resolved by name, read
 * whole, decoded to CPU memory and copied into a managed texture that replaces a small
 * placeholder. A CDxTex owns one reference to its texture and one to its surface, and Attach hands
 * both over. The debug font and its coordinate table are globals, so BuildDebugFontTexture must
 * run before glyph coordinates are of use.
 */
#include "librariesandsdks/dxtools/graphics/dxtex.h"

#include "host/image_decode.h"
#include "base/bytestream.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/graphics/dxlostres_d3dtexst.h"
#include "librariesandsdks/dxtools/graphics/dxtex_pixels.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// A texture creation that reports "not available" is tried again up to this many times.
constexpr int kCreateRetries = 1001;
// Lock and unlock are retried a bounded number of times.
constexpr int kLockRetries = 1000;

D3DTEX_ST* g_debugFont = nullptr;
// Top-left texture coordinates of each glyph cell, indexed by character code minus 32.
float g_debugGlyphUV[256][2] = {};

// Returns the smallest power of two not below v: 300 gives 512, 256 stays 256, and 0 gives 1.
uint32_t NextPowerOfTwo(uint32_t v)
{
    uint32_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Copies level 0 of `source` into `dest` (the common rectangle), converting the format when
// they differ. Render targets are copied through the device.
bool CopyLevel(IDirect3DTexture9* source, IDirect3DTexture9* dest)
{
    if (!source || !dest) return false;
    if (source->IsRenderTarget() || dest->IsRenderTarget()) {
        IDirect3DDevice9* d = GetD3DDevice();
        return d && Succeeded(d->CopyTexture(source, dest));
    }
    return CopyTexturePixels(*source, *dest);
}

IDirect3DTexture9* TextureFromImage(const plx::CpuImage& img)
{
    // Sizes taken from the file are rounded up to powers of two, as the drawing code's texture
    // coordinates expect; the image lies at the top-left, the padding is zero.
    const uint32_t w = NextPowerOfTwo(img.width), h = NextPowerOfTwo(img.height);
    IDirect3DTexture9* t = CreateD3DTexture(int32_t(w), int32_t(h), 0, img.format, D3DPOOL_MANAGED);
    if (!t) return nullptr;
    // Rows are counted from the image height, not the padded one, so the padding below the image
    // is left untouched.
    const uint32_t rows = plx::GfxRowCount(img.format, img.height);
    // The two pitches can differ because the texture is padded; the smaller one keeps each row
    // copy inside both buffers.
    const uint32_t rowBytes = std::min(img.pitch, t->Pitch());
    for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(t->Pixels() + size_t(y) * t->Pitch(), img.pixels.data() + size_t(y) * img.pitch, rowBytes);
    // The pixels were written directly, without a lock, so the texture has to be told that its
    // contents changed.
    t->MarkDirty();
    return t;
}

// Glyphs of the debug font: 7 rows of 5 pixels per character code from 32 (bit 4 leftmost).
constexpr char kDebugGlyphs[] =
    "00000000000000" "04040404000004" "0A0A0A00000000" "0A0A1F0A1F0A0A" "040F140E051E04"
    "18190204081303" "0C12140815120D" "0C040800000000" "02040808080402" "08040202020408"
    "0004150E150400" "0004041F040400" "000000000C0408" "0000001F000000" "00000000000C0C"
    "00010204081000" "0E11131519110E" "040C040404040E" "0E11010204081F" "1F02040201110E"
    "02060A121F0202" "1F101E0101110E" "0608101E11110E" "1F010204080808" "0E11110E11110E"
    "0E11110F01020C" "000C0C000C0C00" "000C0C000C0408" "02040810080402" "00001F001F0000"
    "08040201020408" "0E110102040004" "0E11010D15150E" "0E1111111F1111" "1E11111E11111E"
    "0E11101010110E" "1C12111111121C" "1F10101E10101F" "1F10101E101010" "0E11101711110F"
    "1111111F111111" "0E04040404040E" "0702020202120C" "11121418141211" "1010101010101F"
    "111B1515111111" "11111915131111" "0E11111111110E" "1E11111E101010" "0E11111115120D"
    "1E11111E141211" "0F10100E01011E" "1F040404040404" "1111111111110E" "11111111110A04"
    "1111111515150A" "11110A040A1111" "1111110A040404" "1F01020408101F" "0E08080808080E"
    "00100804020100" "0E02020202020E" "040A1100000000" "0000000000001F" "08040200000000"
    "00000E010F110F" "1010161911111E" "00000E1010110E" "01010D1311110F" "00000E111F100E"
    "0609081C080808" "000F11110F010E" "10101619111111" "04000C0404040E" "0200060202120C"
    "10101214181412" "0C04040404040E" "00001A15151111" "00001619111111" "00000E1111110E"
    "00001E111E1010" "00000D130F0101" "00001619101010" "00000E100E011E" "08081C08080906"
    "0000111111130D" "0000111111110A" "0000111115150A" "0000110A040A11" "00001111110F01"
    "00001F0204081F" "02040408040402" "04040404040404" "08040402040408" "00000815020000"
    "00000000000000" "00000000000000" "00000000000000" "00000000000000" "00000000000000"
    "00000000000000" "00000000000000";
constexpr int kDebugGlyphCount = 102;
// Each glyph takes 14 hex digits, two for each of its 7 rows; this check keeps GlyphRow from
// reading past the string.
static_assert(sizeof(kDebugGlyphs) - 1 >= kDebugGlyphCount * 14);

// Parses the two hex digits of one row and keeps the low five bits, one per pixel. Glyph 2, row 3
// starts at character 2 * 14 + 3 * 2 = 34. The caller keeps both indices in range.
uint8_t GlyphRow(int glyph, int row)
{
    auto hex = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    const char* p = kDebugGlyphs + glyph * 14 + row * 2;
    return uint8_t(((hex(p[0]) << 4) | hex(p[1])) & 0x1F);
}

}  // namespace

CDxTex::~CDxTex()
{
    Unlock();
    ReleaseD3D();
}

// Drops the old texture before taking the new one, so the caller must pass a reference of its own,
// not the one already held here. A null texture returns 0 with desc zeroed, while the used and
// inverse sizes keep their former values.
int CDxTex::Attach(int32_t width, int32_t height, IDirect3DTexture9* tex)
{
    Unlock();
    ReleaseD3D();
    texture = tex;
    desc = {};
    if (!tex) return 0;
    desc = tex->Desc();
    surface = tex->GetSurfaceLevel0();
    // Used and allocated size may differ: a 300 x 200 image in a 512 x 256 texture has a used
    // width of 300.
    usedWidth = width > 0 ? width : int32_t(desc.Width);
    usedHeight = height > 0 ? height : int32_t(desc.Height);
    // The inverses come from the allocated size, since texture coordinates span the whole texture
    // and not just the used part.
    inverseWidth = desc.Width ? 1.0f / float(desc.Width) : 0.0f;
    inverseHeight = desc.Height ? 1.0f / float(desc.Height) : 0.0f;
    return 1;
}

void* CDxTex::Lock(uint32_t flags)
{
    // Locks are not counted. A second Lock returns the same pointer and ignores its flags, and a
    // single Unlock ends them all.
    if (locked) return lockedRect.pBits;
    if (!texture) return nullptr;
    for (int attempt = 0; attempt < kLockRetries; ++attempt) {
        D3DLOCKED_RECT r{};
        if (!Succeeded(texture->LockRect(&r, flags))) return nullptr;
        // A lock that succeeds without giving a pointer is undone and tried again, while a failed
        // lock gives up at once.
        if (r.pBits) {
            lockedRect = r;
            locked = 1;
            return r.pBits;
        }
        texture->UnlockRect();
    }
    return nullptr;
}

void CDxTex::Unlock()
{
    if (!locked) return;
    if (texture) {
        for (int attempt = 0; attempt < kLockRetries; ++attempt)
            if (Succeeded(texture->UnlockRect())) break;
    }
    // The lock state is cleared even if no unlock attempt succeeded, so the next Lock asks the
    // texture again.
    locked = 0;
    lockedRect = {};
}

// Gives up both references but keeps desc and the used size. RecreateRenderTargetTexture needs
// them to build the replacement, and the device-loss element reads the pool from desc.
void CDxTex::ReleaseD3D()
{
    Unlock();
    if (surface) surface->Release();
    surface = nullptr;
    if (texture) texture->Release();
    texture = nullptr;
}

// Forgets the pointers without releasing them, unlike ReleaseD3D, so the references must already
// be accounted for elsewhere.
void CDxTex::Clear()
{
    usedWidth = usedHeight = 0;
    texture = nullptr;
    surface = nullptr;
    desc = {};
    lockedRect = {};
    inverseWidth = inverseHeight = 0.0f;
    locked = 0;
}

// Overwrites this texture's alpha with values from the source over the rectangle both used sizes
// share, leaving colour alone. It returns 0 for a missing texture, an unsuitable source format or
// a failed temporary.
int CDxTex::CopyAlphaFrom(CDxTex* source)
{
    if (!source || !source->texture || !texture) return 0;
    const D3DFORMAT sf = source->desc.Format;
    if (sf != D3DFMT_A8R8G8B8 && sf != D3DFMT_A8) return 0;
    CDxTex temp;
    CDxTex* work = this;
    // The loop below writes 4-byte pixels, so a target in another format is edited in an A8R8G8B8
    // copy and converted back at the end.
    if (desc.Format != D3DFMT_A8R8G8B8) {
        IDirect3DTexture9* t = CreateD3DTexture(int32_t(desc.Width), int32_t(desc.Height), desc.Usage & ~D3DUSAGE_RENDERTARGET,
                                                D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
        if (!t) return 0;
        // The temporary now owns the new texture and releases it on every way out.
        temp.Attach(usedWidth, usedHeight, t);
        CopyLevel(texture, temp.texture);
        work = &temp;
    }
    auto* dst = static_cast<uint8_t*>(work->Lock(0));
    auto* src = static_cast<const uint8_t*>(source->Lock(D3DLOCK_READONLY));
    if (dst && src) {
        const int32_t rows = std::min(usedHeight, source->usedHeight);
        const int32_t cols = std::min(usedWidth, source->usedWidth);
        const int32_t srcBytes = sf == D3DFMT_A8 ? 1 : 4;
        for (int32_t y = 0; y < rows; ++y) {
            uint8_t* d = dst + size_t(y) * size_t(work->lockedRect.Pitch);
            const uint8_t* s = src + size_t(y) * size_t(source->lockedRect.Pitch);
            // Byte 3 of an A8R8G8B8 pixel is alpha and byte 0 is blue, so a colour source acts as
            // a mask through its blue channel. For x = 2, destination byte 11 comes from source
            // byte 8, or from byte 2 if the source is A8.
            for (int32_t x = 0; x < cols; ++x) d[x * 4 + 3] = s[x * srcBytes];
        }
    }
    work->Unlock();
    source->Unlock();
    if (work != this) CopyLevel(temp.texture, texture);
    return 1;
}

// Decodes an image into a temporary A8R8G8B8 texture and passes it to CopyAlphaFrom. The result of
// that copy is not passed on, so 1 means that the image was decoded and the temporary was made.
int CDxTex::LoadAlphaFromFileInMemory(const void* data, size_t size)
{
    if (!data || size == 0) return 0;
    auto img = plx::DecodeImage({static_cast<const uint8_t*>(data), size});
    if (!img) return 0;
    // This texture only serves as a copy source and is never drawn, so it keeps the exact image
    // size without rounding up.
    IDirect3DTexture9* t = CreateD3DTexture(int32_t(img->width), int32_t(img->height), 0, D3DFMT_A8R8G8B8,
                                            D3DPOOL_SYSTEMMEM);
    if (!t) return 0;
    plx::CpuImage converted = *img;
    if (img->format != D3DFMT_A8R8G8B8) {
        // A DDS of another layout: through the converter into A8R8G8B8.
        IDirect3DTexture9* raw = CreateD3DTexture(int32_t(img->width), int32_t(img->height), 0, img->format,
                                                  D3DPOOL_SYSTEMMEM);
        if (raw) {
            const uint32_t rows = plx::GfxRowCount(img->format, img->height);
            for (uint32_t y = 0; y < rows; ++y)
                std::memcpy(raw->Pixels() + size_t(y) * raw->Pitch(), img->pixels.data() + size_t(y) * img->pitch,
                            std::min(raw->Pitch(), img->pitch));
            CopyTexturePixels(*raw, *t);
            raw->Release();
        }
    } else {
        for (uint32_t y = 0; y < img->height; ++y)
            std::memcpy(t->Pixels() + size_t(y) * t->Pitch(), img->pixels.data() + size_t(y) * img->pitch,
                        size_t(img->width) * 4);
    }
    CDxTex temp;
    // Ownership of the texture passes to the local object here, which is why there is no explicit
    // release.
    temp.Attach(int32_t(img->width), int32_t(img->height), t);
    CopyAlphaFrom(&temp);
    return 1;
}

// Makes an independent A8R8G8B8 copy, whatever the format of this texture. The caller owns the new
// object and must delete it; on failure the output pointer is null.
int CDxTex::CopyToSystemMemory(CDxTex** out)
{
    if (!out) return 0;
    *out = nullptr;
    if (!texture) return 0;
    // Direct3D 9 allows render targets in the default pool only, so that usage flag is removed for
    // the system-memory copy.
    IDirect3DTexture9* t = CreateD3DTexture(int32_t(desc.Width), int32_t(desc.Height),
                                            desc.Usage & ~D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                            D3DPOOL_SYSTEMMEM);
    if (!t) return 0;
    CopyLevel(texture, t);
    auto* copy = new CDxTex();
    copy->Attach(usedWidth, usedHeight, t);
    *out = copy;
    return 1;
}

void CDxTex::FillZero() { FillTextureZero(texture); }

// Zeroes the whole pixel storage directly, without a lock. It returns 1 for a null texture or one
// without CPU pixels too.
int FillTextureZero(IDirect3DTexture9* texture)
{
    if (!texture) return 1;
    if (texture->Pixels()) {
        std::fill(texture->Pixels(), texture->Pixels() + texture->PixelVector().size(), uint8_t(0));
        texture->MarkDirty();
    }
    return 1;
}

IDirect3DTexture9* CreateD3DTexture(int32_t width, int32_t height, uint32_t usage, D3DFORMAT format, D3DPOOL pool)
{
    // Rejecting sizes of zero or less here also keeps the unsigned casts below from turning them
    // into huge values.
    if (!GetD3DDevice() || width <= 0 || height <= 0) return nullptr;
    if (format == D3DFMT_UNKNOWN) format = D3DFMT_A8R8G8B8;
    IDirect3DTexture9* t = nullptr;
    for (int failures = 0; failures <= kCreateRetries && !t; ++failures) {
        t = plx::GfxTexture::Create(uint32_t(width), uint32_t(height), usage, format, pool);
        if (!t) break;  // a size or format the device cannot make: not worth another try
    }
    // Direct3D 9 needs a depth buffer at least as large as the render target in use, so the shared
    // one is checked whenever a target is created.
    if (t && (usage & D3DUSAGE_RENDERTARGET)) EnsureDepthStencilSize(width, height);
    return t;
}

IDirect3DTexture9* CreateSystemMemD3DTexture(int32_t w, int32_t h, D3DFORMAT f)
{
    return CreateD3DTexture(w, h, 0, f, D3DPOOL_SYSTEMMEM);
}
// Render targets have to live in the default pool, whose contents do not survive a reset; their
// handles therefore end up in the device-loss list.
IDirect3DTexture9* CreateRenderTargetD3DTexture(int32_t w, int32_t h, D3DFORMAT f)
{
    return CreateD3DTexture(w, h, D3DUSAGE_RENDERTARGET, f, D3DPOOL_DEFAULT);
}
IDirect3DTexture9* CreateManagedD3DTexture(int32_t w, int32_t h, D3DFORMAT f)
{
    return CreateD3DTexture(w, h, 0, f, D3DPOOL_MANAGED);
}

// Takes over the texture's reference on success. If the handle cannot be allocated, the reference
// stays with the caller, and WrapOrNull releases it in that case.
D3DTEX_ST* WrapD3DTexture(IDirect3DTexture9* texture, int32_t width, int32_t height)
{
    auto* handle = new (std::nothrow) D3DTEX_ST();
    if (!handle) return nullptr;
    handle->tex = new CDxTex();
    handle->tex->Attach(width, height, texture);
    // This must follow Attach, because the element reads the pool from the attached texture's desc
    // to decide whether it belongs in the list.
    DxLostResList::Instance().Add(DxLostResEle_D3DTEX_ST(handle));
    return handle;
}

static D3DTEX_ST* WrapOrNull(IDirect3DTexture9* t, int32_t w, int32_t h)
{
    if (!t) return nullptr;
    D3DTEX_ST* handle = WrapD3DTexture(t, w, h);
    if (!handle) t->Release();
    return handle;
}

D3DTEX_ST* CreateRenderTargetTexture(int32_t w, int32_t h, D3DFORMAT f)
{
    return WrapOrNull(CreateRenderTargetD3DTexture(w, h, f), w, h);
}
D3DTEX_ST* CreateSystemMemTexture(int32_t w, int32_t h, D3DFORMAT f)
{
    return WrapOrNull(CreateSystemMemD3DTexture(w, h, f), w, h);
}
D3DTEX_ST* CreateManagedTexture(int32_t w, int32_t h, D3DFORMAT f)
{
    return WrapOrNull(CreateManagedD3DTexture(w, h, f), w, h);
}

// Copies row by row, as the source pitch may differ from the texture's. The source must hold
// readable bytes for every row; null pixels leave the new texture as it was created.
D3DTEX_ST* CreateTextureFromPixels(int32_t width, int32_t height, D3DFORMAT format, const void* pixels,
                                   uint32_t pitch)
{
    IDirect3DTexture9* t = CreateManagedD3DTexture(width, height, format);
    if (!t) return nullptr;
    if (pixels) {
        // The format is read back from the texture because CreateD3DTexture replaces an unknown
        // format with A8R8G8B8.
        const uint32_t rows = plx::GfxRowCount(t->Desc().Format, t->Desc().Height);
        for (uint32_t y = 0; y < rows; ++y)
            std::memcpy(t->Pixels() + size_t(y) * t->Pitch(), static_cast<const uint8_t*>(pixels) + size_t(y) * pitch,
                        std::min(pitch, t->Pitch()));
        t->MarkDirty();
    }
    return WrapOrNull(t, width, height);
}

// Reads the little-endian file size stored at byte 2 of a BMP header, so BMP data must have at
// least 6 readable bytes. Data without the BM mark gives 0.
uint32_t GetBmpFileSize(const void* data)
{
    if (!data) return 0;
    const auto* p = static_cast<const uint8_t*>(data);
    return p[0] == 'B' && p[1] == 'M' ? bytes::LoadU32LE(p + 2) : 0;
}

// Null data yields a handle to a 2 x 2 texture. Otherwise the image is decoded and swapped in
// behind the handle, and a decoding failure returns null.
D3DTEX_ST* CreateTextureFromFileInMemory(const void* data, size_t size)
{
    uint32_t width = 0, height = 0;
    if (data) {
        // A size of 0 means unknown, which can be resolved for BMP data only, from its own header.
        if (size == 0) size = GetBmpFileSize(data);
        if (size == 0) return nullptr;
        plx::ReadImageInfo({static_cast<const uint8_t*>(data), size}, width, height);
    }
    D3DTEX_ST* handle = WrapOrNull(CreateManagedD3DTexture(2, 2, D3DFMT_A8R8G8B8), 0, 0);
    if (!handle || !data) return handle;
    auto img = plx::DecodeImage({static_cast<const uint8_t*>(data), size});
    IDirect3DTexture9* t = img ? TextureFromImage(*img) : nullptr;
    if (!t) {
        ReleaseTexture(handle);
        return nullptr;
    }
    // Attach releases the 2 x 2 placeholder. The used size is that of the image while the
    // allocated size is rounded up, so 300 x 200 lies in 512 x 256.
    handle->tex->Attach(int32_t(img->width), int32_t(img->height), t);
    return handle;
}

// A suffix is appended even if the name already has one: "a.png" is looked up as "a.png.dds", then
// "a.png.png" and so on. Pass names without an extension.
int ResolveImageFileName(const char* name, char* out)
{
    if (!name) return 0;
    static const char* const kSuffixes[] = {".dds", ".png", ".bmp", ".tga"};
    for (const char* suffix : kSuffixes) {
        const std::string candidate = std::string(name) + suffix;
        if (FileExists(candidate.c_str())) {
            if (out) std::memcpy(out, candidate.c_str(), candidate.size() + 1);
            return 1;
        }
    }
    return 0;
}

int OpenImageFile(const char* name, CDxFile** out)
{
    if (!out) return 0;
    *out = nullptr;
    if (!name) return 0;
    // Room for the name, a four-character suffix and the terminating zero.
    std::vector<char> resolved(std::strlen(name) + 5);
    auto* file = new CDxFile();
    // The order matters: resolving fills the name that OpenRead uses, and the read needs an open
    // file. On success the caller owns the file object and must delete it.
    if (!ResolveImageFileName(name, resolved.data()) || !file->OpenRead(resolved.data()) ||
        !file->Read(nullptr, 0, 0)) {
        delete file;
        return 0;
    }
    *out = file;
    return 1;
}

D3DTEX_ST* LoadTextureFile(const char* name)
{
    CDxFile* file = nullptr;
    if (!OpenImageFile(name, &file)) return nullptr;
    D3DTEX_ST* handle = nullptr;
    // Only a complete, non-empty read is decoded. A count of 0 would otherwise be taken as an
    // unknown size by the memory loader.
    if (file->GetBytesDone() == file->GetSize() && file->GetBytesDone() != 0)
        handle = CreateTextureFromFileInMemory(file->GetBuffer(), file->GetBytesDone());
    delete file;  // closes it and frees its buffer unless the buffer lies in a packed archive
    return handle;
}

// The handle itself is freed, so callers must drop their copies of the pointer.
void ReleaseTexture(D3DTEX_ST* handle)
{
    if (!handle) return;
    if (handle->tex) {
        // The entry must go before the CDxTex does: the element looks at its desc to find out
        // whether it was listed, and an entry left behind would later be called with a freed
        // handle.
        DxLostResList::Instance().Remove(DxLostResEle_D3DTEX_ST(handle));
        delete handle->tex;
    }
    delete handle;
}

void ReleaseTextureRange(TextureRangeRecord* first, TextureRangeRecord* last)
{
    if (!first || !last) return;
    // The last record is included, so equal pointers release one record; both must point into the
    // same array.
    for (TextureRangeRecord* r = first; r <= last; ++r)
        for (D3DTEX_ST*& h : r->handles) {
            if (h) ReleaseTexture(h);
            h = nullptr;
        }
}

void* LockTexture(D3DTEX_ST* handle, uint32_t flags) { return handle && handle->tex ? handle->tex->Lock(flags) : nullptr; }
void UnlockTexture(D3DTEX_ST* handle)
{
    if (handle && handle->tex) handle->tex->Unlock();
}

// Makes an empty render target with the remembered used size and format; the old contents are not
// brought back. If creation fails, the remembered values stay, so a later call can try again.
int RecreateRenderTargetTexture(D3DTEX_ST* handle)
{
    if (!handle || !handle->tex) return 0;
    CDxTex* t = handle->tex;
    IDirect3DTexture9* fresh = CreateD3DTexture(t->usedWidth, t->usedHeight, D3DUSAGE_RENDERTARGET,
                                                t->desc.Format, D3DPOOL_DEFAULT);
    if (!fresh) return 0;
    const int32_t w = t->usedWidth, h = t->usedHeight;
    return t->Attach(w, h, fresh);
}

void ReleaseTextureObjects(D3DTEX_ST* handle)
{
    if (handle && handle->tex) handle->tex->ReleaseD3D();
}

int32_t GetTextureUsedWidth(const D3DTEX_ST* h) { return h && h->tex ? h->tex->usedWidth : 0; }
int32_t GetTextureUsedHeight(const D3DTEX_ST* h) { return h && h->tex ? h->tex->usedHeight : 0; }
// The sizes and format come from desc and remain available after ReleaseD3D, when the surface and
// texture getters return null.
int32_t GetTextureWidth(const D3DTEX_ST* h) { return h && h->tex ? int32_t(h->tex->desc.Width) : 0; }
int32_t GetTextureHeight(const D3DTEX_ST* h) { return h && h->tex ? int32_t(h->tex->desc.Height) : 0; }
// The pitch is known only during a lock; before Lock and after Unlock this gives 0.
int32_t GetTexturePitch(const D3DTEX_ST* h) { return h && h->tex ? h->tex->lockedRect.Pitch : 0; }
IDirect3DSurface9* GetTextureSurface(const D3DTEX_ST* h) { return h && h->tex ? h->tex->surface : nullptr; }
IDirect3DTexture9* GetTextureD3D(const D3DTEX_ST* h) { return h && h->tex ? h->tex->texture : nullptr; }
D3DFORMAT GetTextureFormat(const D3DTEX_ST* h) { return h && h->tex ? h->tex->desc.Format : D3DFMT_UNKNOWN; }

// Takes the destination first, the reverse of CopyLevel, and returns 1 whether or not anything was
// copied.
int CopySurfaceContents(CDxTex* destination, CDxTex* source)
{
    if (destination && source) CopyLevel(source->texture, destination->texture);
    return 1;
}

// Chooses the 16-bit alpha format when the windowed display format has 16 bits, and the 32-bit one
// otherwise or without a device.
D3DFORMAT DefaultAlphaTextureFormat()
{
    CDxGraphicsDevice* g = GetGraphicsDevice();
    return g && GetFormatBits(g->windowedFormat) == 16 ? D3DFMT_A4R4G4B4 : D3DFMT_A8R8G8B8;
}

// Writes 7 rows of five 32-bit pixels starting at the cell's top-left corner, with the pitch in
// bytes. Background pixels are written as transparent black, so old content in that area is
// replaced.
void DrawDebugGlyph(uint8_t* cell, int glyph, int32_t pitch)
{
    if (!cell || glyph < 0 || glyph >= kDebugGlyphCount) return;
    for (int row = 0; row < 7; ++row) {
        auto* line = reinterpret_cast<uint32_t*>(cell + size_t(row) * size_t(pitch));
        const uint8_t bits = GlyphRow(glyph, row);
        // Bit 4 is the leftmost pixel: a row value of 0x0A lights x = 1 and x = 3.
        for (int x = 0; x < 5; ++x) line[x] = (bits >> (4 - x)) & 1 ? 0xFFFFFFFFu : 0u;
    }
}

// Draws the glyphs into a 32-bit staging texture, because DrawDebugGlyph writes 32-bit pixels,
// then converts them into a managed A1R5G5B5 texture. Without a staging texture the font stays
// null.
void BuildDebugFontTexture()
{
    ReleaseDebugFontTexture();
    D3DTEX_ST* staging = CreateSystemMemTexture(256, 256, D3DFMT_A8R8G8B8);
    if (!staging) return;
    for (int i = 0; i < 256; ++i) {
        // Cells are 8 pixels wide and 10 high, 32 to a row. Index 33 gives x = 264 % 256 = 8 and,
        // by integer division, y = 1 * 10, hence 8/256 and 10/256.
        g_debugGlyphUV[i][0] = float((8 * i) % 256) / 256.0f;
        g_debugGlyphUV[i][1] = float(((8 * i) / 256) * 10) / 256.0f;
    }
    if (auto* bits = static_cast<uint8_t*>(LockTexture(staging, 0))) {
        const int32_t pitch = GetTexturePitch(staging);
        for (int k = 0; k < kDebugGlyphCount; ++k) {
            // This has to match the layout of the coordinate table above, or lookups would point
            // at the wrong glyph.
            const int x = (8 * k) % 256, y = ((8 * k) / 256) * 10;
            DrawDebugGlyph(bits + size_t(y) * size_t(pitch) + size_t(x) * 4, k, pitch);
        }
        UnlockTexture(staging);
    }
    D3DTEX_ST* font = CreateManagedTexture(256, 256, D3DFMT_A1R5G5B5);
    if (font) CopyLevel(GetTextureD3D(staging), GetTextureD3D(font));
    ReleaseTexture(staging);
    g_debugFont = font;
}

// Gives the top-left corner of the glyph's cell; code 65 uses index 33. Without a font, or for
// codes outside 32 to 127, both values are 0, which is the cell of code 32. Either output may be
// null.
void GetDebugGlyphUV(int code, float* u, float* v)
{
    float gu = 0, gv = 0;
    if (g_debugFont && code >= 32 && code <= 127) {
        gu = g_debugGlyphUV[code - 32][0];
        gv = g_debugGlyphUV[code - 32][1];
    }
    if (u) *u = gu;
    if (v) *v = gv;
}

D3DTEX_ST* GetDebugFontTexture() { return g_debugFont; }

void ReleaseDebugFontTexture()
{
    ReleaseTexture(g_debugFont);
    // Clearing the pointer makes repeated calls harmless, and BuildDebugFontTexture relies on that
    // when it starts with this call.
    g_debugFont = nullptr;
}
