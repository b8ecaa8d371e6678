// Object model: interned strings, chained scatter tables, classes and instances, weak references,
// deferred freeing and the cycle collector.
#include "librariesandsdks/squirrel/sqobject.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

// ------------------------------------------------------------------- freeing without recursion
namespace {
thread_local bool g_draining = false;
thread_local std::vector<SQRefCounted*>* g_pending = nullptr;
}  // namespace

void sq_freeobject(SQRefCounted* o) {
  if (g_draining) {
    g_pending->push_back(o);
    return;
  }
  std::vector<SQRefCounted*> pending;
  g_pending = &pending;
  g_draining = true;
  delete o;
  while (!pending.empty()) {
    SQRefCounted* p = pending.back();
    pending.pop_back();
    delete p;
  }
  g_draining = false;
  g_pending = nullptr;
}

const char* sq_typename(SQObjectType t) {
  switch (_RAW_TYPE(t)) {
    case _RT_NULL: return "null";
    case _RT_INTEGER: return "integer";
    case _RT_FLOAT: return "float";
    case _RT_BOOL: return "bool";
    case _RT_STRING: return "string";
    case _RT_TABLE: return "table";
    case _RT_ARRAY: return "array";
    case _RT_USERDATA: return "userdata";
    case _RT_CLOSURE: return "function";
    case _RT_NATIVECLOSURE: return "function";
    case _RT_GENERATOR: return "generator";
    case _RT_USERPOINTER: return "userpointer";
    case _RT_THREAD: return "thread";
    case _RT_FUNCPROTO: return "function";
    case _RT_CLASS: return "class";
    case _RT_INSTANCE: return "instance";
    case _RT_WEAKREF: return "weakref";
  }
  return "unknown";
}

// ------------------------------------------------------------------- ref counted / weak refs
SQRefCounted::~SQRefCounted() {
  if (_weakref) {
    _weakref->_obj._type = OT_NULL;
    _weakref->_obj._unVal.pRefCounted = nullptr;
  }
}

SQWeakRef* SQRefCounted::GetWeakRef(SQObjectType type) {
  if (!_weakref) {
    _weakref = new SQWeakRef();
    _weakref->_obj._type = type;
    _weakref->_obj._unVal.pRefCounted = this;
  }
  return _weakref;
}

SQWeakRef::~SQWeakRef() {
  if (ISREFCOUNTED(_obj._type) && _obj._unVal.pRefCounted) _obj._unVal.pRefCounted->_weakref = nullptr;
}

// ------------------------------------------------------------------- strings
// The hash tables key on: the length, then one character per step, each sign-extended as a
// signed char. From 64 bytes on the step grows, so only the first 21 to 32 characters count.
static SQ_HOT_INLINE SQHash HashStep(SQHash h, char c) { return h ^ ((h << 5) + (h >> 2) + (unsigned short)(signed char)c); }

// Hashes the characters of s onto h one step each, two per turn of the loop.
static SQ_HOT_INLINE SQHash HashChars(SQHash h, const char* s, SQInteger len) {
  SQInteger i = 0;
  for (; i + 2 <= len; i += 2) h = HashStep(HashStep(h, s[i]), s[i + 1]);
  if (i < len) h = HashStep(h, s[i]);
  return h;
}

static SQ_HOT_INLINE SQHash HashString(const char* s, SQInteger len) {
  // one step per character: the common case, kept free of the sampling arithmetic
  if (len < SQStringTable::kEveryCharHashed) return HashChars((SQHash)len, s, len);
  SQHash h = (SQHash)len;
  const SQInteger step = (len >> 5) | 1;
  for (SQInteger l = len; l >= step; l -= step) h = HashStep(h, *s++);
  return h;
}

// Where the string set files a string: its key hash, which covers every character of a string
// shorter than 64 bytes. A longer string's key hash leaves most of it out, so long strings with a
// common start (messages, paths) would share one chain; a sample spread over all of it is mixed
// in for them.
static SQHash BucketHash(const char* s, SQInteger len, SQHash h) {
  if (len < SQStringTable::kEveryCharHashed) return h;
  uint32_t x = h;
  const SQInteger step = len / 32;
  for (SQInteger i = len - 1; i >= 0; i -= step) x = (x ^ (unsigned char)s[i]) * 16777619u;
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  return x;
}

SQ_HOT_INLINE SQString* SQStringTable::Intern(const char* s, SQInteger len, SQHash keyhash) {
  SQString*& bucket = _buckets[BucketHash(s, len, keyhash) & (_buckets.size() - 1)];
  for (SQString* str = bucket; str; str = str->_next) {
    if (str->_hash == keyhash && str->_len == len && memcmp(str->_val, s, len) == 0) return str;
  }
  SQString* n = NewBlock(keyhash, len);
  if (len) memcpy(n->_val, s, len);
  Link(bucket, n);
  return n;
}

SQString* SQStringTable::Add(const char* s, SQInteger len) {
  // hashed in place: every new or looked-up name passes here, and the call would cost a fifth
  // of the hash of a short one
  return Intern(s, len, HashString(s, len));
}

// An integer's text as "%d" writes it, put just before `end`; returns where it starts. At most
// 11 characters. Two digits per step, from a table of the hundred pairs.
static SQ_HOT_INLINE char* IntegerText(SQInteger v, char* end) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  uint32_t u = v < 0 ? 0u - (uint32_t)v : (uint32_t)v;
  char* p = end;
  while (u >= 100) {
    const uint32_t pair = u % 100;
    u /= 100;
    p -= 2;
    memcpy(p, kPairs + 2 * pair, 2);
  }
  if (u >= 10) {
    p -= 2;
    memcpy(p, kPairs + 2 * u, 2);
  } else {
    *--p = (char)('0' + u);
  }
  if (v < 0) *--p = '-';
  return p;
}

// The name is put together on the stack: the number's text is written where it ends up, and the
// prefix is copied in front of it as it is hashed (a short prefix costs less so than through a
// call of the C library's copy); the whole is then looked up as one.
SQString* SQStringTable::AddNumbered(const SQString* prefix, SQInteger n) {
  char text[kEveryCharHashed];
  char* const end = text + sizeof text;
  char* const num = IntegerText(n, end);
  char* const s = num - prefix->_len;
  const SQInteger len = (SQInteger)(end - s);
  SQHash h = (SQHash)len;
  for (SQInteger i = 0; i < prefix->_len; ++i) {
    s[i] = prefix->_val[i];
    h = HashStep(h, s[i]);
  }
  return Intern(s, len, HashChars(h, num, (SQInteger)(end - num)));
}

SQString* SQStringTable::AddJoined(const char* a, SQInteger alen, const char* b, SQInteger blen) {
  const SQInteger len = alen + blen;
  // under kEveryCharHashed characters the hash takes every character in order and files the
  // string under its key hash, so the two pieces hash one after the other
  const SQHash keyhash = HashChars(HashChars((SQHash)len, a, alen), b, blen);
  SQString*& bucket = _buckets[keyhash & (_buckets.size() - 1)];
  for (SQString* str = bucket; str; str = str->_next) {
    if (str->_hash == keyhash && str->_len == len && memcmp(str->_val, a, alen) == 0 &&
        memcmp(str->_val + alen, b, blen) == 0)
      return str;
  }
  SQString* n = NewBlock(keyhash, len);
  memcpy(n->_val, a, alen);
  memcpy(n->_val + alen, b, blen);
  Link(bucket, n);
  return n;
}

SQ_HOT_INLINE SQString* SQStringTable::NewBlock(SQHash hash, SQInteger len) {
  SQString* n = new (_pool.Alloc(SQString::BlockBytes(len))) SQString();
  n->_len = len;
  n->_hash = hash;
  n->_val[len] = 0;
  return n;
}

SQ_HOT_INLINE void SQStringTable::Link(SQString*& bucket, SQString* n) {
  n->_next = bucket;
  bucket = n;
  if (++_count * 2 > (SQInteger)_buckets.size()) Grow();
}

void SQStringTable::Grow() {
  std::vector<SQString*, SQLargeAllocator<SQString*>> old(_buckets.size() * 2, nullptr);
  old.swap(_buckets);
  const size_t mask = _buckets.size() - 1;
  // the strings lie elsewhere in memory: each chain's first string is asked for a few buckets
  // before it is moved
  constexpr size_t kLookahead = 8;
  for (size_t i = 0; i < old.size(); ++i) {
    if (i + kLookahead < old.size() && old[i + kLookahead]) __builtin_prefetch(&old[i + kLookahead]->_hash);
    SQString* str = old[i];
    while (str) {
      SQString* next = str->_next;
      SQString*& bucket = _buckets[BucketHash(str->_val, str->_len, str->_hash) & mask];
      str->_next = bucket;
      bucket = str;
      str = next;
    }
  }
}

SQ_HOT_INLINE void SQStringTable::Remove(SQString* s) {
  SQString** link = &_buckets[BucketHash(s->_val, s->_len, s->_hash) & (_buckets.size() - 1)];
  while (*link != s) {
    if (!*link) return;
    link = &(*link)->_next;
  }
  *link = s->_next;
  --_count;
}

void SQStringTable::Release(SQString* s) {
  Remove(s);
  const size_t bytes = SQString::BlockBytes(s->_len);
  s->~SQString();
  _pool.Free(s, bytes);
}

void SQStringTable::Detach() {
  if (_count == 0) return;
  ForEach([](SQString* s) { SQStringPool::AbandonBlock(s, SQString::BlockBytes(s->_len)); });
  _pool.Abandon();
}

void SQString::operator delete(SQString* s, std::destroying_delete_t) {
  const size_t bytes = BlockBytes(s->_len);
  if (SQStringTable* owner = SQStringPool::OwnerOf(s, bytes)) {
    owner->Release(s);
    return;
  }
  s->~SQString();
  SQStringPool::FreeAbandoned(s, bytes);
}

// ------------------------------------------------------------------- string pool
SQStringPool::~SQStringPool() {
  while (_slabs) FreeSlab(_slabs);
  FreeSpares();
}

void SQStringPool::Abandon() {
  for (SQStringSlab* s = _slabs; s; s = s->next) s->owner = nullptr;
  _slabs = nullptr;
  for (SQStringSlab*& room : _room) room = nullptr;
  FreeSpares();
}

// A slab is mapped by itself, aligned to its size: a mapping twice as long holds it, and what lies
// outside it goes back. (An aligned block from the C library left pieces of its heap around every
// slab that other objects then took and kept in memory.)
void* SQStringPool::MapSlab() {
  char* raw = static_cast<char*>(mmap(nullptr, 2 * kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  if (raw == MAP_FAILED) throw std::bad_alloc();
  char* p = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(raw) + kSlabBytes - 1) & ~(uintptr_t)(kSlabBytes - 1));
  if (p > raw) munmap(raw, p - raw);
  if (p + kSlabBytes < raw + 2 * kSlabBytes) munmap(p + kSlabBytes, raw + 2 * kSlabBytes - (p + kSlabBytes));
  return p;
}

void SQStringPool::FreeSpares() {
  while (_spares) {
    SQStringSlab* s = _spares;
    _spares = s->next;
    s->~SQStringSlab();
    munmap(s, kSlabBytes);
  }
}

void SQStringPool::Free(void* p, size_t bytes) {
  if (!Pooled(bytes)) return ::operator delete(LargeHeadOf(p));
  SQStringSlab* s = SlabOf(p);
  s->freed = new (p) SQStringSlab::FreeBlock{s->freed};
  --s->live;
  if (!s->hasroom) LinkRoom(s);
  // an empty slab stays while it is the only one of its size with room, so a string made and
  // dropped over and over does not take and return a slab each time; any other becomes a spare
  if (s->live == 0 && (s->roomprev || s->roomnext)) {
    UnlinkRoom(s);
    Unlink(s);
    s->next = _spares;
    _spares = s;
  }
}

SQStringSlab* SQStringPool::NewSlab(size_t cls) {
  char* mem;
  if (_spares) {
    mem = reinterpret_cast<char*>(_spares);
    _spares = _spares->next;
  } else {
    mem = static_cast<char*>(MapSlab());
  }
  SQStringSlab* s = new (mem) SQStringSlab();
  s->owner = _owner;
  s->cls = cls;
  s->top = mem + (sizeof(SQStringSlab) + kGrain - 1) / kGrain * kGrain;
  s->end = mem + kSlabBytes;
  s->next = _slabs;
  if (_slabs) _slabs->prev = s;
  _slabs = s;
  LinkRoom(s);
  return s;
}

void SQStringPool::Unlink(SQStringSlab* s) {
  if (s->prev) s->prev->next = s->next;
  else _slabs = s->next;
  if (s->next) s->next->prev = s->prev;
}

void SQStringPool::FreeSlab(SQStringSlab* s) {
  Unlink(s);
  s->~SQStringSlab();
  munmap(s, kSlabBytes);
}

void SQStringPool::LinkRoom(SQStringSlab* s) {
  SQStringSlab*& head = _room[s->cls];
  s->roomprev = nullptr;
  s->roomnext = head;
  if (head) head->roomprev = s;
  head = s;
  s->hasroom = true;
}

void SQStringPool::UnlinkRoom(SQStringSlab* s) {
  if (s->roomprev) s->roomprev->roomnext = s->roomnext;
  else _room[s->cls] = s->roomnext;
  if (s->roomnext) s->roomnext->roomprev = s->roomprev;
  s->roomprev = s->roomnext = nullptr;
  s->hasroom = false;
}

// ------------------------------------------------------------------- collectable
SQCollectable::SQCollectable(SQSharedState* ss) : _ss(ss) {
  if (ss) {
    _serial = ++ss->_nextserial;
    _gcnext = ss->_gcchain;
    if (_gcnext) _gcnext->_gcprev = this;
    ss->_gcchain = this;
  }
}

SQCollectable::~SQCollectable() {
  if (_ss) {
    if (_gcprev) _gcprev->_gcnext = _gcnext;
    else _ss->_gcchain = _gcnext;
    if (_gcnext) _gcnext->_gcprev = _gcprev;
  }
}

static void visit_collectable(const SQObject& o, const std::function<void(SQCollectable*)>& f) {
  switch (o._type) {
    case OT_TABLE: case OT_ARRAY: case OT_USERDATA: case OT_CLOSURE: case OT_NATIVECLOSURE:
    case OT_GENERATOR: case OT_THREAD: case OT_FUNCPROTO: case OT_CLASS: case OT_INSTANCE:
      if (o._unVal.pRefCounted) f(static_cast<SQCollectable*>(o._unVal.pRefCounted));
      break;
    default: break;
  }
}

// Trial deletion: an object whose count is not explained by references from other collectable
// objects is held from outside (host, stack, shared state); everything not reachable from such
// objects is garbage.
SQInteger SQSharedState::CollectGarbage() {
  std::vector<SQCollectable*> all;
  for (SQCollectable* c = _gcchain; c; c = c->_gcnext) {
    c->_gcrefs = c->_uiRef;
    c->_gcmark = false;
    all.push_back(c);
  }
  auto dec = [](SQCollectable* c) { --c->_gcrefs; };
  SQVisitor decv = [&](const SQObject& o) { visit_collectable(o, dec); };
  for (SQCollectable* c : all) c->Traverse(decv);
  std::vector<SQCollectable*> stack;
  for (SQCollectable* c : all)
    if (c->_gcrefs > 0 && !c->_gcmark) {
      c->_gcmark = true;
      stack.push_back(c);
    }
  auto push = [&](SQCollectable* c) {
    if (!c->_gcmark) {
      c->_gcmark = true;
      stack.push_back(c);
    }
  };
  SQVisitor markv = [&](const SQObject& o) { visit_collectable(o, push); };
  while (!stack.empty()) {
    SQCollectable* c = stack.back();
    stack.pop_back();
    c->Traverse(markv);
  }
  std::vector<SQCollectable*> garbage;
  for (SQCollectable* c : all)
    if (!c->_gcmark) garbage.push_back(c);
  for (SQCollectable* c : garbage) sq_addref_raw(c);
  for (SQCollectable* c : garbage) c->Clear();
  SQInteger n = (SQInteger)garbage.size();
  for (SQCollectable* c : garbage) sq_release_raw(c);
  return n;
}

// ------------------------------------------------------------------- delegable
bool SQDelegable::SetDelegate(SQTable* t) {
  for (SQTable* p = t; p; p = p->_delegate)
    if (p == static_cast<SQCollectable*>(this)) return false;
  if (t) sq_addref_raw(t);
  SQTable* old = _delegate;
  _delegate = t;
  if (old) sq_release_raw(old);
  return true;
}

SQDelegable::~SQDelegable() {
  if (_delegate) sq_release_raw(_delegate);
}

// ------------------------------------------------------------------- table
SQTable::SQTable(SQSharedState* ss, SQInteger hint) : SQDelegable(ss) {
  // the hint may come from loaded bytecode: past 2^20 keys the table grows as it fills
  SQInteger n = kMinNodes;
  while (n < hint && n < (SQInteger(1) << 20)) n <<= 1;
  AllocNodes(n);
}

// Large blocks (node arrays, the string set's buckets) from 16 KiB on are mapped by themselves
// and kept by the blocks' keeper. Left with the C library, which after the first such free served
// them from its heap and kept them there, a script's later tables added to the memory its earlier
// ones had held; and the C library gives the top of its heap back whenever the arrays a growing
// table passed through lie free there (past 128 KiB), to fault it in anew for the next one. No
// huge pages: aligning a block to one takes two more calls to give back the ends, and giving a
// touched block back costs far more than faulting it.
namespace {
constexpr size_t kPageBytes = 4096;
constexpr size_t kLargeBytes = size_t(16) << 10;

size_t MappedBytes(size_t bytes) { return (bytes + kPageBytes - 1) & ~(kPageBytes - 1); }

void* MapLarge(size_t bytes) {
  void* p = mmap(nullptr, MappedBytes(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
}

void UnmapLarge(void* p, size_t bytes) { munmap(p, MappedBytes(bytes)); }

// The keeper lives as long as the process: a state that outlives static destruction (one held
// by another static object) still gives its arrays back through it.
SQLargeBlocks& LargeBlocks() {
  static SQLargeBlocks* blocks = new SQLargeBlocks(MapLarge, UnmapLarge);
  return *blocks;
}
}  // namespace

SQLargeBlocks::~SQLargeBlocks() {
  for (Block& b : _kept)
    if (b.p) _unmap(b.p, b.bytes);
}

// Whether kept block a should go before kept block b to make room for a new block of `bytes`.
bool SQLargeBlocks::BetterVictim(const Block& a, const Block& b, size_t bytes) {
  const bool asmaller = a.bytes < bytes, bsmaller = b.bytes < bytes;
  if (asmaller != bsmaller) return asmaller;
  return asmaller ? a.bytes > b.bytes : a.bytes < b.bytes;
}

void* SQLargeBlocks::Alloc(size_t bytes) {
  Block out[kKept];
  size_t nout = 0;
  void* p = nullptr;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    for (Block& b : _kept)
      if (b.p && b.bytes == bytes) {
        (Counted(bytes) ? _keptbytes : _smallbytes) -= bytes;
        p = std::exchange(b.p, nullptr);
        break;
      }
    if (!Counted(bytes)) {
      if (p) return p;
      return _map(bytes);
    }
    _live += bytes;
    // A new block may not lift the kept and the used blocks together above the peak: it makes
    // room by giving back kept blocks, those smaller than itself first, the largest of them
    // first. A table that grows has left those behind; a larger one goes only when the smaller
    // ones do not make room.
    while (!p && _live + _keptbytes > _peak) {
      Block* victim = nullptr;
      for (Block& b : _kept)
        if (b.p && Counted(b.bytes) && (!victim || BetterVictim(b, *victim, bytes))) victim = &b;
      if (!victim) break;
      out[nout++] = *victim;
      _keptbytes -= victim->bytes;
      victim->p = nullptr;
    }
    _peak = std::max(_peak, _live);
  }
  for (size_t i = 0; i < nout; ++i) _unmap(out[i].p, out[i].bytes);
  if (p) return p;
  try {
    return _map(bytes);
  } catch (...) {
    std::lock_guard<std::mutex> lock(_mutex);
    _live -= bytes;
    throw;
  }
}

void SQLargeBlocks::Free(void* p, size_t bytes) {
  Block out[kKept];
  size_t nout = 0;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    if (Counted(bytes)) _live -= bytes;
    bool keep = true;
    if (!Counted(bytes)) {
      // one block of each uncounted size is kept, and the ones kept longest go first to make
      // room: arrays a script no longer makes (a string set's outgrown buckets) give way to the
      // ones a table passes through every time it grows
      for (Block& b : _kept)
        if (b.p && b.bytes == bytes) keep = false;
      while (keep && _smallbytes + bytes > kSmallKeptBytes) {
        Block* oldest = nullptr;
        for (Block& b : _kept)
          if (b.p && !Counted(b.bytes) && (!oldest || b.age < oldest->age)) oldest = &b;
        if (!oldest) {
          keep = false;
          break;
        }
        out[nout++] = *oldest;
        _smallbytes -= oldest->bytes;
        oldest->p = nullptr;
      }
    }
    Block* slot = nullptr;
    for (Block& b : _kept)
      if (!b.p) {
        slot = &b;
        break;
      }
    if (keep && slot) {
      *slot = {p, bytes, ++_clock};
      (Counted(bytes) ? _keptbytes : _smallbytes) += bytes;
      p = nullptr;
    }
  }
  for (size_t i = 0; i < nout; ++i) _unmap(out[i].p, out[i].bytes);
  if (p) _unmap(p, bytes);
}

size_t SQLargeBlocks::KeptBytes() {
  std::lock_guard<std::mutex> lock(_mutex);
  return _keptbytes;
}

void* sq_alloclarge(size_t bytes) {
  if (bytes < kLargeBytes) return ::operator new(bytes);
  return LargeBlocks().Alloc(bytes);
}

void sq_freelarge(void* p, size_t bytes) {
  if (bytes < kLargeBytes) ::operator delete(p);
  else LargeBlocks().Free(p, bytes);
}

void SQTable::NodeFree::operator()(Node* nodes) const {
  if (refs) {
    for (SQInteger i = 0; i < count; ++i) {
      if (i + kKeyLookahead < count) PrefetchKey(nodes[i + kKeyLookahead]);
      nodes[i].~Node();
    }
  }
  sq_freelarge(nodes, sizeof(Node) * (size_t)count);
}

void SQTable::AllocNodes(SQInteger n) {
  Node* nodes = static_cast<Node*>(sq_alloclarge(sizeof(Node) * (size_t)n));
  for (SQInteger i = 0; i < n; ++i) new (&nodes[i]) Node();
  _nodes = NodeArray(nodes, NodeFree{n, false});
  _numnodes = n;
  _firstfree = n - 1;
}

bool SQTable::Get(const SQObject& key, SQObjectPtr& val) const {
  SQInteger i = FindNode(key);
  if (i < 0) return false;
  val = _nodes[i].Value();
  return true;
}

bool SQTable::Set(const SQObject& key, const SQObject& val) {
  SQInteger i = FindNode(key);
  if (i < 0) return false;
  NoteType(val._type);
  _nodes[i].SetValue(val);
  return true;
}

// Makes room for a key that is not in the table and whose main position is mp; returns the node
// it goes to. When mp is taken, the new key goes to the free node at `firstfree`, linked after mp,
// unless the occupant of mp is a guest from another chain and mp lies above that free node: then
// the guest moves to the free node and the new key takes mp. The array and the free index come
// from the caller, which keeps them in locals: the type bytes written here could alias any
// member, which the compiler would otherwise read again after each.
SQ_HOT_INLINE SQInteger SQTable::Vacate(Node* nodes, SQHash mask, SQInteger firstfree, SQInteger mp) {
  if (!nodes[mp].Used()) return mp;
  const SQInteger f = firstfree;
  // the occupant's main position matters only when mp lies above the free node; it is not read
  // otherwise, since for a string key it lies in the string, elsewhere in memory
  SQInteger other = mp > f ? (SQInteger)(nodes[mp].KeyHash() & mask) : mp;
  if (other == mp) {
    nodes[f].next = nodes[mp].next;
    nodes[mp].next = (int32_t)f;
    return f;
  }
  while (nodes[other].next != mp) other = nodes[other].next;
  nodes[other].next = (int32_t)f;
  Node& dst = nodes[f];
  Node& src = nodes[mp];
  dst.vval = src.vval;
  dst.vtype = src.vtype;
  dst.kval = src.kval;
  dst.ktype = src.ktype;
  dst.next = src.next;
  src.vtype = kNullIndex;
  src.vval.pRefCounted = nullptr;
  src.ktype = kNullIndex;
  src.kval.pRefCounted = nullptr;
  src.next = -1;
  return mp;
}

// Moves the free index down to the next free node, free nodes being taken from the top down;
// false when none is left.
SQ_HOT_INLINE bool SQTable::NextFree(const Node* nodes, SQInteger& firstfree) {
  for (;;) {
    if (nodes[firstfree].Free()) return true;
    if (firstfree == 0) return false;
    --firstfree;
  }
}

// Puts a key that is not in the table into the node array; the key's and the value's references
// move in. Returns false when no free node is left afterwards; the key is in place, but not yet
// counted. Inline: it is the whole of an insert.
SQ_HOT_INLINE bool SQTable::InsertNew(SQInteger mp, SQObjectValue kval, uint8_t ktype, SQObjectValue vval, uint8_t vtype) {
  Node* nodes = _nodes.get();
  SQInteger firstfree = _firstfree;
  // a node whose key was removed keeps its link: it may still be part of another chain. Its
  // value is null (a removed or moved value leaves null behind), so the new one moves in as is.
  Node& nd = nodes[Vacate(nodes, (SQHash)Mask(), firstfree, mp)];
  nd.kval = kval;
  nd.ktype = ktype;
  nd.vval = vval;
  nd.vtype = vtype;
  const bool room = NextFree(nodes, firstfree);
  _firstfree = firstfree;
  return room;
}

// Resizes the node array by how full it is: past three quarters it doubles, at a quarter or less
// it halves (never below the minimum), otherwise it keeps its size when forced and is left alone
// when not. The keys then go in again in the order of their old nodes.
void SQTable::Rehash(bool force) {
  const SQInteger oldsize = _numnodes;
  SQInteger newsize;
  if (_count >= oldsize - oldsize / 4) newsize = oldsize * 2;
  else if (_count <= oldsize / 4 && oldsize > kMinNodes) newsize = oldsize / 2;
  else if (force) newsize = oldsize;
  else return;
  NodeArray old = std::move(_nodes);
  AllocNodes(newsize);
  _nodes.get_deleter().refs = old.get_deleter().refs;
  Node* nodes = _nodes.get();
  const SQHash mask = (SQHash)Mask();
  SQInteger firstfree = _firstfree;
  SQInteger count = 0;
  for (SQInteger i = 0; i < oldsize; ++i) {
    if (i + kKeyLookahead < oldsize) PrefetchKey(old[i + kKeyLookahead]);
    const Node& nd = old[i];
    if (!nd.Used()) continue;
    SQInteger mp = (SQInteger)(nd.KeyHash() & mask);
    // A key whose main position is empty goes there and takes the free node only when it is
    // that node; one that collides always takes the free node. The free index moves on only
    // then: the new array holds every key with a node to spare, so it never fills up here.
    const bool takesfree = nodes[mp].Used() || mp == firstfree;
    if (nodes[mp].Used()) mp = Vacate(nodes, mask, firstfree, mp);
    Node& dst = nodes[mp];
    dst.kval = nd.kval;
    dst.ktype = nd.ktype;
    dst.vval = nd.vval;
    dst.vtype = nd.vtype;
    if (takesfree) NextFree(nodes, firstfree);
    ++count;
  }
  _firstfree = firstfree;
  _count = count;
  // every key and value moved out, so the old nodes hold no references: the array goes back
  // without a second walk over it
  sq_freelarge(old.release(), sizeof(Node) * (size_t)oldsize);
}

void SQTable::NewSlot(const SQObject& key, const SQObject& val) {
  if (key._type == OT_NULL) return;  // null is never a key (callers report the error)
  NoteType(key._type);
  NoteType(val._type);
  SQInteger mp;
  if (key._type == OT_INTEGER) {
    if (Node* nd = GetIntNode(key._unVal.nInteger)) {
      nd->SetValue(val);
      return;
    }
    mp = (SQInteger)((SQHash)key._unVal.nInteger & (SQHash)Mask());
  } else if (key._type == OT_STRING) {
    // names: an interned string is found by its pointer, as a lookup finds it
    if (const Node* nd = GetStrNode(key._unVal.pString)) {
      const_cast<Node*>(nd)->SetValue(val);
      return;
    }
    mp = (SQInteger)(key._unVal.pString->_hash & (SQHash)Mask());
  } else {
    mp = MainPosition(key);
    SQInteger i = mp;
    do {
      Node& nd = _nodes[i];
      if (nd.HasKey(key)) {
        nd.SetValue(val);
        return;
      }
      i = nd.next;
    } while (i >= 0);
  }
  // the value may live in this table's nodes, which move when it is rehashed: it is read and
  // counted before anything moves
  if (ISREFCOUNTED(key._type)) sq_addref_raw(key._unVal.pRefCounted);
  if (ISREFCOUNTED(val._type)) sq_addref_raw(val._unVal.pRefCounted);
  if (InsertNew(mp, key._unVal, TypeIndex(key._type), val._unVal, TypeIndex(val._type))) {
    ++_count;
    return;
  }
  // the last free node was taken: the array is rebuilt with the new key among the others
  Rehash(true);
}

bool SQTable::Remove(const SQObject& key, SQObjectPtr* removed) {
  SQInteger i = FindNode(key);
  if (i < 0) return false;
  // the old key and value are released once the table is consistent again, so a release hook
  // that looks at this table sees it whole
  Node& nd = _nodes[i];
  SQObjectPtr k(nd.Key()), v(nd.Value());
  if (ISREFCOUNTED(nd.KeyType())) sq_release_raw(nd.kval.pRefCounted);
  if (ISREFCOUNTED(nd.ValueType())) sq_release_raw(nd.vval.pRefCounted);
  nd.ktype = kNullIndex;
  nd.kval.pRefCounted = nullptr;
  nd.vtype = kNullIndex;
  nd.vval.pRefCounted = nullptr;
  --_count;
  Rehash(false);
  if (removed) *removed = std::move(v);
  return true;
}

SQInteger SQTable::Next(SQInteger pos, SQObjectPtr& key, SQObjectPtr& val) const {
  if (pos < 0) pos = 0;
  for (SQInteger i = pos; i < _numnodes; ++i) {
    if (_nodes[i].Used()) {
      key = _nodes[i].Key();
      val = _nodes[i].Value();
      return i;
    }
  }
  return -1;
}

// A copy is built like a new table of the same size that gets the keys in node order, so it may
// be laid out (and walked) differently from the original.
SQTable* SQTable::Clone() {
  SQTable* t = new SQTable(_ss, _numnodes);
  for (SQInteger i = 0; i < _numnodes; ++i) {
    const Node& nd = _nodes[i];
    if (!nd.Used()) continue;
    if (ISREFCOUNTED(nd.KeyType())) sq_addref_raw(nd.kval.pRefCounted);
    if (ISREFCOUNTED(nd.ValueType())) sq_addref_raw(nd.vval.pRefCounted);
    t->InsertNew(t->MainPosition(nd), nd.kval, nd.ktype, nd.vval, nd.vtype);
    ++t->_count;
  }
  t->_nodes.get_deleter().refs = _nodes.get_deleter().refs;
  t->SetDelegate(_delegate);
  return t;
}

void SQTable::Traverse(const SQVisitor& v) {
  for (SQInteger i = 0; i < _numnodes; ++i) {
    const Node& nd = _nodes[i];
    if (nd.Used()) {
      v(nd.Key());
      v(nd.Value());
    }
  }
  if (_delegate) {
    SQObject o;
    o._type = OT_TABLE;
    o._unVal.pTable = _delegate;
    v(o);
  }
}

void SQTable::ClearSlots() {
  NodeArray old = std::move(_nodes);
  AllocNodes(kMinNodes);
  _count = 0;
}

void SQTable::Clear() {
  ClearSlots();
  SetDelegate(nullptr);
}

// ------------------------------------------------------------------- user data
SQUserData::~SQUserData() {
  if (_hook) _hook(_data.data(), _size);
}
void SQUserData::Traverse(const SQVisitor& v) {
  if (_delegate) {
    SQObject o;
    o._type = OT_TABLE;
    o._unVal.pTable = _delegate;
    v(o);
  }
}
void SQUserData::Clear() { SetDelegate(nullptr); }

// ------------------------------------------------------------------- functions
void SQFunctionProto::Traverse(const SQVisitor& v) {
  for (auto& o : _literals) v(o);
  for (auto& o : _functions) v(o);
}
void SQFunctionProto::Clear() {
  std::vector<SQObjectPtr>().swap(_literals);
  std::vector<SQObjectPtr>().swap(_functions);
}

SQClosure* SQClosure::Clone() {
  SQClosure* c = new SQClosure(_ss, Proto());
  c->_outervalues = _outervalues;
  c->_defaultparams = _defaultparams;
  c->_env = _env;
  return c;
}
void SQClosure::Traverse(const SQVisitor& v) {
  v(_function);
  for (auto& o : _outervalues) v(o);
  for (auto& o : _defaultparams) v(o);
}
void SQClosure::Clear() {
  std::vector<SQObjectPtr>().swap(_outervalues);
  std::vector<SQObjectPtr>().swap(_defaultparams);
  _env.Null();
}

SQNativeClosure* SQNativeClosure::Clone() {
  SQNativeClosure* c = new SQNativeClosure(_ss, _function);
  c->_outervalues = _outervalues;
  c->_typecheck = _typecheck;
  c->_nparamscheck = _nparamscheck;
  c->_name = _name;
  c->_env = _env;
  return c;
}
void SQNativeClosure::Traverse(const SQVisitor& v) {
  for (auto& o : _outervalues) v(o);
}
void SQNativeClosure::Clear() {
  std::vector<SQObjectPtr>().swap(_outervalues);
  _env.Null();
}

void SQGenerator::Traverse(const SQVisitor& v) {
  v(_closureobj);
  for (auto& o : _stack) v(o);
  for (auto& o : _vargs) v(o);
}
void SQGenerator::Clear() {
  std::vector<SQObjectPtr>().swap(_stack);
  std::vector<SQObjectPtr>().swap(_vargs);
  _closureobj.Null();
  _state = eDead;
}

// ------------------------------------------------------------------- classes
SQClass::SQClass(SQSharedState* ss, SQClass* base) : SQCollectable(ss) {
  _base = base;
  if (base) {
    sq_addref_raw(base);
    _members = base->_members->Clone();
    _defaultvalues = base->_defaultvalues;
    _methods = base->_methods;
    _typetag = nullptr;
    _hook = base->_hook;
    _udsize = base->_udsize;
  } else {
    _members = new SQTable(ss, 0);
  }
  sq_addref_raw(_members);
}

SQClass::~SQClass() {
  if (_members) sq_release_raw(_members);
  if (_base) sq_release_raw(_base);
}

bool SQClass::NewSlot(const SQObject& key, const SQObject& val, bool bstatic) {
  SQObjectPtr idx;
  if (_members->Get(key, idx)) {
    if (_isfield(idx)) _defaultvalues[_member_idx(idx)].val = val;
    else _methods[_member_idx(idx)].val = val;
    return true;
  }
  if (_locked) return false;
  bool ismethod = bstatic || sqtype(val) == OT_CLOSURE || sqtype(val) == OT_NATIVECLOSURE;
  if (ismethod) {
    _members->NewSlot(key, SQObjectPtr((SQInteger)(((SQInteger)_methods.size() << 2) | MEMBER_TYPE_METHOD)));
    _methods.push_back({SQObjectPtr(val), SQObjectPtr()});
  } else {
    _members->NewSlot(key, SQObjectPtr((SQInteger)(((SQInteger)_defaultvalues.size() << 2) | MEMBER_TYPE_FIELD)));
    _defaultvalues.push_back({SQObjectPtr(val), SQObjectPtr()});
  }
  return true;
}

bool SQClass::CacheMember(SQFunctionProto* p, SQInteger lit, SQInteger& member) {
  const SQTable::Node* idx = _members->GetNode(p->_literals[lit]);
  if (!idx) return false;
  if (p->_membercache.size() != p->_literals.size()) p->_membercache.resize(p->_literals.size());
  p->_membercache[lit] = {_serial, idx->vval.nInteger};
  member = idx->vval.nInteger;
  return true;
}

bool SQClass::Get(const SQObject& key, SQObjectPtr& val) {
  SQObjectPtr idx;
  if (!_members->Get(key, idx)) return false;
  val = _isfield(idx) ? _defaultvalues[_member_idx(idx)].val : _methods[_member_idx(idx)].val;
  return true;
}

bool SQClass::SetAttributes(const SQObject& key, const SQObject& val) {
  SQObjectPtr idx;
  if (!_members->Get(key, idx)) return false;
  if (_isfield(idx)) _defaultvalues[_member_idx(idx)].attrs = val;
  else _methods[_member_idx(idx)].attrs = val;
  return true;
}

bool SQClass::GetAttributes(const SQObject& key, SQObjectPtr& out) {
  SQObjectPtr idx;
  if (!_members->Get(key, idx)) return false;
  out = _isfield(idx) ? _defaultvalues[_member_idx(idx)].attrs : _methods[_member_idx(idx)].attrs;
  return true;
}

SQInstance* SQClass::CreateInstance() {
  _locked = true;
  return new SQInstance(_ss, this);
}

void SQClass::Traverse(const SQVisitor& v) {
  SQObject o;
  o._type = OT_TABLE;
  o._unVal.pTable = _members;
  if (_members) v(o);
  if (_base) {
    o._type = OT_CLASS;
    o._unVal.pClass = _base;
    v(o);
  }
  for (auto& m : _defaultvalues) {
    v(m.val);
    v(m.attrs);
  }
  for (auto& m : _methods) {
    v(m.val);
    v(m.attrs);
  }
  v(_attributes);
}

void SQClass::Clear() {
  std::vector<SQClassMember>().swap(_defaultvalues);
  std::vector<SQClassMember>().swap(_methods);
  _attributes.Null();
  if (_members) _members->ClearSlots();
  if (_base) {
    SQClass* b = _base;
    _base = nullptr;
    sq_release_raw(b);
  }
}

SQInstance::SQInstance(SQSharedState* ss, SQClass* c) : SQDelegable(ss) {
  _class = c;
  sq_addref_raw(c);
  _values.reserve(c->_defaultvalues.size());
  for (auto& m : c->_defaultvalues) _values.push_back(m.val);
  _hook = c->_hook;
  if (c->_udsize > 0) {
    _udmem.resize(c->_udsize);
    _memsize = c->_udsize;
    _userpointer = _udmem.data();
  }
}

SQInstance::~SQInstance() {
  if (_hook) _hook(_userpointer, _memsize);
  if (_class) sq_release_raw(_class);
}

bool SQInstance::Get(const SQObject& key, SQObjectPtr& val) {
  if (!_class) return false;
  SQObjectPtr idx;
  if (!_class->_members->Get(key, idx)) return false;
  if (_isfield(idx)) {
    SQInteger i = _member_idx(idx);
    if (i >= (SQInteger)_values.size()) return false;
    val = _values[i];
  } else {
    val = _class->_methods[_member_idx(idx)].val;
  }
  return true;
}

bool SQInstance::Set(const SQObject& key, const SQObject& val) {
  if (!_class) return false;
  SQObjectPtr idx;
  if (!_class->_members->Get(key, idx) || !_isfield(idx)) return false;
  SQInteger i = _member_idx(idx);
  if (i >= (SQInteger)_values.size()) return false;
  _values[i] = val;
  return true;
}

bool SQInstance::InstanceOf(SQClass* c) const {
  for (SQClass* p = _class; p; p = p->_base)
    if (p == c) return true;
  return false;
}

SQInstance* SQInstance::Clone() {
  SQInstance* n = new SQInstance(_ss, _class);
  n->_values = _values;
  return n;
}

void SQInstance::Traverse(const SQVisitor& v) {
  SQObject o;
  if (_class) {
    o._type = OT_CLASS;
    o._unVal.pClass = _class;
    v(o);
  }
  for (auto& x : _values) v(x);
}

void SQInstance::Clear() {
  std::vector<SQObjectPtr>().swap(_values);
  // the class is kept so the release hook and type tag stay valid until the instance goes
}
