// Regular expressions: a pattern is parsed into a tree, compiled to a small instruction program,
// and run by a backtracking matcher with an explicit stack. Every run has a budget of steps and
// of stack entries, so a pattern that would backtrack exponentially gives up with an error instead
// of hanging, and deep nesting never grows the native stack. Loops refuse an iteration that
// consumed nothing, so `(a*)*` terminates.
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "librariesandsdks/squirrel/sqstdstring.h"

namespace {

// The parser's output lives only as long as sqstd_rex_compile runs: the tree becomes a flat
// program, and an SQRex keeps that program together with the character sets the parser appended to
// it. Parts refer to each other by index, so sets, slots and jump targets must keep their
// positions once issued. Search calls Run at one start position after another, and a success
// copies the capture slots that sqstd_rex_getsubexp later reads. Registers and the backtrack stack
// are members of SQRex, so one compiled expression can serve one match at a time.
const size_t kMaxProgram = 20000;  // instructions after repetitions are expanded
const int kRegexMaxDepth = 200;         // nesting of groups in the pattern
const long kMaxSteps = 20000000;   // matcher steps per match or search call
// The stack is emptied for each start position, while the step count carries on from one start to
// the next within a call.
const size_t kMaxBacktrack = 1000000;

enum Op : uint8_t { kChar, kAny, kClass, kBol, kEol, kWordB, kNotWordB, kSave, kCheck, kSplit, kJmp, kMatch };

// Branch targets are absolute indexes into the program, which stay valid when the vector
// reallocates.
struct Inst {
  Op op;
  int x = 0;  // char, class index, slot, or first branch
  int y = 0;  // second branch of a split
};

// A kAssert node holds its Op in `value`, which the compiler casts back. A kGroup or kRepeat has
// exactly one kid, and an empty kConcat stands for an empty expression.
struct Node {
  enum Kind { kLiteral, kDot, kSet, kAssert, kGroup, kConcat, kAlt, kRepeat } kind;
  int value = 0;  // literal char, set index, assertion op, capture index (-1 none)
  int min = 0, max = 0;  // repeat bounds, max -1 for unbounded
  std::vector<std::unique_ptr<Node>> kids;
  explicit Node(Kind k) : kind(k) {}
};

using CharSet = std::vector<bool>;

// The character must be in 0..255, because isalnum is undefined for other negative values than
// EOF; callers convert through unsigned char first.
bool IsWord(int c) { return c == '_' || isalnum(c); }

// Fills `set` with the predefined class of escape letter `c`; false when `c` names none.
bool PredefinedClass(int c, CharSet& set) {
  // \l and \u are the lower- and upper-case letter classes; their capitals are not classes.
  if (c == 'L' || c == 'U') return false;
  int (*test)(int) = nullptr;
  switch (tolower(c)) {
    case 'a': test = [](int ch) { return isalpha(ch); }; break;
    case 'w': test = [](int ch) { return IsWord(ch) ? 1 : 0; }; break;
    case 's': test = [](int ch) { return isspace(ch); }; break;
    case 'd': test = [](int ch) { return isdigit(ch); }; break;
    case 'x': test = [](int ch) { return isxdigit(ch); }; break;
    case 'c': test = [](int ch) { return iscntrl(ch); }; break;
    case 'p': test = [](int ch) { return ispunct(ch); }; break;
    case 'l': test = [](int ch) { return islower(ch); }; break;
    case 'u': test = [](int ch) { return isupper(ch); }; break;
    default: return false;
  }
  // A capital letter selects the complement: \d sets the ten digits and \D the other 246 codes.
  // Bits are only ever added, so several classes inside one bracket form a union.
  const bool negate = isupper(c);
  for (int ch = 0; ch < 256; ++ch)
    if ((test(ch) != 0) != negate) set[ch] = true;
  return true;
}

int EscapedChar(int c) {
  switch (c) {
    case 't': return '\t';
    case 'n': return '\n';
    case 'r': return '\r';
    case 'f': return '\f';
    default: return c;
  }
}

// Recursive descent over a NUL-terminated pattern, with p_ at the next unread character. A null
// node means that Fail has recorded a message, so each caller just passes the null upwards.
class Parser {
 public:
  Parser(const char* p, std::vector<CharSet>& sets) : p_(p), sets_(sets) {}
  std::unique_ptr<Node> Parse() {
    auto n = Alternation(0);
    // At depth 0 Concat also stops at ')', so a closing parenthesis without an opener is caught
    // here as leftover text.
    if (!error_ && *p_) return Fail("unexpected character");
    return n;
  }
  const char* error() const { return error_; }
  int captures() const { return captures_; }

 private:
  std::unique_ptr<Node> Fail(const char* msg) {
    // The first message is kept, since it belongs to the place where parsing actually broke.
    if (!error_) error_ = msg;
    return nullptr;
  }

  // Depth grows by one for each enclosing group, which bounds the recursion here and later in the
  // compiler. A single branch is returned as it is, without a kAlt node around it.
  std::unique_ptr<Node> Alternation(int depth) {
    if (depth > kRegexMaxDepth) return Fail("expression nested too deeply");
    auto first = Concat(depth);
    if (!first || *p_ != '|') return first;
    auto alt = std::make_unique<Node>(Node::kAlt);
    alt->kids.push_back(std::move(first));
    while (*p_ == '|') {
      ++p_;
      auto next = Concat(depth);
      if (!next) return nullptr;
      alt->kids.push_back(std::move(next));
    }
    return alt;
  }

  // May return a sequence with no kids, as for the right side of `a|` or for `()`; it matches the
  // empty text.
  std::unique_ptr<Node> Concat(int depth) {
    auto seq = std::make_unique<Node>(Node::kConcat);
    while (*p_ && *p_ != '|' && *p_ != ')') {
      auto atom = Atom(depth);
      if (!atom) return nullptr;
      atom = Quantified(std::move(atom));
      if (!atom) return nullptr;
      seq->kids.push_back(std::move(atom));
    }
    return seq;
  }

  bool Number(int& out) {
    if (!isdigit((unsigned char)*p_)) return false;
    long n = 0;
    while (isdigit((unsigned char)*p_)) {
      n = n * 10 + (*p_++ - '0');
      // Checking after each digit keeps `n` from overflowing on long digit strings; 65535 is the
      // largest count accepted.
      if (n > 0xFFFF) return false;
    }
    out = (int)n;
    return true;
  }

  // Wraps the atom when a quantifier follows and otherwise hands it back unchanged. `{3}` gives
  // min 3 and max 3, `{2,}` gives 2 and -1, and `{2,5}` gives 2 and 5.
  std::unique_ptr<Node> Quantified(std::unique_ptr<Node> atom) {
    int min, max;
    switch (*p_) {
      case '*': min = 0, max = -1, ++p_; break;
      case '+': min = 1, max = -1, ++p_; break;
      case '?': min = 0, max = 1, ++p_; break;
      case '{':
        ++p_;
        if (!isdigit((unsigned char)*p_)) return Fail("number expected");
        if (!Number(min)) return Fail("invalid repetition count");
        max = min;
        if (*p_ == ',') {
          ++p_;
          max = -1;
          if (isdigit((unsigned char)*p_) && !Number(max)) return Fail("invalid repetition count");
          // the texts of the language's regular expressions: a missing closer is "expected paren"
          if (*p_ != '}') return Fail("expected paren");
        } else if (*p_ != '}') {
          return Fail(", or } expected");
        }
        ++p_;
        if (max != -1 && max < min) return Fail("invalid repetition count");
        break;
      default: return atom;
    }
    // Only a bare assertion is refused; one inside a group, as in `(^)*`, is accepted because the
    // atom is then a kGroup.
    if (atom->kind == Node::kAssert) return Fail("nothing to repeat");
    if (*p_ == '*' || *p_ == '+' || *p_ == '?' || *p_ == '{') return Fail("nothing to repeat");
    auto rep = std::make_unique<Node>(Node::kRepeat);
    rep->min = min;
    rep->max = max;
    rep->kids.push_back(std::move(atom));
    return rep;
  }

  // The caller has already ruled out the end of the pattern, '|' and ')', so the first character
  // can be consumed without a check.
  std::unique_ptr<Node> Atom(int depth) {
    const char c = *p_++;
    switch (c) {
      case '(': {
        auto g = std::make_unique<Node>(Node::kGroup);
        g->value = -1;
        // The number is taken before the inside is parsed, so groups count by their opening
        // parenthesis: in `((a)b)` the outer group is 1 and the inner one is 2.
        if (p_[0] == '?' && p_[1] == ':') p_ += 2;
        else g->value = ++captures_;
        auto inner = Alternation(depth + 1);
        if (!inner) return nullptr;
        if (*p_ != ')') return Fail("expected paren");
        ++p_;
        g->kids.push_back(std::move(inner));
        return g;
      }
      case '[': return Bracket();
      case '.': return std::make_unique<Node>(Node::kDot);
      case '^': return Assert(kBol);
      case '$': return Assert(kEol);
      case '*': case '+': case '?': case '{': return Fail("nothing to repeat");
      case '\\': {
        const unsigned char e = (unsigned char)*p_;
        if (!e) return Fail("trailing '\\'");
        ++p_;
        if (e == 'b') return Assert(kWordB);
        if (e == 'B') return Assert(kNotWordB);
        CharSet set(256, false);
        if (PredefinedClass(e, set)) return Set(std::move(set));
        return Literal(EscapedChar(e));
      }
      default: return Literal((unsigned char)c);
    }
  }

  std::unique_ptr<Node> Literal(int c) {
    auto n = std::make_unique<Node>(Node::kLiteral);
    n->value = c;
    return n;
  }
  std::unique_ptr<Node> Assert(Op op) {
    auto n = std::make_unique<Node>(Node::kAssert);
    n->value = op;
    return n;
  }
  // The node stores the set's position in the shared list, which becomes the operand of kClass.
  std::unique_ptr<Node> Set(CharSet set) {
    auto n = std::make_unique<Node>(Node::kSet);
    n->value = (int)sets_.size();
    sets_.push_back(std::move(set));
    return n;
  }

  // One member of a bracket class: a char (escaped or not) or a predefined class. Returns -1 for
  // a predefined class (already added to `set`), -2 on error, else the char.
  int ClassChar(CharSet& set) {
    unsigned char c = (unsigned char)*p_;
    if (!c) return -2;
    ++p_;
    if (c != '\\') return c;
    c = (unsigned char)*p_;
    if (!c) return -2;
    ++p_;
    if (PredefinedClass(c, set)) return -1;
    return EscapedChar(c);
  }

  // Builds a 256-entry set from single characters, ranges and predefined classes. A ']' directly
  // after the opening or after '^' is an error, not a literal; write it escaped.
  std::unique_ptr<Node> Bracket() {
    CharSet set(256, false);
    bool negate = false;
    if (*p_ == '^') negate = true, ++p_;
    if (*p_ == ']') return Fail("empty class");
    while (*p_ != ']') {
      const int lo = ClassChar(set);
      if (lo == -2) return Fail("expected paren");
      if (lo == -1) continue;
      // A '-' just before ']' is a literal, as in `[a-]`. After a predefined class it is literal
      // too: `[\d-z]` holds the digits, '-' and 'z'.
      if (p_[0] == '-' && p_[1] && p_[1] != ']') {
        ++p_;
        const int hi = ClassChar(set);
        if (hi == -2) return Fail("expected paren");
        if (hi == -1) return Fail("invalid range");
        // a descending range such as z-a is taken as written: no char lies in it
        for (int ch = lo; ch <= hi; ++ch) set[ch] = true;
      } else {
        set[lo] = true;
      }
    }
    ++p_;
    if (negate) set.flip();
    return Set(std::move(set));
  }

  const char* p_;
  std::vector<CharSet>& sets_;
  const char* error_ = nullptr;
  int captures_ = 0;
};

// Appends instructions for a tree to `prog`. Slots below `firstloopslot` belong to captures, and
// each unbounded loop takes the next one above them.
class RegexCompiler {
 public:
  RegexCompiler(std::vector<Inst>& prog, int firstloopslot) : prog_(prog), nextslot_(firstloopslot) {}
  bool Emit(const Node& n) {
    // The size is tested on each node, so nested repetitions stop soon after the limit is passed
    // instead of being expanded in full.
    if (prog_.size() > kMaxProgram) return false;
    switch (n.kind) {
      case Node::kLiteral: Add(kChar, n.value); return true;
      case Node::kDot: Add(kAny); return true;
      case Node::kSet: Add(kClass, n.value); return true;
      case Node::kAssert: Add((Op)n.value); return true;
      case Node::kGroup:
        if (n.value >= 0) Add(kSave, 2 * n.value);
        if (!Emit(*n.kids[0])) return false;
        if (n.value >= 0) Add(kSave, 2 * n.value + 1);
        return true;
      case Node::kConcat:
        for (const auto& k : n.kids)
          if (!Emit(*k)) return false;
        return true;
      // Each branch but the last gets a split before it and a jump to the end after it. For `a|b`
      // the program is 0: split 1,3; 1: char a; 2: jmp 4; 3: char b. The split tries its x side
      // first, so the leftmost branch that leads to a match wins.
      case Node::kAlt: {
        std::vector<size_t> jumps;
        for (size_t i = 0; i < n.kids.size(); ++i) {
          size_t split = 0;
          if (i + 1 < n.kids.size()) split = Add(kSplit);
          if (i + 1 < n.kids.size()) prog_[split].x = (int)prog_.size();
          if (!Emit(*n.kids[i])) return false;
          if (i + 1 < n.kids.size()) {
            jumps.push_back(Add(kJmp));
            prog_[split].y = (int)prog_.size();
          }
        }
        for (size_t j : jumps) prog_[j].x = (int)prog_.size();
        return true;
      }
      case Node::kRepeat: return Repeat(n);
    }
    return false;
  }
  int slots() const { return nextslot_; }

 private:
  size_t Add(Op op, int x = 0) {
    prog_.push_back(Inst{op, x, 0});
    return prog_.size() - 1;
  }

  // Writes the body out `min` times and then the optional part. Copies of a group share its
  // capture slots, so the last iteration is the one reported, while a loop inside the body gets a
  // fresh slot in each copy.
  bool Repeat(const Node& n) {
    const Node& body = *n.kids[0];
    for (int i = 0; i < n.min; ++i)
      if (!Emit(body)) return false;
    if (n.max == -1) {
      // loop: split(body, out); mark; body; check progress; jmp loop
      const int slot = nextslot_++;
      // With `a*` at the start of the program this gives 0: split 1,5; 1: save; 2: char a; 3:
      // check; 4: jmp 0. Taking the body first makes the loop greedy.
      const size_t loop = Add(kSplit);
      prog_[loop].x = (int)prog_.size();
      Add(kSave, slot);
      if (!Emit(body)) return false;
      Add(kCheck, slot);
      prog_[Add(kJmp)].x = (int)loop;
      prog_[loop].y = (int)prog_.size();
      return true;
    }
    // Each optional copy has its own split, and all of them leave to the same end: `a{2,3}`
    // becomes char a, char a, split 3,4, char a.
    std::vector<size_t> splits;
    for (int i = n.min; i < n.max; ++i) {
      const size_t s = Add(kSplit);
      prog_[s].x = (int)prog_.size();
      splits.push_back(s);
      if (!Emit(body)) return false;
    }
    for (size_t s : splits) prog_[s].y = (int)prog_.size();
    return true;
  }

  std::vector<Inst>& prog_;
  int nextslot_;
};

}  // namespace

struct SQRex {
  std::vector<Inst> prog;
  std::vector<CharSet> sets;
  int ncaptures = 0;  // groups, not counting the whole match
  int nslots = 0;
  std::vector<int> slots;  // of the last successful match
  // Points into the caller's text, which must stay alive and unchanged while submatches are read.
  const char* base = nullptr;
  const char* error = nullptr;

  // Either a branch still to be tried, with its position, or an undo record for a slot.
  struct Entry {
    int pc;     // -1: restore slot `slot` to `value`
    int slot;
    int value;  // position, or old slot value
  };
  std::vector<Entry> stack;

  // Runs the program anchored at `start`; `exact` requires the match to end at `end`.
  std::vector<int> regs;

  // Follows one path and pushes the alternatives, going back to the newest when an instruction
  // fails. Positions count from `begin`, not `start`, so assertions see the text before the start
  // position.
  bool Run(const char* begin, const char* end, const char* start, bool exact, long& steps) {
    regs.assign((size_t)nslots, -1);
    stack.clear();
    int pc = 0;
    int sp = (int)(start - begin);
    const int len = (int)(end - begin);
    // Literals were parsed as unsigned values, so text bytes must be widened the same way or those
    // above 127 would never compare equal.
    const auto u = [begin](int i) { return (unsigned char)begin[i]; };
    for (;;) {
      if (++steps > kMaxSteps || stack.size() > kMaxBacktrack) {
        error = "the expression needs too much backtracking for this text";
        return false;
      }
      const Inst& in = prog[(size_t)pc];
      bool ok = true;
      switch (in.op) {
        case kChar: ok = sp < len && u(sp) == in.x; if (ok) ++sp, ++pc; break;
        case kAny: ok = sp < len; if (ok) ++sp, ++pc; break;
        case kClass: ok = sp < len && sets[(size_t)in.x][u(sp)]; if (ok) ++sp, ++pc; break;
        case kBol: ok = sp == 0; ++pc; break;
        case kEol: ok = sp == len; ++pc; break;
        case kWordB: case kNotWordB: {
          const bool before = sp > 0 && IsWord(u(sp - 1));
          const bool after = sp < len && IsWord(u(sp));
          ok = (before != after) == (in.op == kWordB);
          ++pc;
          break;
        }
        case kSave:
          // The old value goes on the stack first, so that backtracking past this point also
          // undoes the capture or loop mark.
          stack.push_back(Entry{-1, in.x, regs[(size_t)in.x]});
          regs[(size_t)in.x] = sp;
          ++pc;
          break;
        // The slot holds the position where this iteration began; no movement since then counts as
        // a failure and sends the matcher to another alternative.
        case kCheck: ok = regs[(size_t)in.x] != sp; ++pc; break;
        case kSplit:
          stack.push_back(Entry{in.y, 0, sp});
          pc = in.x;
          break;
        case kJmp: pc = in.x; break;
        case kMatch:
          if (!exact || sp == len) {
            regs[0] = (int)(start - begin);
            regs[1] = sp;
            slots.assign(regs.begin(), regs.begin() + 2 * (ncaptures + 1));
            base = begin;
            return true;
          }
          // An exact match that stops short is only a failed path: `a|ab` on "ab" first ends at 1,
          // then backtracks and ends at 2.
          ok = false;
          break;
      }
      if (ok) continue;
      // Unwinds slot records until a pending branch turns up. An empty stack means that no path
      // from this start matches.
      for (;;) {
        if (stack.empty()) return false;
        const Entry e = stack.back();
        stack.pop_back();
        if (e.pc < 0) {
          regs[(size_t)e.slot] = e.value;
          continue;
        }
        pc = e.pc;
        sp = e.value;
        break;
      }
    }
  }

  bool Search(const char* begin, const char* end, bool exact, const char** out_begin, const char** out_end) {
    error = nullptr;
    if (!begin || end < begin) return false;
    long steps = 0;
    // A program that opens with kBol can match only at the beginning, so later starts are
    // pointless. `^a|b` opens with a split and is still tried everywhere.
    const bool anchored = exact || prog[0].op == kBol;
    // The end itself is a valid start, which lets an empty match or `$` succeed there.
    for (const char* s = begin; s <= end; ++s) {
      if (Run(begin, end, s, exact, steps)) {
        if (out_begin) *out_begin = begin + slots[0];
        if (out_end) *out_end = begin + slots[1];
        return true;
      }
      // Running out of budget ends the whole search, since the step count is shared by the
      // remaining starts.
      if (error || anchored) return false;
    }
    return false;
  }
};

extern "C" {

// Returns an expression the caller must release with sqstd_rex_free, or nullptr with a static
// message in `error`. A null pattern is treated as empty.
SQRex* sqstd_rex_compile(const SQChar* pattern, const SQChar** error) {
  auto rex = std::make_unique<SQRex>();
  Parser parser(pattern ? pattern : "", rex->sets);
  std::unique_ptr<Node> tree = parser.Parse();
  if (!tree) {
    if (error) *error = parser.error();
    return nullptr;
  }
  rex->ncaptures = parser.captures();
  // Captures need two slots each, plus two for the whole match: with one group they fill 0 to 3
  // and the first loop slot is 4.
  RegexCompiler compiler(rex->prog, 2 * (rex->ncaptures + 1));
  // The size is tested again because Emit looks only on entry, before adding its own instructions.
  if (!compiler.Emit(*tree) || rex->prog.size() > kMaxProgram) {
    if (error) *error = "expression too big";
    return nullptr;
  }
  rex->prog.push_back(Inst{kMatch, 0, 0});
  rex->nslots = compiler.slots();
  return rex.release();
}

void sqstd_rex_free(SQRex* exp) { delete exp; }

SQBool sqstd_rex_match(SQRex* exp, const SQChar* text) {
  return exp->Search(text, text + strlen(text), true, nullptr, nullptr) ? SQTrue : SQFalse;
}

SQBool sqstd_rex_searchrange(SQRex* exp, const SQChar* text_begin, const SQChar* text_end,
                             const SQChar** out_begin, const SQChar** out_end) {
  return exp->Search(text_begin, text_end, false, out_begin, out_end) ? SQTrue : SQFalse;
}

SQBool sqstd_rex_search(SQRex* exp, const SQChar* text, const SQChar** out_begin, const SQChar** out_end) {
  return sqstd_rex_searchrange(exp, text, text + strlen(text), out_begin, out_end);
}

SQInteger sqstd_rex_getsubexpcount(SQRex* exp) { return exp->ncaptures + 1; }

SQBool sqstd_rex_getsubexp(SQRex* exp, SQInteger n, SQRexMatch* subexp) {
  // Index 0 is the whole match. Before the first successful match there are no slots to read.
  if (n < 0 || n > exp->ncaptures || exp->slots.empty()) return SQFalse;
  const int b = exp->slots[(size_t)(2 * n)], e = exp->slots[(size_t)(2 * n + 1)];
  // A group that took no part still returns SQTrue, with a null begin: group 1 of `(a)|b` on "b".
  if (b < 0 || e < b) {
    subexp->begin = nullptr;
    subexp->len = 0;
  } else {
    subexp->begin = exp->base + b;
    subexp->len = e - b;
  }
  return SQTrue;
}

// Null after a search that simply found nothing; a message here means that the search gave up.
const SQChar* sqstd_rex_geterror(SQRex* exp) { return exp->error; }

}  // extern "C"
