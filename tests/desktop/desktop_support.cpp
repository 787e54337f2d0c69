/*
 * Builds the fixtures the desktop tests stand on: pictures held as ARGB pixels, an engine drawn
 * offscreen, and child processes with a controlled environment. SDL surfaces, PNG files and
 * renderer output all end up as a Shot, where an empty one stands for failure. Both ways of
 * starting a child go through environmentWith and pointers to build what posix_spawn needs; run
 * collects the output and waits, while Child leaves the process in the background until stop. Xvfb
 * owns a Child, and XvfbSuite shares one such server among the tests of a suite through static
 * members.
 */
#include "desktop_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include <SDL_image.h>

extern char** environ;

namespace desktop_test {

namespace {

using Clock = std::chrono::steady_clock;

// Mesa's shader cache and SDL's sound probe write under these: keep them in the build folder.
std::map<std::string, std::string> withScratchHome(std::map<std::string, std::string> env) {
  const std::string cache = SALON_DESKTOP_XDG_DIR "/xdg-cache", runtime = SALON_DESKTOP_XDG_DIR "/xdg-run";
  std::filesystem::create_directories(cache);
  std::filesystem::create_directories(runtime);
  // create_directories leaves the mode to the umask, but an XDG runtime directory has to be
  // accessible to its owner alone.
  chmod(runtime.c_str(), 0700);
  // try_emplace keeps a value the caller already set, so a test can still choose its own folders
  // or bus.
  env.try_emplace("XDG_CACHE_HOME", cache);
  env.try_emplace("XDG_RUNTIME_DIR", runtime);
  env.try_emplace("DBUS_SESSION_BUS_ADDRESS", noSessionBus());
  return env;
}

std::vector<std::string> environmentWith(const std::map<std::string, std::string>& requested) {
  const std::map<std::string, std::string> changes = withScratchHome(requested);
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('='));
    // Inherited variables named in the changes are dropped here, so no key appears twice. One with
    // an empty value is not added back below, which is how a caller unsets a variable.
    if (!changes.count(key)) out.push_back(entry);
  }
  for (auto& [k, v] : changes)
    if (!v.empty()) out.push_back(k + "=" + v);
  return out;
}

// The result points into the strings themselves and ends with the null that argv and envp need.
// The vector passed in must outlive the pointers and stay unmodified until the spawn call returns.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (auto& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// Converts to ARGB8888 first so that Shot can read channels by fixed shifts. The surface passed in
// still belongs to the caller; only the converted copy is freed here.
Shot fromSurface(SDL_Surface* s) {
  Shot shot;
  if (!s) return shot;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!c) return shot;
  shot.w = c->w;
  shot.h = c->h;
  shot.argb.resize(static_cast<size_t>(c->w) * c->h);
  SDL_LockSurface(c);
  // Rows are copied one at a time because a surface's pitch may be larger than w * 4, while Shot
  // keeps its rows packed.
  for (int y = 0; y < c->h; ++y)
    std::memcpy(&shot.argb[static_cast<size_t>(y) * c->w], static_cast<uint8_t*>(c->pixels) + y * c->pitch,
                static_cast<size_t>(c->w) * 4);
  SDL_UnlockSurface(c);
  SDL_FreeSurface(c);
  return shot;
}

}  // namespace

// The right and bottom edges are exclusive. The rectangle is cut to the picture because at()
// clamps its coordinates and would count border pixels repeatedly: for w = 10, x0 = 8 and x1 = 12
// only columns 8 and 9 are counted.
int Shot::count(int x0, int y0, int x1, int y1, Rgb c, int tolerance) const {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(w, x1); ++x)
      if (at(x, y).distance(c) <= tolerance) ++n;
  return n;
}

int Shot::differing(const Shot& other, int tolerance) const {
  int n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) n += at(x, y).distance(other.at(x, y)) > tolerance;
  return n;
}

size_t Shot::distinctColours() const {
  std::set<uint32_t> s;
  // The alpha byte is masked off, so 0xff102030 and 0x00102030 count as one colour.
  for (uint32_t p : argb) s.insert(p & 0xffffffu);
  return s.size();
}

Shot readBack(SDL_Renderer* renderer) {
  SDL_Rect v{};
  SDL_RenderGetViewport(renderer, &v);
  Shot shot;
  if (v.w <= 0 || v.h <= 0) return shot;
  shot.w = v.w;
  shot.h = v.h;
  shot.argb.resize(static_cast<size_t>(v.w) * v.h);
  const SDL_Rect all{0, 0, v.w, v.h};
  // On failure a fresh empty Shot is returned, not the one already sized and filled with zeros, so
  // callers can tell it from a black picture.
  if (SDL_RenderReadPixels(renderer, &all, SDL_PIXELFORMAT_ARGB8888, shot.argb.data(), v.w * 4) != 0) return {};
  return shot;
}

Shot loadPng(const std::string& path) {
  SDL_Surface* s = IMG_Load(path.c_str());
  Shot shot = fromSurface(s);
  if (s) SDL_FreeSurface(s);
  return shot;
}

bool savePng(const Shot& shot, const std::string& path) {
  if (shot.empty()) return false;
  // The surface borrows this buffer instead of copying it and wants a non-const pointer, hence the
  // copy. It must live until the surface is freed.
  std::vector<uint32_t> pixels = shot.argb;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), shot.w, shot.h, 32, shot.w * 4,
                                                      SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

Offscreen::Offscreen(int w, int h) {
  salon::desktop::WindowOptions o;
  o.offscreen = true;
  o.vsync = false;
  o.width = w;
  o.height = h;
  std::string error;
  ok = frontend.open(o, error);
  // A constructor cannot use ASSERT, which returns a value-less result, so the failure is recorded
  // here and `ok` lets the test stop by itself.
  EXPECT_TRUE(ok) << error;
  engine::Object& cam = engine.create("Main Camera");
  cam.setTag("MainCamera");
  cam.transform().setLocalPosition({0, 0, -10});
  camera = &cam.add<engine::Camera>();
  // Half-height 5 with aspect 1.5 shows 15 x 10 units, so the default 1200 x 800 view has 80
  // pixels per unit. The px helper relies on these same numbers.
  camera->halfHeight = 5;
  camera->aspect = 1.5f;
  camera->background = {1, 1, 1, 1};
}

engine::Object& Offscreen::sprite(const std::string& name, const std::string& picture, glm::vec2 at, glm::vec2 size,
                                  engine::Color color, int order) {
  engine::Object& o = engine.create(name);
  o.transform().setLocalPosition({at, 0});
  auto& s = o.add<engine::SpriteRenderer>();
  s.sprite.name = picture;
  s.size = size;
  s.color = color;
  s.order = order;
  return o;
}

engine::Object& Offscreen::canvas() {
  engine::Object& c = engine.create("Canvas");
  c.add<engine::Canvas>();
  return c;
}

Shot Offscreen::draw() {
  if (!ok) return {};
  frontend.drawSettled();
  return readBack(frontend.window().renderer());
}

void Offscreen::step(int frames, double dt) {
  for (int i = 0; i < frames; ++i) {
    // The engine advances first, so that the front end's afterStep sees the state of the frame
    // just computed.
    engine.step(dt);
    frontend.afterStep(dt);
  }
}

// Two pipes carry the child's output and are read together until both close or time runs out. If a
// pipe or the spawn fails, exitCode keeps its default of -1.
Ran run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env, double timeoutSeconds) {
  Ran ran;
  int out[2], err[2];
  if (pipe(out) != 0) return ran;
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return ran;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  // The child has no use for the read ends.
  posix_spawn_file_actions_addclose(&fa, out[0]);
  posix_spawn_file_actions_addclose(&fa, err[0]);
  std::vector<std::string> args = argv, envs = environmentWith(env);
  auto a = pointers(args), e = pointers(envs);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, args[0].c_str(), &fa, nullptr, a.data(), e.data());
  posix_spawn_file_actions_destroy(&fa);
  // The parent must drop its write ends, or the reads below would never see end of file after the
  // child exits.
  close(out[1]);
  close(err[1]);
  if (rc != 0) {
    close(out[0]);
    close(err[0]);
    // posix_spawn returns the error number itself, so strerror takes rc and not errno.
    ran.err = "cannot start " + args[0] + ": " + std::strerror(rc);
    return ran;
  }
  const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  bool killed = false;
  char buf[4096];
  while (open > 0) {
    const int ms = static_cast<int>(std::chrono::duration<double, std::milli>(deadline - Clock::now()).count());
    if (ms <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    // Waiting on both pipes at once keeps the child from blocking on a full stderr while only
    // stdout is being read, or the reverse.
    if (poll(fds, 2, ms) < 0) break;
    for (int i = 0; i < 2; ++i) {
      // A hang-up also leads to a read, since buffered output may remain; the read that returns 0
      // is what closes the pipe.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? ran.out : ran.err).append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        // poll ignores negative descriptors, so the finished pipe drops out while the other is
        // still served.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal gives 128 plus its number, as shells do: SIGSEGV (11) becomes 139. A
  // timeout gives -1 instead of 137.
  ran.exitCode = killed ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ran;
}

bool Child::start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                  const std::string& logFile) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  const char* out = logFile.empty() ? "/dev/null" : logFile.c_str();
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the open of descriptor 1. Sharing one open file also shares its offset, so the two
  // streams do not overwrite each other in the log.
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  std::vector<std::string> args = argv, envs = environmentWith(env);
  auto a = pointers(args), e = pointers(envs);
  const int rc = posix_spawn(&pid_, args[0].c_str(), &fa, nullptr, a.data(), e.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) pid_ = -1;
  return rc == 0;
}

int Child::wait(double timeoutSeconds) {
  if (pid_ <= 0) return -1;
  const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
  while (Clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // Once reaped, the pid may be reused by the system, so it is forgotten and a later stop()
      // sends no signal. On a timeout it is kept.
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

void Child::stop() {
  // Besides making a second stop() harmless, this keeps -1 away from kill, where it would address
  // every process the user may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // wait clears pid_ when the child has ended, so a pid still set means five seconds passed.
  // SIGKILL cannot be caught, so the wait after it may block.
  if (wait(5) < 0 && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The <= lets a trailing colon yield one last empty entry; empty entries are skipped, not read
  // as the current directory.
  while (start <= p.size()) {
    const size_t end = p.find(':', start);
    const std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty()) {
      const std::string full = dir + "/" + name;
      if (access(full.c_str(), X_OK) == 0) return full;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

bool Xvfb::start(std::string& why) {
  const std::string xvfb = findProgram("Xvfb");
  if (xvfb.empty()) {
    why = "Xvfb is not installed (./salon packages lists what to install)";
    return false;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    why = "no pipe";
    return false;
  }
  // Only the read end is closed on exec. The write end has to be inherited, because its number is
  // passed to Xvfb as text.
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  const bool started = server_.start(
      {xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"});
  // With the parent's copy closed, a server that dies early shows up as end of file instead of
  // using up the 20 seconds.
  close(fds[1]);
  if (!started) {
    close(fds[0]);
    why = "cannot start Xvfb";
    return false;
  }
  // Xvfb writes its display number once it accepts clients.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  char c = 0;
  // Waking every 200 ms rechecks the deadline. Digits arrive one byte at a time up to the newline,
  // so "99\n" becomes display ":99".
  while (Clock::now() < deadline && poll(&p, 1, 200) >= 0) {
    if (!(p.revents & (POLLIN | POLLHUP))) continue;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    why = "Xvfb did not report a display";
    server_.stop();
    return false;
  }
  display_ = ":" + number;
  return true;
}

std::string workDir() {
  std::filesystem::create_directories(SALON_DESKTOP_WORK_DIR);
  return SALON_DESKTOP_WORK_DIR;
}

Xvfb* XvfbSuite::server_ = nullptr;
std::string XvfbSuite::why_;

void XvfbSuite::SetUpTestSuite() {
  server_ = new Xvfb;
  if (!server_->start(why_)) {
    delete server_;
    // A null server_ is what SetUp takes as the sign to skip, with the reason left in why_.
    server_ = nullptr;
  }
}

void XvfbSuite::TearDownTestSuite() {
  delete server_;
  server_ = nullptr;
}

void XvfbSuite::SetUp() {
  if (!server_) GTEST_SKIP() << why_;
}

// These three entries replace any in `more`. The empty ones make environmentWith unset the
// variable, so an inherited Wayland display or SDL driver choice cannot steer the program away
// from Xvfb. Needs a running server: server_ is dereferenced unchecked.
std::map<std::string, std::string> XvfbSuite::onDisplay(std::map<std::string, std::string> more) {
  more["DISPLAY"] = server_->display();
  more["WAYLAND_DISPLAY"] = "";
  more["SDL_VIDEODRIVER"] = "";
  return more;
}

std::string noSessionBus() { return "unix:path=" + workDir() + "/no-session-bus"; }

std::string testDataDir() { return SALON_TEST_DIR "/data"; }

}  // namespace desktop_test
