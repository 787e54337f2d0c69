#pragma once
// The shipped visit (autoplay/visit.txt) played again and again, for soaks: its opening
// loading pass, then its road from the title back to the title, `visits` times.
#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

// Empty when the file cannot be read or has no title to go round from.
inline std::string repeatedVisit(const std::string& visitFile, int visits) {
  std::ifstream in(visitFile, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string visit = text.str();
  const std::string title = "expect scene mainScene\n";
  const size_t at = visit.find(title);
  if (at == std::string::npos) return {};
  const std::string road = visit.substr(at + title.size());
  std::string script = visit.substr(0, at + title.size());
  for (int i = 0; i < visits; ++i) script += road;
  return script;
}

}  // namespace testing_support
