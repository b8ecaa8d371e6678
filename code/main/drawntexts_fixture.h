// Records every text the screens draw, through the fonts' drawn-text watcher, with the screen it
// was first seen on, and names the ones a player could not read as words of the game: a numbered
// stand-in of the sample data ("Text 12", "Menu help 3", "Option 2"), a button tag drawn as
// characters ("%OK%"), replace-word markup drawn as characters ("<GR_MD_...>") and the name
// shown for a player whose name is unknown.
#pragma once

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "librariesandsdks/gamelibrary/bmpfontgen.h"

class CDrawnTextRecorder {
public:
    CDrawnTextRecorder()
    {
        Active() = this;
        SetDrawnTextWatcher(&Note);
    }
    ~CDrawnTextRecorder()
    {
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

    std::string screen_ = "boot";
    std::map<std::string, std::string> seen_;
};
