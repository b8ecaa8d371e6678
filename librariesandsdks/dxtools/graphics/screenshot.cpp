/*
 * Saves the screen or a given texture as a numbered BMP file while a request is set.
 * SaveScreenshot checks the request, gets a free path from MakeScreenshotPath, reads the pixels in
 * the way the source's memory pool calls for, and hands them to WriteBmp. The request is one
 * atomic number shared by the setters and the save, which uses up a single request but leaves a
 * repeating one in place.
 */
#include "librariesandsdks/dxtools/graphics/screenshot.h"

#include "host/image_decode.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/graphics/dxtex_pixels.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::atomic<int32_t> g_request{0};
constexpr const char* kFolder = "./ScreenShot";

// Empty pixels, as a failed read gives, stop here before the file is opened, so no empty file is
// left behind.
bool WriteBmp(const std::vector<uint8_t>& bgra, uint32_t width, uint32_t height, uint32_t pitch,
              const char* path)
{
    if (bgra.empty() || width == 0 || height == 0) return false;
    const std::vector<uint8_t> file = plx::EncodeBmp32(bgra.data(), width, height, pitch);
    CDxFile out;
    const bool ok = out.OpenWrite(path) && out.Write(file.data(), uint32_t(file.size()));
    out.Close();
    return ok;
}

// BGRA pixels of a render target's surface (width x height), read through a system-memory copy.
std::vector<uint8_t> ReadRenderTarget(IDirect3DSurface9* surface)
{
    IDirect3DDevice9* d = GetD3DDevice();
    if (!d || !surface) return {};
    const D3DSURFACE_DESC& desc = surface->Desc();
    // GetRenderTargetData copies only into system memory and wants a destination of the surface's
    // size.
    IDirect3DTexture9* copy = CreateSystemMemD3DTexture(int32_t(desc.Width), int32_t(desc.Height), D3DFMT_A8R8G8B8);
    if (!copy) return {};
    std::vector<uint8_t> pixels;
    if (Succeeded(d->GetRenderTargetData(surface, copy))) pixels = copy->PixelVector();
    copy->Release();
    return pixels;
}

}  // namespace

void RequestScreenshot() { g_request = 1; }
void SetScreenshotRequest(int32_t value) { g_request = value; }
bool IsScreenshotRequested() { return g_request != 0; }

// Tries numbers from 0 upwards on each call, so gaps left by deleted files are filled first. The
// path takes 26 bytes with its terminator; the limit of 100,000,000 keeps the number at 8 digits.
bool MakeScreenshotPath(char* buffer, size_t size)
{
    if (!buffer || size == 0) return false;
    if (!DirectoryExists(kFolder) && (!CreateDirectoryPath(kFolder) || !DirectoryExists(kFolder))) return false;
    for (uint32_t n = 0; n < 100000000u; ++n) {
        char path[64];
        std::snprintf(path, sizeof path, "%s/%08u%s", kFolder, n, ".bmp");
        if (!FileExists(path)) {
            if (std::strlen(path) + 1 > size) return false;
            std::memcpy(buffer, path, std::strlen(path) + 1);
            return true;
        }
    }
    return false;
}

bool SaveScreenshot(D3DTEX_ST* texture)
{
    if (!g_request) return false;
    char path[64];
    // Returning here leaves the request set, so a later call tries again.
    if (!MakeScreenshotPath(path, sizeof path)) return false;
    if (!texture) {
        IDirect3DSurface9* back = GetBackBufferSurface();
        if (back) {
            const std::vector<uint8_t> px = ReadRenderTarget(back);
            WriteBmp(px, back->Desc().Width, back->Desc().Height, back->Desc().Width * 4, path);
        }
    } else if (IDirect3DTexture9* t = GetTextureD3D(texture)) {
        // Textures outside the default pool are read directly; those in it go through a
        // system-memory copy.
        if (t->Desc().Pool != D3DPOOL_DEFAULT) {
            const std::vector<uint8_t> px = ReadTexturePixelsBgra(*t);
            WriteBmp(px, t->Desc().Width, t->Desc().Height, t->Desc().Width * 4, path);
        } else {
            // A render target: saved at its requested size, the top-left of its surface.
            const std::vector<uint8_t> px = ReadRenderTarget(GetTextureSurface(texture));
            const auto w = uint32_t(GetTextureUsedWidth(texture)), h = uint32_t(GetTextureUsedHeight(texture));
            // Only w x h pixels are written, but the pitch stays that of the whole surface, since
            // its rows are wider than the saved part when the sizes differ.
            if (w <= t->Desc().Width && h <= t->Desc().Height)
                WriteBmp(px, w, h, t->Desc().Width * 4, path);
        }
    }
    int32_t one = 1;
    // Swaps only 1 for 0, so a request of 2 stays for the next frame. A single request is used up
    // even if writing the file failed.
    g_request.compare_exchange_strong(one, 0);
    return true;
}
