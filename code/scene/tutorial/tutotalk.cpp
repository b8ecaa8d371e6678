/*
 * Parses lesson talk scripts into an ordered list of commands. A scanner walks the text to the
 * next double backslash, then the known tags are tried one after another at that spot, and the one
 * that matches consumes its arguments or text and may produce an item. All helpers share one read
 * position, so each must leave it where the next scan is to begin. Text outside commands is passed
 * over.
 */
#include "code/scene/tutorial/tutotalk.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "code/savedata/systemsavedata.h"
#include "code/scene/tutorial/tutorecording.h"
#include "librariesandsdks/dxtools/formats/stringgetutility.h"

namespace {

// The limits count bytes, so a double-byte character uses two. Longer input is still read to its
// end, but the excess is not stored.
constexpr size_t kTextLimit = 1023;
constexpr size_t kVoiceNameLimit = 259;
constexpr size_t kValueLimit = 255;

// Holds only a view of the script, which must outlive the parser; the position starts at 0 and is
// not reset, so one parser serves one run.
class TalkParser {
public:
    TalkParser(std::string_view text, int language) : t_(text), language_(language) {}

    void Run(CTutorialTalk& talk)
    {
        while (ScanToCommand()) {
            std::unique_ptr<CTutorialTalk_Item> item;
            // A tag that does not match leaves the position alone, so the next can be tried at the
            // same place. The closing @ is part of each tag, which keeps @MESSAGE@ from matching
            // the start of @MESSAGE_OUT@.
            if (VoicePlay(item) || TutorialTalkText("@MESSAGE@", kTalkMessage, item) || Values("@MESSAGE_OUT@", kTalkMessageOut, 1, item) ||
                Values("@WAIT@", kTalkWait, 1, item) || Values("@GAUGEVIEW@", kTalkGaugeView, 1, item) ||
                TutorialTalkText("@TALK@", kTalkTalk, item) || Values("@BOXVIEW@", kTalkBoxView, 6, item)) {
                // A known tag with missing arguments is consumed without giving an item.
                if (item) talk.items.push_back(std::move(item));
            }
        }
    }

private:
    [[nodiscard]] bool AtEnd() const { return pos_ >= t_.size(); }
    [[nodiscard]] size_t CharLength(size_t at) const
    {
        // Stepping by whole characters matters because in Shift_JIS the second byte can equal a
        // backslash and would otherwise look like the start of a command.
        return lib::IsDoubleByteAt(language_, t_.data(), uint32_t(at), uint32_t(t_.size())) ? 2 : 1;
    }

    // Moves to just after the next double backslash; false at the end of the script.
    bool ScanToCommand()
    {
        while (!AtEnd()) {
            // Also skips the character after the slashes. In front of a command that is the first
            // of its two backslashes, so the one left over no longer starts a command.
            if (t_.compare(pos_, 2, "//") == 0) {
                pos_ += 2;
                if (!AtEnd()) pos_ += CharLength(pos_);
                if (pos_ < t_.size() && t_[pos_] == '\r') {
                    ++pos_;
                    if (pos_ < t_.size() && t_[pos_] == '\n') ++pos_;
                }
                pos_ = std::min(pos_, t_.size());
                continue;
            }
            if (t_.compare(pos_, 2, "\\\\") == 0) {
                pos_ += 2;
                return true;
            }
            pos_ += CharLength(pos_);
        }
        pos_ = t_.size();
        return false;
    }

    bool Tag(std::string_view tag)
    {
        // At the very end of the text compare simply reports a difference; it would throw only for
        // a position beyond the end.
        if (t_.compare(pos_, tag.size(), tag) != 0) return false;
        pos_ += tag.size();
        return true;
    }

    void SkipPastClose()
    {
        // With no further ">" the rest of the script is used up.
        const size_t close = t_.find('>', pos_);
        pos_ = close == std::string_view::npos ? t_.size() : close + 1;
    }

    // One value up to the next "," or ">" (blanks dropped unless kept, at most `limit` characters
    // kept).
    std::string ReadField(bool keepBlanks, size_t limit = kValueLimit)
    {
        std::string field;
        // Stops on the separator without consuming it, so the caller can tell "," from ">" and
        // from the end of the text.
        while (!AtEnd() && t_[pos_] != ',' && t_[pos_] != '>') {
            if ((keepBlanks || (t_[pos_] != ' ' && t_[pos_] != '\t')) && field.size() < limit) field += t_[pos_];
            ++pos_;
        }
        return field;
    }

    // strtol takes the leading digits and gives 0 when there are none, so an empty field counts as
    // 0.
    static int32_t ToInt(const std::string& field) { return int32_t(std::strtol(field.c_str(), nullptr, 10)); }

    bool Values(std::string_view tag, int32_t kind, size_t count, std::unique_ptr<CTutorialTalk_Item>& item)
    {
        if (!Tag(tag)) return false;
        if (!AtEnd() && t_[pos_] == '<') {
            ++pos_;
            auto values = std::make_unique<CTutorialTalk_ItemValues>(kind);
            // Reads on past count so that extra values are consumed but not stored. For BOXVIEW,
            // <1,0,10,20> gives 1, 0, 10, 20, 0, 0. The count must not exceed the six places in
            // values.
            for (size_t k = 0;; ++k) {
                const int32_t v = ToInt(ReadField(false));
                if (k < count) values->values[k] = v;
                if (AtEnd() || t_[pos_] != ',') break;
                ++pos_;
            }
            item = std::move(values);
        }
        SkipPastClose();
        return true;
    }

    bool VoicePlay(std::unique_ptr<CTutorialTalk_Item>& item)
    {
        if (!Tag("@VOICE_PLAY@")) return false;
        if (!AtEnd() && t_[pos_] == '<') {
            ++pos_;
            // The first and third fields are read only to get past them; the name in the middle is
            // what the item keeps. Without a second comma no item is made.
            ReadField(false);
            if (!AtEnd() && t_[pos_] == ',') {
                ++pos_;
                while (!AtEnd() && (t_[pos_] == ' ' || t_[pos_] == '\t')) ++pos_;
                // Blanks inside the name are kept; those around it are removed before and after
                // this read.
                std::string name = ReadField(true, kVoiceNameLimit);
                while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
                if (!AtEnd() && t_[pos_] == ',') {
                    ++pos_;
                    ReadField(false);
                    item = std::make_unique<CTutorialTalk_ItemVOICE_PLAY>(std::move(name));
                }
            }
        }
        SkipPastClose();
        return true;
    }

    bool TutorialTalkText(std::string_view tag, int32_t kind, std::unique_ptr<CTutorialTalk_Item>& item)
    {
        if (!Tag(tag)) return false;
        if (t_.compare(pos_, 2, "\r\n") == 0) pos_ += 2;
        else if (!AtEnd() && t_[pos_] == '\r') ++pos_;
        std::string text;
        // The text runs to a backslash and k, or to the end of the script if there is none. That
        // mark is left in place, and the next scan steps over it as ordinary text.
        while (!AtEnd() && t_.compare(pos_, 2, "\\k") != 0) {
            const size_t n = CharLength(pos_);
            // Line breaks in the script are dropped. A double-byte character is added whole or not
            // at all: with 1022 bytes stored it would make 1024 and is left out.
            if (t_[pos_] != '\r' && t_[pos_] != '\n' && text.size() + n <= kTextLimit) text.append(t_.substr(pos_, n));
            pos_ += n;
        }
        pos_ = std::min(pos_, t_.size());
        item = std::make_unique<CTutorialTalk_ItemText>(kind, ResolveExStringText(text.c_str()));
        return true;
    }

    std::string_view t_;
    int language_;
    size_t pos_ = 0;
};

}  // namespace

int ParseTutorialTalk(const char* text, std::unique_ptr<CTutorialTalk>& out, int language)
{
    // Cleared first, so a null text also removes the talk that out held before.
    out.reset();
    if (text == nullptr) return 0;
    out = std::make_unique<CTutorialTalk>();
    // The view is needed only during this call, since the items keep their own strings.
    TalkParser(std::string_view(text), language).Run(*out);
    return 1;
}

int ParseTutorialTalk(const char* text, std::unique_ptr<CTutorialTalk>& out)
{
    return ParseTutorialTalk(text, out, GetCurrentLanguage());
}
