// Writer of system save images for tests and tools, built from the image layout alone: a minimal
// image of any version and tag (header, a network record holding only its magic, an empty save
// buffer with its check, the message-option record), word edits and the save buffer's check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kImageWriterSize = 514053;
constexpr size_t kImageWriterSaveBuffer = 351969;
constexpr size_t kImageWriterSaveBufferSize = 162052;

std::vector<uint8_t> BuildSystemSaveImage(uint32_t version, const std::string& tag = "ZVHOR-SaveData ");
void SetImageWordLE(std::vector<uint8_t>& image, size_t offset, uint32_t value);
void SetImageWordBE(std::vector<uint8_t>& image, size_t offset, uint32_t value);
// Writes the save buffer's check: its length to 16 bits, then the 16-bit sum, low bytes first.
void WriteSaveBufferCheck(std::vector<uint8_t>& image);
