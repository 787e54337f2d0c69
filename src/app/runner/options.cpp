/*
 * Turns the command line into an Options value in one pass from left to right, where an option
 * with a value also consumes the argument after it. The first problem ends the pass with a
 * message, and fields set before it keep their new values. Numbers must fill their whole argument
 * and then pass a range test. The usage text and the path of the autoplay script are supplied here
 * too.
 */
#include "app/runner/options.h"

#include <cmath>

#include "platform/compat/charconv.h"

#include "platform/assets.h"
#include "platform/codecs.h"

namespace salon::app {

namespace {
// Parsing must reach the end of the text, so "12x" fails, and so does an empty argument.
bool toNumber(const std::string& s, double& out) {
  auto [p, ec] = engine::compat::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Seconds within [least, most]; NaN and infinities are not.
bool toSeconds(const std::string& s, double least, double most, double& out) {
  double v = 0;
  // Written as a negated "within" because every comparison with NaN is false, which makes NaN fail
  // here. `out` is written only on success, so a refused value leaves the option's default in
  // place.
  if (!toNumber(s, v) || !(v >= least && v <= most)) return false;
  out = v;
  return true;
}

std::string atMost(double seconds) { return "at most " + engine::codec::formatNumber(seconds); }
}  // namespace

std::string parseOptions(const std::vector<std::string>& args, Options& out) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves the loop's own index, so the value is not read again as an option. The next argument
    // is taken as it stands, even if it begins with dashes; it fails only at the end of the list.
    auto value = [&](std::string& v) -> bool {
      if (i + 1 >= args.size()) return false;
      v = args[++i];
      return true;
    };
    std::string v;
    // Help does not end the pass: a bad argument after it is still reported as an error.
    if (a == "--help" || a == "-h") out.help = true;
    else if (a == "--headless") out.headless = true;
    else if (a == "--autoplay") out.autoplay = true;
    else if (a == "--fresh-store") out.freshStore = true;
    else if (a == "--script") { if (!value(out.script)) return "--script needs a file"; }
    else if (a == "--scene") { if (!value(out.scene)) return "--scene needs a scene name"; }
    else if (a == "--store") { if (!value(out.store)) return "--store needs a path"; }
    else if (a == "--data") { if (!value(out.dataDir)) return "--data needs a folder"; }
    else if (a == "--ads") { if (!value(out.adsSettings)) return "--ads needs a settings file"; }
    else if (a == "--scenes") {
      if (!value(v)) return "--scenes needs a folder";
      // Adds to the list, so the option can be repeated; for the other options with a value the
      // last one given wins.
      out.sceneDirs.push_back(v);
    }
    else if (a == "--shots") { if (!value(out.shots)) return "--shots needs a folder"; }
    else if (a == "--photos") { if (!value(out.photos)) return "--photos needs a folder"; }
    else if (a == "--screenshot") { if (!value(out.screenshot)) return "--screenshot needs a file"; }
    else if (a == "--seed") {
      double n = 0;
      // The upper bound is 2 to the power 64 and is tested before the cast, which is undefined for
      // a double too large for the type. The cast drops any fraction, so 2.5 becomes 2, differs
      // and is refused.
      if (!value(v) || !toNumber(v, n) || n < 0 || n >= 18446744073709551616.0 ||
          n != static_cast<double>(static_cast<uint64_t>(n)))
        return "--seed needs a whole number";
      out.seed = static_cast<uint64_t>(n);
    } else if (a == "--dt") {
      if (!value(v) || !toSeconds(v, kShortestFrame, kLongestFrame, out.dt))
        return "--dt needs seconds (at least " + engine::codec::formatNumber(kShortestFrame) + ", " + atMost(kLongestFrame) + ")";
    } else if (a == "--at") {
      if (!value(v) || !toSeconds(v, 0, kLongestSeconds, out.screenshotAt))
        return "--at needs seconds (" + atMost(kLongestSeconds) + ")";
    } else if (a == "--bench-frames" || a == "--bench-sprites") {
      double n = 0;
      // The range test comes first so that the cast to int always fits.
      if (!value(v) || !toNumber(v, n) || !(n >= 0 && n <= 1e6) || n != static_cast<int>(n)) return a + " needs a whole number";
      (a == "--bench-frames" ? out.benchFrames : out.benchSprites) = static_cast<int>(n);
    } else if (a == "--bench-dots") {
      double n = 0;
      // 16 has the root 4, equal to its floor, and passes; 8 has about 2.83 against 2 and is
      // refused. A missing value gives the same message.
      const bool square = value(v) && toNumber(v, n) && n >= 1 && n <= 64 && n == static_cast<int>(n) &&
                          std::sqrt(n) == std::floor(std::sqrt(n));
      if (!square) return "--bench-dots needs a square whole number from 1 to 64 (4, 16)";
      out.benchDots = static_cast<int>(n);
    } else if (a == "--seconds") {
      // Read into a local because runFor is optional: it stays unset unless the option is given,
      // so `--seconds 0` differs from leaving it out.
      double n = 0;
      if (!value(v) || !toSeconds(v, 0, kLongestSeconds, n)) return "--seconds needs seconds (" + atMost(kLongestSeconds) + ")";
      out.runFor = n;
    } else {
      return "unknown option " + a;
    }
  }
  return {};
}

std::string shippedVisit(const Options& options) {
  return (options.dataDir.empty() ? engine::Assets::defaultDataDir() : options.dataDir) + "/autoplay/visit.txt";
}

const char* usage() {
  return "usage: nail-salon [--headless] [--script FILE] [--scene NAME] [--store PATH] [--fresh-store]\n"
         "                  [--seed N] [--dt SECONDS] [--seconds N] [--screenshot FILE --at SECONDS]\n"
         "                  [--autoplay [--shots DIR]] [--data DIR] [--scenes DIR] [--bench-frames N [--bench-sprites N] [--bench-dots K]]\n"
         "                  [--ads FILE] [--photos DIR]\n"
         "  --store :memory: keeps the store in memory; --scenes adds a folder of scene files\n"
         "  --ads FILE: settings of the test ad networks (default: DATA/config/ads.json)\n"
         "  --photos DIR: where the camera button's photos are kept (the game: PICTURES/Nail Salon;\n"
         "    headless: none without it)\n"
         "  --autoplay plays a whole visit by itself (DATA/autoplay/visit.txt unless --script is given):\n"
         "    in the window at the pace of a child, or without a display as fast as it goes, with a\n"
         "    picture of every scene in --shots DIR (default: a new temporary folder)\n";
}

}  // namespace salon::app
