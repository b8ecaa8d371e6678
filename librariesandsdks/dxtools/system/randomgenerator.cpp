/*
 * Keeps a ring of 55 table entries and makes each number by subtracting one entry from another and
 * storing the difference back. Seed fills and mixes the ring, Next steps round it, and the scaled
 * draws go through Next, so each spends one step of the same sequence. The file-wide master and
 * purpose generators take no lock.
 */
#include "librariesandsdks/dxtools/system/randomgenerator.h"

#include "host/clock.h"
#include "librariesandsdks/dxtools/formats/int32wrap.h"

namespace {

constexpr uint32_t kModulusU = 2147483647u;

// a - b as the 32-bit build computed it, with the modulus added back when the result is negative.
int32_t SubtractWrapped(int32_t a, int32_t b)
{
    // Unsigned arithmetic keeps the wrap defined. For inputs in 0..2147483646 the result stays in
    // that range: 1000 - 22000 gives -21000, then 2147462647, and equal inputs give 0.
    uint32_t v = static_cast<uint32_t>(a) - static_cast<uint32_t>(b);
    if (static_cast<int32_t>(v) < 0) {
        v += kModulusU;
    }
    return static_cast<int32_t>(v);
}

void PutBigEndian(uint8_t* p, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

int32_t GetBigEndian(const uint8_t* p)
{
    return static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                                (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]));
}

// Until seeded or loaded, a table is all zeros, so each draw gives 0.
CRandomGenerator g_master;
CRandomGenerator g_purpose[kPurposeRandomCount];

}  // namespace

void CRandomGenerator::Seed(int32_t value)
{
    // |value| of -2^31 stays -2^31 in 32 bits, as it did in the original.
    const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    int32_t mj = static_cast<int32_t>(161803398u - magnitude);
    table_[55] = mj;
    int32_t mk = 1;
    for (int i = 1; i <= 54; ++i) {
        // 21 and 55 share no factor, so i = 1..54 reaches each place 1..54 once, in the order 21,
        // 42, 8 and so on.
        const int ii = (21 * i) % 55;
        table_[ii] = mk;
        const int32_t next = SubtractWrapped(mj, mk);
        mj = mk;
        mk = next;
    }
    for (int pass = 0; pass < 4; ++pass) {
        for (int i = 1; i <= 55; ++i) {
            // The partner lies 31 places ahead round the ring: entry 1 takes 32, entry 24 takes
            // 55, and entry 25 takes entry 1, already changed in this pass, so the loop direction
            // matters.
            table_[i] = SubtractWrapped(table_[i], table_[1 + (i + 30) % 55]);
        }
    }
    index_ = 0;
    drawCount_ = 0;
}

int32_t CRandomGenerator::Next()
{
    if (++index_ >= 56) {
        index_ = 1;
    }
    const int j = index_ <= 34 ? index_ + 21 : index_ - 34;
    const int32_t v = SubtractWrapped(table_[index_], table_[j]);
    table_[index_] = v;
    // A restored counter can stand at 2^31 - 1: it wraps as the 32-bit build's did.
    drawCount_ = AddWrap32(drawCount_, 1);
    return v;
}

int32_t CRandomGenerator::NextBelow(int32_t bound)
{
    const int64_t v = Next();
    // The product needs 64 bits. Since v is below the modulus, a positive bound is never reached:
    // bound 1000 and draw 1434747710 give 668.
    return static_cast<int32_t>((static_cast<int64_t>(bound) * v / kModulus) % kModulus);
}

double CRandomGenerator::NextFloat()
{
    return static_cast<double>(Next()) * 4.656612875028957e-10;
}

size_t CRandomGenerator::SaveState(uint8_t* buffer) const
{
    PutBigEndian(buffer, index_);
    for (int i = 0; i < 56; ++i) {
        PutBigEndian(buffer + 4 + 4 * i, table_[i]);
    }
    PutBigEndian(buffer + 228, drawCount_);
    return kStateSize;
}

size_t CRandomGenerator::LoadState(const uint8_t* buffer)
{
    const int32_t index = GetBigEndian(buffer);
    // Checked before the first write to a field; 55 is valid because the next draw steps it to 56
    // and wraps to 1.
    if (index < 0 || index > 55) {
        return 0;
    }
    index_ = index;
    for (int i = 0; i < 56; ++i) {
        table_[i] = GetBigEndian(buffer + 4 + 4 * i);
    }
    drawCount_ = GetBigEndian(buffer + 228);
    return kStateSize;
}

size_t CRandomGenerator::LoadState(const uint8_t* buffer, size_t size)
{
    if (buffer == nullptr || size < kStateSize) {
        return 0;
    }
    return LoadState(buffer);
}

CRandomGenerator& GetMasterRandom()
{
    return g_master;
}

CRandomGenerator& GetPurposeRandom(int n)
{
    if (n < 0) n = 0;
    if (n >= kPurposeRandomCount) n = kPurposeRandomCount - 1;
    return g_purpose[n];
}

void SeedMasterRandom(int32_t value) { g_master.Seed(value); }
int32_t MasterRandNext() { return g_master.Next(); }

void SeedPurposeRandom(int n, int32_t value) { GetPurposeRandom(n).Seed(value); }
int32_t PurposeRandNext(int n) { return GetPurposeRandom(n).Next(); }

void ReseedAll()
{
    // The seed takes the time's low 32 bits, as a 32-bit argument did.
    g_master.Seed(static_cast<int32_t>(static_cast<uint32_t>(CurrentTimeSeconds())));
    for (CRandomGenerator& generator : g_purpose) {
        // Draws are taken in index order, so one time value fixes all ten seeds.
        generator.Seed(g_master.Next());
    }
    g_master.Seed(static_cast<int32_t>(static_cast<uint32_t>(CurrentTimeSeconds())));
}

int64_t CurrentTimeSeconds()
{
    return host::CurrentTime64();
}
