// What the GL driver still holds of the game's textures: preloaded into the game, it notes
// every allocation of 512 KB or more with its call stack, tags those made inside
// SDL_CreateTexture with their texture, notes when that texture is destroyed (and by
// whom), and writes the allocations still live at chosen frames. An allocation whose
// texture was destroyed long before is pixels the driver kept.
//
//   cc -O1 -shared -fPIC tools/texture_memory_spy.c -o /tmp/texture_memory_spy.so -ldl -lpthread
//   export SPY_FRAMES=1440,2400 SPY_OUT=/tmp/spy
//   LD_PRELOAD=/tmp/texture_memory_spy.so build/release/nail-salon --autoplay --bench-frames 2410 --store :memory:
//   # -> /tmp/spy-1440.txt, /tmp/spy-2400.txt: one line per live allocation
//
// A debugging aid for glibc on Linux, not part of the game: fixed tables, no care for
// more than a few thousand big allocations at once.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern void* __libc_malloc(size_t);
extern void __libc_free(void*);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);

enum { kSlots = 4096, kDepth = 14, kBig = 512 * 1024 };
static const void* const kCreating = (const void*)1;  // made inside SDL_CreateTexture, not yet tagged
static const void* const kDestroyed = (const void*)2;

struct Big {
  void* p;
  size_t bytes;
  void* stack[kDepth];
  int depth;
  const void* texture;
  long made, destroyed;
  char destroyer[200];
};
static struct Big big[kSlots];
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static __thread int busy;      // inside the spy: its own allocations are not noted
static __thread int creating;  // inside SDL_CreateTexture
static long frames;

static void note(void* p, size_t bytes) {
  if (!p || bytes < kBig || busy) return;
  busy = 1;
  void* stack[kDepth];
  const int depth = backtrace(stack, kDepth);
  busy = 0;
  pthread_mutex_lock(&lock);
  for (int i = 0; i < kSlots; i++)
    if (!big[i].p) {
      big[i] = (struct Big){p, bytes, {0}, depth, creating ? kCreating : NULL, frames, -1, ""};
      memcpy(big[i].stack, stack, sizeof stack);
      break;
    }
  pthread_mutex_unlock(&lock);
}

static void forget(void* p) {
  if (!p) return;
  pthread_mutex_lock(&lock);
  for (int i = 0; i < kSlots; i++)
    if (big[i].p == p) {
      big[i].p = NULL;
      break;
    }
  pthread_mutex_unlock(&lock);
}

void* malloc(size_t n) { void* p = __libc_malloc(n); note(p, n); return p; }
void* calloc(size_t a, size_t b) { void* p = __libc_calloc(a, b); note(p, a * b); return p; }
void* realloc(void* old, size_t n) { forget(old); void* p = __libc_realloc(old, n); note(p, n); return p; }
void free(void* p) { forget(p); __libc_free(p); }
void* memalign(size_t a, size_t n) { void* p = __libc_memalign(a, n); note(p, n); return p; }
void* aligned_alloc(size_t a, size_t n) { void* p = __libc_memalign(a, n); note(p, n); return p; }
int posix_memalign(void** out, size_t a, size_t n) {
  void* p = __libc_memalign(a, n);
  if (!p) return 12;  // ENOMEM
  *out = p;
  note(p, n);
  return 0;
}

// SDL is loaded by the game's front-end module, out of the global scope: looked up by name.
static void* sdl(const char* name) {
  static void* library;
  if (!library) library = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
  return library ? dlsym(library, name) : NULL;
}

static void symbols(void* const* stack, int from, int depth, char* out, size_t size) {
  out[0] = 0;
  for (int k = from; k < depth; k++) {
    Dl_info in;
    const char* name = "?";
    if (dladdr(stack[k], &in)) name = in.dli_sname ? in.dli_sname : (strrchr(in.dli_fname, '/') ? strrchr(in.dli_fname, '/') + 1 : in.dli_fname);
    const size_t used = strlen(out);
    if (used + 2 >= size) break;
    snprintf(out + used, size - used, " %.60s", name);
  }
}

void* SDL_CreateTexture(void* renderer, unsigned format, int access, int w, int h) {
  void* (*real)(void*, unsigned, int, int, int) = (void* (*)(void*, unsigned, int, int, int))sdl("SDL_CreateTexture");
  creating = 1;
  void* texture = real(renderer, format, access, w, h);
  creating = 0;
  pthread_mutex_lock(&lock);
  for (int i = 0; i < kSlots; i++)
    if (big[i].p && big[i].texture == kCreating) big[i].texture = texture;
  pthread_mutex_unlock(&lock);
  return texture;
}

void SDL_DestroyTexture(void* texture) {
  void (*real)(void*) = (void (*)(void*))sdl("SDL_DestroyTexture");
  char who[200];
  busy = 1;
  void* stack[6];
  symbols(stack, 1, backtrace(stack, 6), who, sizeof who);
  busy = 0;
  pthread_mutex_lock(&lock);
  for (int i = 0; i < kSlots; i++)
    if (big[i].p && big[i].texture == texture) {
      big[i].texture = kDestroyed;
      big[i].destroyed = frames;
      snprintf(big[i].destroyer, sizeof big[i].destroyer, "%s", who);
    }
  pthread_mutex_unlock(&lock);
  real(texture);
}

static void dump(long frame) {
  const char* prefix = getenv("SPY_OUT") ? getenv("SPY_OUT") : "/tmp/texture-memory";
  char path[512];
  snprintf(path, sizeof path, "%s-%ld.txt", prefix, frame);
  busy = 1;
  FILE* f = fopen(path, "w");
  if (f) {
    pthread_mutex_lock(&lock);
    for (int i = 0; i < kSlots; i++) {
      if (!big[i].p) continue;
      char made[1024], gone[256] = "";
      symbols(big[i].stack, 1, big[i].depth, made, sizeof made);
      if (big[i].texture == kDestroyed)
        snprintf(gone, sizeof gone, ", its texture destroyed at frame %ld by%s", big[i].destroyed, big[i].destroyer);
      fprintf(f, "%zu KB made at frame %ld%s; made by%s\n", big[i].bytes / 1024, big[i].made, gone, made);
    }
    pthread_mutex_unlock(&lock);
    fclose(f);
  }
  busy = 0;
}

void SDL_RenderPresent(void* renderer) {
  void (*real)(void*) = (void (*)(void*))sdl("SDL_RenderPresent");
  real(renderer);
  ++frames;
  const char* at = getenv("SPY_FRAMES");
  for (const char* s = at; s && *s; s = strchr(s, ',') ? strchr(s, ',') + 1 : NULL)
    if (atol(s) == frames) dump(frames);
}
