/*
 * Builds the loose files of two sample battle stages in memory and hands them to the sample data
 * builder. AddStageSampleData drives the rest: for each stage folder it adds the serialised model,
 * its textures, the lighting strips and the animated objects, then it adds the common strips and
 * the stage lists. The pieces find each other by text, so folder, texture and pattern names have
 * to agree across the builders. Two pixel layouts are in use: TGA images take ARGB values, strips
 * take values with red in the lowest byte.
 */
#include "tools/sample_stage.h"

#include "tools/patwriter.h"
#include "tools/sampledata.h"

#include <array>

namespace {

// The model is authored with the scene 150 to 700 units down its +z; the stage list turns it
// round (ViewRotationY 180) so that it stands in front of the battle camera.
FbxExWriterVertex V(float x, float y, float z, float u, float v, uint32_t argb = 0xFFFFFFFFu)
{
    // Each colour byte is scaled to 0..1, so 0x00FFFFFF becomes white with alpha 0 and the default
    // 0xFFFFFFFF opaque white.
    FbxExWriterVertex c;
    c.x = x;
    c.y = y;
    c.z = z;
    c.u = u;
    c.v = v;
    c.a = static_cast<float>(argb >> 24) / 255.0f;
    c.r = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    c.g = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    c.b = static_cast<float>(argb & 0xFF) / 255.0f;
    return c;
}

// Moves alpha from the top byte to the last element: 0xFF8080C0 gives about {0.50, 0.50, 0.75, 1}.
std::array<float, 4> Rgba(uint32_t argb)
{
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

// A box of six quads centred on (x, y, z) with half size h, one mesh node.
int32_t AddBox(FbxExWriterModel& m, float x, float y, float z, float h, int32_t material)
{
    // AddQuad makes the node and its near face at z - h; the other five faces are appended to the
    // same node below, which keeps the box at one index for Link and for a track.
    const int32_t node = m.AddQuad(V(x - h, y - h, z - h, 0, 1), V(x - h, y + h, z - h, 0, 0), V(x + h, y + h, z - h, 1, 0),
                                   V(x + h, y - h, z - h, 1, 1), material);
    // A reference into the node vector, valid because nothing in this function adds a node after
    // it is taken.
    FbxExWriterNode& n = m.nodes[static_cast<size_t>(node)];
    auto face = [&](FbxExWriterVertex a, FbxExWriterVertex b, FbxExWriterVertex c, FbxExWriterVertex d) {
        // Taken before the insert, so it is the index of the face's first vertex. With four
        // vertices present, the new triangles are 4, 5, 6 and 4, 6, 7.
        const int32_t at = static_cast<int32_t>(n.vertices.size());
        n.vertices.insert(n.vertices.end(), {a, b, c, d});
        n.groups[0].indices.insert(n.groups[0].indices.end(), {at, at + 1, at + 2, at, at + 2, at + 3});
    };
    // Top, bottom, left, right and far face in turn. The corners of each run in the same
    // rotational sense seen from outside, as on the near face; swapping two corners would turn
    // that face's winding round.
    face(V(x - h, y + h, z - h, 0, 1), V(x - h, y + h, z + h, 0, 0), V(x + h, y + h, z + h, 1, 0), V(x + h, y + h, z - h, 1, 1));
    face(V(x - h, y - h, z + h, 0, 1), V(x - h, y - h, z - h, 0, 0), V(x + h, y - h, z - h, 1, 0), V(x + h, y - h, z + h, 1, 1));
    face(V(x - h, y - h, z + h, 0, 1), V(x - h, y + h, z + h, 0, 0), V(x - h, y + h, z - h, 1, 0), V(x - h, y - h, z - h, 1, 1));
    face(V(x + h, y - h, z - h, 0, 1), V(x + h, y + h, z - h, 0, 0), V(x + h, y + h, z + h, 1, 0), V(x + h, y - h, z + h, 1, 1));
    face(V(x + h, y - h, z + h, 0, 1), V(x + h, y + h, z + h, 0, 0), V(x - h, y + h, z + h, 1, 0), V(x - h, y - h, z + h, 1, 1));
    return node;
}

// Chains the children in list order: the parent points to the first, each child to the next, and
// the last keeps the nextSibling it had. Index 0 stands for no child, which works because node 0
// is the root and is nobody's child. A node has one nextSibling, so it may be in one list only.
void Link(FbxExWriterModel& m, int32_t parent, const std::vector<int32_t>& children)
{
    m.nodes[static_cast<size_t>(parent)].firstChild = children.empty() ? 0 : children.front();
    for (size_t i = 0; i + 1 < children.size(); ++i) m.nodes[static_cast<size_t>(children[i])].nextSibling = children[i + 1];
}

}  // namespace

FbxExWriterModel BuildSampleStageModel(uint32_t tint)
{
    FbxExWriterModel m;
    m.textures = {"tex/ground.png", "/tex/sky.png"};  // the extension and the leading slash are not part of the name
    // The position in this list is the material number given to AddQuad and AddBox below: 0
    // ground, 1 sky, 2 box, 3 glow. Reordering it would change what each mesh wears.
    m.materials = {
        {"ground", 0, {1, 1, 1, 1}, {0.2f, 0.2f, 0.2f, 1}, 8.0f},
        {"sky", 1, Rgba(tint)},
        {"box", -1, {0.85f, 0.55f, 0.25f, 1}},
        {"glow", -1, {1.0f, 0.9f, 0.4f, 0.6f}},
    };
    // Made before any mesh so that the root gets index 0, the parent used in the last Link call.
    m.nodes.resize(1);  // the root
    // The texture coordinates run to 8, so with a repeating texture the ground shows the checker
    // image eight times along each side.
    const int32_t ground = m.AddQuad(V(-900, -150, 150, 0, 8), V(-900, -150, 800, 0, 0), V(900, -150, 800, 8, 0),
                                     V(900, -150, 150, 8, 8), 0);
    const int32_t sky = m.AddQuad(V(-1200, -200, 700, 0, 1), V(-1200, 700, 700, 0, 0), V(1200, 700, 700, 1, 0),
                                  V(1200, -200, 700, 1, 1), 1);
    const int32_t boxLeft = AddBox(m, -260, -100, 380, 50, 2);
    const int32_t boxRight = AddBox(m, 300, -90, 450, 60, 2);
    // The glow group: a plain node holding two additive quads.
    m.nodes.emplace_back();
    // Kept as an index, not a reference, since the AddQuad calls that follow grow the node vector.
    const int32_t glow = static_cast<int32_t>(m.nodes.size() - 1);
    // The lower corners are opaque and the upper ones have alpha 0, so the glow fades out upwards.
    const int32_t glowA = m.AddQuad(V(-120, 60, 500, 0, 1, 0xFFFFFFFF), V(-120, 200, 500, 0, 0, 0x00FFFFFF),
                                    V(20, 200, 500, 1, 0, 0x00FFFFFF), V(20, 60, 500, 1, 1, 0xFFFFFFFF), 3);
    const int32_t glowB = m.AddQuad(V(60, 80, 520, 0, 1, 0xFFFFFFFF), V(60, 240, 520, 0, 0, 0x00FFFFFF),
                                    V(200, 240, 520, 1, 0, 0x00FFFFFF), V(200, 80, 520, 1, 1, 0xFFFFFFFF), 3);
    m.nodes[static_cast<size_t>(glowA)].blendMode = 1;
    m.nodes[static_cast<size_t>(glowB)].blendMode = 1;
    Link(m, glow, {glowA, glowB});
    // The moving box: 60 frames left and right across the middle.
    const int32_t mover = AddBox(m, 0, -110, 300, 40, 2);
    // A triangle wave: frame 0 gives x = -200, frame 15 gives 0, frame 30 gives 200 and frame 45
    // gives 0 again. Frame 59 stops at about -187, one step short of the start, so a loop back to
    // frame 0 repeats no position.
    for (int f = 0; f < 60; ++f) {
        const float phase = static_cast<float>(f < 30 ? f : 60 - f) / 30.0f;
        // The offset is sideways only, because the box's vertices already hold its height and
        // depth.
        m.nodes[static_cast<size_t>(mover)].track.push_back(FbxExTranslation(-200.0f + 400.0f * phase, 0, 0));
    }
    // Top-level nodes only. The two glow quads hang under their group; listing them here as well
    // would overwrite their sibling links.
    Link(m, 0, {ground, sky, boxLeft, boxRight, glow, mover});
    return m;
}

// Expects width times height pixels, top row first, and sides that fit the header's 16-bit fields.
std::vector<uint8_t> WriteTga(int32_t width, int32_t height, const std::vector<uint32_t>& argb)
{
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;  // uncompressed true colour
    // The sizes are stored low byte first: 32 becomes 0x20, 0x00.
    out[12] = static_cast<uint8_t>(width);
    out[13] = static_cast<uint8_t>(width >> 8);
    out[14] = static_cast<uint8_t>(height);
    out[15] = static_cast<uint8_t>(height >> 8);
    out[16] = 32;
    out[17] = 0x28;  // 8 alpha bits, rows top-down
    for (uint32_t p : argb) {
        // Lowest byte first turns ARGB into the blue, green, red, alpha order of TGA: 0xFF8A9A5A
        // is written 5A 9A 8A FF.
        out.push_back(static_cast<uint8_t>(p));
        out.push_back(static_cast<uint8_t>(p >> 8));
        out.push_back(static_cast<uint8_t>(p >> 16));
        out.push_back(static_cast<uint8_t>(p >> 24));
    }
    return out;
}

// Apart from the extension and a leading slash, these names have to match the model's texture
// list.
std::vector<std::pair<std::string, std::vector<uint8_t>>> BuildSampleStageTextures()
{
    constexpr int32_t n = 32;
    std::vector<uint32_t> ground, sky;
    for (int32_t y = 0; y < n; ++y) {
        for (int32_t x = 0; x < n; ++x) {
            // Squares of 8 pixels: at (8, 0) the sum is 1 and the darker green is taken, at (8, 8)
            // it is 2 and the lighter one.
            ground.push_back(((x / 8 + y / 8) % 2) ? 0xFF6A7A4Au : 0xFF8A9A5Au);
            // Falls from 255 in the top row to 131 in the bottom one, so the sky goes from (127,
            // 191, 255) to (65, 98, 131).
            const uint32_t c = static_cast<uint32_t>(255 - y * 4);
            sky.push_back(0xFF000000u | (c / 2) << 16 | (c * 3 / 4) << 8 | c);
        }
    }
    return {{"tex/ground.tga", WriteTga(n, n, ground)}, {"tex/sky.tga", WriteTga(n, n, sky)}};
}

std::vector<uint8_t> WriteStageStrip(int32_t width, int32_t height, const std::vector<uint32_t>& rgba)
{
    std::vector<uint8_t> out;
    auto word = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // Five little-endian words precede the pixels, so a 256 x 1 strip takes 20 + 1024 bytes.
    for (uint32_t w : {0u, 6u, 2u, static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) word(w);
    // The low byte goes out first, so callers pack red lowest and alpha highest, unlike the ARGB
    // input of WriteTga.
    for (uint32_t p : rgba) word(p);
    return out;
}

namespace {

// The lighting strips of a stage folder, 256 columns: a warm highlight over a cooler base that
// brightens toward the middle, and a blur alpha strongest at the edges.
void AddStageStrips(CSampleDataBuilder& data, const std::string& folder, uint32_t baseRgb)
{
    // The folder must end in a slash, as the file names are appended directly. baseRgb has red in
    // its low byte: 0x00504840 is red 0x40, green 0x48, blue 0x50.
    std::vector<uint32_t> light, blur;
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 256; ++x) {
            // 64 at the left edge, 128 at column 128 and 65 at the right edge. With the 60 added
            // below, the blue of row 0 peaks at 188 and stays within its byte; row 1 is the flat
            // base colour.
            const uint32_t centre = static_cast<uint32_t>(128 - (x < 128 ? 128 - x : x - 128) / 2);
            const uint32_t rgb = y == 0 ? (0xFFu | 0xE0u << 8 | (centre + 60) << 16) : baseRgb;
            light.push_back(0xFF000000u | rgb);
        }
    }
    // The strength is the distance from column 128, 128 at the left edge and 0 in the middle. It
    // sits in the red byte, while the alpha byte stays 0xFF.
    for (int32_t x = 0; x < 256; ++x) blur.push_back(0xFF000000u | static_cast<uint32_t>(x < 128 ? 128 - x : x - 128));
    data.AddLoose(folder + "stage_specular.img", WriteStageStrip(256, 2, light));
    data.AddLoose(folder + "stage_bokashi_alpha.img", WriteStageStrip(256, 1, blur));
}

// The background objects' animation: a 64 x 64 page with a lamp (a yellow disc) and a pennant
// (a red band), and the patterns the objects play.
std::vector<uint8_t> StageObjectPat()
{
    std::vector<uint32_t> page(64 * 64, 0);
    // A disc of radius 14 (196 is 14 squared) about (16, 16); pixels outside it stay 0, fully
    // transparent.
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            if ((x - 16) * (x - 16) + (y - 16) * (y - 16) < 196) page[static_cast<size_t>(y * 64 + x)] = 0xFFFFE060u;
    // Rows 32 to 47, the area the pennant part cuts out with v 32, width 64 and height 16.
    for (int32_t y = 32; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) page[static_cast<size_t>(y * 64 + x)] = 0xFFC03030u;
    CPatWriter w;
    CPaniShape quad;
    quad.words[0] = 1;
    const CPaniShape shapes[] = {quad};
    const std::string names[] = {"DefaultRect"};
    w.AddShapes(shapes, names);
    w.AddPage(0, "objects", 0, 64, 64, page);
    auto part = [](const char* name, int32_t v, int32_t w, int32_t h) {
        CPaniPart p;
        p.name = name;
        p.v = v;
        p.width = w, p.height = h;
        p.centreX = w / 2, p.centreY = h / 2;
        p.sizeX = w, p.sizeY = h;
        return p;
    };
    // The ids 0 and 1 are what the part column of the pattern table refers to.
    w.AddPart(0, part("lamp", 0, 32, 32));
    w.AddPart(1, part("pennant", 32, 64, 16));
    // The "frm" entries of object.txt call these patterns by name, so a renamed pattern has to be
    // renamed there too.
    const struct {
        const char* name;
        int32_t part;
        float zoom;
        uint32_t colour;
    } patterns[] = {{"lamp0", 0, 1.0f, 0xFFFFFFFFu}, {"lamp1", 0, 1.2f, 0xFFFFD0A0u},
                    {"flag0", 1, 1.0f, 0xFFFFFFFFu}, {"flag1", 1, 1.1f, 0xFFE0E0E0u}};
    // The bound has to follow the number of table rows.
    for (int i = 0; i < 4; ++i) {
        CPaniPattern p;
        p.name = patterns[i].name;
        auto pl = std::make_unique<CPaniPlacement>();
        pl->partId = patterns[i].part;
        pl->zoomX = pl->zoomY = patterns[i].zoom;
        pl->colour = patterns[i].colour;
        pl->filter = 1;
        // The pattern takes ownership, which is why each round allocates a new placement.
        p.placements[0] = std::move(pl);
        w.AddPattern(i, p);
    }
    return w.Finish();
}

}  // namespace

void AddStageSampleData(CSampleDataBuilder& data)
{
    // The folder names are repeated as DataFile in BgList.txt. The tint colours the backdrop and
    // also picks the strip base below: white takes the lighter one.
    const struct {
        const char* folder;
        uint32_t tint;
    } stages[] = {{"BG01", 0xFFFFFFFFu}, {"BG02", 0xFF8080C0u}};
    for (const auto& s : stages) {
        const std::string folder = std::string("bg/") + s.folder + "/";
        data.AddLoose(folder + "bg.fbx.bin", WriteFbxEx(BuildSampleStageModel(s.tint)));
        for (auto& [name, bytes] : BuildSampleStageTextures()) data.AddLoose(folder + name, bytes);
        AddStageStrips(data, folder, s.tint == 0xFFFFFFFFu ? 0x00504840u : 0x00202040u);
        data.AddLoose(folder + "object.pat", StageObjectPat());
        // Two lamps behind the stage picture's layer and a pennant in front of the fighters. The
        // object data is placed at 640, 640 before the camera's view: -640, -740 lands on the
        // screen's middle, a little under its centre, at the default camera.
        data.AddLooseText(folder + "object.txt",
                          "BgObject <- {\r\n"
                          "  panidata = \"" + folder + "object.pat\",\r\n"
                          "  data000 = [ { tag = \"prio\", val = 100 }, { tag = \"startpos\", x = -940, y = -860, z = 0 },\r\n"
                          "              { tag = \"frm\", name = \"lamp0\", wait = 20 }, { tag = \"frm\", name = \"lamp1\", wait = 20 },\r\n"
                          "              { tag = \"jmp\", val = 0 } ],\r\n"
                          "  data001 = [ { tag = \"prio\", val = 100 }, { tag = \"startpos\", x = -340, y = -860, z = 0 },\r\n"
                          "              { tag = \"startdelay\", val = 10 },\r\n"
                          "              { tag = \"frm\", name = \"lamp0\", wait = 20 }, { tag = \"frm\", name = \"lamp1\", wait = 20 },\r\n"
                          "              { tag = \"jmp\", val = 0 } ],\r\n"
                          "  data002 = [ { tag = \"prio\", val = 400 }, { tag = \"prio_ex\", val = 240 },\r\n"
                          "              { tag = \"startpos\", x = -640, y = -740, z = 0 },\r\n"
                          "              { tag = \"frm\", name = \"flag0\" }, { tag = \"frm\", name = \"flag1\", wait = 6 },\r\n"
                          "              { tag = \"jmp\", val = 0 } ],\r\n"
                          "};\r\n");
    }
    // The common stage: the lighting of screens without a stage and of super-move cut-ins.
    AddStageStrips(data, "bg/bg65535/", 0x00404040u);
    data.AddLooseText("bg/bg_chara_height.csv", "name,1,2,65535\r\nsample,380,380,400\r\n");
    // Stage 2 is fought as stage 1's night version when character 1 is on either side.
    data.AddLooseText("bg/BgList.txt",
                      "BgList <- {\r\n"
                      "  Bg_001 = {\r\n"
                      "    DataFile = \"BG01\", Name = \"Courtyard\", StageSelTex = 0,\r\n"
                      "    Scale = [1.0, 1.0, 1.0], Position = [0.0, 0.0, 0.0], FOV = 80.0, VanishingPoint = 0.0,\r\n"
                      "    ViewRotationY = 180.0,\r\n"
                      "    IsFog = 1, FogStart = 250.0, FogEnd = 1200.0, FogColor = [0.55, 0.65, 0.8, 1.0],\r\n"
                      "    BGBloomEnable = 1, BGBloomBlightness = 1.2, BGBloomPower = 2.0, BGBloomBlurRadius = 3.0,\r\n"
                      "    BGBloomTextureSize = 256, BGBloomAlpha = 0.5,\r\n"
                      "    BGTinyFXAAEnable = 1, BGTinyFXAAT0reshold = 0.2, BGTinyFXAALerpT = 0.5, MSAA = 4,\r\n"
                      "    ShadowLightType = 0, ShadowScale = 0.6, ShadowAlpha = 0.7,\r\n"
                      "    ShadowLightStatus = [ { Type = 0, Position = 0.0, PowerValue = 1.0, Color = [0, 0, 0, 1] } ],\r\n"
                      "    LightType = 1, LightColor = [1.0, 0.95, 0.9, 1.0], StageW = 2560,\r\n"
                      "    BlanchStage = 2, BlanchChara = 1,\r\n"
                      "    FloorReflection = 1, ReflectionLayer = 300, ReflectionAlpha = [0.45, 0.35],\r\n"
                      "    ReflectionColor = [0.75, 0.8, 1.0, 1.0],\r\n"
                      "    FloorLayer = [ { Camera = 0, Center = 0.0, Range = 900.0, Color = [0.6, 0.7, 1.0, 0.35], Value = 0.6 } ],\r\n"
                      "    AfterImage = [0.25, 0.5, 0.6, 1.0],\r\n"
                      "  },\r\n"
                      "  Bg_002 = {\r\n"
                      "    DataFile = \"BG02\", Name = \"Courtyard at night\", SelectDisable = 1, RandomDisable = 1,\r\n"
                      "    Scale = [1.0, 1.0, 1.0], FOV = 80.0, ViewRotationY = 180.0, IsFog = 1, FogStart = 200.0, FogEnd = 900.0,\r\n"
                      "    FogColor = [0.1, 0.1, 0.25, 1.0], CharaColor = [0.8, 0.8, 1.0, 1.0], MSAA = 4,\r\n"
                      "    FloorReflection = 1, ReflectionLayer = 300, ReflectionColor = [0.5, 0.55, 0.9, 1.0],\r\n"
                      "    BlanchStage = -1,\r\n"
                      "  },\r\n"
                      "  BgSelectList = [1],\r\n"
                      "};\r\n");
    // The keys carry the numbers of Bg_001 and Bg_002, and the names repeat their Name entries.
    data.AddLooseText("bg/BgList_str.txt", "[data]\r\n001=Courtyard\r\n002=Courtyard at night\r\n");
}
