// The battle status stack: the object that every script-called native function acts for is the
// top entry of one global stack. Each call into a script pushes its object first and pops it when
// the call returns, so the stack follows the nesting of script calls and is empty between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CHARA_DATA;

struct BTL_STATUS_ENTRY {
    CHARA_DATA* object = nullptr;
    uint32_t word = 0;  // always 0 in this system
};

class CBtlStatusStack {
public:
    virtual ~CBtlStatusStack() = default;

    void Push(const BTL_STATUS_ENTRY& entry) { entries_.push_back(entry); }
    // Popping an empty stack does nothing.
    void Pop()
    {
        if (!entries_.empty()) entries_.pop_back();
    }
    [[nodiscard]] bool Empty() const { return entries_.empty(); }
    [[nodiscard]] size_t Depth() const { return entries_.size(); }
    // The top entry, or an empty entry (no object) when nothing is pushed.
    [[nodiscard]] BTL_STATUS_ENTRY Top() const { return entries_.empty() ? BTL_STATUS_ENTRY{} : entries_.back(); }
    // The object the natives act for: the top entry's, null without one.
    [[nodiscard]] CHARA_DATA* Current() const { return Top().object; }
    // Entry i from the bottom (an empty entry outside the stack); Clear drops every entry.
    [[nodiscard]] BTL_STATUS_ENTRY Entry(size_t i) const { return i < entries_.size() ? entries_[i] : BTL_STATUS_ENTRY{}; }
    void Clear() { entries_.clear(); }

private:
    std::vector<BTL_STATUS_ENTRY> entries_;
};

// The one battle status stack of the program.
CBtlStatusStack& BattleStatusStack();

// Pushes an entry for a scope; guards nest strictly.
class CBtlStatusStack_Auto {
public:
    CBtlStatusStack_Auto(CBtlStatusStack& stack, const BTL_STATUS_ENTRY& entry) : stack_(stack) { stack_.Push(entry); }
    explicit CBtlStatusStack_Auto(CHARA_DATA& object) : CBtlStatusStack_Auto(BattleStatusStack(), {&object, 0}) {}
    virtual ~CBtlStatusStack_Auto() { stack_.Pop(); }
    CBtlStatusStack_Auto(const CBtlStatusStack_Auto&) = delete;
    CBtlStatusStack_Auto& operator=(const CBtlStatusStack_Auto&) = delete;

private:
    CBtlStatusStack& stack_;
};
