// Lexer: turns a byte source into tokens. Bytes above 0x7F pass through strings and comments
// unchanged; a NUL byte ends the source.
#pragma once

#include <string>

#include "librariesandsdks/squirrel/sqobject.h"

enum SQToken {
  TK_IDENTIFIER = 258, TK_STRING_LITERAL, TK_INTEGER, TK_FLOAT, TK_BASE, TK_DELETE, TK_EQ, TK_NE,
  TK_LE, TK_GE, TK_SWITCH, TK_ARROW, TK_AND, TK_OR, TK_IF, TK_ELSE, TK_WHILE, TK_BREAK, TK_FOR,
  TK_DO, TK_NULL, TK_FOREACH, TK_IN, TK_NEWSLOT, TK_MODULO, TK_LOCAL, TK_CLONE, TK_FUNCTION,
  TK_RETURN, TK_TYPEOF, TK_UMINUS, TK_PLUSEQ, TK_MINUSEQ, TK_CONTINUE, TK_YIELD, TK_TRY, TK_CATCH,
  TK_THROW, TK_SHIFTL, TK_SHIFTR, TK_RESUME, TK_DOUBLE_COLON, TK_CASE, TK_DEFAULT, TK_THIS,
  TK_PLUSPLUS, TK_MINUSMINUS, TK_PARENT, TK_USHIFTR, TK_CLASS, TK_EXTENDS, TK_CONSTRUCTOR,
  TK_INSTANCEOF, TK_VARPARAMS, TK_VARGC, TK_VARGV, TK_TRUE, TK_FALSE, TK_MULEQ, TK_DIVEQ,
  TK_MODEQ, TK_ATTR_OPEN, TK_ATTR_CLOSE, TK_STATIC, TK_ENUM, TK_CONST, TK_DELEGATE, TK_EOS = 0
};

struct SQLexer {
  const char* _src = nullptr;
  SQInteger _len = 0;
  SQInteger _pos = 0;
  SQInteger _line = 1;
  SQInteger _col = 1;
  SQInteger _prevtoken = -1;
  SQInteger _lasttokenline = 1;
  SQInteger _currentline = 1;
  std::string _svalue;
  SQInteger _nvalue = 0;
  SQFloat _fvalue = 0;
  std::string _error;  // set when a lexical error occurs

  void Init(const char* src, SQInteger len);
  SQInteger Lex();  // returns token, or -2 on error (then _error holds the message)

 private:
  int Cur() const { return _pos < _len ? (unsigned char)_src[_pos] : 0; }
  int Peek(SQInteger n = 1) const { return _pos + n < _len ? (unsigned char)_src[_pos + n] : 0; }
  void Next();
  SQInteger Fail(const std::string& msg) {
    if (_error.empty()) _error = msg;
    return -2;
  }
  SQInteger ReadString(int delim, bool verbatim);
  SQInteger ReadNumber();
  SQInteger ReadId();
};
