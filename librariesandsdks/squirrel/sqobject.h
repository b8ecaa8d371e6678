// Internal object model: reference-counted values, strings, tables, arrays, closures, classes,
// instances, generators, user data and weak references, with a trial-deletion cycle collector.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "librariesandsdks/squirrel/squirrel.h"

struct SQSharedState;

// The interpreter loop is one large function, so the compiler would otherwise call these small
// value operations out of line on every instruction.
#if defined(__GNUC__)
#define SQ_HOT_INLINE __attribute__((always_inline)) inline
#else
#define SQ_HOT_INLINE inline
#endif

// The count comes last: the four bytes after it, up to the next eight-byte boundary, take the
// first small field of a derived object (a string's hash) instead of lying empty.
struct SQRefCounted {
  SQWeakRef* _weakref = nullptr;
  SQUnsignedInteger _uiRef = 0;
  virtual ~SQRefCounted();
  SQWeakRef* GetWeakRef(SQObjectType type);
};

// Frees an object whose count reached zero; nested frees are queued so that a long chain of
// objects never recurses through the C stack.
void sq_freeobject(SQRefCounted* o);

SQ_HOT_INLINE void sq_addref_raw(SQRefCounted* o) { ++o->_uiRef; }
SQ_HOT_INLINE void sq_release_raw(SQRefCounted* o) {
  if (--o->_uiRef == 0) sq_freeobject(o);
}

struct SQObjectPtr : public SQObject {
  SQ_HOT_INLINE SQObjectPtr() {
    _type = OT_NULL;
    _unVal.pRefCounted = nullptr;
  }
  SQ_HOT_INLINE SQObjectPtr(const SQObjectPtr& o) : SQObject(o) {
    if (ISREFCOUNTED(_type)) sq_addref_raw(_unVal.pRefCounted);
  }
  SQ_HOT_INLINE SQObjectPtr(const SQObject& o) : SQObject(o) {
    if (ISREFCOUNTED(_type)) sq_addref_raw(_unVal.pRefCounted);
  }
  SQ_HOT_INLINE SQObjectPtr(SQObjectPtr&& o) noexcept : SQObject(o) {
    o._type = OT_NULL;
    o._unVal.pRefCounted = nullptr;
  }
  explicit SQ_HOT_INLINE SQObjectPtr(SQInteger n) {
    _unVal.pRefCounted = nullptr;
    _type = OT_INTEGER;
    _unVal.nInteger = n;
  }
  explicit SQ_HOT_INLINE SQObjectPtr(SQFloat f) {
    _unVal.pRefCounted = nullptr;
    _type = OT_FLOAT;
    _unVal.fFloat = f;
  }
  explicit SQ_HOT_INLINE SQObjectPtr(bool b) {
    _unVal.pRefCounted = nullptr;
    _type = OT_BOOL;
    _unVal.nInteger = b ? 1 : 0;
  }
  SQ_HOT_INLINE SQObjectPtr(SQObjectType t, SQRefCounted* p) {
    _type = t;
    _unVal.pRefCounted = p;
    if (ISREFCOUNTED(t)) sq_addref_raw(p);
  }
  static SQObjectPtr UserPointer(SQUserPointer p) {
    SQObjectPtr o;
    o._type = OT_USERPOINTER;
    o._unVal.pUserPointer = p;
    return o;
  }
  SQ_HOT_INLINE ~SQObjectPtr() {
    if (ISREFCOUNTED(_type)) sq_release_raw(_unVal.pRefCounted);
  }
  SQ_HOT_INLINE SQObjectPtr& operator=(const SQObjectPtr& o) { return Assign(o); }
  SQ_HOT_INLINE SQObjectPtr& operator=(const SQObject& o) { return Assign(o); }
  SQ_HOT_INLINE SQObjectPtr& operator=(SQObjectPtr&& o) noexcept {
    if (this != &o) {
      SQObject old = *this;
      _type = o._type;
      _unVal = o._unVal;
      o._type = OT_NULL;
      o._unVal.pRefCounted = nullptr;
      if (ISREFCOUNTED(old._type)) sq_release_raw(old._unVal.pRefCounted);
    }
    return *this;
  }
  SQ_HOT_INLINE SQObjectPtr& Assign(const SQObject& o) {
    SQObject old = *this;
    _type = o._type;
    _unVal = o._unVal;
    if (ISREFCOUNTED(_type)) sq_addref_raw(_unVal.pRefCounted);
    if (ISREFCOUNTED(old._type)) sq_release_raw(old._unVal.pRefCounted);
    return *this;
  }
  SQ_HOT_INLINE void Null() {
    SQObject old = *this;
    _type = OT_NULL;
    _unVal.pRefCounted = nullptr;
    if (ISREFCOUNTED(old._type)) sq_release_raw(old._unVal.pRefCounted);
  }
  SQ_HOT_INLINE void SetInt(SQInteger n) {
    if (ISREFCOUNTED(_type)) Null();
    SetPlain(OT_INTEGER, (uint32_t)n);
  }
  SQ_HOT_INLINE void SetFloat(SQFloat f) {
    if (ISREFCOUNTED(_type)) Null();
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    SetPlain(OT_FLOAT, bits);
  }
  SQ_HOT_INLINE void SetBool(bool b) {
    if (ISREFCOUNTED(_type)) Null();
    SetPlain(OT_BOOL, b ? 1u : 0u);
  }

 private:
  // A 32-bit value with the rest of the value word cleared, written in one store.
  SQ_HOT_INLINE void SetPlain(SQObjectType t, uint32_t bits) {
    static_assert(sizeof(_unVal) == sizeof(uint64_t));
    const uint64_t word = bits;
    _type = t;
    memcpy(&_unVal, &word, sizeof word);
  }
};

#define sqtype(o) ((o)._type)
#define _integer(o) ((o)._unVal.nInteger)
#define _float(o) ((o)._unVal.fFloat)
#define _string(o) ((o)._unVal.pString)
#define _table(o) ((o)._unVal.pTable)
#define _array(o) ((o)._unVal.pArray)
#define _closure(o) ((o)._unVal.pClosure)
#define _nativeclosure(o) ((o)._unVal.pNativeClosure)
#define _generator(o) ((o)._unVal.pGenerator)
#define _funcproto(o) ((o)._unVal.pFunctionProto)
#define _class(o) ((o)._unVal.pClass)
#define _instance(o) ((o)._unVal.pInstance)
#define _userdata(o) ((o)._unVal.pUserData)
#define _weakref(o) ((o)._unVal.pWeakRef)
#define _thread(o) ((o)._unVal.pThread)
#define _refcounted(o) ((o)._unVal.pRefCounted)
#define _userpointer(o) ((o)._unVal.pUserPointer)
#define sq_isfalse(o) (((o)._type & SQOBJECT_CANBEFALSE) && ((o)._type == OT_FLOAT ? _float(o) == 0.0f : _integer(o) == 0))

inline SQFloat tofloat(const SQObject& o) {
  return sqtype(o) == OT_INTEGER ? (SQFloat)_integer(o) : _float(o);
}
// Float to integer the way the 32-bit machine converted: truncation, and the "integer
// indefinite" value for NaN and out-of-range inputs instead of undefined behaviour.
inline SQInteger sq_ftoi(SQFloat f) {
  if (!(f > -2147483648.0f && f < 2147483648.0f)) return (SQInteger)INT32_MIN;
  return (SQInteger)f;
}
inline SQInteger tointeger(const SQObject& o) {
  return sqtype(o) == OT_FLOAT ? sq_ftoi(_float(o)) : _integer(o);
}

const char* sq_typename(SQObjectType t);
inline const char* sq_typename(const SQObject& o) { return sq_typename(sqtype(o)); }

// Raw identity: same type and same value (strings are interned, so equal strings are one object).
inline bool sq_isequal(const SQObject& a, const SQObject& b) {
  if (a._type != b._type) return false;
  switch (a._type) {
    case OT_NULL: return true;
    case OT_INTEGER: case OT_BOOL: return a._unVal.nInteger == b._unVal.nInteger;
    case OT_FLOAT: {
      // the stored bits: -0.0 differs from 0.0 and a NaN equals itself
      uint32_t x, y;
      memcpy(&x, &a._unVal.fFloat, 4);
      memcpy(&y, &b._unVal.fFloat, 4);
      return x == y;
    }
    default: return a._unVal.pRefCounted == b._unVal.pRefCounted;
  }
}

// ---------------------------------------------------------------------------------------------
struct SQString final : public SQRefCounted {
  SQHash _hash = 0;
  SQString* _next = nullptr;  // the next string of its bucket in the string set
  SQInteger _len = 0;
  // The characters and their terminating zero follow in the same block, so a string costs one
  // block and a lookup that compares it touches one place.
  char _val[];
  // the size of a string's block with `len` characters
  static size_t BlockBytes(SQInteger len) { return sizeof(SQString) + (size_t)len + 1; }
  // A string's block belongs to the string set of its state, which takes it back when the count
  // reaches zero.
  static void operator delete(SQString* s, std::destroying_delete_t);

 private:
  friend struct SQStringTable;
  SQString() = default;
};

struct SQWeakRef : public SQRefCounted {
  SQObject _obj;  // not owned
  ~SQWeakRef() override;
};

using SQVisitor = std::function<void(const SQObject&)>;

// Objects that can hold references to others; all of them are linked in the shared state's list so
// the collector can find cycles.
struct SQCollectable : public SQRefCounted {
  SQSharedState* _ss = nullptr;
  SQCollectable* _gcnext = nullptr;
  SQCollectable* _gcprev = nullptr;
  SQInteger _gcrefs = 0;
  bool _gcmark = false;
  uint64_t _serial = 0;  // creation order, for ordering values that compare by identity
  explicit SQCollectable(SQSharedState* ss);
  ~SQCollectable() override;
  virtual void Traverse(const SQVisitor& v) = 0;
  virtual void Clear() = 0;  // drops every reference this object holds
};

struct SQDelegable : public SQCollectable {
  using SQCollectable::SQCollectable;
  SQTable* _delegate = nullptr;  // owned reference
  bool SetDelegate(SQTable* t);
  ~SQDelegable() override;
};

// Chained scatter table laid out as the scripts expect: a power-of-two array of at least four
// nodes, every key in the node of its hash (its main position) or in a free node linked from
// there, free nodes taken from the top down. Scripts walk a table in node order, so the hash, the
// placement of colliding keys and the sizes the array grows and shrinks to all decide the order
// `foreach` sees; every one of them is fixed. A removed key leaves a node with a null key that
// keeps its chain link.
struct SQTable : public SQDelegable {
  static constexpr SQInteger kMinNodes = 4;
  // Drops a key's reference. A string holds no references of its own, so its release never
  // nests and goes straight back to its string set, without the queue that other objects'
  // frees go through: a large table of names frees them all at once.
  static SQ_HOT_INLINE void ReleaseKey(SQObjectType t, SQObjectValue v) {
    if (t == OT_STRING) {
      if (--v.pString->_uiRef == 0) delete v.pString;
    } else if (ISREFCOUNTED(t)) {
      sq_release_raw(v.pRefCounted);
    }
  }
  // An object type kept in one byte: the number of its type bit (0 for null). Every type has
  // exactly one type bit, below the flag bits.
  static SQ_HOT_INLINE uint8_t TypeIndex(SQObjectType t) { return (uint8_t)__builtin_ctz(_RAW_TYPE((uint32_t)t)); }
  static constexpr SQObjectType kTypes[] = {
      OT_NULL, OT_INTEGER, OT_FLOAT, OT_BOOL, OT_STRING, OT_TABLE, OT_ARRAY, OT_USERDATA, OT_CLOSURE,
      OT_NATIVECLOSURE, OT_GENERATOR, OT_USERPOINTER, OT_THREAD, OT_FUNCPROTO, OT_CLASS, OT_INSTANCE, OT_WEAKREF};
  static SQ_HOT_INLINE SQObjectType TypeOf(uint8_t i) { return kTypes[i]; }
  // One bit per type index, set where a value of the type holds a reference: a walk over the
  // nodes (release, copy) tells from the type bytes alone whether a node holds any.
  static constexpr uint32_t CountedIndexes() {
    uint32_t bits = 0;
    for (uint32_t i = 0; i < sizeof kTypes / sizeof kTypes[0]; ++i)
      if (ISREFCOUNTED(kTypes[i])) bits |= 1u << i;
    return bits;
  }
  static SQ_HOT_INLINE bool Counted(uint8_t i) {
    constexpr uint32_t kCounted = CountedIndexes();
    return (kCounted >> i) & 1;
  }
  static constexpr uint8_t kNullIndex = 0;
  static constexpr uint8_t kIntegerIndex = 1;
  static constexpr uint8_t kFloatIndex = 2;
  static constexpr uint8_t kBoolIndex = 3;
  static constexpr uint8_t kStringIndex = 4;
  // A node is 24 bytes: the value's and the key's words, the chain link, and the two types in a
  // byte each, so a large table takes a quarter less memory than with a whole object per value.
  // A node owns one reference to its key and one to its value.
  struct Node {
    SQObjectValue vval;
    SQObjectValue kval;
    int32_t next = -1;          // next node of the chain, -1 at its end
    uint8_t vtype = kNullIndex;  // the value's type, as TypeIndex gives it
    uint8_t ktype = kNullIndex;  // the key's type; null: no key (never used, or removed)
    Node() {
      vval.pRefCounted = nullptr;
      kval.pRefCounted = nullptr;
    }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node() {
      if (Counted(ktype)) ReleaseKey(KeyType(), kval);
      if (Counted(vtype)) sq_release_raw(vval.pRefCounted);
    }
    bool Used() const { return ktype != kNullIndex; }
    // a node that is no part of any chain and may take a new key
    bool Free() const { return ktype == kNullIndex && next < 0; }
    SQObjectType KeyType() const { return TypeOf(ktype); }
    SQObjectType ValueType() const { return TypeOf(vtype); }
    bool HoldsWeakRef() const { return vtype == TypeIndex(OT_WEAKREF); }
    SQObject Key() const {
      SQObject o;
      o._type = KeyType();
      o._unVal = kval;
      return o;
    }
    // the value, without a reference of its own
    SQObject Value() const {
      SQObject o;
      o._type = ValueType();
      o._unVal = vval;
      return o;
    }
    // Replaces the value: the new one is counted before the old one is dropped, since the old
    // one may hold the last reference to the new one.
    void SetValue(const SQObject& v) {
      const SQObject old = Value();
      vval = v._unVal;
      vtype = TypeIndex(v._type);
      if (ISREFCOUNTED(v._type)) sq_addref_raw(v._unVal.pRefCounted);
      if (ISREFCOUNTED(old._type)) sq_release_raw(old._unVal.pRefCounted);
    }
    // the key's hash, as HashKey gives it for the key; read straight off the key's type byte,
    // since a rebuild hashes every key
    SQHash KeyHash() const {
      switch (ktype) {
        case kStringIndex: return kval.pString->_hash;
        case kIntegerIndex: case kBoolIndex: return (SQHash)kval.nInteger;
        case kFloatIndex: return FloatHash(kval.fFloat);
        default: return (SQHash)((SQInteger)(intptr_t)kval.pRefCounted >> 3);
      }
    }
    bool HasKey(const SQObject& k) const {
      if (KeyType() != k._type) return false;
      switch (k._type) {
        case OT_INTEGER: case OT_BOOL: return kval.nInteger == k._unVal.nInteger;
        case OT_FLOAT: return sq_isequal(Key(), k);
        default: return kval.pRefCounted == k._unVal.pRefCounted;
      }
    }
  };
  static_assert(sizeof(SQObjectValue) != 8 || sizeof(Node) == 24);
  // A walk over every node (rebuild, release) reads each string key's hash or count; the
  // strings lie elsewhere in memory, so the walk asks for them this many nodes ahead.
  static constexpr SQInteger kKeyLookahead = 8;
  static void PrefetchKey(const Node& nd) {
    // the count and the hash share one eight-byte word
    if (nd.ktype == kStringIndex) __builtin_prefetch(&nd.kval.pString->_uiRef);
  }
  // Frees a node array made by AllocNodes; it knows the array's length, and whether a key or a
  // value that holds a reference ever went in: an array of plain values (numbers, booleans) goes
  // back without a walk over its nodes.
  struct NodeFree {
    SQInteger count;
    bool refs;
    void operator()(Node* nodes) const;
  };
  using NodeArray = std::unique_ptr<Node[], NodeFree>;
  // notes that a key or value of type t goes into the nodes
  SQ_HOT_INLINE void NoteType(SQObjectType t) {
    if (ISREFCOUNTED(t)) _nodes.get_deleter().refs = true;
  }
  NodeArray _nodes;
  SQInteger _numnodes = 0;
  SQInteger _count = 0;
  SQInteger _firstfree = 0;  // no free node lies above this index
  // hint: the number of keys the table is made for (a literal's key count)
  explicit SQTable(SQSharedState* ss, SQInteger hint = 0);
  // Integers hash to themselves, floats to their integer part, booleans to 0 and 1, strings to
  // the hash they were interned with, anything else to its address without the alignment bits.
  static SQHash FloatHash(SQFloat f) {
    // the integer part as a 32-bit conversion gives it; out of range and NaN give INT_MIN
    if (!(f > -2147483649.0f && f < 2147483648.0f)) return 0x80000000u;
    return (SQHash)(SQInteger)f;
  }
  static SQHash HashKey(const SQObject& k) {
    switch (k._type) {
      case OT_STRING: return k._unVal.pString->_hash;
      case OT_INTEGER: case OT_BOOL: return (SQHash)k._unVal.nInteger;
      case OT_FLOAT: return FloatHash(k._unVal.fFloat);
      default: return (SQHash)((SQInteger)(intptr_t)k._unVal.pRefCounted >> 3);
    }
  }
  SQInteger Mask() const { return _numnodes - 1; }
  SQInteger MainPosition(const SQObject& k) const { return (SQInteger)(HashKey(k) & (SQHash)Mask()); }
  SQInteger MainPosition(const Node& nd) const { return (SQInteger)(nd.KeyHash() & (SQHash)Mask()); }
  SQInteger FindNode(const SQObject& key) const {
    if (key._type == OT_NULL) return -1;
    SQInteger i = MainPosition(key);
    do {
      const Node& nd = _nodes[i];
      if (nd.HasKey(key)) return i;
      i = nd.next;
    } while (i >= 0);
    return -1;
  }
  bool Get(const SQObject& key, SQObjectPtr& val) const;
  // the node that holds `key`, or null
  SQ_HOT_INLINE const Node* GetNode(const SQObject& key) const {
    if (key._type == OT_STRING) return GetStrNode(key._unVal.pString);
    if (key._type == OT_INTEGER) return GetIntNode(key._unVal.nInteger);
    SQInteger i = FindNode(key);
    return i < 0 ? nullptr : &_nodes[i];
  }
  // Array-like tables and integer ids: the key compares as a plain integer along its chain.
  SQ_HOT_INLINE Node* GetIntNode(SQInteger n) const {
    Node* nodes = _nodes.get();
    SQInteger i = (SQInteger)((SQHash)n & (SQHash)Mask());
    do {
      Node& nd = nodes[i];
      if (nd.kval.nInteger == n && nd.ktype == kIntegerIndex) return &nd;
      i = nd.next;
    } while (i >= 0);
    return nullptr;
  }
  // Member and global names: an interned string is found by its pointer along its chain.
  SQ_HOT_INLINE const Node* GetStrNode(const SQString* s) const {
    const Node* nodes = _nodes.get();
    SQInteger i = (SQInteger)(s->_hash & (SQHash)Mask());
    do {
      const Node& nd = nodes[i];
      if (nd.kval.pString == s && nd.ktype == kStringIndex) return &nd;
      i = nd.next;
    } while (i >= 0);
    return nullptr;
  }
  bool Set(const SQObject& key, const SQObject& val);  // only existing
  void NewSlot(const SQObject& key, const SQObject& val);
  // An integer key whose main position is an empty node that starts no chain cannot be in the
  // table: unless that node is the free one (whose taking moves the free index), the key goes
  // there with no search, as NewSlot would put it. False, with nothing done, in every other case.
  SQ_HOT_INLINE bool NewIntSlotAtMain(const SQObject& key, const SQObject& val) {
    const SQInteger mp = (SQInteger)((SQHash)key._unVal.nInteger & (SQHash)Mask());
    Node& nd = _nodes[mp];
    if (!nd.Free() || mp == _firstfree) return false;
    NoteType(val._type);
    if (ISREFCOUNTED(val._type)) sq_addref_raw(val._unVal.pRefCounted);
    nd.kval = key._unVal;
    nd.ktype = kIntegerIndex;
    nd.vval = val._unVal;
    nd.vtype = TypeIndex(val._type);
    ++_count;
    return true;
  }
  // Removes `key`; its value goes to `removed` when given. False when the key is not there.
  bool Remove(const SQObject& key, SQObjectPtr* removed = nullptr);
  SQInteger CountUsed() const { return _count; }
  SQInteger NodeCount() const { return _numnodes; }
  // Iteration: returns the next node index >= pos, or -1.
  SQInteger Next(SQInteger pos, SQObjectPtr& key, SQObjectPtr& val) const;
  SQTable* Clone();
  void Traverse(const SQVisitor& v) override;
  void Clear() override;
  void ClearSlots();

 private:
  static SQInteger Vacate(Node* nodes, SQHash mask, SQInteger firstfree, SQInteger mp);
  static bool NextFree(const Node* nodes, SQInteger& firstfree);
  bool InsertNew(SQInteger mp, SQObjectValue kval, uint8_t ktype, SQObjectValue vval, uint8_t vtype);
  void Rehash(bool force);
  void AllocNodes(SQInteger n);
};

struct SQArray : public SQCollectable {
  std::vector<SQObjectPtr> _values;
  SQArray(SQSharedState* ss, SQInteger n) : SQCollectable(ss), _values(n > 0 ? n : 0) {}
  void Traverse(const SQVisitor& v) override {
    for (auto& o : _values) v(o);
  }
  void Clear() override { std::vector<SQObjectPtr>().swap(_values); }
  SQInteger Size() const { return (SQInteger)_values.size(); }
};

struct SQUserData : public SQDelegable {
  SQUserPointer _typetag = nullptr;
  SQRELEASEHOOK _hook = nullptr;
  SQInteger _size = 0;
  std::vector<unsigned char> _data;
  SQUserData(SQSharedState* ss, SQInteger size) : SQDelegable(ss), _size(size), _data(size > 0 ? size : 1) {}
  ~SQUserData() override;
  void Traverse(const SQVisitor& v) override;
  void Clear() override;
};

struct SQLineInfo {
  SQInteger line;
};

struct SQLocalVarInfo {
  SQObjectPtr name;
  SQInteger reg;
  SQInteger startpc;
  SQInteger endpc;
};

struct SQInstruction {
  uint8_t op;
  uint8_t a;
  uint8_t b;
  uint8_t c;
  int32_t arg;
};

// Where a literal member name was last found in a class: the class's serial and the member's
// encoded index. A class only ever adds members, so a name once found keeps its index.
struct SQMemberCache {
  uint64_t serial = 0;  // no collectable has serial 0
  SQInteger member = 0;
};

struct SQFunctionProto : public SQCollectable {
  std::vector<SQInstruction> _instructions;
  std::vector<SQInteger> _lines;  // one per instruction
  std::vector<SQObjectPtr> _literals;
  std::vector<SQMemberCache> _membercache;  // one per literal once a member name was looked up
  std::vector<SQObjectPtr> _functions;
  std::vector<SQObjectPtr> _outervalnames;
  std::vector<SQLocalVarInfo> _localvarinfos;
  SQObjectPtr _name;
  SQObjectPtr _sourcename;
  SQInteger _nparams = 1;  // includes 'this'
  SQInteger _ndefaultparams = 0;
  SQInteger _stacksize = 1;
  bool _varparams = false;
  bool _bgenerator = false;
  explicit SQFunctionProto(SQSharedState* ss) : SQCollectable(ss) {}
  void Traverse(const SQVisitor& v) override;
  void Clear() override;
  SQInteger GetLine(SQInteger pc) const {
    if (_lines.empty()) return 0;
    if (pc < 0) pc = 0;
    if (pc >= (SQInteger)_lines.size()) pc = (SQInteger)_lines.size() - 1;
    return _lines[pc];
  }
};

struct SQClosure : public SQCollectable {
  SQObjectPtr _function;  // proto
  std::vector<SQObjectPtr> _outervalues;
  std::vector<SQObjectPtr> _defaultparams;
  SQObjectPtr _env;  // weak reference or null
  SQClosure(SQSharedState* ss, SQFunctionProto* p) : SQCollectable(ss), _function(OT_FUNCPROTO, p) {}
  SQFunctionProto* Proto() const { return _funcproto(_function); }
  SQClosure* Clone();
  void Traverse(const SQVisitor& v) override;
  void Clear() override;
};

struct SQNativeClosure : public SQCollectable {
  SQFUNCTION _function;
  std::vector<SQObjectPtr> _outervalues;
  std::vector<SQInteger> _typecheck;
  SQInteger _nparamscheck = 0;
  SQObjectPtr _name;
  SQObjectPtr _env;
  SQNativeClosure(SQSharedState* ss, SQFUNCTION f) : SQCollectable(ss), _function(f) {}
  SQNativeClosure* Clone();
  void Traverse(const SQVisitor& v) override;
  void Clear() override;
};

struct SQClassMember {
  SQObjectPtr val;
  SQObjectPtr attrs;
};

#define MEMBER_TYPE_FIELD 0x01
#define MEMBER_TYPE_METHOD 0x02
#define _member_idx(o) (_integer(o) >> 2)
#define _isfield(o) (_integer(o) & MEMBER_TYPE_FIELD)

struct SQClass : public SQCollectable {
  SQTable* _members;  // owned: name -> encoded index
  SQClass* _base = nullptr;  // owned
  std::vector<SQClassMember> _defaultvalues;
  std::vector<SQClassMember> _methods;
  SQObjectPtr _attributes;
  SQUserPointer _typetag = nullptr;
  SQRELEASEHOOK _hook = nullptr;
  SQInteger _udsize = 0;
  bool _locked = false;
  SQClass(SQSharedState* ss, SQClass* base);
  ~SQClass() override;
  bool NewSlot(const SQObject& key, const SQObject& val, bool bstatic);
  bool Get(const SQObject& key, SQObjectPtr& val);
  bool GetRawMember(const SQObject& key, SQObjectPtr& val) { return Get(key, val); }
  bool SetAttributes(const SQObject& key, const SQObject& val);
  bool GetAttributes(const SQObject& key, SQObjectPtr& out);
  SQInstance* CreateInstance();
  // Finds the member named by a function's literal: its encoded index goes to 'member'. The
  // function remembers the answer for the next lookup from the same class.
  SQ_HOT_INLINE bool MemberK(SQFunctionProto* p, SQInteger lit, SQInteger& member) {
    if (!p->_membercache.empty() && p->_membercache[lit].serial == _serial) {
      member = p->_membercache[lit].member;
      return true;
    }
    return CacheMember(p, lit, member);
  }
  bool CacheMember(SQFunctionProto* p, SQInteger lit, SQInteger& member);
  void Traverse(const SQVisitor& v) override;
  void Clear() override;
};

struct SQInstance : public SQDelegable {
  SQClass* _class;  // owned
  std::vector<SQObjectPtr> _values;
  SQUserPointer _userpointer = nullptr;
  SQRELEASEHOOK _hook = nullptr;
  SQInteger _memsize = 0;
  std::vector<unsigned char> _udmem;
  SQInstance(SQSharedState* ss, SQClass* c);
  ~SQInstance() override;
  bool Get(const SQObject& key, SQObjectPtr& val);
  bool Set(const SQObject& key, const SQObject& val);
  bool InstanceOf(SQClass* c) const;
  SQInstance* Clone();
  void Traverse(const SQVisitor& v) override;
  void Clear() override;
};

enum SQGeneratorState { eRunning, eSuspended, eDead };

struct SQGenerator : public SQCollectable {
  SQObjectPtr _closureobj;
  std::vector<SQObjectPtr> _stack;
  std::vector<SQObjectPtr> _vargs;
  struct Trap {
    SQInteger stackbase_rel;
    int32_t target;
    SQInteger catchreg;
  };
  std::vector<Trap> _traps;
  SQInteger _ip = 0;
  SQGeneratorState _state = eSuspended;
  SQGenerator(SQSharedState* ss, SQClosure* c) : SQCollectable(ss), _closureobj(OT_CLOSURE, c) {}
  void Traverse(const SQVisitor& v) override;
  void Clear() override;
};

// Memory for the large arrays of the tables and the string set. From 16 KiB on a block is mapped
// by itself and kept by SQLargeBlocks; smaller ones come from the C library.
void* sq_alloclarge(size_t bytes);
void sq_freelarge(void* p, size_t bytes);

// Large blocks taken from and given back to the system, a few of the freed ones kept for the next
// block of the same size: faulting a large array's pages in again costs more than anything else
// a table does, so a table that grows again (a script run once more, a second large table after
// the first) takes its arrays back as they were. A new block that would lift the kept and the
// used blocks together above the most that was in use at once gives back kept blocks, those
// smaller than itself first: a growing table, which makes the peak, leaves no smaller arrays kept
// beside its largest, so the kept blocks never add to the most memory a script takes. Blocks
// below 1 MiB do not count: one of each size is kept, up to 1.5 MiB of them, the ones kept
// longest given back first, for the small arrays a table passes through as it grows.
class SQLargeBlocks {
 public:
  using MapFunction = void* (*)(size_t bytes);
  using UnmapFunction = void (*)(void* p, size_t bytes);
  SQLargeBlocks(MapFunction map, UnmapFunction unmap) : _map(map), _unmap(unmap) {}
  SQLargeBlocks(const SQLargeBlocks&) = delete;
  SQLargeBlocks& operator=(const SQLargeBlocks&) = delete;
  ~SQLargeBlocks();
  void* Alloc(size_t bytes);
  void Free(void* p, size_t bytes);
  size_t KeptBytes();

 private:
  static constexpr size_t kKept = 16;
  static constexpr size_t kCountedBytes = size_t(1) << 20;
  static constexpr size_t kSmallKeptBytes = kCountedBytes + kCountedBytes / 2;
  static bool Counted(size_t bytes) { return bytes >= kCountedBytes; }
  struct Block {
    void* p = nullptr;
    size_t bytes = 0;
    uint64_t age = 0;  // when it was kept
  };
  static bool BetterVictim(const Block& a, const Block& b, size_t bytes);
  MapFunction _map;
  UnmapFunction _unmap;
  std::mutex _mutex;
  Block _kept[kKept];
  size_t _keptbytes = 0;   // of the counted blocks kept
  size_t _smallbytes = 0;  // of the uncounted blocks kept
  uint64_t _clock = 0;
  size_t _live = 0;  // bytes of the blocks in use
  size_t _peak = 0;  // the most bytes ever in use at once
};

template <class T>
struct SQLargeAllocator {
  using value_type = T;
  SQLargeAllocator() = default;
  template <class U>
  SQLargeAllocator(const SQLargeAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(sq_alloclarge(n * sizeof(T))); }
  void deallocate(T* p, size_t n) { sq_freelarge(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const SQLargeAllocator<U>&) const { return true; }
};

struct SQStringTable;

// A run of string blocks of one size, with its head in front. A slab is aligned to its own size,
// so a block finds its slab from its address alone.
struct SQStringSlab {
  SQStringTable* owner = nullptr;  // null once the pool gave its slabs up
  SQStringSlab* prev = nullptr;    // every slab of the pool
  SQStringSlab* next = nullptr;
  SQStringSlab* roomprev = nullptr;  // the slabs of its size with a block to give
  SQStringSlab* roomnext = nullptr;
  struct FreeBlock {
    FreeBlock* next;
  };
  FreeBlock* freed = nullptr;
  char* top = nullptr;  // the part never handed out, up to end
  char* end = nullptr;
  size_t live = 0;
  size_t cls = 0;
  bool hasroom = false;  // linked among the slabs with room
};

// Memory for the strings of one state. A string's block comes from a slab that the pool owns and
// that holds blocks of one size only (sizes in whole grains); a slab hands out its freed blocks
// first, then its untouched rest in address order, so strings made one after another lie side by
// side, as they did when they were made. A slab whose blocks are all free again becomes a spare,
// unless it is the only one of its size with room, and the next new slab of any size is made from
// a spare: a script that drops a table of names and builds as many again neither hands its slabs
// back nor faults their pages in anew, and the spares never outnumber the slabs the state once
// used. A string thus costs no allocator header and no call into the C library of its own, and
// every slab goes back when the state closes. Blocks above the largest size come
// from the C library, behind a head that names the owner. The size of a block tells which of the
// two it is, so a string needs no field that says where its block lies.
class SQStringPool {
 public:
  static constexpr size_t kLargestPooled = 256;
  explicit SQStringPool(SQStringTable* owner) : _owner(owner) {}
  SQStringPool(const SQStringPool&) = delete;
  SQStringPool& operator=(const SQStringPool&) = delete;
  ~SQStringPool();
  // a block of `bytes`; inline, since every new string takes one and the call cost a third of it
  SQ_HOT_INLINE void* Alloc(size_t bytes) {
    if (!Pooled(bytes)) return new (::operator new(sizeof(LargeHead) + bytes)) LargeHead{_owner} + 1;
    const size_t cls = SizeClass(bytes);
    const size_t size = cls * kGrain;
    SQStringSlab* s = _room[cls] ? _room[cls] : NewSlab(cls);
    void* p;
    if (s->freed) {
      p = s->freed;
      s->freed = s->freed->next;
    } else {
      p = s->top;
      s->top += size;
    }
    ++s->live;
    if (!s->freed && (size_t)(s->end - s->top) < size) UnlinkRoom(s);
    return p;
  }
  // gives back block p of `bytes`
  void Free(void* p, size_t bytes);
  // the string set whose pool made block p of `bytes`; null once the pool gave the block up
  static SQStringTable* OwnerOf(void* p, size_t bytes) {
    return Pooled(bytes) ? SlabOf(p)->owner : LargeHeadOf(p)->owner;
  }
  // Gives up the slabs without freeing them: strings still held when their state closes (a
  // reference kept past the close) stay readable, and their owner reads null from then on.
  void Abandon();
  // the same for a block still held, for a large one, which no slab holds
  static void AbandonBlock(void* p, size_t bytes) {
    if (!Pooled(bytes)) LargeHeadOf(p)->owner = nullptr;
  }
  // Frees the block of a string that outlived its pool: only a block the C library made by
  // itself is freed, the others lie in the abandoned slabs.
  static void FreeAbandoned(void* p, size_t bytes) {
    if (!Pooled(bytes)) ::operator delete(LargeHeadOf(p));
  }

 private:
  static constexpr size_t kGrain = 8;  // the alignment a string needs
  static constexpr size_t kSlabBytes = size_t(64) << 10;
  static constexpr size_t kClasses = kLargestPooled / kGrain + 1;
  // the head of a large block
  struct LargeHead {
    SQStringTable* owner;
  };
  static_assert(sizeof(LargeHead) % kGrain == 0);
  static bool Pooled(size_t bytes) { return bytes <= kLargestPooled; }
  static LargeHead* LargeHeadOf(void* p) { return static_cast<LargeHead*>(p) - 1; }
  static SQStringSlab* SlabOf(void* p) {
    return reinterpret_cast<SQStringSlab*>(reinterpret_cast<uintptr_t>(p) & ~(uintptr_t)(kSlabBytes - 1));
  }
  static size_t SizeClass(size_t bytes) { return (bytes + kGrain - 1) / kGrain; }
  static void* MapSlab();
  SQStringSlab* NewSlab(size_t cls);
  void Unlink(SQStringSlab* s);
  void FreeSlab(SQStringSlab* s);
  void FreeSpares();
  void LinkRoom(SQStringSlab* s);
  void UnlinkRoom(SQStringSlab* s);
  SQStringSlab* _slabs = nullptr;
  SQStringSlab* _room[kClasses] = {};
  SQStringSlab* _spares = nullptr;  // emptied slabs, linked through `next`, for the next of any size
  SQStringTable* _owner;
};

// Strings are interned: equal byte strings share one object, so keys compare by pointer. The set
// is an array of buckets, each a chain of strings linked through the strings themselves, indexed
// by the key hash that tables use. Names made in a sequence (k1, k2, ...) thus land in
// neighbouring buckets, as they land in neighbouring nodes of a table, and a script that walks
// such names touches memory in order. The array holds at most half a string per bucket on
// average, so a lookup rarely compares a string other than its own. The set makes its strings in
// its pool and takes them back there.
struct SQStringTable {
  std::vector<SQString*, SQLargeAllocator<SQString*>> _buckets;
  SQInteger _count = 0;
  SQStringPool _pool{this};
  SQStringTable() : _buckets(256, nullptr) {}
  SQStringTable(const SQStringTable&) = delete;
  SQStringTable& operator=(const SQStringTable&) = delete;
  // strings this long and longer hash a sample of their characters
  static constexpr SQInteger kEveryCharHashed = 64;
  SQString* Add(const char* s, SQInteger len);
  // The string of a's characters followed by b's, for a total under kEveryCharHashed: a name
  // joined from two strings is looked up without its text being put together first.
  SQString* AddJoined(const char* a, SQInteger alen, const char* b, SQInteger blen);
  // the most characters an integer's text takes ("-2147483648")
  static constexpr SQInteger kNumberChars = 11;
  // The string of a prefix followed by an integer's text as "%d" writes it: the name a script
  // builds with `prefix + i`. The prefix is shorter than kEveryCharHashed - kNumberChars.
  SQString* AddNumbered(const SQString* prefix, SQInteger n);
  // unlinks a string whose count reached zero and frees its block
  void Release(SQString* s);
  // When the state closes with strings still held, they keep their blocks and are no longer the
  // set's: their release only frees what the C library made.
  void Detach();
  template <class F>
  void ForEach(F f) {
    for (SQString* b : _buckets)
      for (SQString* str = b; str; str = str->_next) f(str);
  }

 private:
  // the string of len characters at s, whose key hash is keyhash, found or made
  SQString* Intern(const char* s, SQInteger len, SQHash keyhash);
  // a new string's block, its characters yet to be written
  SQString* NewBlock(SQHash hash, SQInteger len);
  // files a new string, its characters written, under `bucket`
  void Link(SQString*& bucket, SQString* n);
  void Remove(SQString* s);
  void Grow();
};

struct SQSharedState {
  SQStringTable _strings;
  SQCollectable* _gcchain = nullptr;
  uint64_t _nextserial = 0;
  SQObjectPtr _registry;
  SQObjectPtr _consts;
  SQObjectPtr _table_default_delegate, _array_default_delegate, _string_default_delegate,
      _number_default_delegate, _closure_default_delegate, _generator_default_delegate,
      _thread_default_delegate, _class_default_delegate, _instance_default_delegate,
      _weakref_default_delegate;
  SQObjectPtr _constructoridx;
  SQObjectPtr _mm[20];  // metamethod names
  struct RefEntry {
    SQObjectPtr obj;
    SQUnsignedInteger count;
  };
  std::unordered_map<SQRefCounted*, RefEntry> _refs;
  SQCOMPILERERROR _compilererrorhandler = nullptr;
  SQPRINTFUNCTION _printfunc = nullptr;
  bool _debuginfo = false;
  bool _notifyallexceptions = false;
  std::vector<char> _scratchpad;
  SQObjectPtr _root_vm;
  bool _closing = false;
  char* GetScratchPad(SQInteger size) {
    if (size < 0) size = 0;
    if ((SQInteger)_scratchpad.size() < size + 1) _scratchpad.resize(size + 1 + size / 2);
    return _scratchpad.data();
  }
  SQString* NewString(const char* s, SQInteger len = -1) {
    if (len < 0) len = (SQInteger)strlen(s);
    return _strings.Add(s, len);
  }
  SQObjectPtr Str(const char* s, SQInteger len = -1) { return SQObjectPtr(OT_STRING, NewString(s, len)); }
  SQInteger CollectGarbage();
};

enum SQMetaMethod {
  MT_ADD = 0, MT_SUB, MT_MUL, MT_DIV, MT_UNM, MT_MODULO, MT_SET, MT_GET, MT_TYPEOF, MT_NEXTI,
  MT_CMP, MT_CALL, MT_CLONED, MT_NEWSLOT, MT_DELSLOT, MT_TOSTRING, MT_NEWMEMBER, MT_INHERITED,
  MT_LAST
};

