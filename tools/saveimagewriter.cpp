/*
 * Builds a system save image by zeroing a fixed-size buffer and placing a few words at absolute
 * offsets. The word setters go byte by byte, so odd offsets work, and they skip a word that would
 * not fit. WriteSaveBufferCheck must run again after any edit inside the save buffer, since it
 * sums those bytes.
 */
#include "tools/saveimagewriter.h"

#include <algorithm>
#include <cstring>

void SetImageWordLE(std::vector<uint8_t>& image, size_t offset, uint32_t value)
{
    if (offset + 4 > image.size()) return;
    for (int i = 0; i < 4; ++i) image[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

void SetImageWordBE(std::vector<uint8_t>& image, size_t offset, uint32_t value)
{
    if (offset + 4 > image.size()) return;
    for (int i = 0; i < 4; ++i) image[offset + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

void WriteSaveBufferCheck(std::vector<uint8_t>& image)
{
    const size_t start = kImageWriterSaveBuffer;
    const size_t checkAt = start + kImageWriterSaveBufferSize - 4;
    uint32_t sum = 0;
    // The sum leaves out the four check bytes, so repeating the call gives the same result. The
    // image must reach past them, as nothing here tests its size.
    for (size_t i = start; i < checkAt; ++i) sum += image[i];
    // The length 162052 is 0x27904, so its low 16 bits are stored as 04 79.
    image[checkAt] = uint8_t(kImageWriterSaveBufferSize & 0xFF);
    image[checkAt + 1] = uint8_t((kImageWriterSaveBufferSize >> 8) & 0xFF);
    image[checkAt + 2] = uint8_t(sum & 0xFF);
    image[checkAt + 3] = uint8_t((sum >> 8) & 0xFF);
}

std::vector<uint8_t> BuildSystemSaveImage(uint32_t version, const std::string& tag)
{
    std::vector<uint8_t> image(kImageWriterSize, 0);
    // At most 15 bytes are copied, so byte 15 stays zero and ends the tag.
    std::memcpy(image.data(), tag.data(), std::min<size_t>(tag.size(), 15));
    SetImageWordLE(image, 16, version);
    SetImageWordLE(image, 24, 0x1234);
    SetImageWordLE(image, 28, uint32_t(kImageWriterSize));
    SetImageWordBE(image, 79585, 0xE03D21EA);  // network record: magic, everything else 0
    WriteSaveBufferCheck(image);
    SetImageWordBE(image, 514021, 0xFDB97531);
    SetImageWordBE(image, 514021 + 8, 1);  // message option 0
    return image;
}
