#pragma once
// Sprite pictures: SVG files and colour emoji rasterized at the size they are drawn,
// rounded up to a size bucket, kept while they are used. Small ones share atlas pages.
// Big pictures are made on a worker thread: until one arrives, the nearest size already
// made stands in (or, the first time, a small preview made at once). A size that has a
// stand-in is only made once it has been asked for a few frames in a row: a zoom passes
// through many sizes and needs only those it stops at. Of a picture far bigger than the
// view, only the part in view is made, at the size it is drawn.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>

#include "app/desktop/atlas.h"
#include "app/desktop/raster.h"
#include "app/desktop/svg_worker.h"

namespace engine {
class Assets;
}

namespace salon::desktop {

class SpriteCache {
 public:
  // The renderer may come later (setRenderer): pictures can be asked for before the
  // window is open, and are made on the workers meanwhile.
  SpriteCache(SDL_Renderer* renderer, const engine::Assets& assets);
  void setRenderer(SDL_Renderer* renderer);
  // Starts making a picture of an SVG sprite at the size it will be drawn; its first
  // drawing then waits for it rather than showing a preview.
  void prefetch(const std::string& name, glm::vec2 pixels, bool white = false);
  // Makes a picture the scene may show later (an object not active yet) at low priority:
  // only while nothing else is being made or taken in and the cache is under its budget.
  // Made already and not drawn since, it is kept (while under budget) as if drawn.
  // True when it is made or kept.
  bool makeAhead(const std::string& name, glm::vec2 pixels, bool white = false);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;

  // The picture `name` for drawing at about `pixels` (width, height); `white` gives
  // its silhouette. Null when the picture cannot be made (reported once on stderr).
  Region get(const std::string& name, glm::vec2 pixels, bool white = false);
  // The picture `name` for drawing over `quad` (view pixels, corners as projectQuad
  // gives them) in a view of `view` pixels. When the picture is far bigger than the
  // view, the region may hold only part of it: `part` gets which (u0, v0, u1, v1 of the
  // picture, v down; 0, 0, 1, 1 for all of it), and partOf() the quad to draw it over.
  Region getInView(const std::string& name, const std::array<glm::vec2, 4>& quad, glm::vec2 view, glm::vec4& part);
  // The part of `quad` that shows `part` of its picture.
  static std::array<glm::vec2, 4> partOf(const std::array<glm::vec2, 4>& quad, glm::vec4 part);
  // A white square: untextured boxes and images without a picture.
  Region white();
  // A white particle shape.
  Region shape(Shape s);

  // Once per drawn frame, before drawing: takes in the pictures the worker has made.
  void beginFrame();
  // Once per drawn frame, after drawing: frees textures that were not used for a while.
  void endFrame();
  void clear();
  // Whether every picture asked for so far has been made at the size asked for.
  bool settled() const { return pending_.empty() && !deferred_; }
  // Whether this frame had to leave out a picture that has nothing to stand in for it
  // yet (a scene's first frame asks for more than a frame may spend drawing pictures).
  bool missing() const { return missing_; }
  // Waits for the worker and takes in what it made; the next drawing then asks for every
  // size it draws at once (none left to its stand-in), so that it settles.
  void finish();
  // Waits only for the pictures this frame had to leave out.
  void finishMissing();
  // Pictures up to this many pixels are made at once, bigger ones on the worker; so
  // are small ones once a frame has spent this long making pictures.
  static constexpr int kSyncPixels = 256 * 256;
  static constexpr double kSyncBudgetMs = 8;
  // Bigger pictures are made in bands of rows of at most this many pixels, side by side
  // on the workers, each band going into the picture's texture as it comes.
  static constexpr int kBandPixels = 256 * 1024;
  // A size with a stand-in is made once it has been asked for this many frames in a row.
  static constexpr uint64_t kSettleFrames = 4;
  // Textures kept (own ones and atlas pages): past this, those not drawn for a while go.
  static constexpr size_t kBudgetBytes = 16u << 20;
  // A picture whose whole would be more than this many pixels is made only where it is
  // in view when that is well under the whole (kPartShare), in steps of kPartGrid of it.
  static constexpr double kPartPixels = 2048.0 * 1024;
  static constexpr double kPartShare = 0.6;
  static constexpr int kPartGrid = 16;
  static constexpr int kMaxWholeSize = 16384;  // of a picture drawn only in part
  // Pixels being made on the workers or made and not yet taken in.
  static constexpr size_t kMaxBytesInFlight = 8u << 20;
  // A frame takes in the workers' pictures for about this long (at least one picture or
  // band); the rest waits for the next. Waiting for pictures takes in all.
  static constexpr double kTakeInMsPerFrame = 4;
  void setTakeInBudget(double ms) { takeInBudgetMs_ = ms; }

  struct Stats {
    uint64_t rasterized = 0;  // pictures made since the start
    size_t pictures = 0;      // kept now
    size_t pages = 0;         // atlas pages
    size_t bytes = 0;         // of the textures kept: own ones and atlas pages
    size_t pending = 0;       // being made on the worker
    uint64_t requested = 0;   // sizes put on the workers since the start
    size_t peakInFlight = 0;  // the most pixel bytes in flight on the workers at once
    size_t arrived = 0;       // made on the workers, waiting to be taken in
  };
  Stats stats() const;
  // This frame's time making pictures on the main thread, and taking in (into textures)
  // those the workers made.
  double rasterizedMs() const { return syncSpentMs_; }
  double takenInMs() const { return takeInMs_; }

 private:
  struct Entry {
    Region region;
    AtlasPage* page = nullptr;  // null: a texture of its own
    PackedRect slot;            // its room in the page
    size_t bytes = 0;           // of its own texture (0 in a page)
    uint64_t lastUsed = 0;
    int w = 0, h = 0;
    glm::vec4 part{0, 0, 1, 1};  // of the whole picture
    bool ahead = false;          // made before it was needed, and not drawn since
  };
  // A picture asked for: all of it or a part, at a size.
  struct Want {
    std::string name, family, key;
    int w = 0, h = 0;            // what is made
    int wholeW = 0, wholeH = 0;  // the whole picture at that size
    int x0 = 0, y0 = 0;          // where what is made starts in it
    glm::vec4 part{0, 0, 1, 1};
    bool white = false;
    bool whole() const { return part == glm::vec4(0, 0, 1, 1); }
  };
  Want wantWhole(const std::string& name, glm::vec2 pixels, bool white) const;
  // A quarter-size whole picture is kept while a part of it is drawn (made once the
  // part is): it stands in when the view moves to where the part does not reach.
  void keepStandIn(const Want& part);
  Region fetch(const Want& want, glm::vec4& part);
  Pixels rasterize(const std::string& name, int w, int h);
  Pixels rasterizeTimed(const std::string& name, int w, int h);
  std::shared_ptr<const std::string> document(const std::string& name);
  // Files pixels under `key` (of `family`: one picture, silhouette or not); `ahead`: made
  // before anything drew it.
  Region store(const std::string& key, const std::string& family, Pixels p, glm::vec4 part = {0, 0, 1, 1},
               bool ahead = false);
  // Files a finished texture of its own (it then belongs to the cache).
  Region file(const std::string& key, const std::string& family, Entry e);
  // The nearest size of the family already made that holds the part wanted (preferring
  // bigger ones); `part` gets what it holds.
  Region standIn(const Want& want, glm::vec4& part);
  // Takes in what the workers made, for about `budgetMs` (see kTakeInMsPerFrame).
  void collect(double budgetMs);
  void takeIn(SvgWorker::Done& d);
  // Puts the making of a picture on the workers (in bands when it is big).
  void request(const Want& want, std::shared_ptr<const std::string> doc, bool urgent);
  // A picture made in bands, as its bands come in: into its texture, or (before there
  // is a renderer) into pixels.
  struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
  };
  struct Assembly {
    std::unique_ptr<SDL_Texture, TextureDeleter> texture;
    Pixels pixels;
    int w = 0, h = 0;
    int top = 0;  // the whole picture's row its first row is
    glm::vec4 part{0, 0, 1, 1};
    int rowsLeft = 0;
    uint64_t ticket = 0;
  };
  // Takes in one band; false when the picture is given up.
  bool addBand(Assembly& a, SvgWorker::Done& d);
  // Gives up on a size being made (bands still being drawn come back to nothing).
  void drop(const std::string& key);
  // Waits for these keys (all of them when empty), taking in results as they come.
  void waitFor(const std::vector<std::string>* keys);
  // Puts pixels into a page (or a texture of their own when large or the pages are full).
  bool place(const Pixels& p, Entry& e);
  void free(Entry& e);
  void reportOnce(const std::string& name, const std::string& what);

  SDL_Renderer* renderer_;
  const engine::Assets& assets_;
  int maxSize_ = 2048;
  std::vector<std::unique_ptr<AtlasPage>> pages_;
  Entry white_;
  std::map<Shape, Entry> shapes_;
  std::unordered_map<std::string, Entry> entries_;
  ParsedDocuments svgs_;  // for the pictures made here, stamped by frame
  std::unordered_map<std::string, std::shared_ptr<const std::string>> documents_;  // null: unreadable
  std::unordered_map<std::string, std::set<std::string>> families_;              // family -> keys
  std::set<std::string> pending_;                                               // keys on the worker
  std::vector<std::string> wanted_;  // pending keys drawn (with a stand-in) this frame
  double syncSpentMs_ = 0;           // making pictures this frame
  double takeInMs_ = 0;              // taking in what the workers made, this frame
  bool missing_ = false;
  std::vector<std::string> missingKeys_;
  std::set<std::string> prefetched_;
  // Sizes drawn with a stand-in, by the frames they have been asked for in a row.
  struct Asked {
    uint64_t first = 0, last = 0;
  };
  std::unordered_map<std::string, Asked> asked_;
  bool deferred_ = false;   // the last drawing left a size to its stand-in
  bool settleNow_ = false;  // after finish(): the next drawing asks for every size at once
  uint64_t requested_ = 0;
  std::unordered_map<std::string, Assembly> assemblies_;
  std::deque<SvgWorker::Done> arrived_;  // made on the workers, not yet taken in
  size_t arrivedBytes_ = 0;
  double takeInBudgetMs_ = kTakeInMsPerFrame;
  uint64_t tickets_ = 0;
  std::unique_ptr<SvgWorker> worker_;
  std::set<std::string> reported_;
  uint64_t frame_ = 0;
  uint64_t rasterized_ = 0;
  size_t bytes_ = 0;  // own textures and atlas pages
};

}  // namespace salon::desktop
