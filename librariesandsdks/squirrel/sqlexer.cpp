/*
 * Turns Squirrel source text into tokens, one for each call to Lex. Init must come first, as it
 * sets the buffer and position that the rest reads. Lex skips blanks and comments, picks a branch
 * by the current character, and hands strings, numbers and names to helpers that consume their own
 * text. The return value is the token code, while the payload stays in _svalue, _nvalue or
 * _fvalue, so a caller has to take it before the next call overwrites it. Movement through the
 * text goes through Next, which keeps line and column in step with the position.
 */
#include "librariesandsdks/squirrel/sqlexer.h"

#include <cctype>
#include <cstdlib>
#include <unordered_map>

// Keeps the pointer rather than a copy, so the buffer must outlive the lexing.
void SQLexer::Init(const char* src, SQInteger len) {
  _src = src;
  _len = len;
  // a NUL byte ends the source
  const void* z = memchr(src, 0, (size_t)len);
  // With the five bytes "ab", NUL, "cd", _len drops from 5 to 2 and the tail is never read.
  if (z) _len = (const char*)z - src;
  _pos = 0;
  _line = 1;
  _col = 1;
  _prevtoken = -1;
  _error.clear();
}

void SQLexer::Next() {
  // At the end this does nothing, so scanning loops can't rely on Next to stop them; they have to
  // test Cur() themselves.
  if (_pos < _len) {
    if (_src[_pos] == '\n') {
      ++_line;
      // Zero, because the increment below brings it to 1 for the first character of the new line.
      _col = 0;
    }
    ++_pos;
    ++_col;
  }
}

static const std::unordered_map<std::string, SQInteger>& keywords() {
  // Built once, on the first call, and shared by every lexer afterwards.
  static const std::unordered_map<std::string, SQInteger> k = {
      {"while", TK_WHILE}, {"do", TK_DO}, {"if", TK_IF}, {"else", TK_ELSE}, {"break", TK_BREAK},
      {"continue", TK_CONTINUE}, {"return", TK_RETURN}, {"null", TK_NULL}, {"function", TK_FUNCTION},
      {"local", TK_LOCAL}, {"for", TK_FOR}, {"foreach", TK_FOREACH}, {"in", TK_IN},
      {"typeof", TK_TYPEOF}, {"delegate", TK_DELEGATE}, {"delete", TK_DELETE}, {"try", TK_TRY},
      {"catch", TK_CATCH}, {"throw", TK_THROW}, {"clone", TK_CLONE}, {"yield", TK_YIELD},
      {"resume", TK_RESUME}, {"switch", TK_SWITCH}, {"case", TK_CASE}, {"default", TK_DEFAULT},
      {"this", TK_THIS}, {"parent", TK_PARENT}, {"class", TK_CLASS}, {"extends", TK_EXTENDS},
      {"constructor", TK_CONSTRUCTOR}, {"instanceof", TK_INSTANCEOF}, {"vargc", TK_VARGC},
      {"vargv", TK_VARGV}, {"true", TK_TRUE}, {"false", TK_FALSE}, {"static", TK_STATIC},
      {"enum", TK_ENUM}, {"const", TK_CONST}};
  return k;
}

// Tries the longer operators before the shorter ones. Tokens of one character use that character's
// own code, the others a TK_ constant.
SQInteger SQLexer::Lex() {
  _lasttokenline = _currentline;
  for (;;) {
    int c = Cur();
    // Set again on each pass, so after blanks and comments it holds the line where the token
    // starts, even if a verbatim string then runs over several lines.
    _currentline = _line;
    switch (c) {
      // Nothing is consumed here, so further calls return TK_EOS again.
      case 0: _prevtoken = TK_EOS; return TK_EOS;
      case '\t': case '\r': case ' ': case '\n': Next(); continue;
      case '/':
        Next();
        if (Cur() == '*') {
          Next();
          for (;;) {
            if (Cur() == 0) return Fail("missing \"*/\" in comment");
            if (Cur() == '*' && Peek() == '/') {
              Next();
              Next();
              break;
            }
            Next();
          }
          continue;
        }
        if (Cur() == '/') {
          while (Cur() != '\n' && Cur() != 0) Next();
          continue;
        }
        if (Cur() == '=') { Next(); return _prevtoken = TK_DIVEQ; }
        if (Cur() == '>') { Next(); return _prevtoken = TK_ATTR_CLOSE; }
        return _prevtoken = '/';
      case '=':
        Next();
        if (Cur() == '=') { Next(); return _prevtoken = TK_EQ; }
        return _prevtoken = '=';
      case '<':
        Next();
        if (Cur() == '=') { Next(); return _prevtoken = TK_LE; }
        if (Cur() == '-') { Next(); return _prevtoken = TK_NEWSLOT; }
        if (Cur() == '<') { Next(); return _prevtoken = TK_SHIFTL; }
        if (Cur() == '/') { Next(); return _prevtoken = TK_ATTR_OPEN; }
        return _prevtoken = '<';
      case '>':
        Next();
        if (Cur() == '=') { Next(); return _prevtoken = TK_GE; }
        if (Cur() == '>') {
          Next();
          // Three steps deep: ">>>" gives TK_USHIFTR, while ">>=" gives TK_SHIFTR and leaves "="
          // for the next call.
          if (Cur() == '>') { Next(); return _prevtoken = TK_USHIFTR; }
          return _prevtoken = TK_SHIFTR;
        }
        return _prevtoken = '>';
      case '!':
        Next();
        if (Cur() == '=') { Next(); return _prevtoken = TK_NE; }
        return _prevtoken = '!';
      case '@':
        Next();
        if (Cur() != '"') return _prevtoken = '@';
        return _prevtoken = ReadString('"', true);
      case '"': case '\'': return _prevtoken = ReadString(c, false);
      case '{': case '}': case '(': case ')': case '[': case ']': case ';': case ',': case '?':
      case '^': case '~':
        Next();
        return _prevtoken = c;
      case '.':
        Next();
        // Numbers must begin with a digit, so ".5" comes out as "." followed by the integer 5.
        if (Cur() != '.') return _prevtoken = '.';
        Next();
        if (Cur() != '.') return Fail("invalid token '..'");
        Next();
        return _prevtoken = TK_VARPARAMS;
      case '&':
        Next();
        if (Cur() == '&') { Next(); return _prevtoken = TK_AND; }
        return _prevtoken = '&';
      case '|':
        Next();
        if (Cur() == '|') { Next(); return _prevtoken = TK_OR; }
        return _prevtoken = '|';
      case ':':
        Next();
        if (Cur() == ':') { Next(); return _prevtoken = TK_DOUBLE_COLON; }
        return _prevtoken = ':';
      case '*':
        Next();
        if (Cur() == '=') { Next(); return _prevtoken = TK_MULEQ; }
        return _prevtoken = '*';
      case '%':
        Next();
        if (Cur() == '=') { Next(); return _prevtoken = TK_MODEQ; }
        return _prevtoken = '%';
      case '-':
        Next();
        if (Cur() == '=') { Next(); return _prevtoken = TK_MINUSEQ; }
        if (Cur() == '-') { Next(); return _prevtoken = TK_MINUSMINUS; }
        return _prevtoken = '-';
      case '+':
        Next();
        if (Cur() == '=') { Next(); return _prevtoken = TK_PLUSEQ; }
        if (Cur() == '+') { Next(); return _prevtoken = TK_PLUSPLUS; }
        return _prevtoken = '+';
      default:
        if (isdigit(c)) return _prevtoken = ReadNumber();
        if (isalpha(c) || c == '_') return _prevtoken = ReadId();
        if (iscntrl(c)) return Fail("unexpected character(control)");
        // any other character is a token of its own ('#' included: it starts no comment), which
        // the parser then rejects where it expects something else
        Next();
        return _prevtoken = c;
    }
  }
}

// The -1 for anything else, the terminating 0 included, is what ends the digit loops.
static int hexval(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Expects Cur() to be on the opening quote. Decodes the body into _svalue; a single-quoted
// constant ends up as an integer in _nvalue instead.
SQInteger SQLexer::ReadString(int delim, bool verbatim) {
  Next();
  _svalue.clear();
  for (;;) {
    int c = Cur();
    if (c == 0) return Fail("unfinished string");
    if (c == delim) {
      Next();
      // In a verbatim string a doubled quote stands for one quote: @"a""b" yields a"b.
      if (verbatim && Cur() == '"') {
        _svalue.push_back('"');
        Next();
        continue;
      }
      break;
    }
    if (c == '\n' && !verbatim) return Fail("newline in a constant");
    if (c == '\\' && !verbatim) {
      Next();
      int e = Cur();
      switch (e) {
        case 'x': {
          Next();
          if (hexval(Cur()) < 0) return Fail("hexadecimal number expected");
          unsigned v = 0;
          // Takes up to four digits greedily and keeps the low byte: \x41 gives 0x41, but \x41B
          // reads 0x41B and stores 0x1B.
          for (int i = 0; i < 4 && hexval(Cur()) >= 0; ++i) {
            v = v * 16 + hexval(Cur());
            Next();
          }
          _svalue.push_back((char)(v & 0xFF));
          // Skips the Next() after the switch, since the loop has already moved past the last
          // digit.
          continue;
        }
        case 't': _svalue.push_back('\t'); break;
        case 'a': _svalue.push_back('\a'); break;
        case 'b': _svalue.push_back('\b'); break;
        case 'n': _svalue.push_back('\n'); break;
        case 'r': _svalue.push_back('\r'); break;
        case 'v': _svalue.push_back('\v'); break;
        case 'f': _svalue.push_back('\f'); break;
        case '0': _svalue.push_back('\0'); break;
        case '\\': _svalue.push_back('\\'); break;
        case '"': _svalue.push_back('"'); break;
        case '\'': _svalue.push_back('\''); break;
        default: return Fail("unrecognised escaper char");
      }
      Next();
      continue;
    }
    _svalue.push_back((char)c);
    Next();
  }
  if (delim == '\'') {
    if (_svalue.empty()) return Fail("empty constant");
    if (_svalue.size() > 1) return Fail("constant too long");
    // Goes through signed char, so '\xFF' gives -1 on every platform, whatever the sign of plain
    // char.
    _nvalue = (SQInteger)(signed char)_svalue[0];
    return TK_INTEGER;
  }
  return TK_STRING_LITERAL;
}

SQInteger SQLexer::ReadNumber() {
  std::string buf;
  int c = Cur();
  if (c == '0' && (Peek() == 'x' || Peek() == 'X')) {
    Next();
    Next();
    uint32_t v = 0;
    int n = 0;
    while (hexval(Cur()) >= 0) {
      v = v * 16 + hexval(Cur());
      ++n;
      Next();
    }
    if (n == 0) return Fail("hexadecimal number expected");
    // Counts digits, not magnitude, so leading zeros matter: 0x000000001 has nine and is refused.
    if (n > 8) return Fail("too many digits for an Hex number");
    _nvalue = (SQInteger)v;
    return TK_INTEGER;
  }
  // a leading zero starts an octal number only when an octal digit follows: 09 is decimal nine
  if (c == '0' && Peek() >= '0' && Peek() <= '7') {
    uint32_t v = 0;
    // Steps over the leading zero; 017 then gives 1 * 8 + 7 = 15.
    Next();
    while (Cur() >= '0' && Cur() <= '7') {
      v = v * 8 + (Cur() - '0');
      Next();
    }
    // Catches 8 or 9 after octal digits, as in 018, which would otherwise split into two numbers.
    if (isdigit(Cur())) return Fail("invalid octal number");
    _nvalue = (SQInteger)v;
    return TK_INTEGER;
  }
  bool isfloat = false;
  while (isdigit(Cur())) {
    buf.push_back((char)Cur());
    Next();
  }
  // Digits after the point are optional, so "1." is a float.
  if (Cur() == '.') {
    isfloat = true;
    buf.push_back('.');
    Next();
    while (isdigit(Cur())) {
      buf.push_back((char)Cur());
      Next();
    }
  }
  // an exponent belongs to a number with a decimal point; 1e3 is refused below
  if (isfloat && (Cur() == 'e' || Cur() == 'E')) {
    buf.push_back('e');
    Next();
    if (Cur() == '+' || Cur() == '-') {
      buf.push_back((char)Cur());
      Next();
    }
    // Without this check strtod would ignore a dangling "e+" and read 1.5e+ as 1.5.
    if (!isdigit(Cur())) return Fail("exponent expected");
    while (isdigit(Cur())) {
      buf.push_back((char)Cur());
      Next();
    }
  }
  // Refuses 12ab instead of splitting it into 12 and the name ab.
  if (isalpha(Cur()) || Cur() == '_') return Fail("invalid numeric format");
  if (isfloat) {
    _fvalue = (SQFloat)strtod(buf.c_str(), nullptr);
    return TK_FLOAT;
  }
  uint32_t v = 0;
  // Only digits can be in buf here. The unsigned sum wraps at 2^32, so 4294967297 gives 1.
  for (char d : buf) v = v * 10 + (uint32_t)(d - '0');
  _nvalue = (SQInteger)v;
  return TK_INTEGER;
}

SQInteger SQLexer::ReadId() {
  _svalue.clear();
  while (isalnum(Cur()) || Cur() == '_') {
    _svalue.push_back((char)Cur());
    Next();
  }
  // The match is exact and case-sensitive: "while" is a keyword, "While" an identifier. _svalue
  // holds the text either way.
  auto it = keywords().find(_svalue);
  if (it != keywords().end()) return it->second;
  return TK_IDENTIFIER;
}
