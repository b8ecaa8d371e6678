#include "code/talk/talkbacklog.h"

#include <algorithm>

#include "code/sysgrpfont/sysgrpfont.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

constexpr int32_t kBackLogTextX = 144;
constexpr int32_t kBackLogDimLayer = 796, kBackLogSelectionLayer = 797, kBackLogTextLayer = 799, kBackLogGuideLayer = 800;
constexpr int32_t kBackLogGuideY = 688;
constexpr int32_t kBackLogBarX = 1251, kBackLogBarWidth = 8;
constexpr int32_t kBackLogMoveSound = 150, kBackLogCloseSound = 143;
// The fades move alpha 10 and the dim 20 a frame: ten frames each way.
constexpr int32_t kBackLogAlphaStep = 10, kBackLogDimStep = 20;

uint32_t BackLogColour(uint32_t rgb, int32_t alpha) { return (uint32_t(std::clamp(alpha, 0, 255)) << 24) | rgb; }

}  // namespace

void CTalkBackLog::Setup(int32_t lineHeight, int32_t bottomOffset)
{
    lineHeight_ = std::max(lineHeight, 1);
    bottomOffset_ = bottomOffset;
}

void CTalkBackLog::Reset()
{
    StopVoices();
    entries_.clear();
    pendingName_.clear();
    state_ = Idle;
    scroll_ = selected_ = previous_ = glide_ = 0;
    selectionY_ = selectionHeight_ = 0;
    dim_ = alpha_ = upCount_ = downCount_ = 0;
}

int32_t CTalkBackLog::TextRow(int32_t index) const
{
    const Entry& entry = entries_[size_t(index)];
    return entry.name.empty() ? entry.firstRow + 1 : entry.firstRow;
}

int32_t CTalkBackLog::EntryHeight(int32_t index) const
{
    const Entry& entry = entries_[size_t(index)];
    return (int32_t(entry.lines.size()) + (entry.name.empty() ? 0 : 1)) * lineHeight_;
}

int32_t CTalkBackLog::TotalHeight() const
{
    if (entries_.empty()) return 0;
    const int32_t last = int32_t(entries_.size()) - 1;
    return TextRow(last) * lineHeight_ + EntryHeight(last);
}

int32_t CTalkBackLog::ListTop() const
{
    return !entries_.empty() && entries_.front().name.empty() ? kListTop - lineHeight_ : kListTop;
}

int32_t CTalkBackLog::LowestScroll() const { return bottomOffset_ + kScreenHeight - TotalHeight(); }

bool CTalkBackLog::Overflows() const { return LowestScroll() < ListTop(); }

int32_t CTalkBackLog::HighestScroll() const { return Overflows() ? ListTop() : LowestScroll(); }

void CTalkBackLog::AddEntry(const std::vector<std::string>& lines, const TalkVoiceRecord& voice)
{
    if (lines.empty()) return;
    if (int32_t(entries_.size()) >= kMaxEntries) {
        // The rows of the dropped entry are taken back, so that the list starts at row 0 again.
        const int32_t freed = entries_[1].firstRow;
        entries_.erase(entries_.begin());
        for (Entry& entry : entries_) entry.firstRow -= freed;
    }
    Entry entry;
    entry.name = pendingName_;
    entry.lines = lines;
    entry.voice = voice;
    if (entry.voice.file.size() > TalkVoiceRecord::kMaxFileName) entry.voice.file.resize(TalkVoiceRecord::kMaxFileName);
    if (!entries_.empty()) {
        const Entry& before = entries_.back();
        entry.firstRow = before.firstRow + int32_t(before.lines.size()) + 2;
    }
    entries_.push_back(std::move(entry));
    pendingName_.clear();

    selected_ = previous_ = int32_t(entries_.size()) - 1;
    glide_ = 0;
    selectionY_ = TextRow(selected_) * lineHeight_;
    selectionHeight_ = EntryHeight(selected_);
    scroll_ = LowestScroll();
}

void CTalkBackLog::Open()
{
    dim_ = alpha_ = 0;
    upCount_ = downCount_ = 0;
    state_ = Opening;
}

bool CTalkBackLog::Update(const TalkBackLogInput& input)
{
    for (CTalkSoundVoice& voice : voices) voice.stream.UpdateFade();
    switch (state_) {
    case Opening:
        alpha_ += kBackLogAlphaStep;
        dim_ = dim_ >= 100 - kBackLogDimStep ? 100 : dim_ + kBackLogDimStep;
        if (alpha_ >= 100) {
            alpha_ = dim_ = 100;
            state_ = Shown;
        }
        break;
    case Shown:
        UpdateSelection(input);
        if (input.confirm) ReplayVoice();
        if (input.cancel) {
            alpha_ = dim_ = 100;
            state_ = Closing;
            CSoundEffect_Manager::Play("normal_se", kBackLogCloseSound);
            StopVoices();
        }
        break;
    case Closing:
        alpha_ -= kBackLogAlphaStep;
        dim_ = std::max(dim_ - kBackLogDimStep, 0);
        if (alpha_ < kBackLogAlphaStep) {
            alpha_ = dim_ = 0;
            state_ = Closed;
        }
        break;
    case Closed:
        return false;
    default:
        break;
    }
    return true;
}

void CTalkBackLog::UpdateSelection(const TalkBackLogInput& input)
{
    if (glide_ > 0) {
        --glide_;
    } else {
        const int32_t old = selected_;
        if (input.upHeld) {
            downCount_ = 0;
            if (RepeatFires(++upCount_)) --selected_;
        } else if (input.downHeld) {
            upCount_ = 0;
            if (RepeatFires(++downCount_)) ++selected_;
        } else {
            // A fresh press moves at once, for either direction.
            upCount_ = downCount_ = 0;
        }
        selected_ = std::clamp(selected_, 0, std::max(int32_t(entries_.size()) - 1, 0));
        if (selected_ != old) {
            CSoundEffect_Manager::Play("normal_se", kBackLogMoveSound);
            glide_ = input.fast ? 0 : 3;
            previous_ = old;
        }
    }
    if (entries_.empty()) return;

    const int32_t targetY = TextRow(selected_) * lineHeight_;
    const int32_t targetHeight = EntryHeight(selected_);
    if (glide_ > 0) {
        // A glide takes four frames: three quarter steps, then the exact place.
        const int32_t previousHeight = EntryHeight(previous_);
        selectionY_ += (TextRow(selected_) - TextRow(previous_)) * lineHeight_ / 4;
        selectionHeight_ = previousHeight + (targetHeight - previousHeight) / 4 * (4 - glide_);
    } else {
        selectionY_ = targetY;
        selectionHeight_ = targetHeight;
    }

    const int32_t bottom = kScreenHeight + bottomOffset_;
    if (scroll_ + selectionY_ >= kListTop && scroll_ + selectionY_ + selectionHeight_ > bottom) {
        scroll_ = bottom - selectionHeight_ - selectionY_;
    }
    if (scroll_ + selectionY_ < kListTop) scroll_ = kListTop - selectionY_;
    scroll_ = std::clamp(scroll_, LowestScroll(), HighestScroll());
}

void CTalkBackLog::ReplayVoice()
{
    if (entries_.empty()) return;
    const TalkVoiceRecord& voice = entries_[size_t(selected_)].voice;
    if (voice.flag == 0 || voice.channel < 0 || voice.channel >= kVoiceChannels) return;
    StopVoices();
    // A voice that cannot be played is left silent.
    voices[size_t(voice.channel)].PlayVoice(voice.file, voice.volume);
}

void CTalkBackLog::StopVoices()
{
    for (CTalkSoundVoice& voice : voices) {
        voice.Stop();
        voice.Close();
    }
}

void CTalkBackLog::Draw(const std::string& keyGuide) const
{
    if (state_ == Idle || state_ == Closed) return;
    const int32_t alpha = alpha_ * 255 / 100;
    DrawColorRectSolid(nullptr, 0, 0, 1280, kScreenHeight, BackLogColour(0, dim_ * 2), kBackLogDimLayer, true);
    if (!entries_.empty()) {
        DrawColorRectSolid(nullptr, 14, scroll_ + selectionY_ - 13, 1224, selectionHeight_ + 31,
                           BackLogColour(0xFFFFFF, alpha / 4), kBackLogSelectionLayer, true);
    }
    // Only the rows that fall inside the screen are drawn.
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        const int32_t top = scroll_ + entry.firstRow * lineHeight_;
        const int32_t rows = int32_t(entry.lines.size()) + 1;
        if (top + rows * lineHeight_ < 0) continue;
        if (top > kScreenHeight) break;
        if (!entry.name.empty()) DrawSysFontText(kBackLogTextX, top, entry.name.c_str(), kBackLogTextLayer);
        for (int32_t line = 0; line < int32_t(entry.lines.size()); ++line) {
            DrawSysFontText(kBackLogTextX, top + (line + 1) * lineHeight_, entry.lines[size_t(line)].c_str(), kBackLogTextLayer);
        }
        if (entry.voice.flag != 0) {
            DrawColorRectSolid(nullptr, 24, scroll_ + TextRow(int32_t(i)) * lineHeight_, 64, 24,
                               BackLogColour(0x40A0FF, alpha), kBackLogTextLayer, true);
        }
    }
    if (!keyGuide.empty()) DrawSysFontText((1280 - GetSysFontTextWidth(keyGuide.c_str())) / 2, kBackLogGuideY, keyGuide.c_str(), kBackLogGuideLayer);
    if (Overflows()) {
        // The bar spans the list area; its thumb shows the part of the list in view.
        const int32_t view = bottomOffset_ + kScreenHeight - kListTop;
        const int32_t content = std::max(TotalHeight() + (ListTop() - kListTop), 1);
        const int32_t thumb = std::max(view * view / content, 8);
        const int32_t range = std::max(HighestScroll() - LowestScroll(), 1);
        const int32_t thumbY = kListTop + (HighestScroll() - scroll_) * (view - thumb) / range;
        DrawColorRectSolid(nullptr, kBackLogBarX, kListTop, kBackLogBarWidth, view, BackLogColour(0x404040, alpha / 2),
                           kBackLogGuideLayer, true);
        DrawColorRectSolid(nullptr, kBackLogBarX, thumbY, kBackLogBarWidth, thumb, BackLogColour(0xFFFFFF, alpha), kBackLogGuideLayer,
                           true);
    }
}
