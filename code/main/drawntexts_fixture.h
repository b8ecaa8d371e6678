// Records every text the screens draw, through the fonts' drawn-text watcher, with the screen it
// was first seen on, and names the ones a player could not read as words of the game: a numbered
// stand-in of the sample data ("Text 12", "Menu help 3", "Option 2"), a button tag drawn as
// characters ("%OK%"), replace-word markup drawn as characters ("<GR_MD_...>") and the name
// shown for a player whose name is unknown. It also names two different texts that one frame drew
// over each other on one layer band: a label over a value, or a list over its header.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "code/main/gamethread.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"

class CDrawnTextRecorder {
public:
    CDrawnTextRecorder()
    {
        Active() = this;
        SetDrawnTextWatcher(&Note);
        SetDrawnTextPlaceWatcher(&NotePlace);
    }
    ~CDrawnTextRecorder()
    {
        SetDrawnTextPlaceWatcher(nullptr);
        SetDrawnTextWatcher(nullptr);
        Active() = nullptr;
    }
    CDrawnTextRecorder(const CDrawnTextRecorder&) = delete;
    CDrawnTextRecorder& operator=(const CDrawnTextRecorder&) = delete;

    // The screen the texts drawn from now on belong to.
    void SetScreen(const std::string& screen) { screen_ = screen; }
    [[nodiscard]] size_t Count() const { return seen_.size(); }
    [[nodiscard]] bool Saw(const std::string& text) const { return seen_.count(text) != 0; }

    // "screen: text" for every drawn text that is not a word of the game's own.
    [[nodiscard]] std::vector<std::string> Unreadable() const
    {
        std::vector<std::string> found;
        for (const auto& [text, screen] : seen_)
            if (IsUnreadable(text)) found.push_back(screen + ": \"" + text + "\"");
        return found;
    }

    // "screen: "a" over "b"" for every pair of texts a frame drew over each other.
    [[nodiscard]] std::vector<std::string> Overlapping()
    {
        CheckFrame();
        std::vector<std::string> found;
        for (const auto& [texts, boxes] : overlaps_) found.push_back(texts + boxes);
        return found;
    }

    // Two texts overlap when the boxes of their glyphs share at least a third of the smaller box,
    // both are shown (a window that opens or closes squeezes its texts together while it fades)
    // and their layers lie within three of each other (a window's label and value; a dialog over a
    // menu stands on layers well above it, and covers what it overlaps).
    static constexpr std::uint32_t kShownAlpha = 0xC0;
    static bool Overlap(const DrawnTextPlace& a, const DrawnTextPlace& b)
    {
        if ((a.colour >> 24) < kShownAlpha || (b.colour >> 24) < kShownAlpha || std::abs(a.layer - b.layer) > 3)
            return false;
        const long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
        const long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
        if (w <= 0 || h <= 0) return false;
        const auto area = [](const DrawnTextPlace& p) { return (long long)(p.right - p.left) * (p.bottom - p.top); };
        return 3 * w * h >= std::min(area(a), area(b));
    }

    static bool IsUnreadable(const std::string& text)
    {
        static const std::regex kStandIn(
            "(^|[^A-Za-z])(Text|Option|Menu help|Menu|Key text|Key label|Room setting|Search setting|Room list|"
            "Player match text|Player match menu|Player match help|Room menu item|Search help|Room help|"
            "Rank setting help|Search mode|Battle|Ranking|Rank match|Player list|Enter text|Platform|"
            "Network notice) [0-9]+([^0-9]|$)");
        static const std::regex kTag("%[A-Z][A-Z0-9_]*%");
        static const std::regex kMarkup("<[A-Za-z_][A-Za-z0-9_]*>");
        return std::regex_search(text, kStandIn) || std::regex_search(text, kTag) || std::regex_search(text, kMarkup) ||
               text.find("[UNKNOWN]") != std::string::npos;
    }

private:
    static CDrawnTextRecorder*& Active()
    {
        static CDrawnTextRecorder* active = nullptr;
        return active;
    }
    static void Note(const char* text)
    {
        CDrawnTextRecorder* self = Active();
        if (self == nullptr || text == nullptr || text[0] == '\0') return;
        self->seen_.emplace(text, self->screen_);
    }

    static void NotePlace(const char* text, const DrawnTextPlace& place)
    {
        CDrawnTextRecorder* self = Active();
        if (self == nullptr || text == nullptr) return;
        std::string shown(text);
        if (shown.find_first_not_of(" \t\r\n") == std::string::npos) return;
        const int32_t frame = GetFrameControl().frameCounter;
        if (frame != self->frame_) self->CheckFrame();
        self->frame_ = frame;
        self->placed_.push_back({std::move(shown), place});
    }
    // Compares the texts of the frame noted last with each other, and starts the next frame.
    void CheckFrame()
    {
        for (size_t i = 0; i < placed_.size(); ++i)
            for (size_t j = i + 1; j < placed_.size(); ++j)
                if (placed_[i].first != placed_[j].first && !Glyphs(placed_[i].first, placed_[j].first) &&
                    Overlap(placed_[i].second, placed_[j].second))
                    overlaps_.emplace(screen_ + ": \"" + placed_[i].first + "\" over \"" + placed_[j].first + "\"",
                                      Box(placed_[i].second) + Box(placed_[j].second));
        placed_.clear();
    }

    // Two single characters: the digits and marks of a number laid out glyph by glyph, whose
    // cells may overlap where the glyphs do not.
    static bool Glyphs(const std::string& a, const std::string& b) { return a.size() == 1 && b.size() == 1; }
    // " [left,top,right,bottom layer L]"
    static std::string Box(const DrawnTextPlace& p)
    {
        return " [" + std::to_string(p.left) + "," + std::to_string(p.top) + "," + std::to_string(p.right) + "," +
               std::to_string(p.bottom) + " layer " + std::to_string(p.layer) + "]";
    }
    std::string screen_ = "boot";
    std::map<std::string, std::string> seen_;
    int32_t frame_ = -1;
    std::vector<std::pair<std::string, DrawnTextPlace>> placed_;
    // The first boxes seen of each pair.
    std::map<std::string, std::string> overlaps_;
};
