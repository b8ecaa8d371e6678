// Reading a talk command's argument list: "<", integers and quoted texts separated by ",", ">".
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "code/talk/talkmessagedraw.h"

// Reads a command's argument list ("<", arguments separated by ",", ">").
class CTalkArgumentCursor {
public:
    CTalkArgumentCursor(const char* at, const char* end) : p_(at), end_(end) {}
    // Steps into the list; false when no "<" follows.
    bool Open()
    {
        if (p_ >= end_ || *p_ != '<') return false;
        ++p_;
        opened_ = true;
        return true;
    }
    [[nodiscard]] bool IsOpen() const { return opened_; }
    // Reads the leading integers of an opened list into `values`, those the list lacks keeping
    // theirs; how many were read.
    int32_t ReadLeadingInts(std::span<int32_t> values)
    {
        if (!opened_) return 0;
        for (size_t i = 0; i < values.size(); ++i) {
            if (ReadInt(values[i], i + 1 < values.size())) continue;
            // An integer ended by ">" was still read.
            return int32_t(i) + (p_ < end_ && *p_ == '>' ? 1 : 0);
        }
        return int32_t(values.size());
    }
    // An integer up to the next "," or ">"; with `more`, the "," after it is required.
    bool ReadInt(int32_t& value, bool more)
    {
        std::string digits;
        while (p_ < end_ && *p_ != ',' && *p_ != '>' && *p_ != '\0') {
            if (*p_ != ' ' && *p_ != '\t' && digits.size() < CD3DXTalkMessageDraw::kMaxArgument) digits += *p_;
            ++p_;
        }
        if (p_ >= end_ || *p_ == '\0') return false;
        value = int32_t(std::strtol(digits.c_str(), nullptr, 10));
        if (!more) return true;
        if (*p_ != ',') return false;
        ++p_;
        return true;
    }
    // A quoted text; with `more`, the next "," is stepped over.
    bool ReadText(std::string& text, bool more)
    {
        while (p_ < end_ && *p_ != '"') {
            if (*p_ == ',' || *p_ == '>' || *p_ == '\0') return false;
            ++p_;
        }
        if (p_ >= end_) return false;
        ++p_;
        text.clear();
        while (p_ < end_ && *p_ != '"' && *p_ != '\0') {
            const size_t length = IsTalkLeadByte(uint8_t(*p_)) && p_ + 1 < end_ ? 2 : 1;
            if (text.size() + length <= CD3DXTalkMessageDraw::kMaxArgument) text.append(p_, length);
            p_ += length;
        }
        if (p_ >= end_ || *p_ != '"') return false;
        ++p_;
        if (!more) return true;
        while (p_ < end_ && *p_ != ',') {
            if (*p_ == '>' || *p_ == '\0') return false;
            ++p_;
        }
        if (p_ >= end_) return false;
        ++p_;
        return true;
    }
    // Steps over a "," that follows; false when the list goes on otherwise (or ends).
    bool NextArgument()
    {
        if (p_ >= end_ || *p_ != ',') return false;
        ++p_;
        return true;
    }
    [[nodiscard]] const char* Position() const { return p_; }
    // Where reading goes on: after the next ">", or the end of the text.
    [[nodiscard]] const char* AfterClose() const
    {
        const char* close = std::find(p_, end_, '>');
        return close < end_ ? close + 1 : end_;
    }

private:
    const char* p_;
    const char* end_;
    bool opened_ = false;
};

