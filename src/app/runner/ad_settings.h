#pragma once
// The words of a scenario script's `ads ...` lines and the test networks' settings file
// (config/ads.json, --ads FILE), carried out over the networks' settings and their
// viewer. A file's values become the same words a script writes, checked the same way.
// Each returns what is wrong, empty on success.
#include <string>
#include <vector>

namespace engine {
class AdNetworks;
}

namespace salon::app {

// The words' form only (for parsing a script before it runs).
std::string checkAdWords(const std::vector<std::string>& words);
std::string runAdWords(engine::AdNetworks& ads, const std::vector<std::string>& words);

std::string loadAdSettings(engine::AdNetworks& ads, const std::string& jsonText);
std::string loadAdSettingsFile(engine::AdNetworks& ads, const std::string& path);

}  // namespace salon::app
